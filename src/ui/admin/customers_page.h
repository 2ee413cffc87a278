#pragma once
// TfrmCustomers ("Πελάτες"): one customer at a time, its contact data, notes, the panel's phone and
// network address, the navigator, the record counter, the find dialog and the print button.

#include <QMap>
#include <QPointer>

#include "ui/widgets/page.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace delvo {

class CustomerRecords;

// Keeps an edit box to a whole number within a bound as the user types: the text the box held on
// entry comes back when a non-digit is typed, a value above the bound becomes the bound, and of the
// Ctrl combinations only copy and the paste of a number pass.
class NumberBoxGuard : public QObject {
    Q_OBJECT
public:
    NumberBoxGuard(QLineEdit *box, int maximum);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check(const QString &text);

    QLineEdit *m_box;
    int m_maximum;
    QString m_remembered;
};

class TfrmCustomers : public Page {
    Q_OBJECT
public:
    explicit TfrmCustomers(TFMain &main);

    // Navigator buttons in order: first, prior, next, last, insert, delete, store.
    enum NavigatorButton { First, Prior, Next, Last, Insert, Delete, Store, ButtonCount };
    QToolButton *navigatorButton(NavigatorButton button) const { return m_navigator[button]; }
    QLineEdit *edit(const QString &column) const { return m_edits.value(column); }
    QPlainTextEdit *notes() const { return m_notes; }
    QLabel *counter() const { return m_counter; }
    QLabel *lblNoCustomers = nullptr;  // what to do first, while there is no customer
    static QString noCustomersText();
    QPushButton *btnSearch = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnPrintProgramming = nullptr;

    void enterSheet() override;

    // Reads the current customer into the boxes.
    void loadFields();

private:
    void showCounter(int position, int count);
    void fieldEdited(const QString &column, const QString &text);
    void btnSearchClick();
    void btnPrintClick();
    void btnPrintProgrammingClick();
    CustomerRecords *records() const;

    QMap<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_jobState = nullptr;
    QToolButton *m_navigator[ButtonCount] = {};
    bool m_loading = false;
};

}  // namespace delvo
