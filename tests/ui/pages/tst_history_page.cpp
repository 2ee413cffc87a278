// The panel's history page as an installer uses it: the codes read at two visits listed, the two
// compared field by field with the code masked, and the earlier state restored into the record
// (previewed, asked, inside the customer's transaction) and sent, which leaves the panel as it was.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/base/text.h"
#include "core/database/data_module.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/codes_page.h"
#include "ui/pages/history_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// The snapshot items of the list (children of the visits), in the order shown.
QList<QTreeWidgetItem *> snapshotItems(QTreeWidget *list)
{
    QList<QTreeWidgetItem *> items;
    for (int v = 0; v < list->topLevelItemCount(); ++v)
        for (int i = 0; i < list->topLevelItem(v)->childCount(); ++i)
            items << list->topLevelItem(v)->child(i);
    return items;
}

}  // namespace

class TestHistoryPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compareAndRestore();
};

void TestHistoryPage::compareAndRestore()
{
    PagePanelRig rig;
    QVERIFY(rig.open());
    auto *codes = rig.page<TfrmCodes>("tabCodes");
    auto *history = rig.page<TfrmHistory>("tabHistory");
    QVERIFY(codes && history);

    QByteArray first = rig.sim().area(0x04);
    first.replace(0, 3, QByteArray::fromHex("2580FF"));
    rig.sim().setArea(0x04, first);
    codes->btnGetCodes->click();
    QByteArray second = first;
    second.replace(12, 3, QByteArray::fromHex("9999FF"));  // code 5 changed at the keypad
    rig.sim().setArea(0x04, second);
    codes->btnGetCodes->click();

    history->refresh();
    const QList<QTreeWidgetItem *> items = snapshotItems(history->lstSnapshots);
    QCOMPARE(items.size(), 2);
    for (QTreeWidgetItem *item : items) {
        QCOMPARE(item->text(1), u("Προγραμματισμός κωδικών"));
        QCOMPARE(item->text(2), u("Λήψη"));
    }
    QVERIFY(!history->btnCompare->isEnabled());
    items.at(0)->setSelected(true);
    items.at(1)->setSelected(true);
    QVERIFY(history->btnCompare->isEnabled());
    QVERIFY(!history->btnRestore->isEnabled());
    history->btnCompare->click();
    QCOMPARE(history->lstDifferences->topLevelItemCount(), 1);
    const QTreeWidgetItem *change = history->lstDifferences->topLevelItem(0);
    QCOMPARE(change->text(0), u("Προγραμματισμός κωδικών"));
    QCOMPARE(change->text(1), u("Αριθμός κωδικού 5"));
    QCOMPARE(change->text(2), u("Κωδικός"));
    QCOMPARE(change->text(3), QStringLiteral("••••"));
    QCOMPARE(change->text(4), QStringLiteral("••••"));
    QVERIFY(history->lblSummary->text().startsWith(u("Διαφορές: 1, ίδια πεδία: ")));

    // Restore the first visit's codes: the preview, the question, then the rows in the open edit.
    history->lstSnapshots->clearSelection();
    items.at(0)->setSelected(true);
    QVERIFY(history->btnRestore->isEnabled());
    rig.front.answers = {Answer::Yes};
    history->btnRestore->click();
    QCOMPARE(rig.front.questions.size(), 1);
    QVERIFY(rig.front.questions.first().startsWith(TfrmHistory::restoreCaption() + u("|Θα αλλάξουν 1 πεδία")));
    QCOMPARE(history->lstDifferences->topLevelItemCount(), 1);
    QVERIFY(rig.fx.data().inTransaction(DatabaseId::Customer));
    QVERIFY(rig.stored().value("Codes").at(4).value("CODE").toString() != QStringLiteral("9999"));
    codes->btnSendCodes->click();
    QCOMPARE(rig.sim().area(0x04), first);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.messages.value(0).text));
}

QTEST_MAIN(TestHistoryPage)
#include "tst_history_page.moc"
