// "Σύγκριση με τον πίνακα" as an installer uses it, against the simulated panel over a
// pseudo-terminal: on the codes page the compare names the fields changed at the keypad, warns
// that the panel changed since the last Get, takes the panel's value of one field into the record
// and sends nothing unless the person agrees; on the access page, after Get all, only the area
// that differs is sent.

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/programming/station_key.h"
#include "panelsim/sim_panel.h"
#include "support/codes_images.h"
#include "support/database_fixture.h"
#include "support/page_panel_rig.h"
#include "ui/pages/access_page.h"
#include "ui/pages/codes_page.h"
#include "ui/shell/panel_compare_dialog.h"

using namespace delvo;
using namespace delvo::test;

namespace {


// The field line of the compare list with that row and caption, or null.
QTreeWidgetItem *fieldLine(QTreeWidget *list, const QString &row, const QString &caption)
{
    for (int a = 0; a < list->topLevelItemCount(); ++a)
        for (int i = 0; i < list->topLevelItem(a)->childCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(a)->child(i);
            if (item->text(0) == row && item->text(1) == caption)
                return item;
        }
    return nullptr;
}

// Area numbers written ("(58 04 …") among the requests, each once, in order; and the memory writes.
QList<int> areasWritten(const QStringList &requests)
{
    QList<int> areas;
    for (const QString &request : requests)
        if (request.startsWith(QLatin1String("(58")) && !areas.contains(request.mid(3, 2).toInt(nullptr, 16)))
            areas.append(request.mid(3, 2).toInt(nullptr, 16));
    return areas;
}

// With DELVO_SCREENSHOT_DIR set (under xvfb-run, QT_QPA_PLATFORM=xcb), the window as a person
// sees it is kept there as a picture.
void keep(QWidget &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(QDir(dir).filePath(name)));
}

int memoryWrites(const QStringList &requests)
{
    int n = 0;
    for (const QString &request : requests)
        n += request.startsWith(QLatin1String("(67"));
    return n;
}

}  // namespace

class TestComparePanelPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codesPageTakesOneFieldAndAsksBeforeSending();
    void accessPageSendsOnlyTheDifferingArea();
};

void TestComparePanelPage::codesPageTakesOneFieldAndAsksBeforeSending()
{
    AreaPageRig<TfrmCodes> rig;
    QVERIFY(rig.open("tabCodes"));
    QVERIFY(rig.page->compareButton() && rig.page->compareButton()->isEnabled());
    QCOMPARE(rig.page->compareButton()->text(), u("Σύγκριση με τον πίνακα"));
    rig.sim().setArea(0x04, PlainCodesImage());
    rig.page->btnGetCodes->click();
    const TableSet before = rig.stored();

    // At the keypad: code 2 becomes 5678, code 3 goes to partition 1 at level 3.
    QByteArray keypad = PlainCodesImage();
    keypad.replace(3, 3, QByteArray::fromHex("5678FF"));
    keypad[293] = char(0x31);
    rig.sim().setArea(0x04, keypad);

    QString counts;
    QString countsAfterTake;
    QString warning;
    rig.front.answers = {Answer::No};  // the question before sending over the keypad's change
    rig.front.onCompare = [&](TFPanelCompare &dialog) {
        counts = dialog.lblCounts->text();
        warning = dialog.lblChangedOnPanel->text();
        keep(dialog, QStringLiteral("compare_codes.png"));
        QCOMPARE(dialog.lstCompare->topLevelItemCount(), 1);
        QVERIFY(dialog.lstCompare->topLevelItem(0)->text(0).startsWith(u("Προγραμματισμός κωδικών — διαφορές: 6 · ίδια: 870")));
        QTreeWidgetItem *code2 = fieldLine(dialog.lstCompare, u("Αριθμός κωδικού 2"), u("Κωδικός"));
        QVERIFY(code2);
        QCOMPARE(code2->text(2), QStringLiteral("••••"));
        QCOMPARE(code2->text(3), QStringLiteral("••••"));
        QTreeWidgetItem *part = fieldLine(dialog.lstCompare, u("Αριθμός κωδικού 3"), u("Τμήμα που ανήκει"));
        QVERIFY(part);
        QCOMPARE(part->text(2), QStringLiteral("0"));
        QCOMPARE(part->text(3), QStringLiteral("1"));
        part->setSelected(true);
        QVERIFY(dialog.btnTake->isEnabled());
        dialog.btnTake->click();
        countsAfterTake = dialog.lblCounts->text();
        QVERIFY(!fieldLine(dialog.lstCompare, u("Αριθμός κωδικού 3"), u("Τμήμα που ανήκει")));
        QVERIFY(fieldLine(dialog.lstCompare, u("Αριθμός κωδικού 3"), u("Επίπεδο κωδικού")));
        // Sending asks first, because the panel changed since the Get; No keeps the dialog open.
        dialog.btnSendAll->click();
        QCOMPARE(dialog.choice(), CompareChoice::Close);
        dialog.btnClose->click();
    };
    rig.main->showSheet(QStringLiteral("tabCodes"));
    keep(*rig.main, QStringLiteral("codes_page_compare.png"));
    rig.page->compareButton()->click();
    QCOMPARE(rig.front.compares, 1);
    QCOMPARE(counts, u("Διαφορές: 6 πεδία σε 1 περιοχές · ίδια: 870 · δεν υπάρχουν στο μοντέλο: 0"));
    QCOMPARE(countsAfterTake, u("Διαφορές: 5 πεδία σε 1 περιοχές · ίδια: 871 · δεν υπάρχουν στο μοντέλο: 0"));
    QVERIFY2(warning.startsWith(u("Προγραμματισμός κωδικών: Άλλαξε στον πίνακα μετά την τελευταία λήψη της ")),
             qPrintable(warning));
    QVERIFY(warning.endsWith(u("Μια αποστολή θα γράψει την εγγραφή πάνω σε αυτές τις αλλαγές.")));
    QCOMPARE(rig.front.questions.size(), 1);
    QVERIFY(rig.front.questions.first().startsWith(u("Σύγκριση με τον πίνακα|Ο πίνακας άλλαξε")));

    // Only code 3's partition changed in the record, inside the customer's open edit.
    QVERIFY(rig.fx.data().inTransaction(DatabaseId::Customer));
    const TableSet after = rig.stored();
    QCOMPARE(after.value("Codes").at(2).value("BELONG_PART").toInt(), 1);
    TableSet expected = before;
    expected["Codes"][2].insert(QStringLiteral("BELONG_PART"), after.value("Codes").at(2).value("BELONG_PART"));
    QCOMPARE(after, expected);
    // Nothing was sent: the panel keeps the keypad's codes.
    QCOMPARE(rig.sim().area(0x04), keypad);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.messages.value(0).text));
}

void TestComparePanelPage::accessPageSendsOnlyTheDifferingArea()
{
    PagePanelRig rig;
    QVERIFY(rig.open());
    InstallStationKeySettings({QString::fromLatin1(kTestTransportKey), QString::fromLatin1(kTestTransportIv)});
    auto *access = rig.page<TfrmDownload>("tabDownload");
    QVERIFY(access && access->btnCompareAll);
    QCOMPARE(access->btnCompareAll->text(), u("Σύγκριση όλων με τον πίνακα"));
    rig.sim().setArea(0x04, PlainCodesImage());
    rig.front.answers = {Answer::Yes};  // the wireless page's question inside the run
    access->btnGetAllClick(false);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.messages.value(0).text));

    QByteArray keypad = PlainCodesImage();
    keypad.replace(12, 3, QByteArray::fromHex("9999FF"));  // code 5
    rig.sim().setArea(0x04, keypad);
    const qsizetype requestsBefore = PanelRequests(rig.sim()).size();
    QString counts;
    QStringList areaLines;
    rig.front.answers = {Answer::Yes};  // send over the keypad's change
    rig.front.onCompare = [&](TFPanelCompare &dialog) {
        counts = dialog.lblCounts->text();
        for (int a = 0; a < dialog.lstCompare->topLevelItemCount(); ++a)
            areaLines << dialog.lstCompare->topLevelItem(a)->text(0);
        keep(dialog, QStringLiteral("compare_all.png"));
        dialog.btnSendDiffering->click();
    };
    access->btnCompareAll->click();
    QCOMPARE(rig.front.compares, 1);
    QVERIFY2(counts.startsWith(u("Διαφορές: 1 πεδία σε 1 περιοχές · ίδια: ")), qPrintable(areaLines.join('\n')));
    QVERIFY2(areaLines.contains(u("Προγραμματισμός κωδικών — διαφορές: 1 · ίδια: 875")), qPrintable(areaLines.join('\n')));
    // The zone descriptions are named apart from the zones, as Get all names them.
    QCOMPARE(areaLines.filter(u("Περιγραφές ζωνών — διαφορές: 0 · ")).size(), 1);

    // After the compare's reads, the codes' image alone was written; no memory range.
    const QStringList sent = PanelRequests(rig.sim()).mid(requestsBefore);
    QCOMPARE(areasWritten(sent), QList<int>{0x04});
    QCOMPARE(memoryWrites(sent), 0);
    QCOMPARE(rig.sim().area(0x04), PlainCodesImage());
    QVERIFY(access->memAllSummary->toPlainText().contains(u("Προγραμματισμός κωδικών")));
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.messages.value(0).text));
}

QTEST_MAIN(TestComparePanelPage)
#include "tst_compare_panel_page.moc"
