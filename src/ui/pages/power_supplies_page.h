#pragma once
// TfrmPowerSupplies ("Τροφοδοτικά bus"): the four power supplies on the panel's bus with their
// outputs and current limits, mains-failure check and tamper, on the current customer's row of
// table PowerSupplies; Get and Send of the power-supplies area.

#include <QList>

#include "ui/widgets/area_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace delvo {

class RowBinding;

class TfrmPowerSupplies : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmPowerSupplies(TFMain &main);

    // The controls of one supply ("Τροφοδοτικό Νο p").
    struct Supply {
        QGroupBox *group = nullptr;
        QCheckBox *chkOutput[5] = {};
        QLabel *lblMaxCurrent[5] = {};
        QSpinBox *spnMaxCurrent[5] = {};
        QCheckBox *chkPowerLoss = nullptr;
        QLabel *lblPowerLossInterval = nullptr;
        QSpinBox *spnPowerLossInterval = nullptr;
        QCheckBox *chkTamper = nullptr;
    };
    Supply supply[4];
    QPushButton *btnGetPowerSupplies = nullptr;
    QPushButton *btnSendPowerSupplies = nullptr;

    void btnGetPowerSuppliesClick() { runGet(); }
    void btnSendPowerSuppliesClick() { runSend(); }

    // Each current box only while its output is in use, each delay only while the check is on.
    void applyEnabling();
    void enterSheet() override { applyEnabling(); }

protected:
    void sendRows(TableSet &tables) override;

private:
    RowBinding *m_binder = nullptr;
};

}  // namespace delvo
