// The phones page as a user works with it: the digit and comma rules of the boxes, the length
// with slow dialling and its message, and the Get and Send buttons against the simulated panel.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/base/text.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/phones_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

using Rig = AreaPageRig<TfrmPhones>;

const QString kSlowMessage = u("Όταν έχετε επιλέξει αργή επιλογή ο μέγιστος αριθμός χαρακτήρων του τηλεφώνου είναι 17.");

}  // namespace

class TestPhonesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxesInOrder();
    void typingRules_data();
    void typingRules();
    void slowDiallingLength();
    void getAndSendFromTheButtons();
};

void TestPhonesPage::boxesInOrder()
{
    Rig rig;
    QVERIFY(rig.open("tabPhones"));
    // The page has thirteen number boxes, each paired with the slow-dialling check box at the same
    // index. The other tests rely on that pairing: index 4 is stored as CHANNEL_B_PHONE_2 and
    // index 12 as CALLBACK_PHONE.
    QCOMPARE(rig.page->phoneBoxes.size(), 13);
    QCOMPARE(rig.page->slowBoxes.size(), 13);
    QStringList captions;
    for (QGroupBox *group : rig.page->groups)
        captions.append(group->title());
    // The five group titles must appear in exactly this order, so moving a group on the page
    // breaks this comparison.
    QCOMPARE(captions, QStringList({u("Τηλέφωνα τηλεφωνητή - 1ο κανάλι"), u("Τηλέφωνα τηλεφωνητή - 2ο κανάλι"),
                                    u("Τηλέφωνα Α' κεντρικού σταθμού"), u("Τηλέφωνα Β' κεντρικού σταθμού"),
                                    u("Τηλέφωνο callback")}));
    QCOMPARE(rig.page->slowBoxes[12]->text(), u("Αργή επιλογή"));
    // Eighteen is the limit without slow dialling; the slow-dialling test shows it dropping to 17.
    QCOMPARE(rig.page->phoneBoxes[0]->maxLength(), 18);
}

// Keys typed into an empty box, or text put in as a paste does.
void TestPhonesPage::typingRules_data()
{
    QTest::addColumn<QString>("typed");
    // When this is true the whole text goes in through one insert call, as a paste does, instead
    // of key by key.
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("status");  // the status bar's line about what was refused; empty: none
    const QString allowed = u("Επιτρέπονται τα ψηφία 0-9 και ένα κόμμα (όχι πρώτο). Έως 18 χαρακτήρες, 17 με αργή επιλογή.");
    const QString emptied = u("Το τηλέφωνο «%1» δεν έγινε δεκτό και το κουτί άδειασε. "
                              "Επιτρέπονται τα ψηφία 0-9 και ένα κόμμα (όχι πρώτο).");
    QTest::newRow("digits and a comma") << "21,05" << false << "21,05" << "";
    // A refused key leaves the rest of the typing intact: ",210" shows "210", and the status names
    // only the comma.
    QTest::newRow("comma first is ignored") << ",210" << false << "210" << QString(u("Δεν έγινε δεκτό: «,». ") + allowed);
    QTest::newRow("second comma is ignored") << "2,1,0" << false << "2,10" << QString(u("Δεν έγινε δεκτό: «,». ") + allowed);
    // Both "a" and "-" are dropped, but the status line quotes only the later one, "-".
    QTest::newRow("letters are ignored") << "2a1-0" << false << "210" << QString(u("Δεν έγινε δεκτό: «-». ") + allowed);
    // The nineteenth key, "9", would exceed the 18-character limit, so it is the one refused.
    QTest::newRow("19 digits keep 18") << "1234567890123456789" << false << "123456789012345678"
                                       << QString(u("Δεν έγινε δεκτό: «9». ") + allowed);
    // A paste is not filtered like typing: any bad character empties the box, and the whole pasted
    // text is quoted in the status.
    QTest::newRow("pasted letter empties") << "21x0" << true << "" << emptied.arg("21x0");
    QTest::newRow("pasted two commas empty") << "2,1,0" << true << "" << emptied.arg("2,1,0");
    QTest::newRow("pasted comma first empties") << ",21" << true << "" << emptied.arg(",21");
    QTest::newRow("pasted number stays") << "210,5" << true << "210,5" << "";
}

void TestPhonesPage::typingRules()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    Rig rig;
    QVERIFY(rig.open("tabPhones"));
    QLineEdit *box = rig.page->phoneBoxes[4];
    if (pasted)
        box->insert(typed);
    else
        QTest::keyClicks(box, typed);
    QTEST(box->text(), "shown");
    QFETCH(QString, status);
    // With no refusal expected, the test only checks that the refusal word is absent, since the
    // status bar may hold other text.
    if (status.isEmpty())
        QVERIFY(!rig.main->stpInfo->text().contains(u("δεκτό")));
    else
        QCOMPARE(rig.main->stpInfo->text(), status);
    // The tooltip states the length rule in every row, whatever was typed.
    QVERIFY(box->toolTip().contains(u("Έως 18 χαρακτήρες")));
    // Posted when the box is left.
    Q_EMIT box->editingFinished();
    // The stored row takes exactly what the box shows, including the empty value left by a refused
    // paste.
    QTEST(rig.stored().value("Phones").value(0).value("CHANNEL_B_PHONE_2").toString(), "shown");
}

void TestPhonesPage::slowDiallingLength()
{
    Rig rig;
    QVERIFY(rig.open("tabPhones"));
    QLineEdit *box = rig.page->phoneBoxes[12];
    // Eighteen digits fill the box to its normal limit before slow dialling is switched on.
    QTest::keyClicks(box, QStringLiteral("123456789012345678"));
    Q_EMIT box->editingFinished();
    QCOMPARE(box->text().size(), 18);
    // Checking slow dialling cuts the 18 characters to 17, lowers the limit and reports once. The
    // cut number and the flag are stored straight away.
    rig.page->slowBoxes[12]->click();
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, u("Σφάλμα"));
    QCOMPARE(rig.front.messages[0].text, kSlowMessage);
    QCOMPARE(box->text(), QStringLiteral("12345678901234567"));
    QCOMPARE(box->maxLength(), 17);
    const Row stored = rig.stored().value("Phones").value(0);
    QCOMPARE(stored.value("CALLBACK_PHONE").toString(), QStringLiteral("12345678901234567"));
    QCOMPARE(stored.value("CALLBACK_SLOW").toBool(), true);
    // Another box's click goes through every number again: nothing more to cut.
    rig.page->slowBoxes[0]->click();
    QCOMPARE(rig.front.messages.size(), 1);
    // Unchecking slow dialling gives the box back its 18-character limit.
    rig.page->slowBoxes[12]->click();
    QCOMPARE(box->maxLength(), 18);
}

void TestPhonesPage::getAndSendFromTheButtons()
{
    Rig rig;
    QVERIFY(rig.open("tabPhones"));
    // The 117-byte area holds thirteen 9-byte slots, one per box, so box index times 9 gives the
    // slot's offset: 1 → 9, 6 → 54, 12 → 108.
    QByteArray image(117, char(0xFF));
    image.replace(9, 9, QByteArray::fromHex("A210FFFFFFFFFFFFFF"));     // channel A 2: slow 210
    image.replace(108, 9, QByteArray::fromHex("2B10FFFFFFFFFFFFFF"));    // call-back 2,10
    rig.sim().setArea(0x06, image);
    rig.page->btnGetPhones->click();
    // A successful Get raises no message box.
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.page->phoneBoxes[1]->text(), QStringLiteral("210"));
    QVERIFY(rig.page->slowBoxes[1]->isChecked());
    QCOMPARE(rig.page->phoneBoxes[12]->text(), QStringLiteral("2,10"));
    QVERIFY(!rig.page->slowBoxes[12]->isChecked());

    // A number still being typed is sent as shown.
    QTest::keyClicks(rig.page->phoneBoxes[6], QStringLiteral("6944"));
    rig.page->btnSendPhones->click();
    QVERIFY(rig.front.messages.isEmpty());
    // The expected area is the image that was read in with only box 6's slot changed, so the
    // values from the Get go back unchanged.
    QByteArray sent = image;
    sent.replace(54, 9, QByteArray::fromHex("6944FFFFFFFFFFFFFF"));
    // Comparing space-separated hex makes a mismatch readable byte by byte in the failure output.
    QCOMPARE(rig.sim().area(0x06).toHex(' '), sent.toHex(' '));
}

// QTEST_MAIN builds the application object the widgets need and runs each private slot in
// declaration order.
QTEST_MAIN(TestPhonesPage)
#include "tst_phones_page.moc"
