#pragma once
// TfrmEvents ("Συμβάντα συστήματος"): reads the connected panel's event memory into the scratch
// table Event and shows it, alarms and troubles highlighted; saves the events as a fixed-column
// text file, prints them, and clears the panel's event memory.

#include <QAbstractTableModel>

#include "core/base/rows.h"
#include "ui/widgets/page.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace delvo {

// The rows of Event as the grid shows them.
class EventGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The columns in grid order.
    static const QList<const char *> &columns();
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Rows &rows() const { return m_rows; }
    void setRows(const Rows &rows);
    void append(const Row &row);

private:
    Rows m_rows;
};

class TfrmEvents : public Page {
    Q_OBJECT
public:
    explicit TfrmEvents(TFMain &main);

    QTableView *grdEvents = nullptr;
    QRadioButton *rdbAllEvents = nullptr;
    QRadioButton *rdbBetweenDates = nullptr;
    QDateEdit *edtFromDate = nullptr;
    QDateEdit *edtToDate = nullptr;
    QLabel *lblFromDate = nullptr;
    QLabel *lblToDate = nullptr;
    QPushButton *btnToday = nullptr;
    QPushButton *btnPrintEvents = nullptr;
    QPushButton *btnSaveEvents = nullptr;
    QPushButton *btnDeleteEvents = nullptr;
    QPushButton *btnCancelEvents = nullptr;
    QPushButton *btnGetEvents = nullptr;

    EventGridModel *gridModel() const { return m_model; }

    void btnGetEventsClick();
    void btnCancelEventsClick();
    void btnDeleteEventsClick();
    void btnSaveEventsClick();
    void btnPrintEventsClick();
    // The text file's bytes for the rows shown.
    QByteArray eventFileBytes() const;

    void applyPanelCommands(const QString &senderName, bool enable, bool connectEnable) override;
    void enterSheet() override;

    // Where printing goes instead of the report preview (a test sets it).
    std::function<void(TfrmEvents &)> printHook;

private:
    void emptyEvents();
    void chooseRange();
    bool isEmpty() const;

    EventGridModel *m_model = nullptr;
    // Whether the rows shown are a whole read: a part of one is never saved over a file.
    bool m_readComplete = true;
};

}  // namespace delvo
