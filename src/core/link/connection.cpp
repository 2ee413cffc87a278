/*
 * Opens and closes the link to one panel and runs the code exchange that completes every
 * connection. btnConnectClick picks the path from connectionKind: ConnectDirect and ConnectByModem
 * go through runSerialConnect, and ConnectByTcp takes the same guard itself. On every exit,
 * EndSteps runs endConnect, which clears OperationInProgress and busy. Each path reaches
 * ExchangeCodes, which builds the request with CodeExchangeRequest, reads the reply, checks the
 * panel code and records the panel through IdentifyPanel and link.panel.identified. The
 * constructor hands PanelLink three hooks (status, disconnect, ring answer), and the destructor
 * takes them back. DisconnectPanel ends the connection in the way that suits the path and its
 * receive mode.
 */
#include "core/link/connection.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <exception>

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/base/front.h"

namespace delvo {

namespace {

Front &front()
{
    return Front::instance();
}

// Pads a value to two decimal digits, so 5 gives "05". Larger values are left as they are, so 123
// stays "123".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Accepts one to four hexadecimal digits in either case. Nothing is trimmed, so " 12AB", an empty
// text and "12ABC" all give none. "1a2" gives 0x01A2, and the largest value, "FFFF", still fits in
// 16 bits.
std::optional<quint16> hexCode(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return quint16(text.toUInt(nullptr, 16));
}

// Runs the end steps of a connect sequence however it is left.
class EndSteps {
public:
    explicit EndSteps(std::function<void()> run) : m_run(std::move(run)) {}
    // Runs at scope exit, whether the scope ends by return or by an exception, so endConnect
    // follows every connect sequence.
    ~EndSteps() { m_run(); }
    // Copying is deleted so that the end steps cannot run twice.
    EndSteps(const EndSteps &) = delete;
    EndSteps &operator=(const EndSteps &) = delete;

private:
    std::function<void()> m_run;
};

// Texts shared by the notifications of the direct and modem paths.
const QString kSuccessTitle = QStringLiteral("Επιτυχής σύνδεση");
const QString kModemConnectedText = QStringLiteral("Το modem συνδέθηκε επιτυχώς με τον πίνακα.");

}  // namespace

// ---- the code exchange's pure parts ----

std::optional<PanelIdentity> IdentifyPanel(const QByteArray &reply)
{
    // Byte 8 (the firmware version) and the two trailer bytes must be there.
    if (reply.size() < 11)
        return std::nullopt;
    PanelIdentity id;
    id.firmwareVersion = quint8(reply[8]);
    const QString prefix = QStringLiteral("Πίνακας");
    // Only a 12-byte reply carries a model byte at index 9. Lengths 11 and 13 or more are taken as
    // Kestra16. A 12-byte reply whose model byte is neither 0x20 nor 0x10 leaves the model and
    // modelText empty.
    if (reply.size() == 12) {
        const auto modelByte = quint8(reply[9]);
        if (modelByte == 0x20) {
            id.model = Kestra32Model;
            id.modelText = prefix + QStringLiteral(" Kestra32 - Tamrin version");
        } else if (modelByte == 0x10) {
            id.model = LumenModel;
            id.modelText = prefix + QStringLiteral(" Lumen version");
        }
    } else {
        id.model = Kestra16Model;
        id.modelText = prefix + QStringLiteral(" Kestra16 version");
    }
    // The high nibble is the major and the low nibble the minor version: 0x70 gives "7.0" and 0x1A
    // gives "1.10".
    id.firmwareVersionText = QStringLiteral("%1.%2").arg(id.firmwareVersion >> 4).arg(id.firmwareVersion & 0x0F);
    // Bytes 5, 6 and 7 are printed as decimal values. Bytes 15, 3 and 21 with firmware 0x70 give
    // "7.0 - 15/03/21".
    id.panelVersion = id.firmwareVersionText + QStringLiteral(" - ") + twoDigits(quint8(reply[5])) + QLatin1Char('/')
                      + twoDigits(quint8(reply[6])) + QLatin1Char('/') + twoDigits(quint8(reply[7]));
    id.statusTitle = QStringLiteral("Κατάσταση συστήματος") + QStringLiteral(" (") + id.modelText + QLatin1Char(' ')
                     + id.panelVersion + QLatin1Char(')');
    return id;
}

std::optional<QByteArray> CodeExchangeRequest(const QString &accessCode, const QString &callBackCode, bool useCallBack)
{
    const std::optional<quint16> access = hexCode(accessCode);
    if (!access)
        return std::nullopt;
    QByteArray request;
    // The command byte comes first, then the access code high byte before low. "12AB" sends 0x12
    // then 0xAB.
    request.append(char(useCallBack ? Cmd::CodeExchangeCallBack : Cmd::CodeExchange));
    request.append(char(*access >> 8)).append(char(*access & 0xFF));
    // The bypass code is checked only when a call-back is asked for. An invalid bypass code then
    // fails the whole request, even when the access code is valid.
    if (useCallBack) {
        const std::optional<quint16> bypass = hexCode(callBackCode);
        if (!bypass)
            return std::nullopt;
        request.append(char(*bypass >> 8)).append(char(*bypass & 0xFF));
    }
    return request;
}

// ---- the manager ----

ConnectionManager::ConnectionManager(PanelLink &link, QObject *parent)
    : QObject(parent), m_link(link), m_modem(link)
{
    // The hooks let PanelLink reach this manager to show the link status, to disconnect, and to
    // answer a call-back ring on the modem.
    setupTcp();
    link.setLinkStatusHook = [this](bool onLine, const QString &message) { SetLinkStatus(onLine, message); };
    link.disconnectPanelHook = [this] { DisconnectPanel(); };
    link.callBackRingHook = [this] { m_modem.answerRing(); };
    connect(&m_modem, &SerialModem::portDropped, this, &ConnectionManager::onPortDropped);
}

ConnectionManager::~ConnectionManager()
{
    // The hooks are cleared so that the link, which outlives this manager, never calls into a
    // destroyed object.
    m_link.setLinkStatusHook = nullptr;
    m_link.disconnectPanelHook = nullptr;
    m_link.callBackRingHook = nullptr;
    // Only a transport owned by this manager is detached. A transport set by anyone else stays on
    // the link.
    if (m_link.transport() == &m_modem.transport() || m_link.transport() == &m_tcpClient
        || m_link.transport() == &m_server)
        m_link.setTransport(nullptr, LinkPath::Serial);
}

QString ConnectionManager::connectedText()
{
    return QStringLiteral("Ο πίνακας συνδέθηκε επιτυχώς.");
}

QString ConnectionManager::disconnectedText()
{
    return QStringLiteral("Ο πίνακας αποσυνδέθηκε.");
}

void ConnectionManager::setBusy(bool busy)
{
    // busyChanged is emitted only on a real change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void ConnectionManager::SetLinkStatus(bool onLine, const QString &message)
{
    // Unlike setBusy, the status and its signal are sent on every call, even when onLine is
    // unchanged.
    const QString text = message.trimmed();
    m_onLine = onLine;
    Q_EMIT linkStatusChanged(onLine, text);
    front().showStatusText(text);
}

void ConnectionManager::updatePanelPhone()
{
    if (!m_modem.settings.autoUpdatePanelPhone || !customerPanelPhone)
        return;
    m_modem.settings.panelPhone = customerPanelPhone();
    Q_EMIT panelPhoneChanged(m_modem.settings.panelPhone);
}

bool ConnectionManager::customerPresent()
{
    // An unset hasCustomer counts as present, and claimPanel then decides. A refusal from
    // claimPanel returns false without this message; the missing-customer warning is shown only
    // when hasCustomer answers no.
    if (!hasCustomer || hasCustomer())
        return !claimPanel || claimPanel();
    front().showMessage(QStringLiteral("Σφάλμα πελατών"),
                        QStringLiteral("Για να μπορέσετε να κάνετε κλήση δημιουργήστε καινούργιο πελάτη στη σελίδα "
                                       "\"Πελάτες\"."),
                        MessageIcon::Warning, true);
    return false;
}

void ConnectionManager::endConnect()
{
    // Runs after every connect sequence. A link that came up gets its commands enabled. Otherwise
    // the port is closed and OFF LINE is shown, with the cancel text only when the link stopped
    // for a cancel and with an empty text for any other failure.
    if (m_link.LinkConnected) {
        front().enablePanelCommands(true, false);
    } else {
        // A connection that did not come up leaves nothing open behind it.
        m_modem.CloseComPort();
        front().enablePanelCommands(false, true);
        SetLinkStatus(false, m_link.stopReason() == LinkStop::Cancel ? PanelLink::cancelText() : QString());
    }
    front().restartStatusTimer();
    // Cleared here, and only here for a connect, so that the next Connect can start.
    m_link.OperationInProgress = false;
    front().setProgress(0);
    setBusy(false);
}

void ConnectionManager::btnConnectClick()
{
    // The packet and error counters start from zero at each Connect.
    m_link.PacketTotal = 0;
    m_link.ErrorTotal = 0;
    Q_EMIT m_link.countersChanged();
    switch (m_modem.settings.connectionKind) {
    case ModemConnection:
        ConnectByModem();
        break;
    case DirectConnection:
        ConnectDirect();
        break;
    case TcpConnection:
        ConnectByTcp();
        break;
    // An unknown connection kind does nothing, and LinkConnected stays as it was.
    default:
        break;
    }
    // The live-status Get is asked for only once a connection is up.
    if (m_link.LinkConnected)
        Q_EMIT liveStatusGetRequested();
}

void ConnectionManager::btnDisconnectClick()
{
    Q_EMIT livePollingStopRequested();
    // The command under way (a Get, a connect sequence) ends at once, without a failure message.
    m_link.requestDisconnect();
    // The flag is set only for the length of DisconnectPanel. It lets a call-back wait ended by
    // the person close the port instead of preparing the modem again.
    m_userDisconnect = true;
    DisconnectPanel();
    m_userDisconnect = false;
}

bool ConnectionManager::runSerialConnect(const std::function<void()> &steps)
{
    // A hidden page returns before anything is changed, so endConnect does not run.
    if (pageVisible && !pageVisible())
        return false;
    // The serial retry limit is set even when an operation in progress makes the call return.
    m_link.RetryLimit = m_link.timing().serialRetryLimit;
    if (m_link.OperationInProgress)
        return false;
    m_link.OperationInProgress = true;
    LinkCommand command(m_link);
    setBusy(true);
    // Declared after setBusy(true), so every later exit, the caught exception included, passes
    // through endConnect.
    EndSteps end([this] { endConnect(); });
    try {
        if (customerPresent())
            steps();
    } catch (const std::exception &) {
        // A std::exception from the steps ends the connection; other exception types pass on,
        // although endConnect still runs.
        DisconnectPanel();
    }
    // The result is whatever state the steps left LinkConnected in.
    return m_link.LinkConnected;
}

bool ConnectionManager::ConnectDirect()
{
    return runSerialConnect([this] {
        m_modem.setLineSettings(m_modem.settings.baudrate, false);
        // When the port will not open, the steps just return and endConnect reports OFF LINE.
        if (!m_modem.OpenComPort(PortNameOfEntry(m_modem.portText)))
            return;
        m_link.setTransport(&m_modem.transport(), LinkPath::Serial);
        // Leftover bytes are discarded and the receive state is reset before the exchange, so that
        // nothing old can be read as its reply.
        m_modem.transport().discardBuffers();
        front().enablePanelCommands(false, false);
        m_link.CancelRequested = false;
        m_link.ReceiveBuffer.clear();
        m_link.ReceiveMode = FrameMode;
        m_link.LinkConnected = false;
        // The exchange must succeed and the port must still be open, since a dropped device may
        // have closed it meanwhile.
        if (ExchangeCodes() && m_modem.isOpen()) {
            m_link.LinkConnected = true;
            SetLinkStatus(true, connectedText());
            front().notify(kSuccessTitle, QStringLiteral("Πραγματοποιήθηκε επιτυχής σύνδεση μέσω του interface."));
            m_link.PauseMs(m_link.timing().connectedPauseMs);
        } else {
            DisconnectPanel();
        }
    });
}

bool ConnectionManager::ConnectByModem()
{
    if (pageVisible && !pageVisible())
        return false;
    // The customer's phone is copied before dialling, so the call uses it when auto-update is
    // ticked.
    updatePanelPhone();
    return runSerialConnect([this] { dialAndExchange(); });
}

void ConnectionManager::dialAndExchange()
{
    const QString phone = m_modem.settings.panelPhone.trimmed();
    // With no number to dial, the person is warned and the modem is never touched.
    if (phone.isEmpty()) {
        const QString caption = QStringLiteral("Απουσία τηλεφώνου");
        const QString text = QStringLiteral("Δεν υπάρχει τηλέφωνο προς κλήση.");
        // The phone box blinks while the message is shown.
        front().showMessageAbout(phoneBox.data(), caption, text, MessageIcon::Warning);
        return;
    }
    front().enablePanelCommands(false, false);
    // A previous dialling state is ended before the modem is initialised again.
    if (m_link.ReceiveMode == DiallingMode)
        DisconnectPanel();
    m_link.CancelRequested = false;
    front().showStatusText(QStringLiteral("Γίνεται αρχικοποίηση του modem..."));
    if (!m_modem.InitModem()) {
        // A failed initialisation after a cancel or disconnect shows no error.
        if (m_link.stopRequested())
            return;  // cancelled or disconnected: nothing failed
        front().showStatusText(QStringLiteral("Σφάλμα αρχικοποίησης modem."));
        front().showMessage(QStringLiteral("Σφάλμα αρχικοποίησης modem"),
                            QStringLiteral("Δεν στάθηκε δυνατόν να γίνει αρχικοποίηση του modem."),
                            MessageIcon::Error, true);
        return;
    }
    m_link.ReceiveBuffer.clear();
    // LinkConnected starts false, and the check after the dial relies on it being set while the
    // dial command waits.
    m_link.LinkConnected = false;
    m_link.ReceiveMode = DiallingMode;
    front().showStatusText(QStringLiteral("Γίνεται κλήση..."));
    m_modem.SendATCommand(QStringLiteral("ATDT") + phone, m_link.timing().dialTimeoutMs);
    // A stop requested during the dial leaves the connection down, and endConnect then closes the
    // port.
    if (m_link.stopRequested()) {
        // Cancelled or disconnected while dialling: the modem is let go with the port.
        m_link.LinkConnected = false;
        return;
    }
    if (!m_link.LinkConnected) {
        front().showStatusText(QStringLiteral("Αδυναμία επικοινωνίας με πίνακα."));
        front().showMessage(QStringLiteral("Αποτυχία σύνδεσης"),
                            QStringLiteral("Το modem δεν μπόρεσε να συνδεθεί με τον πίνακα."), MessageIcon::Error,
                            true);
        return;
    }
    m_link.ReceiveBuffer.clear();
    m_link.ReceiveMode = FrameMode;
    front().notify(kSuccessTitle, kModemConnectedText);
    m_link.PauseMs(m_link.timing().connectedPauseMs);
    // After a call-back answer, ExchangeCodes returns true with CallBackWaitMode set; any other
    // success returns just below with the link up.
    if (!ExchangeCodes()) {
        DisconnectPanel();
        return;
    }
    if (m_link.ReceiveMode != CallBackWaitMode)
        return;

    // The panel hung up and calls back: its rings are counted and answered while we wait, and
    // the CONNECT that follows ends the wait.
    m_link.LinkConnected = false;
    SetLinkStatus(false, QString());
    front().showStatusText(QStringLiteral("Αναμένεται κλήση Callback..."));
    // The ring hook installed by the constructor answers the panel's call during this wait.
    const int r = m_link.WaitForReply(m_link.timing().callBackWaitMs);
    // Only a completed wait with the link up leads to the second code exchange. A timeout ends
    // silently, and a cancel shows the information message.
    if (r == WaitComplete && m_link.LinkConnected) {
        m_link.ReceiveBuffer.clear();
        m_link.ReceiveMode = FrameMode;
        m_link.PauseMs(m_link.timing().callBackAnsweredPauseMs);
        if (!ExchangeCodes()) {
            DisconnectPanel();
            return;
        }
        front().notify(kSuccessTitle, kModemConnectedText);
    } else if (r == WaitCancelled) {
        front().showMessage(QStringLiteral("Ακύρωση ενέργειας"), QStringLiteral("Ακύρωση ενέργειας από τον χρήστη."),
                            MessageIcon::Information, true);
    }
    // Otherwise the receive mode would stay in CallBackWaitMode after the wait.
    if (!m_link.LinkConnected)
        m_link.ReceiveMode = FrameMode;  // the call-back wait is over
}

bool ConnectionManager::ConnectByTcp()
{
    if (pageVisible && !pageVisible())
        return false;
    // The same guard as runSerialConnect: a second click returns before EndSteps exists, so it
    // cannot end the first connect.
    if (m_link.OperationInProgress)
        return false;  // a second click while a connection is under way does nothing
    m_link.OperationInProgress = true;
    LinkCommand command(m_link);
    setBusy(true);
    EndSteps end([this] { endConnect(); });
    // With no customer, the return still runs endConnect through EndSteps.
    if (!customerPresent())
        return false;
    front().enablePanelCommands(false, false);
    m_link.CancelRequested = false;
    m_link.LinkConnected = false;
    try {
        // tcpKind 1 takes the connecting-back path; every other value takes the fixed-address
        // path.
        if (m_modem.settings.tcpKind == 1)
            return dynamicExchange();
        if (!ConnectStaticIP())
            return false;
        return tcpExchange();
    } catch (const std::exception &) {
        DisconnectPanel();
    }
    return false;
}

QString ConnectionManager::callBackRefusedCaption()
{
    return QStringLiteral("Κλήση Callback");
}

QString ConnectionManager::callBackRefusedText()
{
    return QStringLiteral("Ο πίνακας απάντησε ότι θα καλέσει πίσω (callback), κάτι που γίνεται μόνο σε σύνδεση μέσω "
                          "modem. Για σύνδεση μέσω interface ή TCP/IP αφήστε κενό τον «Κωδικό παράκαμψης callback» "
                          "στη σελίδα «Ρυθμίσεις πρόσβασης» και ελέγξτε τη ρύθμιση callback του πίνακα, ή συνδεθείτε "
                          "μέσω modem.");
}

bool ConnectionManager::refuseStranger(const QString &reason, const QString &told)
{
    // A peer of the call-back server that has not passed the code exchange is not known to be the
    // panel: what it answered ends nothing and opens no box; the server drops it and listens on,
    // and the status line says why.
    m_strangerRefusal = reason;
    m_strangerTold = told;
    // Always false, so that ExchangeCodes can return it directly as the exchange's result.
    return false;
}

bool ConnectionManager::ExchangeCodes()
{
    front().enablePanelCommands(false, false);
    // Taken once at the start: while the call-back server listens, the peer is a stranger. Its
    // failures are kept quiet and routed to refuseStranger, and no message box is opened for it.
    const bool stranger = m_callbackListening;
    // Both reasons and AccessRefused are cleared, so they describe this exchange only.
    m_strangerRefusal.clear();
    m_strangerTold.clear();
    AccessRefused = false;
    try {
        // Without the hook the codes are empty, the request is none and the access-code message is
        // shown.
        const AccessCodes codes = accessCodes ? accessCodes() : AccessCodes();
        // A call-back is never asked for over TCP/IP, but it is asked for over a cable when the
        // bypass box is filled.
        const bool useCallBack =
            !codes.callBackCode.isEmpty() && m_modem.settings.connectionKind != TcpConnection;
        const std::optional<QByteArray> request = CodeExchangeRequest(codes.accessCode, codes.callBackCode, useCallBack);
        if (!request) {
            // A code box that is empty or not hexadecimal: nothing is sent.
            DisconnectPanel();
            AccessRefused = true;
            // The message names whichever code failed, the access code being checked first.
            if (!hexCode(codes.accessCode))
                front().showMessage(QStringLiteral("Σφάλμα κωδικού πρόσβασης"),
                                    QStringLiteral("Ο κωδικός πρόσβασης πρέπει να περιέχει 4 ψηφία."),
                                    MessageIcon::Error, true);
            else
                front().showMessage(QStringLiteral("Σφάλμα"),
                                    QStringLiteral("Το πλήθος των ψηφίων του κωδικού παράκαμψης callback πρέπει να είναι 4."),
                                    MessageIcon::Error, true);
            return false;
        }
        bool answered;
        {
            // Failures are kept quiet only for a stranger, and only during this read.
            std::optional<PanelLink::QuietFailures> quiet;
            if (stranger)
                quiet.emplace(m_link);
            answered = m_link.ReadPanelBlock(m_link.timing().codeExchangeTimeoutMs, 0,
                                             QStringLiteral("Γίνεται ανταλλαγή κωδικών..."), MakeRequest(*request), 0,
                                             false);
        }
        if (!answered)
            return stranger ? refuseStranger(QStringLiteral("no valid code exchange reply"), QStringLiteral("δεν απάντησε στην ανταλλαγή κωδικών")) : false;
        const QByteArray reply = m_link.ReceivedData;
        // A stranger must answer access granted. Anything else is refused before the switch, so it
        // never reaches a message box.
        if (stranger && (reply.isEmpty() || quint8(reply[0]) != Cmd::AccessGranted))
            return refuseStranger(QStringLiteral("code exchange answered with %1").arg(QString::fromLatin1(reply.toHex())),
                                  QStringLiteral("δεν δόθηκε πρόσβαση με τον κωδικό πρόσβασης του πελάτη"));
        switch (reply.isEmpty() ? 0 : quint8(reply[0])) {
        case Cmd::AccessGranted: {
            const std::optional<PanelIdentity> id = IdentifyPanel(reply);
            if (stranger && !id)
                return refuseStranger(QStringLiteral("access-granted reply too short"), QStringLiteral("μη έγκυρη απάντηση"));
            if (!id) {
                // Too short to hold the firmware version: not a valid answer.
                front().showMessage(PanelLink::failureCaption(), PanelLink::failureText(), MessageIcon::Error, true);
                return false;
            }
            // Bytes 1 and 2 give four uppercase hex digits: 0x0A and 0xB3 give "0AB3". A box
            // holding "ab3" therefore does not match, because the leading zero must be typed.
            const QString panelCode = QStringLiteral("%1%2")
                                          .arg(quint8(reply[1]), 2, 16, QLatin1Char('0'))
                                          .arg(quint8(reply[2]), 2, 16, QLatin1Char('0'))
                                          .toUpper();
            if (codes.panelCode.trimmed().toUpper() != panelCode) {
                if (stranger)
                    return refuseStranger(QStringLiteral("wrong panel code %1").arg(panelCode), QStringLiteral("λάθος κωδικός πίνακα"));
                DisconnectPanel();
                AccessRefused = true;
                front().showMessage(QStringLiteral("Λάθος κωδικός πίνακα"), QStringLiteral("Λανθασμένος κωδικός πίνακα."),
                                    MessageIcon::Error, true);
                return false;
            }
            FirmwareVersion = id->firmwareVersion;
            // An unknown model byte keeps the previous PanelModel.
            if (id->model)
                PanelModel = *id->model;
            // Starts a new connection number, marks the option byte as unread and ties the
            // connection to the customer of these codes.
            m_link.panel.identified(PanelModel, FirmwareVersion, codes.customerId);
            Q_EMIT panelModelChanged(PanelModel);
            if (writePanelVersion)
                writePanelVersion(id->panelVersion);
            Q_EMIT statusTitleChanged(id->statusTitle);
            FirmwareVersionText = id->firmwareVersionText;
            return true;
        }
        case Cmd::CallBackFollows:
            if (m_modem.settings.connectionKind != ModemConnection) {
                // Only a modem can take the call back; on a cable or TCP/IP the connection cannot
                // go on, and the person is told why and what to change.
                DisconnectPanel();
                front().showMessage(callBackRefusedCaption(), callBackRefusedText(), MessageIcon::Error, true);
                return false;
            }
            // The mode is set before DisconnectPanel so that its call-back branch closes the port,
            // initialises the modem again and keeps the wait mode.
            m_link.ReceiveMode = CallBackWaitMode;
            DisconnectPanel();
            // A modem that did not reopen has nothing to wait on, so the exchange fails in frame
            // mode.
            if (!m_modem.isOpen()) {
                // The modem could not be prepared for the call: there is nothing to wait on.
                m_link.ReceiveMode = FrameMode;
                return false;
            }
            front().notify(QStringLiteral("Κλήση Callback"), QStringLiteral("Αναμένεται κλήση Callback."));
            // True even though the link is down. dialAndExchange reads CallBackWaitMode and waits
            // for the call.
            return true;
        case Cmd::WrongAccessCode:
            DisconnectPanel();
            AccessRefused = true;
            front().showMessage(QStringLiteral("Λάθος κωδικός πρόσβασης"), QStringLiteral("Λανθασμένος κωδικός πρόσβασης."),
                                MessageIcon::Error, true);
            return false;
        default:
            break;
        }
        front().showMessage(PanelLink::failureCaption(), PanelLink::failureText(), MessageIcon::Error, true);
        return false;
    } catch (const std::exception &) {
        DisconnectPanel();
        return false;
    }
}

void ConnectionManager::plainWaitMs(int ms)
{
    // A local event loop, so events keep being handled during the wait, which no cancel can cut
    // short.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ConnectionManager::DisconnectPanel()
{
    front().setCloseAllowed(true);
    front().stopStatusTimer();
    const QString endFrame = QString::fromLatin1(kEndFrame);
    // TCP/IP is ended by disconnectTcp, and none of the steps below run for it.
    if (m_modem.settings.connectionKind == TcpConnection) {
        disconnectTcp();
        return;
    }
    // A closed serial port leaves the status and the busy flag as they are.
    if (!m_modem.isOpen())
        return;
    if (m_link.ReceiveMode == CallBackWaitMode && m_userDisconnect) {
        // The person ends the call-back wait: nothing is prepared for the call any more.
        m_link.interruptWait();
        m_modem.CloseComPort();
    } else if (m_link.ReceiveMode == CallBackWaitMode) {
        m_link.interruptWait();
        m_modem.CloseComPort();
        m_link.PauseMs(m_link.timing().disconnectGapMs);
        m_modem.InitModem();
        m_link.ReceiveMode = CallBackWaitMode;
    } else if (m_modem.settings.connectionKind == ModemConnection) {
        m_link.interruptWait();
        m_link.writeText(endFrame);
        plainWaitMs(m_link.timing().disconnectGapMs);
        m_link.writeText(endFrame);
        plainWaitMs(m_link.timing().modemHangUpWaitMs);
        m_modem.CloseComPort();
    } else {
        // Plain waits: after a cancel or a Disconnect the frames still go out apart.
        m_link.writeText(endFrame);
        plainWaitMs(m_link.timing().disconnectGapMs);
        m_link.writeText(endFrame);
        plainWaitMs(m_link.timing().disconnectGapMs);
        m_modem.CloseComPort();
    }
    // Reached by every serial branch whose port was open: the link is stopped and reported OFF
    // LINE, and busy is cleared.
    m_link.requestAbort();
    m_link.LinkConnected = false;
    front().enablePanelCommands(false, true);
    SetLinkStatus(false, disconnectedText());
    setBusy(false);
}

void ConnectionManager::onPortDropped()
{
    // The device went away under an open connection (an adapter pulled out): the wait in
    // progress ends and the link is off line.
    m_link.trace().mark(QStringLiteral("serial device gone"));
    // The link is always told, so that a wait in progress ends even when nothing was connected.
    m_link.lineDropped();
    // A link already off line shows nothing new.
    if (!m_link.LinkConnected && !m_onLine)
        return;
    m_link.LinkConnected = false;
    front().enablePanelCommands(false, true);
    SetLinkStatus(false, disconnectedText());
}

}  // namespace delvo
