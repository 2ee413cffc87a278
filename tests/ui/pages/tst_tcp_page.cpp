// The TCP/IP module page as a user works with it: the key boxes' leave rules, the periodic test
// boxes, the Get and Send buttons against the simulated panel, and the Send refused while the
// transport settings are not filled in.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "core/areas/tcp_module.h"
#include "core/database/transport_settings.h"
#include "core/base/text.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/tcp_page.h"
#include "ui/shell/main_window.h"
#include "ui/shell/transport_key_dialog.h"
#include "support/database_fixture.h"

using namespace delvo;
using namespace delvo::test;

namespace {

struct PageRig : AreaPageRig<TfrmTCPIP> {
    // Installs the transport settings before opening the page, so a Send made without further
    // setup finds them; the result is whatever the rig's own open reports.
    bool open()
    {
        // This installation's transport key and vector: those of the published CBC example.
        InstallStationKeySettings({QString::fromLatin1(kTestTransportKey), QString::fromLatin1(kTestTransportIv)});
        return AreaPageRig::open("tabTCPIP");
    }
    // Types text into a box and leaves it, as a person does.
    void typeAndLeave(QLineEdit *box, const QString &text)
    {
        // The main window is shown first, since Qt gives keyboard focus to a hidden widget only
        // once it is shown.
        main->show();
        box->setFocus(Qt::OtherFocusReason);
        // The focus events are delivered directly and synchronously, so the page's enter and leave
        // handling has run by the time this returns, whatever the window system does with real
        // focus.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(box, &in);
        // The text changes between entering and leaving, as a typed value would, so the leave rule
        // judges the new text against what the box held.
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }
};

// kKey is a 32-digit key as a user types it into a station key box; a Get that finds kKeyCipher in
// a station's key bytes shows kKey, as getAndSendThroughTheButtons checks.
const QString kKey = QStringLiteral("6BC1BEE22E409F96E93D7E117393172A");
const QByteArray kKeyCipher = QByteArray::fromHex("7649ABAC8119B246CEE98E9B12E9197D");

}  // namespace

// Each slot builds its own PageRig, and open() installs the test transport settings again, so
// every test starts from that pair whatever the one before changed.
class TestTcpPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyLeaveRules_data();
    void keyLeaveRules();
    void testIntervalBoxesTakeTurns();
    void getAndSendThroughTheButtons();
    void sendWithoutTransportKeyNamesTheSetting();
    void transportKeyDialog();
    void transportKeyFromTheMenu();
};

void TestTcpPage::keyLeaveRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");  // empty: none
    QTest::newRow("32 digits taken") << kKey << kKey << "";
    // A key one digit short is refused: the box goes back to the 32 zeros it held, the table keeps
    // them, and one error message appears.
    QTest::newRow("31 digits") << kKey.left(31) << QString(32, QLatin1Char('0'))
                               << u("Το πλήθος των ψηφίων του κλειδιού κρυπτογράφησης πρέπει να είναι 32 (hex).");
    // An emptied box is refused the same way but with its own message, so a key can never be
    // cleared from the page.
    QTest::newRow("cleared") << "" << QString(32, QLatin1Char('0'))
                             << u("Δεν μπορείτε να διαγράψετε το κλειδί κρυπτογράφησης.");
}

void TestTcpPage::keyLeaveRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    PageRig rig;
    QVERIFY(rig.open());
    // station[1] is the second station, whose key is stored in STATION2_ENCRYPTION_KEY.
    QLineEdit *key = rig.page->station[1].edtKey;
    QCOMPARE(key->echoMode(), QLineEdit::Password);
    QCOMPARE(key->text(), QString(32, QLatin1Char('0')));  // a new customer's key
    rig.typeAndLeave(key, typed);
    QCOMPARE(key->text(), kept);
    // The table holds what the box kept, so a refused entry never reaches the stored row.
    QCOMPARE(rig.row("Tcp").value("STATION2_ENCRYPTION_KEY").toString(), kept);
    // No message when the key is taken, exactly one when it is refused.
    QCOMPARE(rig.front.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(rig.front.messages.first().caption, u("Σφάλμα κλειδιού κρυπτογράφησης"));
        QCOMPARE(rig.front.messages.first().text, message);
    }
}

void TestTcpPage::testIntervalBoxesTakeTurns()
{
    PageRig rig;
    QVERIFY(rig.open());
    TfrmTCPIP::Station &st = rig.page->station[0];
    // On open the minutes box is the one in use and the hours box is off.
    QVERIFY(st.spnTestMinutes->isEnabled());
    QVERIFY(!st.spnTestHours->isEnabled());
    // Setting minutes to 0 hands the test period over to hours, disabling the minutes box and its
    // label and enabling the hours pair.
    st.spnTestMinutes->setValue(0);
    QVERIFY(!st.spnTestMinutes->isEnabled() && !st.lblTestMinutes->isEnabled());
    QVERIFY(st.spnTestHours->isEnabled() && st.lblTestHours->isEnabled());
    st.spnTestHours->setValue(3);
    // Going back to 0 hours hands the period back to minutes, and that 0 is what
    // STATION1_TEST_HOURS then holds.
    st.spnTestHours->setValue(0);
    QVERIFY(st.spnTestMinutes->isEnabled());
    QVERIFY(!st.spnTestHours->isEnabled());
    QCOMPARE(rig.row("Tcp").value("STATION1_TEST_HOURS").toInt(), 0);
}

void TestTcpPage::getAndSendThroughTheButtons()
{
    PageRig rig;
    QVERIFY(rig.open());
    // The 246-byte area the page reads and writes, zero except for the fields the checks below
    // look at: an address, the three bytes at 32, a password and the two key fields.
    QByteArray image(246, '\0');
    image.replace(0, 12, "192.168.1.10");
    image.replace(32, 3, QByteArray::fromHex("01F60B"));
    image.replace(190, 7, "S1mPass");
    image.replace(214, 16, kKeyCipher);
    image.replace(230, 16, kKeyCipher);
    rig.panel.panel().setMemory(0x1580, image);
    // The Get fills the page's boxes from the area with no message; the port box shows 502, which
    // is 0x01F6 taken high byte first.
    rig.page->btnGetTCPClick();
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.page->station[0].address[0].edtIP->text(), QStringLiteral("192.168.1.10"));
    QCOMPARE(rig.page->station[0].address[0].edtPort->text(), QStringLiteral("502"));
    QVERIFY(rig.page->station[0].address[0].chkEncryption->isChecked());
    QCOMPARE(rig.page->station[0].edtKey->text(), kKey);
    QCOMPARE(rig.page->edtPassword->text(), QStringLiteral("S1mPass"));
    QCOMPARE(rig.page->edtPassword->echoMode(), QLineEdit::Password);

    // A port typed and not yet left goes out as shown.
    rig.page->station[0].address[0].edtPort->setText(QStringLiteral("9000"));
    // The panel's area is cleared first, so the comparison below proves the Send wrote every byte
    // rather than leaving the Get's image in place.
    rig.panel.panel().setMemory(0x1580, QByteArray(246, '\0'));
    rig.page->btnSendTCP->click();
    QVERIFY(rig.front.messages.isEmpty());
    QByteArray expected = image;
    // Only the port changes: 9000 is 0x2328, written high byte first into bytes 32-33, and every
    // other field of the Get's image goes back unchanged.
    expected.replace(32, 2, QByteArray::fromHex("2328"));
    QCOMPARE(rig.panel.panel().memory(0x1580, 246).toHex(), expected.toHex());
}

void TestTcpPage::sendWithoutTransportKeyNamesTheSetting()
{
    PageRig rig;
    QVERIFY(rig.open());
    // The settings are emptied after open, so the page exists but a Send finds no transport key.
    InstallStationKeySettings({});
    const int requests = rig.panel.panel().counters().requests;
    rig.page->btnSendTCP->click();
    // The request count is unchanged, so the refused Send put nothing on the link.
    QCOMPARE(rig.panel.panel().counters().requests, requests);
    QCOMPARE(rig.front.messages.size(), 1);
    // One message, under the shared missing-settings caption, naming the TransportKey setting.
    QCOMPARE(rig.front.messages.first().caption, TransportSettingsMissingCaption());
    QVERIFY(rig.front.messages.first().text.contains(QStringLiteral("TransportKey")));
    QVERIFY(rig.page->btnSendTCP->isEnabled());  // the commands are back
}

void TestTcpPage::transportKeyDialog()
{
    PageRig rig;
    QVERIFY(rig.open());
    // Only the installed settings are emptied; the stored pair in the database stays, as the
    // dialog's check value below shows.
    InstallStationKeySettings({});
    // Entering the sheet again refreshes the label from the now empty installed settings.
    rig.page->enterSheet();
    QVERIFY(rig.page->lblTransportKey->text().contains(u("Δεν έχει οριστεί το κλειδί μεταφοράς")));

    // The dialog reads the stored pair from the fixture's database.
    TFTransportKey dialog(&rig.fx.data(), rig.main);
    // The stored pair (the test installation's, typed into the file by hand) shows only as its
    // check value; the boxes stay empty.
    QCOMPARE(dialog.lblStoredCheckValue->text(), u("τιμή ελέγχου 50FE67"));
    QVERIFY(dialog.edtTransportKey->text().isEmpty() && dialog.edtTransportIV->text().isEmpty());
    QCOMPARE(dialog.edtTransportKey->echoMode(), QLineEdit::Password);
    QVERIFY(dialog.lblFormatRule->text().contains(u("από 1 έως 32 δεκαεξαδικά ψηφία")));
    // Letters go in as capitals, other characters not at all.
    QTest::keyClicks(dialog.edtTransportKey, QStringLiteral("a-bx c"));
    QCOMPARE(dialog.edtTransportKey->text(), QStringLiteral("ABC"));
    // With a key but no vector the typed pair has no check value yet.
    QCOMPARE(dialog.lblTypedCheckValue->text(), u("δεν έχουν οριστεί"));
    // A vector missing: its box is named, nothing is stored.
    QVERIFY(!dialog.btnOKClick());
    QCOMPARE(rig.front.aboutBoxes.size(), 1);
    QCOMPARE(rig.front.aboutBoxes.first(), dialog.edtTransportIV);
    QVERIFY(rig.front.messages.first().text.contains(u("διάνυσμα")));
    // The refused OK leaves the stored pair as it was.
    QCOMPARE(StationKeyCheckValue(StoredTransportSettings(rig.fx.data())), QStringLiteral("50FE67"));
    // One vector digit completes the pair, and the typed check value appears at once.
    QTest::keyClicks(dialog.edtTransportIV, QStringLiteral("1"));
    QCOMPARE(dialog.lblTypedCheckValue->text(), u("τιμή ελέγχου 6754F8"));
    // Accepting both stores the pair and installs it for use, with no reopening of the page.
    QVERIFY(dialog.btnOKClick());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Stored and in use at once; the page says it is set, by its check value.
    QCOMPARE(InstalledStationKeySettings().transportKey, QStringLiteral("ABC"));
    QCOMPARE(InstalledStationKeySettings().initVector, QStringLiteral("1"));
    QCOMPARE(StationKeyCheckValue(StoredTransportSettings(rig.fx.data())), QStringLiteral("6754F8"));
    // On re-entry the page's label shows the new pair's check value.
    rig.page->enterSheet();
    QVERIFY(rig.page->lblTransportKey->text().contains(QStringLiteral("6754F8")));
    // Still only the single message from the refused OK.
    QCOMPARE(rig.front.messages.size(), 1);
    // Now a Send goes out.
    const int requests = rig.panel.panel().counters().requests;
    // With the pair installed the Send reaches the panel and adds no message.
    rig.page->btnSendTCP->click();
    QVERIFY(rig.panel.panel().counters().requests > requests);
    QCOMPARE(rig.front.messages.size(), 1);
}

void TestTcpPage::transportKeyFromTheMenu()
{
    PageRig rig;
    QVERIFY(rig.open());
    // The action is looked up by name and must sit in the communication menu.
    QAction *action = rig.main->command(QStringLiteral("actTransportKey"));
    QVERIFY(action);
    QVERIFY(rig.main->menu(QStringLiteral("mnuCommunication"))->actions().contains(action));
    // The menu entry and the page's button open the same dialog.
    for (const std::function<void()> &open : QList<std::function<void()>>{[action] { action->trigger(); },
                                                                         [&rig] { rig.page->btnTransportKey->click(); }}) {
        QString title;
        // Queued before the dialog opens, so it runs while the dialog is up: it records the
        // visible dialog's title and cancels it; if none is found the title stays empty and the
        // comparison fails.
        QTimer::singleShot(0, [&title] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TFTransportKey *>(window); dialog && dialog->isVisible()) {
                    title = dialog->windowTitle();
                    dialog->btnCancel->click();
                }
        });
        open();
        QCOMPARE(title, TransportKeyDialogName());
    }
    // Cancelled: the stored pair is as it was.
    QCOMPARE(StationKeyCheckValue(StoredTransportSettings(rig.fx.data())), QStringLiteral("50FE67"));
}

QTEST_MAIN(TestTcpPage)
#include "tst_tcp_page.moc"
