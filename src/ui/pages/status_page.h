#pragma once
// TfrmStatus ("Κατάσταση συστήματος"): the live state of the connected panel, polled at a settable
// interval while the link is up, and its commands: arm, stay-arm and disarm the two partitions,
// bypass zones, set the panel's clock. The first refresh of a connection also reads the option
// byte and the system information that fills the system-information page.

#include <QList>
#include <QTimer>

#include "core/monitoring/live_status.h"
#include "ui/widgets/page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace delvo {

class BlinkClock;
class IndicatorLamp;

class TfrmStatus : public Page {
    Q_OBJECT
public:
    explicit TfrmStatus(TFMain &main);
    ~TfrmStatus() override;

    // The settings of the poll timer.
    static constexpr char kSettingsSection[] = "Status Settings";
    static constexpr char kIntervalKey[] = "UpdateInterval";
    static constexpr int kDefaultIntervalSeconds = 15;

    QLabel *lblStatusTitle = nullptr;
    QTabWidget *tabStatus = nullptr;
    QWidget *tabWiPer = nullptr;
    QLabel *lblDateTime = nullptr;
    QSpinBox *spnUpdateInterval = nullptr;
    QPushButton *btnGetStatus = nullptr;
    QPushButton *btnUpdateDateTime = nullptr;
    QPushButton *btnSendBypass = nullptr;
    QList<QPushButton *> armButtons;  // partition 1: full, stay, disarm; partition 2 the same
    QTimer tmrStatusTimer;

    // The lamps, by what they show (index 0 = zone 1, PGM 1, peripheral 1).
    QList<IndicatorLamp *> zoneLamps;
    QList<IndicatorLamp *> tamperLamps;
    QList<QCheckBox *> bypassOn;
    QList<QCheckBox *> bypassOff;
    QList<IndicatorLamp *> partitionLamps;
    QList<IndicatorLamp *> alarmLamps;
    QList<IndicatorLamp *> pgmLamps;
    QList<IndicatorLamp *> wirelessLamps;
    QWidget *pnlLampLegend = nullptr;  // what the lamps' colours mean
    QList<IndicatorLamp *> legendLamps;
    IndicatorLamp *lmpMains = nullptr;
    IndicatorLamp *lmpFuse = nullptr;
    IndicatorLamp *lmpSirenTrouble = nullptr;
    IndicatorLamp *lmpSiren = nullptr;
    QLabel *lblBatteryCaption = nullptr;
    QLabel *lblBattery = nullptr;
    QProgressBar *prgBattery = nullptr;
    QTreeWidget *lstPeripherals = nullptr;

    void btnGetStatusClick();
    void btnSendBypassClick();
    // partition 1 or 2, mode ArmMode.
    void btnFullArm1Click(int partition, int mode);
    void btnUpdateDateTimeClick();
    void RestartStatusTimer();
    void stopStatusTimer() { tmrStatusTimer.stop(); }
    // The 16 or 32 bypass bytes of the boxes.
    QByteArray BuildBypassBlock() const;

    // The two polling flags, cleared by the disconnect command.
    LiveStatus &liveStatus() { return m_live; }
    bool wirelessTabShown() const;

    void applyUserRights(const Row &access) override;
    void formClose() override;

private:
    class Sink;
    QWidget *buildControlTab();
    QWidget *buildZonesTab();
    QWidget *buildBypassTab();
    QWidget *buildPgmTab();
    QWidget *buildWirelessTab();
    QWidget *buildLampLegend();
    // The question before an arm command, naming the customer and the partition.
    bool confirmArm(int partition, int mode) const;
    void adaptToPanelModel(int model);
    StatusContext context() const;
    void ShowPanelStatus(const PanelStatus &status);
    void ShowWirelessStatus(const WirelessStatus &wireless);
    void showReceiver(bool present);
    // The receiver bit of a status decides whether the wireless page is offered in the navigation.
    void followReceiverInNavigation(bool present);
    void updateZoneNotes();

    BlinkClock *m_blink = nullptr;
    LiveStatus m_live;
    int m_model = 1;
    bool m_wirelessRight = true;
    bool m_receiverPresent = false;
    QList<QWidget *> m_wideOnly;  // hidden for the 16-zone models
};

}  // namespace delvo
