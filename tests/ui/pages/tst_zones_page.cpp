// The zones page as a user works with it: the tabs each panel model shows, the grid's rules and
// styles, the copy and paste menus, and the Get and Send buttons of the shown zone group against
// the simulated panel over a pseudo-terminal.

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "core/areas/zones.h"
#include "core/base/text.h"
#include "core/link/connection.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/zones_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Type texts exactly as a TYPE cell holds them; the tests compare cells and stored rows against
// them as plain strings.
const QString kFire = u("7. ΠΥΡΑΝΙΧΝΕΥΣΗ");
const QString kInterior = u("1. ΕΣΩΤΕΡΙΚΗ ΖΩΝΗ");
const QString kPerimeter = u("2. ΠΕΡΙΜΕΤΡΙΚΗ ΖΩΝΗ");
const QString kSilent24 = u("5. 24ΩΡΗ ΣΙΩΠΗΡΗ");
const QString kAuxiliary = u("8. ΒΟΗΘΗΤΙΚΗ ΖΩΝΗ (ΣΙΩΠΗΡΗ)");
const QString kKeySwitch = u("9. ΕΙΣΟΔΟΣ ΚΛΕΙΔΑΡΙΑΣ - ΤΗΛΕΧΕΙΡΙΣΜΟΥ");
// Exact texts of the error messages that paste refusals show; the tests compare them with what the
// rig's front end recorded.
const QString kFireZoneRefused = u("Η συγκεκριμένη ζώνη δεν μπορεί να γίνει ζώνη πυρανίχνευσης.");
const QString kFireCopyRefused =
    u("Η ενέργεια αυτή δεν μπορεί να εκτελεστεί, επειδή ο τύπος της προς αντιγραφή ζώνης, είναι τύπος πυρανίχνευσης.");

// Columns the grid edits through Qt::CheckStateRole rather than EditRole; FOLLOWING is included
// although the grid hides it.
const QStringList kChecks{"ON_OFF", "BELL", "PART1", "PART2", "GROUP_BYPASS", "AFFECT_ARMING", "FOLLOWING"};

// A program with one customer, its main window and the simulated panel on the link.
struct PageRig : PagePanelRig {
    // Set only by open(), so it stays null until the base rig and the page lookup have both
    // succeeded; every test checks open() before using it.
    TfrmZones *zones = nullptr;

    // The && short-circuits, so the page is looked up only once the base rig is open; the assigned
    // pointer converts to bool, which makes open() false when no page named "tabZones" is found.
    bool open() { return PagePanelRig::open() && (zones = page<TfrmZones>("tabZones")); }
    ZonesGridModel *grid() const { return zones->gridModel(); }
    // Looks the column up by name through columnOf, so tests stay correct whatever the model's
    // column order is.
    QModelIndex cell(int row, const QString &column) const { return grid()->index(row, grid()->columnOf(column)); }
    // Reads through the grid model; rig.rows reads the stored table instead, and several tests
    // check both to prove an edit reached storage.
    QVariant value(int row, const QString &column) const { return grid()->value(row, column); }
    // An edit as the grid makes it: check boxes by their check state, others as the editor's value.
    bool edit(int row, const QString &column, const QVariant &value)
    {
        // A check column takes Checked or Unchecked from value.toBool(); setData's return is what
        // gridRules compares with "accepted", so a refused edit shows up here as false.
        if (kChecks.contains(column))
            return grid()->setData(cell(row, column), value.toBool() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        return grid()->setData(cell(row, column), value, Qt::EditRole);
    }
};

// Cells set before an edit, as (row, column, value), without the grid's rules.
using Setup = QList<QVariantList>;

}  // namespace

// Every slot builds its own PageRig, so no page, table or clipboard state carries over from one
// test to the next.
class TestZonesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabsPerModel_data();
    void tabsPerModel();
    void gridShowsBandsListsAndUnknownValues();
    void gridRules_data();
    void gridRules();
    void cellStyles_data();
    void cellStyles();
    void pasteZone_data();
    void pasteZone();
    void pasteColumn_data();
    void pasteColumn();
    void pasteToAllCopiesTheClipboardOnly();
    void menusByCell();
    void buttonsTransferTheShownGroup();
    void descriptionCellIsAnEditableList();
};

void TestZonesPage::tabsPerModel_data()
{
    // "visible" gives the expected visibility of tabs 0 to 2 in order; "group" is the name
    // ZoneGroupIndex turns into the tab that should end up current.
    QTest::addColumn<int>("model");
    QTest::addColumn<QList<bool>>("visible");
    QTest::addColumn<QString>("group");
    QTest::newRow("Kestra16") << int(Kestra16Model) << QList<bool>{true, false, false} << "panel";
    QTest::newRow("Kestra32 / Tamrin") << int(Kestra32Model) << QList<bool>{true, true, false} << "panel";
    QTest::newRow("Lumen") << int(LumenModel) << QList<bool>{false, false, true} << "lumen";
}

void TestZonesPage::tabsPerModel()
{
    QFETCH(int, model);
    QFETCH(QList<bool>, visible);
    QFETCH(QString, group);
    PageRig rig;
    QVERIFY(rig.open());
    // All three tabs always exist; only their visibility depends on the model.
    QCOMPARE(rig.zones->tabZones->count(), 3);
    QCOMPARE(rig.zones->tabZones->tabText(0), u("Ζώνες πίνακα Tamrin-Kestra"));
    QCOMPARE(rig.zones->tabZones->tabText(1), u("Επέκταση ζωνών"));
    QCOMPARE(rig.zones->tabZones->tabText(2), u("Ζώνες πίνακα Lumen"));
    // The expansion tab is made current first, so the test can see what identify does to a tab
    // that becomes hidden: for Kestra16 and Lumen the current tab must move, and for Kestra32 it
    // must stay.
    rig.zones->tabZones->setCurrentIndex(1);  // the expansion was shown before
    rig.identify(model);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(rig.zones->tabZones->isTabVisible(k), visible.at(k));
    // Kestra32 keeps tab 1 because its expansion tab stays visible; the other models fall back to
    // their own group's tab, e.g. Lumen to ZoneGroupIndex("lumen").
    const int shown = model == Kestra32Model ? 1 : ZoneGroupIndex(group);
    QCOMPARE(rig.zones->tabZones->currentIndex(), shown);
    // The grid's model must be bound to the table of the tab now current, named by ZoneTableName.
    QCOMPARE(rig.grid()->table(), rig.fx.data().table(ZoneTableName(shown)));
    // isVisibleTo measures visibility relative to the page, so it works even though the main
    // window is never shown in this test.
    QCOMPARE(rig.zones->pnlWirelessLegend->isVisibleTo(rig.zones), model == LumenModel);
}

void TestZonesPage::gridShowsBandsListsAndUnknownValues()
{
    PageRig rig;
    QVERIFY(rig.open());
    // The view, as opposed to rig.grid(), the model behind it; hidden columns, visual order and
    // band captions belong to the view.
    BandedGrid *grid = rig.zones->grdZones;
    QCOMPARE(rig.grid()->rowCount(), 16);
    const QList<QPair<const char *, const char *>> bands = {
        {"ZONE_NUMBER", "Αριθμός ζώνης"},      {"TYPE", "Τύπος ζώνης"},
        {"DESCRIPTION", "Περιγραφή ζώνης"},    {"ON_OFF", "Ζώνη εντός/εκτός"},
        {"BELL", "Ενεργοποίηση κουδουνιού"},   {"DELAY", "Χρόνος εισόδου"},
        {"TERMINATION", "Τερματισμός ζώνης"},  {"ZONE_NUMBER_MIDDLE", "Αριθμός ζώνης"},
        {"DIALLER", "Κανάλι τηλεφωνητή"},      {"PART1", "Τμήματα που ανήκει"},
        {"PART2", "Τμήματα που ανήκει"},       {"GROUP_BYPASS", "Ομαδική παράκαμψη"},
        {"AFFECT_ARMING", "Ζώνες που επηρεάζουν την όπλιση"}, {"RESTORE", "Επαναφορά ζώνης"},
        {"CODE", "Κωδικός συναγερμού"},        {"ZONE_NUMBER_END", "Αριθμός ζώνης"},
    };
    // Counts the view's unhidden columns among all the model's columns, so a hidden column that
    // appeared in the list would make the count too large.
    int visible = 0;
    for (int column = 0; column < rig.grid()->columnCount(); ++column)
        visible += grid->isColumnHidden(column) ? 0 : 1;
    QCOMPARE(visible, bands.size());  // FOLLOWING is not shown
    for (int i = 0; i < bands.size(); ++i) {
        const int column = rig.grid()->columnOf(QLatin1String(bands[i].first));
        // visualIndex compares on-screen position with the list order, so the model's logical
        // column may differ from where the column is displayed.
        QCOMPARE(grid->horizontalHeader()->visualIndex(column), i);
        QCOMPARE(grid->bandHeader()->captionOf(column), u(bands[i].second));
    }
    // The zone number three times, read-only.
    for (const char *column : {"ZONE_NUMBER", "ZONE_NUMBER_MIDDLE", "ZONE_NUMBER_END"}) {
        // Row 11 is zone 12: the number is row plus one, and all three number columns show it.
        QCOMPARE(rig.cell(11, column).data().toInt(), 12);
        QVERIFY(!(rig.grid()->flags(rig.cell(11, column)) & Qt::ItemIsEditable));
    }
    // A type or restore the panel sent without a text: the cell says so, the value stays empty.
    rig.grid()->setValue(3, "TYPE", QString());
    rig.grid()->setValue(3, "RESTORE", QString());
    // The display text is a placeholder, while EditRole and the stored row stay empty, so saving
    // never writes the placeholder.
    QCOMPARE(rig.cell(3, "TYPE").data().toString(), u("(άγνωστος τύπος)"));
    QCOMPARE(rig.cell(3, "RESTORE").data().toString(), u("(άγνωστη επαναφορά)"));
    // The tooltip carries the raw value 0 behind the unknown type.
    QVERIFY(rig.cell(3, "TYPE").data(Qt::ToolTipRole).toString().contains(u("τιμή 0")));
    QCOMPARE(rig.cell(3, "TYPE").data(Qt::EditRole).toString(), QString());
    // "Zones" is the stored table behind tab 0.
    QCOMPARE(rig.rows("Zones").at(3).value("TYPE").toString(), QString());
}

// One edit in the grid: accepted or refused (the cell keeps its value), and what the row holds
// afterwards. No rule shows a message.
void TestZonesPage::gridRules_data()
{
    // "setup" cells go in before the edit without rules; "after" lists what both the grid and the
    // stored row must hold once the edit is done.
    QTest::addColumn<int>("tab");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariantMap>("after");

    // Bool QVariants for the check columns; edit() turns them into check states.
    const QVariant yes(true), no(false);
    // Making zone 1 a fire zone forces its DEOL termination to EOL and clears the follower flag in
    // the same edit.
    QTest::newRow("fire: termination EOL, no follower")
        << 0 << Setup{{0, "TERMINATION", "DEOL"}, {0, "FOLLOWING", true}} << 0 << "TYPE" << QVariant(kFire) << true
        << QVariantMap{{"TERMINATION", "EOL"}, {"FOLLOWING", false}};
    // Row 8 is zone 9; the refusal leaves the row's initial perimeter type in place.
    QTest::newRow("fire refused on Kestra zone 9") << 0 << Setup{} << 8 << "TYPE" << QVariant(kFire) << false
                                                   << QVariantMap{{"TYPE", kPerimeter}};
    QTest::newRow("fire refused on expansion zone 16") << 1 << Setup{} << 15 << "TYPE" << QVariant(kFire) << false
                                                       << QVariantMap{{"TYPE", kPerimeter}};
    // Setup runs after the tab switch, so the DZONE lands on row 0 of the Lumen table and not of
    // the Kestra one.
    QTest::newRow("fire refused on Lumen zone 5") << 2 << Setup{{0, "TERMINATION", "DZONE"}} << 4 << "TYPE"
                                                  << QVariant(kFire) << false << QVariantMap{{"TYPE", kPerimeter}};
    // Unlike the Kestra and expansion tables, the Lumen table accepts a fire type on zone 9.
    QTest::newRow("fire taken on Lumen zone 9") << 2 << Setup{} << 8 << "TYPE" << QVariant(kFire) << true
                                                << QVariantMap{{"TYPE", kFire}};
    // Types 1 and 5 set or clear FOLLOWING when chosen, while type 8 leaves it as it was.
    QTest::newRow("type 1 makes a follower") << 0 << Setup{} << 2 << "TYPE" << QVariant(kInterior) << true
                                             << QVariantMap{{"FOLLOWING", true}};
    QTest::newRow("type 5 ends a follower") << 0 << Setup{{2, "FOLLOWING", true}} << 2 << "TYPE" << QVariant(kSilent24)
                                            << true << QVariantMap{{"FOLLOWING", false}};
    QTest::newRow("type 8 leaves the follower") << 0 << Setup{{2, "FOLLOWING", true}} << 2 << "TYPE"
                                                << QVariant(kAuxiliary) << true << QVariantMap{{"FOLLOWING", true}};
    // A key switch keeps exactly one partition, forcing PART1 on and PART2 off.
    QTest::newRow("key switch: one partition") << 0 << Setup{{1, "PART2", true}} << 1 << "TYPE" << QVariant(kKeySwitch)
                                               << true << QVariantMap{{"PART1", true}, {"PART2", false}};
    // Setup first sets type 8 with no partition, so the change back to perimeter is a real edit
    // that must tick PART1.
    QTest::newRow("perimeter: at least one partition")
        << 0 << Setup{{1, "PART1", false}, {1, "TYPE", kAuxiliary}} << 1 << "TYPE" << QVariant(kPerimeter) << true
        << QVariantMap{{"PART1", true}, {"PART2", false}};
    // Row 3 starts with only PART1 ticked; unticking it is accepted, but PART2 gets ticked so the
    // zone still has a partition.
    QTest::newRow("unticking the only partition 1 ticks partition 2")
        << 0 << Setup{} << 3 << "PART1" << no << true << QVariantMap{{"PART1", false}, {"PART2", true}};
    QTest::newRow("unticking partition 2 of two leaves partition 1")
        << 0 << Setup{{3, "PART2", true}} << 3 << "PART2" << no << true << QVariantMap{{"PART1", true}, {"PART2", false}};
    // A fire zone holds one partition only, so ticking PART2 unticks PART1.
    QTest::newRow("fire zone: ticking partition 2 unticks 1")
        << 0 << Setup{{3, "TYPE", kFire}} << 3 << "PART2" << yes << true << QVariantMap{{"PART1", false}, {"PART2", true}};
    // Row 0 (zone 1) accepts DZONE while row 8 (zone 9) refuses it and keeps EOL.
    QTest::newRow("DZONE taken on zone 1") << 0 << Setup{} << 0 << "TERMINATION" << QVariant("DZONE") << true
                                           << QVariantMap{{"TERMINATION", "DZONE"}};
    QTest::newRow("DZONE refused on zone 9") << 0 << Setup{} << 8 << "TERMINATION" << QVariant("DZONE") << false
                                             << QVariantMap{{"TERMINATION", "EOL"}};
    // On the expansion table, row 0 as a double zone locks row 8's termination entirely, so even
    // NC is refused.
    QTest::newRow("zone 9 locked while zone 1 is a double zone")
        << 1 << Setup{{0, "TERMINATION", "DZONE"}} << 8 << "TERMINATION" << QVariant("NC") << false
        << QVariantMap{{"TERMINATION", "EOL"}};
    QTest::newRow("termination of a fire zone locked") << 0 << Setup{{5, "TYPE", kFire}} << 5 << "TERMINATION"
                                                       << QVariant("NC") << false << QVariantMap{{"TERMINATION", "EOL"}};
    QTest::newRow("Lumen termination of zone 4 taken") << 2 << Setup{} << 3 << "TERMINATION" << QVariant("DZONE") << true
                                                       << QVariantMap{{"TERMINATION", "DZONE"}};
    QTest::newRow("Lumen termination of zone 9 locked") << 2 << Setup{} << 8 << "TERMINATION" << QVariant("NC") << false
                                                        << QVariantMap{{"TERMINATION", "EOL"}};
    // Lumen rows 1 and 5 are linked: zone 6 takes no edit, here BELL, until zone 2 is a double
    // zone.
    QTest::newRow("Lumen zone 6 locked while zone 2 is no double zone")
        << 2 << Setup{} << 5 << "BELL" << yes << false << QVariantMap{{"BELL", false}};
    QTest::newRow("Lumen zone 6 usable once zone 2 is a double zone")
        << 2 << Setup{{1, "TERMINATION", "DZONE"}} << 5 << "BELL" << yes << true << QVariantMap{{"BELL", true}};
    QTest::newRow("follower locked for type 5") << 0 << Setup{{4, "TYPE", kSilent24}} << 4 << "FOLLOWING" << yes << false
                                                << QVariantMap{{"FOLLOWING", false}};
    QTest::newRow("follower free for type 4") << 0 << Setup{} << 7 << "FOLLOWING" << yes << true
                                              << QVariantMap{{"FOLLOWING", true}};
    // These cases show the code's range: 0 stores "01", 25 stores "10", and 7 is padded to "07".
    QTest::newRow("alarm code 0 stores 01") << 0 << Setup{} << 0 << "CODE" << QVariant("0") << true
                                            << QVariantMap{{"CODE", "01"}};
    QTest::newRow("alarm code 25 stores 10") << 0 << Setup{} << 0 << "CODE" << QVariant("25") << true
                                             << QVariantMap{{"CODE", "10"}};
    QTest::newRow("alarm code 7 stores 07") << 0 << Setup{} << 0 << "CODE" << QVariant("7") << true
                                            << QVariantMap{{"CODE", "07"}};
    // An empty code is accepted and stored empty, replacing the setup's "05" rather than being
    // padded.
    QTest::newRow("empty alarm code stays empty") << 0 << Setup{{0, "CODE", "05"}} << 0 << "CODE" << QVariant("") << true
                                                  << QVariantMap{{"CODE", ""}};
    // Lowercase input is stored in capitals and cut to 16 characters: "ΠΌΡΤΑ ΚΉΠΟΥ ΠΊΣΩ" is
    // 5+1+5+1+4 = 16, so " ΑΥΛΉ" is dropped.
    QTest::newRow("free description in capitals, 16 characters")
        << 0 << Setup{} << 0 << "DESCRIPTION" << QVariant(u("πόρτα κήπου πίσω αυλή")) << true
        << QVariantMap{{"DESCRIPTION", u("ΠΌΡΤΑ ΚΉΠΟΥ ΠΊΣΩ")}};
    // A preset keeps all 20 characters, so the 16-character cut applies only to free text.
    QTest::newRow("a preset stays whole") << 0 << Setup{} << 0 << "DESCRIPTION" << QVariant(u("32. ΧΩΡΟΣ ΣΤΑΘΜΕΥΣΗΣ"))
                                          << true << QVariantMap{{"DESCRIPTION", u("32. ΧΩΡΟΣ ΣΤΑΘΜΕΥΣΗΣ")}};
}

void TestZonesPage::gridRules()
{
    QFETCH(int, tab);
    QFETCH(Setup, setup);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariantMap, after);
    PageRig rig;
    QVERIFY(rig.open());
    rig.zones->tabZones->setTabVisible(tab, true);
    rig.zones->tabZones->setCurrentIndex(tab);
    QCOMPARE(rig.grid()->zoneTable(), tab);
    // Setup writes bypass the rules, but each must still succeed, or the case would start from the
    // wrong state.
    for (const QVariantList &cell : setup)
        QVERIFY(rig.grid()->setValue(cell.at(0).toInt(), cell.at(1).toString(), cell.at(2)));
    QCOMPARE(rig.edit(row, column, value), accepted);
    QVERIFY(rig.front.messages.isEmpty());
    // Read after the edit to show it was posted to the stored table at once, with no Send needed.
    const Row stored = rig.rows(ZoneTableName(tab)).at(row);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // Comparing through toString lets bools, numbers and texts in "after" be checked alike;
        // QVERIFY2 names the failing column.
        QVERIFY2(rig.value(row, it.key()).toString() == it.value().toString(), qPrintable(it.key()));
        QVERIFY2(stored.value(it.key()).toString() == it.value().toString(), qPrintable(it.key()));  // posted at once
    }
}

// The colours a cell is drawn in: the zone numbers by where the zone sits, a fire type in red, a
// locked cell and the type of a fire zone's pair greyed.
void TestZonesPage::cellStyles_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");

    // An invalid colour marks cases where no background is expected; cellStyles then skips the
    // background check.
    const QColor none;
    // Zone numbers are coloured by where the zone sits: Kestra zones 1 to 8 in panel style, 9
    // onward in expansion style; on a Lumen, zones 1 to 4 in panel style, 5 to 8 in expansion
    // style and 9 onward in wireless style.
    QTest::newRow("Kestra zone 8 number") << 0 << Setup{} << 7 << "ZONE_NUMBER_END" << stlPanel().text << stlPanel().background;
    QTest::newRow("Kestra zone 9 number") << 1 << Setup{} << 8 << "ZONE_NUMBER" << stlExpansion().text
                                          << stlExpansion().background;
    QTest::newRow("Lumen zone 4 number") << 2 << Setup{} << 3 << "ZONE_NUMBER_MIDDLE" << stlPanel().text << stlPanel().background;
    QTest::newRow("Lumen zone 5 number") << 2 << Setup{} << 4 << "ZONE_NUMBER" << stlExpansion().text
                                         << stlExpansion().background;
    QTest::newRow("Lumen zone 9 number, wireless") << 2 << Setup{} << 8 << "ZONE_NUMBER" << stlPGMExpansion().text
                                                   << stlPGMExpansion().background;
    QTest::newRow("fire type in red") << 0 << Setup{{2, "TYPE", kFire}} << 2 << "TYPE" << stlFireZone().text << none;
    // Rows 2 and 10 are eight apart; while zone 3 is a fire zone, the type of zone 11 is drawn as
    // disabled.
    QTest::newRow("type of zone 11 greyed while zone 3 is fire")
        << 0 << Setup{{2, "TYPE", kFire}} << 10 << "TYPE" << stlMasterFieldDisabled().text
        << stlMasterFieldDisabled().background;
    QTest::newRow("locked termination greyed") << 0 << Setup{{0, "TERMINATION", "DZONE"}} << 8 << "TERMINATION"
                                               << stlMasterFieldDisabled().text << stlMasterFieldDisabled().background;
}

void TestZonesPage::cellStyles()
{
    QFETCH(int, tab);
    QFETCH(Setup, setup);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    PageRig rig;
    QVERIFY(rig.open());
    rig.zones->tabZones->setTabVisible(tab, true);
    rig.zones->tabZones->setCurrentIndex(tab);
    for (const QVariantList &cell : setup)
        QVERIFY(rig.grid()->setValue(cell.at(0).toInt(), cell.at(1).toString(), cell.at(2)));
    QCOMPARE(rig.cell(row, column).data(Qt::ForegroundRole).value<QColor>(), text);
    // The foreground is always compared; the background only when the case gives a valid colour.
    if (background.isValid())
        QCOMPARE(rig.cell(row, column).data(Qt::BackgroundRole).value<QColor>(), background);
}

// Copy a zone, paste it onto another: every clipboard value, the termination only where it can be
// edited, the follower never; a fire zone is refused where none can be.
void TestZonesPage::pasteZone_data()
{
    // "target" is the row pasted onto; an empty "message" means the paste must succeed with no
    // message shown.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("fire");
    QTest::addColumn<QString>("message");  // empty: pasted
    QTest::addColumn<bool>("terminationPasted");
    // Zone 2 (row 1) takes the copied termination, while zone 12 (row 11) lies past zone 8 and
    // keeps its own.
    QTest::newRow("Kestra zone 2") << 0 << 1 << false << "" << true;
    QTest::newRow("Kestra zone 12: no termination") << 0 << 11 << false << "" << false;
    QTest::newRow("fire onto Kestra zone 8") << 0 << 7 << true << "" << true;
    QTest::newRow("fire onto expansion zone 9 refused") << 1 << 8 << true << kFireZoneRefused << false;
    QTest::newRow("Lumen zone 6: no termination") << 2 << 5 << false << "" << false;
    QTest::newRow("fire onto Lumen zone 6 refused") << 2 << 5 << true << kFireZoneRefused << false;
}

void TestZonesPage::pasteZone()
{
    QFETCH(int, tab);
    QFETCH(int, target);
    QFETCH(bool, fire);
    QFETCH(QString, message);
    QFETCH(bool, terminationPasted);
    PageRig rig;
    QVERIFY(rig.open());
    rig.zones->tabZones->setTabVisible(tab, true);
    rig.zones->tabZones->setCurrentIndex(tab);
    ZonesGridModel *grid = rig.grid();
    // Every value is set on row 0 of the shown table, so each pasted field can be told apart on
    // the target.
    const Row source{{"TYPE", fire ? kFire : kInterior}, {"DESCRIPTION", u("29. W.C.")}, {"TERMINATION", "DEOL"},
                     {"DIALLER", u("2ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")}, {"RESTORE", u("ΧΩΡΙΣ ΕΠΑΝΑΦΟΡΑ")}, {"CODE", "04"},
                     {"ON_OFF", false}, {"BELL", true}, {"PART1", false}, {"PART2", true}, {"GROUP_BYPASS", true},
                     {"AFFECT_ARMING", false}, {"DELAY", 42}, {"FOLLOWING", true}};
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        QVERIFY(grid->setValue(0, it.key(), it.value()));
    // copyZone leaves FOLLOWING out of the clipboard, so no paste can carry a follower flag.
    grid->copyZone(0);
    QVERIFY(!grid->clipboard().contains("FOLLOWING"));
    const Row before = rig.rows(ZoneTableName(tab)).at(target);

    // pasteZone returns whether it pasted, so its result must be true exactly when no message is
    // expected.
    QCOMPARE(grid->pasteZone(target), message.isEmpty());
    const Row after = rig.rows(ZoneTableName(tab)).at(target);
    // A refusal shows exactly one error with the "Σφάλμα" caption and leaves the target row as it
    // was.
    if (!message.isEmpty()) {
        QCOMPARE(rig.front.messages.size(), 1);
        QCOMPARE(rig.front.messages.first().caption, u("Σφάλμα"));
        QCOMPARE(rig.front.messages.first().text, message);
        QCOMPARE(after, before);
        return;
    }
    QVERIFY(rig.front.messages.isEmpty());
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        // FOLLOWING is never pasted and TERMINATION only where the case allows it; every other
        // clipboard field must match the source.
        const bool pasted = it.key() != "FOLLOWING" && (it.key() != "TERMINATION" || terminationPasted);
        QVERIFY2(after.value(it.key()).toString() == (pasted ? it.value() : before.value(it.key())).toString(),
                 qPrintable(it.key()));
    }
}

// Copy one value, paste it down the column: every row of the shown table, the termination only to
// zones 1 to 8; a type is pasted with its rules, a fire type refused.
void TestZonesPage::pasteColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("entry time") << "DELAY" << QVariant(33) << false;
    QTest::newRow("description") << "DESCRIPTION" << QVariant(u("ΑΠΟΘΗΚΗ")) << false;
    QTest::newRow("termination, zones 1 to 8") << "TERMINATION" << QVariant("DEOL") << false;
    QTest::newRow("type 1, with its rules") << "TYPE" << QVariant(kInterior) << false;
    QTest::newRow("fire type refused") << "TYPE" << QVariant(kFire) << true;
}

void TestZonesPage::pasteColumn()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, refused);
    PageRig rig;
    QVERIFY(rig.open());
    // No tab is switched here, so every check runs against the Kestra table "Zones".
    ZonesGridModel *grid = rig.grid();
    QVERIFY(grid->setValue(4, column, value));
    // Opening the menu on a non-number cell gives the column menu and records that cell, which the
    // copy action then reads.
    QMenu *menu = rig.zones->menuForCell(rig.cell(4, column));
    QCOMPARE(menu, rig.zones->pmnColumn);
    rig.zones->mnuCopyValue->trigger();
    // The clipboard keeps the copied value under its column name.
    QCOMPARE(grid->clipboard().value(column), value);
    const Rows before = rig.rows("Zones");
    rig.zones->mnuPasteColumn->trigger();
    const Rows after = rig.rows("Zones");
    if (refused) {
        QCOMPARE(rig.front.messages.size(), 1);
        QCOMPARE(rig.front.messages.first().text, kFireCopyRefused);
        QCOMPARE(after, before);
        return;
    }
    for (int row = 0; row < 16; ++row) {
        // The termination reaches rows 0 to 7 only; rows 8 to 15 keep theirs.
        const bool pasted = column != "TERMINATION" || row < 8;
        QVERIFY2(after.at(row).value(column) == (pasted ? value : before.at(row).value(column)), qPrintable(QString::number(row)));
        // Pasting type 1 applies its rule on every row, so each row becomes a follower.
        if (column == "TYPE")
            QVERIFY(after.at(row).value("FOLLOWING").toBool());  // type 1 makes a follower
        // Spot-checks that columns other than the pasted one stay untouched.
        for (const QString &other : {QStringLiteral("ON_OFF"), QStringLiteral("CODE"), QStringLiteral("PART1")})
            QCOMPARE(after.at(row).value(other), before.at(row).value(other));
    }
}

void TestZonesPage::pasteToAllCopiesTheClipboardOnly()
{
    PageRig rig;
    QVERIFY(rig.open());
    ZonesGridModel *grid = rig.grid();
    // The clipboard as a new main window holds it.
    const Row fresh{{"TYPE", kPerimeter}, {"DESCRIPTION", ""}, {"ON_OFF", true}, {"BELL", true}, {"DELAY", 10},
                    {"TERMINATION", "EOL"}, {"DIALLER", u("1ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")}, {"PART1", true}, {"PART2", false},
                    {"RESTORE", u("ΣΤΗΝ ΗΡΕΜΙΑ ΤΗΣ ΕΙΣΟΔΟΥ")}, {"GROUP_BYPASS", false}, {"AFFECT_ARMING", true}, {"CODE", ""}};
    // A new page's clipboard holds these defaults, with no FOLLOWING or ZONE_NUMBER entry.
    QCOMPARE(grid->clipboard(), fresh);
    QVERIFY(!rig.zones->mnuPasteToAll->isVisible());

    const Row source{{"TYPE", kAuxiliary}, {"DESCRIPTION", u("ΚΗΠΟΣ")}, {"TERMINATION", "DZONE"}, {"DIALLER", u("2ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")},
                     {"RESTORE", u("ΧΩΡΙΣ ΕΠΑΝΑΦΟΡΑ")}, {"CODE", "06"}, {"ON_OFF", false}, {"BELL", false}, {"PART1", false},
                     {"PART2", true}, {"GROUP_BYPASS", true}, {"AFFECT_ARMING", false}, {"DELAY", 7}};
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        QVERIFY(grid->setValue(2, it.key(), it.value()));
    // Row 9 is made a follower so the later check can show that paste-to-all keeps each row's
    // FOLLOWING.
    QVERIFY(grid->setValue(9, "FOLLOWING", true));
    // Opening the zone menu on row 2's number cell makes row 2 the zone that mnuCopyZone copies.
    QCOMPARE(rig.zones->menuForCell(rig.cell(2, "ZONE_NUMBER_MIDDLE")), rig.zones->pmnZone);
    rig.zones->mnuCopyZone->trigger();
    rig.zones->grdZones->setCurrentIndex(rig.cell(5, "TYPE"));
    const Rows before = rig.rows("Zones");
    rig.zones->mnuPasteToAll->trigger();

    const Rows after = rig.rows("Zones");
    QCOMPARE(rig.zones->grdZones->focusedRow(), 5);
    for (int row = 0; row < 16; ++row) {
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            // Rows 8 to 15 cannot take the DZONE termination, so they are expected to hold EOL.
            const QVariant want = it.key() == "TERMINATION" && row >= 8 ? QVariant("EOL") : it.value();
            QVERIFY2(after.at(row).value(it.key()).toString() == want.toString(), qPrintable(it.key()));
        }
        QCOMPARE(after.at(row).value("FOLLOWING"), before.at(row).value("FOLLOWING"));
        QCOMPARE(after.at(row).value("ZONE_NUMBER"), before.at(row).value("ZONE_NUMBER"));
    }
    QVERIFY(rig.front.messages.isEmpty());

    // A fire zone is refused, and the Lumen's table is not offered.
    QVERIFY(grid->setValue(0, "TYPE", kFire));
    grid->copyZone(0);
    QVERIFY(!grid->pasteToAll());
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages.first().text, kFireCopyRefused);
    // On the Lumen tab, pasteToAll returns false and its table stays as it was.
    rig.zones->tabZones->setTabVisible(2, true);
    rig.zones->tabZones->setCurrentIndex(2);
    grid->copyZone(1);
    const Rows lumen = rig.rows("ZonesLumen");
    QVERIFY(!grid->pasteToAll());
    QCOMPARE(rig.rows("ZonesLumen"), lumen);
}

void TestZonesPage::menusByCell()
{
    PageRig rig;
    QVERIFY(rig.open());
    TfrmZones *page = rig.zones;
    for (const char *column : {"ZONE_NUMBER", "ZONE_NUMBER_MIDDLE", "ZONE_NUMBER_END"})
        QCOMPARE(page->menuForCell(rig.cell(3, column)), page->pmnZone);
    QCOMPARE(page->menuForCell(rig.cell(3, "BELL")), page->pmnColumn);
    QCOMPARE(page->grdZones->focusedRow(), 3);
    QStringList zoneMenu, columnMenu;
    for (QAction *action : page->pmnZone->actions())
        zoneMenu << action->text();
    for (QAction *action : page->pmnColumn->actions())
        columnMenu << action->text();
    // Menu texts are compared in order, so reordering the actions breaks this check.
    QCOMPARE(zoneMenu, QStringList({u("Αντιγραφή προγραμματισμών ζώνης"), u("Επικόλληση προγραμματισμών ζώνης"),
                                    u("Επικόλληση σε όλες")}));
    QCOMPARE(columnMenu, QStringList({u("Αντιγραφή τρέχοντος προγραμματισμού"), u("Επικόλληση σε όλη τη στήλη")}));
    // The zone menu's paste goes to the zone the menu was opened on.
    QVERIFY(rig.grid()->setValue(3, "DELAY", 55));
    // The copy takes row 3, where the last menu was opened; reopening the menu on row 6 then makes
    // row 6 the paste target.
    page->mnuCopyZone->trigger();
    page->menuForCell(rig.cell(6, "ZONE_NUMBER"));
    page->mnuPasteZone->trigger();
    QCOMPARE(rig.rows("Zones").at(6).value("DELAY").toInt(), 55);
}

void TestZonesPage::buttonsTransferTheShownGroup()
{
    PageRig rig;
    QVERIFY(rig.open());
    sim::SimPanel &panel = rig.panel.panel();
    // The expansion's zone 1 (17): type 1, DEOL, in use; its description preset 12.
    QByteArray expansion = panel.memory(0x0100, 64);
    expansion[0] = char(0x61);
    panel.setMemory(0x0100, expansion);
    // Get reads the group of the current tab, here the expansion.
    rig.zones->tabZones->setCurrentIndex(1);
    // The values are checked right after the click, so the transfer has finished by the time
    // click() returns.
    rig.zones->btnGetZonesData->click();
    QCOMPARE(rig.value(0, "TYPE").toString(), kInterior);
    QCOMPARE(rig.value(0, "TERMINATION").toString(), QStringLiteral("DEOL"));
    // The expansion table got the new type while "Zones" kept its perimeter type, so Get loaded
    // only the shown group.
    QCOMPARE(rig.rows("Expansion1").at(0).value("TYPE").toString(), kInterior);
    QCOMPARE(rig.rows("Zones").at(0).value("TYPE").toString(), kPerimeter);
    // A customer transaction is open after the Get.
    QVERIFY(rig.fx.session().customerTransactionActive());

    // On a Lumen, the descriptions of its own zones travel as area 0x09.
    rig.identify(LumenModel);
    QCOMPARE(rig.zones->shownGroup(), QStringLiteral("lumen"));
    QVERIFY(rig.edit(1, "DESCRIPTION", u("σαλονι")));
    rig.zones->btnSendZonesDescriptions->click();
    // Sixteen bytes at offset 32 of the area must be the encoded text, six bytes followed by ten
    // spaces of padding.
    QCOMPARE(panel.area(0x09).mid(16 + 16, 16), QByteArray::fromHex("F641034F4E49") + QByteArray(10, ' '));
    QCOMPARE(panel.memory(0x0920 + 16 + 16, 16), QByteArray(16, ' '));  // the expansion's untouched
    QVERIFY(rig.front.messages.isEmpty());
    // The progress bar is back at zero once the transfer is done.
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
}

// The description cell as a person edits it: a drop-down of the 41 presets, wide enough to read
// them, that also takes free text, typed in capitals and cut at 16 characters.
void TestZonesPage::descriptionCellIsAnEditableList()
{
    PageRig rig;
    QVERIFY(rig.open());
    // The window is sized, shown and exposed so the editor gets real geometry and receives key
    // events.
    rig.main->resize(1200, 800);
    rig.main->show();
    rig.main->showSheet(QStringLiteral("tabZones"));
    QVERIFY(QTest::qWaitForWindowExposed(rig.main));
    BandedGrid *grid = rig.zones->grdZones;
    const QModelIndex cell = grid->model()->index(2, rig.grid()->columnOf(QStringLiteral("DESCRIPTION")));
    grid->setCurrentIndex(cell);
    // edit() opens the delegate's editor, which findChild then locates as a combo box under the
    // viewport.
    grid->edit(cell);
    auto *box = grid->viewport()->findChild<QComboBox *>();
    QVERIFY(box);
    QVERIFY(box->isEditable());
    QCOMPARE(box->count(), 41);
    // Index 31 is preset 32, since the combo box counts from zero.
    QCOMPARE(box->itemText(31), u("32. ΧΩΡΟΣ ΣΤΑΘΜΕΥΣΗΣ"));
    // The open list is as wide as its longest preset, whatever the column's width.
    int widest = 0;
    // Uses the view's own font metrics, the same ones that lay out the open list.
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, box->view()->fontMetrics().horizontalAdvance(box->itemText(i)));
    QVERIFY2(box->view()->minimumWidth() >= widest, qPrintable(QString::number(box->view()->minimumWidth())));
    // Free text: capitals, at most 16 characters.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("garage door back"));
    // "garage door back" already fills 16 characters (6+1+4+1+4), so "yard" is dropped.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("yard"));
    QCOMPARE(box->currentText(), QStringLiteral("GARAGE DOOR BACK"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // The item view commits an editor's Return on its next turn of the event loop.
    QTRY_COMPARE(rig.value(2, QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("GARAGE DOOR BACK"));
    QCOMPARE(rig.rows(QStringLiteral("Zones")).at(2).value("DESCRIPTION").toString(), QStringLiteral("GARAGE DOOR BACK"));
    // A preset chosen from the list goes in whole, longer than 16 as it may be.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
    grid->edit(cell);
    box = grid->viewport()->findChild<QComboBox *>();
    QVERIFY(box);
    // Choosing the preset by index and pressing Return commits all 20 of its characters.
    box->setCurrentIndex(31);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(rig.value(2, QStringLiteral("DESCRIPTION")).toString(), u("32. ΧΩΡΟΣ ΣΤΑΘΜΕΥΣΗΣ"));
}

// QTEST_MAIN provides main(); the moc include is needed because the Q_OBJECT class sits in this
// .cpp file.
QTEST_MAIN(TestZonesPage)
#include "tst_zones_page.moc"
