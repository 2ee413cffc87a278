/*
 * Checks the codes-area image codec without a panel. EncodeCodesArea turns code rows, plus the
 * technician, quick-arm and default codes, into one fixed-size byte image. DecodeCodesArea writes
 * such an image back into rows. The image holds three digit bytes per code, then one level byte
 * per code from offset 291, one control byte per code from 388, and a five-byte tail from 485.
 * Most tests build empty rows with MakeCodes, change one row or argument, and compare exact bytes
 * or decoded columns.
 */
#include <QTest>

#include "core/areas/codes.h"

using namespace delvo;

namespace {

// Level text at index 6. The tests below expect it to encode with high nibble 6, as in 0x62 for
// partition 2, and to decode with no rights.
const QString kDuress = CodeLevelTexts().at(6);

Row MakeCode(const QString &code, const QString &level, int belong, bool control1, bool control2)
{
    // Rights columns are left out, so the encoded bytes depend only on code, level, partition and
    // the two control flags.
    return Row{{"CODE", code}, {"CODE_LEVEL", level}, {"BELONG_PART", belong},
               {"CONTROL_PART1", control1}, {"CONTROL_PART2", control2}};
}

// 97 empty auxiliary codes of partition 1.
Rows MakeCodes(int count = kCodeCount)
{
    Rows codes;
    // Each row encodes as digits FFFFFF, level 0x41 (level index 4 in the high nibble, partition 1
    // in the low) and control 0x01; the neighbour checks rely on these bytes.
    for (int i = 0; i < count; ++i)
        codes.append(MakeCode(QString(), CodeLevelTexts().at(4), 1, true, false));
    return codes;
}

QByteArray Encode(const Rows &codes, const QString &technician = "1234", const QString &quickArm = "",
                  const QString &byDefault = "0000")
{
    // A refused encode yields an empty array, so size and byte comparisons fail instead of reading
    // an empty optional.
    return EncodeCodesArea(codes, technician, quickArm, byDefault).value_or(QByteArray());
}

CodeRights RightsOf(const Row &code)
{
    // Columns map to CodeRights in the order TIME_DATE, CHANGE_CODE, CHANGE_PART, BYPASS_ZONES.
    return {code.value("TIME_DATE").toBool(), code.value("CHANGE_CODE").toBool(),
            code.value("CHANGE_PART").toBool(), code.value("BYPASS_ZONES").toBool()};
}

}  // namespace

// Each _data slot feeds rows to the slot of the same name, which runs once per row.
class TestCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeBytes_data();
    void codeBytes();
    void decodeBytes_data();
    void decodeBytes();
    void technicianBytes_data();
    void technicianBytes();
    void refusesWhatCannotBeSent_data();
    void refusesWhatCannotBeSent();
    void shortImageChangesNothing();
    void fewerRowsKeepOffsets();
    void gridLevelRights();
};

// One code placed at a given position: its digit bytes, level byte and control byte.
void TestCodes::codeBytes_data()
{
    QTest::addColumn<int>("position");  // 0-based row
    QTest::addColumn<Row>("code");
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<quint8>("level");
    QTest::addColumn<quint8>("control");
    QTest::newRow("empty") << 5 << MakeCode("", CodeLevelTexts().at(4), 1, true, false)
                           << QByteArray::fromHex("FFFFFF") << quint8(0x41) << quint8(0x01);
    // Digits are packed two per byte and unused nibbles are padded with F: "98765" gives 98 76 5F,
    // and "0907" gives 09 07 FF.
    QTest::newRow("six digits") << 1 << MakeCode("123456", CodeLevelTexts().at(1), 2, false, true)
                                << QByteArray::fromHex("123456") << quint8(0x12) << quint8(0x02);
    QTest::newRow("four digits") << 2 << MakeCode("0907", CodeLevelTexts().at(2), 1, true, true)
                                 << QByteArray::fromHex("0907FF") << quint8(0x21) << quint8(0x03);
    QTest::newRow("five digits") << 3 << MakeCode("98765", CodeLevelTexts().at(5), 1, false, false)
                                 << QByteArray::fromHex("98765F") << quint8(0x51) << quint8(0x00);
    QTest::newRow("duress partition 2") << 10 << MakeCode("4321", kDuress, 2, false, true)
                                        << QByteArray::fromHex("4321FF") << quint8(0x62) << quint8(0x02);
    QTest::newRow("master") << 0 << MakeCode("1111", CodeLevelTexts().at(0), 0, true, true)
                            << QByteArray::fromHex("1111FF") << quint8(0x00) << quint8(0x03);
    QTest::newRow("code 97") << 96 << MakeCode("5555", CodeLevelTexts().at(3), 2, false, true)
                             << QByteArray::fromHex("5555FF") << quint8(0x32) << quint8(0x02);
    // A level text missing from the list encodes as level 7, giving 0x71 with partition 1.
    QTest::newRow("unknown level") << 7 << MakeCode("2222", "ΑΓΝΩΣΤΟ", 1, true, false)
                                   << QByteArray::fromHex("2222FF") << quint8(0x71) << quint8(0x01);
    // Only the low nibble of the partition is kept: 0x12 becomes 2, so the level byte is 0x42.
    QTest::newRow("partition above a nibble") << 8 << MakeCode("", CodeLevelTexts().at(4), 0x12, false, false)
                                              << QByteArray::fromHex("FFFFFF") << quint8(0x42) << quint8(0x00);
}

// Places one code among empty rows and checks its three byte groups at their offsets, plus one
// neighbour's unchanged bytes.
void TestCodes::codeBytes()
{
    QFETCH(int, position);
    QFETCH(Row, code);
    QFETCH(QByteArray, digits);
    QFETCH(quint8, level);
    QFETCH(quint8, control);
    Rows codes = MakeCodes();
    codes[position] = code;
    const QByteArray image = Encode(codes);
    QCOMPARE(image.size(), kCodesImageSize);
    // Digit bytes start at 3 × position. Position 96 gives offset 288, the last triple before the
    // level bytes at 291.
    QCOMPARE(image.mid(3 * position, 3), digits);
    QCOMPARE(quint8(image.at(291 + position)), level);
    QCOMPARE(quint8(image.at(388 + position)), control);
    // The neighbours keep their own bytes.
    const int neighbour = position == 0 ? 1 : position - 1;
    // Position 0 has no row before it, so row 1 is checked instead. Either way the neighbour must
    // still hold the empty-row bytes.
    QCOMPARE(image.mid(3 * neighbour, 3), QByteArray::fromHex("FFFFFF"));
    QCOMPARE(quint8(image.at(291 + neighbour)), quint8(0x41));
    QCOMPARE(quint8(image.at(388 + neighbour)), quint8(0x01));
}

void TestCodes::decodeBytes_data()
{
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<quint8>("level");
    QTest::addColumn<quint8>("control");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("levelText");
    QTest::addColumn<int>("belong");
    QTest::addColumn<CodeRights>("rights");
    QTest::addColumn<bool>("control1");
    QTest::addColumn<bool>("control2");
    QTest::newRow("duress 0x62") << QByteArray::fromHex("4321FF") << quint8(0x62) << quint8(0x02) << "4321"
                                 << kDuress << 2 << CodeRights{} << false << true;
    // The high level bit and the upper control bits are ignored. 0xE2 decodes like 0x62, and 0xFE
    // keeps only bit 1, so CONTROL_PART1 is false and CONTROL_PART2 is true.
    QTest::newRow("bit 7 ignored") << QByteArray::fromHex("4321FF") << quint8(0xE2) << quint8(0xFE) << "4321"
                                   << kDuress << 2 << CodeRights{} << false << true;
    QTest::newRow("master") << QByteArray::fromHex("123456") << quint8(0x00) << quint8(0x03) << "123456"
                            << CodeLevelTexts().at(0) << 0 << CodeRights{true, true, true, true} << true << true;
    QTest::newRow("partition master") << QByteArray::fromHex("1234FF") << quint8(0x11) << quint8(0x01) << "1234"
                                      << CodeLevelTexts().at(1) << 1 << CodeRights{false, true, true, true} << true << false;
    QTest::newRow("empty") << QByteArray::fromHex("FFFFFF") << quint8(0x41) << quint8(0x00) << ""
                           << CodeLevelTexts().at(4) << 1 << CodeRights{} << false << false;
    // Level 7 has no text, so CODE_LEVEL decodes as an empty string.
    QTest::newRow("level 7") << QByteArray::fromHex("1234FF") << quint8(0x71) << quint8(0x01) << "1234"
                             << "" << 1 << CodeRights{} << true << false;
    // F nibbles are skipped wherever they sit, so 1F 2F 3F reads as 123.
    QTest::newRow("padding in the middle") << QByteArray::fromHex("1F2F3F") << quint8(0x41) << quint8(0x01) << "123"
                                           << CodeLevelTexts().at(4) << 1 << CodeRights{} << true << false;
    // A nibble above 9 is written out as its decimal value: A gives "10", then 1 follows, so the
    // code reads 101.
    QTest::newRow("nibble above 9") << QByteArray::fromHex("A1FFFF") << quint8(0x41) << quint8(0x01) << "101"
                                    << CodeLevelTexts().at(4) << 1 << CodeRights{} << true << false;
}

void TestCodes::decodeBytes()
{
    QFETCH(QByteArray, digits);
    QFETCH(quint8, level);
    QFETCH(quint8, control);
    const int position = 40;
    QByteArray image = Encode(MakeCodes());
    image.replace(3 * position, 3, digits);
    image[291 + position] = char(level);
    image[388 + position] = char(control);

    Rows codes = MakeCodes();
    // All rights are set first, so each case shows that decoding replaces them with the level's
    // rights instead of keeping old values.
    SetCodeRights(codes[position], {true, true, true, true});
    Row technician;
    QVERIFY(DecodeCodesArea(image, codes, technician));
    const Row &code = codes.at(position);
    QTEST(code.value("CODE").toString(), "code");
    QTEST(code.value("CODE_LEVEL").toString(), "levelText");
    QTEST(code.value("BELONG_PART").toInt(), "belong");
    QTEST(RightsOf(code), "rights");
    QTEST(code.value("CONTROL_PART1").toBool(), "control1");
    QTEST(code.value("CONTROL_PART2").toBool(), "control2");
    // The next row must stay empty, which shows the bytes patched for position 40 affect only that
    // row.
    QCOMPARE(codes.at(position + 1).value("CODE").toString(), QString());
}

void TestCodes::technicianBytes_data()
{
    QTest::addColumn<QString>("technician");
    QTest::addColumn<QString>("quickArm");
    QTest::addColumn<QString>("byDefault");
    QTest::addColumn<QByteArray>("tail");  // offsets 485..489
    // The tail is the quick-arm byte, then the technician and default codes as two BCD bytes each.
    // No quick-arm digit is written as 0F.
    QTest::newRow("no quick arm") << "1234" << "" << "0000" << QByteArray::fromHex("0F12340000");
    QTest::newRow("quick arm 7") << "9876" << "7" << "5555" << QByteArray::fromHex("0798765555");
    QTest::newRow("quick arm 0") << "0001" << "0" << "1000" << QByteArray::fromHex("0000011000");
}

void TestCodes::technicianBytes()
{
    QFETCH(QString, technician);
    QFETCH(QString, quickArm);
    QFETCH(QString, byDefault);
    QFETCH(QByteArray, tail);
    const QByteArray image = Encode(MakeCodes(), technician, quickArm, byDefault);
    QCOMPARE(image.mid(485), tail);

    Rows codes = MakeCodes();
    Row back;
    QVERIFY(DecodeCodesArea(image, codes, back));
    QCOMPARE(back.value("TECHNICIAN_CODE").toString(), technician);
    QCOMPARE(back.value("QUICK_ARM_DIGIT").toString(), quickArm);
    QCOMPARE(back.value("DEFAULT_CODE").toString(), byDefault);

    // A received FF (or any byte with a low nibble F) is no quick-arm digit.
    QByteArray received = image;
    received[485] = char(0xFF);
    QVERIFY(DecodeCodesArea(received, codes, back));
    QCOMPARE(back.value("QUICK_ARM_DIGIT").toString(), QString());
}

void TestCodes::refusesWhatCannotBeSent_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("technician");
    QTest::addColumn<QString>("quickArm");
    QTest::addColumn<QString>("byDefault");
    QTest::newRow("letter in a code") << "12a4" << "1234" << "" << "0000";
    QTest::newRow("seven digits") << "1234567" << "1234" << "" << "0000";
    // An empty technician code is refused, although an empty user code encodes as FFFFFF.
    QTest::newRow("empty technician") << "" << "" << "" << "0000";
    QTest::newRow("default not numeric") << "" << "1234" << "" << "12x4";
    QTest::newRow("default too long") << "" << "1234" << "" << "12345";
    QTest::newRow("quick arm not a digit") << "" << "1234" << "?" << "0000";
}

void TestCodes::refusesWhatCannotBeSent()
{
    QFETCH(QString, code);
    QFETCH(QString, technician);
    QFETCH(QString, quickArm);
    QFETCH(QString, byDefault);
    Rows codes = MakeCodes();
    // Only row 3 carries the case's code. The other rows are empty and encode without error, so a
    // refusal comes from this row or from the other arguments.
    codes[3].insert("CODE", code);
    QVERIFY(!EncodeCodesArea(codes, technician, quickArm, byDefault).has_value());
}

void TestCodes::shortImageChangesNothing()
{
    Rows codes = MakeCodes();
    codes[0] = MakeCode("1111", CodeLevelTexts().at(0), 0, true, true);
    const Rows before = codes;
    Row technician{{"TECHNICIAN_CODE", "1234"}};
    const Row technicianBefore = technician;
    // Encoded from fresh rows and technician 9999, so any partial decode would visibly change
    // codes[0] or TECHNICIAN_CODE.
    const QByteArray image = Encode(MakeCodes(), "9999");
    // Both a one-byte-short image and an empty one are refused. The comparisons after show that
    // neither call touched the rows or the technician row.
    QVERIFY(!DecodeCodesArea(image.left(kCodesImageSize - 1), codes, technician));
    QVERIFY(!DecodeCodesArea(QByteArray(), codes, technician));
    QCOMPARE(codes, before);
    QCOMPARE(technician, technicianBefore);
}

void TestCodes::fewerRowsKeepOffsets()
{
    Rows codes = MakeCodes(10);
    codes[9] = MakeCode("2468", kDuress, 2, false, true);
    const QByteArray image = Encode(codes, "1234", "3", "4321");
    QCOMPARE(image.size(), kCodesImageSize);
    // Row 10 sits at offset 27 (3 × 9), and its level byte at 291 + 9 = 300.
    QCOMPARE(image.mid(27, 3), QByteArray::fromHex("2468FF"));
    QCOMPARE(quint8(image.at(300)), quint8(0x62));
    QCOMPARE(image.mid(30, 291 - 30), QByteArray(291 - 30, char(0xFF)));  // codes 11..97 empty
    // Rows 11 to 97 that were never given leave their level and control bytes at 0 while their
    // digits are FF, unlike an empty row that is present.
    QCOMPARE(image.mid(301, 87), QByteArray(87, 0));
    QCOMPARE(image.mid(398, 87), QByteArray(87, 0));
    // Quick arm 3 gives 03, followed by 12 34 and 43 21.
    QCOMPARE(image.mid(485), QByteArray::fromHex("0312344321"));

    // More than 97 rows: only the first 97 travel and only they are decoded.
    Rows many = MakeCodes(100);
    // Index 97 is the 98th row, so it is neither encoded nor overwritten by decoding.
    many[97].insert("CODE", "9999");
    QCOMPARE(Encode(many), Encode(MakeCodes()));
    Row technician;
    QVERIFY(DecodeCodesArea(Encode(MakeCodes()), many, technician));
    QCOMPARE(many.at(97).value("CODE").toString(), QStringLiteral("9999"));
}

void TestCodes::gridLevelRights()
{
    Row duress = MakeCode("1234", kDuress, 1, true, false);
    // The duress level is expected to leave only CHANGE_PART set.
    ApplyGridLevelRights(duress);
    QCOMPARE(RightsOf(duress), (CodeRights{false, false, true, false}));

    Row master = MakeCode("1234", CodeLevelTexts().at(0), 0, true, true);
    SetCodeRights(master, {true, false, true, false});
    ApplyGridLevelRights(master);  // the master level is not offered: its rights stay
    QCOMPARE(RightsOf(master), (CodeRights{true, false, true, false}));
}

// Creates a QCoreApplication rather than a GUI one, since these tests need no widgets.
QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
