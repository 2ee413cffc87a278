// The TCP/IP ways of connecting, over loopback against the simulated panel: a module with a fixed
// address by IP and by host name, a module that connects back after the SMS, Ακύρωση before it
// does, and the call-back server's limits (a second peer refused, an over-long line and a silent
// peer dropped while the server listens on). The external-address services are stand-ins on
// loopback.

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/areas/access.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/external_address.h"
#include "core/link/frame.h"
#include "core/link/transports.h"
#include "panelsim/sim_endpoint.h"
#include "support/link_timing.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// The recording front with the call-back dialogs: what they showed, and a hook for each.
class CallbackFront : public RecordingFront {
public:
    void showCallbackSms(const QString &smsText, const QString &phone) override
    {
        sms.append(smsText + QLatin1Char('|') + phone);
        if (onSms)
            onSms();
    }
    void showAddressError(const QString &exampleLine) override { addressErrors.append(exampleLine); }
    void beginCallbackWait(const std::function<void()> &cancel) override
    {
        ++waits;
        waitCancel = cancel;
        if (onWait)
            onWait();
    }
    void endCallbackWait() override { ++waitsEnded; }

    QStringList sms;
    QStringList addressErrors;
    int waits = 0;
    int waitsEnded = 0;
    std::function<void()> waitCancel;
    std::function<void()> onSms;
    std::function<void()> onWait;
};

TcpLimits ShortTcpLimits()
{
    TcpLimits l;
    l.connectTimeoutMs = 5000;
    l.lookupTimeoutMs = 5000;
    l.webRequestTimeoutMs = 5000;
    l.idleTimeoutMs = 150;          // a silent stranger
    l.codeExchangeLimitMs = 5000;
    l.endPauseMs = 5;
    l.closeServerMs = 5;
    return l;
}

// A link, its connection manager with the simulated panel's codes, and the panel.
struct TcpRig {
    CallbackFront front;
    PanelLink link;
    ConnectionManager manager{link};
    sim::SimPanel panel;

    TcpRig()
    {
        link.setTiming(ShortConnectTiming());
        manager.setTcpLimits(ShortTcpLimits());
        manager.accessCodes = [] { return AccessCodes{"1111", "1234", "4321"}; };  // call-back code: not sent on TCP
        LinkSettings &s = manager.modem().settings;
        s.connectionKind = TcpConnection;
    }
    // A module with a changing address, asked by SMS from a mobile phone; the server takes any
    // free port (the test learns it from the server) and the external address is given.
    void changingAddress()
    {
        LinkSettings &s = manager.modem().settings;
        s.tcpKind = 1;
        s.smsTrigger = 1;
        s.dynamicIPPhone = "6900000000";
        s.dynamicIPPort = "0";
        manager.externalAddress = "203.0.113.9";
    }
    QStringList requestsOfPanel() const
    {
        QStringList r;
        for (const QString &line : panel.log())
            if (line.contains(QLatin1String(" <- ")))
                r.append(line.section(QStringLiteral(" <- "), 1));
        return r;
    }
};

// A panel image of the access area, read and written over TCP.
const QByteArray kAccessImage = QByteArray::fromHex("1111001234000F0F000108");

void getAndSendOverTheLink(TcpRig &rig)
{
    rig.panel.setArea(kAccessArea, kAccessImage);
    Row row;
    QVERIFY(GetAccessArea(rig.link, row));
    QCOMPARE(row.value("RINGS").toInt(), 8);
    AccessValues values = AccessValuesOf(row);
    values.rings = 3;
    QVERIFY(SendAccessArea(rig.link, values));
    QCOMPARE(rig.panel.area(kAccessArea).toHex(), QByteArray("1111001234000f0f000103"));
}

// The panel holds its reply to the next request (a read of the access area) back for delayMs;
// `press` runs as soon as the program's event loop runs after the request arrived. The flag turns
// true when the reply would have come.
const bool &delayNextReply(TcpRig &rig, int delayMs, std::function<void()> press)
{
    rig.panel.setArea(kAccessArea, kAccessImage);
    sim::SimFaultTiming faultTiming;
    faultTiming.delayMs = delayMs;
    rig.panel.setFaultTiming(faultTiming);
    const int request = rig.panel.counters().requests + 1;
    rig.panel.addFault({sim::SimFault::Delay, request, request});
    auto *due = new bool(false);
    QObject::connect(&rig.link, &QObject::destroyed, [due] { delete due; });
    QObject::connect(&rig.panel, &sim::SimPanel::logged, &rig.link, [&rig, due, delayMs, request, press](const QString &line) {
        if (!line.startsWith(QStringLiteral("#%1 <-").arg(request)))
            return;
        QTimer::singleShot(delayMs, &rig.link, [due] { *due = true; });
        QMetaObject::invokeMethod(&rig.link, press, Qt::QueuedConnection);
    });
    return *due;
}

// One HTTP stand-in service on loopback: answers every request with status and body, counting them.
class StandInService : public QObject {
public:
    StandInService(int status, QByteArray body) : m_status(status), m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    path = QString::fromLatin1(m_request.split(' ').value(1));
                    m_request.clear();
                    s->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Length: "
                             + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requests = 0;
    QString path;

private:
    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
    QByteArray m_request;
};

// A loopback port nobody listens on.
QString deadUrl()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

}  // namespace

class TestTcpConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedAddress_data();
    void fixedAddress();
    void fixedAddressErrors_data();
    void fixedAddressErrors();
    void callBackAfterTheSms();
    void cancelBeforeThePanelConnects();
    void secondPeerRefusedWhileOneIsConnected();
    void overLongLineAndSilentPeerDropped();
    void garbageStreamingPeerDropped();
    void wrongModuleDroppedWithReason_data();
    void wrongModuleDroppedWithReason();
    void disconnectDuringClientPoll();
    void cancelDuringCallBackHandOver();
    void disconnectWithModuleKeepingItsSocket();
    void addressRules_data();
    void addressRules();
    void discoveryAgainstStandIns();
};

void TestTcpConnection::fixedAddress_data()
{
    QTest::addColumn<bool>("byIp");
    QTest::newRow("by IP") << true;
    QTest::newRow("by host name") << false;
}

void TestTcpConnection::fixedAddress()
{
    QFETCH(bool, byIp);
    TcpRig rig;
    sim::TcpListenEndpoint module;
    QString error;
    QVERIFY2(module.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    sim::Attach(&module, &rig.panel);
    LinkSettings &s = rig.manager.modem().settings;
    s.tcpKind = 0;
    s.addressKind = byIp ? 1 : 0;
    s.panelIP[0] = "127";
    s.panelIP[1] = "0";
    s.panelIP[2] = "0";
    s.panelIP[3] = "1";
    s.panelAddress = byIp ? QString() : QStringLiteral("localhost");
    s.panelPort = QString::number(module.port());
    QVERIFY(rig.manager.ConnectByTcp());
    QVERIFY(rig.link.LinkConnected);
    QVERIFY(rig.manager.isOnLine());
    QCOMPARE(rig.manager.PanelModel, int(Kestra32Model));
    QVERIFY(rig.front.notifications.contains(QStringLiteral("Επιτυχής σύνδεση|Πραγματοποιήθηκε επιτυχής σύνδεση μέσω GPRS.")));
    // The code exchange went as one line, with 0x50 although a call-back code is there.
    QVERIFY2(rig.requestsOfPanel().value(0).startsWith(QStringLiteral("(501234")), qPrintable(rig.panel.log().join('\n')));
    getAndSendOverTheLink(rig);
    QVERIFY(rig.front.messages.isEmpty());
    QSignalSpy ended(&rig.panel, &sim::SimPanel::connectionEnded);
    rig.manager.btnDisconnectClick();
    QVERIFY(ended.count() == 1 || ended.wait(5000));
    QVERIFY(!rig.link.LinkConnected);
    QVERIFY(!rig.manager.tcpClient().isOpen());
}

void TestTcpConnection::fixedAddressErrors_data()
{
    QTest::addColumn<int>("addressKind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("ip3");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("an IP box empty") << 1 << "" << "" << "4000" << "Σφάλμα IP" << "Μη έγκυρη IP.";
    QTest::newRow("no address") << 0 << " " << "127" << "4000" << "Σφάλμα διεύθυνσης" << "Μη έγκυρη διέυθυνση.";
    QTest::newRow("no port") << 0 << "localhost" << "127" << "" << "Απουσία θύρας" << "Δεν υπάρχει θύρα σύνδεσης.";
    QTest::newRow("name not found") << 0 << "no-such-module.invalid" << "127" << "4000" << "Σφάλμα διεύθυνσης"
                                    << "Δεν στάθηκε δυνατόν να βρεθεί η διεύθυνση που εισάγατε.";
    QTest::newRow("nobody listens") << 1 << "" << "127" << "dead" << "Αποτυχία σύνδεσης"
                                    << "Δεν στάθηκε δυνατόν να επιτευχθεί σύνδεση με τον πίνακα.";
}

void TestTcpConnection::fixedAddressErrors()
{
    QFETCH(int, addressKind);
    QFETCH(QString, address);
    QFETCH(QString, ip3);
    QFETCH(QString, port);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    TcpRig rig;
    LinkSettings &s = rig.manager.modem().settings;
    s.tcpKind = 0;
    s.addressKind = addressKind;
    s.panelAddress = address;
    s.panelIP[0] = ip3;
    s.panelIP[1] = "0";
    s.panelIP[2] = "0";
    s.panelIP[3] = "1";
    if (port == QLatin1String("dead")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = QString::number(closed.serverPort());
    }
    s.panelPort = port;
    QVERIFY(!rig.manager.ConnectByTcp());
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages.first().caption, caption);
    QCOMPARE(rig.front.messages.first().text, text);
    QVERIFY(!rig.link.LinkConnected);
    QVERIFY(!rig.link.OperationInProgress);
}

void TestTcpConnection::callBackAfterTheSms()
{
    TcpRig rig;
    rig.changingAddress();
    sim::TcpConnectEndpoint module;
    sim::Attach(&module, &rig.panel);
    // The panel connects back once the SMS has been "sent".
    rig.front.onSms = [&] { module.connectTo(QStringLiteral("127.0.0.1"), rig.manager.callbackServer().serverPort()); };
    QVERIFY(rig.manager.ConnectByTcp());
    QCOMPARE(rig.front.sms, QStringList{QStringLiteral("IP:203.0.113.9:0|6900000000")});
    QCOMPARE(rig.manager.CallbackSmsText, QStringLiteral("IP:203.0.113.9:0"));
    QCOMPARE(rig.front.waits, 1);
    QCOMPARE(rig.front.waitsEnded, 1);
    QVERIFY(rig.manager.callbackServer().panelAccepted());
    QVERIFY(rig.link.LinkConnected);
    getAndSendOverTheLink(rig);
    QVERIFY(rig.front.messages.isEmpty());
    QSignalSpy ended(&rig.panel, &sim::SimPanel::connectionEnded);
    rig.manager.btnDisconnectClick();
    QVERIFY(ended.count() == 1 || ended.wait(5000));
    QTRY_VERIFY(!rig.manager.callbackServer().isListening());
    QVERIFY(!rig.link.LinkConnected);
}

void TestTcpConnection::cancelBeforeThePanelConnects()
{
    TcpRig rig;
    rig.changingAddress();
    rig.front.onWait = [&] { QMetaObject::invokeMethod(&rig.manager, [&] { rig.front.waitCancel(); }, Qt::QueuedConnection); };
    QVERIFY(!rig.manager.ConnectByTcp());
    QCOMPARE(rig.front.waitsEnded, 1);
    QVERIFY(!rig.manager.callbackServer().isListening());
    QVERIFY(!rig.link.LinkConnected);
    QVERIFY(!rig.link.OperationInProgress);
    QVERIFY(rig.front.messages.isEmpty());
}

void TestTcpConnection::secondPeerRefusedWhileOneIsConnected()
{
    TcpRig rig;
    rig.changingAddress();
    sim::TcpConnectEndpoint module;
    sim::Attach(&module, &rig.panel);
    rig.front.onSms = [&] { module.connectTo(QStringLiteral("127.0.0.1"), rig.manager.callbackServer().serverPort()); };
    QVERIFY(rig.manager.ConnectByTcp());
    QTcpSocket intruder;
    QSignalSpy gone(&intruder, &QTcpSocket::disconnected);
    intruder.connectToHost(QHostAddress::LocalHost, rig.manager.callbackServer().serverPort());
    QVERIFY(gone.wait(5000));
    QCOMPARE(rig.manager.callbackServer().peersRefused(), 1);
    // The panel's connection goes on.
    getAndSendOverTheLink(rig);
    QVERIFY(rig.link.LinkConnected);
    rig.manager.btnDisconnectClick();
}

void TestTcpConnection::overLongLineAndSilentPeerDropped()
{
    TcpRig rig;
    rig.changingAddress();
    sim::TcpConnectEndpoint module;
    sim::Attach(&module, &rig.panel);
    QTcpSocket flooder;
    QTcpSocket silent;
    QStringList reasons;
    const quint16 *port = nullptr;
    quint16 serverPort = 0;
    port = &serverPort;
    // First a peer that sends a line longer than any frame, then one that says nothing, then the
    // panel: each next one comes when the server has dropped the one before.
    rig.front.onSms = [&] {
        serverPort = rig.manager.callbackServer().serverPort();
        flooder.connectToHost(QHostAddress::LocalHost, *port);
        flooder.write(QByteArray(ShortTcpLimits().maxLineChars + 10, 'A'));
    };
    connect(&rig.manager, &ConnectionManager::callbackPeerDropped, this, [&](const QString &reason) {
        reasons.append(reason);
        if (reasons.size() == 1)
            silent.connectToHost(QHostAddress::LocalHost, *port);
        else if (reasons.size() == 2)
            module.connectTo(QStringLiteral("127.0.0.1"), *port);
    });
    QVERIFY(rig.manager.ConnectByTcp());
    QCOMPARE(reasons.size(), 2);
    QVERIFY2(reasons.at(0).contains(QLatin1String("line")), qPrintable(reasons.at(0)));
    QVERIFY2(reasons.at(1).contains(QLatin1String("silent")), qPrintable(reasons.at(1)));
    QCOMPARE(rig.manager.callbackServer().strangersLost(), 2);
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(rig.link.LinkConnected);
    getAndSendOverTheLink(rig);
    rig.manager.btnDisconnectClick();
}

// A peer that streams random frames, some of them well formed, at the listening port: its answers
// to the code exchange make no panel of it, so it is dropped and the real module is then served.
void TestTcpConnection::garbageStreamingPeerDropped()
{
    TcpRig rig;
    rig.changingAddress();
    sim::TcpConnectEndpoint module;
    sim::Attach(&module, &rig.panel);
    QTcpSocket streamer;
    QTimer stream;
    QRandomGenerator random(34);
    QObject::connect(&stream, &QTimer::timeout, &streamer, [&] {
        QByteArray payload(1 + random.bounded(20), '\0');
        for (char &b : payload)
            b = char(random.bounded(256));
        QByteArray line = random.bounded(2) ? RequestText(MakeRequest(payload)).toLatin1()
                                            : "(" + payload.toHex().toUpper() + ")";
        streamer.write(line + "\r\n");
    });
    QStringList reasons;
    rig.front.onSms = [&] {
        streamer.connectToHost(QHostAddress::LocalHost, rig.manager.callbackServer().serverPort());
        stream.start(2);
    };
    connect(&rig.manager, &ConnectionManager::callbackPeerDropped, this, [&](const QString &reason) {
        reasons.append(reason);
        stream.stop();
        module.connectTo(QStringLiteral("127.0.0.1"), rig.manager.callbackServer().serverPort());
    });
    QVERIFY(rig.manager.ConnectByTcp());
    QCOMPARE(reasons.size(), 1);
    QCOMPARE(rig.manager.callbackServer().strangersLost(), 1);
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(rig.manager.callbackServer().panelAccepted());
    QVERIFY(rig.link.LinkConnected);
    getAndSendOverTheLink(rig);
    rig.manager.btnDisconnectClick();
}

// Another customer's module (or this one with changed codes) that connects back first is dropped,
// and the status line says why while the server waits on for the right one.
void TestTcpConnection::wrongModuleDroppedWithReason_data()
{
    QTest::addColumn<int>("panelCode");
    QTest::addColumn<int>("accessCode");
    QTest::addColumn<QString>("status");
    QTest::newRow("wrong panel code") << 0x2222 << 0x1234
                                      << "Απορρίφθηκε σύνδεση (λάθος κωδικός πίνακα). Αναμονή για σύνδεση...";
    QTest::newRow("access refused") << 0x1111 << 0x5678
                                    << "Απορρίφθηκε σύνδεση (δεν δόθηκε πρόσβαση με τον κωδικό πρόσβασης του "
                                       "πελάτη). Αναμονή για σύνδεση...";
}

void TestTcpConnection::wrongModuleDroppedWithReason()
{
    QFETCH(int, panelCode);
    QFETCH(int, accessCode);
    QFETCH(QString, status);
    TcpRig rig;
    rig.changingAddress();
    sim::SimPanel otherPanel;
    otherPanel.setPanelCode(quint16(panelCode));
    otherPanel.setAccessCode(quint16(accessCode));
    sim::TcpConnectEndpoint otherModule;
    sim::Attach(&otherModule, &otherPanel);
    sim::TcpConnectEndpoint module;
    sim::Attach(&module, &rig.panel);
    rig.front.onSms = [&] { otherModule.connectTo(QStringLiteral("127.0.0.1"), rig.manager.callbackServer().serverPort()); };
    connect(&rig.manager, &ConnectionManager::callbackPeerDropped, this, [&] {
        module.connectTo(QStringLiteral("127.0.0.1"), rig.manager.callbackServer().serverPort());
    });
    QVERIFY(rig.manager.ConnectByTcp());
    QVERIFY2(rig.front.statusTexts.contains(status), qPrintable(rig.front.statusTexts.join(QLatin1Char('|'))));
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(rig.link.LinkConnected);
    rig.manager.btnDisconnectClick();
}

// Disconnect while the client polls for a reply the module delays: the Get ends at once (before the
// reply would have come), without a message, and a new connection works.
void TestTcpConnection::disconnectDuringClientPoll()
{
    TcpRig rig;
    sim::TcpListenEndpoint module;
    QVERIFY(module.listen(QHostAddress::LocalHost, 0, nullptr));
    sim::Attach(&module, &rig.panel);
    LinkSettings &s = rig.manager.modem().settings;
    s.tcpKind = 0;
    s.addressKind = 1;
    s.panelIP[0] = "127";
    s.panelIP[1] = "0";
    s.panelIP[2] = "0";
    s.panelIP[3] = "1";
    s.panelPort = QString::number(module.port());
    QVERIFY(rig.manager.ConnectByTcp());
    constexpr int kDelayMs = 3000;  // within the client's poll of 500 x 10 ms
    const bool &replyTime = delayNextReply(rig, kDelayMs, [&] { rig.manager.btnDisconnectClick(); });
    Row row;
    QVERIFY(!GetAccessArea(rig.link, row));
    QVERIFY(!replyTime);
    QVERIFY(row.isEmpty());
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(!rig.link.OperationInProgress);
    QVERIFY(!rig.link.LinkConnected);
    QVERIFY(!rig.manager.tcpClient().isOpen());
    QCOMPARE(rig.front.commandStates.last(), qMakePair(false, true));
    rig.panel.clearFaults();
    QTRY_VERIFY(!module.isConnected());  // the module serves one connection at a time
    QVERIFY(rig.manager.ConnectByTcp());
    getAndSendOverTheLink(rig);
    rig.manager.btnDisconnectClick();
}

// Cancel while the call-back server waits for the module's reply line: the Get ends at once, the
// connection stays, and the next Get works.
void TestTcpConnection::cancelDuringCallBackHandOver()
{
    TcpRig rig;
    rig.changingAddress();
    sim::TcpConnectEndpoint module;
    sim::Attach(&module, &rig.panel);
    rig.front.onSms = [&] { module.connectTo(QStringLiteral("127.0.0.1"), rig.manager.callbackServer().serverPort()); };
    QVERIFY(rig.manager.ConnectByTcp());
    constexpr int kDelayMs = 3000;  // within the server's line read of 20 s
    const bool &replyTime = delayNextReply(rig, kDelayMs, [&] { rig.link.requestCancel(); });
    Row row;
    QVERIFY(!GetAccessArea(rig.link, row));
    QVERIFY(!replyTime);
    QVERIFY(row.isEmpty());
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(!rig.link.OperationInProgress);
    QCOMPARE(rig.link.ErrorTotal, 0);
    QCOMPARE(rig.front.statusTexts.last(), QStringLiteral("Ακύρωση ενέργειας από χρήστη."));
    QVERIFY(rig.link.LinkConnected);
    // The late reply is let by before the next Get.
    QTRY_VERIFY_WITH_TIMEOUT(rig.link.ServerReplyReady, 2 * kDelayMs);
    getAndSendOverTheLink(rig);
    rig.manager.btnDisconnectClick();
}

// A module that passes the code exchange, then neither answers nor closes its socket, not even after
// the end-of-connection line: Disconnect still ends the Get at once, and the server lets it go.
void TestTcpConnection::disconnectWithModuleKeepingItsSocket()
{
    TcpRig rig;
    rig.changingAddress();
    QTcpSocket mute;
    QList<QByteArray> heard;
    QObject::connect(&mute, &QTcpSocket::readyRead, &mute, [&] {
        while (mute.canReadLine()) {
            const QByteArray line = mute.readLine().trimmed();
            heard.append(line);
            if (line.startsWith("(50"))  // access granted, panel code 1111, firmware 7.0, Kestra32
                mute.write(RequestText(MakeRequest(QByteArray::fromHex("52111100000f03157020")))
                               .toLatin1() + "\r\n");
            else if (!line.startsWith("(5F"))
                QMetaObject::invokeMethod(&rig.manager, [&] { rig.manager.btnDisconnectClick(); }, Qt::QueuedConnection);
        }
    });
    rig.front.onSms = [&] { mute.connectToHost(QHostAddress::LocalHost, rig.manager.callbackServer().serverPort()); };
    QVERIFY(rig.manager.ConnectByTcp());
    QVERIFY(rig.link.LinkConnected);
    Row row;
    QVERIFY(!GetAccessArea(rig.link, row));
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(!rig.link.OperationInProgress);
    QVERIFY(!rig.link.LinkConnected);
    QCOMPARE(rig.front.commandStates.last(), qMakePair(false, true));
    QTRY_VERIFY(heard.contains(QByteArray(kEndFrame)));
    QTRY_VERIFY(!rig.manager.callbackServer().isListening());
    QTRY_COMPARE(mute.state(), QAbstractSocket::UnconnectedState);
    // A new connection, now with the real module.
    sim::TcpConnectEndpoint module;
    sim::Attach(&module, &rig.panel);
    rig.front.onSms = [&] { module.connectTo(QStringLiteral("127.0.0.1"), rig.manager.callbackServer().serverPort()); };
    QVERIFY(rig.manager.ConnectByTcp());
    getAndSendOverTheLink(rig);
    rig.manager.btnDisconnectClick();
}

void TestTcpConnection::addressRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("address");  // empty: none
    QTest::newRow("last line") << 0 << QByteArray("203.0.113.7") << "203.0.113.7";
    QTest::newRow("last line with line ends") << 0 << QByteArray("hello\r\n198.51.100.1\r\n") << "198.51.100.1";
    QTest::newRow("not an address") << 0 << QByteArray("<html>busy</html>") << "";
    QTest::newRow("octet above 255") << 0 << QByteArray("10.0.0.256") << "";
    QTest::newRow("an IPv6 address") << 0 << QByteArray("2001:db8::1") << "";
    QTest::newRow("markers") << 1
                             << QByteArray("<html><head><title>Current IP Check</title></head><body>Current IP Address: "
                                           "192.0.2.44</body></html>")
                             << "192.0.2.44";
    QTest::newRow("marker missing") << 1 << QByteArray("<body>192.0.2.44</body>") << "";
    QTest::newRow("end marker missing") << 1 << QByteArray("Current IP Address: 192.0.2.44") << "";
}

void TestTcpConnection::addressRules()
{
    QFETCH(int, rule);
    QFETCH(QByteArray, body);
    QFETCH(QString, address);
    QCOMPARE(AddressFromReply(rule == 0 ? AddressRule::LastLine : AddressRule::CurrentIpAddress, body).value_or(QString()),
             address);
}

void TestTcpConnection::discoveryAgainstStandIns()
{
    PanelLink link;
    const auto wait = [&link](const std::function<bool()> &done, int ms) { return link.WaitUntil(done, ms); };
    const TcpLimits limits = ShortTcpLimits();
    QCOMPARE(AddressRuleOf(0), AddressRule::LastLine);
    QCOMPARE(AddressRuleOf(1), AddressRule::CurrentIpAddress);
    QCOMPARE(AddressRuleOf(2), AddressRule::LastLine);
    {
        // The first answers: it alone decides.
        StandInService one(200, "203.0.113.7\n"), two(200, "x");
        QCOMPARE(DiscoverExternalIP({one.url(), two.url()}, limits, wait).value_or(QString()), QStringLiteral("203.0.113.7"));
        QCOMPARE(two.requests, 0);
    }
    {
        // A first service that is down or answers 404 is passed over; the second's markers decide.
        StandInService missing(404, "no"), two(200, "<body>Current IP Address: 198.51.100.2</body>");
        QCOMPARE(DiscoverExternalIP({missing.url(), two.url()}, limits, wait).value_or(QString()),
                 QStringLiteral("198.51.100.2"));
        QCOMPARE(missing.requests, 1);
        QCOMPARE(DiscoverExternalIP({deadUrl(), two.url()}, limits, wait).value_or(QString()), QStringLiteral("198.51.100.2"));
    }
    {
        // A reply that is not an address: none, and the next service is not asked.
        StandInService one(200, "Service busy"), two(200, "<body>Current IP Address: 198.51.100.2</body>"),
            three(200, "192.0.2.1");
        QVERIFY(!DiscoverExternalIP({one.url(), two.url(), three.url()}, limits, wait));
        QCOMPARE(two.requests, 0);
        // The second's markers missing: none, and the third is not asked.
        StandInService noMarkers(200, "<body>198.51.100.2</body>");
        QVERIFY(!DiscoverExternalIP({deadUrl(), noMarkers.url(), three.url()}, limits, wait));
        QCOMPARE(three.requests, 0);
        // The third with a path of its own.
        QCOMPARE(DiscoverExternalIP({deadUrl(), deadUrl(), three.url(QStringLiteral("/plain"))}, limits, wait)
                     .value_or(QString()),
                 QStringLiteral("192.0.2.1"));
        QCOMPARE(three.path, QStringLiteral("/plain"));
    }
    // The defaults: three full URLs.
    QCOMPARE(DefaultExternalAddressServices().size(), 3);
    for (const QString &url : DefaultExternalAddressServices())
        QVERIFY(url.startsWith(QLatin1String("http")));
}

QTEST_GUILESS_MAIN(TestTcpConnection)
#include "tst_tcp_connection.moc"
