/*
 * Checks the zone codecs image by image: EncodeZoneData and DecodeZoneData for four 16-byte runs
 * of zone data, EncodeAlarmCodes and DecodeAlarmCodes for a two-byte code per zone, and
 * EncodeFollowerBits and DecodeFollowerBits for one table's byte pair inside a shared follower
 * area. Each test starts from default rows built by MakeZones and changes some cells. It encodes
 * them and compares exact bytes, then decodes into a fresh copy of the defaults. Decoders are
 * expected to return false and leave every row untouched when an image is short or a table index
 * is refused.
 */
#include <QTest>

#include "support/row_changes.h"
#include "core/areas/zones.h"

using namespace delvo;

namespace {

// A zone of type 2, EOL, in use, affecting arming, bell, dialler channel 1, restore at rest,
// partition 1, delay 10, no alarm code, not a follower.
Row MakeZone(int number)
{
    return Row{{"ZONE_NUMBER", number}, {"TYPE", ZoneTypeTexts().at(1)}, {"DESCRIPTION", QString()},
               {"ON_OFF", true}, {"FOLLOWING", false}, {"BELL", true}, {"DELAY", 10},
               {"TERMINATION", TerminationTexts().at(1)}, {"DIALLER", DiallerTexts().at(1)},
               {"PART1", true}, {"PART2", false}, {"GROUP_BYPASS", false}, {"AFFECT_ARMING", true},
               {"RESTORE", RestoreTexts().at(1)}, {"CODE", QString()}};
}

// One row per zone, numbered from 1, so row i always holds zone i + 1.
Rows MakeZones()
{
    Rows zones;
    for (int z = 1; z <= kZonesPerTable; ++z)
        zones.append(MakeZone(z));
    return zones;
}

}  // namespace

class TestZones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zoneBytes_data();
    void zoneBytes();
    void decodeUnlistedValues_data();
    void decodeUnlistedValues();
    void expansionZonesReadBackEol();
    void alarmCodes_data();
    void alarmCodes();
    void followerBits_data();
    void followerBits();
    void shortRepliesChangeNothing();
    void defaultTypes();
};

// One zone (row 3) and the four bytes it owns: type byte, options byte, partitions, delay.
void TestZones::zoneBytes_data()
{
    QTest::addColumn<Row>("zone");
    QTest::addColumn<QByteArray>("bytes");
    const Row base = MakeZone(4);
    // Zone 4's defaults give type byte 0x52, options 0x68, partition byte 01 for PART1 alone, and
    // delay 0x0A, which is 10.
    QTest::newRow("new zone") << base << QByteArray::fromHex("5268010A");
    QTest::newRow("type 3 DEOL in use, arming 0x63")
        << With(base, {{"TYPE", ZoneTypeTexts().at(2)}, {"TERMINATION", TerminationTexts().at(2)}})
        << QByteArray::fromHex("6368010A");
    // Against the previous row, clearing AFFECT_ARMING sets only the top bit of the type byte,
    // turning 0x63 into 0xE3.
    QTest::newRow("not affecting arming 0xE3")
        << With(base, {{"TYPE", ZoneTypeTexts().at(2)}, {"TERMINATION", TerminationTexts().at(2)}, {"AFFECT_ARMING", false}})
        << QByteArray::fromHex("E368010A");
    QTest::newRow("options 0xF4")
        << With(base, {{"DIALLER", DiallerTexts().at(3)}, {"RESTORE", RestoreTexts().at(2)}, {"GROUP_BYPASS", true}})
        << QByteArray::fromHex("52F4010A");
    QTest::newRow("everything off")
        << With(base, {{"TYPE", ZoneTypeTexts().at(8)}, {"TERMINATION", TerminationTexts().at(0)}, {"ON_OFF", false},
                       {"BELL", false}, {"DIALLER", DiallerTexts().at(0)}, {"RESTORE", RestoreTexts().at(0)},
                       {"PART1", false}, {"DELAY", 0}})
        << QByteArray::fromHex("09000000");
    // Termination index 3 turns 0x52 into 0x72, PART2 adds 0x02 to the partition byte, and the
    // delay travels as one byte, 99 = 0x63.
    QTest::newRow("double zone, both partitions, delay 99")
        << With(base, {{"TERMINATION", TerminationTexts().at(3)}, {"PART2", true}, {"DELAY", 99}})
        << QByteArray::fromHex("72680363");
    // Unmatched texts encode as index 0 in their fields, so only bits from the boolean cells
    // remain: 0x40 in the type byte and 0x20 in the options.
    QTest::newRow("unknown texts send 0")
        << With(base, {{"TYPE", "x"}, {"TERMINATION", "x"}, {"DIALLER", "x"}, {"RESTORE", "x"}})
        << QByteArray::fromHex("4020010A");
}

void TestZones::zoneBytes()
{
    QFETCH(Row, zone);
    QFETCH(QByteArray, bytes);
    // Row 3 is zone 4, whose byte sits at offset 3 of every run.
    const int i = 3;
    Rows zones = MakeZones();
    zones[i] = zone;
    const QByteArray image = EncodeZoneData(zones);
    QCOMPARE(image.size(), kZoneDataSize);
    QByteArray got;
    // Run r keeps one byte per zone at 16 * r + row, so these four reads collect zone 4's type,
    // options, partitions and delay.
    for (int run = 0; run < 4; ++run)
        got.append(image.at(16 * run + i));
    QCOMPARE(got.toHex().toUpper(), bytes.toHex().toUpper());
    // Offset 4 is zone 5's type byte, which must still hold its encoded default.
    QCOMPARE(quint8(image.at(i + 1)), quint8(0x52));  // the next zone is untouched

    // Zones 1 to 8 come back as they went (the TYPE of an unknown text comes back empty).
    Rows back = MakeZones();
    QVERIFY(DecodeZoneData(image, back));
    // Cells set to "x" are skipped; every other cell must compare equal after the round trip.
    for (auto it = zone.begin(); it != zone.end(); ++it) {
        if (it.value() == QVariant("x"))
            continue;
        QCOMPARE(back.at(i).value(it.key()), it.value());
    }
}

void TestZones::decodeUnlistedValues_data()
{
    QTest::addColumn<quint8>("typeByte");
    QTest::addColumn<quint8>("optionsByte");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("restore");
    QTest::newRow("type 0") << quint8(0x50) << quint8(0x28) << QString() << RestoreTexts().at(1);
    QTest::newRow("type 10") << quint8(0x5A) << quint8(0x28) << QString() << RestoreTexts().at(1);
    QTest::newRow("type 15") << quint8(0x5F) << quint8(0x28) << QString() << RestoreTexts().at(1);
    QTest::newRow("restore 3") << quint8(0x57) << quint8(0x18) << ZoneTypeTexts().at(6) << QString();
}

void TestZones::decodeUnlistedValues()
{
    QFETCH(quint8, typeByte);
    QFETCH(quint8, optionsByte);
    QByteArray image = EncodeZoneData(MakeZones());
    // Offsets 0 and 16 are zone 1's type and options bytes; the other zones keep their encoded
    // defaults.
    image[0] = char(typeByte);
    image[16] = char(optionsByte);
    Rows zones = MakeZones();
    QVERIFY(DecodeZoneData(image, zones));
    QTEST(zones.at(0).value("TYPE").toString(), "type");
    QTEST(zones.at(0).value("RESTORE").toString(), "restore");
    // An unlisted value is sent back as 0 and never spills into the neighbouring bits.
    const QByteArray again = EncodeZoneData(zones);
    // The 0xF0 mask keeps the bits outside the type nibble. The 0xE7 mask keeps the bits outside 3
    // and 4, which the 0x18 row shows carry RESTORE.
    QCOMPARE(quint8(again.at(0)) & 0xF0, typeByte & 0xF0);
    QCOMPARE(quint8(again.at(16)) & 0xE7, optionsByte & 0xE7);
}

void TestZones::expansionZonesReadBackEol()
{
    Rows zones = MakeZones();
    for (Row &zone : zones)
        zone.insert("TERMINATION", TerminationTexts().at(3));
    Rows back = MakeZones();
    QVERIFY(DecodeZoneData(EncodeZoneData(zones), back));
    // Termination index 3 survives only for rows 0 to 7; rows 8 onward come back as index 1.
    for (int i = 0; i < kZonesPerTable; ++i)
        QCOMPARE(back.at(i).value("TERMINATION").toString(), TerminationTexts().at(i < 8 ? 3 : 1));
}

void TestZones::alarmCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("pair");
    QTest::addColumn<QString>("back");
    // Empty, non-numeric and above-255 codes all encode as FF FF and decode as empty. Other codes
    // go as one value byte followed by 00 and return as two digits, so 7 comes back as 07.
    QTest::newRow("empty") << "" << QByteArray::fromHex("FFFF") << "";
    QTest::newRow("05") << "05" << QByteArray::fromHex("0500") << "05";
    QTest::newRow("10") << "10" << QByteArray::fromHex("0A00") << "10";
    QTest::newRow("one digit") << "7" << QByteArray::fromHex("0700") << "07";
    QTest::newRow("not a number") << "ab" << QByteArray::fromHex("FFFF") << "";
    QTest::newRow("above a byte") << "300" << QByteArray::fromHex("FFFF") << "";
}

void TestZones::alarmCodes()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, pair);
    Rows zones = MakeZones();
    // Row 15 is zone 16, whose pair is at offset 30. Row 14 at offset 28 checks that a neighbour
    // keeps its own code.
    zones[15].insert("CODE", code);
    zones[14].insert("CODE", "03");
    const QByteArray image = EncodeAlarmCodes(zones);
    QCOMPARE(image.size(), kAlarmCodesSize);
    QCOMPARE(image.mid(30, 2), pair);
    QCOMPARE(image.mid(28, 2), QByteArray::fromHex("0300"));
    // Zone 1 keeps its empty default code, hence FF FF.
    QCOMPARE(image.left(2), QByteArray::fromHex("FFFF"));

    Rows back = MakeZones();
    // Seeding 09 shows the decoder overwrites the cell, even with an empty string for FF FF.
    back[15].insert("CODE", "09");
    QVERIFY(DecodeAlarmCodes(image, back));
    QTEST(back.at(15).value("CODE").toString(), "back");
    QCOMPARE(back.at(14).value("CODE").toString(), QStringLiteral("03"));
}

void TestZones::followerBits_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QList<int>>("followers");  // zone numbers
    QTest::addColumn<QByteArray>("bytes");
    // Bits are active low: zone z clears bit (z - 1) mod 8 of byte (z - 1) / 8, so zones 8 and 9
    // give 7F FE. k matters only when decoding.
    QTest::newRow("none") << 0 << QList<int>{} << QByteArray::fromHex("FFFF");
    QTest::newRow("zone 1") << 0 << QList<int>{1} << QByteArray::fromHex("FEFF");
    QTest::newRow("zones 8 and 9, expansion") << 1 << QList<int>{8, 9} << QByteArray::fromHex("7FFE");
    QTest::newRow("zone 16, Lumen") << 2 << QList<int>{16} << QByteArray::fromHex("FF7F");
}

void TestZones::followerBits()
{
    QFETCH(int, k);
    QFETCH(QList<int>, followers);
    QFETCH(QByteArray, bytes);
    Rows zones = MakeZones();
    for (int z : followers)
        zones[z - 1].insert("FOLLOWING", true);
    QCOMPARE(EncodeFollowerBits(zones), bytes);

    // Table k reads only its own two bytes of the ten.
    QByteArray ten(kFollowerBitsSize, 0);
    // Every other slot stays zero, which would read as all followers if the decoder looked there.
    ten.replace(2 * k, 2, bytes);
    Rows back = MakeZones();
    QVERIFY(DecodeFollowerBits(k, ten, back));
    for (int z = 1; z <= kZonesPerTable; ++z)
        QCOMPARE(back.at(z - 1).value("FOLLOWING").toBool(), followers.contains(z));
}

void TestZones::shortRepliesChangeNothing()
{
    Rows zones = MakeZones();
    const Rows before = zones;
    // Each image here is one byte short. Table indexes 3 and -1 are refused even with a full-size
    // image.
    QVERIFY(!DecodeZoneData(QByteArray(kZoneDataSize - 1, 0), zones));
    QVERIFY(!DecodeAlarmCodes(QByteArray(kAlarmCodesSize - 1, 0), zones));
    QVERIFY(!DecodeFollowerBits(0, QByteArray(kFollowerBitsSize - 1, 0), zones));
    QVERIFY(!DecodeFollowerBits(3, QByteArray(kFollowerBitsSize, 0), zones));
    QVERIFY(!DecodeFollowerBits(-1, QByteArray(kFollowerBitsSize, 0), zones));
    QCOMPARE(zones, before);

    // Fewer rows than zones: the rows present are decoded, nothing else is touched.
    Rows few = MakeZones().mid(0, 3);
    // An all-zero image decodes into just the three rows present; a zero code pair reads back as
    // 00, unlike FF FF.
    QVERIFY(DecodeZoneData(QByteArray(kZoneDataSize, 0), few));
    QVERIFY(DecodeAlarmCodes(QByteArray(kAlarmCodesSize, 0), few));
    QCOMPARE(few.size(), 3);
    QCOMPARE(few.at(2).value("CODE").toString(), QStringLiteral("00"));
}

void TestZones::defaultTypes()
{
    // Table 0 has one default type per zone, with zone 8 of type 4, and table 1 is type 2
    // throughout. Table index 3 has no name. kFireZoneType counts from 1, hence the - 1 when
    // indexing the texts.
    QCOMPARE(ZoneDefaultTypes(0).size(), kZonesPerTable);
    QCOMPARE(ZoneDefaultTypes(0).at(7), 4);
    QCOMPARE(ZoneDefaultTypes(2).at(2), 3);
    QCOMPARE(ZoneDefaultTypes(1), QList<int>(kZonesPerTable, 2));
    QCOMPARE(ZoneTableName(1), QStringLiteral("Expansion1"));
    QCOMPARE(ZoneTableName(3), QString());
    QCOMPARE(ZoneTypeTexts().at(kFireZoneType - 1).left(2), QStringLiteral("7."));
}

QTEST_GUILESS_MAIN(TestZones)
#include "tst_zones.moc"
