// A customer that uses every list entry and flag of the parameters, times, zones and codes areas goes to
// the panel's images and back: the rows come back the same and encode to the same bytes.

#include <QTest>

#include "core/areas/codes.h"
#include "core/areas/parameters.h"
#include "core/areas/times.h"
#include "core/areas/zones.h"

using namespace delvo;

namespace {

// Rows with only the columns that do not travel, as a decode finds them in another customer.
Rows Blank(const Rows &rows, const QStringList &kept)
{
    // The kept columns are copied in row order, and every other column is dropped, so a decode has
    // to supply each one of them.
    Rows blank;
    for (const Row &row : rows) {
        Row copy;
        for (const QString &column : kept)
            copy.insert(column, row.value(column));
        blank.append(copy);
    }
    return blank;
}

Rows RichCodes()
{
    // The entries have lengths 0, 4, 5 and 6, and they cycle over codes 2 onwards, so codes of
    // several lengths travel.
    const QStringList digits{"", "1234", "56789", "908172", "0000", "999999"};
    Rows codes;
    for (int i = 0; i < kCodeCount; ++i) {
        // Code 1 alone is level 0, with its own code and BELONG_PART 0. The others cycle through
        // levels 1 to 6 and partitions 1 and 2.
        const int level = i == 0 ? 0 : 1 + i % 6;
        Row code{{"CODE_NUMBER", i + 1},
                 {"CODE", i == 0 ? QStringLiteral("7531") : digits.at(i % digits.size())},
                 {"CODE_LEVEL", CodeLevelTexts().at(level)},
                 {"BELONG_PART", i == 0 ? 0 : 1 + i % 2},
                 {"CONTROL_PART1", i % 3 != 1},
                 {"CONTROL_PART2", i % 3 != 0}};
        // Rights are taken from the level's decodedRights, so they agree with the level that
        // travels in the image.
        SetCodeRights(code, CodeLevels().at(level).decodedRights);
        codes.append(code);
    }
    return codes;
}

Rows RichZones(int k)
{
    Rows zones;
    for (int i = 0; i < kZonesPerTable; ++i) {
        // Table 1 numbers its zones from 17 and the others from 1. Zones with i < 8 vary their
        // termination, and the rest take kEolTermination. Every fourth zone has no CODE, and the
        // others get two zero-padded digits from 01 to 10: i = 0 with k = 0 gives 01.
        zones.append(Row{{"ZONE_NUMBER", (k == 1 ? 17 : 1) + i},
                         {"TYPE", ZoneTypeTexts().at(i % ZoneTypeTexts().size())},
                         {"DESCRIPTION", QStringLiteral("ZONE %1").arg(i + 1)},
                         {"ON_OFF", i % 2 == 0},
                         {"FOLLOWING", i % 3 == 0},
                         {"BELL", i % 4 != 0},
                         {"DELAY", (i * 7 + k) % 100},
                         {"TERMINATION", TerminationTexts().at(i < 8 ? (i + k) % 4 : kEolTermination)},
                         {"DIALLER", DiallerTexts().at((i + k) % 4)},
                         {"RESTORE", RestoreTexts().at(i % 3)},
                         {"PART1", i % 3 != 2},
                         {"PART2", i % 3 != 0},
                         {"GROUP_BYPASS", i % 5 == 1},
                         {"AFFECT_ARMING", i % 2 == 1},
                         {"CODE", i % 4 == 3 ? QString() : QStringLiteral("%1").arg(1 + (i + k) % 10, 2, 10, QChar(u'0'))}});
    }
    return zones;
}

}  // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parameters();
    void codes();
    void zones_data();
    void zones();
    void times();
};

void TestRoundTrip::parameters()
{
    // The message in Greek capitals, digits and spaces, padded to the display's 16 characters.
    const QString message = QString::fromUtf8("\u0391\u03A3\u03A6\u0391\u039B\u0395\u0399\u0391 \u0398\u03A8-24").leftJustified(16);
    const Row parameters{{"DEVICE_TYPE", DeviceTypeTexts().at(1)}, {"ALARM_TYPE", AlarmTypeTexts().at(0)},
                         {"ARM_OPEN_ZONES_ACTION", ArmOpenZonesActionTexts().at(2)}, {"ZONE_DEACTIVATE_NUMBER", 3},
                         {"AUTO_HOME", true}, {"DIAL_MODE", DialModeTexts().at(0)}, {"WAIT_DIAL_TONE", false},
                         {"LINE_CHECK", true}, {"LINE_FAULT_DELAY", 12}, {"LINE_ALARM_TYPE", LineAlarmTypeTexts().at(0)},
                         {"MAINS_CHECK", true}, {"MAINS_FAULT_DELAY", 45}, {"DISPLAY_MESSAGE", message},
                         {"BELL_PART1", true}, {"BELL_PART2", false}, {"AUTO_DAYLIGHT", true}};
    // The parameters travel in three separate images, all encoded from the one row.
    const QByteArray image = EncodeParameters(parameters);
    const QByteArray bells = EncodeBells(parameters);
    const QByteArray daylight = EncodeDaylight(parameters);

    // back starts empty, so every field compared must come from one of the three decodes.
    Row back;
    QVERIFY(DecodeParameters(image, back));
    QVERIFY(DecodeBells(bells, back));
    QVERIFY(DecodeDaylight(daylight, back));
    QCOMPARE(back, parameters);
    // Re-encoding the decoded row must give the same bytes, which shows the decode drops nothing
    // the encoder wrote.
    QCOMPARE(EncodeParameters(back), image);
}

void TestRoundTrip::codes()
{
    const Rows codes = RichCodes();
    // Besides the code rows, the image carries the technician code, the quick-arm digit and the
    // default code.
    const std::optional<QByteArray> image = EncodeCodesArea(codes, "4826", "5", "1357");
    QVERIFY(image.has_value());

    Rows back = Blank(codes, {"CODE_NUMBER"});
    // The row starts at 0000, so the decode must overwrite it with 4826 and add the other two
    // fields.
    Row technician{{"TECHNICIAN_CODE", "0000"}};
    QVERIFY(DecodeCodesArea(*image, back, technician));
    QCOMPARE(back, codes);
    QCOMPARE(technician, (Row{{"TECHNICIAN_CODE", "4826"}, {"QUICK_ARM_DIGIT", "5"}, {"DEFAULT_CODE", "1357"}}));
    QCOMPARE(EncodeCodesArea(back, "4826", "5", "1357"), image);
}

void TestRoundTrip::zones_data()
{
    QTest::addColumn<int>("k");
    // There is one row per zone table, named by ZoneTableName.
    for (int k = 0; k < kZoneTableCount; ++k)
        QTest::newRow(qPrintable(ZoneTableName(k))) << k;
}

void TestRoundTrip::zones()
{
    QFETCH(int, k);
    const Rows zones = RichZones(k);
    const QByteArray data = EncodeZoneData(zones);
    const QByteArray codes = EncodeAlarmCodes(zones);
    // Follower bits take two bytes per table at offset 2k of a shared buffer. The other tables'
    // bytes are 0x55, so decoding table k from the wrong slot would change the rows.
    QByteArray followers(kFollowerBitsSize, char(0x55));  // the other tables' bytes
    followers.replace(2 * k, 2, EncodeFollowerBits(zones));

    // DESCRIPTION is not written by any of the three encoders here, so it is carried over
    // alongside ZONE_NUMBER.
    Rows back = Blank(zones, {"ZONE_NUMBER", "DESCRIPTION"});
    QVERIFY(DecodeZoneData(data, back));
    QVERIFY(DecodeAlarmCodes(codes, back));
    QVERIFY(DecodeFollowerBits(k, followers, back));
    QCOMPARE(back, zones);
    // Only the data and alarm codes images are re-encoded; the follower bits are checked through
    // the row compare alone.
    QCOMPARE(EncodeZoneData(back), data);
    QCOMPARE(EncodeAlarmCodes(back), codes);
}

void TestRoundTrip::times()
{
    // Only part 1 has the three alarm durations; part 2's row has none.
    const Row part1{{"EXIT_INTERVAL", 45}, {"AUTO_ARM_ENABLE", true}, {"AUTO_ARM_TIME", "22:45:00"},
                    {"AUTO_DISARM_ENABLE", true}, {"AUTO_DISARM_TIME", "06:05:00"}, {"AUTO_DISARM_DAYS", 0x55},
                    {"GENERAL_ALARM_DURATION", 4}, {"ZONES_24_ALARM_DURATION", 200}, {"FIREZONES_ALARM_DURATION", 9}};
    // AUTO_DISARM_DAYS 0x55 and 0x2A are complements in the low seven bits, so each of those bits
    // travels both set and clear.
    const Row part2{{"EXIT_INTERVAL", 255}, {"AUTO_ARM_ENABLE", true}, {"AUTO_ARM_TIME", "00:00:00"},
                    {"AUTO_DISARM_ENABLE", false}, {"AUTO_DISARM_TIME", "13:13:00"}, {"AUTO_DISARM_DAYS", 0x2A}};
    const std::optional<QByteArray> image = EncodeTimes(part1, part2);
    QVERIFY(image.has_value());

    Row back1;
    Row back2{{"AUTO_DISARM_TIME", "13:13:00"}};  // an unticked time keeps what is stored
    QVERIFY(DecodeTimes(*image, back1, back2));
    QCOMPARE(back1, part1);
    QCOMPARE(back2, part2);
    // Re-encoding both decoded parts must reproduce the same image.
    QCOMPARE(EncodeTimes(back1, back2), image);
}

// Nothing here needs a GUI application.
QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_round_trip_parameters_to_codes.moc"
