#pragma once
// TfrmStations ("Κεντρικοί σταθμοί"): the central stations in table Station.

#include <QMap>
#include <memory>

#include "ui/widgets/page.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace delvo {

class StationRecords;

class TfrmStations : public Page {
    Q_OBJECT
public:
    explicit TfrmStations(TFMain &main);
    ~TfrmStations() override;

    QListView *lstStations = nullptr;
    QLabel *lblNoStations = nullptr;  // what to do first, while there is no station
    QPushButton *btnNewStation = nullptr;
    QPushButton *btnSaveStations = nullptr;
    QPushButton *btnDeleteStation = nullptr;
    QLineEdit *edit(const QString &column) const { return m_edits.value(column); }
    QPlainTextEdit *notes() const { return m_notes; }
    int currentRow() const;
    void setCurrentRow(int row);

    void leaveSheet() override;

    // "Νέος σταθμός" with a given name (the button asks for it with TFInputName).
    void addStation(const QString &name);

private:
    void enableControls();
    void loadFields();
    void btnNewStationClick();
    void btnDeleteStationClick();
    void btnSaveStationsClick();

    std::unique_ptr<StationRecords> m_records;
    QMap<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_notes = nullptr;
    QList<QGroupBox *> m_groups;
    bool m_loading = false;
};

}  // namespace delvo
