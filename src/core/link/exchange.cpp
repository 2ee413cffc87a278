#include "core/link/exchange.h"

#include <QEventLoop>

#include "core/link/frame.h"
#include "core/link/transport.h"
#include "core/base/front.h"

namespace delvo {

namespace {
Front &front()
{
    return Front::instance();
}

QString trimmedText(const QString &text)
{
    // Trimmed of surrounding blanks and control characters.
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}
}  // namespace

const QString &PanelLink::failureCaption()
{
    static const QString caption = QStringLiteral("Σφάλματα επικοινωνίας");
    return caption;
}

const QString &PanelLink::failureText()
{
    static const QString text = QStringLiteral("Πολλαπλά λάθη επικοινωνίας με τον πίνακα.");
    return text;
}

const QString &PanelLink::droppedText()
{
    static const QString text = QStringLiteral("Η σύνδεση με τον πίνακα διακόπηκε. Η ενέργεια δεν ολοκληρώθηκε.");
    return text;
}

QString PanelLink::attemptText(const QString &statusText, int attempt, int limit)
{
    return QStringLiteral("%1 (προσπάθεια %2 από %3)").arg(statusText).arg(attempt).arg(limit);
}

static const QString &okText()
{
    static const QString text = QStringLiteral("OK");
    return text;
}

static const QString &userCancelText()
{
    static const QString text = QStringLiteral("Ακύρωση ενέργειας από χρήστη.");
    return text;
}

PanelLink::PanelLink(QObject *parent) : QObject(parent)
{
    for (QTimer *t : {&m_waitTimer, &m_pauseTimer, &m_rxdLampTimer, &m_txdLampTimer, &m_progressResetTimer,
                      &m_serverLineTimer})
        t->setSingleShot(true);
    // The block pause and the wait are protocol timings: no coarse rounding.
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    m_pauseTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        WaitTimedOut = true;
        wake();
    });
    connect(&m_pauseTimer, &QTimer::timeout, this, &PanelLink::wake);
    connect(&m_rxdLampTimer, &QTimer::timeout, this, [] { front().clearReceiveLamp(); });
    connect(&m_txdLampTimer, &QTimer::timeout, this, [] { front().clearSendLamp(); });
    connect(&m_progressResetTimer, &QTimer::timeout, this, [] { front().setProgress(0); });
    connect(&m_serverLineTimer, &QTimer::timeout, this, [this] { finishServerLineRead(QString()); });
    setTiming(LinkTiming());
}

PanelLink::~PanelLink()
{
    setTransport(nullptr, LinkPath::Serial);
}

void PanelLink::setTiming(const LinkTiming &timing)
{
    m_timing = timing;
    RetryLimit = timing.serialRetryLimit;
    m_rxdLampTimer.setInterval(timing.lampMs);
    m_txdLampTimer.setInterval(timing.lampMs);
    m_progressResetTimer.setInterval(timing.progressResetMs);
}

void PanelLink::setTransport(Transport *transport, LinkPath path)
{
    if (m_transport)
        m_transport->disconnect(this);
    m_transport = transport;
    m_path = path;
    m_tcpInput.clear();
    discardServerInput();
    m_serverLineReadActive = false;
    m_serverLineTimer.stop();
    if (!transport)
        return;
    connect(transport, &Transport::bytesReceived, this, &PanelLink::onBytesReceived);
    connect(transport, &Transport::bytesWritten, this, &PanelLink::onBytesWritten);
    connect(transport, &Transport::disconnected, this, &PanelLink::onTransportDisconnected);
    if (path == LinkPath::CallbackServer) {
        connect(transport, &Transport::connected, this, [this] {
            ServerClientConnected = true;
            wake();
        });
        ServerClientConnected = transport->isOpen();
    }
}

// ---- waiting ----

void PanelLink::wake()
{
    for (QEventLoop *loop : std::as_const(m_loops))
        loop->quit();
}

void PanelLink::runLoop()
{
    QEventLoop loop;
    m_loops.append(&loop);
    loop.exec();
    m_loops.removeOne(&loop);
}

void PanelLink::requestCancel()
{
    CancelRequested = true;
    m_trace.mark(QStringLiteral("cancel requested"));
    wake();
}

void PanelLink::requestAbort()
{
    AbortWait = true;
    wake();
    if (m_path == LinkPath::CallbackServer)
        serverStep();
}

void PanelLink::lineDropped()
{
    if (OperationInProgress)
        m_lineDropped = true;
    requestAbort();
}

void PanelLink::PauseMs(int ms)
{
    m_pauseTimer.start(ms);
    while (m_pauseTimer.isActive() && !CancelRequested)
        runLoop();
    m_pauseTimer.stop();
}

bool PanelLink::WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QTimer limit;
    limit.setSingleShot(true);
    bool expired = false;
    connect(&limit, &QTimer::timeout, this, [&] {
        expired = true;
        wake();
    });
    // Conditions outside the link's own events (a socket state) are looked at every few ms too.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, &PanelLink::wake);
    poll.start(5);
    if (timeoutMs >= 0)
        limit.start(timeoutMs);
    while (!done() && !expired && !CancelRequested)
        runLoop();
    return done();
}

int PanelLink::WaitForReply(int timeoutMs)
{
    m_waitTimer.stop();
    ReceiveBuffer.clear();
    LastReplyText.clear();
    ReplyComplete = false;
    CancelRequested = false;
    WaitTimedOut = false;
    FrameStartSeen = false;
    m_waitTimer.start(timeoutMs);
    front().setCloseAllowed(false);
    m_notifyEnabled = true;
    AbortWait = false;

    int result;
    for (;;) {
        if (ReplyComplete) {
            front().showStatusText(okText());
            result = WaitComplete;
            break;
        }
        runLoop();
        if (AbortWait) {
            AbortWait = false;
            result = WaitAborted;
            break;
        }
        if (CancelRequested) {
            front().showStatusText(userCancelText());
            result = WaitCancelled;
            break;
        }
        if (WaitTimedOut) {
            result = FrameStartSeen ? WaitPartialFrame : WaitTimeout;
            break;
        }
    }

    m_notifyEnabled = false;
    LastReplyText = ReceiveBuffer;
    m_waitTimer.stop();
    if (m_transport)
        m_transport->discardBuffers();
    front().setCloseAllowed(true);

    if (!LastReplyText.isEmpty())
        m_trace.received(LastReplyText);
    if (result == WaitTimeout)
        m_trace.mark(QStringLiteral("time-out, no reply"));
    else if (result == WaitPartialFrame)
        m_trace.mark(QStringLiteral("time-out, incomplete frame"));
    else if (result == WaitAborted)
        m_trace.mark(QStringLiteral("wait aborted"));
    return result;
}

// ---- receive handler ----

void PanelLink::onBytesReceived()
{
    if (!m_transport)
        return;
    if (m_path == LinkPath::CallbackServer) {
        onServerBytes();
        return;
    }
    if (m_path == LinkPath::TcpClient) {
        const QByteArray data = m_transport->readAll();
        m_tcpInput += data.left(kMaxReceiveChars - m_tcpInput.size());
        front().lightReceiveLamp();
        m_rxdLampTimer.start();
        wake();  // the poll loop takes the data
        return;
    }
    // Serial: the character notification is on only during a wait; otherwise the characters stay
    // in the port until the next wait reads them.
    if (!m_notifyEnabled)
        return;
    handleReceivedText(QString::fromLatin1(m_transport->readAll()));
}

void PanelLink::handleReceivedText(const QString &text)
{
    front().lightReceiveLamp();
    m_rxdLampTimer.start();
    if (ReceiveBuffer.size() < kMaxReceiveChars)
        ReceiveBuffer += text.left(kMaxReceiveChars - ReceiveBuffer.size());

    switch (ReceiveMode) {
    case CommandMode:
        if (trimmedText(ReceiveBuffer).contains(QLatin1String("OK")))
            ReplyComplete = true;
        break;
    case FrameMode:
        if (ReceiveBuffer.contains(QLatin1Char(')')))
            ReplyComplete = true;
        if (ReceiveBuffer.contains(QLatin1Char('(')))
            FrameStartSeen = true;
        if (trimmedText(ReceiveBuffer).contains(QLatin1String("NO CARRIER"))) {
            SetLinkStatus(true, QStringLiteral("NO CARRIER"));
            ReplyComplete = true;
        }
        break;
    case DiallingMode: {
        const QString t = trimmedText(ReceiveBuffer);
        if (t.contains(QLatin1String("CONNECT"))) {
            SetLinkStatus(true, QStringLiteral("CONNECTED"));
            LinkConnected = true;
            ReplyComplete = true;
        } else if (t.contains(QLatin1String("NO CARRIER"))) {
            SetLinkStatus(false, QStringLiteral("CONNECTION FAILED"));
            ReplyComplete = true;
        }
        break;
    }
    case CallBackWaitMode:
        if (trimmedText(ReceiveBuffer).contains(QLatin1String("RING"))) {
            if (callBackRingHook)
                callBackRingHook();
            else
                hookCalls.append(QStringLiteral("CallBackRing"));
        }
        break;
    default:
        break;
    }
    wake();
}

void PanelLink::onBytesWritten()
{
    front().lightSendLamp();
    m_txdLampTimer.start();
}

bool PanelLink::writeText(const QString &text)
{
    m_trace.written(text);
    return m_transport && m_transport->writeBytes(text.toLatin1());
}

// ---- hooks ----

void PanelLink::SetLinkStatus(bool onLine, const QString &message)
{
    if (setLinkStatusHook)
        setLinkStatusHook(onLine, message);
    else
        hookCalls.append(QStringLiteral("SetLinkStatus(%1,%2)").arg(onLine ? 1 : 0).arg(message));
}

void PanelLink::DisconnectPanel()
{
    if (disconnectPanelHook)
        disconnectPanelHook();
    else
        hookCalls.append(QStringLiteral("DisconnectPanel"));
}

// ---- counters and the failure box ----

void PanelLink::countPacket()
{
    ++PacketTotal;
    front().showStatusText(okText());
    Q_EMIT countersChanged();
}

void PanelLink::countError()
{
    ++ErrorTotal;
    Q_EMIT countersChanged();
}

void PanelLink::showFailureBox()
{
    m_trace.mark(QStringLiteral("failed, attempts used up"));
    front().stopStatusTimer();
    front().showMessage(failureCaption(), failureText(), MessageIcon::Error, true);
    front().startStatusTimer();
}

// ---- serial path ----

bool PanelLink::ReadPanelBlock(int timeoutMs, int percent, const QString &statusText, const QStringList &request,
                               int blockIndex, bool continueMode)
{
    if (m_path == LinkPath::TcpClient)
        return tcpClientExchange(percent, statusText, request, blockIndex, continueMode, false);
    if (m_path == LinkPath::CallbackServer)
        return serverRead(percent, statusText, request, blockIndex, continueMode);
    return serialExchange(timeoutMs, percent, statusText, request, blockIndex, continueMode, false);
}

bool PanelLink::WritePanelBlock(int timeoutMs, int percent, const QString &statusText, const QStringList &request)
{
    if (m_path == LinkPath::TcpClient)
        return tcpClientExchange(percent, statusText, request, 1, false, true);
    if (m_path == LinkPath::CallbackServer)
        return serverWrite(percent, statusText, request);
    return serialExchange(timeoutMs, percent, statusText, request, 1, false, true);
}

bool PanelLink::serialExchange(int timeoutMs, int percent, const QString &statusText, const QStringList &request,
                               int blockIndex, bool continueMode, bool isWrite)
{
    const QString requestText = RequestText(request);
    int attempts = 0;
    bool first = true;
    for (;;) {
        // Every attempt after the first shows its number, so a silent line is seen to be tried.
        front().showStatusText(first ? statusText : attemptText(statusText, attempts + 1, RetryLimit));
        PauseMs(m_timing.blockPauseMs);
        // A line that went away takes no more attempts (the abort may have come during the pause).
        if (m_lineDropped)
            return false;
        // A retried later block of a sequential read asks for the last reply again, so that no
        // block is skipped.
        const QString sent =
            (first || !continueMode || blockIndex == 1) ? requestText : QString::fromLatin1(kRepeatFrame);
        m_trace.written(sent);
        if (m_transport) {
            // The entries go out one after another, exactly as they are.
            if (sent == requestText) {
                for (const QString &entry : request)
                    m_transport->writeBytes(entry.toLatin1());
            } else {
                m_transport->writeBytes(sent.toLatin1());
            }
        }
        front().setProgress(percent);

        int r;
        do {
            r = WaitForReply(timeoutMs);
            // An echo of what was sent is not the answer: wait again with the full time-out.
            // A cancel or abort ends the attempt whatever the buffer holds.
        } while (r != WaitCancelled && r != WaitAborted && LastReplyText.contains(sent));

        if (r == WaitCancelled || r == WaitAborted)
            return false;
        const bool ok = isWrite ? LastReplyText.contains(QLatin1String(kAckFrame))
                                : ParseReplyFrame(LastReplyText, ReceivedData);
        if (ok && r != WaitTimeout && r != WaitPartialFrame) {
            countPacket();
            return true;
        }
        ++attempts;
        first = false;
        if (attempts >= RetryLimit) {
            showFailureBox();
            return false;
        }
        countError();
        m_trace.mark(QStringLiteral("retry %1").arg(attempts + 1));
    }
}

// ---- operation frame ----

OperationFrame::OperationFrame(PanelLink &link) : m_link(link)
{
    if (link.OperationInProgress)
        return;
    link.OperationInProgress = true;
    link.m_lineDropped = false;
    m_started = true;
    front().enablePanelCommands(false, false);
    link.ReceiveMode = FrameMode;
}

OperationFrame::~OperationFrame()
{
    if (!m_started)
        return;
    front().setProgress(100);
    m_link.PauseMs(m_link.timing().finishPauseMs);
    if (m_link.LinkConnected)
        front().enablePanelCommands(true, false);
    m_link.OperationInProgress = false;
    front().setProgress(0);
    front().restartStatusTimer();
    if (m_link.m_lineDropped) {
        m_link.m_lineDropped = false;
        front().showMessage(PanelLink::failureCaption(), PanelLink::droppedText(), MessageIcon::Error, true);
    }
}

}  // namespace delvo
