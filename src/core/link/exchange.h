#pragma once
// The exchange engine: one request/reply step with the connected panel over whichever transport is
// open, with the pause, echo test, retries and counters the panel protocol needs.
//
// A sequential read (continue mode: the area's absolute first request, then "read next" for each
// further block, numbered 1, 2, 3 … by the caller) is never retried with the panel's repeat
// request: a lost request and a lost reply look the same from here, and after a lost request the
// panel would repeat the block before the one wanted. A retried later block therefore starts the
// read again with its first request, reads the blocks already taken once more (each must come back
// as it did the first time) and then asks for the block again, within the same attempts. Writes
// carry their own block numbers and are simply sent again.
// Waits run nested event loops with timers, so the user interface stays live while a block is
// under way, and a second operation is refused by OperationInProgress. A stop (the person's
// Cancel or Disconnect, or the line going away) wakes whatever wait runs - pause, serial wait,
// dial, call-back wait, TCP poll, call-back hand-over - and holds until the next command starts,
// so no later wait or attempt of the stopped operation goes on.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

#include "core/link/connected_panel.h"
#include "core/link/trace.h"

class QEventLoop;

namespace delvo {

class Transport;

// Every pause, time-out and attempt count of the link in one place. The defaults are the values
// the panels are built for; tests shorten them.
struct LinkTiming {
    int blockPauseMs = 300;             // before every serial attempt
    int finishPauseMs = 500;            // finishing steps of an operation
    int serialRetryLimit = 10;          // attempts of a serial read or write
    int tcpAttempts = 5;                // attempts on both TCP paths
    int tcpPollPasses = 500;            // TCP client: passes of the reply poll ...
    int tcpPollPassMs = 10;             // ... each waiting this long for data
    int serverLineReadMs = 20000;       // call-back server: one line read
    int programmingTimeoutMs = 10000;   // callers: every programming block
    int codeExchangeTimeoutMs = 15000;  // callers: the code exchange
    int lampMs = 50;                    // RXD / TXD lamps
    int progressResetMs = 100;          // progress back to 0 after a TCP drop
    // Connecting and the modem.
    int atPauseMs = 300;                // before every modem command
    int atShortTimeoutMs = 3000;        // "ATE0" and "AT"
    int atTimeoutMs = 5000;             // the other initialisation commands
    int dialTimeoutMs = 180000;         // "ATDT": until CONNECT or NO CARRIER
    int callBackWaitMs = 180000;        // the panel's call-back, rings and CONNECT
    int connectedPauseMs = 1000;        // after the link came up
    int callBackAnsweredPauseMs = 2000; // after the call-back CONNECT, before the second exchange
    int disconnectGapMs = 100;          // between the two end-of-connection frames
    int modemHangUpWaitMs = 2000;       // after them, before the port closes on a modem
    // The status page's arm commands: the panel settles before its state is read back.
    int armSettleMs = 1500;
    int armSettleTailMs = 500;
};

// The longest text a panel frame can take (a 255-byte memory block with its fields and trailer is
// well below this). Lines and replies beyond it are cut off, never buffered without bound.
constexpr int kMaxLineChars = 1024;
// The serial receive buffer of one wait.
constexpr int kMaxReceiveChars = 4096;

enum class LinkPath { Serial, TcpClient, CallbackServer };

// WaitForReply results.
enum WaitResult { WaitAborted = 0, WaitComplete = 1, WaitCancelled = 2, WaitTimeout = 3, WaitPartialFrame = 4 };

// ReceiveMode values.
enum ReceiveModeValue { CommandMode = 0, FrameMode = 1, DiallingMode = 2, CallBackWaitMode = 3 };

// Call-back server hand-over states.
enum ServerState { ServerIdle = 0, ServerSendPending = 1, ServerAwaitingReply = 2 };

// Why the operation under way must end before its time.
enum class LinkStop {
    None,
    Cancel,      // the person's Cancel: toolbar or menu, the events page's stop, closing the window, SIGINT
    Disconnect,  // the person's Disconnect
    LineLost,    // the line or the module went away under an open connection
};

class PanelLink : public QObject {
    Q_OBJECT
public:
    explicit PanelLink(QObject *parent = nullptr);
    ~PanelLink() override;

    // ---- link state (one instance for the whole program) ----
    int ReceiveMode = CommandMode;
    QString ReceiveBuffer;
    QString LastReplyText;
    bool ReplyComplete = false;
    bool FrameStartSeen = false;
    bool WaitTimedOut = false;
    bool CancelRequested = false;
    bool AbortWait = false;
    bool LinkConnected = false;
    bool OperationInProgress = false;
    int RetryLimit = 10;
    QByteArray ReceivedData;
    int PacketTotal = 0;
    int ErrorTotal = 0;
    // The panel this link is connected to, as far as the code exchange and the reads told.
    ConnectedPanel panel;

    // Call-back server hand-over (the server side of the link).
    QString TcpExchangeText;
    int ServerExchangeState = ServerIdle;
    bool ServerReplyReady = false;
    bool ServerClientConnected = false;

    const LinkTiming &timing() const { return m_timing; }
    void setTiming(const LinkTiming &timing);

    // The transport in use and the path it belongs to. The link does not own the transport.
    void setTransport(Transport *transport, LinkPath path);
    Transport *transport() const { return m_transport; }
    LinkPath path() const { return m_path; }

    ProtocolTrace &trace() { return m_trace; }

    // ---- the exchange ----
    bool ReadPanelBlock(int timeoutMs, int percent, const QString &statusText, const QStringList &request,
                        int blockIndex, bool continueMode);
    bool WritePanelBlock(int timeoutMs, int percent, const QString &statusText, const QStringList &request);
    int WaitForReply(int timeoutMs);
    void PauseMs(int ms);
    // Pumps messages until done() holds, CancelRequested is set or timeoutMs passes (< 0: no limit).
    // True when done() held.
    bool WaitUntil(const std::function<bool()> &done, int timeoutMs = -1);

    // The one cancel of every way the person cancels (toolbar and menu, the events page's stop,
    // closing the main window, Ctrl+C on the command line): the wait in progress ends at once with
    // "Ακύρωση ενέργειας από χρήστη.", and every later wait of the same command ends as soon as it
    // starts, until the next command begins.
    void requestCancel();
    // The person's Disconnect, before the disconnect sequence runs: the command under way ends
    // the same way, without a failure message.
    void requestDisconnect();
    // The disconnect sequence: the wait in progress ends at once with result 0.
    void requestAbort();
    // Ends the wait in progress as a cancel does (CancelRequested), without stopping the command:
    // the disconnect sequence of a modem.
    void interruptWait()
    {
        CancelRequested = true;
        wake();
    }
    // The line went away under the link (a device pulled out, the peer gone): the wait in
    // progress ends, no further attempt of the operation in progress is made, and that operation
    // tells the person once, at its end, that it did not complete.
    void lineDropped();
    bool lineDroppedDuringOperation() const { return m_stop == LinkStop::LineLost && !m_dropTold; }
    // The stop of the command under way, if any.
    LinkStop stopReason() const { return m_stop; }
    bool stopRequested() const { return m_stop != LinkStop::None; }
    // While a QuietFailures lives, a block whose attempts are used up fails without the failure
    // message (the call-back server's code exchange with a peer not known to be the panel).
    class QuietFailures {
    public:
        explicit QuietFailures(PanelLink &link) : m_link(link), m_was(link.m_quietFailures) { link.m_quietFailures = true; }
        ~QuietFailures() { m_link.m_quietFailures = m_was; }
        QuietFailures(const QuietFailures &) = delete;
        QuietFailures &operator=(const QuietFailures &) = delete;

    private:
        PanelLink &m_link;
        bool m_was;
    };

    // Writes text to the transport as it is (serial path) and traces it.
    bool writeText(const QString &text);
    // Writes text as one line, closed by CR LF (TCP paths), and traces it.
    bool writeLine(const QString &text);

    // ---- hooks filled by the connection manager and the modem code ----
    // Until they are set, their calls are recorded in hookCalls.
    std::function<void(bool onLine, const QString &message)> setLinkStatusHook;
    std::function<void()> disconnectPanelHook;
    std::function<void()> callBackRingHook;  // ReceiveMode 3: "RING" arrived
    QStringList hookCalls;

    void SetLinkStatus(bool onLine, const QString &message);
    void DisconnectPanel();

    // The status text of a cancelled operation.
    static const QString &cancelText();
    // Ends the waits of the link that are waiting for a condition to change (a peer gone).
    void wake();

    // The failure message box of a block that could not be exchanged.
    static const QString &failureCaption();
    static const QString &failureText();
    // The message of an operation whose line dropped half way.
    static const QString &droppedText();
    // The status text of a block's attempt after the first: "… (προσπάθεια 2 από 10)".
    static QString attemptText(const QString &statusText, int attempt, int limit);

Q_SIGNALS:
    void countersChanged();

private:
    // Serial receive handler (character notification) and the lamps.
    void onBytesReceived();
    void onBytesWritten();
    void onTransportDisconnected();
    void handleReceivedText(const QString &text);

    // One request and its reply on the path in use, without counting and without retries.
    enum class Attempt { Ok, Failed, Stopped };
    Attempt serialAttempt(const QStringList &request, int timeoutMs, int percent, bool isWrite);
    Attempt tcpClientAttempt(const QStringList &request, int percent, bool isWrite);
    // Let in and drop the reply of a request whose wait a stop cut short, up to the time that
    // request was given; false when the new command is stopped meanwhile.
    bool dropOwedTcpReply();
    bool dropOwedSerialReply();
    Attempt serverAttempt(const QStringList &request);
    Attempt pathAttempt(const QStringList &request, int timeoutMs, int percent);
    // Before another try of block blockIndex of a sequential read: the area from its first request
    // up to the block before, each reply the same as the first time.
    Attempt restartSequence(int blockIndex, int timeoutMs, int percent);
    bool canRestart(int blockIndex) const;
    // Another try of later block blockIndex: the read from its first request, then the block.
    Attempt laterBlockAttempt(const QStringList &request, int blockIndex, int timeoutMs, int percent);
    // The person's cancel or disconnect, or a lost line: every wait ends at once.
    bool waitsEnd() const { return CancelRequested || m_stop != LinkStop::None; }

    bool serialExchange(int timeoutMs, int percent, const QString &statusText, const QStringList &request,
                        int blockIndex, bool continueMode, bool isWrite);
    bool tcpClientExchange(int percent, const QString &statusText, const QStringList &request, int blockIndex,
                           bool continueMode, bool isWrite);
    bool serverRead(int percent, const QString &statusText, const QStringList &request, int blockIndex,
                    bool continueMode);
    bool serverWrite(int percent, const QString &statusText, const QStringList &request);
    // One hand-over to the connection side: sends *text (nullptr: only reads another line) and
    // waits for the reply. False when the panel went away or the user cancelled.
    bool serverHandOver(const QString *text);
    // The same for the call-back server: a line read a stop left open ends (its line or its
    // time) before a new request goes out.
    bool dropOwedServerLine();
    QString takeTcpReply();
    // The server side's step (what a connection thread would run), driven by events.
    void serverStep();
    void finishServerLineRead(const QString &line);
    void onServerBytes();
    void discardServerInput();
    void showFailureBox();
    void countPacket();
    void countError();

    void runLoop();  // one pass of a nested event loop, ended by wake()

    LinkTiming m_timing;
    QPointer<Transport> m_transport;
    LinkPath m_path = LinkPath::Serial;
    ProtocolTrace m_trace;

    bool m_notifyEnabled = false;
    LinkStop m_stop = LinkStop::None;
    bool m_dropTold = false;      // the lost line has been reported
    bool m_quietFailures = false;
    int m_commandDepth = 0;
    void stop(LinkStop reason);
    friend class OperationFrame;
    friend class LinkCommand;
    QTimer m_waitTimer;
    QTimer m_pauseTimer;
    QTimer m_rxdLampTimer;
    QTimer m_txdLampTimer;
    QTimer m_progressResetTimer;
    QList<QEventLoop *> m_loops;

    // The sequential read under way: the requests of the blocks taken so far and their replies.
    struct ReadSequence {
        QList<QStringList> requests;
        QList<QByteArray> replies;
    };
    ReadSequence m_sequence;

    // TCP client: what the module sent and the poll has not taken yet.
    QByteArray m_tcpInput;
    // Until when the reply to the last request, whose wait a stop cut short, may still come
    // (expired: none owed).
    QDeadlineTimer m_replyOwed;

    // Call-back server side.
    QStringList m_serverLines;     // complete lines not read yet
    QString m_serverLine;          // the line being assembled
    bool m_serverSkipToLineEnd = false;  // an over-long line was cut off; drop up to its end
    bool m_serverLineReadActive = false;
    QTimer m_serverLineTimer;
};

// One command of the person's: a Get or Send, a connect sequence, Get all or Send all. When the
// outermost one starts, a stop left over from before it is forgotten; inner ones change nothing,
// so a Cancel between the areas of Get all still ends Get all.
class LinkCommand {
public:
    explicit LinkCommand(PanelLink &link);
    ~LinkCommand();
    LinkCommand(const LinkCommand &) = delete;
    LinkCommand &operator=(const LinkCommand &) = delete;

private:
    PanelLink &m_link;
};

// The guard and finishing steps of every Get or Send. Construct it first thing in the operation;
// when started() is false another operation runs and the caller returns at once. The finishing
// steps run when it goes out of scope, also when an error is raised.
class OperationFrame {
public:
    explicit OperationFrame(PanelLink &link);
    ~OperationFrame();
    OperationFrame(const OperationFrame &) = delete;
    OperationFrame &operator=(const OperationFrame &) = delete;

    bool started() const { return m_started; }

private:
    PanelLink &m_link;
    bool m_started = false;
    std::optional<LinkCommand> m_command;
};

}  // namespace delvo
