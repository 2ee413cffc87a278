// The codes page and the maker's settings page as a user works with them: the grid's rules, the
// technician code box, masking, and the Get and Send buttons against the simulated panel over a
// pseudo-terminal.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/base/text.h"
#include "core/database/table_model.h"
#include "panelsim/sim_panel.h"
#include "core/areas/codes.h"
#include "support/page_panel_rig.h"
#include "ui/pages/codes_page.h"
#include "ui/pages/norva_page.h"
#include "ui/pages/access_page.h"
#include "core/base/text.h"

using delvo::u;

using namespace delvo;
using namespace delvo::test;

namespace {


// Adds to the shared page rig the codes page and the maker's settings page that these tests drive;
// every helper below dereferences codes, so open must have returned true first.
struct PageRig : PagePanelRig {
    TfrmCodes *codes = nullptr;
    TfrmNorva *norva = nullptr;

    // Opens the base rig first, then finds each page by its sheet name; false when either page is
    // missing, so QVERIFY(rig.open()) ends a test before a null page is touched.
    bool open()
    {
        if (!PagePanelRig::open())
            return false;
        codes = page<TfrmCodes>("tabCodes");
        norva = page<TfrmNorva>("tabNorva");
        return codes && norva;
    }
    // Grid access by column name: cell turns a name into a model index through columnOf, and value
    // reads the same cell as a QVariant.
    CodesGridModel *grid() const { return codes->gridModel(); }
    QModelIndex cell(int row, const QString &column) const { return grid()->index(row, grid()->columnOf(column)); }
    QVariant value(int row, const QString &column) const { return grid()->value(row, column); }
};

// Packs the four rights of a row into a 1/0 string in the fixed order TIME_DATE, CHANGE_CODE,
// CHANGE_PART, BYPASS_ZONES; a row with only CHANGE_PART and BYPASS_ZONES ticked gives "0011".
QString RightsOf(const CodesGridModel *grid, int row)
{
    QString text;
    for (const char *right : {"TIME_DATE", "CHANGE_CODE", "CHANGE_PART", "BYPASS_ZONES"})
        text += grid->value(row, QLatin1String(right)).toBool() ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// A panel image written from the byte layout: code n is "n" repeated to four digits for n < 10
// (empty after), the master level for code 1 and the partition-master level for the others, all in
// partition 2 controlling partition 2; the technician code 4321, quick-arm 5 and default code 8765.
QByteArray PanelImage()
{
    // Built byte by byte in the area's order: codes, the levels and partitions byte, the control
    // byte of each code, then quick-arm, technician and default codes.
    QByteArray image;
    for (int n = 1; n <= 97; ++n) {
        // n * 0x11 puts digit n in both nibbles: n = 9 gives 0x99, so code 9 (grid row 8) reads
        // "9999"; from n = 10 both bytes are 0xFF and the row reads back empty.
        const char digits = char(n < 10 ? n * 0x11 : 0xFF);  // two digits a byte
        // Three bytes a code, so the 97 codes fill the first 291 bytes.
        image.append(digits).append(digits).append(char(0xFF));
    }
    image.append(char(0x02));                   // code 1: level 0, partition 2
    image.append(QByteArray(96, char(0x12)));   // codes 2..97: level 1, partition 2
    image.append(QByteArray(97, char(0x02)));   // every code controls partition 2 only
    image.append(char(0x05));                   // quick-arm digit 5
    image.append(QByteArray::fromHex("4321"));  // technician code
    image.append(QByteArray::fromHex("8765"));  // default code
    // 291 + 1 + 96 + 97 + 1 + 2 + 2 = 490; the assertion catches any edit that would shift the
    // later offsets.
    Q_ASSERT(image.size() == 490);
    return image;
}

}  // namespace

// Each slot builds its own PageRig, so no test sees another's database, panel or messages.
class TestCodesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridShowsBandsAndLevels();
    void gridRules_data();
    void gridRules();
    void showingTheSheetAppliesTheLevelToTheFocusedRow();
    void technicianCodeLeaveRules_data();
    void technicianCodeLeaveRules();
    void showCodesSwitchesMasking();
    void getFillsTheRowsAndTheDefaultCode();
    void failedGetLeavesEveryRow();
    void sendTakesTheBoxesAsShown();
    void failedSendGivesTheCommandsBack();
    void secondGetDuringSendDoesNothing();
    void makerPageIsReachable();
};

// Checks the visible columns against the band list three ways: how many there are, their visual
// order, and the caption of the band above each.
void TestCodesPage::gridShowsBandsAndLevels()
{
    PageRig rig;
    QVERIFY(rig.open());
    BandedGrid *grid = rig.codes->grdCodes;
    QCOMPARE(rig.grid()->rowCount(), kCodeCount);
    // The two CONTROL_PART columns share one caption, so one band spans both.
    const QList<QPair<const char *, const char *>> bands = {
        {"CODE_NUMBER", "Αριθμός κωδικού"},
        {"CODE", "Κωδικός"},
        {"CODE_LEVEL", "Επίπεδο κωδικού"},
        {"TIME_DATE", "Αλλαγή ώρας-ημερομηνίας Αυτόματη όπλιση-αφόπλιση"},
        {"CHANGE_CODE", "Αλλαγή κωδικών"},
        {"CHANGE_PART", "Αλλαγή τμήματος"},
        {"BYPASS_ZONES", "Παράκαμψη ζωνών"},
        {"BELONG_PART", "Τμήμα που ανήκει"},
        {"CONTROL_PART1", "Τμήματα που ελέγχει"},
        {"CONTROL_PART2", "Τμήματα που ελέγχει"},
    };
    // Counting the columns that are not hidden makes an extra visible column fail the test, not
    // only a missing one.
    int visible = 0;
    for (int column = 0; column < rig.grid()->columnCount(); ++column)
        visible += grid->isColumnHidden(column) ? 0 : 1;
    QCOMPARE(visible, bands.size());
    for (int i = 0; i < bands.size(); ++i) {
        const int column = rig.grid()->columnOf(QLatin1String(bands[i].first));
        QCOMPARE(grid->horizontalHeader()->visualIndex(column), i);
        QCOMPARE(grid->bandHeader()->captionOf(column), u(bands[i].second));
    }
    // The level list offers levels 1 to 6, never the master level.
    std::unique_ptr<QWidget> editor(grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(),
                                                                        rig.cell(3, "CODE_LEVEL")));
    // The delegate's editor for a level cell must be a combo box; its items are the levels a user
    // may pick.
    auto *levels = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(levels);
    QStringList items;
    for (int i = 0; i < levels->count(); ++i)
        items << levels->itemText(i);
    QCOMPARE(items, QStringList({u("ΚΥΡΙΟΣ ΤΜΗΜΑΤΟΣ"), u("1ος ΒΟΗΘΗΤΙΚΟΣ"), u("2ος ΒΟΗΘΗΤΙΚΟΣ"), u("3ος ΒΟΗΘΗΤΙΚΟΣ"),
                                 u("ΔΥΟ ΧΡΗΣΕΩΝ"), u("ΑΦΟΠΛΙΣΗΣ ΥΠΟ ΑΠΕΙΛΗ")}));
    // The master row: only the code can be edited; its other cells are drawn as locked.
    for (const char *column : {"CODE_LEVEL", "BELONG_PART", "CONTROL_PART1", "CONTROL_PART2"}) {
        // Each locked cell of the master row is neither editable nor checkable and takes the
        // background of stlMasterFieldDisabled.
        QVERIFY(!(rig.grid()->flags(rig.cell(0, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
        QCOMPARE(rig.cell(0, column).data(Qt::BackgroundRole).value<QColor>(), stlMasterFieldDisabled().background);
    }
    QVERIFY(rig.grid()->flags(rig.cell(0, "CODE")) & Qt::ItemIsEditable);
    // The rights cells of an ordinary row are read-only too: they follow from the level, not from
    // a click.
    QVERIFY(!(rig.grid()->flags(rig.cell(5, "CHANGE_PART")) & Qt::ItemIsUserCheckable));
    QCOMPARE(rig.cell(5, "CHANGE_PART").data(Qt::BackgroundRole).value<QColor>(), stlReadOnly().background);
}

// A change in the grid: accepted or refused with its message, and what the row then holds.
void TestCodesPage::gridRules_data()
{
    // One row per change; caption empty means no message is expected, and after lists column-value
    // pairs that must hold in the grid and in the database.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("caption");  // empty: no message
    QTest::addColumn<QVariantMap>("after");

    const QString masterError = u("Σφάλμα κύριου κωδικού");
    const QString digitsError = u("Σφάλμα κωδικού");
    // Check columns take Qt::CheckState values as ints; gridRules sends them through
    // CheckStateRole.
    const QVariant checked = int(Qt::Checked), unchecked = int(Qt::Unchecked);
    // Row 0 starts as "1234"; emptying it is refused with the master-code message and the code is
    // kept.
    QTest::newRow("master code cannot be emptied")
        << 0 << "CODE" << QVariant("") << false << masterError << QVariantMap{{"CODE", "1234"}};
    // Row 1 starts empty; these three rows bound the length: 3 and 7 digits are refused with a
    // message, 6 digits are taken.
    QTest::newRow("3-digit code refused") << 1 << "CODE" << QVariant("123") << false << digitsError
                                          << QVariantMap{{"CODE", ""}};
    QTest::newRow("7-digit code refused") << 1 << "CODE" << QVariant("1234567") << false << digitsError
                                          << QVariantMap{{"CODE", ""}};
    QTest::newRow("6-digit code taken") << 1 << "CODE" << QVariant("123456") << true << ""
                                        << QVariantMap{{"CODE", "123456"}};
    // The master level is refused silently and stays ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ.
    QTest::newRow("master level locked") << 0 << "CODE_LEVEL" << QVariant(u("1ος ΒΟΗΘΗΤΙΚΟΣ")) << false << ""
                                         << QVariantMap{{"CODE_LEVEL", u("ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ")}};
    // Picking a level rewrites all four rights: duress ticks only CHANGE_PART, partition master
    // ticks all but TIME_DATE.
    QTest::newRow("duress level ticks change partition")
        << 2 << "CODE_LEVEL" << QVariant(u("ΑΦΟΠΛΙΣΗΣ ΥΠΟ ΑΠΕΙΛΗ")) << true << ""
        << QVariantMap{{"TIME_DATE", false}, {"CHANGE_CODE", false}, {"CHANGE_PART", true}, {"BYPASS_ZONES", false}};
    QTest::newRow("partition master") << 2 << "CODE_LEVEL" << QVariant(u("ΚΥΡΙΟΣ ΤΜΗΜΑΤΟΣ")) << true << ""
                                      << QVariantMap{{"TIME_DATE", false}, {"CHANGE_CODE", true},
                                                     {"CHANGE_PART", true}, {"BYPASS_ZONES", true}};
    // Joining partition 2 also ticks control of partition 2 in the same change.
    QTest::newRow("partition 2 ticks control of partition 2")
        << 2 << "BELONG_PART" << QVariant(2) << true << "" << QVariantMap{{"BELONG_PART", 2}, {"CONTROL_PART2", true}};
    // setData reports success for the untick, yet the row's own partition stays controlled.
    QTest::newRow("own partition stays controlled") << 2 << "CONTROL_PART1" << unchecked << true << ""
                                                    << QVariantMap{{"CONTROL_PART1", true}};
    QTest::newRow("other partition can be ticked") << 2 << "CONTROL_PART2" << checked << true << ""
                                                   << QVariantMap{{"CONTROL_PART1", true}, {"CONTROL_PART2", true}};
    // Rights refuse a direct change, with no message.
    QTest::newRow("rights are read-only") << 2 << "BYPASS_ZONES" << unchecked << false << ""
                                          << QVariantMap{{"BYPASS_ZONES", true}};
}

void TestCodesPage::gridRules()
{
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, caption);
    QFETCH(QVariantMap, after);
    PageRig rig;
    QVERIFY(rig.open());
    // The role follows the column: control and rights cells are checkboxes, the rest are edited
    // values.
    const bool check = column.startsWith(QLatin1String("CONTROL")) || column == QLatin1String("BYPASS_ZONES");
    // setData's return must match the expected acceptance.
    QCOMPARE(rig.grid()->setData(rig.cell(row, column), value, check ? Qt::CheckStateRole : Qt::EditRole), accepted);
    // Exactly one message when a caption is expected, none otherwise.
    QCOMPARE(rig.front.messages.size(), caption.isEmpty() ? 0 : 1);
    if (!caption.isEmpty())
        QCOMPARE(rig.front.messages[0].caption, caption);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(rig.value(row, it.key()) == it.value(), qPrintable(it.key()));
    // Every accepted change is posted at once: the database holds it.
    const Row stored = rig.stored().value(kCodesTable).value(row);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(stored.value(it.key()) == it.value(), qPrintable(it.key()));
}

void TestCodesPage::showingTheSheetAppliesTheLevelToTheFocusedRow()
{
    PageRig rig;
    QVERIFY(rig.open());
    // New customers' auxiliary codes are stored with CHANGE_PART ticked; their level grants less.
    QCOMPARE(RightsOf(rig.grid(), 3), QStringLiteral("0011"));
    rig.codes->grdCodes->setCurrentIndex(rig.cell(3, "CODE"));
    rig.main->showSheet(QStringLiteral("tabCodes"));
    QCOMPARE(RightsOf(rig.grid(), 3), QStringLiteral("0001"));
    QCOMPARE(RightsOf(rig.grid(), 4), QStringLiteral("0011"));  // other rows keep what is stored
    QCOMPARE(RightsOf(rig.grid(), 0), QStringLiteral("1111"));
}

void TestCodesPage::technicianCodeLeaveRules_data()
{
    // typed is what replaces the box's text; kept is what the box and the technician table must
    // hold after focus leaves; message tells whether one message appears.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("message");
    QTest::newRow("four digits") << "5678" << "5678" << false;
    // Emptying restores "1111" with a message; two digits also restore "1111", but silently.
    QTest::newRow("emptied") << "" << "1111" << true;
    QTest::newRow("two digits") << "12" << "1111" << false;
}

void TestCodesPage::technicianCodeLeaveRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, message);
    PageRig rig;
    QVERIFY(rig.open());
    QLineEdit *box = rig.codes->edtTechnicianCode;
    QCOMPARE(box->text(), QStringLiteral("1111"));  // the new customer's technician code
    // Focus events are sent directly, so the leave rule runs without a shown window; selectAll
    // then insert replaces the whole text as typing would.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    box->selectAll();
    box->insert(typed);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
    QCOMPARE(box->text(), kept);
    // The kept value also reaches the technician table, not only the box.
    QCOMPARE(rig.stored().value(kTechnicianTable).value(0).value("TECHNICIAN_CODE").toString(), kept);
    QCOMPARE(rig.front.messages.size(), message ? 1 : 0);
    if (message)
        QCOMPARE(rig.front.messages[0].text, u("Δεν μπορείτε να διαγράψετε τον κωδικό τεχνικού."));
}

void TestCodesPage::showCodesSwitchesMasking()
{
    PageRig rig;
    QVERIFY(rig.open());
    // Reads the text the delegate would paint for the master code cell, which is where masking
    // shows.
    auto codeCellText = [&rig] {
        QStyleOptionViewItem option;
        rig.codes->grdCodes->gridDelegate()->initStyleOption(&option, rig.cell(0, "CODE"));
        return option.text;
    };
    // Never shown, the switch stays off and the codes stay masked.
    QVERIFY(!rig.norva->chkShowCodes->isChecked());
    QCOMPARE(rig.codes->edtTechnicianCode->echoMode(), QLineEdit::Password);
    // Masked, the cell paints four U+25CF characters instead of "1234".
    QCOMPARE(codeCellText(), QString(4, QChar(0x25CF)));
    auto *access = qobject_cast<TfrmDownload *>(rig.main->page(QStringLiteral("tabDownload")));
    QVERIFY(access);
    QCOMPARE(access->edtPanelAccessCode->echoMode(), QLineEdit::Password);
    // One click on the maker page's switch changes the technician box, the code cells and the
    // access page's code box together; a second click masks them all again.
    rig.norva->chkShowCodes->click();
    QCOMPARE(rig.codes->edtTechnicianCode->echoMode(), QLineEdit::Normal);
    QCOMPARE(codeCellText(), QStringLiteral("1234"));
    QCOMPARE(access->edtPanelAccessCode->echoMode(), QLineEdit::Normal);
    rig.norva->chkShowCodes->click();
    QCOMPARE(rig.codes->edtTechnicianCode->echoMode(), QLineEdit::Password);
    QCOMPARE(access->edtPanelAccessCode->echoMode(), QLineEdit::Password);
    QVERIFY(rig.codes->codesMasked());
}

void TestCodesPage::getFillsTheRowsAndTheDefaultCode()
{
    PageRig rig;
    QVERIFY(rig.open());
    // The panel is loaded with PanelImage and no customer transaction is open before the Get.
    rig.panel.panel().setArea(kCodesArea, PanelImage());
    QVERIFY(!rig.fx.session().customerTransactionActive());
    rig.codes->btnGetCodes->click();
    // Row 0 is code 1, so "1111"; row 8 is code 9, "9999"; row 9 is code 10, empty. Row 5's
    // partition-master level gives rights "0111".
    QCOMPARE(rig.value(0, "CODE").toString(), QStringLiteral("1111"));
    QCOMPARE(rig.value(8, "CODE").toString(), QStringLiteral("9999"));
    QCOMPARE(rig.value(9, "CODE").toString(), QString());
    QCOMPARE(rig.value(5, "CODE_LEVEL").toString(), u("ΚΥΡΙΟΣ ΤΜΗΜΑΤΟΣ"));
    QCOMPARE(RightsOf(rig.grid(), 5), QStringLiteral("0111"));
    QCOMPARE(rig.codes->edtTechnicianCode->text(), QStringLiteral("4321"));
    QCOMPARE(rig.codes->edtQuickArmDigit->text(), QStringLiteral("5"));
    QCOMPARE(rig.norva->edtDefaultCode->text(), QStringLiteral("8765"));
    // The default code lands both in the maker page's box and in the technician table.
    QCOMPARE(rig.stored().value(kTechnicianTable).value(0).value("DEFAULT_CODE").toString(), QStringLiteral("8765"));
    // The grid still shows its bands after the table was read again.
    QVERIFY(rig.codes->grdCodes->isColumnHidden(rig.grid()->columnOf("CUSTOMER_ID")));
    // An edit like any other: saved or discarded with the customer's transaction.
    QVERIFY(rig.fx.session().customerTransactionActive());
    // The progress bar is back at 0 once the Get ends.
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
}

void TestCodesPage::failedGetLeavesEveryRow()
{
    PageRig rig;
    QVERIFY(rig.open());
    rig.panel.panel().setArea(kCodesArea, PanelImage());
    // A fault on the simulated panel makes the Get fail partway.
    rig.panel.panel().addFault({sim::SimFault::Garble, 4, 0});
    // Snapshot of every table, so the failed Get can be shown to have written nothing.
    const TableSet before = rig.stored();
    QVERIFY(!rig.codes->runGet());
    QCOMPARE(rig.stored(), before);
    QCOMPARE(rig.value(0, "CODE").toString(), QStringLiteral("1234"));
    QVERIFY(!rig.fx.session().customerTransactionActive());
    QCOMPARE(rig.front.messages.size(), 1);
}

void TestCodesPage::sendTakesTheBoxesAsShown()
{
    PageRig rig;
    QVERIFY(rig.open());
    // A code cell still being edited and boxes not yet left go out as shown.
    rig.codes->grdCodes->setCurrentIndex(rig.cell(1, "CODE"));
    rig.codes->grdCodes->edit(rig.cell(1, "CODE"));
    auto *editor = rig.codes->grdCodes->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("24680"));
    for (const auto &[box, typed] : {std::pair{rig.codes->edtTechnicianCode, "9876"}, std::pair{rig.norva->edtDefaultCode, "1357"}}) {
        box->selectAll();
        box->insert(QLatin1String(typed));  // typed, not yet left
    }
    rig.codes->btnSendCodes->click();
    const QByteArray image = rig.panel.panel().area(kCodesArea);
    // Codes 1 and 2, three bytes each: "24680" packs two digits a byte and fills the odd last
    // nibble with f.
    QCOMPARE(image.mid(0, 6).toHex(), QByteArray("1234ff24680f"));
    // The technician code and the default code sit side by side from kTechnicianCodeOffset.
    QCOMPARE(image.mid(kTechnicianCodeOffset, 4).toHex(), QByteArray("98761357"));
    QCOMPARE(image.at(kQuickArmOffset), char(0x0F));
    // The editor's text was posted to the grid model before the Send ran.
    QCOMPARE(rig.value(1, "CODE").toString(), QStringLiteral("24680"));  // posted before the Send
    QVERIFY(rig.front.messages.isEmpty());
}

void TestCodesPage::failedSendGivesTheCommandsBack()
{
    PageRig rig;
    QVERIFY(rig.open());
    // A fault makes the Send fail partway.
    rig.panel.panel().addFault({sim::SimFault::Garble, 3, 0});
    QVERIFY(!rig.codes->runSend());
    QCOMPARE(PanelRequests(rig.panel.panel()).size(), 4);  // blocks 1 and 2, block 3 twice
    // After the failure the buttons, the progress bar and the link's busy flag are all back to
    // idle.
    QVERIFY(rig.codes->btnGetCodes->isEnabled());
    QVERIFY(rig.codes->btnSendCodes->isEnabled());
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
    QVERIFY(!rig.panel.link.OperationInProgress);
}

void TestCodesPage::secondGetDuringSendDoesNothing()
{
    PageRig rig;
    QVERIFY(rig.open());
    rig.panel.panel().setArea(kCodesArea, PanelImage());
    bool tried = false;
    bool getEnabledDuringSend = true;
    // While the third block is under way, "Λήψη" is pressed and its handler called.
    connect(&rig.panel.panel(), &sim::SimPanel::logged, this, [&](const QString &line) {
        if (tried || !line.startsWith(QLatin1String("#3 <- ")))
            return;
        tried = true;
        // Records whether the Get button was enabled while the Send was under way.
        getEnabledDuringSend = rig.codes->btnGetCodes->isEnabled();
        rig.codes->btnGetCodes->click();
        rig.codes->btnGetCodesClick();
    });
    QVERIFY(rig.codes->runSend());
    QVERIFY(tried);
    QVERIFY(!getEnabledDuringSend);
    const QStringList requests = PanelRequests(rig.panel.panel());
    // Seven requests, each starting "(58" or "(59", so none came from the Get.
    QCOMPARE(requests.size(), 7);
    for (const QString &request : requests)
        QVERIFY2(request.startsWith(QLatin1String("(58")) || request.startsWith(QLatin1String("(59")),
                 qPrintable(request));
    // Row 0 keeps "1234", so the Get never filled the grid; the Get button is enabled again once
    // the Send ends.
    QCOMPARE(rig.value(0, "CODE").toString(), QStringLiteral("1234"));
    QVERIFY(rig.codes->btnGetCodes->isEnabled());
}

void TestCodesPage::makerPageIsReachable()
{
    PageRig rig;
    QVERIFY(rig.open());
    // The N O R V A group stays hidden until showMakerPage, which also makes tabNorva the current
    // sheet.
    QVERIFY(!rig.main->isNavGroupVisible(QStringLiteral("N O R V A")));
    rig.main->showMakerPage();
    QVERIFY(rig.main->isNavGroupVisible(QStringLiteral("N O R V A")));
    QCOMPARE(rig.main->currentSheet(), QStringLiteral("tabNorva"));
    // The modem data box's pop-up menu follows the box's state.
    rig.norva->edtModemData->insertPlainText(QStringLiteral("AT OK"));
    // The menu's enabled states are read after each updateModemDataMenu call: Copy is off while
    // nothing is selected.
    rig.norva->updateModemDataMenu();
    auto action = [&rig](const char *name) {
        return rig.norva->modemDataMenu()->findChild<QAction *>(QLatin1String(name));
    };
    QVERIFY(!action("mnuCopy")->isEnabled());
    rig.norva->edtModemData->selectAll();
    rig.norva->updateModemDataMenu();
    // With all the text selected, Copy, Cut and Delete turn on; Undo is enabled after the insert.
    QVERIFY(action("mnuCopy")->isEnabled() && action("mnuCut")->isEnabled() && action("mnuDelete")->isEnabled());
    QVERIFY(action("mnuUndo")->isEnabled());
}

QTEST_MAIN(TestCodesPage)
#include "tst_codes_page.moc"
