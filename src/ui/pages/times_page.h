#pragma once
// TfrmTimes ("Χρόνοι"): the panel's timers on the current customer's rows of TimesPart1 and
// TimesPart2: each partition's exit time, automatic arming and disarming time with the weekdays
// of automatic disarming, and the three alarm durations shared by both partitions; Get and Send
// of the times area. The same for every panel model.

#include "ui/widgets/area_page.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QSpinBox;
class QTimeEdit;

namespace delvo {

class RowBinding;

class TfrmTimes : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmTimes(TFMain &main);
    ~TfrmTimes() override;

    // The controls of one partition's group.
    struct Partition {
        QGroupBox *group = nullptr;
        QSpinBox *spnExitInterval = nullptr;
        QCheckBox *chkAutoArm = nullptr;
        QTimeEdit *edtAutoArmTime = nullptr;
        QCheckBox *chkAutoDisarm = nullptr;
        QTimeEdit *edtAutoDisarmTime = nullptr;
        QListWidget *lstAutoDisarmDays = nullptr;
    };
    Partition part1;  // grbTimesPart1 "1ο Τμήμα"
    Partition part2;  // grbTimesPart2 "2ο Τμήμα"
    QGroupBox *grbAlarmDuration = nullptr;
    QSpinBox *spnGeneralAlarmDuration = nullptr;
    QSpinBox *spnZones24AlarmDuration = nullptr;
    QSpinBox *spnFireZonesAlarmDuration = nullptr;
    QPushButton *btnGetTimes = nullptr;
    QPushButton *btnSendTimes = nullptr;

    // Each time box is enabled exactly while its check box is ticked.
    void applyEnabling();

    void enterSheet() override { applyEnabling(); }

private:
    Partition makePartition(int number, const char *table);

    QList<RowBinding *> m_bindings;
};

}  // namespace delvo
