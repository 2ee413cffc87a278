/*
 * Carries out one request/reply step with the panel over the serial, TCP client or call-back
 * server path, with the pauses, retries and counters around it. The read and write entry points
 * pick the path. A serial attempt writes the request and then waits in nested event loops
 * (runLoop), which wake() quits whenever bytes arrive, a timer fires or a stop comes in. The
 * receive handler fills ReceiveBuffer and sets ReplyComplete according to ReceiveMode, and
 * WaitForReply turns those flags into a WaitResult. The stop reason in m_stop makes every later
 * wait end at once until the outermost LinkCommand clears it, and OperationFrame wraps each Get or
 * Send with the interface guard and the finishing steps.
 */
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

// Every code unit at or below 0x20 counts as blank, so CR, LF, tabs and NUL are stripped from both
// ends: "\r\nOK\r\n" gives "OK", and an all-blank text gives an empty string.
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
    // Each chained arg fills the lowest-numbered placeholder left, so attemptText(s, 2, 10) puts
    // s, then 2, then 10 in that order.
    return QStringLiteral("%1 (προσπάθεια %2 από %3)").arg(statusText).arg(attempt).arg(limit);
}

static const QString &okText()
{
    static const QString text = QStringLiteral("OK");
    return text;
}

const QString &PanelLink::cancelText()
{
    static const QString text = QStringLiteral("Ακύρωση ενέργειας από χρήστη.");
    return text;
}

static const QString &userCancelText()
{
    return PanelLink::cancelText();
}

PanelLink::PanelLink(QObject *parent) : QObject(parent)
{
    for (QTimer *t : {&m_waitTimer, &m_pauseTimer, &m_rxdLampTimer, &m_txdLampTimer, &m_progressResetTimer,
                      &m_serverLineTimer})
        t->setSingleShot(true);
    // The block pause and the wait are protocol timings: no coarse rounding.
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    m_pauseTimer.setTimerType(Qt::PreciseTimer);
    // The time-out sets WaitTimedOut before waking, so WaitForReply can tell its own time-out from
    // a wake for received bytes; the pause timer only wakes.
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        WaitTimedOut = true;
        wake();
    });
    connect(&m_pauseTimer, &QTimer::timeout, this, &PanelLink::wake);
    connect(&m_rxdLampTimer, &QTimer::timeout, this, [] { front().clearReceiveLamp(); });
    connect(&m_txdLampTimer, &QTimer::timeout, this, [] { front().clearSendLamp(); });
    connect(&m_progressResetTimer, &QTimer::timeout, this, [] { front().setProgress(0); });
    connect(&m_serverLineTimer, &QTimer::timeout, this, [this] { finishServerLineRead(QString()); });
    // Gives the lamp and progress timers their intervals and sets RetryLimit from the defaults.
    setTiming(LinkTiming());
}

PanelLink::~PanelLink()
{
    // Detaches from the transport and clears its per-connection state without deleting it.
    setTransport(nullptr, LinkPath::Serial);
}

void PanelLink::setTiming(const LinkTiming &timing)
{
    m_timing = timing;
    // RetryLimit is overwritten here, so a value set on it directly lasts only until the next
    // setTiming.
    RetryLimit = timing.serialRetryLimit;
    m_rxdLampTimer.setInterval(timing.lampMs);
    m_txdLampTimer.setInterval(timing.lampMs);
    m_progressResetTimer.setInterval(timing.progressResetMs);
}

void PanelLink::setTransport(Transport *transport, LinkPath path)
{
    // Cutting the old transport's signals first means bytes from a replaced transport never reach
    // the handlers. The TCP input, the owed-reply deadline and the server line state are then
    // reset so nothing of the old connection carries over.
    if (m_transport)
        m_transport->disconnect(this);
    m_transport = transport;
    m_path = path;
    m_tcpInput.clear();
    m_replyOwed = QDeadlineTimer();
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
        // A transport that is already open counts as a connected client, because no connected
        // signal will come for it.
        ServerClientConnected = transport->isOpen();
    }
}

// ---- waiting ----

void PanelLink::wake()
{
    // Every loop on the stack is told to quit, not just the innermost, so each waiter re-tests its
    // own condition once the loops inside it have returned.
    for (QEventLoop *loop : std::as_const(m_loops))
        loop->quit();
}

void PanelLink::runLoop()
{
    // The loop lives on the stack and is listed in m_loops only while exec runs, so wake() never
    // touches a loop that is gone.
    QEventLoop loop;
    m_loops.append(&loop);
    loop.exec();
    m_loops.removeOne(&loop);
}

void PanelLink::stop(LinkStop reason)
{
    // The first reason holds: a Disconnect after a Cancel is still that Cancel's end.
    if (m_stop == LinkStop::None)
        m_stop = reason;
    wake();
}

void PanelLink::requestCancel()
{
    // CancelRequested is set as well as the stop because WaitForReply tests it directly. The
    // status text appears only while an operation runs.
    CancelRequested = true;
    m_trace.mark(QStringLiteral("cancel requested"));
    if (OperationInProgress)
        front().showStatusText(userCancelText());
    stop(LinkStop::Cancel);
}

void PanelLink::requestDisconnect()
{
    m_trace.mark(QStringLiteral("disconnect requested"));
    stop(LinkStop::Disconnect);
}

void PanelLink::requestAbort()
{
    // AbortWait makes a running WaitForReply return WaitAborted. On the call-back server path the
    // server step also runs once here.
    AbortWait = true;
    wake();
    if (m_path == LinkPath::CallbackServer)
        serverStep();
}

void PanelLink::lineDropped()
{
    // Outside an operation no stop is recorded, so the next command is not cut short; the wait in
    // progress is still aborted.
    if (OperationInProgress)
        stop(LinkStop::LineLost);
    requestAbort();
}

void PanelLink::PauseMs(int ms)
{
    // The pause ends at its time or at any cancel or stop. The stop on the timer afterwards keeps
    // a cut-short pause from firing a later wake. For example, PauseMs(300) with a cancel at 100
    // ms returns after about 100 ms.
    m_pauseTimer.start(ms);
    while (m_pauseTimer.isActive() && !waitsEnd())
        runLoop();
    m_pauseTimer.stop();
}

bool PanelLink::WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // Both timers are locals and die on return, so the lambda holding expired by reference cannot
    // outlive it. A negative timeoutMs leaves the limit unstarted.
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
    while (!done() && !expired && !waitsEnd())
        runLoop();
    // done() is tested again here, so a condition that came true just as the time ran out still
    // counts as success.
    return done();
}

int PanelLink::WaitForReply(int timeoutMs)
{
    // Each call clears the previous reply state and restarts the wait timer with the full
    // timeoutMs.
    m_waitTimer.stop();
    ReceiveBuffer.clear();
    LastReplyText.clear();
    ReplyComplete = false;
    // A cancel left over from before is forgotten; one of the command under way is not.
    CancelRequested = m_stop == LinkStop::Cancel;
    WaitTimedOut = false;
    FrameStartSeen = false;
    m_waitTimer.start(timeoutMs);
    front().setCloseAllowed(false);
    m_notifyEnabled = true;
    // A disconnect or lost line recorded before the wait makes the first pass return WaitAborted
    // without running the event loop.
    AbortWait = m_stop == LinkStop::Disconnect || m_stop == LinkStop::LineLost;

    int result;
    for (;;) {
        // The flags are tested after every wake in this order: abort, cancel, time-out. A reply
        // that completed in the same pass as the time-out is therefore reported as the time-out;
        // completion wins only on a later pass with no other flag set.
        if (ReplyComplete && !AbortWait && !CancelRequested) {
            front().showStatusText(okText());
            result = WaitComplete;
            break;
        }
        if (!AbortWait && !CancelRequested && !WaitTimedOut)
            runLoop();
        if (AbortWait || m_stop == LinkStop::Disconnect || m_stop == LinkStop::LineLost) {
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
            // A "(" with no ")" before the time-out marks an incomplete frame rather than silence.
            result = FrameStartSeen ? WaitPartialFrame : WaitTimeout;
            break;
        }
    }

    m_notifyEnabled = false;
    // The received text is kept whatever the result, so a timed-out or cancelled wait still leaves
    // its partial text, which serialAttempt's echo test reads.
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
        // Input is capped at kMaxReceiveChars: with 4000 bytes held and 200 arriving, 96 are kept.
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
    // Latin-1 maps each byte to one character, so no byte is lost or merged.
    handleReceivedText(QString::fromLatin1(m_transport->readAll()));
}

void PanelLink::handleReceivedText(const QString &text)
{
    front().lightReceiveLamp();
    m_rxdLampTimer.start();
    // Once the buffer is full, later text is dropped, but the mode tests below still run on what
    // it holds.
    if (ReceiveBuffer.size() < kMaxReceiveChars)
        ReceiveBuffer += text.left(kMaxReceiveChars - ReceiveBuffer.size());

    switch (ReceiveMode) {
    case CommandMode:
        // "OK" anywhere in the trimmed buffer completes the reply.
        if (trimmedText(ReceiveBuffer).contains(QLatin1String("OK")))
            ReplyComplete = true;
        break;
    case FrameMode:
        if (ReceiveBuffer.contains(QLatin1Char(')')))
            ReplyComplete = true;
        if (ReceiveBuffer.contains(QLatin1Char('(')))
            FrameStartSeen = true;
        // NO CARRIER reports the line status and also completes the wait, so a wait on a dropped
        // call does not run to its time-out.
        if (trimmedText(ReceiveBuffer).contains(QLatin1String("NO CARRIER"))) {
            SetLinkStatus(true, QStringLiteral("NO CARRIER"));
            ReplyComplete = true;
        }
        break;
    case DiallingMode: {
        const QString t = trimmedText(ReceiveBuffer);
        // CONNECT is tested first, so a buffer that holds both CONNECT and NO CARRIER counts as
        // connected.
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
        // RING never completes the wait. Because the buffer keeps the word, each later chunk in
        // the same wait calls the hook again.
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
    // Every chunk wakes the waiters even when the reply is incomplete, so WaitForReply goes round
    // and tests its flags again.
    wake();
}

void PanelLink::onBytesWritten()
{
    front().lightSendLamp();
    // Restarting the timer on each write keeps the lamp lit until lampMs after the last write.
    m_txdLampTimer.start();
}

bool PanelLink::writeText(const QString &text)
{
    m_trace.written(text);
    // The text is traced even when there is no transport, in which case the result is false.
    return m_transport && m_transport->writeBytes(text.toLatin1());
}

// ---- hooks ----

void PanelLink::SetLinkStatus(bool onLine, const QString &message)
{
    // Without a hook the call is recorded as text, for example "SetLinkStatus(1,CONNECTED)".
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
    // The trace mark is always written; the message appears only when no QuietFailures is alive.
    m_trace.mark(QStringLiteral("failed, attempts used up"));
    if (m_quietFailures)
        return;
    front().stopStatusTimer();
    front().showMessage(failureCaption(), failureText(), MessageIcon::Error, true);
    front().startStatusTimer();
}

// ---- serial path ----

bool PanelLink::ReadPanelBlock(int timeoutMs, int percent, const QString &statusText, const QStringList &request,
                               int blockIndex, bool continueMode)
{
    // Block 0 or 1 of a sequential read starts a new record of requests and replies.
    if (continueMode && blockIndex <= 1)
        m_sequence = ReadSequence();
    bool ok;
    if (m_path == LinkPath::TcpClient)
        ok = tcpClientExchange(percent, statusText, request, blockIndex, continueMode, false);
    else if (m_path == LinkPath::CallbackServer)
        ok = serverRead(percent, statusText, request, blockIndex, continueMode);
    else
        ok = serialExchange(timeoutMs, percent, statusText, request, blockIndex, continueMode, false);
    if (!continueMode)
        return ok;
    // A block is recorded only when it is the next in order: block 3 is recorded when exactly 2
    // replies are held, and block 0 counts as block 1. Anything else clears the record, so
    // canRestart refuses every later block of that read.
    if (ok && m_sequence.replies.size() == qMax(blockIndex, 1) - 1) {
        m_sequence.requests.append(request);
        m_sequence.replies.append(ReceivedData);
    } else {
        m_sequence = ReadSequence();  // nothing to restart from
    }
    return ok;
}

bool PanelLink::WritePanelBlock(int timeoutMs, int percent, const QString &statusText, const QStringList &request)
{
    // A write always goes as block 1 outside continue mode, so the restart path never applies to
    // it.
    if (m_path == LinkPath::TcpClient)
        return tcpClientExchange(percent, statusText, request, 1, false, true);
    if (m_path == LinkPath::CallbackServer)
        return serverWrite(percent, statusText, request);
    return serialExchange(timeoutMs, percent, statusText, request, 1, false, true);
}

// ---- another try of a later block ----

bool PanelLink::canRestart(int blockIndex) const
{
    // Block 3, for example, needs exactly 2 recorded requests and 2 recorded replies.
    return blockIndex > 1 && m_sequence.replies.size() == blockIndex - 1
           && m_sequence.requests.size() == blockIndex - 1;
}

PanelLink::Attempt PanelLink::laterBlockAttempt(const QStringList &request, int blockIndex, int timeoutMs,
                                                int percent)
{
    const Attempt a = restartSequence(blockIndex, timeoutMs, percent);
    // The block's own request goes out only after the replay of the earlier blocks succeeded.
    return a == Attempt::Ok ? pathAttempt(request, timeoutMs, percent) : a;
}

PanelLink::Attempt PanelLink::pathAttempt(const QStringList &request, int timeoutMs, int percent)
{
    if (m_path == LinkPath::TcpClient)
        return tcpClientAttempt(request, percent, false);
    if (m_path == LinkPath::CallbackServer)
        return serverAttempt(request);
    return serialAttempt(request, timeoutMs, percent, false);
}

PanelLink::Attempt PanelLink::restartSequence(int blockIndex, int timeoutMs, int percent)
{
    m_trace.mark(QStringLiteral("area read again from its first block"));
    // For a retry of block 3, the requests of blocks 1 and 2 are sent again in order, and each
    // reply must equal the recorded one byte for byte. Each good one counts as a packet.
    for (int j = 0; j < blockIndex - 1; ++j) {
        const Attempt a = pathAttempt(m_sequence.requests.at(j), timeoutMs, percent);
        if (a != Attempt::Ok)
            return a;
        if (ReceivedData != m_sequence.replies.at(j)) {
            // Not the block taken before at this place: a late or stray reply, or the panel
            // changed under us. Nothing read after it can be placed.
            m_trace.mark(QStringLiteral("block %1 came back different").arg(j + 1));
            return Attempt::Failed;
        }
        countPacket();
    }
    return Attempt::Ok;
}

// ---- serial path ----

bool PanelLink::dropOwedSerialReply()
{
    // Whatever came in since the last wait answers an earlier request: taken now, it would stand
    // for the reply to this one.
    if (m_transport) {
        const QByteArray late = m_transport->readAll();
        if (!late.isEmpty()) {
            m_trace.received(QString::fromLatin1(late));
            m_trace.mark(QStringLiteral("late text discarded"));
            // The late text stands for the owed reply, so no further wait for it is needed.
            m_replyOwed = QDeadlineTimer();
        }
    }
    // A stopped request may be answered still: its reply is let in and dropped first.
    if (m_replyOwed.hasExpired())
        return true;
    m_trace.mark(QStringLiteral("waiting for the reply of a stopped request"));
    // Waits only for what is left of the stopped request's time. The result matters only as a stop
    // test.
    const int r = WaitForReply(int(m_replyOwed.remainingTime()));
    m_replyOwed = QDeadlineTimer();
    return r != WaitCancelled && r != WaitAborted;
}

PanelLink::Attempt PanelLink::serialAttempt(const QStringList &request, int timeoutMs, int percent, bool isWrite)
{
    // The pause comes before every attempt, including retries and each block of a replay.
    PauseMs(m_timing.blockPauseMs);
    // A stopped command takes no more attempts (the stop may have come during the pause).
    if (stopRequested())
        return Attempt::Stopped;
    if (!dropOwedSerialReply())
        return Attempt::Stopped;
    const QString sent = RequestText(request);
    m_trace.written(sent);
    if (m_transport) {
        // The entries go out one after another, exactly as they are.
        for (const QString &entry : request)
            m_transport->writeBytes(entry.toLatin1());
    }
    // Set before the wait, so a stop that cuts the wait short leaves the next attempt knowing how
    // long this reply may still arrive.
    m_replyOwed.setRemainingTime(timeoutMs);
    front().setProgress(percent);

    int r;
    do {
        r = WaitForReply(timeoutMs);
        // An echo of what was sent is not the answer: wait again with the full time-out.
        // A cancel or abort ends the attempt whatever the buffer holds.
    } while (r != WaitCancelled && r != WaitAborted && LastReplyText.contains(sent));

    if (r == WaitCancelled || r == WaitAborted)
        return Attempt::Stopped;  // the reply stays owed
    m_replyOwed = QDeadlineTimer();
    // A write succeeds when the acknowledgement frame appears in the reply; a read succeeds when
    // ParseReplyFrame fills ReceivedData.
    const bool ok =
        isWrite ? LastReplyText.contains(QLatin1String(kAckFrame)) : ParseReplyFrame(LastReplyText, ReceivedData);
    // A reply that parses is still refused when the wait ended in a time-out or an incomplete
    // frame.
    return ok && r != WaitTimeout && r != WaitPartialFrame ? Attempt::Ok : Attempt::Failed;
}

bool PanelLink::serialExchange(int timeoutMs, int percent, const QString &statusText, const QStringList &request,
                               int blockIndex, bool continueMode, bool isWrite)
{
    if (stopRequested())
        return false;
    // Only reads in continue mode beyond block 1 count as later blocks; restartable is fixed once,
    // before the attempts start.
    const bool later = !isWrite && continueMode && blockIndex > 1;
    const bool restartable = later && canRestart(blockIndex);
    for (int attempts = 0;;) {
        // Every attempt after the first shows its number, so a silent line is seen to be tried.
        front().showStatusText(attempts == 0 ? statusText : attemptText(statusText, attempts + 1, RetryLimit));
        // The first attempt is always the plain one; only retries of a later block go through the
        // replay.
        const Attempt a = attempts > 0 && later
                              ? laterBlockAttempt(request, blockIndex, timeoutMs, percent)
                              : serialAttempt(request, timeoutMs, percent, isWrite);
        if (a == Attempt::Stopped)
            return false;
        if (a == Attempt::Ok) {
            countPacket();
            return true;
        }
        ++attempts;
        // A later block whose area cannot be started again is not tried again either.
        if (attempts >= RetryLimit || (later && !restartable)) {
            showFailureBox();
            return false;
        }
        countError();
        m_trace.mark(QStringLiteral("retry %1").arg(attempts + 1));
    }
}

// ---- operation frame ----

LinkCommand::LinkCommand(PanelLink &link) : m_link(link)
{
    // Only the outermost command clears the stop, the drop report flag and the cancel; nested
    // commands only raise the depth.
    if (link.m_commandDepth++ == 0) {
        link.m_stop = LinkStop::None;
        link.m_dropTold = false;
        link.CancelRequested = false;
    }
}

LinkCommand::~LinkCommand()
{
    --m_link.m_commandDepth;
}

OperationFrame::OperationFrame(PanelLink &link) : m_link(link)
{
    // A second operation leaves m_started false and creates no command, so its destructor does
    // nothing and the running operation's state stays untouched.
    if (link.OperationInProgress)
        return;
    link.OperationInProgress = true;
    m_command.emplace(link);
    m_started = true;
    front().enablePanelCommands(false, false);
    // Frame mode is set for the whole operation and is not restored when it ends.
    link.ReceiveMode = FrameMode;
}

OperationFrame::~OperationFrame()
{
    if (!m_started)
        return;
    front().setProgress(100);
    // The LinkCommand member is destroyed only after this body, so a recorded stop still holds
    // here and makes this pause return at once.
    m_link.PauseMs(m_link.timing().finishPauseMs);
    // Panel commands come back only while the link is still connected.
    if (m_link.LinkConnected)
        front().enablePanelCommands(true, false);
    m_link.OperationInProgress = false;
    front().setProgress(0);
    front().restartStatusTimer();
    // The dropped-line message is shown once per drop; the next outermost command clears
    // m_dropTold.
    if (m_link.m_stop == LinkStop::LineLost && !m_link.m_dropTold) {
        m_link.m_dropTold = true;
        front().showMessage(PanelLink::failureCaption(), PanelLink::droppedText(), MessageIcon::Error, true);
    } else if (m_link.m_stop == LinkStop::Cancel) {
        front().showStatusText(userCancelText());
    }
}

}  // namespace delvo
