/*
 * Unit tests for the parameters area's encoders and decoders, with no panel or line involved. Each
 * case starts from the new customer's row, applies a few changes with With, and encodes it. It
 * then checks the bytes at fixed offsets and decodes them into a second fresh row to see what
 * comes back. The remaining tests cover the single-byte bells and daylight values, the option byte
 * as it is sent, which model and firmware pairs support auto daylight, and decoders that refuse
 * short input without touching the row.
 */
#include <QTest>

#include "support/row_changes.h"
#include "core/areas/parameters.h"

using namespace delvo;

namespace {

// The row a new customer gets.
Row MakeParameters()
{
    // The base row for every test. shortRepliesChangeNothing compares against a second call, so
    // this must return the same row each time.
    return Row{{"DEVICE_TYPE", DeviceTypeTexts().at(3)}, {"ALARM_TYPE", AlarmTypeTexts().at(1)},
               {"ARM_OPEN_ZONES_ACTION", ArmOpenZonesActionTexts().at(0)}, {"ZONE_DEACTIVATE_NUMBER", 0},
               {"AUTO_HOME", false}, {"DIAL_MODE", DialModeTexts().at(1)}, {"WAIT_DIAL_TONE", true},
               {"LINE_CHECK", false}, {"LINE_FAULT_DELAY", 5}, {"LINE_ALARM_TYPE", LineAlarmTypeTexts().at(1)},
               {"MAINS_CHECK", false}, {"MAINS_FAULT_DELAY", 30}, {"DISPLAY_MESSAGE", "NORVA TECHNOLOGY"},
               {"BELL_PART1", false}, {"BELL_PART2", false}, {"AUTO_DAYLIGHT", true}};
}

}  // namespace

class TestParameters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionBytes_data();
    void optionBytes();
    void faultDelayOfZeroKeepsTheStoredDelay();
    void displayMessage_data();
    void displayMessage();
    void bellsAndDaylight();
    void supportsAutoDaylight_data();
    void supportsAutoDaylight();
    void shortRepliesChangeNothing();
};

// Bytes 0 to 4 of the image for one change to a new customer's row.
void TestParameters::optionBytes_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("new customer") << QVariantMap{} << QByteArray::fromHex("0B00030000");
    QTest::newRow("byte 0 = 0x7A")
        << QVariantMap{{"DEVICE_TYPE", DeviceTypeTexts().at(2)}, {"ALARM_TYPE", AlarmTypeTexts().at(1)},
                       {"ARM_OPEN_ZONES_ACTION", ArmOpenZonesActionTexts().at(3)}, {"AUTO_HOME", true}}
        << QByteArray::fromHex("7A00030000");
    QTest::newRow("byte 2 = 0x05")
        << QVariantMap{{"DIAL_MODE", DialModeTexts().at(1)}, {"LINE_ALARM_TYPE", LineAlarmTypeTexts().at(0)},
                       {"WAIT_DIAL_TONE", false}}
        << QByteArray::fromHex("0B00050000");
    QTest::newRow("pulse, buzzer and siren, wait")
        << QVariantMap{{"DIAL_MODE", DialModeTexts().at(0)}, {"LINE_ALARM_TYPE", LineAlarmTypeTexts().at(1)}}
        << QByteArray::fromHex("0B00020000");
    // With the mains check off, byte 3 is 0 even though a delay of 15 is set.
    QTest::newRow("mains check off sends 0")
        << QVariantMap{{"MAINS_CHECK", false}, {"MAINS_FAULT_DELAY", 15}} << QByteArray::fromHex("0B00030000");
    // Byte 1 carries the deactivate number 9, byte 3 the mains delay 15 (0x0F) and byte 4 the line
    // delay 99 (0x63).
    QTest::newRow("both checks on, deactivate 9")
        << QVariantMap{{"MAINS_CHECK", true}, {"MAINS_FAULT_DELAY", 15}, {"LINE_CHECK", true},
                       {"LINE_FAULT_DELAY", 99}, {"ZONE_DEACTIVATE_NUMBER", 9}}
        << QByteArray::fromHex("0B09030F63");
    // An empty choice or the unknown text "?" encodes as 0.
    QTest::newRow("no entry selected sends 0")
        << QVariantMap{{"DEVICE_TYPE", QString()}, {"ALARM_TYPE", "?"}, {"DIAL_MODE", QString()},
                       {"LINE_ALARM_TYPE", QString()}}
        << QByteArray::fromHex("0000000000");
}

void TestParameters::optionBytes()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QByteArray, head);
    const Row row = With(MakeParameters(), changes);
    const QByteArray image = EncodeParameters(row);
    QCOMPARE(image.size(), kParametersImageSize);
    QCOMPARE(image.left(5).toHex().toUpper(), head.toHex().toUpper());
    // Bytes 5 to 10 are zero in every case.
    QCOMPARE(image.mid(5, 6), QByteArray(6, 0));

    // What travels comes back; the list fields with no entry come back as entry 0.
    Row back = MakeParameters();
    QVERIFY(DecodeParameters(image, back));
    QCOMPARE(EncodeParameters(back), image);
}

void TestParameters::faultDelayOfZeroKeepsTheStoredDelay()
{
    QByteArray image = EncodeParameters(MakeParameters());
    Row row = With(MakeParameters(), {{"MAINS_CHECK", true}, {"MAINS_FAULT_DELAY", 15},
                                      {"LINE_CHECK", true}, {"LINE_FAULT_DELAY", 8}});
    // Byte 3 stays 0 from the new customer, and byte 4 becomes a line delay of 20.
    image[4] = char(20);
    QVERIFY(DecodeParameters(image, row));
    // A mains byte of 0 turns the check off but keeps the row's stored delay of 15.
    QCOMPARE(row.value("MAINS_CHECK").toBool(), false);
    QCOMPARE(row.value("MAINS_FAULT_DELAY").toInt(), 15);
    QCOMPARE(row.value("LINE_CHECK").toBool(), true);
    QCOMPARE(row.value("LINE_FAULT_DELAY").toInt(), 20);
}

void TestParameters::displayMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("back");
    // Padded with spaces to 16 bytes. On decoding, H, E and O come back as the Greek look-alikes
    // the replacements name.
    QTest::newRow("five characters") << "HELLO" << QByteArray("HELLO           ") << QString("HELLO           ").replace('E', QChar(0x0395)).replace('H', QChar(0x0397)).replace('O', QChar(0x039F));
    QTest::newRow("sixteen") << "0123456789-+#*/." << QByteArray("0123456789-+#*/.") << "0123456789-+#*/.";
    // Eighteen characters are cut to the first sixteen.
    QTest::newRow("cut at sixteen") << "RRRRRRRRRRRRRRRRRR" << QByteArray(16, 'R') << QString(16, 'R');
    const QString greek = QString::fromUtf8("\u0393\u0394\u039B\u039E\u03A0\u03A6\u03A8\u03A9");  // Γ Δ Λ Ξ Π Φ Ψ Ω
    QTest::newRow("Greek capitals") << greek << (QByteArray::fromHex("0001030405060702") + QByteArray(8, ' '))
                                    << greek + QString(8, ' ');
    QTest::newRow("empty") << "" << QByteArray(16, ' ') << QString(16, ' ');
}

void TestParameters::displayMessage()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, bytes);
    const QByteArray image = EncodeParameters(With(MakeParameters(), {{"DISPLAY_MESSAGE", message}}));
    QCOMPARE(image.size(), kParametersImageSize);
    // The message runs from kDisplayMessageOffset to the end of the image.
    QCOMPARE(image.mid(kDisplayMessageOffset).toHex(), bytes.toHex());
    Row back = MakeParameters();
    QVERIFY(DecodeParameters(image, back));
    QTEST(back.value("DISPLAY_MESSAGE").toString(), "back");
}

void TestParameters::bellsAndDaylight()
{
    // Bit 0 is part 1 and bit 1 is part 2. Decoding 0xFE therefore clears part 1 and sets part 2.
    QCOMPARE(EncodeBells(With(MakeParameters(), {{"BELL_PART1", true}})), QByteArray::fromHex("01"));
    QCOMPARE(EncodeBells(With(MakeParameters(), {{"BELL_PART1", true}, {"BELL_PART2", true}})), QByteArray::fromHex("03"));
    Row row = MakeParameters();
    QVERIFY(DecodeBells(QByteArray::fromHex("FE"), row));
    QCOMPARE(row.value("BELL_PART1").toBool(), false);
    QCOMPARE(row.value("BELL_PART2").toBool(), true);

    QCOMPARE(EncodeDaylight(row), QByteArray::fromHex("01"));
    QVERIFY(DecodeDaylight(QByteArray::fromHex("00"), row));
    QCOMPARE(row.value("AUTO_DAYLIGHT").toBool(), false);
    QCOMPARE(EncodeDaylight(row), QByteArray::fromHex("00"));
    QVERIFY(DecodeDaylight(QByteArray::fromHex("05"), row));  // any non-zero byte is on
    QCOMPARE(row.value("AUTO_DAYLIGHT").toBool(), true);

    // Bit 1 is set and the other bits are kept, so 0x81 becomes 0x83.
    QCOMPARE(OptionByteToSend(0x00), quint8(0x02));  // never read: 0x02
    QCOMPARE(OptionByteToSend(0x81), quint8(0x83));
}

void TestParameters::supportsAutoDaylight_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("supported");
    // Firmware is given as a hex byte read as major.minor, so 0x69 is 6.9. Model 0 needs 0x70,
    // model 1 needs 0x22, model 2 always has it, and model 5 never does.
    QTest::newRow("Kestra16 6.9") << 0 << 0x69 << false;
    QTest::newRow("Kestra16 7.0") << 0 << 0x70 << true;
    QTest::newRow("Kestra32 2.1") << 1 << 0x21 << false;
    QTest::newRow("Kestra32 2.2") << 1 << 0x22 << true;
    QTest::newRow("Lumen any") << 2 << 0x00 << true;
    QTest::newRow("unknown model") << 5 << 0xFF << false;
}

void TestParameters::supportsAutoDaylight()
{
    QFETCH(int, model);
    QFETCH(int, firmware);
    QTEST(SupportsAutoDaylight(model, firmware), "supported");
}

void TestParameters::shortRepliesChangeNothing()
{
    Row row = MakeParameters();
    // One byte short of a full image. The 0x7F fill would change several fields if it were
    // applied, so the final comparison would catch a partial decode.
    QVERIFY(!DecodeParameters(QByteArray(kParametersImageSize - 1, 0x7F), row));
    QVERIFY(!DecodeBells(QByteArray(), row));
    QVERIFY(!DecodeDaylight(QByteArray(), row));
    QCOMPARE(row, MakeParameters());
}

QTEST_GUILESS_MAIN(TestParameters)
#include "tst_parameters.moc"
