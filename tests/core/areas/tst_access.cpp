// The access settings area: its conversions and its Get and Send through the simulated panel.

#include <QTest>

#include "core/link/exchange.h"
#include "core/link/transports.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_panel.h"
#include "core/areas/access.h"
#include "core/areas/registry.h"
#include "support/area_contract.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Expected refusal texts, compared whole with what EncodeAccessArea reports.
const QString kPanelCodeLength = QStringLiteral("Το πλήθος των ψηφίων του κωδικού πίνακα πρέπει να είναι 4.");
const QString kAccessCodeLength = QStringLiteral("Το πλήθος των ψηφίων του κωδικού πρόσβασης πρέπει να είναι 4.");
const QString kCallBackLength = QStringLiteral("Το πλήθος των ψηφίων του κωδικού παράκαμψης callback πρέπει να είναι 4.");

// The simulated panel on a pseudo-terminal, opened as the link's serial port.
struct Rig {
    RecordingFront front;
    sim::SimPanel panel;
    sim::PtyEndpoint pty;
    SerialTransport port;
    PanelLink link;

    Rig()
    {
        link.setTiming(SilencedPanelTiming());
        QString error;
        if (!pty.open(&error))
            qFatal("no pseudo-terminal: %s", qPrintable(error));
        // The panel is attached before the port opens, so it answers from the first byte.
        sim::Attach(&pty, &panel);
        if (!port.open(pty.devicePath(), 9600, &error))
            qFatal("cannot open the pseudo-terminal: %s", qPrintable(error));
        link.setTransport(&port, LinkPath::Serial);
        // Set directly, so each test starts with the link up and no handshake traffic in the panel
        // log.
        link.LinkConnected = true;
    }
};

}  // namespace

class TestAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encode_data();
    void encode();
    void encodeRefuses_data();
    void encodeRefuses();
    void decode_data();
    void decode();
    void decodeShortReplyChangesNothing();
    void getAndSendRoundTrip();
    void sendWithWrongCodeSendsNothing();
    void failedGetLeavesRowUnchanged();
    void contract_data();
    void contract();
};

// The image is 11 bytes: panel code at 0–1, 0 at 2, access code at 3–4, 0 at 5, call-back at 6–8,
// bypass flag at 9, rings at 10. Row one gives 12 AB 00 0C 0D 00 FF FF FF 01 05.
void TestAccess::encode_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("callBack");
    QTest::addColumn<bool>("bypass");
    QTest::addColumn<int>("rings");
    QTest::addColumn<QByteArray>("image");

    // The first digit lands in the high nibble of the first byte, the fourth in the low nibble of
    // the second; offsets 2 and 5 are 0; no call-back code gives FF FF FF.
    QTest::newRow("no call-back, bypass on, 5 rings")
        << "12AB" << "0C0D" << "" << true << 5 << QByteArray::fromHex("12AB000C0D00FFFFFF0105");
    // "00F1" gives 00 F1 at 6–7 and 00 at 8. Bypass off gives 00 at 9, and 0 rings gives 00 at 10.
    QTest::newRow("call-back with leading zeros") << "FFFF" << "0000" << "00F1" << false << 0
                                                  << QByteArray::fromHex("FFFF0000000000F1000000");
    // Lower-case digits come out upper-case: "abcd" gives AB CD. 99 rings gives 0x63.
    QTest::newRow("lower-case digits, 99 rings") << "abcd" << "1234" << "" << false << 99
                                                 << QByteArray::fromHex("ABCD00123400FFFFFF0063");
}

void TestAccess::encode()
{
    QFETCH(QString, panel);
    QFETCH(QString, access);
    QFETCH(QString, callBack);
    QFETCH(bool, bypass);
    QFETCH(int, rings);
    QFETCH(QByteArray, image);
    // The fields in order are panel, access, call-back, bypass and rings.
    const std::optional<QByteArray> got = EncodeAccessArea({panel, access, callBack, bypass, rings});
    QVERIFY(got);
    // Spaced hex, so a mismatch shows byte by byte.
    QCOMPARE(got->toHex(' '), image.toHex(' '));
}

void TestAccess::encodeRefuses_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("callBack");
    QTest::addColumn<QString>("message");

    QTest::newRow("short panel code") << "12" << "1234" << "" << kPanelCodeLength;
    QTest::newRow("empty panel code") << "" << "1234" << "" << kPanelCodeLength;
    QTest::newRow("short access code") << "1111" << "123" << "" << kAccessCodeLength;
    QTest::newRow("short call-back code") << "1111" << "1234" << "12" << kCallBackLength;
    // The first failing check is the one reported.
    QTest::newRow("all wrong") << "1" << "2" << "3" << kPanelCodeLength;
    // A non-hex digit is reported with the same length message as a short code.
    QTest::newRow("not hexadecimal") << "1111" << "12G4" << "" << kAccessCodeLength;
}

void TestAccess::encodeRefuses()
{
    QFETCH(QString, panel);
    QFETCH(QString, access);
    QFETCH(QString, callBack);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!EncodeAccessArea({panel, access, callBack, false, 3}, &error));
    QCOMPARE(error, message);
}

void TestAccess::decode_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("callBack");
    QTest::addColumn<bool>("bypass");
    QTest::addColumn<int>("rings");

    // Byte 8 = FF: no call-back code, whatever bytes 6 and 7 hold.
    QTest::newRow("FF at 8") << QByteArray::fromHex("ABCD990123770012FF0003") << "ABCD" << "0123" << "" << false << 3;
    QTest::newRow("call-back with leading zeros")
        << QByteArray::fromHex("0001000002000009000205") << "0001" << "0002" << "0009" << true << 5;
    // 0xC8 decodes as 200, above what the spin box offers. Decoding does not clamp it.
    QTest::newRow("rings beyond the spin box") << QByteArray::fromHex("11110012340000000000C8") << "1111" << "1234"
                                               << "0000" << false << 200;
}

void TestAccess::decode()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, panel);
    QFETCH(QString, access);
    QFETCH(QString, callBack);
    QFETCH(bool, bypass);
    QFETCH(int, rings);
    Row row;
    QVERIFY(DecodeAccessArea(image, row));
    QCOMPARE(row.value("DEVICE_CODE").toString(), panel);
    QCOMPARE(row.value("ACCESS_CODE").toString(), access);
    QCOMPARE(row.value("CALLBACK_CODE").toString(), callBack);
    QCOMPARE(row.value("AUTOANSWER_BYPASS").toBool(), bypass);
    QCOMPARE(row.value("RINGS").toInt(), rings);
    // Decoded values encode back to the same meaning.
    const std::optional<QByteArray> again = EncodeAccessArea(AccessValuesOf(row));
    QVERIFY(again);
    Row back;
    QVERIFY(DecodeAccessArea(*again, back));
    QCOMPARE(back, row);
}

void TestAccess::decodeShortReplyChangesNothing()
{
    Row row {{"DEVICE_CODE", "1111"}};
    const Row before = row;
    // Four bytes are short of the 11 the area holds. Decoding must fail and leave the row
    // untouched.
    QVERIFY(!DecodeAccessArea(QByteArray::fromHex("11112222"), row));
    QCOMPARE(row, before);
}

void TestAccess::getAndSendRoundTrip()
{
    Rig rig;
    const AreaDescription *area = FindArea(QStringLiteral("access"));
    QVERIFY(area);
    TableSet tables;
    tables[kAccessTable] = {Row {{"DEVICE_CODE", "A1B2"},
                                 {"ACCESS_CODE", "0042"},
                                 {"CALLBACK_CODE", "0F0F"},
                                 {"AUTOANSWER_BYPASS", true},
                                 {"RINGS", 7}}};
    QVERIFY2(area->send(rig.link, tables, QString()), qPrintable(rig.panel.log().join("\n")));
    // The panel's area after the send: A1 B2, 00, 00 42, 00, 0F 0F, 00, bypass 01, rings 07.
    QCOMPARE(rig.panel.area(kAccessArea).toHex(' '), QByteArray::fromHex("A1B200004200 0F0F00 0107").toHex(' '));
    QCOMPARE(rig.panel.panelCode(), quint16(0xA1B2));
    QCOMPARE(rig.panel.callBackCode(), std::optional<quint16>(0x0F0F));

    TableSet read;
    QVERIFY(area->get(rig.link, read, QString(), Kestra32Model));
    QCOMPARE(read.value(kAccessTable).value(0), tables.value(kAccessTable).value(0));
    // The read request is the whole block 56 08 5E 5E; the write block is 15 bytes from 58 08.
    QVERIFY(rig.panel.log().contains(QStringLiteral("#2 <- (56085E5E)")));
    QVERIFY(rig.panel.log().first().startsWith(QStringLiteral("#1 <- (5808A1B2")));
    // Thirty hex digits between the parentheses, the 15 bytes of the write block.
    QCOMPARE(rig.panel.log().first().size(), QStringLiteral("#1 <- ()").size() + 30);
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(!rig.link.OperationInProgress);
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Αποστολή προγραμματισμού ρυθμίσεων πρόσβασης...")));
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Λήψη προγραμματισμού ρυθμίσεων πρόσβασης...")));
    // The finishing steps enable the commands again: the link is still up.
    QCOMPARE(rig.front.commandStates.last(), qMakePair(true, false));
}

void TestAccess::sendWithWrongCodeSendsNothing()
{
    Rig rig;
    const QByteArray before = rig.panel.area(kAccessArea);
    // The call-back code "12" fails the length check before any request. The panel counts 0
    // requests, shows one error message and keeps its area.
    QVERIFY(!SendAccessArea(rig.link, {"1111", "1234", "12", false, 3}));
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, QStringLiteral("Σφάλμα"));
    QCOMPARE(rig.front.messages[0].text, kCallBackLength);
    QVERIFY(!rig.link.OperationInProgress);
    QCOMPARE(rig.panel.counters().requests, 0);
    QCOMPARE(rig.panel.area(kAccessArea), before);
}

void TestAccess::failedGetLeavesRowUnchanged()
{
    Rig rig;
    // A Drop fault on the panel makes the read fail. The row must keep its old values, and one
    // message appears under the link's failure caption.
    rig.panel.addFault({sim::SimFault::Drop, 1, 0});
    Row row {{"DEVICE_CODE", "1111"}, {"RINGS", 3}};
    const Row before = row;
    QVERIFY(!GetAccessArea(rig.link, row));
    QCOMPARE(row, before);
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, PanelLink::failureCaption());
    QVERIFY(!rig.link.OperationInProgress);
}

void TestAccess::contract_data()
{
    QTest::addColumn<test::AreaContractCase>("c");
    test::AreaContractCase c;
    c.area = &AccessArea();
    // Panel code A1B2, access code 0042, call-back code 0F0F, bypass on, 7 rings.
    c.panel.areas.insert(0x08, QByteArray::fromHex("A1B200 004200 0F0F00 01 07"));
    c.expectedRows[QStringLiteral("Downloading")] = {Row{{"DEVICE_CODE", "A1B2"},
                                                         {"ACCESS_CODE", "0042"},
                                                         {"CALLBACK_CODE", "0F0F"},
                                                         {"AUTOANSWER_BYPASS", true},
                                                         {"RINGS", 7}}};
    // Clearing the call-back code and setting 3 rings give FF FF FF at 6–8 and 03 at 10 in the
    // expected image.
    c.edit = [](TableSet &rows) {
        rows[QStringLiteral("Downloading")][0].insert(QStringLiteral("CALLBACK_CODE"), QString());
        rows[QStringLiteral("Downloading")][0].insert(QStringLiteral("RINGS"), 3);
    };
    // No call-back code: FF FF and FF after it.
    c.expectedAfterEdit.areas.insert(0x08, QByteArray::fromHex("A1B200 004200 FFFFFF 01 03"));
    c.failingRequest = 1;
    QTest::newRow("one block") << c;
}

void TestAccess::contract()
{
    QFETCH(test::AreaContractCase, c);
    // The shared checks take the case's area, panel image, expected rows, edit and failing request
    // together.
    test::RunAreaContract(c);
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
