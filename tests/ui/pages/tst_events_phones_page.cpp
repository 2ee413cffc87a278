// The SMS notification page as a user works with it: the grid of the selected partition, the
// column commands of its pop-up menu, and the Get and Send of the selected tab's partition against
// the simulated panel.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "core/base/text.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/events_phones_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Fixes the sheet name so each test opens the SMS notification page with a plain open().
struct PageRig : AreaPageRig<TfrmEventsPhones> {
    bool open() { return AreaPageRig::open("tabEventsPhones"); }
};

}  // namespace

// Each slot builds its own rig, so no test sees another's ticks or panel memory.
class TestEventsPhonesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridAndMenu();
    void copyOnePartitionPasteIntoTheOther();
    void selectColumnThenSendTheSecondPartition();
    void getReadsTheSelectedPartitionOnly();
};

void TestEventsPhonesPage::gridAndMenu()
{
    PageRig rig;
    QVERIFY(rig.open());
    QCOMPARE(rig.page->tabEventsPhones->count(), 2);
    QCOMPARE(rig.page->tabEventsPhones->tabText(0), u("Τμήμα 1"));
    QCOMPARE(rig.page->tabEventsPhones->tabText(1), u("Τμήμα 2"));
    // A doubled ampersand shows one literal & in a Qt title instead of marking a shortcut key.
    QCOMPARE(rig.page->grbEventsPhones->title(), u("Συμβάντα && τηλέφωνα"));
    // isVisibleTo checks the language box against the page itself, so the check does not depend on
    // the window being on screen.
    QVERIFY(!rig.page->grbSMSLanguage->isVisibleTo(rig.page));
    DetailGridModel *grid = rig.page->gridModel();
    QCOMPARE(grid->rowCount(), 77);
    // Event numbers start at 1, so row 76, the last of the 77, holds 77.
    QCOMPARE(grid->value(76, "EVENT_NUMBER").toInt(), 77);
    const int eventColumn = grid->columnOf("EVENT");
    QVERIFY(!(grid->flags(grid->index(0, eventColumn)) & Qt::ItemIsEditable));
    const int b2 = grid->columnOf("PHONE_CHANNEL_B_2");
    QCOMPARE(rig.page->grdEventsPhones->bandHeader()->captionOf(b2), u("Κανάλι 2") + QLatin1Char('\n') + u("2ο Τηλέφωνο"));
    QVERIFY(grid->flags(grid->index(0, b2)) & Qt::ItemIsUserCheckable);
    QStringList items;
    // Separators are written as - so the whole menu, gaps included, is compared as one list.
    for (QAction *a : rig.page->popColumn->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{u("Αντιγραφή στήλης"), u("Επικόλληση στήλης"), "-", u("Καθαρισμός στήλης"),
                                 u("Επιλογή στήλης"), "-", u("Καθαρισμός όλων των στηλών")}));
    // A tick is posted at once.
    QVERIFY(grid->setData(grid->index(4, b2), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(rig.rows("EventsPhones1").at(4).value("PHONE_CHANNEL_B_2").toBool(), true);
}

void TestEventsPhonesPage::copyOnePartitionPasteIntoTheOther()
{
    PageRig rig;
    QVERIFY(rig.open());
    DetailGridModel *grid = rig.page->gridModel();
    // Rows 0, 9 and 76 get a tick, covering both ends of the grid.
    for (int row : {0, 9, 76})
        grid->setValue(row, "PHONE_CHANNEL_A_1", true);
    // rememberColumn picks the column the menu actions then work on: A_1 of partition 1 is copied
    // here, B_3 of partition 2 takes the paste.
    rig.page->rememberColumn("PHONE_CHANNEL_A_1");
    rig.page->actCopyColumn->trigger();
    // Switching the tab is what moves the page to partition 2, as partition() confirms.
    rig.page->tabEventsPhones->setCurrentIndex(1);
    QCOMPARE(rig.page->partition(), 2);
    rig.page->rememberColumn("PHONE_CHANNEL_B_3");
    rig.page->actPasteColumn->trigger();
    const Rows one = rig.rows("EventsPhones1");
    const Rows two = rig.rows("EventsPhones2");
    // Paste copies all 77 rows, unticked ones included, into B_3 only; A_1 of partition 2 stays
    // false.
    for (int row = 0; row < 77; ++row) {
        QCOMPARE(two.at(row).value("PHONE_CHANNEL_B_3").toBool(), one.at(row).value("PHONE_CHANNEL_A_1").toBool());
        QCOMPARE(two.at(row).value("PHONE_CHANNEL_A_1").toBool(), false);
    }
    // Row 9 shows the loop above did not pass on two all-false columns.
    QCOMPARE(two.at(9).value("PHONE_CHANNEL_B_3").toBool(), true);
    // Clearing every column of partition 2 leaves partition 1 alone.
    rig.page->actClearAllColumns->trigger();
    QCOMPARE(rig.rows("EventsPhones2").at(9).value("PHONE_CHANNEL_B_3").toBool(), false);
    QCOMPARE(rig.rows("EventsPhones1").at(9).value("PHONE_CHANNEL_A_1").toBool(), true);
}

void TestEventsPhonesPage::selectColumnThenSendTheSecondPartition()
{
    PageRig rig;
    QVERIFY(rig.open());
    rig.page->tabEventsPhones->setCurrentIndex(1);
    rig.page->rememberColumn("PHONE_CHANNEL_B_1");
    rig.page->actSelectColumn->trigger();
    // Set before Send so the language choice goes out with the ticks.
    rig.page->cmbLanguage[5]->setCurrentIndex(2);  // channel 2 phone 3: Italian
    // Partition 1's memory is filled first so that any write to it would show.
    rig.panel.panel().setMemory(0x5600, QByteArray(77, char(0x3F)));
    rig.page->btnSendEventsPhones->click();
    QVERIFY(rig.front.messages.isEmpty());
    // Select column ticked B_1 in every row, so all 77 bytes of partition 2 come out the same.
    QCOMPARE(rig.panel.panel().memory(0x5700, 77), QByteArray(77, char(0x08)));
    QCOMPARE(rig.panel.panel().memory(0x5600, 77), QByteArray(77, char(0x3F)));  // partition 1 untouched
    // Of the six bytes at 0x5800, only the sixth is nonzero, and it equals the index 2 set on
    // cmbLanguage[5].
    QCOMPARE(rig.panel.panel().memory(0x5800, 6).toHex(), QByteArray("000000000002"));
}

void TestEventsPhonesPage::getReadsTheSelectedPartitionOnly()
{
    PageRig rig;
    QVERIFY(rig.open());
    // Partition 1 is given nonzero panel memory so a read of it would change EventsPhones1.
    rig.panel.panel().setMemory(0x5600, QByteArray(77, char(0x01)));
    QByteArray two(77, '\0');
    two[60] = 0x22;  // event 61: channel 1 phone 2 and channel 2 phone 3
    rig.panel.panel().setMemory(0x5700, two);
    rig.panel.panel().setMemory(0x5800, QByteArray::fromHex("010203000102"));
    // The tab is switched before Get, which reads the selected partition only.
    rig.page->tabEventsPhones->setCurrentIndex(1);
    rig.page->btnGetEventsPhones->click();
    QVERIFY(rig.front.messages.isEmpty());
    DetailGridModel *grid = rig.page->gridModel();
    QCOMPARE(grid->value(60, "PHONE_CHANNEL_A_2").toBool(), true);
    QCOMPARE(grid->value(60, "PHONE_CHANNEL_B_3").toBool(), true);
    QCOMPARE(grid->value(60, "PHONE_CHANNEL_A_1").toBool(), false);
    // Row 0 of partition 1 stays unticked although the panel holds 0x01 there, showing Get skipped
    // that partition.
    QCOMPARE(rig.rows("EventsPhones1").at(0).value("PHONE_CHANNEL_A_1").toBool(), false);
    // Language 3 is none of the three: the stored one stays.
    QCOMPARE(rig.page->cmbLanguage[0]->currentText(), u("ΑΓΓΛΙΚΑ"));
    QCOMPARE(rig.page->cmbLanguage[2]->currentText(), u("ΕΛΛΗΝΙΚΑ"));
    QCOMPARE(rig.page->cmbLanguage[5]->currentText(), u("ΙΤΑΛΙΚΑ"));
}

QTEST_MAIN(TestEventsPhonesPage)
#include "tst_events_phones_page.moc"
