#pragma once
// TfrmEncoder ("Κωδικοποιητής"): how the panel reports to the central stations (stations,
// attempts, formats, the test report, the Contact ID test codes, the customer codes per station
// and partition, the report code of each event), and the Get and Send of the encoder area.

#include "ui/widgets/area_page.h"
#include "ui/widgets/grid_widgets.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace delvo {

struct EncoderProblem;

// The report-code grid's rule over table Encoder: a code is one or two hexadecimal digits in upper
// case, and a single digit gets a "0" behind it.
class ReportCodesGridModel : public DetailGridModel {
    Q_OBJECT
public:
    explicit ReportCodesGridModel(QObject *parent = nullptr);

protected:
    void afterChange(int row, const QString &column) override;
};

class TfrmEncoder : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmEncoder(TFMain &main);

    QGroupBox *grbEncoderParameters = nullptr;
    QGroupBox *grbDaysHoursTest = nullptr;
    QGroupBox *grbCustomerCodesStationA = nullptr;
    QGroupBox *grbCustomerCodesStationB = nullptr;
    QGroupBox *grbReportCodes = nullptr;
    QSpinBox *spnCentralStations = nullptr;
    QSpinBox *spnAttempts = nullptr;
    QComboBox *cmbFormatA = nullptr;
    QComboBox *cmbFormatB = nullptr;
    QLabel *lblFormatB = nullptr;
    QLineEdit *edtTestCodeA = nullptr;
    QLineEdit *edtTestCodeB = nullptr;
    QSpinBox *spnTestDays = nullptr;
    QTimeEdit *tmeTestTime = nullptr;
    QLabel *lblTestTime = nullptr;
    QSpinBox *spnPerHours = nullptr;
    QLabel *lblPerHours = nullptr;
    QLineEdit *edtCustomerCodeA1 = nullptr;
    QLineEdit *edtCustomerCodeA2 = nullptr;
    QLineEdit *edtCustomerCodeB1 = nullptr;
    QLineEdit *edtCustomerCodeB2 = nullptr;
    BandedGrid *grdReportCodes = nullptr;
    QPushButton *btnGetEncoder = nullptr;
    QPushButton *btnSendEncoder = nullptr;
    ReportCodesGridModel *gridModel() const { return m_grid; }

    void btnGetEncoderClick() { runGet(); }
    // Checks what the page shows first: a value that cannot be sent is shown on its box, with its
    // message, and nothing is sent.
    void btnSendEncoderClick();

    // The enabling rule: station B's format only with two stations; the test time with test days,
    // the hours without.
    void applyEnabling();
    void enterSheet() override { applyEnabling(); }

    // The leave rules of the boxes with a validity rule (the page's event filter calls them).
    void customerCodeExit(QLineEdit *box);
    void testCodeExit(QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void sendClicked() override { btnSendEncoderClick(); }
    void sendRows(TableSet &tables) override;

private:
    QLineEdit *boxOf(const EncoderProblem &problem) const;
    QList<QLineEdit *> customerCodeBoxes() const;
    // Puts back the value the box held when it was entered, stores it, gives the focus back and
    // shows the message.
    void refuseExit(QLineEdit *box, const QString &text);

    ReportCodesGridModel *m_grid = nullptr;
    QString m_remembered;
    bool m_inExit = false;
};

}  // namespace delvo
