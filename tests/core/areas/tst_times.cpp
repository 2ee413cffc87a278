/*
 * Checks EncodeTimes and DecodeTimes, which map two partition rows to a kTimesImageSize-byte image
 * and back; the first row also holds the three alarm durations. Encoding returns no value when a
 * ticked auto arm or disarm time is invalid. Decoding returns false for a short image and
 * otherwise updates the rows in place. The expected bytes fix the layout: exit intervals at 0 and
 * 1, durations at 2 and 3, and hour/minute pairs at 4 to 11 for partition 1 arm, 1 disarm, 2 arm
 * and 2 disarm. The day masks follow at 12 and 13, and the fire zone duration sits at 14.
 */
#include <QTest>

#include "core/areas/times.h"

using namespace delvo;

namespace {

// Auto arm and disarm are unticked, so a partition built here encodes both time pairs as FF FF.
Row MakePartition(int exitInterval)
{
    return Row{{"EXIT_INTERVAL", exitInterval}, {"AUTO_ARM_ENABLE", false}, {"AUTO_DISARM_ENABLE", false},
               {"AUTO_ARM_TIME", "00:00"}, {"AUTO_DISARM_TIME", "00:00"}, {"AUTO_DISARM_DAYS", 0}};
}

Row MakePart1()
{
    Row row = MakePartition(20);
    row.insert("GENERAL_ALARM_DURATION", 3);
    row.insert("ZONES_24_ALARM_DURATION", 30);
    row.insert("FIREZONES_ALARM_DURATION", 0);
    return row;
}

}  // namespace

class TestTimes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encode_data();
    void encode();
    void untickedTimeTravelsAsOff();
    void invalidTickedTimeIsRefused();
    void decodeTimePairs_data();
    void decodeTimePairs();
    void shortImageChangesNothing();
};

void TestTimes::encode_data()
{
    QTest::addColumn<Row>("part1");
    QTest::addColumn<Row>("part2");
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("new customer") << MakePart1() << MakePartition(20)
                                  << QByteArray::fromHex("1414031EFFFFFFFFFFFFFFFF000000");
    Row weekdays = MakePart1();
    weekdays.insert("AUTO_DISARM_ENABLE", true);
    weekdays.insert("AUTO_DISARM_TIME", "07:30");
    weekdays.insert("AUTO_DISARM_DAYS", 0x1F);
    QTest::newRow("disarm 07:30 Monday to Friday") << weekdays << MakePartition(20)
                                                   << QByteArray::fromHex("1414031EFFFF071EFFFFFFFF1F0000");
    Row sunday = MakePartition(255);
    sunday.insert("AUTO_ARM_ENABLE", true);
    sunday.insert("AUTO_ARM_TIME", "23:59:00");
    sunday.insert("AUTO_DISARM_DAYS", 0x40);
    Row limits = MakePart1();
    limits.insert("GENERAL_ALARM_DURATION", 99);
    limits.insert("ZONES_24_ALARM_DURATION", 255);
    limits.insert("FIREZONES_ALARM_DURATION", 99);
    limits.insert("EXIT_INTERVAL", 255);
    QTest::newRow("exit 255, Sunday only, limits") << limits << sunday
                                                    << QByteArray::fromHex("FFFF63FFFFFFFFFF173BFFFF004063");
    Row eighthBit = MakePartition(0);
    eighthBit.insert("AUTO_DISARM_DAYS", 0xFF);  // only the seven day bits travel
    QTest::newRow("day bits only") << MakePart1() << eighthBit
                                   << QByteArray::fromHex("1400031EFFFFFFFFFFFFFFFF007F00");
}

void TestTimes::encode()
{
    QFETCH(Row, part1);
    QFETCH(Row, part2);
    QFETCH(QByteArray, image);
    const std::optional<QByteArray> got = EncodeTimes(part1, part2);
    QVERIFY(got.has_value());
    QCOMPARE(got->toHex().toUpper(), image.toHex().toUpper());

    // Decoding into other rows and encoding again must reproduce the same bytes.
    Row back1 = MakePart1();
    Row back2 = MakePartition(0);
    QVERIFY(DecodeTimes(*got, back1, back2));
    QCOMPARE(EncodeTimes(back1, back2).value_or(QByteArray()), *got);
}

void TestTimes::untickedTimeTravelsAsOff()
{
    Row part1 = MakePart1();
    part1.insert("AUTO_ARM_TIME", "not a time");  // never read while unticked
    const QByteArray image = EncodeTimes(part1, MakePartition(20)).value_or(QByteArray());
    // Offsets 4 and 5 are partition 1's auto arm pair.
    QCOMPARE(image.mid(4, 2), QByteArray::fromHex("FFFF"));
}

void TestTimes::invalidTickedTimeIsRefused()
{
    Row part2 = MakePartition(20);
    part2.insert("AUTO_DISARM_ENABLE", true);
    part2.insert("AUTO_DISARM_TIME", "25:00");
    // Hour 25 is out of range, so the whole encode yields no image.
    QVERIFY(!EncodeTimes(MakePart1(), part2).has_value());
}

void TestTimes::decodeTimePairs_data()
{
    QTest::addColumn<QByteArray>("pair");  // partition 2 auto disarm, offsets 10 and 11
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("time");
    // An off pair clears the tick but leaves the stored time as it was.
    QTest::newRow("off marker keeps the time") << QByteArray::fromHex("FFFF") << false << "12:15:00";
    // Any pair whose two bytes OR to 0xFF counts as off: 0x0F | 0xF0 = 0xFF.
    QTest::newRow("bytes that OR to FF") << QByteArray::fromHex("0FF0") << false << "12:15:00";
    // Times that do decode come back as HH:mm:ss.
    QTest::newRow("07:30") << QByteArray::fromHex("071E") << true << "07:30:00";
    QTest::newRow("midnight") << QByteArray::fromHex("0000") << true << "00:00:00";
    // An out-of-range hour or minute changes neither the tick nor the time.
    QTest::newRow("hour 24 leaves both") << QByteArray::fromHex("1800") << true << "12:15:00";
    QTest::newRow("minute 60 leaves both") << QByteArray::fromHex("003C") << true << "12:15:00";
}

void TestTimes::decodeTimePairs()
{
    QFETCH(QByteArray, pair);
    QByteArray image = EncodeTimes(MakePart1(), MakePartition(20)).value_or(QByteArray());
    image.replace(10, 2, pair);
    Row part1 = MakePart1();
    Row part2 = MakePartition(0);
    part2.insert("AUTO_DISARM_ENABLE", true);
    part2.insert("AUTO_DISARM_TIME", "12:15:00");
    QVERIFY(DecodeTimes(image, part1, part2));
    QTEST(part2.value("AUTO_DISARM_ENABLE").toBool(), "enabled");
    QTEST(part2.value("AUTO_DISARM_TIME").toString(), "time");
    // Byte 1 of the image overwrites the 0 that partition 2's exit interval started with.
    QCOMPARE(part2.value("EXIT_INTERVAL").toInt(), 20);
    // The pair at 10 and 11 must not reach partition 1's columns.
    QCOMPARE(part1.value("AUTO_DISARM_ENABLE").toBool(), false);
    QCOMPARE(part1.value("AUTO_DISARM_TIME").toString(), QStringLiteral("00:00"));
}

void TestTimes::shortImageChangesNothing()
{
    Row part1 = MakePart1();
    Row part2 = MakePartition(20);
    // One byte short fails, and both rows keep all their values.
    QVERIFY(!DecodeTimes(QByteArray(kTimesImageSize - 1, 0), part1, part2));
    QCOMPARE(part1, MakePart1());
    QCOMPARE(part2, MakePartition(20));
    QCOMPARE(AutoDisarmDayTexts().size(), 7);
}

QTEST_GUILESS_MAIN(TestTimes)
#include "tst_times.moc"
