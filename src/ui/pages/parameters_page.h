#pragma once
// TfrmParameters ("Παράμετροι"): the panel's general options on the current customer's row of
// table Parameters: how an alarm is sounded and reported, arming with open zones, zone
// deactivation, auto home, the automatic daylight-saving change (where the connected panel has
// it), the dialler's options, the mains check, the keypad display's message and the partition
// bells; Get and Send of the parameters area and the panel's factory restore.

#include "ui/widgets/area_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace delvo {

class RowBinding;

class TfrmParameters : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmParameters(TFMain &main);
    ~TfrmParameters() override;

    QGroupBox *grbPanelParameters = nullptr;
    QGroupBox *grbDiallerParameters = nullptr;
    QGroupBox *grbLCDMessage = nullptr;
    QGroupBox *grbMainsCheck = nullptr;
    QGroupBox *grbPartitionsBells = nullptr;
    QComboBox *cmbDeviceType = nullptr;
    QComboBox *cmbArmOpenZonesAction = nullptr;
    QComboBox *cmbAlarmType = nullptr;
    QSpinBox *spnZoneDeactivateNumber = nullptr;
    QCheckBox *chkAutoHome = nullptr;
    QCheckBox *chkAutoDaylight = nullptr;
    QComboBox *cmbDialMode = nullptr;
    QCheckBox *chkWaitDialTone = nullptr;
    QCheckBox *chkLineCheck = nullptr;
    QLabel *lblLineFaultDelay = nullptr;
    QSpinBox *spnLineFaultDelay = nullptr;
    QComboBox *cmbLineAlarmType = nullptr;
    QCheckBox *chkMainsCheck = nullptr;
    QLabel *lblMainsFaultDelay = nullptr;
    QSpinBox *spnMainsFaultDelay = nullptr;
    QLineEdit *edtDisplayMessage = nullptr;
    QCheckBox *chkBellPart1 = nullptr;
    QCheckBox *chkBellPart2 = nullptr;
    QPushButton *btnGetParameters = nullptr;
    QPushButton *btnSendParameters = nullptr;
    QPushButton *btnRestoreSettings = nullptr;

    void btnRestoreSettingsClick();

    // The enabling rules: each delay box with its label only while its check box is ticked; while
    // a panel is connected, the daylight box exactly when that panel has the daylight byte.
    void applyEnabling();

    void enterSheet() override;

private:
    RowBinding *m_binding = nullptr;
};

}  // namespace delvo
