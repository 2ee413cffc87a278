// The exchange engine against scripted peers over a real pseudo-terminal and real loopback sockets.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transports.h"
#include "link_peers.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Wraps a hex payload the way the link sends it (MakeRequest, then RequestText) and returns it as
// Latin-1 bytes. This is the form in which the peers record sent frames and send back replies, so
// scripted replies and expected requests can be compared byte for byte.
QByteArray frameOf(const char *hexPayload)
{
    return RequestText(MakeRequest(QByteArray::fromHex(hexPayload))).toLatin1();
}

// Changes the second-to-last character ('0' becomes '1', and any other character becomes '0'). The
// frame keeps its length and its closing character but no longer checks, so the link counts one
// error, as the "corrupt" rows expect.
QByteArray corrupted(QByteArray frame)
{
    frame[frame.size() - 2] = frame[frame.size() - 2] == '0' ? '1' : '0';
    return frame;
}

// The reply wait for most serial cases. It is long enough for a peer send that a 10 ms timer
// schedules, and short enough that rows with no reply end quickly.
constexpr int kShortWaitMs = 400;
const QStringList kReadArea = MakeRequest(QByteArray::fromHex("5601"));
const QStringList kReadNext = MakeRequest(QByteArray::fromHex("57"));
// A complete reply frame whose payload is the five bytes 01 to 05. Several tests check
// ReceivedData against this payload and its next two bytes.
const QByteArray kData = frameOf("0102030405");

// A pseudo-terminal with a scripted panel at its far end, opened as the link's serial port.
struct SerialRig {
    // Members are destroyed in reverse order, so link goes before the transport it holds a pointer
    // to, and the transport goes before the peer whose path it opened.
    RecordingFront front;
    PtyPeer peer;
    SerialTransport transport;
    PanelLink link;

    explicit SerialRig(const LinkTiming &timing = ShortLinkTiming())
    {
        // Timing must be set before the transport is attached, because the first exchange uses it.
        link.setTiming(timing);
        // Every serial case starts in frame mode; waitForReply overrides it per row.
        link.ReceiveMode = FrameMode;
        // qFatal ends the whole test process, not just the current case, when no pseudo-terminal
        // or port is available.
        if (!peer.open())
            qFatal("no pseudo-terminal");
        QString error;
        // The rate here is the one that serialPortSettings checks on the opened port.
        if (!transport.open(peer.path(), 9600, &error))
            qFatal("cannot open %s: %s", qPrintable(peer.path()), qPrintable(error));
        // Attaching with LinkPath::Serial picks the serial rules these cases test: the block
        // pause, waiting past an echo, ten attempts, and restarting an area from its first
        // request.
        link.setTransport(&transport, LinkPath::Serial);
    }
};

}  // namespace

// Qt Test runs each private slot as a case. A slot ending in _data fills rows for the slot of the
// same name, which reads them with QFETCH.
class TestExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitForReply_data();
    void waitForReply();
    void serialRead_data();
    void serialRead();
    void serialReadWithSpecifiedPause();
    void serialEchoIsWaitedFor();
    void serialEchoInSameBufferCostsAnAttempt();
    void serialGivesUpAfterRetryLimit();
    void serialLoneLaterBlockIsNotRetried();
    void serialCancelDuringPauseStopsTheRead();
    void serialCancelAndAbortEndTheWait_data();
    void serialCancelAndAbortEndTheWait();
    void serialWrite_data();
    void serialWrite();
    void operationFrameFinishes_data();
    void operationFrameFinishes();
    void secondOperationRefusedDuringWait();
    void tcpClient_data();
    void tcpClient();
    void tcpClientPeerHangsUp();
    void tcpClientDropsLateReply();
    void serverRead_data();
    void serverRead();
    void serverNoResendAfterEmptyReply();
    void serverWriteIsOneAttempt();
    void serverCutsOffOverlongLine();
    void serverAbortSendsEndOfConnection();
    void serverServesOnePanelAtATime();
    void serialPortSettings();
};

// ---- WaitForReply and the receive modes ----

void TestExchange::waitForReply_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("hook");
    // Results follow the rows: 1 for a recognised reply, 3 for other text, nothing, BUSY or RING,
    // and 4 for a frame that starts but never ends.
    QTest::newRow("command OK") << int(CommandMode) << QByteArray("\r\nOK\r\n") << 1 << false << QString();
    QTest::newRow("command other") << int(CommandMode) << QByteArray("ERROR\r\n") << 3 << false << QString();
    QTest::newRow("frame complete") << int(FrameMode) << kData << 1 << false << QString();
    QTest::newRow("frame partial") << int(FrameMode) << QByteArray("(0102") << 4 << false << QString();
    QTest::newRow("frame nothing") << int(FrameMode) << QByteArray() << 3 << false << QString();
    // NO CARRIER in frame mode still yields 1, but it reports the line status through the
    // SetLinkStatus hook instead of counting as data.
    QTest::newRow("frame no carrier") << int(FrameMode) << QByteArray("\r\nNO CARRIER\r\n") << 1 << false
                                      << QStringLiteral("SetLinkStatus(1,NO CARRIER)");
    QTest::newRow("dial connect") << int(DiallingMode) << QByteArray("\r\nCONNECT 9600\r\n") << 1 << true
                                  << QStringLiteral("SetLinkStatus(1,CONNECTED)");
    QTest::newRow("dial no carrier") << int(DiallingMode) << QByteArray("NO CARRIER\r\n") << 1 << false
                                     << QStringLiteral("SetLinkStatus(0,CONNECTION FAILED)");
    QTest::newRow("dial busy") << int(DiallingMode) << QByteArray("BUSY\r\n") << 3 << false << QString();
    // RING in call-back wait mode gives 3 to the caller while still calling the CallBackRing hook.
    QTest::newRow("call-back ring") << int(CallBackWaitMode) << QByteArray("\r\nRING\r\n") << 3 << false
                                    << QStringLiteral("CallBackRing");
}

void TestExchange::waitForReply()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, incoming);
    QFETCH(int, result);
    QFETCH(bool, connected);
    QFETCH(QString, hook);
    SerialRig rig;
    rig.link.ReceiveMode = mode;
    // With nothing to send, the row measures a plain timeout of kShortWaitMs.
    if (!incoming.isEmpty())
        QTimer::singleShot(10, &rig.peer, [&] { rig.peer.send(incoming); });
    QCOMPARE(rig.link.WaitForReply(kShortWaitMs), result);
    QCOMPARE(rig.link.LinkConnected, connected);
    // Each row expects exactly its own hook call, or none at all.
    QCOMPARE(rig.link.hookCalls, hook.isEmpty() ? QStringList() : QStringList {hook});
    // LastReplyText holds the raw text received, whatever the mode or result. It is empty when
    // nothing came.
    QCOMPARE(rig.link.LastReplyText, QString::fromLatin1(incoming));
    // Only a recognised reply leaves "OK" as the last status text.
    if (result == 1)
        QCOMPARE(rig.front.statusTexts.last(), QStringLiteral("OK"));
}

// ---- serial reads ----

// A later block of a sequential read is read after block 1 (the area's first request). A failed
// later block starts the area again with its first request; the blocks already taken must come
// back as they did before the block is asked for once more.
void TestExchange::serialRead_data()
{
    QTest::addColumn<QList<QByteArray>>("script");
    QTest::addColumn<int>("blockIndex");
    QTest::addColumn<bool>("continueMode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("packets");
    QTest::addColumn<QList<QByteArray>>("sent");
    // The peer's recorded frames are compared against these, so they are built the same way as the
    // requests the link sends.
    const QByteArray area = frameOf("5601");
    const QByteArray next = frameOf("57");
    const QByteArray other = frameOf("0A0B0C0D0E");
    using L = QList<QByteArray>;
    // Script entries answer the frames in order. Packets count good replies, including the block 1
    // read that the test does first. Here that is 2: block 1 and block 2.
    QTest::newRow("answered") << L {kData, kData} << 2 << true << true << 0 << 2 << L {area, next};
    QTest::newRow("later block corrupt, area started again")
        << L {kData, corrupted(kData), kData, kData} << 2 << true << true << 1 << 3 << L {area, next, area, next};
    QTest::newRow("first block corrupt, request again")
        << L {corrupted(kData), kData} << 1 << true << true << 1 << 1 << L {area, area};
    // Without continue mode, a failed block is asked for again with its own request, not with the
    // area's first one.
    QTest::newRow("not continue mode, request again")
        << L {corrupted(kData), kData} << 2 << false << true << 1 << 1 << L {next, next};
    // Two frames in one reply count as a bad reply, just like a corrupt one.
    QTest::newRow("two frames in one reply")
        << L {kData, kData + kData, kData, kData} << 2 << true << true << 1 << 3 << L {area, next, area, next};
    QTest::newRow("incomplete frame") << L {kData, QByteArray("(0102"), kData, kData} << 2 << true << true << 1 << 3
                                      << L {area, next, area, next};
    // A lost request and a lost reply look the same: never a repeat request, always the area again.
    QTest::newRow("dropped, then the restart dropped")
        << L {kData, QByteArray(), QByteArray(), kData, kData} << 2 << true << true << 2 << 3
        << L {area, next, area, area, next};
    // The restarted area answers with a different block 1 (other). The link treats this as a
    // failure and starts the area once more before asking for block 2 again.
    QTest::newRow("first block comes back different")
        << L {kData, QByteArray(), other, kData, kData} << 2 << true << true << 2 << 3
        << L {area, next, area, area, next};
}

void TestExchange::serialRead()
{
    QFETCH(QList<QByteArray>, script);
    QFETCH(int, blockIndex);
    QFETCH(bool, continueMode);
    QFETCH(bool, ok);
    QFETCH(int, errors);
    QFETCH(int, packets);
    QFETCH(QList<QByteArray>, sent);
    SerialRig rig;
    rig.peer.script = script;
    // Block 1 uses the area's first request, and later blocks use the next request.
    const QStringList request = blockIndex == 1 ? kReadArea : kReadNext;
    if (continueMode && blockIndex > 1)
        QVERIFY(rig.link.ReadPanelBlock(kShortWaitMs, 30, QString(), kReadArea, 1, true));
    // The status text is passed only here, so the count checked below covers just this read and
    // its retries.
    QCOMPARE(rig.link.ReadPanelBlock(kShortWaitMs, 40, QStringLiteral("Λήψη"), request, blockIndex, continueMode),
             ok);
    // Every good reply is kData, so ReceivedData ends as its five payload bytes followed by the
    // two bytes whose hex comes after them in the frame text, taken from 11 characters in.
    QCOMPARE(rig.link.ReceivedData, QByteArray::fromHex("0102030405") + QByteArray::fromHex(kData.mid(11, 4)));
    QCOMPARE(rig.link.PacketTotal, packets);
    QCOMPARE(rig.link.ErrorTotal, errors);
    QCOMPARE(rig.peer.frames, sent);
    QCOMPARE(rig.front.statusTexts.count(QStringLiteral("Λήψη")), 1);  // not shown again on retries
    // Progress ends at the value given to the second call, not at the 30 given to the setup read.
    QCOMPARE(rig.front.progress.last(), 40);
    QVERIFY(rig.front.messages.isEmpty());
}

void TestExchange::serialReadWithSpecifiedPause()
{
    LinkTiming timing = ShortLinkTiming();
    // Only the pause between blocks is set back to its default, so the restart after the corrupt
    // reply is tested with the real pause and everything else stays short.
    timing.blockPauseMs = LinkTiming().blockPauseMs;
    SerialRig rig(timing);
    rig.peer.script = {kData, corrupted(kData), kData, kData};
    // Both reads use the default programming timeout that goes with that pause.
    QVERIFY(rig.link.ReadPanelBlock(LinkTiming().programmingTimeoutMs, 10, QString(), kReadArea, 1, true));
    QVERIFY(rig.link.ReadPanelBlock(LinkTiming().programmingTimeoutMs, 10, QString(), kReadNext, 2, true));
    QCOMPARE(rig.peer.frames, (QList<QByteArray> {frameOf("5601"), frameOf("57"), frameOf("5601"), frameOf("57")}));
    QCOMPARE(rig.link.ErrorTotal, 1);
}

void TestExchange::serialEchoIsWaitedFor()
{
    SerialRig rig;
    rig.peer.onFrame = [&](const QByteArray &f) {
        // The echo is sent at once, and the reply only 20 ms later, as a separate chunk.
        rig.peer.send(f);  // the cable echoes what it was given
        QTimer::singleShot(20, &rig.peer, [&] { rig.peer.send(kData); });
    };
    // The read succeeds with one frame and no error, so the link waited past the echo for the
    // reply and did not resend.
    QVERIFY(rig.link.ReadPanelBlock(1000, 10, QString(), kReadArea, 1, true));
    QCOMPARE(rig.link.ErrorTotal, 0);
    QCOMPARE(rig.peer.frames.size(), 1);
}

void TestExchange::serialEchoInSameBufferCostsAnAttempt()
{
    SerialRig rig;
    // Counts frames, so that only the first reply carries the echo.
    int n = 0;
    rig.peer.onFrame = [&](const QByteArray &f) {
        // Echo and reply in one piece: the reply is lost with the echo and the attempt times out.
        rig.peer.send(++n == 1 ? f + kData : kData);
    };
    QVERIFY(rig.link.ReadPanelBlock(kShortWaitMs, 10, QString(), kReadArea, 1, true));
    QCOMPARE(rig.link.ErrorTotal, 1);
    QCOMPARE(rig.peer.frames.size(), 2);
}

void TestExchange::serialGivesUpAfterRetryLimit()
{
    SerialRig rig;
    rig.peer.script = {kData};
    // Preset to 3 to show that PacketTotal adds to what is there. The good block 1 brings it to 4.
    rig.link.PacketTotal = 3;
    // A 20 ms wait makes each of the unanswered attempts that follow end quickly.
    QVERIFY(rig.link.ReadPanelBlock(20, 10, QString(), kReadArea, 1, true));
    // Only the calls made by the failing read are checked below.
    rig.front.calls.clear();
    QVERIFY(!rig.link.ReadPanelBlock(20, 10, QString(), kReadNext, 2, true));
    // Block 2 once, then nine times the area from its first request, which is never answered.
    QCOMPARE(rig.peer.frames.size(), 11);
    QCOMPARE(rig.peer.frames.count(frameOf("5601")), 10);
    // No retry asks for a repeat with kRepeatFrame; each one restarts the area.
    QCOMPARE(rig.peer.frames.count(QByteArray(kRepeatFrame)), 0);
    // Ten failed attempts at block 2 leave ErrorTotal at 9, just as ten unacknowledged writes do
    // in serialWrite.
    QCOMPARE(rig.link.ErrorTotal, 9);
    QCOMPARE(rig.link.PacketTotal, 4);
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, PanelLink::failureCaption());
    QCOMPARE(rig.front.messages[0].text, PanelLink::failureText());
    QCOMPARE(rig.front.messages[0].icon, MessageIcon::Error);
    // The status timer is stopped around the one failure message and started again afterwards.
    QCOMPARE(rig.front.calls, (QStringList {"stopStatusTimer", "startStatusTimer"}));
}

// A later block whose area was not read from its first block here cannot be placed after a
// failure: one attempt, then the failure message.
void TestExchange::serialLoneLaterBlockIsNotRetried()
{
    SerialRig rig;
    // Block 4 in continue mode, with no block 1 read on this link.
    QVERIFY(!rig.link.ReadPanelBlock(20, 10, QString(), kReadNext, 4, true));
    QCOMPARE(rig.peer.frames, QList<QByteArray> {frameOf("57")});
    // The single failed attempt adds no error, only the failure message.
    QCOMPARE(rig.link.ErrorTotal, 0);
    QCOMPARE(rig.front.messages.size(), 1);
}

void TestExchange::serialCancelDuringPauseStopsTheRead()
{
    LinkTiming timing = ShortLinkTiming();
    // With the default pause, the cancel at 30 ms lands before the request goes out.
    timing.blockPauseMs = LinkTiming().blockPauseMs;
    SerialRig rig(timing);
    rig.peer.script = {kData, kData};
    // Cancel ends the pause, and the wait that follows does not forget it: nothing is sent.
    QTimer::singleShot(30, &rig.link, [&] { rig.link.requestCancel(); });
    {
        // Cancel belongs to the running operation. Leaving this scope ends the operation, so the
        // next OperationFrame does not inherit the stop.
        OperationFrame get(rig.link);
        QVERIFY(!rig.link.ReadPanelBlock(kShortWaitMs, 10, QString(), kReadArea, 1, true));
    }
    // Nothing was written, which shows the pause comes before the request and that the cancel
    // ended the read there.
    QVERIFY(rig.peer.frames.isEmpty());
    QCOMPARE(rig.link.PacketTotal, 0);
    QCOMPARE(rig.link.ErrorTotal, 0);
    QVERIFY(rig.front.messages.isEmpty());
    // Cancel is reported as a status text, not as a failure message.
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Ακύρωση ενέργειας από χρήστη.")));
    // The next command starts afresh.
    {
        OperationFrame next(rig.link);
        QVERIFY(rig.link.ReadPanelBlock(kShortWaitMs, 10, QString(), kReadArea, 1, true));
    }
    // Only the fresh read's single frame was sent, so the second operation ran normally.
    QCOMPARE(rig.peer.frames.size(), 1);
}

void TestExchange::serialCancelAndAbortEndTheWait_data()
{
    QTest::addColumn<bool>("abort");
    QTest::newRow("cancel") << false;
    QTest::newRow("abort") << true;
}

void TestExchange::serialCancelAndAbortEndTheWait()
{
    QFETCH(bool, abort);
    SerialRig rig;
    // The request has already gone out when this fires. The 60000 ms wait below can only end early
    // because cancel or abort stops it.
    QTimer::singleShot(30, &rig.link, [&] { abort ? rig.link.requestAbort() : rig.link.requestCancel(); });
    QVERIFY(!rig.link.ReadPanelBlock(60000, 10, QString(), kReadArea, 1, true));
    // The one frame shows the request was sent and never retried after the stop.
    QCOMPARE(rig.peer.frames.size(), 1);
    QCOMPARE(rig.link.ErrorTotal, 0);
    QVERIFY(rig.front.messages.isEmpty());
    // Only cancel shows the cancel status text; abort ends the wait without it.
    QCOMPARE(rig.front.statusTexts.contains(QStringLiteral("Ακύρωση ενέργειας από χρήστη.")), !abort);
}

void TestExchange::serialWrite_data()
{
    QTest::addColumn<QList<QByteArray>>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("attempts");
    using L = QList<QByteArray>;
    QTest::newRow("acknowledged") << L {QByteArray(kAckFrame)} << true << 1;
    // A reply with line ends around it is still accepted, in one attempt.
    QTest::newRow("ack among other text") << L {QByteArray("\r\n(5A5A5A)\r\n")} << true << 1;
    // A data frame where an acknowledgement was expected costs one attempt, and the write is
    // retried.
    QTest::newRow("data instead of ack, then ack") << L {kData, QByteArray(kAckFrame)} << true << 2;
    // With no reply at all, the write is tried ten times and then reported.
    QTest::newRow("never acknowledged") << L {} << false << 10;
}

void TestExchange::serialWrite()
{
    QFETCH(QList<QByteArray>, script);
    QFETCH(bool, ok);
    QFETCH(int, attempts);
    SerialRig rig;
    rig.peer.script = script;
    // The preset value checks that writes leave ReceivedData untouched, whatever their outcome.
    rig.link.ReceivedData = "kept";
    const QStringList block = MakeRequest(QByteArray::fromHex("590112345678"));
    // The 30 ms wait keeps the ten unanswered attempts short.
    QCOMPARE(rig.link.WritePanelBlock(30, 20, QString(), block), ok);
    QCOMPARE(rig.peer.frames.size(), attempts);
    // Each attempt resends the same block.
    QCOMPARE(rig.peer.frames.count(RequestText(block).toLatin1()), attempts);  // every attempt writes the block
    // Every attempt before the last counts an error. For ten attempts that gives 9, and for a
    // single acknowledged write it gives 0.
    QCOMPARE(rig.link.ErrorTotal, attempts - 1);
    QCOMPARE(rig.front.messages.size(), ok ? 0 : 1);
    QCOMPARE(rig.link.ReceivedData, QByteArray("kept"));
}

// ---- the operation frame ----

void TestExchange::operationFrameFinishes_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("raise");
    QTest::newRow("connected") << true << false;
    QTest::newRow("link dropped") << false << false;
    QTest::newRow("error raised") << true << true;
}

void TestExchange::operationFrameFinishes()
{
    QFETCH(bool, connected);
    QFETCH(bool, raise);
    RecordingFront front;
    // The link has no transport. The case checks only what OperationFrame does at its start and
    // end.
    PanelLink link;
    link.setTiming(ShortLinkTiming());
    link.LinkConnected = connected;
    try {
        // The constructor marks the operation as running and switches to frame mode. Its
        // destructor undoes this even when an exception unwinds the scope.
        OperationFrame op(link);
        QVERIFY(op.started());
        QVERIFY(link.OperationInProgress);
        QCOMPARE(link.ReceiveMode, int(FrameMode));
        // The throw leaves the scope through stack unwinding, so the destructor's cleanup is
        // checked on that path as well.
        if (raise)
            throw std::runtime_error("database error");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(!link.OperationInProgress);
    // On finishing, progress is set to 100 and then reset to 0.
    QCOMPARE(front.progress, (QList<int> {100, 0}));
    // Commands are disabled at the start. They are enabled again at the end only if the link is
    // still connected.
    QList<QPair<bool, bool>> states {{false, false}};
    if (connected)
        states.append({true, false});
    QCOMPARE(front.commandStates, states);
    // The end of an operation restarts the status timer, once.
    QCOMPARE(front.calls, QStringList {"restartStatusTimer"});
}

void TestExchange::secondOperationRefusedDuringWait()
{
    SerialRig rig;
    rig.peer.onFrame = [&](const QByteArray &) {
        // The reply comes 40 ms after the request, so the read is still waiting when the timer
        // below fires at 20 ms.
        QTimer::singleShot(40, &rig.peer, [&] { rig.peer.send(kData); });
    };
    bool secondStarted = true;
    QTimer::singleShot(20, &rig.link, [&] {
        // This is built inside the first read's wait, from the event loop it runs. It is refused,
        // and its destructor must not undo the first operation.
        OperationFrame second(rig.link);  // a click on another Get while the first one waits
        secondStarted = second.started();
    });
    {
        OperationFrame first(rig.link);
        QVERIFY(first.started());
        QVERIFY(rig.link.ReadPanelBlock(1000, 10, QString(), kReadArea, 1, true));
    }
    // SerialRig never marks the link connected, so the first operation's end adds no command state
    // either.
    QVERIFY(!secondStarted);
    QCOMPARE(rig.front.commandStates.size(), 1);  // only the first operation disabled the commands
    // The refused frame does not restart the status timer; only the first frame's end does.
    QCOMPARE(rig.front.calls.count(QStringLiteral("restartStatusTimer")), 1);
    QVERIFY(!rig.link.OperationInProgress);
}

// ---- TCP client ----

namespace {
// The link as a TCP client of a peer that listens on loopback and replies one line per request.
struct TcpRig {
    RecordingFront front;
    TcpListenPeer peer;
    TcpClientTransport transport;
    PanelLink link;

    TcpRig()
    {
        link.setTiming(ShortLinkTiming());
        if (!peer.listen())
            qFatal("cannot listen");
        // The peer listens on a port the system chose, which serverPort reports.
        transport.connectToHost(QStringLiteral("127.0.0.1"), peer.server.serverPort());
        link.setTransport(&transport, LinkPath::TcpClient);
        // WaitUntil runs the event loop until both sides see the connection, for at most 5000 ms.
        link.WaitUntil([&] { return transport.isOpen() && peer.socket; }, 5000);
        // Set by hand, because no dial sequence runs here.
        link.LinkConnected = true;
    }
};
}  // namespace

void TestExchange::tcpClient_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<QList<QByteArray>>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("packets");
    QTest::addColumn<QList<QByteArray>>("sent");
    using L = QList<QByteArray>;
    const QByteArray area = frameOf("5601");
    const QByteArray next = frameOf("57");
    // The TCP peer replies in lines, so each scripted reply ends with CR LF.
    const QByteArray ack = QByteArray(kAckFrame) + "\r\n";
    const QByteArray data = kData + "\r\n";
    // Reads are of block 2, after block 1.
    QTest::newRow("read answered") << false << L {data, data} << true << 0 << 2 << L {area, next};
    QTest::newRow("read corrupt, area started again")
        << false << L {data, corrupted(kData) + "\r\n", data, data} << true << 1 << 3 << L {area, next, area, next};
    // Only block 1 is answered. Block 2 fails once, then four restarts of the area fail, giving
    // five attempts and five errors on this path.
    QTest::newRow("read five failures") << false << L {data} << false << 5 << 1 << L {area, next} + L(4, area);
    QTest::newRow("write acknowledged") << true << L {ack} << true << 0 << 1 << L {next};
    // Writes are retried with the same block, five times, never with the area's first request.
    QTest::newRow("write five failures") << true << L(5, data) << false << 5 << 0 << L(5, next);
}

void TestExchange::tcpClient()
{
    QFETCH(bool, write);
    QFETCH(QList<QByteArray>, script);
    QFETCH(bool, ok);
    QFETCH(int, errors);
    QFETCH(int, packets);
    QFETCH(QList<QByteArray>, sent);
    TcpRig rig;
    rig.peer.script = script;
    // Reads are of block 2, so block 1 is read first to allow continue mode.
    if (!write)
        QVERIFY(rig.link.ReadPanelBlock(10000, 30, QString(), kReadArea, 1, true));
    const bool result = write ? rig.link.WritePanelBlock(10000, 30, QString(), kReadNext)
                              : rig.link.ReadPanelBlock(10000, 30, QString(), kReadNext, 2, true);
    QCOMPARE(result, ok);
    QCOMPARE(rig.link.ErrorTotal, errors);
    QCOMPARE(rig.link.PacketTotal, packets);
    // The peer records lines as they arrive on its own socket, so the comparison is retried until
    // it matches or times out.
    QTRY_COMPARE(rig.peer.lines, sent);
    QCOMPARE(rig.front.messages.size(), ok ? 0 : 1);
    if (!ok)
        QCOMPARE(rig.front.calls, (QStringList {"stopStatusTimer", "startStatusTimer"}));
    // Bad or missing replies alone never call the DisconnectPanel hook on this path.
    QVERIFY(rig.link.hookCalls.isEmpty());
}

void TestExchange::tcpClientPeerHangsUp()
{
    TcpRig rig;
    // The peer closes the connection as soon as it receives the first line.
    rig.peer.onLine = [&](const QByteArray &) { rig.peer.hangUp(); };
    QVERIFY(!rig.link.ReadPanelBlock(10000, 30, QString(), kReadArea, 1, true));
    // A connection lost this way shows no message box; it calls DisconnectPanel and clears
    // LinkConnected instead.
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.link.hookCalls, QStringList {"DisconnectPanel"});
    QVERIFY(!rig.link.LinkConnected);
    QTRY_COMPARE(rig.front.progress, QList<int> {0});  // the progress-reset timer
    // With the connection gone, a further block does not even try.
    QVERIFY(!rig.link.ReadPanelBlock(10000, 30, QString(), kReadArea, 1, true));
    // Still one line: the second read failed without writing.
    QCOMPARE(rig.peer.lines.size(), 1);
}

void TestExchange::tcpClientDropsLateReply()
{
    TcpRig rig;
    const QByteArray first = frameOf("1111");
    const QByteArray second = frameOf("2222");
    bool lateSent = false;
    int n = 0;
    rig.peer.onLine = [&](const QByteArray &) {
        switch (++n) {
        case 1:  // answered only after the poll gave up
            // The delay is the time the poll spends waiting plus 100 ms, so the first answer
            // arrives only after the first attempt has given up.
            QTimer::singleShot(rig.link.timing().tcpPollPasses * rig.link.timing().tcpPollPassMs + 100, &rig.peer,
                               [&] {
                                   rig.peer.sendLine(first);
                                   lateSent = true;
                               });
            break;
        case 2:
            // The retry of block 1 is answered at once, with the same frame.
            rig.peer.sendLine(first);
            break;
        default:
            rig.peer.sendLine(second);
        }
    };
    QVERIFY(rig.link.ReadPanelBlock(10000, 30, QString(), kReadArea, 1, true));
    // ReceivedData holds the bytes of the first frame's eight hex characters after its opening
    // character.
    QCOMPARE(rig.link.ReceivedData, QByteArray::fromHex(first.mid(1, 8)));
    QVERIFY(rig.link.WaitUntil([&] { return lateSent; }, 5000));
    rig.link.PauseMs(50);  // the late reply arrives between the blocks
    QVERIFY(rig.link.ReadPanelBlock(10000, 40, QString(), kReadNext, 2, true));
    // Block 2 yields the second frame's data, not the late first frame, so the link dropped the
    // stale line that arrived between the blocks.
    QCOMPARE(rig.link.ReceivedData, QByteArray::fromHex(second.mid(1, 8)));
    // The one error is block 1's timed-out attempt. The dropped late line adds none.
    QCOMPARE(rig.link.ErrorTotal, 1);
}

// ---- call-back server ----

namespace {
// The link as the call-back server, with a peer that connects to it and replies one line per
// request.
struct ServerRig {
    RecordingFront front;
    CallbackServerTransport transport;
    TcpConnectPeer peer;
    PanelLink link;

    explicit ServerRig(const LinkTiming &timing = ShortLinkTiming())
    {
        link.setTiming(timing);
        // Port 0 lets the system choose the port; serverPort reports it to the peer.
        if (!transport.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen");
        link.setTransport(&transport, LinkPath::CallbackServer);
        peer.connectTo(transport.serverPort());
        // The link sees the peer once the transport has accepted it. This can take several event
        // loop passes.
        link.WaitUntil([&] { return link.ServerClientConnected; }, 5000);
        link.LinkConnected = true;
    }
};
}  // namespace

void TestExchange::serverRead_data()
{
    QTest::addColumn<QList<QByteArray>>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QList<QByteArray>>("sent");
    using L = QList<QByteArray>;
    const QByteArray area = frameOf("5601");
    const QByteArray next = frameOf("57");
    const QByteArray data = kData + "\r\n";
    // Block 2, after block 1.
    QTest::newRow("answered") << L {data, data} << true << 0 << L {area, next};
    QTest::newRow("bad reply, area started again")
        << L {data, corrupted(kData) + "\r\n", data, data} << true << 1 << L {area, next, area, next};
    // "(12)" is a line with the wrong shape. Five such replies end block 2 with the area's first
    // request sent four times.
    QTest::newRow("five bad replies") << L {data} + L(5, QByteArray("(12)\r\n")) << false << 5
                                      << L {area, next} + L(4, area);
}

void TestExchange::serverRead()
{
    QFETCH(QList<QByteArray>, script);
    QFETCH(bool, ok);
    QFETCH(int, errors);
    QFETCH(QList<QByteArray>, sent);
    ServerRig rig;
    rig.peer.script = script;
    // Block 1 first, so block 2 can be read in continue mode.
    QVERIFY(rig.link.ReadPanelBlock(10000, 50, QString(), kReadArea, 1, true));
    QCOMPARE(rig.link.ReadPanelBlock(10000, 50, QString(), kReadNext, 2, true), ok);
    QCOMPARE(rig.link.ErrorTotal, errors);
    QCOMPARE(rig.peer.lines, sent);
    QCOMPARE(rig.front.messages.size(), ok ? 0 : 1);
    // After the last failure the link is closed; the status timer is left stopped.
    QCOMPARE(rig.link.hookCalls, ok ? QStringList() : QStringList {"DisconnectPanel"});
    QCOMPARE(rig.front.calls, ok ? QStringList() : QStringList {"stopStatusTimer"});
}

void TestExchange::serverNoResendAfterEmptyReply()
{
    ServerRig rig;
    // The panel answers only after the first line read has timed out.
    rig.peer.onLine = [&](const QByteArray &) {
        // Scheduled to answer 200 ms after the first line read has timed out, so the reply arrives
        // during a later read.
        QTimer::singleShot(rig.link.timing().serverLineReadMs + 200, &rig.peer,
                           [&] { rig.peer.sendLine(kData); });
    };
    // Block 3 in continue mode with no block 1 before it. On this path the link keeps reading
    // after the timeout instead of failing.
    QVERIFY(rig.link.ReadPanelBlock(10000, 50, QString(), kReadNext, 3, true));
    // The request went out once, and the late reply was taken.
    QCOMPARE(rig.peer.lines.size(), 1);
    // The timed-out line read counts one error, even though the block succeeds.
    QCOMPARE(rig.link.ErrorTotal, 1);
    QCOMPARE(rig.link.PacketTotal, 1);
}

void TestExchange::serverWriteIsOneAttempt()
{
    ServerRig rig;
    // One bad reply makes the write fail with a single error and no message box.
    rig.peer.script = {"(12)\r\n"};
    QVERIFY(!rig.link.WritePanelBlock(10000, 50, QString(), kReadNext));
    QCOMPARE(rig.link.ErrorTotal, 1);
    QVERIFY(rig.front.messages.isEmpty());
    rig.peer.script = {QByteArray(kAckFrame) + "\r\n"};
    QVERIFY(rig.link.WritePanelBlock(10000, 50, QString(), kReadNext));
    // The successful write is the second line sent, so the failed one was not retried.
    QCOMPARE(rig.peer.lines.size(), 2);
    QCOMPARE(rig.link.PacketTotal, 1);
}

void TestExchange::serverCutsOffOverlongLine()
{
    ServerRig rig;
    int n = 0;
    rig.peer.onLine = [&](const QByteArray &) {
        // First a flood far longer than any frame, with no line end for a while.
        rig.peer.send(++n == 1 ? QByteArray(3 * kMaxLineChars, 'A') : kData + "\r\n");
    };
    // The server faces the internet: a peer that floods a line is dropped, and the block fails
    // instead of waiting for a reply that cannot come.
    QSignalSpy dropped(&rig.transport, &CallbackServerTransport::peerDropped);
    QVERIFY(!rig.link.ReadPanelBlock(10000, 50, QString(), kReadArea, 1, true));
    // The transport drops the peer once. The block then fails without a second request.
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(rig.peer.lines.size(), 1);
}

void TestExchange::serverAbortSendsEndOfConnection()
{
    ServerRig rig;
    QTimer::singleShot(30, &rig.link, [&] {
        rig.link.requestAbort();  // as the disconnect sequence does
        // Abort then cancel, in that order. The abort makes the server send its end-of-connection
        // frame.
        rig.link.requestCancel();
    });
    QVERIFY(!rig.link.ReadPanelBlock(10000, 50, QString(), kReadArea, 1, true));
    // The peer received the request and then kEndFrame. Both arrive asynchronously, hence the
    // retrying comparison.
    QTRY_COMPARE(rig.peer.lines, (QList<QByteArray> {RequestText(kReadArea).toLatin1(), kEndFrame}));
    QVERIFY(rig.front.messages.isEmpty());
    // After the abort, the server's exchange state is back to idle.
    QCOMPARE(rig.link.ServerExchangeState, int(ServerIdle));
}

void TestExchange::serverServesOnePanelAtATime()
{
    ServerRig rig;
    TcpConnectPeer second;
    second.connectTo(rig.transport.serverPort());
    // A second client is closed by the server while the first one stays connected.
    QTRY_COMPARE(second.client.state(), QAbstractSocket::UnconnectedState);  // turned away
    QVERIFY(rig.link.ServerClientConnected);
    rig.peer.script = {kData + "\r\n"};
    QVERIFY(rig.link.ReadPanelBlock(10000, 50, QString(), kReadArea, 1, true));
    // The read was served to the first peer; the turned-away client received nothing.
    QVERIFY(second.lines.isEmpty());
}

void TestExchange::serialPortSettings()
{
    SerialRig rig;
    QSerialPort &port = rig.transport.port();
    QCOMPARE(port.baudRate(), 9600);
    QCOMPARE(port.dataBits(), QSerialPort::Data8);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);
    QCOMPARE(port.flowControl(), QSerialPort::NoFlowControl);
    // The port's read buffer is capped at the transport's own size.
    QCOMPARE(port.readBufferSize(), SerialTransport::kBufferBytes);
    // A flood without any frame end is kept to a bounded buffer and ends by time-out.
    rig.peer.onFrame = [&](const QByteArray &) { rig.peer.send(QByteArray(3 * kMaxReceiveChars, '(')); };
    // A single attempt, so the case ends after one timeout.
    rig.link.RetryLimit = 1;
    QCOMPARE(rig.link.ReadPanelBlock(kShortWaitMs, 10, QString(), kReadArea, 1, false), false);
    // Kept text is held to at most kMaxReceiveChars, even though three times that was sent.
    QVERIFY(rig.link.LastReplyText.size() <= kMaxReceiveChars);
}

// Builds main with a QCoreApplication and no GUI. The included moc file supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
