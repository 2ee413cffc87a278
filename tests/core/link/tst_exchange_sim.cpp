// The exchange engine end to end against the simulated panel: over a real pseudo-terminal, as a
// TCP client of the panel's module, and as the call-back server the module connects to.

#include <QTest>

#include <memory>

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transports.h"
#include "panelsim/sim_endpoint.h"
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
};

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
    QTest::newRow("tcp panel hangs up") << t << "hangup@3" << false << 0 << 3 << 0 << 0 << disconnect;
    QTest::newRow("call-back clean") << c << QString() << true << 0 << 7 << 0 << 0 << none;
    QTest::newRow("call-back corrupt trailer, sent again")
        << c << "corrupt@2" << true << 1 << 9 << 0 << 0 << none;
    // A line read that times out is followed by reads only: the late reply is taken, nothing resent.
    QTest::newRow("call-back late reply, not resent") << c << "delay@3" << true << 1 << 7 << 0 << 0 << none;
    // A reply that never comes is never asked for again either.
    QTest::newRow("call-back dropped reply") << c << "drop@3" << false << 5 << 3 << 0 << 1 << disconnect;
    QTest::newRow("call-back panel hangs up") << c << "hangup@2" << false << 0 << 2 << 0 << 0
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
        QCOMPARE(rig.front.messages[0].text, PanelLink::failureText());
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

QTEST_GUILESS_MAIN(TestExchangeSim)
#include "tst_exchange_sim.moc"
