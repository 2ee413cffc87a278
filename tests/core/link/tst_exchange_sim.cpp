// The exchange engine end to end against the simulated panel: over a real pseudo-terminal, as a
// TCP client of the panel's module, and as the call-back server the module connects to.

#include <QTest>

#include <memory>

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transports.h"
#include "core/monitoring/event_log.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_monitor.h"
#include "panelsim/sim_panel.h"
#include "link_peers.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::sim;
using delvo::test::RecordingFront;
using delvo::test::ShortLinkTiming;

namespace {

enum class Path { Serial, Tcp, CallBack };

constexpr quint8 kCodesArea = 0x04;
constexpr int kCodesBlocks = 7;
constexpr int kTimeoutMs = 400;

QByteArray testImage()
{
    QByteArray image(kCodesBlocks * kBlockDataBytes, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

// The program's link on one path, with the simulated panel at the other end.
struct SimRig {
    RecordingFront front;
    SimPanel panel;
    PanelLink link;
    std::unique_ptr<SimEndpoint> endpoint;
    std::unique_ptr<Transport> transport;

    SimRig(Path path, const LinkTiming &timing = ShortLinkTiming())
    {
        link.setTiming(timing);
        panel.setArea(kCodesArea, testImage());
        SimFaultTiming faultTiming;
        faultTiming.delayMs = 50;
        faultTiming.echoGapMs = 20;
        faultTiming.splitGapMs = 20;
        panel.setFaultTiming(faultTiming);
        switch (path) {
        case Path::Serial: {
            auto pty = std::make_unique<PtyEndpoint>();
            QVERIFY(pty->open(nullptr));
            auto serial = std::make_unique<SerialTransport>();
            QVERIFY(serial->open(pty->devicePath(), 9600));
            link.setTransport(serial.get(), LinkPath::Serial);
            endpoint = std::move(pty);
            transport = std::move(serial);
            break;
        }
        case Path::Tcp: {
            auto module = std::make_unique<TcpListenEndpoint>();
            QVERIFY(module->listen(QHostAddress::LocalHost, 0, nullptr));
            auto client = std::make_unique<TcpClientTransport>();
            client->connectToHost(QStringLiteral("127.0.0.1"), module->port());
            link.setTransport(client.get(), LinkPath::TcpClient);
            TcpClientTransport *c = client.get();
            TcpListenEndpoint *m = module.get();
            QVERIFY(link.WaitUntil([c, m] { return c->isOpen() && m->isConnected(); }, 5000));
            endpoint = std::move(module);
            transport = std::move(client);
            break;
        }
        case Path::CallBack: {
            auto server = std::make_unique<CallbackServerTransport>();
            QVERIFY(server->listen(QHostAddress::LocalHost, 0));
            link.setTransport(server.get(), LinkPath::CallbackServer);
            auto module = std::make_unique<TcpConnectEndpoint>();
            module->connectTo(QStringLiteral("127.0.0.1"), server->serverPort());
            QVERIFY(link.WaitUntil([this] { return link.ServerClientConnected; }, 5000));
            endpoint = std::move(module);
            transport = std::move(server);
            break;
        }
        }
        Attach(endpoint.get(), &panel);
        link.LinkConnected = true;
        link.RetryLimit = timing.serialRetryLimit;
    }

    // A Get of the codes area as the programming pages run it: 0x56 then six 0x57, continue mode.
    bool readCodes(QByteArray *image = nullptr)
    {
        OperationFrame op(link);
        if (!op.started())
            return false;
        QByteArray collected;
        for (int block = 1; block <= kCodesBlocks; ++block) {
            const QStringList request = block == 1 ? MakeRequest(QByteArray::fromHex("5604"))
                                                   : MakeRequest(QByteArray::fromHex("57"));
            if (!link.ReadPanelBlock(kTimeoutMs, 10 * block, QStringLiteral("Λήψη κωδικών πίνακα..."), request,
                                     block, true))
                return false;
            collected += link.ReceivedData.left(kBlockDataBytes);
        }
        if (image)
            *image = collected;
        return true;
    }

    // A Send of the codes area: 0x58 then six 0x59 k.
    bool writeCodes(const QByteArray &image)
    {
        OperationFrame op(link);
        for (int block = 0; block < kCodesBlocks; ++block) {
            QByteArray payload = block == 0 ? QByteArray::fromHex("5804") : QByteArray::fromHex("59") + char(block);
            payload += image.mid(block * kBlockDataBytes, kBlockDataBytes);
            if (!link.WritePanelBlock(kTimeoutMs, 20 + 10 * block, QString(), MakeRequest(payload)))
                return false;
        }
        return true;
    }

    // The event download as the events page runs it; the rows read, complete or not.
    EventReadResult readEvents(Rows *rows)
    {
        return ReadPanelEvents(link, EventRange(), {{}, [rows](const Row &row) { rows->append(row); }});
    }
};

// Timings where a reply that does not come costs a few hundred milliseconds on every path.
LinkTiming QuickFaultTiming()
{
    LinkTiming t = ShortLinkTiming();
    t.programmingTimeoutMs = kTimeoutMs;
    t.serverLineReadMs = 300;
    return t;
}

// 65 events: six full blocks of ten, and a seventh with five and the end of the list.
constexpr int kEvents = 65;
constexpr int kEventBlocks = 7;

}  // namespace

class TestExchangeSim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void areaRead_data();
    void areaRead();
    void serialReadWithSpecifiedTimings();
    void tcpReadWithSpecifiedTimings();
    void callBackReadWithSpecifiedTimings();
    void cancelDuringWait_data();
    void cancelDuringWait();
    void secondOperationRefused();
    void areaWrite_data();
    void areaWrite();
    void stopBetweenBlocks_data();
    void stopBetweenBlocks();
    void lateReplyOfStoppedRequest_data();
    void lateReplyOfStoppedRequest();
    void eventDownloadSurvivesOneFault_data();
    void eventDownloadSurvivesOneFault();
    void randomFaults_data();
    void randomFaults();
};

void TestExchangeSim::areaRead_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("requests");  // frames the panel received
    QTest::addColumn<int>("repeats");   // of them "(555555)"
    QTest::addColumn<int>("messages");
    QTest::addColumn<QStringList>("hooks");
    const int s = int(Path::Serial), t = int(Path::Tcp), c = int(Path::CallBack);
    const QStringList none;
    const QStringList disconnect {QStringLiteral("DisconnectPanel")};
    QTest::newRow("serial clean") << s << QString() << true << 0 << 7 << 0 << 0 << none;
    // A failed later block starts the area again from its first request (blocks 1.. again).
    QTest::newRow("serial later block dropped") << s << "drop@3" << true << 1 << 10 << 0 << 0 << none;
    QTest::newRow("serial first block dropped") << s << "drop@1" << true << 1 << 8 << 0 << 0 << none;
    QTest::newRow("serial corrupt trailer") << s << "corrupt@5" << true << 1 << 12 << 0 << 0 << none;
    QTest::newRow("serial echoed requests") << s << "echo" << true << 0 << 7 << 0 << 0 << none;
    QTest::newRow("serial split replies") << s << "split" << true << 0 << 7 << 0 << 0 << none;
    QTest::newRow("serial ten failed attempts") << s << "drop@2-" << false << 9 << 11 << 0 << 1 << none;
    // A cable pulled half way: the port goes, the block is tried to the limit and reported once.
    QTest::newRow("serial panel hangs up") << s << "hangup@3" << false << 9 << 3 << 0 << 1 << none;
    QTest::newRow("tcp clean") << t << QString() << true << 0 << 7 << 0 << 0 << none;
    QTest::newRow("tcp later block dropped") << t << "drop@3" << true << 1 << 10 << 0 << 0 << none;
    QTest::newRow("tcp corrupt trailer") << t << "corrupt@2" << true << 1 << 9 << 0 << 0 << none;
    QTest::newRow("tcp five failed attempts") << t << "drop@4-" << false << 5 << 8 << 0 << 1 << none;
    // The module gone: no further attempt, and one message says the read did not complete.
    QTest::newRow("tcp panel hangs up") << t << "hangup@3" << false << 0 << 3 << 0 << 1 << disconnect;
    QTest::newRow("call-back clean") << c << QString() << true << 0 << 7 << 0 << 0 << none;
    QTest::newRow("call-back corrupt trailer, sent again")
        << c << "corrupt@2" << true << 1 << 9 << 0 << 0 << none;
    // A line read that times out is followed by reads only: the late reply is taken, nothing resent.
    QTest::newRow("call-back late reply, not resent") << c << "delay@3" << true << 1 << 7 << 0 << 0 << none;
    // A reply that never comes is never asked for again either.
    QTest::newRow("call-back dropped reply") << c << "drop@3" << false << 5 << 3 << 0 << 1 << disconnect;
    QTest::newRow("call-back panel hangs up") << c << "hangup@2" << false << 0 << 2 << 0 << 1
                                              << QStringList {"DisconnectPanel", "DisconnectPanel"};
}

void TestExchangeSim::areaRead()
{
    QFETCH(int, path);
    QFETCH(QString, fault);
    QFETCH(bool, ok);
    QFETCH(int, errors);
    QFETCH(int, requests);
    QFETCH(int, repeats);
    QFETCH(int, messages);
    QFETCH(QStringList, hooks);
    LinkTiming timing = ShortLinkTiming();
    const bool late = fault.startsWith(QLatin1String("delay"));
    if (late)
        timing.serverLineReadMs = 100;
    SimRig rig(Path(path), timing);
    if (late) {
        // The reply comes half way through the second line read.
        SimFaultTiming faultTiming = rig.panel.faultTiming();
        faultTiming.delayMs = 150;
        rig.panel.setFaultTiming(faultTiming);
    }
    if (!fault.isEmpty()) {
        const auto rule = ParseFaultRule(fault);
        QVERIFY(rule);
        rig.panel.addFault(*rule);
    }
    rig.link.PacketTotal = 100;
    QByteArray image;
    QCOMPARE(rig.readCodes(&image), ok);
    if (ok)
        QCOMPARE(image, testImage());
    QCOMPARE(rig.link.ErrorTotal, errors);
    QTRY_COMPARE(rig.panel.counters().requests, requests);
    QCOMPARE(rig.panel.counters().repeats, repeats);
    QCOMPARE(rig.front.messages.size(), messages);
    if (messages) {
        QCOMPARE(rig.front.messages[0].caption, PanelLink::failureCaption());
        QCOMPARE(rig.front.messages[0].text,
                 fault.startsWith(QLatin1String("hangup")) && path != int(Path::Serial) ? PanelLink::droppedText()
                                                                                       : PanelLink::failureText());
    }
    QCOMPARE(rig.link.hookCalls, hooks);
    // The status timer is always restarted at the end of the operation.
    QCOMPARE(rig.front.calls.last(), QStringLiteral("restartStatusTimer"));
    QVERIFY(!rig.link.OperationInProgress);
}

void TestExchangeSim::serialReadWithSpecifiedTimings()
{
    SimRig rig(Path::Serial, LinkTiming());
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("corrupt@4")));
    QByteArray image;
    QVERIFY(rig.readCodes(&image));
    QCOMPARE(image, testImage());
    QCOMPARE(rig.panel.counters().repeats, 0);
    QCOMPARE(rig.link.ErrorTotal, 1);
    QCOMPARE(rig.link.PacketTotal, kCodesBlocks + 3);  // blocks 1 to 3 were read again
}

void TestExchangeSim::tcpReadWithSpecifiedTimings()
{
    SimRig rig(Path::Tcp, LinkTiming());
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("split@2")));  // taken as far as it arrived
    QByteArray image;
    QVERIFY(rig.readCodes(&image));
    QCOMPARE(image, testImage());
    QVERIFY(rig.link.ErrorTotal >= 1);
}

void TestExchangeSim::callBackReadWithSpecifiedTimings()
{
    SimRig rig(Path::CallBack, LinkTiming());
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("split")));  // the line is read whole
    QByteArray image;
    QVERIFY(rig.readCodes(&image));
    QCOMPARE(image, testImage());
    QCOMPARE(rig.link.ErrorTotal, 0);
}

void TestExchangeSim::cancelDuringWait_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QStringList>("hooks");
    QTest::newRow("serial") << int(Path::Serial) << QStringList();
    QTest::newRow("tcp") << int(Path::Tcp) << QStringList {"DisconnectPanel"};
    QTest::newRow("call-back") << int(Path::CallBack) << QStringList();
}

void TestExchangeSim::cancelDuringWait()
{
    QFETCH(int, path);
    QFETCH(QStringList, hooks);
    LinkTiming timing = ShortLinkTiming();
    timing.tcpPollPasses = 500;
    timing.serverLineReadMs = 20000;
    SimRig rig(Path(path), timing);
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("drop@2")));
    // The user presses Cancel once the second block is under way.
    QObject::connect(&rig.panel, &SimPanel::logged, &rig.link, [&](const QString &line) {
        if (line.contains(QLatin1String("[drop]")))
            QTimer::singleShot(20, &rig.link, [&] { rig.link.requestCancel(); });
    });
    QVERIFY(!rig.readCodes());
    QCOMPARE(rig.panel.counters().requests, 2);
    QCOMPARE(rig.link.ErrorTotal, 0);
    QCOMPARE(rig.link.PacketTotal, 1);
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.link.hookCalls, hooks);
    if (path == int(Path::Serial))
        QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Ακύρωση ενέργειας από χρήστη.")));
}

void TestExchangeSim::secondOperationRefused()
{
    SimRig rig(Path::Serial);
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("delay@3")));
    int refused = 0;
    QObject::connect(&rig.panel, &SimPanel::logged, &rig.link, [&](const QString &line) {
        if (line.startsWith(QLatin1String("#3 ->")))
            QTimer::singleShot(10, &rig.link, [&] {
                OperationFrame second(rig.link);  // another Get clicked during the wait
                refused += second.started() ? 0 : 1;
            });
    });
    QVERIFY(rig.readCodes());
    QCOMPARE(refused, 1);
    QCOMPARE(rig.panel.counters().requests, kCodesBlocks);
    QCOMPARE(rig.front.commandStates, (QList<QPair<bool, bool>> {{false, false}, {true, false}}));
}

void TestExchangeSim::areaWrite_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("errors");
    QTest::newRow("serial") << int(Path::Serial) << "drop@2" << true << 1;
    QTest::newRow("tcp") << int(Path::Tcp) << "drop@2" << true << 1;
    QTest::newRow("call-back, one attempt only") << int(Path::CallBack) << "corrupt@2" << false << 1;
}

void TestExchangeSim::areaWrite()
{
    QFETCH(int, path);
    QFETCH(QString, fault);
    QFETCH(bool, ok);
    QFETCH(int, errors);
    SimRig rig {Path(path)};
    rig.panel.addFault(*ParseFaultRule(fault));
    QByteArray image(kCodesBlocks * kBlockDataBytes, '\x11');
    bool written = true;
    {
        OperationFrame op(rig.link);
        for (int block = 0; written && block < kCodesBlocks; ++block) {
            QByteArray payload = block == 0 ? QByteArray::fromHex("5804") : QByteArray::fromHex("59") + char(block);
            payload += image.mid(block * kBlockDataBytes, kBlockDataBytes);
            written = rig.link.WritePanelBlock(kTimeoutMs, 20 + 10 * block, QString(), MakeRequest(payload));
        }
    }
    QCOMPARE(written, ok);
    QCOMPARE(rig.link.ErrorTotal, errors);
    if (ok)
        QCOMPARE(rig.panel.area(kCodesArea), image);
    QVERIFY(rig.front.messages.isEmpty());
}

// A stop in the pause between two blocks (where the next wait used to forget a cancel): the read
// ends there on every path, nothing more is asked, nothing is counted as an error, no message
// (but for a lost line, told once); the next command is not stopped.
void TestExchangeSim::stopBetweenBlocks_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<int>("stop");
    for (const auto &[name, path] : {std::pair {"serial", Path::Serial}, std::pair {"tcp", Path::Tcp},
                                     std::pair {"call-back", Path::CallBack}}) {
        QTest::addRow("%s cancel", name) << int(path) << int(LinkStop::Cancel);
        QTest::addRow("%s disconnect", name) << int(path) << int(LinkStop::Disconnect);
        QTest::addRow("%s line lost", name) << int(path) << int(LinkStop::LineLost);
    }
}

void TestExchangeSim::stopBetweenBlocks()
{
    QFETCH(int, path);
    QFETCH(int, stop);
    LinkTiming timing = ShortLinkTiming();
    timing.blockPauseMs = LinkTiming().blockPauseMs;  // the pause the stop lands in on the serial path
    SimRig rig(Path(path), timing);
    // Once the panel has put its reply to the third request on the line.
    QObject::connect(&rig.panel, &SimPanel::idle, &rig.link, [&] {
        if (rig.panel.counters().requests != 3)
            return;
        QMetaObject::invokeMethod(&rig.link, [&] {
            if (stop == int(LinkStop::Cancel))
                rig.link.requestCancel();
            else if (stop == int(LinkStop::Disconnect))
                rig.link.requestDisconnect();
            else
                rig.link.lineDropped();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    QVERIFY(!rig.readCodes());
    QCOMPARE(rig.link.stopReason(), LinkStop(stop));
    QVERIFY(rig.panel.counters().requests <= 4);  // the fourth only if it had gone out already
    const int asked = rig.panel.counters().requests;
    QCOMPARE(rig.link.ErrorTotal, 0);
    QVERIFY(!rig.link.OperationInProgress);
    if (stop == int(LinkStop::LineLost)) {
        QCOMPARE(rig.front.messages.size(), 1);
        QCOMPARE(rig.front.messages[0].text, PanelLink::droppedText());
    } else {
        QVERIFY(rig.front.messages.isEmpty());
    }
    if (stop == int(LinkStop::Cancel))
        QCOMPARE(rig.front.statusTexts.last(), QStringLiteral("Ακύρωση ενέργειας από χρήστη."));
    // No later wait of the stopped command goes on: a block asked for now ends at once.
    QVERIFY(!rig.link.ReadPanelBlock(kTimeoutMs, 10, QString(), MakeRequest(QByteArray::fromHex("5604")), 1, false));
    QCOMPARE(rig.panel.counters().requests, asked);
    // A lost call-back line has sent its end of connection: the module is gone, nothing follows.
    if (path == int(Path::CallBack) && stop == int(LinkStop::LineLost))
        return;
    // The next command is not stopped (and on TCP a reply to a fourth request that went out
    // before the stop is not taken for its first block's).
    QByteArray image;
    QVERIFY(rig.readCodes(&image));
    QCOMPARE(image, testImage());
    QCOMPARE(rig.link.stopReason(), LinkStop::None);
}

// A stop while the panel is still working on its answer: the answer comes after the stop, and the
// next command, started at once, must not take it for the answer to its own first request.
void TestExchangeSim::lateReplyOfStoppedRequest_data()
{
    QTest::addColumn<int>("path");
    QTest::newRow("serial") << int(Path::Serial);
    QTest::newRow("tcp") << int(Path::Tcp);
    QTest::newRow("call-back") << int(Path::CallBack);
}

void TestExchangeSim::lateReplyOfStoppedRequest()
{
    QFETCH(int, path);
    LinkTiming timing = ShortLinkTiming();
    timing.tcpPollPasses = 200;  // a second before a TCP request is given up
    timing.serverLineReadMs = 1000;
    SimRig rig(Path(path), timing);
    SimFaultTiming slow;
    slow.delayMs = 300;
    rig.panel.setFaultTiming(slow);
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("delay@2")));
    // Cancel as soon as the panel has taken the second request and holds back its answer.
    QObject::connect(&rig.panel, &SimPanel::logged, &rig.link, [&](const QString &line) {
        if (line.startsWith(QLatin1String("#2 ->")))
            QMetaObject::invokeMethod(&rig.link, [&] { rig.link.requestCancel(); }, Qt::QueuedConnection);
    });
    QVERIFY(!rig.readCodes());
    QCOMPARE(rig.panel.counters().requests, 2);
    QByteArray image;
    QVERIFY(rig.readCodes(&image));
    QCOMPARE(image.toHex(), testImage().toHex());
    QCOMPARE(rig.panel.counters().requests, 2 + kCodesBlocks);
}

// An event download of seven blocks with one fault at any one request completes with exactly the
// panel's events: a later block read again starts the read from its first request.
void TestExchangeSim::eventDownloadSurvivesOneFault_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("fault");
    for (const auto &[name, path] : {std::pair {"serial", Path::Serial}, std::pair {"tcp", Path::Tcp},
                                     std::pair {"call-back", Path::CallBack}})
        for (const char *kind : {"drop", "garble", "corrupt"})
            for (int at = 1; at <= kEventBlocks; ++at)
                // The call-back server only waits on after a line read that timed out (a reply that
                // never comes is never asked for again): there a lost reply or request is final.
                if (path != Path::CallBack || QLatin1String(kind) == QLatin1String("corrupt"))
                QTest::addRow("%s %s@%d", name, kind, at) << int(path) << QStringLiteral("%1@%2").arg(kind).arg(at);
}

void TestExchangeSim::eventDownloadSurvivesOneFault()
{
    QFETCH(int, path);
    QFETCH(QString, fault);
    SimRig rig(Path(path), QuickFaultTiming());
    rig.panel.monitor().generateEvents(kEvents);
    // What the panel holds, read without a fault first.
    Rows expected;
    QCOMPARE(rig.readEvents(&expected), EventReadResult::Complete);
    QCOMPARE(expected.size(), kEvents);
    QCOMPARE(rig.panel.counters().requests, kEventBlocks);
    QCOMPARE(expected.last().value(QStringLiteral("SERIAL")).toInt(), kEvents);
    SimFaultRule rule = *ParseFaultRule(fault);
    rule.first = rule.last = rule.first + kEventBlocks;
    rig.panel.addFault(rule);
    Rows rows;
    QCOMPARE(rig.readEvents(&rows), EventReadResult::Complete);
    QCOMPARE(rows, expected);
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(rig.link.ErrorTotal >= 1);
}

// Random faults of every kind on every request, for a table of seeds: a Get, a Send and an event
// download each either give exactly the panel's bytes or fail cleanly (a Get gives nothing, a Send
// leaves each block as it was or as sent, an event download keeps a first part of the events).
void TestExchangeSim::randomFaults_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<int>("seed");
    for (const auto &[name, path] : {std::pair {"serial", Path::Serial}, std::pair {"tcp", Path::Tcp},
                                     std::pair {"call-back", Path::CallBack}})
        for (int seed = 1; seed <= 8; ++seed)
            QTest::addRow("%s seed %d", name, seed) << int(path) << seed;
}

void TestExchangeSim::randomFaults()
{
    QFETCH(int, path);
    QFETCH(int, seed);
    SimRig rig(Path(path), QuickFaultTiming());
    rig.panel.monitor().generateEvents(kEvents);
    Rows expected;
    QCOMPARE(rig.readEvents(&expected), EventReadResult::Complete);

    SimRandomFaults random;
    random.enabled = true;
    random.seed = quint32(seed);
    random.percent = 15;
    // Every fault of the line; the repeat fault is a panel storing the wrong block, not a link fault.
    random.faults = AllFaults();
    random.faults.removeAll(SimFault::Repeat);
    random.faults.removeAll(SimFault::HangUp);  // a line gone is its own case (stopBetweenBlocks)
    if (path != int(Path::Serial))
        random.faults.removeAll(SimFault::Echo);  // a cable's echo; a module does not echo its lines
    rig.panel.setRandomFaults(random);

    QByteArray image;
    if (rig.readCodes(&image))
        QCOMPARE(image, testImage());
    else
        QVERIFY(image.isEmpty());

    QByteArray sent(kCodesBlocks * kBlockDataBytes, '\0');
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char((i * 13 + seed) & 0xFF);
    const QByteArray before = rig.panel.area(kCodesArea);
    const bool written = rig.writeCodes(sent);
    const QByteArray after = rig.panel.area(kCodesArea);
    if (written) {
        QCOMPARE(after, sent);
    } else {
        for (int b = 0; b < kCodesBlocks; ++b) {
            const QByteArray block = after.mid(b * kBlockDataBytes, kBlockDataBytes);
            QVERIFY2(block == before.mid(b * kBlockDataBytes, kBlockDataBytes)
                         || block == sent.mid(b * kBlockDataBytes, kBlockDataBytes),
                     qPrintable(QStringLiteral("block %1 neither as it was nor as sent").arg(b)));
        }
    }

    Rows rows;
    if (rig.readEvents(&rows) == EventReadResult::Complete)
        QCOMPARE(rows, expected);
    else
        QCOMPARE(rows, expected.mid(0, rows.size()));
    QVERIFY(!rig.link.OperationInProgress);
}

QTEST_GUILESS_MAIN(TestExchangeSim)
#include "tst_exchange_sim.moc"
