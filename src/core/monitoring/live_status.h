#pragma once
// The live status of the connected panel: one refresh (option byte and system information once per
// connection, the status, the wireless peripherals) and the commands of the status page (bypass,
// arm / disarm, set clock). Each runs inside the operation frame of the link; what was read goes to
// a StatusSink as soon as it has arrived, so the page shows the status before the alarm message.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

#include "core/monitoring/panel_status.h"
#include "core/monitoring/system_info.h"
#include "core/monitoring/wireless_status.h"

namespace delvo {

class PanelLink;

// Receives what a refresh read. The defaults ignore it.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void optionByteRead(quint8 byte) { Q_UNUSED(byte); }
    virtual void systemInformationRead(const SystemInformation &info) { Q_UNUSED(info); }
    virtual void moduleDataRead(const ModuleData &data) { Q_UNUSED(data); }
    // The connected panel's model and firmware give no system information (told at each refresh
    // until the information is read).
    virtual void systemInformationNotOffered() {}
    virtual void statusRead(const PanelStatus &status) { Q_UNUSED(status); }
    virtual void wirelessRead(const WirelessStatus &status) { Q_UNUSED(status); }
};

// What a refresh needs to know of the program around it.
struct StatusContext {
    int panelModel = 1;
    quint8 firmwareVersion = 0;
    bool wirelessTabShown = false;
    // Asked again once the status has gone to the sink (which may show the wireless tab for a
    // receiver it reported): the wireless peripherals are then read in the same refresh.
    std::function<bool()> wirelessTabShownNow;
    // The communication page's disconnect command: whether it is enabled, and pressing it.
    std::function<bool()> disconnectEnabled;
    std::function<void()> disconnect;
};

// The status texts of the requests.
QString StatusReadText();
QString WirelessReadText();
// The message after a disconnect for an alarm cause; empty for causes that disconnect silently.
QString AlarmDisconnectText(int alarmCause);
QString AlarmDisconnectCaption();

class LiveStatus {
public:
    // Cleared at start and by the disconnect command: the next refresh reads the option byte and,
    // where the panel has it, the system information again.
    bool firstReadDone = false;
    bool systemInfoDone = false;
    void clearPollingFlags()
    {
        firstReadDone = false;
        systemInfoDone = false;
    }

    // One refresh. False when it did not run (another operation) or a request failed (the user
    // has been told); what arrived before the failure has gone to the sink.
    bool refresh(PanelLink &link, const StatusContext &context, StatusSink &sink);

    // The commands are true when the panel acknowledged them; the refresh that follows reports
    // its own failure. The bypass request carries one byte per zone (16 or 32); acknowledged runs
    // before the refresh (the page clears its bypass boxes there).
    bool sendBypass(PanelLink &link, const QByteArray &zoneBytes, const StatusContext &context, StatusSink &sink,
                    const std::function<void()> &acknowledged = {});
    // Arm, stay-arm or disarm a partition (1, 2), then a refresh.
    bool sendArm(PanelLink &link, int partition, int mode, const StatusContext &context, StatusSink &sink);
    // Sets the panel's clock to `now`; no refresh follows.
    static bool sendClock(PanelLink &link, const QDateTime &now);

private:
    // The steps of a refresh inside a running operation.
    bool refreshSteps(PanelLink &link, const StatusContext &context, StatusSink &sink);
    // A command block and, when acknowledged, `after` with the operation released for a refresh.
    bool command(PanelLink &link, const QByteArray &block, const QString &statusText,
                 const std::function<void()> &after);
};

}  // namespace delvo
