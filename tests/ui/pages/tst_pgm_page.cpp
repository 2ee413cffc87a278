// The PGM page as a user works with it: the grid's parameter and time rules, the rows and styles
// of each model, values from the panel shown as they are, and the Get and Send buttons against the
// simulated panel over a pseudo-terminal.

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/areas/pgm.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/pgm_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

using Rig = AreaPageRig<TfrmPGM>;

// Builds the grid-model index for a row and a named column. setData and the data roles then go
// through the same model the grid shows.
QModelIndex Cell(Rig &rig, int row, const char *column)
{
    PgmGridModel *grid = rig.page->gridModel();
    return grid->index(row, grid->columnOf(QLatin1String(column)));
}

// Reads a value by column name through the grid model. This is what the grid holds after its rules
// ran.
QVariant Value(Rig &rig, int row, const char *column)
{
    return rig.page->gridModel()->value(row, QLatin1String(column));
}


}  // namespace

class TestPgmPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridRules_data();
    void gridRules();
    void rowsAndStylesPerModel_data();
    void rowsAndStylesPerModel();
    void panelValuesAreShownAsTheyAre();
    void getAndSendFromTheButtons();
};

// Output 2 starts as (type, number, time) without rules; then one cell is changed in the grid.
void TestPgmPage::gridRules_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("heldNumber");
    QTest::addColumn<int>("heldTime");
    QTest::addColumn<QString>("status");  // the status bar's line about a number the rules changed
    const QString zoneType = u("11. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ - ΖΩΝΕΣ");
    const QString idle = u("0. ΕΞΟΔΟΣ ΑΝΕΝΕΡΓΗ");
    // Type 37 allows only 0, so number 2 becomes 0 and the reason label becomes empty. The status
    // line names the old number, the new number and the range 0 to 0.
    QTest::newRow("type 37: no label, number 0")
        << int(Kestra32Model) << idle << 2 << 4 << "TYPE" << QVariant(u("37. ΕΞΟΔΟΣ DTMF REMOTE")) << "" << 0 << 4 << u("PGM 2: η παράμετρος 2 έγινε 0 (όρια του τύπου: από 0 έως 0).");
    // Type 38 allows 1 to 8 and names the keypad. A starting number of 0 is raised to 1, and a
    // later edit to 12 is lowered to 8.
    QTest::newRow("type 38 with 0 gives 1")
        << int(Kestra32Model) << idle << 0 << 0 << "TYPE" << QVariant(u("38. ΕΞΟΔΟΣ ΘΕΡΜΟΣΤΑΤΗ")) << u("ΠΛΗΚΤΡΟΛΟΓΙΟ") << 1 << 0 << u("PGM 2: η παράμετρος 0 έγινε 1 (όρια του τύπου: από 1 έως 8).");
    QTest::newRow("type 38, number 12 gives 8")
        << int(Kestra32Model) << u("38. ΕΞΟΔΟΣ ΘΕΡΜΟΣΤΑΤΗ") << 1 << 0 << "REASON_NUMBER" << QVariant(12) << u("ΠΛΗΚΤΡΟΛΟΓΙΟ") << 8 << 0 << u("PGM 2: η παράμετρος 12 έγινε 8 (όρια του τύπου: από 1 έως 8).");
    // The same zone type on Kestra32 keeps zone 20 without a status line. On Kestra16 and Lumen it
    // is lowered to 16.
    QTest::newRow("zone 20 on Kestra32") << int(Kestra32Model) << idle << 20 << 0 << "TYPE" << QVariant(zoneType)
                                         << u("ΖΩΝΗ") << 20 << 0 << QString();
    QTest::newRow("zone 20 on Kestra16") << int(Kestra16Model) << idle << 20 << 0 << "TYPE" << QVariant(zoneType)
                                         << u("ΖΩΝΗ") << 16 << 0 << u("PGM 2: η παράμετρος 20 έγινε 16 (όρια του τύπου: από 0 έως 16).");
    QTest::newRow("zone 20 on Lumen") << int(LumenModel) << zoneType << 1 << 0 << "REASON_NUMBER" << QVariant(20)
                                      << u("ΖΩΝΗ") << 16 << 0 << u("PGM 2: η παράμετρος 20 έγινε 16 (όρια του τύπου: από 0 έως 16).");
    QTest::newRow("code 98 gives 97") << int(Kestra32Model) << u("24. ΟΤΑΝ ΟΠΛΙΖΕΙ Ή ΑΦΟΠΛΙΖΕΙ ΜΕ ΚΩΔΙΚΟ") << 1 << 1
                                      << "REASON_NUMBER" << QVariant(98) << u("ΚΩΔΙΚΟΣ") << 97 << 1 << u("PGM 2: η παράμετρος 98 έγινε 97 (όρια του τύπου: από 0 έως 97).");
    QTest::newRow("partition 3 gives 2") << int(Kestra32Model) << idle << 1 << 0 << "REASON_NUMBER" << QVariant(3)
                                         << u("ΤΜΗΜΑ") << 2 << 0 << u("PGM 2: η παράμετρος 3 έγινε 2 (όρια του τύπου: από 0 έως 2).");
    // The time rules: type 24 raises 0 to 1, and type 27 forces any time to 0. Type 0 keeps 50
    // without a status line.
    QTest::newRow("type 24, time 0 gives 1") << int(Kestra32Model) << u("24. ΟΤΑΝ ΟΠΛΙΖΕΙ Ή ΑΦΟΠΛΙΖΕΙ ΜΕ ΚΩΔΙΚΟ") << 5
                                             << 3 << "INTERVAL" << QVariant(0) << "" << 5 << 1 << u("PGM 2: ο χρόνος 0 έγινε 1, όπως ορίζει ο τύπος της εξόδου.");
    QTest::newRow("type 27, any time gives 0")
        << int(Kestra32Model) << u("27. ΤΡΕΙΣ ΠΑΛΜΟΙ ΣΤΗΝ ΟΠΛΙΣΗ - ΕΝΑΣ ΣΤΗΝ ΑΦΟΠΛΙΣΗ") << 1 << 0 << "INTERVAL"
        << QVariant(9) << "" << 1 << 0 << u("PGM 2: ο χρόνος 9 έγινε 0, όπως ορίζει ο τύπος της εξόδου.");
    QTest::newRow("type 0, time 50 stays") << int(Kestra32Model) << idle << 1 << 0 << "INTERVAL" << QVariant(50) << ""
                                           << 1 << 50 << QString();
}

void TestPgmPage::gridRules()
{
    QFETCH(int, model);
    QFETCH(QString, type);
    QFETCH(int, number);
    QFETCH(int, time);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);
    Rig rig;
    QVERIFY(rig.open("tabPGM"));
    rig.identify(model);
    SchemaTableModel *table = rig.page->gridModel()->table();
    // Row 1 (output 2) is written straight into the table, so the start values escape the rules.
    // REASON is set to "?", so any label seen afterwards must come from the rules.
    table->setValue(1, QStringLiteral("TYPE"), type);
    table->setValue(1, QStringLiteral("REASON"), QStringLiteral("?"));
    table->setValue(1, QStringLiteral("REASON_NUMBER"), number);
    table->setValue(1, QStringLiteral("INTERVAL"), time);

    QVERIFY(rig.page->gridModel()->setData(Cell(rig, 1, qPrintable(column)), value));
    // The three INTERVAL rows expect an empty reason, so their label is not compared.
    if (!reason.isEmpty() || column != QLatin1String("INTERVAL"))
        QCOMPARE(Value(rig, 1, "REASON").toString(), reason);
    QTEST(Value(rig, 1, "REASON_NUMBER").toInt(), "heldNumber");
    QTEST(Value(rig, 1, "INTERVAL").toInt(), "heldTime");
    QFETCH(QString, status);
    // Every rule line starts with "PGM". An empty status column therefore only requires that the
    // bar does not start with it.
    if (status.isEmpty())
        QVERIFY(!rig.main->stpInfo->text().startsWith(QStringLiteral("PGM")));
    else
        QCOMPARE(rig.main->stpInfo->text(), status);
    // Posted at once.
    QCOMPARE(rig.stored().value("PGM").at(1).value("INTERVAL").toInt(), Value(rig, 1, "INTERVAL").toInt());
}

void TestPgmPage::rowsAndStylesPerModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("shownRows");
    QTest::newRow("Kestra32 / Tamrin") << int(Kestra32Model) << 12;
    // Kestra32 shows all twelve outputs, while Kestra16 and Lumen show only the first two.
    QTest::newRow("Kestra16") << int(Kestra16Model) << 2;
    QTest::newRow("Lumen") << int(LumenModel) << 2;
}

void TestPgmPage::rowsAndStylesPerModel()
{
    QFETCH(int, model);
    QFETCH(int, shownRows);
    Rig rig;
    QVERIFY(rig.open("tabPGM"));
    rig.identify(model);
    BandedGrid *grid = rig.page->grdPGM;
    for (int row = 0; row < 12; ++row)
        QCOMPARE(grid->isRowHidden(row), row >= shownRows);
    // The filter stays on when the table is read again.
    rig.page->gridModel()->table()->open();
    // Reopening the table must not drop the row filter. Row 11 stays hidden on the two-row models.
    QCOMPARE(grid->isRowHidden(11), shownRows < 12);
    // The style is read from the NUMBER cell's background. Rows 0 and 1 use the panel style; on
    // Kestra32, rows 2 and 3 use the expansion style, and rows 4 and 11 stand for the PGM
    // expansion rows.
    auto background = [&rig](int row) { return Cell(rig, row, "NUMBER").data(Qt::BackgroundRole).value<QColor>(); };
    QCOMPARE(background(0), stlPanel().background);
    QCOMPARE(background(1), stlPanel().background);
    if (model == Kestra32Model) {
        QCOMPARE(background(2), stlExpansion().background);
        QCOMPARE(background(3), stlExpansion().background);
        QCOMPARE(background(4), stlPGMExpansion().background);
        QCOMPARE(background(11), stlPGMExpansion().background);
    }
    // The bands, in order, over the columns.
    const QStringList captions = {u("Αριθμός PGM"), u("Τύπος"), u("Έξοδος σε ηρεμία"), u("Παράμετρος"),
                                  u("Παράμετρος"), u("Χρόνος")};
    // REASON and REASON_NUMBER share the band caption "Παράμετρος". The columns are therefore
    // found by name and compared in pairs, not by caption.
    const char *const columns[] = {"NUMBER", "TYPE", "OUTPUT", "REASON", "REASON_NUMBER", "INTERVAL"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(grid->bandHeader()->captionOf(rig.page->gridModel()->columnOf(QLatin1String(columns[i]))), captions[i]);
    // The reason label and the output number are shown but not editable: the label is set only by
    // the rules.
    QVERIFY(!(Cell(rig, 0, "REASON").flags() & Qt::ItemIsEditable));
    QVERIFY(!(Cell(rig, 0, "NUMBER").flags() & Qt::ItemIsEditable));
}

// A Get of numbers the rules would change keeps and marks them; an edit of the row applies the rules.
void TestPgmPage::panelValuesAreShownAsTheyAre()
{
    Rig rig;
    QVERIFY(rig.open("tabPGM"));
    rig.identify(Kestra16Model);
    // Output 1: type 37 with number 5; output 2: type 38 (keypad 0) with time 3.
    rig.sim().setArea(0x05, QByteArray::fromHex("250500" "260003" "000000"));
    // The Get keeps numbers the rules would change, such as 5 on output 1. It marks them instead
    // of correcting them.
    rig.page->btnGetPGM->click();
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(Value(rig, 0, "REASON_NUMBER").toInt(), 5);
    QCOMPARE(Value(rig, 1, "REASON_NUMBER").toInt(), 0);
    QCOMPARE(Value(rig, 1, "INTERVAL").toInt(), 3);
    PgmGridModel *grid = rig.page->gridModel();
    // outsideRules marks single cells: on output 1 only the number is marked, not the time.
    QVERIFY(grid->outsideRules(0, QStringLiteral("REASON_NUMBER")));
    QVERIFY(grid->outsideRules(1, QStringLiteral("INTERVAL")));
    QVERIFY(!grid->outsideRules(0, QStringLiteral("INTERVAL")));
    // A marked cell has a tooltip and its own background. The unmarked time cell has no tooltip
    // and keeps the other background.
    QVERIFY(!Cell(rig, 0, "REASON_NUMBER").data(Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(Cell(rig, 0, "INTERVAL").data(Qt::ToolTipRole).isNull());
    QVERIFY(Cell(rig, 0, "REASON_NUMBER").data(Qt::BackgroundRole) != Cell(rig, 0, "INTERVAL").data(Qt::BackgroundRole));

    // Sent back unedited, the panel keeps its bytes.
    rig.page->btnSendPGM->click();
    // Only the first six bytes, the two outputs that were set, are compared. The panel must get
    // back exactly what it gave.
    QCOMPARE(rig.sim().area(0x05).left(6), QByteArray::fromHex("250500" "260003"));

    // An edit applies the rules to the row: 7 becomes 0 and the mark is cleared.
    QVERIFY(grid->setData(Cell(rig, 0, "REASON_NUMBER"), 7));
    QCOMPARE(Value(rig, 0, "REASON_NUMBER").toInt(), 0);
    QVERIFY(!grid->outsideRules(0, QStringLiteral("REASON_NUMBER")));
}

void TestPgmPage::getAndSendFromTheButtons()
{
    Rig rig;
    QVERIFY(rig.open("tabPGM"));
    rig.sim().setArea(0x05, QByteArray::fromHex("8B0500" "186107" "A60800"));
    // The memory at 0x0506 starts with the same three bytes as the third output. Nine repeats of
    // 000100 follow.
    rig.sim().setMemory(0x0506, QByteArray::fromHex("A60800") + QByteArray::fromHex("000100").repeated(9));
    rig.page->btnGetPGM->click();
    QCOMPARE(Value(rig, 0, "TYPE").toString(), u("11. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ - ΖΩΝΕΣ"));
    QCOMPARE(Value(rig, 0, "OUTPUT").toString(), QStringLiteral("+12V"));
    QCOMPARE(Value(rig, 1, "REASON").toString(), u("ΚΩΔΙΚΟΣ"));
    QCOMPARE(Value(rig, 2, "REASON_NUMBER").toInt(), 8);
    QVERIFY(rig.fx.session().customerTransactionActive());

    // Setting the third output's rest state to 0V is the only change made before the send.
    QVERIFY(rig.page->gridModel()->setData(Cell(rig, 2, "OUTPUT"), QStringLiteral("0V")));
    rig.page->btnSendPGM->click();
    QVERIFY(rig.front.messages.isEmpty());
    // Only the third output's first byte changes, from A6 to 26, in area 0x05 and in memory at
    // 0x0506 alike. toHex(' ') makes a failing compare print readable bytes.
    QCOMPARE(rig.sim().area(0x05).toHex(' '), QByteArray::fromHex("8B0500" "186107" "260800").toHex(' '));
    QCOMPARE(rig.sim().memory(0x0506, 3).toHex(' '), QByteArray::fromHex("260800").toHex(' '));
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
}

QTEST_MAIN(TestPgmPage)
#include "tst_pgm_page.moc"
