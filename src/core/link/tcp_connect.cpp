// The TCP/IP ways of the connection manager: a module with a fixed address reached as a TCP client,
// and a module with a changing address that is asked by SMS to connect back to the workstation's
// listening port. Once the transport is up, the code exchange runs over it as over any other.

#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

#include "core/base/front.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/external_address.h"
#include "core/link/frame.h"

namespace delvo {

namespace {

Front &front()
{
    return Front::instance();
}

// The longest name ResolveHostName passes to a lookup.
constexpr int kMaxHostNameChars = 255;
// Values of LinkSettings::smsTrigger and LinkSettings::addressKind that this code tests.
constexpr int kMissedCall = 2;
constexpr int kSmsByPhone = 1;
constexpr int kChangingAddress = 1;
constexpr int kByIp = 1;

}  // namespace

void ConnectionManager::setupTcp()
{
    // Single-shot timer that disconnectTcp starts so the server stops listening after a delay.
    m_closeServerTimer = new QTimer(this);
    m_closeServerTimer->setSingleShot(true);
    connect(m_closeServerTimer, &QTimer::timeout, this, &ConnectionManager::stopCallbackServer);
    // A dropped call-back peer is written to the trace and passed on to listeners of this manager.
    connect(&m_server, &CallbackServerTransport::peerDropped, this, [this](const QString &reason) {
        m_link.trace().mark(QStringLiteral("call-back peer dropped: ") + reason);
        Q_EMIT callbackPeerDropped(reason);
    });
    // Pushes the default limits to the server as well, so m_tcpLimits and the server start out
    // equal.
    setTcpLimits(TcpLimits());
}

void ConnectionManager::setTcpLimits(const TcpLimits &limits)
{
    m_tcpLimits = limits;
    // Kept both here and in the server so the lookup, connect and close times match the server's
    // limits.
    m_server.setLimits(limits);
}

std::optional<QString> ConnectionManager::ResolveHostName(const QString &name)
{
    // Empty or over-long names are refused without a lookup.
    if (name.isEmpty() || name.size() > kMaxHostNameChars)
        return std::nullopt;
    QList<QHostAddress> addresses;
    bool answered = false;
    // The callback writes to locals of this call by reference. It therefore has to run before the
    // return, or be aborted, as on timeout below.
    const int id = QHostInfo::lookupHost(name, this, [&](const QHostInfo &info) {
        addresses = info.addresses();
        answered = true;
    });
    if (!m_link.WaitUntil([&] { return answered; }, m_tcpLimits.lookupTimeoutMs)) {
        QHostInfo::abortHostLookup(id);
        return std::nullopt;
    }
    for (const QHostAddress &address : std::as_const(addresses)) {
        bool ipv4 = false;
        const quint32 value = address.toIPv4Address(&ipv4);
        if (ipv4)
            return QStringLiteral("%1.%2.%3.%4").arg(value >> 24).arg((value >> 16) & 0xFF).arg((value >> 8) & 0xFF).arg(value & 0xFF);
    }
    return std::nullopt;
}

bool ConnectionManager::ConnectStaticIP()
{
    const LinkSettings &s = m_modem.settings;
    const bool byIp = s.addressKind == kByIp;
    // Only blank boxes are refused here, and the message points at the IP box.
    if (byIp && std::any_of(std::begin(s.panelIP), std::end(s.panelIP), [](const QString &b) { return b.trimmed().isEmpty(); })) {
        front().showMessageAbout(panelIPBox.data(), QStringLiteral("Σφάλμα IP"), QStringLiteral("Μη έγκυρη IP."),
                                 MessageIcon::Error);
        return false;
    }
    if (!byIp && s.panelAddress.trimmed().isEmpty()) {
        front().showMessageAbout(panelAddressBox.data(), QStringLiteral("Σφάλμα διεύθυνσης"),
                                 QStringLiteral("Μη έγκυρη διέυθυνση."), MessageIcon::Error);
        return false;
    }
    if (s.panelPort.trimmed().isEmpty()) {
        front().showMessageAbout(panelPortBox.data(), QStringLiteral("Απουσία θύρας"),
                                 QStringLiteral("Δεν υπάρχει θύρα σύνδεσης."), MessageIcon::Error);
        return false;
    }
    // Any earlier client connection is closed before a new attempt.
    m_tcpClient.close();
    QString host;
    if (byIp) {
        QStringList parts;
        for (const QString &box : s.panelIP)
            parts.append(box.trimmed());
        host = parts.join(QLatin1Char('.'));
    } else {
        front().showStatusText(QStringLiteral("Αναζήτηση διεύθυνσης..."));
        const std::optional<QString> resolved = ResolveHostName(s.panelAddress.trimmed());
        // A stop during the lookup ends the attempt without a message, even if the name resolved.
        if (m_link.stopRequested())
            return false;  // cancelled: nothing to tell
        if (!resolved) {
            front().showMessage(QStringLiteral("Σφάλμα διεύθυνσης"),
                                QStringLiteral("Δεν στάθηκε δυνατόν να βρεθεί η διεύθυνση που εισάγατε."),
                                MessageIcon::Error);
            return false;
        }
        host = *resolved;
    }
    bool ended = false;
    bool up = false;
    // A successful connect sets both flags, while an error sets only ended. A timeout sets
    // neither, so up stays false and the attempt fails.
    const auto onUp = connect(&m_tcpClient, &Transport::connected, this, [&] { up = ended = true; });
    const auto onError = connect(&m_tcpClient, &Transport::communicationError, this, [&] { ended = true; });
    front().showStatusText(QStringLiteral("Σύνδεση με %1:%2...").arg(host, s.panelPort.trimmed()));
    m_tcpClient.connectToHost(host, quint16(s.panelPort.trimmed().toUInt()));
    m_link.WaitUntil([&] { return ended; }, m_tcpLimits.connectTimeoutMs);
    // Both handlers refer to locals of this call, so they are removed before it returns.
    disconnect(onUp);
    disconnect(onError);
    if (m_link.stopRequested()) {
        m_tcpClient.close();
        return false;
    }
    // The open check also catches a connection that dropped again during the wait.
    if (!up || !m_tcpClient.isOpen()) {
        m_tcpClient.close();
        front().showMessage(QStringLiteral("Αποτυχία σύνδεσης"),
                            QStringLiteral("Δεν στάθηκε δυνατόν να επιτευχθεί σύνδεση με τον πίνακα."), MessageIcon::Error);
        return false;
    }
    m_link.setTransport(&m_tcpClient, LinkPath::TcpClient);
    return true;
}

bool ConnectionManager::ConnectDynamicIP()
{
    const LinkSettings &s = m_modem.settings;
    const QString phone = s.dynamicIPPhone.trimmed();
    const QString port = s.dynamicIPPort.trimmed();
    const bool missedCall = s.smsTrigger == kMissedCall;
    if (phone.isEmpty()) {
        front().showMessageAbout(dynamicPhoneBox.data(), QStringLiteral("Απουσία τηλεφώνου"),
                                 QStringLiteral("Δεν υπάρχει τηλέφωνο για αποστολή SMS."), MessageIcon::Error);
        return false;
    }
    // With a missed call as trigger no port is required, because no address text is sent.
    if (port.isEmpty() && !missedCall) {
        front().showMessageAbout(dynamicPortBox.data(), QStringLiteral("Απουσία θύρας"),
                                 QStringLiteral("Δεν υπάρχει θύρα σύνδεσης."), MessageIcon::Error);
        return false;
    }
    // Stops any earlier listening so that listen below starts fresh.
    stopCallbackServer();
    m_link.AbortWait = false;  // left over from an earlier disconnect, it would end the first exchange
    m_link.setTransport(&m_server, LinkPath::CallbackServer);
    QString error;
    // Every local IPv4 address: the module reaches whichever the router forwards the port to.
    if (!m_server.listen(QHostAddress::AnyIPv4, quint16(port.toUInt()), &error)) {
        // If listen fails, the link is detached from the server it was just given.
        m_link.setTransport(nullptr, LinkPath::Serial);
        front().showMessage(QStringLiteral("Αποτυχία σύνδεσης"),
                            QStringLiteral("Δεν στάθηκε δυνατόν να ανοίξει η θύρα %1: %2").arg(port, error),
                            MessageIcon::Error);
        return false;
    }
    // Clears a cancel from an earlier wait so it does not end this one at once.
    m_callbackCancelled = false;
    m_callbackListening = true;
    Q_EMIT callbackListening(m_server.serverPort());

    QString address;
    if (!missedCall) {
        // A set externalAddress is used as is. Otherwise discovery runs, and a failed discovery
        // leaves the address empty.
        if (!externalAddress.isEmpty()) {
            address = externalAddress;
        } else {
            front().showStatusText(QStringLiteral("Αναζήτηση εξωτερικής IP..."));
            const QStringList services = externalAddressServices ? externalAddressServices() : DefaultExternalAddressServices();
            address = DiscoverExternalIP(services, m_tcpLimits, [this](const std::function<bool()> &done, int ms) {
                          return m_link.WaitUntil(done, ms);
                      }).value_or(QString());
        }
    }
    CallbackSmsText = QString(QStringLiteral("IP:") + address + QLatin1Char(':') + port).remove(QLatin1Char(' '));
    if (s.smsTrigger == kSmsByPhone && !m_link.stopRequested()) {
        if (!address.isEmpty())
            front().showCallbackSms(CallbackSmsText, phone);
        else
            front().showAddressError(QStringLiteral("IP:xxx.xxx.xxx.xxx:") + port);
    }
    return waitForCallbackPeer();
}

bool ConnectionManager::waitForCallbackPeer(const QString &droppedBecause)
{
    front().showStatusText(droppedBecause.isEmpty()
                               ? QStringLiteral("Αναμονή για σύνδεση...")
                               : QStringLiteral("Απορρίφθηκε σύνδεση (%1). Αναμονή για σύνδεση...").arg(droppedBecause));
    front().beginCallbackWait([this] { cancelCallbackWait(); });
    // Snapshot of the dropped-stranger count. A change means a stranger connected and left, and
    // the wait goes on.
    int lost = m_server.strangersLost();
    for (;;) {
        m_link.WaitUntil([this] { return m_callbackCancelled || m_server.isOpen() || !m_server.isListening(); });
        if (m_link.stopRequested()) {  // the Cancel or Disconnect command
            m_callbackCancelled = true;
            break;
        }
        if (m_callbackCancelled || m_server.isOpen() || !m_server.isListening())
            break;
        if (m_server.strangersLost() != lost) {  // a stranger came and went: listen on
            lost = m_server.strangersLost();
            // Clearing the cancel flag before listening on means only a cancel raised after this
            // point ends the wait.
            m_link.CancelRequested = false;
            continue;
        }
        if (m_link.CancelRequested) {  // the Cancel command
            m_callbackCancelled = true;
            break;
        }
    }
    front().endCallbackWait();
    // Without a cancel, reaching here with no peer means the server stopped listening, hence the
    // status text.
    if (m_callbackCancelled || !m_server.isOpen()) {
        if (!m_callbackCancelled)
            front().showStatusText(QStringLiteral("Server disconnected"));
        m_callbackListening = false;
        stopCallbackServer();
        return false;
    }
    // A peer is attached: the server exchange starts idle and no earlier cancel is carried into
    // it.
    m_link.ServerExchangeState = ServerIdle;
    m_link.CancelRequested = false;
    return true;
}

void ConnectionManager::cancelCallbackWait()
{
    // Handed to the front as the cancel action of the call-back wait. It both flags the wait and
    // asks the link to cancel.
    m_callbackCancelled = true;
    m_link.requestCancel();
}

void ConnectionManager::goOnLineOverTcp()
{
    m_link.LinkConnected = true;
    SetLinkStatus(true, connectedText());
    front().notify(QStringLiteral("Επιτυχής σύνδεση"), QStringLiteral("Πραγματοποιήθηκε επιτυχής σύνδεση μέσω GPRS."));
    m_link.PauseMs(m_link.timing().connectedPauseMs);
}

bool ConnectionManager::tcpExchange()
{
    // Success needs the code exchange to pass and the transport to still be open afterwards;
    // anything else disconnects.
    if (ExchangeCodes() && m_link.transport() && m_link.transport()->isOpen()) {
        goOnLineOverTcp();
        return true;
    }
    DisconnectPanel();
    return false;
}

bool ConnectionManager::dynamicExchange()
{
    if (!ConnectDynamicIP())
        return false;
    for (;;) {
        // A peer counts only if it passes the code exchange and is still connected. Listening is
        // cleared before going online, so disconnectTcp no longer treats the link as waiting.
        if (ExchangeCodes() && m_server.isOpen()) {
            m_server.acceptPanel();
            m_callbackListening = false;
            goOnLineOverTcp();
            return true;
        }
        if (m_callbackCancelled || m_link.stopRequested() || !m_server.isListening())
            break;
        // A peer that did not pass the code exchange (garbage, a wrong code, a limit broken, gone)
        // does not end the wait: it is dropped and the server listens on for the panel.
        QString told;
        if (m_server.isOpen()) {
            // The peer is refused with the stored reason, or "no code exchange". The user is told
            // in Greek while the wait resumes.
            m_server.dropPeer(m_strangerRefusal.isEmpty() ? QStringLiteral("no code exchange") : m_strangerRefusal);
            told = m_strangerTold.isEmpty() ? QStringLiteral("δεν έγινε ανταλλαγή κωδικών") : m_strangerTold;
        }
        m_link.CancelRequested = false;
        // If the peer had already gone, told stays empty and the plain waiting text is shown.
        if (!waitForCallbackPeer(told))
            return false;
    }
    m_callbackListening = false;
    DisconnectPanel();
    return false;
}

void ConnectionManager::stopCallbackServer()
{
    m_closeServerTimer->stop();
    // The link is detached only if the server is its current transport, which leaves a TCP client
    // link alone.
    if (m_link.transport() == &m_server)
        m_link.setTransport(nullptr, LinkPath::Serial);
    m_link.ServerClientConnected = false;
    m_server.stopListening();
    m_link.wake();  // a hand-over still waiting sees the panel gone
}

void ConnectionManager::disconnectTcp()
{
    if (m_callbackListening) {
        // Without a user disconnect, only LinkConnected is cleared and the server keeps listening.
        if (!m_userDisconnect) {
            // During the call-back wait a peer that went away or was refused ends nothing by
            // itself: the wait decides whether the server listens on.
            m_link.LinkConnected = false;
            return;
        }
        // Disconnect during the call-back wait ends it.
        m_callbackListening = false;
        cancelCallbackWait();
    }
    if (m_server.isListening()) {
        // The server stops listening after closeServerMs. If a peer is the link's transport,
        // endPauseMs is added so the module can hang up first.
        int closeAfterMs = m_tcpLimits.closeServerMs;
        if (m_server.isOpen() && m_link.transport() == &m_server) {
            // The server's side writes the end-of-connection line and goes idle. The module is
            // given the end pause to hang up before the server closes; the program does not wait
            // for it, so nothing under way outlives the Disconnect.
            m_link.requestAbort();
            m_link.CancelRequested = false;
            m_link.ServerReplyReady = false;
            closeAfterMs += m_tcpLimits.endPauseMs;
        }
        m_closeServerTimer->start(closeAfterMs);
    }
    if (m_tcpClient.isOpen()) {
        // The end frame is written and flushed for up to endPauseMs. Then the link is detached and
        // the client closed.
        m_link.writeLine(QString::fromLatin1(kEndFrame));
        m_tcpClient.socket().waitForBytesWritten(m_tcpLimits.endPauseMs);
        m_link.setTransport(nullptr, LinkPath::Serial);
        m_tcpClient.close();
        m_link.requestAbort();
    }
    m_link.LinkConnected = false;
    // Runs on every path that gets past the call-back check: commands disabled, status set to
    // disconnected, busy cleared.
    front().enablePanelCommands(false, true);
    SetLinkStatus(false, disconnectedText());
    setBusy(false);
}

}  // namespace delvo
