// The parameters page as a person uses it: the number boxes' ranges and what leaving them out of
// range says, the delay boxes enabled by their checks, the daylight box by the connected panel,
// the display message as the display shows it, and Get, Send and the factory restore from the
// page's buttons against the simulated panel.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/parameters_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Extends the panel rig with the parameters page and with reads and writes of the Parameters
// table. Every test here works on row 0 of that table only.
struct PageRig : PagePanelRig {
    TfrmParameters *page = nullptr;

    // The assignment inside the && makes a page that is not found fail the open, so every test can
    // rely on a non-null page after QVERIFY(rig.open()).
    bool open() { return PagePanelRig::open() && (page = PagePanelRig::page<TfrmParameters>("tabParameters")); }
    SchemaTableModel *table() { return fx.data().table(QStringLiteral("Parameters")); }
    // Reads row 0 by column name straight from the table, so the value is what was stored, not
    // what a control shows.
    QVariant stored(const char *column) { return table()->value(0, QLatin1String(column)); }
    // Writes row 0 directly in the table, bypassing the page's controls. Tests that need the
    // controls to follow call enterSheet afterwards, or rely on the control following the table.
    void store(const char *column, const QVariant &value) { table()->setValue(0, QLatin1String(column), value); }
};

}  // namespace

class TestParametersPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberBoxLeaveRules_data();
    void numberBoxLeaveRules();
    void delayBoxesFollowTheirChecks();
    void daylightBoxFollowsTheConnectedPanel_data();
    void daylightBoxFollowsTheConnectedPanel();
    void displayMessageAsTheDisplayShowsIt();
    void listsStoreTheirTexts();
    void getAndSendFromTheButtons();
    void factoryRestoreAsksFirst();
};

// Each number box: a value typed in range is stored; out of range (or nothing) the value it had
// comes back with the message of its range.
void TestParametersPage::numberBoxLeaveRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("message");  // empty: none
    QTest::addColumn<QString>("status");   // the status bar's line about what was refused; empty: none

    // The two range texts: the deactivate box takes 0 to 9, and both delay boxes take 1 to 99.
    const QString deactivate = QStringLiteral("Η τιμή πρέπει να είναι από 0 έως 9.");
    const QString delay = QStringLiteral("Η τιμή πρέπει να είναι από 1 έως 99.");
    QTest::newRow("deactivate 5") << "spnZoneDeactivateNumber" << "ZONE_DEACTIVATE_NUMBER" << "5" << 5 << "" << "";
    // An empty entry is refused. The stored 2 comes back, the range message is shown, and the
    // status line names the entry as "(κενό)".
    QTest::newRow("deactivate empty") << "spnZoneDeactivateNumber" << "ZONE_DEACTIVATE_NUMBER" << "" << 2 << deactivate
                                      << "Η τιμή «(κενό)» δεν έγινε δεκτή (από 0 έως 9)· έμεινε 2.";
    QTest::newRow("line delay 0") << "spnLineFaultDelay" << "LINE_FAULT_DELAY" << "0" << 10 << delay
                                  << "Η τιμή «0» δεν έγινε δεκτή (από 1 έως 99)· έμεινε 10.";
    // Typing 150 into a two-digit box: "15" is taken and the "0" is refused as a character. The
    // value becomes 15 with no message box, and only the status line names the refused "0".
    QTest::newRow("line delay 150 takes two digits") << "spnLineFaultDelay" << "LINE_FAULT_DELAY" << "150" << 15 << ""
                                                     << "Δεν έγινε δεκτό: «0». Η τιμή πρέπει να είναι από 1 έως 99.";
    QTest::newRow("line delay 99") << "spnLineFaultDelay" << "LINE_FAULT_DELAY" << "99" << 99 << "" << "";
    QTest::newRow("mains delay 00") << "spnMainsFaultDelay" << "MAINS_FAULT_DELAY" << "00" << 20 << delay
                                    << "Η τιμή «00» δεν έγινε δεκτή (από 1 έως 99)· έμεινε 20.";
    QTest::newRow("mains delay empty") << "spnMainsFaultDelay" << "MAINS_FAULT_DELAY" << "" << 20 << delay
                                       << "Η τιμή «(κενό)» δεν έγινε δεκτή (από 1 έως 99)· έμεινε 20.";
    QTest::newRow("mains delay 1") << "spnMainsFaultDelay" << "MAINS_FAULT_DELAY" << "1" << 1 << "" << "";
    // "4x": the 4 is kept and stored, and the letter is refused while typing. So only the status
    // line speaks and no message box appears.
    QTest::newRow("a letter") << "spnMainsFaultDelay" << "MAINS_FAULT_DELAY" << "4x" << 4 << ""
                              << "Δεν έγινε δεκτό: «x». Η τιμή πρέπει να είναι από 1 έως 99.";
}

void TestParametersPage::numberBoxLeaveRules()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, kept);
    QFETCH(QString, message);
    QFETCH(QString, status);
    // Each row starts from known values 2, 10 and 20 with both checks on. This makes every delay
    // box enabled, and a refused entry must bring back exactly these numbers.
    PageRig rig;
    QVERIFY(rig.open());
    rig.store("LINE_CHECK", true);
    rig.store("MAINS_CHECK", true);
    rig.store("ZONE_DEACTIVATE_NUMBER", 2);
    rig.store("LINE_FAULT_DELAY", 10);
    rig.store("MAINS_FAULT_DELAY", 20);
    auto *spin = rig.page->findChild<QSpinBox *>(box);
    QVERIFY(spin);
    QVERIFY(spin->isEnabled());

    // Retypes the row's text into the box. Everything after this checks what the box, the table,
    // the status bar and the message list hold as a result.
    RetypeSpin(spin, typed);
    // The range is in the box's hint; what was refused is named in the status bar.
    QCOMPARE(spin->toolTip(), QStringLiteral("Από %1 έως %2").arg(spin->minimum()).arg(spin->maximum()));
    // An empty status column means no refusal may be named. This is checked by the absence of the
    // word stem shared by the refusal lines, since the bar may hold other text.
    if (status.isEmpty())
        QVERIFY(!rig.main->stpInfo->text().contains(QStringLiteral("δεκτ")));
    else
        QCOMPARE(rig.main->stpInfo->text(), status);

    // Both the box and the stored column must hold the kept value, so a refused entry must never
    // reach the table.
    QCOMPARE(spin->value(), kept);
    QCOMPARE(rig.stored(qPrintable(column)).toInt(), kept);
    // The one message of the box's range, as an error, or none.
    QCOMPARE(rig.front.captions(), message.isEmpty() ? QStringList() : QStringList{QStringLiteral("Λάθος τιμή")});
    // Only rows with a message check its text and icon. The rows whose extra characters were
    // dropped while typing carry an empty message.
    if (!message.isEmpty()) {
        QCOMPARE(rig.front.messages[0].text, message);
        QCOMPARE(rig.front.messages[0].icon, MessageIcon::Error);
    }
}

// Starts with the line check off and the mains check on. It checks that each delay box and its
// label follow their check, both on entering the sheet and after a click.
void TestParametersPage::delayBoxesFollowTheirChecks()
{
    PageRig rig;
    QVERIFY(rig.open());
    TfrmParameters *p = rig.page;
    rig.store("LINE_CHECK", false);
    rig.store("MAINS_CHECK", true);
    // Needed because store() changed the table behind the page. enterSheet brings the checks and
    // enabled states into line with the stored values.
    p->enterSheet();
    QVERIFY(!p->spnLineFaultDelay->isEnabled());
    QVERIFY(!p->lblLineFaultDelay->isEnabled());
    QVERIFY(p->spnMainsFaultDelay->isEnabled());
    QVERIFY(p->lblMainsFaultDelay->isEnabled());

    // Each click flips its check: line goes on and mains goes off. The delay boxes, their labels
    // and the stored booleans must all follow.
    p->chkLineCheck->click();
    p->chkMainsCheck->click();
    QVERIFY(p->spnLineFaultDelay->isEnabled());
    QVERIFY(p->lblLineFaultDelay->isEnabled());
    QVERIFY(!p->spnMainsFaultDelay->isEnabled());
    QVERIFY(!p->lblMainsFaultDelay->isEnabled());
    QCOMPARE(rig.stored("LINE_CHECK").toBool(), true);
    QCOMPARE(rig.stored("MAINS_CHECK").toBool(), false);
}

// What a Kestra16, a Kestra32 / Tamrin and a Lumen show: the daylight box only where the panel has
// the byte; off line it stays as the last panel left it.
void TestParametersPage::daylightBoxFollowsTheConnectedPanel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("enabled");
    // Each model is given a pair of firmware values where that is its limit. For Kestra16, 0x69 is
    // off and 0x70 is on. For Kestra32, 0x21 is off and 0x22 is on. Lumen is on already at 0x01.
    QTest::newRow("Kestra16 6.9") << int(Kestra16Model) << 0x69 << false;
    QTest::newRow("Kestra16 7.0") << int(Kestra16Model) << 0x70 << true;
    QTest::newRow("Kestra32 2.1") << int(Kestra32Model) << 0x21 << false;
    QTest::newRow("Kestra32 2.2") << int(Kestra32Model) << 0x22 << true;
    QTest::newRow("Lumen 0.1") << int(LumenModel) << 0x01 << true;
}

void TestParametersPage::daylightBoxFollowsTheConnectedPanel()
{
    QFETCH(int, model);
    QFETCH(int, firmware);
    QFETCH(bool, enabled);
    PageRig rig;
    QVERIFY(rig.open());
    // Marks the link's panel as this model and firmware. enterSheet then sets the daylight box
    // from it.
    rig.panel.link.panel.identified(model, quint8(firmware));
    rig.page->enterSheet();
    QCOMPARE(rig.page->chkAutoDaylight->isEnabled(), enabled);

    // With the link marked not connected, a different model with firmware 0 is identified: Lumen
    // for the other rows, Kestra16 for the Lumen row. The box must keep the state the connected
    // panel left, so the page must ignore identification while off line.
    rig.panel.link.LinkConnected = false;
    rig.panel.link.panel.identified(model == LumenModel ? Kestra16Model : LumenModel, 0x00);
    rig.page->enterSheet();
    QCOMPARE(rig.page->chkAutoDaylight->isEnabled(), enabled);
}

void TestParametersPage::displayMessageAsTheDisplayShowsIt()
{
    PageRig rig;
    QVERIFY(rig.open());
    QLineEdit *box = rig.page->edtDisplayMessage;
    // Lowercase Greek becomes uppercase and the euro sign is dropped, which gives "ΚΑΛΗ ΜΕΡΑ 5",
    // 11 characters. Of "abcdefghij" only five more fit, ABCDE, which reaches the 16-character
    // limit.
    box->clear();
    TypeText(box, QStringLiteral("καλή μέρα €5"));  // the euro sign is no display character
    QCOMPARE(box->text(), QStringLiteral("ΚΑΛΗ ΜΕΡΑ 5"));
    TypeText(box, QStringLiteral("abcdefghij"));
    QCOMPARE(box->text(), QStringLiteral("ΚΑΛΗ ΜΕΡΑ 5ABCDE"));  // 16 at most
    // Typing alone does not store anything: the column still holds its earlier text until the box
    // is left.
    QCOMPARE(rig.stored("DISPLAY_MESSAGE").toString(), QStringLiteral("NORVA TECHNOLOGY"));
    QCOMPARE(box->palette().color(QPalette::Base), QColor(0x5B, 0xAA, 0x04));
    // The box is left and editingFinished is emitted. Only after that must the column hold the
    // typed text.
    LeaveBox(box);
    Q_EMIT box->editingFinished();
    QCOMPARE(rig.stored("DISPLAY_MESSAGE").toString(), QStringLiteral("ΚΑΛΗ ΜΕΡΑ 5ABCDE"));
}

void TestParametersPage::listsStoreTheirTexts()
{
    PageRig rig;
    QVERIFY(rig.open());
    TfrmParameters *p = rig.page;
    // The list texts are checked by index, since the table stores the chosen item's text rather
    // than its index.
    QCOMPARE(p->cmbDeviceType->count(), 4);
    QCOMPARE(p->cmbArmOpenZonesAction->itemText(3), QStringLiteral("FORCE ARM"));
    QCOMPARE(p->cmbDialMode->itemText(0), QStringLiteral("ΠΑΛΜΙΚΟΣ"));
    QCOMPARE(p->cmbLineAlarmType->itemText(1), QStringLiteral("ΒΟΜΒΗΤΗΣ + ΣΕΙΡΗΝΑ"));
    QCOMPARE(p->cmbAlarmType->itemText(1), QStringLiteral("ΔΙΑΚΟΠΤΟΜΕΝΟΣ"));
    p->cmbArmOpenZonesAction->setCurrentIndex(2);
    // Choosing index 2 stores that item's full text in the column.
    QCOMPARE(rig.stored("ARM_OPEN_ZONES_ACTION").toString(), QStringLiteral("ΟΠΛΙΣΗ - BYPASS ΗΧΗΡΟ"));
    rig.store("DIAL_MODE", QStringLiteral("?"));  // none of the list's: nothing selected
    // No enterSheet call comes between the store and this check, so the list must follow the table
    // change by itself.
    QCOMPARE(p->cmbDialMode->currentIndex(), -1);
}

// Get fills every control from the panel; a Send from the buttons writes what the page shows,
// the message still being typed included.
void TestParametersPage::getAndSendFromTheButtons()
{
    PageRig rig;
    QVERIFY(rig.open());
    sim::SimPanel &panel = rig.panel.panel();
    // Identifies a Kestra32 at 0x70 before the Get, which makes the daylight box apply. The areas
    // and single memory bytes below are the panel's contents that the Get must show.
    rig.panel.link.panel.identified(Kestra32Model, 0x70);
    panel.setArea(0x01, QByteArray::fromHex("7A07050F63000000000000") + QByteArray("HI").leftJustified(16, ' '));
    panel.setArea(0x0B, QByteArray::fromHex("02"));
    panel.setMemory(0x0009, QByteArray::fromHex("00"));
    panel.setMemory(0x07CB, QByteArray::fromHex("80"));
    TfrmParameters *p = rig.page;
    p->btnGetParameters->click();
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(p->cmbDeviceType->currentText(), QStringLiteral("ΣΕΙΡΗΝΑ + ΤΗΛΕΦΩΝΗΤΗΣ"));
    QCOMPARE(p->cmbArmOpenZonesAction->currentText(), QStringLiteral("FORCE ARM"));
    QCOMPARE(p->spnZoneDeactivateNumber->value(), 7);
    QVERIFY(p->chkAutoHome->isChecked());
    QVERIFY(!p->chkWaitDialTone->isChecked());
    QVERIFY(p->chkMainsCheck->isChecked());
    QCOMPARE(p->spnMainsFaultDelay->value(), 15);
    QVERIFY(p->spnMainsFaultDelay->isEnabled());
    QCOMPARE(p->spnLineFaultDelay->value(), 99);
    QVERIFY(!p->chkAutoDaylight->isChecked());
    QVERIFY(!p->chkBellPart1->isChecked());
    QVERIFY(p->chkBellPart2->isChecked());
    // The 16-character display text comes back with its trailing spaces kept.
    QCOMPARE(p->edtDisplayMessage->text(), QStringLiteral("ΗΙ              "));
    // A Get leaves the customer transaction open, so its values are not yet committed.
    QVERIFY(rig.fx.session().customerTransactionActive());

    // Three changes: two check clicks and a display text set without leaving the box. The Send
    // must write all three, including the text still being typed.
    p->chkBellPart1->click();
    p->chkAutoDaylight->click();
    p->edtDisplayMessage->setText(QStringLiteral("ΨΩ"));  // typed, not yet left
    p->btnSendParameters->click();
    QVERIFY(rig.front.messages.isEmpty());
    // The first eleven bytes of area 0x01 stay as read. Only the message part changes, padded with
    // spaces to 16.
    QCOMPARE(panel.area(0x01), QByteArray::fromHex("7A07050F63000000000000") + QByteArray::fromHex("0702").leftJustified(16, ' '));
    // Area 0x0B and the single bytes at 0x0009 and 0x07CB each differ from what the Get read,
    // following the two clicks.
    QCOMPARE(panel.area(0x0B), QByteArray::fromHex("03"));
    QCOMPARE(panel.memory(0x0009, 1), QByteArray::fromHex("01"));
    QCOMPARE(panel.memory(0x07CB, 1), QByteArray::fromHex("82"));
    // The main progress bar is back at 0 once the send ends.
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
}

void TestParametersPage::factoryRestoreAsksFirst()
{
    PageRig rig;
    QVERIFY(rig.open());
    const QVariant message = rig.stored("DISPLAY_MESSAGE");
    // The first question is cancelled and the second is accepted. Only the second click may reach
    // the panel.
    rig.front.answers = {Answer::Cancel, Answer::Ok};
    rig.page->btnRestoreSettings->click();
    // The simulated panel counts factory restores, so a cancelled question must leave the count at
    // 0.
    QCOMPARE(rig.panel.panel().counters().factoryRestores, 0);
    rig.page->btnRestoreSettings->click();
    QCOMPARE(rig.panel.panel().counters().factoryRestores, 1);
    QCOMPARE(rig.front.questions.size(), 2);
    QCOMPARE(rig.stored("DISPLAY_MESSAGE"), message);  // the database does not change
    QVERIFY(rig.front.messages.isEmpty());
}

QTEST_MAIN(TestParametersPage)
#include "tst_parameters_page.moc"
