// The times page as a person uses it: the number boxes' ranges and what leaving them out of range
// says, the time boxes enabled by their checks, the day lists, and Get and Send from the page's
// buttons against the simulated panel.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include "core/database/table_model.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/times_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// A rig for the times page; each partition's settings sit in their own table, read and written at
// row 0.
struct PageRig : PagePanelRig {
    TfrmTimes *page = nullptr;

    // open() is true only when the base rig opened and the tabTimes page was found.
    bool open() { return PagePanelRig::open() && (page = PagePanelRig::page<TfrmTimes>("tabTimes")); }
    // Partition 1 maps to TimesPart1; any other number maps to TimesPart2.
    SchemaTableModel *table(int partition)
    {
        return fx.data().table(partition == 1 ? QStringLiteral("TimesPart1") : QStringLiteral("TimesPart2"));
    }
    QVariant stored(int partition, const char *column) { return table(partition)->value(0, QLatin1String(column)); }
    void store(int partition, const char *column, const QVariant &value)
    {
        table(partition)->setValue(0, QLatin1String(column), value);
    }
};

}  // namespace

class TestTimesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberBoxLeaveRules_data();
    void numberBoxLeaveRules();
    void timeBoxesFollowTheirChecks();
    void getAndSendFromTheButtons();
};

void TestTimesPage::numberBoxLeaveRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("partition");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("message");  // empty: none

    // The exit intervals and the 24-hour duration are bound to 0..255, the general and fire
    // durations to 0..99; each range has its own message.
    const QString seconds = QStringLiteral("Η τιμή πρέπει να είναι από 0 έως 255.");
    const QString minutes = QStringLiteral("Η τιμή πρέπει να είναι από 0 έως 99.");
    QTest::newRow("exit 1: 255") << "spnExitInterval1" << 1 << "EXIT_INTERVAL" << "255" << 255 << "";
    // 256 is one past the range, so the box goes back to the 20 it held and stores that.
    QTest::newRow("exit 1: 256") << "spnExitInterval1" << 1 << "EXIT_INTERVAL" << "256" << 20 << seconds;
    QTest::newRow("exit 2: 999") << "spnExitInterval2" << 2 << "EXIT_INTERVAL" << "999" << 20 << seconds;
    // An empty box counts as out of range, not as 0.
    QTest::newRow("exit 2: empty") << "spnExitInterval2" << 2 << "EXIT_INTERVAL" << "" << 20 << seconds;
    // Likewise the general alarm duration goes back to the 3 it held.
    QTest::newRow("general: empty") << "spnGeneralAlarmDuration" << 1 << "GENERAL_ALARM_DURATION" << "" << 3 << minutes;
    // 0 lies inside the range and is taken with no message.
    QTest::newRow("general: 0") << "spnGeneralAlarmDuration" << 1 << "GENERAL_ALARM_DURATION" << "0" << 0 << "";
    QTest::newRow("24-hour: 300") << "spnZones24AlarmDuration" << 1 << "ZONES_24_ALARM_DURATION" << "300" << 30 << seconds;
    QTest::newRow("fire: 99") << "spnFireZonesAlarmDuration" << 1 << "FIREZONES_ALARM_DURATION" << "99" << 99 << "";
    // Here the held value is 0, so an emptied box also ends at 0, but still with the message.
    QTest::newRow("fire: empty") << "spnFireZonesAlarmDuration" << 1 << "FIREZONES_ALARM_DURATION" << "" << 0 << minutes;
}

void TestTimesPage::numberBoxLeaveRules()
{
    QFETCH(QString, box);
    QFETCH(int, partition);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, kept);
    QFETCH(QString, message);
    PageRig rig;
    QVERIFY(rig.open());
    // Boxes are found by object name, so a renamed box fails here.
    auto *spin = rig.page->findChild<QSpinBox *>(box);
    QVERIFY(spin);

    RetypeSpin(spin, typed);

    QCOMPARE(spin->value(), kept);
    // The table holds what the box kept, so a refused value is never stored.
    QCOMPARE(rig.stored(partition, qPrintable(column)).toInt(), kept);
    // The one message of the box's range, as an error, or none.
    QCOMPARE(rig.front.captions(), message.isEmpty() ? QStringList() : QStringList{QStringLiteral("Λάθος τιμή")});
    if (!message.isEmpty()) {
        QCOMPARE(rig.front.messages[0].text, message);
        QCOMPARE(rig.front.messages[0].icon, MessageIcon::Error);
    }
}

void TestTimesPage::timeBoxesFollowTheirChecks()
{
    PageRig rig;
    QVERIFY(rig.open());
    TfrmTimes *p = rig.page;
    // Stored before entering the sheet, which reads it: only part 2's disarm time starts enabled.
    rig.store(2, "AUTO_DISARM_ENABLE", true);
    p->enterSheet();
    QVERIFY(!p->part1.edtAutoArmTime->isEnabled());
    QVERIFY(!p->part1.edtAutoDisarmTime->isEnabled());
    QVERIFY(!p->part2.edtAutoArmTime->isEnabled());
    QVERIFY(p->part2.edtAutoDisarmTime->isEnabled());

    // Each click flips one check: part 1's arm time comes on, part 2's disarm time goes off, and
    // both flags reach the tables at once.
    p->part1.chkAutoArm->click();
    p->part2.chkAutoDisarm->click();
    QVERIFY(p->part1.edtAutoArmTime->isEnabled());
    QVERIFY(!p->part2.edtAutoDisarmTime->isEnabled());
    QCOMPARE(rig.stored(1, "AUTO_ARM_ENABLE").toBool(), true);
    QCOMPARE(rig.stored(2, "AUTO_DISARM_ENABLE").toBool(), false);

    // Hours and minutes; stored in the one form of every time.
    p->part1.edtAutoArmTime->setTime(QTime(6, 5));
    QCOMPARE(rig.stored(1, "AUTO_ARM_TIME").toString(), QStringLiteral("06:05:00"));
    // The box shows hours and minutes only, while the stored text always carries seconds.
    QCOMPARE(p->part1.edtAutoArmTime->displayFormat(), QStringLiteral("HH:mm"));
}

// Get fills both partitions and the durations from the panel; a Send writes what the page shows.
void TestTimesPage::getAndSendFromTheButtons()
{
    PageRig rig;
    QVERIFY(rig.open());
    sim::SimPanel &panel = rig.panel.panel();
    // The Get reads this area; the assertions below give the value each field must show from it.
    panel.setArea(0x02, QByteArray::fromHex("1EFF633C162D071EFFFF00001F4005"));
    TfrmTimes *p = rig.page;
    p->btnGetTimes->click();
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(p->part1.spnExitInterval->value(), 30);
    QCOMPARE(p->part2.spnExitInterval->value(), 255);
    QCOMPARE(p->spnGeneralAlarmDuration->value(), 99);
    QCOMPARE(p->spnZones24AlarmDuration->value(), 60);
    QCOMPARE(p->spnFireZonesAlarmDuration->value(), 5);
    QVERIFY(p->part1.chkAutoArm->isChecked());
    QCOMPARE(p->part1.edtAutoArmTime->time(), QTime(22, 45));
    QVERIFY(p->part1.edtAutoArmTime->isEnabled());
    QCOMPARE(p->part1.edtAutoDisarmTime->time(), QTime(7, 30));
    QVERIFY(!p->part2.chkAutoArm->isChecked());
    QVERIFY(!p->part2.edtAutoArmTime->isEnabled());
    QVERIFY(p->part2.chkAutoDisarm->isChecked());
    // Items 0..6 run Monday to Sunday: part 1 disarms on Monday to Friday, part 2 only on Sunday.
    for (int day = 0; day < 7; ++day) {
        QCOMPARE(p->part1.lstAutoDisarmDays->item(day)->checkState() == Qt::Checked, day < 5);
        QCOMPARE(p->part2.lstAutoDisarmDays->item(day)->checkState() == Qt::Checked, day == 6);
    }
    QCOMPARE(p->part1.lstAutoDisarmDays->item(0)->text(), QStringLiteral("Δευτέρα"));
    QCOMPARE(p->part2.lstAutoDisarmDays->item(6)->text(), QStringLiteral("Κυριακή"));

    p->part1.chkAutoDisarm->click();                                 // off: FF FF
    // Four changes in all: part 1's disarm off, Monday added to part 2's days, part 2's arm on at
    // 18:05.
    p->part2.lstAutoDisarmDays->item(0)->setCheckState(Qt::Checked);  // Monday too
    p->part2.chkAutoArm->click();
    p->part2.edtAutoArmTime->setTime(QTime(18, 5));
    p->btnSendTimes->click();
    QVERIFY(rig.front.messages.isEmpty());
    // Only the bytes these changes reach differ from the area the Get loaded; every other byte
    // goes back as it was read.
    QCOMPARE(panel.area(0x02).toHex(), QByteArray("1eff633c162dffff120500001f4105"));
}

QTEST_MAIN(TestTimesPage)
#include "tst_times_page.moc"
