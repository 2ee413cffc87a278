/*
 * Runs the status page's exchanges with the panel. readReply wraps each read request, drops the
 * reply's two trailing bytes and checks its length. refreshSteps chains these reads and passes
 * each decoded result to the StatusSink as soon as it arrives. The LiveStatus flags firstReadDone
 * and systemInfoDone persist between refreshes, so the option byte and system information are
 * asked for only while the flags are false. Each command writes one block inside an operation
 * frame and, once it is acknowledged, clears OperationInProgress so that a refresh can open its
 * own frame inside it.
 */
#include "core/monitoring/live_status.h"

#include <optional>

#include "core/base/front.h"
#include "core/base/text.h"
#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transport.h"

namespace delvo {

namespace {

Front &front()
{
    return Front::instance();
}

QByteArray memoryRead(int address, int count)
{
    QByteArray payload;
    // Four bytes: command, address high byte, address low byte, count. Address 0x1234 with count 5
    // gives ReadMemory, 0x12, 0x34, 0x05. The count travels as one byte.
    payload.append(char(Cmd::ReadMemory)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(count));
    return payload;
}

// One read request; the reply's payload without its trailer, or none when the exchange failed or
// the reply carried fewer than `wanted` bytes (reported like a reply that never came).
std::optional<QByteArray> readReply(PanelLink &link, const QByteArray &payload, int percent, const QString &text,
                                    int wanted)
{
    link.ReceiveMode = FrameMode;
    if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, percent, text, MakeRequest(payload), 1, false))
        return std::nullopt;
    // The last two bytes of the received data are the trailer and are dropped before the length
    // check.
    const QByteArray data = link.ReceivedData.left(link.ReceivedData.size() - 2);
    if (data.size() < wanted) {
        // A short reply is reported with the link's own failure caption and text, so the user sees
        // it as a failed exchange.
        front().showMessage(PanelLink::failureCaption(), PanelLink::failureText(), MessageIcon::Error);
        return std::nullopt;
    }
    return data;
}

}  // namespace

QString StatusReadText()
{
    return u("Λήψη κατάστασης πίνακα...");
}

QString WirelessReadText()
{
    return u("Λήψη ασύρματων περιφερειακών...");
}

QString AlarmDisconnectCaption()
{
    return u("Αποσύνδεση");
}

QString AlarmDisconnectText(int alarmCause)
{
    switch (alarmCause) {
    case 14:
        return u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συναγερμού από ζώνη πυρανίχνευσης");
    case 15:
        return u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συναγερμού");
    case 20:
        return u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συμβάντος ληστείας");
    case 21:
        return u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συμβάντος ιατρικής βοήθειας");
    case 22:
        return u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συμβάντος πυρκαγιάς");
    default:
        return QString();
    }
}

bool LiveStatus::refresh(PanelLink &link, const StatusContext &context, StatusSink &sink)
{
    OperationFrame frame(link);
    // Returns false without touching the sink when the frame could not start, for example while
    // another operation runs.
    if (!frame.started())
        return false;
    return refreshSteps(link, context, sink);
}

bool LiveStatus::refreshSteps(PanelLink &link, const StatusContext &context, StatusSink &sink)
{
    if (!firstReadDone) {
        firstReadDone = true;
        const auto option = readReply(link, memoryRead(kOptionByteAddress, 1), 30, StatusReadText(), 1);
        if (!option)
            return false;
        sink.optionByteRead(quint8(option->at(0)));
    }
    // Both conditions test support again on each refresh, so an unsupported panel is reported to
    // the sink every time while systemInfoDone stays false.
    if (!systemInfoDone && !SystemInformationSupported(context.panelModel, context.firmwareVersion))
        sink.systemInformationNotOffered();
    if (!systemInfoDone && SystemInformationSupported(context.panelModel, context.firmwareVersion)) {
        systemInfoDone = true;
        const auto reply = readReply(link, QByteArray(1, char(kSystemInformationCommand)), 30, StatusReadText(),
                                     kSystemInformationBytes);
        if (!reply)
            return false;
        sink.systemInformationRead(*DecodeSystemInformation(*reply));
        const auto module = readReply(link, memoryRead(kModuleDataAddress, kModuleDataBytes), 30, StatusReadText(),
                                      kModuleDataBytes);
        if (!module)
            return false;
        sink.moduleDataRead(*DecodeModuleData(*module));
    }

    const auto reply = readReply(link, QByteArray(1, char(Cmd::ReadArea)) + char(kStatusArea), 60, StatusReadText(),
                                 kStatusBytes);
    if (!reply)
        return false;
    // readReply has already refused replies shorter than kStatusBytes, which is the only case
    // where DecodePanelStatus returns nothing, so this dereference holds.
    const PanelStatus status = *DecodePanelStatus(*reply, context.panelModel);
    sink.statusRead(status);

    // Any nonzero cause presses disconnect when the page allows it. Only causes 14, 15 and 20 to
    // 22 also show a message; the others disconnect silently.
    if (status.alarmCause != 0) {
        if (context.disconnectEnabled && context.disconnectEnabled() && context.disconnect)
            context.disconnect();
        const QString text = AlarmDisconnectText(status.alarmCause);
        if (!text.isEmpty())
            front().showMessage(AlarmDisconnectCaption(), text, MessageIcon::Warning);
    }

    // After an alarm disconnect the link is closed: the wireless reads would only fail.
    const bool wirelessShown = context.wirelessTabShownNow ? context.wirelessTabShownNow() : context.wirelessTabShown;
    // The callback, when set, is asked after statusRead, so a tab the sink has just shown counts.
    // LinkConnected skips the wireless reads after the disconnect above.
    if (wirelessShown && link.LinkConnected) {
        const int count = WirelessStatusCount(context.panelModel);
        WirelessStatus wireless;
        const auto types = readReply(link, memoryRead(kWirelessTypeAddress, count), 70, WirelessReadText(), count);
        if (!types)
            return false;
        wireless.types = types->left(count);
        if (context.firmwareVersion >= kWirelessLevelsFirmware) {
            const auto levels = readReply(link, QByteArray(1, char(kWirelessLevelsCommand)), 90, WirelessReadText(),
                                          count + 1);
            if (!levels)
                return false;
            // The levels reply must hold count + 1 bytes. Its first byte is skipped and the next
            // count bytes are kept. On older firmware, levels stays empty.
            wireless.levels = levels->mid(1, count);
        }
        sink.wirelessRead(wireless);
    }
    return true;
}

bool LiveStatus::command(PanelLink &link, const QByteArray &block, const QString &statusText,
                         const std::function<void()> &after)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // Only the write's acknowledgement is awaited. after runs only on success, so a refused
    // command is followed by no refresh.
    if (!link.WritePanelBlock(link.timing().programmingTimeoutMs, 50, statusText, MakeRequest(block)))
        return false;
    if (after)
        after();
    return true;
}

bool LiveStatus::sendBypass(PanelLink &link, const QByteArray &zoneBytes, const StatusContext &context,
                            StatusSink &sink, const std::function<void()> &acknowledged)
{
    return command(link, BypassBlock(zoneBytes), u("Αποστολή ζωνών με παράκαμψη..."), [&] {
        // The refresh runs as an operation of its own inside this one; the finishing steps of the
        // command follow it.
        if (acknowledged)
            acknowledged();
        // Releasing the flag lets refresh open its own OperationFrame while the command's frame is
        // still alive.
        link.OperationInProgress = false;
        refresh(link, context, sink);
    });
}

bool LiveStatus::sendArm(PanelLink &link, int partition, int mode, const StatusContext &context, StatusSink &sink)
{
    return command(link, ArmBlock(partition, mode), u("Αποστολή κατάστασης όπλισης..."), [&] {
        // The panel needs a moment to change its partition state before it is read back.
        front().setProgress(100);
        // armSettleMs passes with the progress bar full, then armSettleTailMs with it empty,
        // before the state is read back.
        link.PauseMs(link.timing().armSettleMs);
        front().setProgress(0);
        link.PauseMs(link.timing().armSettleTailMs);
        link.OperationInProgress = false;
        refresh(link, context, sink);
    });
}

bool LiveStatus::sendClock(PanelLink &link, const QDateTime &now)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    return link.WritePanelBlock(link.timing().programmingTimeoutMs, 50, u("Ενημέρωση ώρας - ημερομηνίας..."),
                                MakeRequest(SetClockBlock(now)));
}

}  // namespace delvo
