// The times area's Get and Send against the simulated panel over a pseudo-terminal: the rows a
// panel image gives, the exact bytes a Send leaves, times stored in one form whatever the
// workstation's locale, a pair that is no time of day, and a Send refused before anything goes out.

#include <QLocale>
#include <QTest>

#include "core/areas/times.h"
#include "core/link/connection.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Exit 30 s and 255 s; general alarm 99 min, 24-hour zones 60 s; partition 1 arms at 22:45 and
// disarms at 07:30 Monday to Friday; partition 2 does not arm by itself and disarms at 00:00 on
// Sunday; fire zones 5 min.
const QByteArray kPanelImage = QByteArray::fromHex("1EFF633C162D071EFFFF00001F4005");

Row StoredPartition(int exit)
{
    return Row{{"EXIT_INTERVAL", exit}, {"AUTO_ARM_ENABLE", true}, {"AUTO_DISARM_ENABLE", false},
               {"AUTO_ARM_TIME", "12:15:00"}, {"AUTO_DISARM_TIME", "13:20:00"}, {"AUTO_DISARM_DAYS", 0}};
}

AreaContractCase TimesCase(int model)
{
    AreaContractCase c;
    c.area = &TimesArea();
    c.panelModel = model;
    c.firmwareVersion = 0x70;
    c.panel.areas = {{0x02, kPanelImage}};
    c.expectedRows = {
        {"TimesPart1",
         {Row{{"EXIT_INTERVAL", 30},
              {"GENERAL_ALARM_DURATION", 99},
              {"ZONES_24_ALARM_DURATION", 60},
              {"FIREZONES_ALARM_DURATION", 5},
              {"AUTO_ARM_ENABLE", true},
              {"AUTO_ARM_TIME", "22:45:00"},
              {"AUTO_DISARM_ENABLE", true},
              {"AUTO_DISARM_TIME", "07:30:00"},
              {"AUTO_DISARM_DAYS", 0x1F}}}},
        {"TimesPart2",
         {Row{{"EXIT_INTERVAL", 255},
              {"AUTO_ARM_ENABLE", false},
              {"AUTO_ARM_TIME", "00:00"},  // the new customer's time, kept under the off marker
              {"AUTO_DISARM_ENABLE", true},
              {"AUTO_DISARM_TIME", "00:00:00"},
              {"AUTO_DISARM_DAYS", 0x40}}}}};
    c.edit = [](TableSet &rows) {
        rows["TimesPart1"][0].insert("AUTO_ARM_ENABLE", false);
        Row &part2 = rows["TimesPart2"][0];
        part2.insert("AUTO_ARM_ENABLE", true);
        part2.insert("AUTO_ARM_TIME", "18:05:00");
        part2.insert("AUTO_DISARM_DAYS", 0x7F);
    };
    c.expectedAfterEdit.areas = {{0x02, QByteArray::fromHex("1EFF633CFFFF071E120500001F7F05")}};
    c.failingRequest = 1;  // the area's one block
    return c;
}

}  // namespace

class TestTimesTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void storedFormIgnoresTheLocale_data();
    void storedFormIgnoresTheLocale();
    void pairThatIsNoTimeKeepsTheStoredTime();
    void invalidTickedTimeSendsNothing();
};

void TestTimesTransfer::contract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    // The area is the same for every model.
    QTest::newRow("Kestra32") << TimesCase(Kestra32Model);
    QTest::newRow("Kestra16") << TimesCase(Kestra16Model);
    QTest::newRow("Lumen") << TimesCase(LumenModel);
}

void TestTimesTransfer::contract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

void TestTimesTransfer::storedFormIgnoresTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("en_US (h:mm:ss AP)") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("el_GR") << QLocale(QLocale::Greek, QLocale::Greece);
    QTest::newRow("fi_FI (H.mm.ss)") << QLocale(QLocale::Finnish, QLocale::Finland);
}

void TestTimesTransfer::storedFormIgnoresTheLocale()
{
    QFETCH(QLocale, locale);
    const QLocale before;
    QLocale::setDefault(locale);
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    rig.panel().setArea(0x02, kPanelImage);
    Row part1 = StoredPartition(0);
    Row part2 = StoredPartition(0);
    const bool got = GetTimesArea(rig.link, part1, part2);
    QLocale::setDefault(before);
    QVERIFY(got);
    QCOMPARE(part1.value("AUTO_ARM_TIME").toString(), QStringLiteral("22:45:00"));
    QCOMPARE(part1.value("AUTO_DISARM_TIME").toString(), QStringLiteral("07:30:00"));
    QCOMPARE(part2.value("AUTO_DISARM_TIME").toString(), QStringLiteral("00:00:00"));
}

// Hour 24 in partition 1's auto arm and minute 60 in partition 2's auto disarm: those two keep
// what was stored, everything else arrives, and the Get succeeds without a message.
void TestTimesTransfer::pairThatIsNoTimeKeepsTheStoredTime()
{
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    rig.panel().setArea(0x02, QByteArray::fromHex("1EFF633C1800071EFFFF003C1F4005"));
    Row part1 = StoredPartition(0);
    Row part2 = StoredPartition(0);
    part2.insert("AUTO_DISARM_ENABLE", false);
    QVERIFY(GetTimesArea(rig.link, part1, part2));
    QVERIFY(front.messages.isEmpty());
    QCOMPARE(part1.value("AUTO_ARM_ENABLE").toBool(), true);
    QCOMPARE(part1.value("AUTO_ARM_TIME").toString(), QStringLiteral("12:15:00"));
    QCOMPARE(part1.value("AUTO_DISARM_TIME").toString(), QStringLiteral("07:30:00"));
    QCOMPARE(part1.value("EXIT_INTERVAL").toInt(), 30);
    QCOMPARE(part2.value("AUTO_DISARM_ENABLE").toBool(), false);
    QCOMPARE(part2.value("AUTO_DISARM_TIME").toString(), QStringLiteral("13:20:00"));
    QCOMPARE(part2.value("EXIT_INTERVAL").toInt(), 255);
    QCOMPARE(part2.value("AUTO_DISARM_DAYS").toInt(), 0x40);
}

void TestTimesTransfer::invalidTickedTimeSendsNothing()
{
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    rig.panel().setArea(0x02, kPanelImage);
    Row part2 = StoredPartition(0);
    part2.insert("AUTO_DISARM_ENABLE", true);
    part2.insert("AUTO_DISARM_TIME", "25:10");
    QVERIFY(!SendTimesArea(rig.link, StoredPartition(0), part2));
    QVERIFY(PanelRequests(rig.panel()).isEmpty());
    QCOMPARE(rig.panel().area(0x02), kPanelImage);
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages[0].caption, TimesEncodeErrorCaption());
    QCOMPARE(front.messages[0].icon, MessageIcon::Error);
    QVERIFY(!rig.link.OperationInProgress);
    QCOMPARE(front.progress.last(), 0);  // the finishing steps ran
}

QTEST_GUILESS_MAIN(TestTimesTransfer)
#include "tst_times_transfer.moc"
