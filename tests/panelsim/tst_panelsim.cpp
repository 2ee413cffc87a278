// The simulated panel itself, driven over a real pseudo-terminal opened with QSerialPort (the path a
// cable takes) and over TCP on loopback.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "core/link/frame.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_panel.h"

using namespace delvo;
using namespace delvo::sim;

namespace {

// Wraps a payload the way a request goes on the line: MakeRequest adds what the frame needs and
// RequestText turns it into text. The tests also build expected replies with it, since a reply and
// a request share one text form; for example, Frame(H("5A")) is compared to "(5A5A5A)".
QByteArray Frame(const QByteArray &payload)
{
    return RequestText(MakeRequest(payload)).toLatin1();
}

// Bytes offset..offset+count-1 of the test image, whose byte i is i mod 251.
QByteArray Pattern(int offset, int count)
{
    QByteArray b;
    for (int i = offset; i < offset + count; ++i)
        b.append(char(i % 251));
    return b;
}

// Turns a hex literal into bytes, so the rows below can be written as the bytes that go over the
// line, for example H("501234") gives 0x50 0x12 0x34.
QByteArray H(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A panel on a pseudo-terminal and the program's side of it, opened as a serial port.
struct PtyRig : PtyPanel {
    QSerialPort port;
    QByteArray in;

    // Opens the panel's pseudo-terminal first, because the device path only exists after that,
    // then fills two areas with known patterns and opens that path as a 9600-baud port. Area 0x04
    // gets 490 bytes, which is seven 70-byte blocks, and area 0x06 gets 117 bytes, which is one
    // full block and one of 47.
    bool open()
    {
        QString error;
        if (!PtyPanel::open(&error)) {
            qWarning() << error;
            return false;
        }
        panel.setArea(0x04, Pattern(0, 490));
        panel.setArea(0x06, Pattern(0, 117));
        port.setPortName(pty.devicePath());
        port.setBaudRate(9600);
        // Every chunk the panel writes is appended to in, so a reply that arrives in pieces is
        // compared as a whole.
        QObject::connect(&port, &QSerialPort::readyRead, &port, [this] { in += port.readAll(); });
        return port.open(QIODevice::ReadWrite);
    }
    // Sends one request and waits until the panel has taken it and written everything it had to.
    void send(const QByteArray &text)
    {
        // Frames the panel rejects are counted too, so a request with a bad trailer still ends the
        // wait instead of timing out.
        const int before = panel.counters().requests + panel.counters().badFrames;
        port.write(text);
        // A failed wait marks the test failed but returns only from send, so the caller goes on
        // and fails again at its own next check.
        QVERIFY(QTest::qWaitFor([&] { return panel.counters().requests + panel.counters().badFrames > before; }));
    }
    // Waits up to the default five seconds for as many bytes as expected and then needs an exact
    // match, so extra or leftover bytes fail the check as wrong bytes do.
    bool waitFor(const QByteArray &expected)
    {
        return QTest::qWaitFor([&] { return in.size() >= expected.size(); }) && in == expected;
    }
};

}  // namespace

// Each slot builds its own panel, so no state carries over from one test to the next.
class TestPanelSim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void accessAreaHoldsCodes();
    void framesFromPieces();
    void portReopens();
    void stateRoundTrip();
    void badStateLeavesPanel();
    void faults_data();
    void faults();
    void splitReply();
    void echoWaitsForTheRead();
    void heldReply_data();
    void heldReply();
    void hangUp();
    void randomFaultsRepeat();
    void tcpLines_data();
    void tcpLines();
    void executable();
    void faultRuleText_data();
    void faultRuleText();
};

void TestPanelSim::answers_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("callBack");  // programmed call-back code, empty for none
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::addColumn<QList<QByteArray>>("replies");  // payloads; empty = no answer

    // The shared start of a granted reply: 0x52, then the panel code 1111 and the bytes that
    // follow it. The model byte is appended per row, as 20 for kestra32, 10 for lumen and nothing
    // for kestra16.
    const QByteArray granted = H("5211110000") + H("0F0315") + H("70");
    QTest::newRow("kestra32 granted, 12 bytes") << "kestra32" << "" << QList<QByteArray>{H("501234")}
                                                << QList<QByteArray>{granted + H("20")};
    QTest::newRow("lumen granted") << "lumen" << "" << QList<QByteArray>{H("501234")}
                                   << QList<QByteArray>{granted + H("10")};
    QTest::newRow("kestra16 granted, 11 bytes") << "kestra16" << "" << QList<QByteArray>{H("501234")}
                                                << QList<QByteArray>{granted};
    // A wrong code is refused with 54, both in a 0x50 request and in a 0x51 request that carries a
    // call-back code.
    QTest::newRow("wrong access code") << "kestra32" << "" << QList<QByteArray>{H("501235"), H("5199994321")}
                                       << QList<QByteArray>{H("54"), H("54")};
    // With call-back code 4321 programmed, a 0x51 carrying it is answered 53 and emits
    // callBackRequested. A 0x51 carrying 0000 is refused with 54, and a plain 0x50 is still
    // granted.
    QTest::newRow("call-back code asks for call-back")
        << "kestra32" << "4321" << QList<QByteArray>{H("5112344321"), H("5112340000"), H("501234")}
        << QList<QByteArray>{H("53"), H("54"), granted + H("20")};
    // Without a programmed call-back code, 0x51 is treated as a plain access request and granted.
    QTest::newRow("0x51 without call-back programmed") << "kestra32" << "" << QList<QByteArray>{H("5112344321")}
                                                       << QList<QByteArray>{granted + H("20")};

    // Builds the read sequence for area 0x04: 5604 gives block 0, then each 57 gives the next 70
    // bytes. At k == 3 a 55 resends the block at offset 210 without moving on. That makes ten
    // requests: offsets 0, 70, 140, 210, 210, 280, 350 and 420, then a last 57 past offset 490
    // that gets no answer.
    QList<QByteArray> reads = {H("5604")};
    QList<QByteArray> blocks = {Pattern(0, 70)};
    for (int k = 1; k < 7; ++k) {
        reads << H("57");
        blocks << Pattern(70 * k, 70);
        if (k == 3) {  // a repeat request gets the same block again and does not move on
            reads << H("55");
            blocks << Pattern(70 * k, 70);
        }
    }
    reads << H("57");
    blocks << QByteArray();
    QTest::newRow("codes area, seven blocks, repeat, past the end") << "kestra32" << "" << reads << blocks;
    // Area 0x06 holds 117 bytes, so the 57 after the first block returns only the remaining 47.
    QTest::newRow("short last block") << "kestra32" << "" << QList<QByteArray>{H("5606"), H("57")}
                                      << QList<QByteArray>{Pattern(0, 70), Pattern(70, 47)};
    QTest::newRow("repeat with nothing sent yet") << "kestra32" << "" << QList<QByteArray>{H("55")}
                                                  << QList<QByteArray>{QByteArray()};

    // The eleven bytes of area 0x08. In accessAreaHoldsCodes, bytes 0-1 become the panel code, 3-4
    // the access code and 6-7 the call-back code.
    const QByteArray access = H("ABCD004321008765000108");
    QTest::newRow("area write, ack, read back")
        << "kestra32" << "" << QList<QByteArray>{H("5808") + access, H("5608")}
        << QList<QByteArray>{H("5A"), access};
    // Offset 3 makes these bytes differ from the Pattern(0, 117) that open() stored, so the
    // read-back shows the write took effect. 5901 writes the second block at offset 70 × 1.
    const QByteArray phones = Pattern(3, 117);
    QTest::newRow("two-block write at offset 70k")
        << "kestra32" << ""
        << QList<QByteArray>{H("5806") + phones.left(70), H("5901") + phones.mid(70), H("5606"), H("57")}
        << QList<QByteArray>{H("5A"), H("5A"), phones.left(70), phones.mid(70)};
    QTest::newRow("write past the area end, next block without area write")
        << "kestra32" << "" << QList<QByteArray>{H("580B0102"), H("590101")}
        << QList<QByteArray>{QByteArray(), QByteArray()};
    // 67 carries address, count and data, and 66 carries address and count. The write of two bytes
    // at FFFF places 22 at 0000, which the one-byte read at 0000 confirms. The last request
    // declares two bytes but carries only one, and it gets no answer.
    QTest::newRow("memory write, read, wrap at 64 KiB")
        << "kestra32" << ""
        << QList<QByteArray>{H("670D7003AABBCC"), H("660D7003"), H("67FFFF021122"), H("66FFFF02"), H("66000001"),
                             H("670D700211")}
        << QList<QByteArray>{H("5A"), H("AABBCC"), H("5A"), H("1122"), H("22"), QByteArray()};
    QTest::newRow("unknown area and request") << "kestra32" << "" << QList<QByteArray>{H("567F"), H("7001")}
                                              << QList<QByteArray>{QByteArray(), QByteArray()};
}

void TestPanelSim::answers()
{
    QFETCH(QString, model);
    QFETCH(QString, callBack);
    QFETCH(QList<QByteArray>, requests);
    QFETCH(QList<QByteArray>, replies);
    PtyRig rig;
    QVERIFY(rig.open());
    SimIdentity id;
    // The name must be a known model, because the optional is dereferenced without a check.
    id.model = *ModelFromName(model);
    id.modelByte = DefaultModelByte(id.model);
    rig.panel.setIdentity(id);
    if (!callBack.isEmpty())
        rig.panel.setCallBackCode(quint16(callBack.toUInt(nullptr, 16)));
    QSignalSpy callBackSpy(&rig.panel, &SimPanel::callBackRequested);

    for (qsizetype i = 0; i < requests.size(); ++i) {
        // Cleared before each request so that only this request's reply is compared.
        rig.in.clear();
        const int repliesBefore = rig.panel.counters().replies;
        rig.send(Frame(requests[i]));
        // send has already waited until the panel counted the request, so an unchanged reply
        // counter at this point means the panel gave no answer.
        if (replies[i].isEmpty()) {
            QCOMPARE(rig.panel.counters().replies, repliesBefore);
            continue;
        }
        QVERIFY2(rig.waitFor(Frame(replies[i])),
                 qPrintable(QStringLiteral("request %1: %2").arg(i).arg(QString::fromLatin1(rig.in))));
    }
    // Every 53 reply must come with exactly one callBackRequested signal.
    QCOMPARE(callBackSpy.count(), int(replies.count(H("53"))));
}

void TestPanelSim::accessAreaHoldsCodes()
{
    // A Send of the access area changes the codes the next exchange checks.
    PtyRig rig;
    QVERIFY(rig.open());
    // Writes panel code 2222, access code 4444 and call-back code 5555. The old access code 1234
    // is then refused with 54.
    rig.send(Frame(H("5808") + H("2222004444005555000A08")));
    QVERIFY(rig.waitFor(QByteArrayLiteral("(5A5A5A)")));
    QCOMPARE(rig.panel.panelCode(), quint16(0x2222));
    QCOMPARE(rig.panel.accessCode(), quint16(0x4444));
    QCOMPARE(rig.panel.callBackCode(), std::optional<quint16>(0x5555));
    rig.in.clear();
    rig.send(Frame(H("501234")));
    QVERIFY(rig.waitFor(QByteArrayLiteral("(545454)")));
    // Clearing the call-back code also changes the stored area: byte 8, which the write above set
    // to 00, now reads FF.
    rig.panel.setCallBackCode(std::nullopt);
    QCOMPARE(quint8(rig.panel.area(0x08)[8]), quint8(0xFF));
}

void TestPanelSim::framesFromPieces()
{
    // Text typed by hand or cut by the line: pieces, noise, line ends, lower case, a broken start,
    // a flood without ")" (dropped, not kept growing), a bad trailer (not answered).
    SimPanel panel;
    QByteArray line;
    connect(&panel, &SimPanel::output, this, [&line](const QByteArray &b) { line += b; });
    const QByteArray granted = "(52111100000F031570202B1B)";
    // Text before "(" and the line ends after ")" are ignored. The frame is built across three
    // receive calls and answered only when it is complete.
    for (const QByteArray &piece : {QByteArray("AT\r\n(50"), QByteArray("12"), QByteArray("349676)\r\n")})
        panel.receive(piece);
    QCOMPARE(line, granted);
    line.clear();
    // A "(" inside an open frame starts the frame again, so the 501234 that follows it is
    // answered. The next line checks that lower-case hex is accepted as well.
    panel.receive("(56(5012349676)");
    panel.receive("(56085e5e)");
    QCOMPARE(line, granted + Frame(panel.area(0x08)));
    line.clear();
    // The frame runs past kMaxFrameChars before its ")", so it is dropped. The "(5012349675)" that
    // follows carries the wrong trailer and gets no answer; only the last 501234 is granted.
    panel.receive("(" + QByteArray(SimPanel::kMaxFrameChars, '5'));
    panel.receive("55)(5012349675)(5012349676)");
    QCOMPARE(line, granted);
    // Of all the frames above, four are answered as requests and one is counted as bad.
    QCOMPARE(panel.counters().requests, 4);
    QCOMPARE(panel.counters().badFrames, 1);
}

void TestPanelSim::portReopens()
{
    // Disconnect and connect again: the program closes its port and opens it anew.
    PtyRig rig;
    QVERIFY(rig.open());
    for (int round = 0; round < 2; ++round) {
        rig.in.clear();
        rig.send(Frame(H("501234")));
        QVERIFY(rig.waitFor(QByteArrayLiteral("(52111100000F031570202B1B)")));
        // The panel side must keep serving after the port is closed and opened again; the second
        // round checks that it still answers.
        rig.port.close();
        QVERIFY(rig.port.open(QIODevice::ReadWrite));
    }
}

void TestPanelSim::stateRoundTrip()
{
    SimPanel a;
    SimIdentity id;
    id.model = SimModel::Lumen;
    id.modelByte = 0x33;
    id.firmwareVersion = 0x71;
    id.firmwareDate = H("1F0C18");
    a.setIdentity(id);
    a.setPanelCode(0xBEEF);
    a.setAccessCode(0x0042);
    a.setCallBackCode(0x9876);
    a.setArea(0x04, Pattern(5, 490));
    // 0x42 is not among the known areas, yet its bytes must survive the save and load.
    a.setArea(0x42, H("0102"));  // an area the table does not know comes back too
    a.setMemory(0x1580, Pattern(0, 246));
    // A single byte at the last address, to check that the top end of memory is saved as well.
    a.setMemory(0xFFFF, H("77"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.json"));
    QString error;
    QVERIFY2(a.saveState(path, &error), qPrintable(error));
    SimPanel b;
    QVERIFY2(b.loadState(path, &error), qPrintable(error));
    // Comparing the whole JSON covers every field, and the checks below then name a few of them
    // directly.
    QCOMPARE(b.stateJson(), a.stateJson());
    QCOMPARE(b.identity().model, SimModel::Lumen);
    QCOMPARE(b.identity().modelByte, quint8(0x33));
    QCOMPARE(b.callBackCode(), std::optional<quint16>(0x9876));
    QCOMPARE(b.memory(0x1580, 246), Pattern(0, 246));
    QCOMPARE(b.memory(0xFFFF, 1), H("77"));
    QCOMPARE(b.area(0x42), H("0102"));
}

void TestPanelSim::badStateLeavesPanel()
{
    SimPanel panel;
    const QJsonObject before = panel.stateJson();
    QString error;
    QJsonObject bad;
    // The identity part is well formed, but the area is too short, and the whole object is
    // refused. The unchanged stateJson shows that the access code in it was not applied either.
    bad.insert(QStringLiteral("identity"), QJsonObject{{QStringLiteral("accessCode"), QStringLiteral("9999")}});
    bad.insert(QStringLiteral("areas"), QJsonObject{{QStringLiteral("04"), QStringLiteral("0102")}});  // not 490 bytes
    QVERIFY(!panel.applyStateJson(bad, &error));
    QVERIFY(error.contains(QStringLiteral("490")));
    QCOMPARE(panel.stateJson(), before);
    // Two bytes at FFFF would run past 64 KiB. Loaded state refuses this, although a memory write
    // over the line wraps round to 0000.
    QVERIFY(!panel.applyStateJson(QJsonObject{{QStringLiteral("memory"),
                                               QJsonArray{QJsonObject{{QStringLiteral("address"), QStringLiteral("FFFF")},
                                                                      {QStringLiteral("data"), QStringLiteral("0102")}}}}},
                                  &error));
    // "12G4" is not hex, so the call-back code is refused.
    QVERIFY(!panel.applyStateJson(QJsonObject{{QStringLiteral("identity"),
                                               QJsonObject{{QStringLiteral("callBackCode"), QStringLiteral("12G4")}}}},
                                  &error));
    QCOMPARE(panel.stateJson(), before);
}

void TestPanelSim::faults_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::addColumn<QByteArray>("expected");  // everything the program receives

    // b1 and b2 are the first two 70-byte blocks of area 0x04, framed as the panel sends them.
    const QByteArray b1 = Frame(Pattern(0, 70));
    const QByteArray b2 = Frame(Pattern(70, 70));
    // The second reply (the 57) is dropped, and the 55 repeat then delivers that same block, so
    // only b1 + b2 arrive.
    QTest::newRow("drop the 2nd reply; a repeat gets it")
        << "drop@2" << QList<QByteArray>{H("5604"), H("57"), H("55")} << b1 + b2;
    // Builds b2 with a wrong trailer: takes the hex between the parentheses, inverts every bit of
    // the last byte, and puts it back in upper case between parentheses.
    QByteArray corrupt = QByteArray::fromHex(b2.mid(1, b2.size() - 2));
    corrupt[corrupt.size() - 1] = char(~quint8(corrupt[corrupt.size() - 1]));
    corrupt = "(" + corrupt.toHex().toUpper() + ")";
    QTest::newRow("corrupt trailer from the 2nd on") << "corrupt@2-" << QList<QByteArray>{H("5604"), H("57")} << b1 + corrupt;
    // The echo fault first sends back the request's own text and then the real reply.
    QTest::newRow("echo") << "echo@1" << QList<QByteArray>{H("5604")} << QByteArray("(56045A52)") + b1;
}

void TestPanelSim::faults()
{
    QFETCH(QString, rule);
    QFETCH(QList<QByteArray>, requests);
    QFETCH(QByteArray, expected);
    PtyRig rig;
    QVERIFY(rig.open());
    rig.panel.addFault(*ParseFaultRule(rule));
    // Every timing value is set to zero, so the results do not depend on any hold length.
    rig.panel.setFaultTiming({0, 0, 0});
    for (const QByteArray &r : requests)
        rig.send(Frame(r));
    QVERIFY2(rig.waitFor(expected), rig.in.constData());
    // Each row's rule must fire exactly once, and a faulted reply still counts its request.
    QCOMPARE(rig.panel.counters().faults.value(ParseFaultRule(rule)->fault), 1);
    QCOMPARE(rig.panel.counters().requests, int(requests.size()));
}

void TestPanelSim::splitReply()
{
    PtyRig rig;
    QVERIFY(rig.open());
    // The split fault sends the reply as two output signals, and the two writes joined must equal
    // what the port received.
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("split")));
    QSignalSpy writes(&rig.panel, &SimPanel::output);
    rig.send(Frame(H("501234")));
    QVERIFY(rig.waitFor(QByteArrayLiteral("(52111100000F031570202B1B)")));
    QCOMPARE(writes.count(), 2);
    QCOMPARE(writes.at(0).at(0).toByteArray() + writes.at(1).at(0).toByteArray(), rig.in);
}

void TestPanelSim::echoWaitsForTheRead()
{
    // A program that is slow to read the echo still gets the reply as a separate piece.
    PtyPanel sim;
    QVERIFY(sim.open());
    sim.panel.addFault(*ParseFaultRule(QStringLiteral("echo")));
    sim.panel.setFaultTiming({0, 0, 5});
    // A raw non-blocking descriptor, so the test decides when the echo is read, and ::read returns
    // at once when nothing is there.
    const int fd = ::open(sim.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QByteArray got;
    // Each call reads what is waiting and appends it to got, so a repeated QTRY_COMPARE gathers
    // the stream bit by bit.
    auto readAll = [fd, &got]() -> const QByteArray & {  // evaluated more than once by QTRY_COMPARE
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, int(n));
        return got;
    };
    QSignalSpy output(&sim.panel, &SimPanel::output);
    const QByteArray request = Frame(H("5608"));
    QCOMPARE(::write(fd, request.constData(), size_t(request.size())), ssize_t(request.size()));
    QTRY_COMPARE(output.count(), 1);
    // The wait is expected to time out: for 200 ms after the echo, the reply must not be emitted.
    QVERIFY(!QTest::qWaitFor([&] { return output.count() > 1; }, 200));  // held while the echo is unread
    // Reading the echo releases the held reply, which then arrives as a second output.
    QTRY_COMPARE(readAll(), request);
    QTRY_COMPARE(output.count(), 2);
    QTRY_COMPARE(readAll(), request + Frame(sim.panel.area(0x08)));
    ::close(fd);
}

void TestPanelSim::heldReply_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("replyDelayMs");
    QTest::addColumn<int>("lineBaud");
    QTest::newRow("delay fault") << "delay@1" << 0 << 0;
    QTest::newRow("think time") << "" << 100 << 0;
    // 3000 baud at ten bit times a character is 300 characters a second, so 40 characters take 133
    // ms.
    QTest::newRow("line time at 3000 baud") << "" << 0 << 3000;  // 10 + 30 characters: 133 ms
}

void TestPanelSim::heldReply()
{
    QFETCH(QString, rule);
    QFETCH(int, replyDelayMs);
    QFETCH(int, lineBaud);
    SimPanel panel;
    if (!rule.isEmpty())
        panel.addFault(*ParseFaultRule(rule));
    // 100 ms is the hold the delay fault uses; the other two rows hold through pacing instead.
    panel.setFaultTiming({100, 0, 0});
    panel.setPacing({replyDelayMs, lineBaud});
    QSignalSpy output(&panel, &SimPanel::output);
    QSignalSpy idle(&panel, &SimPanel::idle);
    // receive returns before any output, because every hold, even a short one, runs from the event
    // loop.
    panel.receive(Frame(H("5608")));
    QVERIFY(output.isEmpty());  // nothing goes out before the event loop has run the hold
    QVERIFY(idle.isEmpty());
    QTRY_COMPARE(output.count(), 1);
    QCOMPARE(output.at(0).at(0).toByteArray(), Frame(panel.area(0x08)));
    // idle comes once, and only after the held reply has gone out.
    QCOMPARE(idle.count(), 1);
}

void TestPanelSim::hangUp()
{
    PtyRig rig;
    QVERIFY(rig.open());
    // The second request makes the panel hang up without replying, so only the first of the two
    // gets an answer.
    rig.panel.addFault(*ParseFaultRule(QStringLiteral("hangup@2")));
    QSignalSpy closed(&rig.pty, &SimEndpoint::closed);
    rig.send(Frame(H("501234")));
    QVERIFY(rig.waitFor(QByteArrayLiteral("(52111100000F031570202B1B)")));
    rig.send(Frame(H("5604")));
    // send returned only after the request was counted, and the endpoint is already closed by
    // then.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!rig.pty.isOpen());
    QCOMPARE(rig.panel.counters().replies, 1);
    // The program's side sees the hang-up as a port error or as a closed port.
    QTRY_VERIFY(rig.port.error() != QSerialPort::NoError || !rig.port.isOpen());
}

void TestPanelSim::randomFaultsRepeat()
{
    // The same seed gives the same faults on the same requests.
    auto run = [](quint32 seed) {
        SimPanel panel;
        SimRandomFaults random;
        random.enabled = true;
        random.seed = seed;
        random.percent = 50;
        random.faults = {SimFault::Drop, SimFault::CorruptTrailer, SimFault::Echo};
        panel.setRandomFaults(random);
        panel.setFaultTiming({0, 0, 0});
        QByteArray line;
        QObject::connect(&panel, &SimPanel::output, &panel, [&line](const QByteArray &b) { line += b; });
        for (int i = 0; i < 40; ++i)
            panel.receive(Frame(H("660000") + char(i % 8)));
        return std::make_pair(line, panel.counters().faults);
    };
    const auto first = run(7);
    QCOMPARE(run(7), first);
    // Another seed must give a different result, so the seed actually drives the choice.
    QVERIFY(run(8) != first);
    int total = 0;
    for (int n : first.second)
        total += n;
    // At 50 percent over 40 requests, a total outside 6 to 34 would suggest the rate is not
    // applied. All three kinds must appear in the counts.
    QVERIFY(total > 5 && total < 35);
    QCOMPARE(first.second.size(), 3);
}

void TestPanelSim::tcpLines_data()
{
    QTest::addColumn<bool>("callBack");
    QTest::newRow("module listens") << false;
    QTest::newRow("panel calls back") << true;
}

void TestPanelSim::tcpLines()
{
    QFETCH(bool, callBack);
    SimPanel panel;
    QTcpServer program;
    QTcpSocket client;
    // Points at whichever socket carries the program's side: the client socket when the module
    // listens, or the accepted connection when the panel calls out.
    QTcpSocket *line = &client;
    TcpListenEndpoint module;
    TcpConnectEndpoint caller;
    SimEndpoint *endpoint = nullptr;
    if (callBack) {
        QVERIFY(program.listen(QHostAddress::LocalHost));
        // The panel side connects out to the program's listening server.
        caller.connectTo(QStringLiteral("127.0.0.1"), program.serverPort());
        endpoint = &caller;
        QVERIFY(program.waitForNewConnection(5000));
        line = program.nextPendingConnection();
    } else {
        QString error;
        // Port 0 takes a free port, which module.port() then reports.
        QVERIFY2(module.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        endpoint = &module;
        client.connectToHost(QHostAddress::LocalHost, module.port());
        QVERIFY(client.waitForConnected(5000));
    }
    // Joins the chosen endpoint and the panel, so bytes flow between them in both directions.
    Attach(endpoint, &panel);
    panel.addFault(*ParseFaultRule(QStringLiteral("split@2")));
    QByteArray in;
    connect(line, &QTcpSocket::readyRead, this, [&] { in += line->readAll(); });

    // Requests over TCP end in CRLF, and the reply carries the same line end.
    line->write("(5012349676)\r\n");
    QTRY_COMPARE(in, QByteArrayLiteral("(52111100000F031570202B1B)\r\n"));
    in.clear();
    line->write(Frame(H("5608")) + "\r\n");  // split: the line end travels with the second piece
    QTRY_COMPARE(in, Frame(panel.area(0x08)) + "\r\n");

    // A second connection to the module is turned away while the first is served.
    if (!callBack) {
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, module.port());
        // The module accepts a second connection and then drops it at once, so the socket ends up
        // unconnected.
        QTRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
    }
    QSignalSpy closed(endpoint, &SimEndpoint::closed);
    // This is the third request over this connection, so the hang-up fires here and both the
    // endpoint and the program's socket close.
    panel.addFault(*ParseFaultRule(QStringLiteral("hangup@3")));
    line->write("(5F5F5F)\r\n");
    QTRY_COMPARE(closed.count(), 1);
    QTRY_COMPARE(line->state(), QAbstractSocket::UnconnectedState);
}

void TestPanelSim::executable()
{
    // The program as a person runs it: options, the device path on the first line, the state
    // written back on SIGTERM.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/panelsim/delvolite-panelsim");
    if (!QFile::exists(program))
        QSKIP("delvolite-panelsim is not built");
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("panel.json"));
    QProcess sim;
    sim.start(program, {QStringLiteral("--pty"), QStringLiteral("--model"), QStringLiteral("lumen"),
                        QStringLiteral("--panel-code"), QStringLiteral("ABCD"), QStringLiteral("--firmware"),
                        QStringLiteral("7.1"), QStringLiteral("--fault"), QStringLiteral("corrupt@2"),
                        QStringLiteral("--state"), state});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(sim.canReadLine());
    // The tool prints the path of its pseudo-terminal on its first output line.
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(device.startsWith(QStringLiteral("/dev/")), qPrintable(device));

    QSerialPort port(device);
    QVERIFY(port.open(QIODevice::ReadWrite));
    QByteArray in;
    connect(&port, &QSerialPort::readyRead, this, [&] { in += port.readAll(); });
    port.write("(5012349676)");
    // The options show in the reply: panel code ABCD, firmware 7.1 as 71, and 10 as the lumen
    // model byte.
    const QByteArray granted = Frame(H("52ABCD0000") + H("0F0315") + H("71") + H("10"));
    QTRY_COMPARE(in, granted);
    in.clear();
    port.write(Frame(H("660D7001")));  // the 2nd reply has a corrupted trailer
    // A one-byte read reply has eight characters: two parentheses, two hex digits of data and four
    // of trailer. With the corrupted trailer, the parse below fails.
    QTRY_COMPARE(in.size(), 8);
    QByteArray bytes;
    QVERIFY(!ParseReplyFrame(QString::fromLatin1(in), bytes));
    in.clear();
    port.write(Frame(H("670D700299AA")));
    QTRY_COMPARE(in, QByteArrayLiteral("(5A5A5A)"));

    // On Unix, terminate() sends SIGTERM, and the tool must then save its state and exit with code
    // 0.
    sim.terminate();
    QVERIFY(sim.waitForFinished());
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    SimPanel saved;
    QString error;
    QVERIFY2(saved.loadState(state, &error), qPrintable(error));
    // The state file must hold what was written over the line and what the options set.
    QCOMPARE(saved.memory(0x0D70, 2), H("99AA"));
    QCOMPARE(saved.panelCode(), quint16(0xABCD));
    QCOMPARE(saved.identity().model, SimModel::Lumen);
}

void TestPanelSim::faultRuleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // last = 0 means the rule has no end. A bare mode applies from request 1 on, and "4-" from
    // request 4 on.
    QTest::newRow("every request") << "drop" << true << 1 << 0;
    QTest::newRow("one request") << "corrupt@3" << true << 3 << 3;
    QTest::newRow("range") << "echo@3-5" << true << 3 << 5;
    // Mixed case is accepted in the mode name.
    QTest::newRow("open range") << "HangUp@4-" << true << 4 << 0;
    QTest::newRow("unknown mode") << "explode@1" << false << 0 << 0;
    // Request numbers start at 1, and a range must not run backwards.
    QTest::newRow("zero") << "drop@0" << false << 0 << 0;
    QTest::newRow("backwards") << "drop@5-3" << false << 0 << 0;
}

void TestPanelSim::faultRuleText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, first);
    QFETCH(int, last);
    const auto rule = ParseFaultRule(text);
    QCOMPARE(rule.has_value(), ok);
    if (ok) {
        QCOMPARE(rule->first, first);
        QCOMPARE(rule->last, last);
    }
}

QTEST_GUILESS_MAIN(TestPanelSim)
#include "tst_panelsim.moc"
