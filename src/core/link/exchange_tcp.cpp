// The TCP variants of the exchange: the client of a module with a fixed address, and the server
// side of a module that connected back. Both carry one frame per line, closed by CR LF.

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transport.h"
#include "core/base/front.h"

namespace delvo {

namespace {
Front &front()
{
    return Front::instance();
}

constexpr int kMaxQueuedLines = 8;
const char kLineEnd[] = "\r\n";
}  // namespace

bool PanelLink::writeLine(const QString &text)
{
    m_trace.written(text);
    return m_transport && m_transport->writeBytes(text.toLatin1() + kLineEnd);
}

QString PanelLink::takeTcpReply()
{
    const QString reply = QString::fromLatin1(m_tcpInput);
    m_tcpInput.clear();
    return reply;
}

void PanelLink::onTransportDisconnected()
{
    if (m_path == LinkPath::TcpClient || m_path == LinkPath::CallbackServer) {
        // The module went away under an open connection: the operation under way ends at once.
        if (OperationInProgress && LinkConnected)
            stop(LinkStop::LineLost);
        TcpExchangeText.clear();
        CancelRequested = true;
        LinkConnected = false;
        m_progressResetTimer.start();
        m_trace.mark(QStringLiteral("connection closed by the peer"));
    }
    if (m_path == LinkPath::CallbackServer) {
        ServerClientConnected = false;
        ServerExchangeState = ServerIdle;
        m_serverLineReadActive = false;
        m_serverLineTimer.stop();
        discardServerInput();
        DisconnectPanel();
    }
    wake();
}

// ---- TCP client ----

bool PanelLink::dropOwedTcpReply()
{
    if (m_replyOwed.hasExpired() || !m_tcpInput.isEmpty()) {
        m_replyOwed = QDeadlineTimer();
        return true;
    }
    m_trace.mark(QStringLiteral("waiting for the reply of a stopped request"));
    QTimer owed;
    owed.setSingleShot(true);
    connect(&owed, &QTimer::timeout, this, &PanelLink::wake);
    owed.start(int(m_replyOwed.remainingTime()));
    while (owed.isActive() && m_tcpInput.isEmpty() && !waitsEnd() && m_transport && m_transport->isOpen())
        runLoop();
    m_replyOwed = QDeadlineTimer();
    return !waitsEnd();
}

PanelLink::Attempt PanelLink::tcpClientAttempt(const QStringList &request, int percent, bool isWrite)
{
    // A stop ends the wait for a reply at once, but the module may still answer: that answer
    // must not arrive after the next request went out, where it would be taken as its reply.
    if (!dropOwedTcpReply())
        return Attempt::Stopped;
    // What is still buffered is the late part of an earlier reply: were it taken as this
    // request's answer, a block would come back as the next one.
    m_transport->discardBuffers();
    if (!m_tcpInput.isEmpty()) {
        m_trace.received(takeTcpReply());
        m_trace.mark(QStringLiteral("late text discarded"));
    }
    if (!writeLine(RequestText(request)))
        return Attempt::Stopped;  // the connection cannot take the request: this block ends here
    m_replyOwed.setRemainingTime(qint64(m_timing.tcpPollPasses) * m_timing.tcpPollPassMs);

    QTimer passTimer;
    passTimer.setSingleShot(true);
    connect(&passTimer, &QTimer::timeout, this, &PanelLink::wake);
    for (int pass = 0; pass < m_timing.tcpPollPasses && m_tcpInput.isEmpty() && !waitsEnd(); ++pass) {
        passTimer.start(m_timing.tcpPollPassMs);
        while (passTimer.isActive() && m_tcpInput.isEmpty() && !waitsEnd())
            runLoop();
    }
    passTimer.stop();
    if (!m_tcpInput.isEmpty() || !waitsEnd())
        m_replyOwed = QDeadlineTimer();  // answered, or its time is over
    // The person's Disconnect has ended the connection already.
    if (m_stop == LinkStop::Disconnect)
        return Attempt::Stopped;
    QString reply;
    if (!m_tcpInput.isEmpty() && !CancelRequested) {
        reply = takeTcpReply();
        m_trace.received(reply);
        if (!isWrite)
            front().setProgress(percent);
    }
    if (!m_transport || !m_transport->isOpen() || CancelRequested) {
        DisconnectPanel();
        return Attempt::Stopped;
    }
    if (stopRequested())
        return Attempt::Stopped;  // the line was lost under the link: no further attempt
    const bool ok = isWrite ? reply.contains(QLatin1String(kAckFrame)) : ParseReplyFrame(reply, ReceivedData);
    if (!ok && reply.isEmpty())
        m_trace.mark(QStringLiteral("time-out, no reply"));
    return ok ? Attempt::Ok : Attempt::Failed;
}

bool PanelLink::tcpClientExchange(int percent, const QString &statusText, const QStringList &request,
                                  int blockIndex, bool continueMode, bool isWrite)
{
    if (stopRequested())
        return false;
    CancelRequested = false;
    front().showStatusText(statusText);
    if (isWrite)
        front().setProgress(percent);
    if (!m_transport || !m_transport->isOpen() || CancelRequested) {
        DisconnectPanel();
        return false;
    }
    const bool later = !isWrite && continueMode && blockIndex > 1;
    const bool restartable = later && canRestart(blockIndex);
    for (int attempt = 0; attempt < m_timing.tcpAttempts; ++attempt) {
        const Attempt a = attempt > 0 && later ? laterBlockAttempt(request, blockIndex, 0, percent)
                                               : tcpClientAttempt(request, percent, isWrite);
        if (a == Attempt::Stopped)
            return false;
        if (a == Attempt::Ok) {
            countPacket();
            return true;
        }
        countError();
        if (later && !restartable)
            break;
        if (attempt + 1 < m_timing.tcpAttempts)
            m_trace.mark(QStringLiteral("retry %1").arg(attempt + 2));
    }
    showFailureBox();
    return false;
}

// ---- call-back server: the user-interface side ----

bool PanelLink::dropOwedServerLine()
{
    if (!m_serverLineReadActive)
        return true;
    m_trace.mark(QStringLiteral("waiting for the reply of a stopped request"));
    while (m_serverLineReadActive && ServerClientConnected && !waitsEnd())
        runLoop();
    return !m_serverLineReadActive;
}

bool PanelLink::serverHandOver(const QString *text)
{
    // A new request waits for the line a stopped one may still receive: taken after the request
    // went out, it would be read as its reply.
    if (text && !dropOwedServerLine()) {
        if (m_stop == LinkStop::Disconnect)
            return false;
        if (!ServerClientConnected)
            DisconnectPanel();
        return false;
    }
    ServerExchangeState = ServerIdle;
    ServerReplyReady = false;
    if (text) {
        TcpExchangeText = *text;  // text first, then the state
        ServerExchangeState = ServerSendPending;
    } else {
        ServerExchangeState = ServerAwaitingReply;
    }
    serverStep();
    while (!ServerReplyReady && ServerClientConnected && !waitsEnd())
        runLoop();
    if (m_stop == LinkStop::Disconnect)
        return false;  // the person's Disconnect has ended the connection already
    if (!ServerClientConnected) {
        DisconnectPanel();
        return false;
    }
    return !waitsEnd();
}

bool PanelLink::serverWrite(int percent, const QString &statusText, const QStringList &request)
{
    if (stopRequested())
        return false;
    ServerExchangeState = ServerIdle;
    CancelRequested = false;
    front().showStatusText(statusText);
    front().setProgress(percent);
    const QString requestText = RequestText(request);
    if (!serverHandOver(&requestText))
        return false;
    if (TcpExchangeText.contains(QLatin1String(kAckFrame))) {
        countPacket();
        return true;
    }
    countError();  // a single attempt, no message box
    return false;
}

PanelLink::Attempt PanelLink::serverAttempt(const QStringList &request)
{
    const QString text = RequestText(request);
    if (!serverHandOver(&text))
        return Attempt::Stopped;
    return ParseReplyFrame(TcpExchangeText, ReceivedData) ? Attempt::Ok : Attempt::Failed;
}

bool PanelLink::serverRead(int percent, const QString &statusText, const QStringList &request, int blockIndex,
                           bool continueMode)
{
    if (stopRequested())
        return false;
    CancelRequested = false;
    front().showStatusText(statusText);
    const bool later = continueMode && blockIndex > 1;
    const bool restartable = later && canRestart(blockIndex);
    // After a line read of this block's own request that timed out, the request is not sent
    // again: only its reply is missing. After a restart whose read of an earlier block timed out,
    // the read starts again.
    bool onlyWait = false;
    for (int attempt = 0;; ++attempt) {
        front().setProgress(percent);
        Attempt a = Attempt::Ok;
        bool ownRequest = false;
        if (onlyWait) {
            if (!serverHandOver(nullptr))
                return false;
            ownRequest = true;
            a = ParseReplyFrame(TcpExchangeText, ReceivedData) ? Attempt::Ok : Attempt::Failed;
        } else {
            if (attempt > 0 && later)
                a = restartSequence(blockIndex, 0, percent);
            if (a == Attempt::Ok) {
                ownRequest = true;
                a = serverAttempt(request);
            }
        }
        if (a == Attempt::Stopped)
            return false;
        if (a == Attempt::Ok) {
            countPacket();
            return true;
        }
        countError();
        onlyWait = ownRequest && TcpExchangeText.isEmpty();
        if (attempt + 1 >= m_timing.tcpAttempts || (later && !restartable && !onlyWait)) {
            m_trace.mark(QStringLiteral("failed, attempts used up"));
            if (!m_quietFailures) {
                front().stopStatusTimer();
                front().showMessage(failureCaption(), failureText(), MessageIcon::Error, true);
            }
            DisconnectPanel();
            return false;
        }
        m_trace.mark(onlyWait ? QStringLiteral("retry %1, waiting for the reply without sending").arg(attempt + 2)
                              : QStringLiteral("retry %1").arg(attempt + 2));
    }
}

// ---- call-back server: the connection side ----
// What a connection thread runs in a loop, driven here by the connection's events on the
// user-interface thread. It meets the other side only through the hand-over fields.

void PanelLink::discardServerInput()
{
    m_serverLines.clear();
    m_serverLine.clear();
    m_serverSkipToLineEnd = false;
    if (m_path == LinkPath::CallbackServer && m_transport)
        m_transport->discardBuffers();
}

void PanelLink::serverStep()
{
    if (m_path != LinkPath::CallbackServer || !m_transport || !m_transport->isOpen())
        return;
    if (AbortWait) {
        AbortWait = false;
        ServerExchangeState = ServerIdle;
        m_serverLineReadActive = false;
        m_serverLineTimer.stop();
        discardServerInput();
        writeLine(QString::fromLatin1(kEndFrame));
        wake();
        return;
    }
    if (ServerExchangeState == ServerSendPending) {
        ServerExchangeState = ServerAwaitingReply;
        discardServerInput();
        writeLine(TcpExchangeText);
    }
    if (ServerExchangeState == ServerAwaitingReply) {
        ServerExchangeState = ServerIdle;
        m_serverLineReadActive = true;
        m_serverLineTimer.start(m_timing.serverLineReadMs);
        if (!m_serverLines.isEmpty())
            finishServerLineRead(m_serverLines.takeFirst());
    }
}

void PanelLink::onServerBytes()
{
    const QByteArray data = m_transport->readAll();
    if (!data.isEmpty()) {
        front().lightReceiveLamp();
        m_rxdLampTimer.start();
    }
    for (char c : data) {
        if (c == '\n') {
            if (!m_serverSkipToLineEnd) {
                if (m_serverLine.endsWith(QLatin1Char('\r')))
                    m_serverLine.chop(1);
                if (m_serverLines.size() < kMaxQueuedLines)
                    m_serverLines.append(m_serverLine);
            }
            m_serverSkipToLineEnd = false;
            m_serverLine.clear();
        } else if (!m_serverSkipToLineEnd) {
            m_serverLine += QLatin1Char(c);
            if (m_serverLine.size() >= kMaxLineChars) {
                // Longer than any frame: taken as cut off here, the rest up to its end dropped.
                if (m_serverLines.size() < kMaxQueuedLines)
                    m_serverLines.append(m_serverLine);
                m_serverLine.clear();
                m_serverSkipToLineEnd = true;
            }
        }
    }
    if (m_serverLineReadActive && !m_serverLines.isEmpty())
        finishServerLineRead(m_serverLines.takeFirst());
}

void PanelLink::finishServerLineRead(const QString &line)
{
    if (!m_serverLineReadActive)
        return;
    m_serverLineReadActive = false;
    m_serverLineTimer.stop();
    if (line.isEmpty())
        m_trace.mark(QStringLiteral("time-out, no line"));
    else
        m_trace.received(line);
    TcpExchangeText = line;
    ServerReplyReady = true;
    wake();
}

}  // namespace delvo
