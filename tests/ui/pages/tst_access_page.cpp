// The access page's boxes as a person edits them: the keys a code box takes, the rules when a box
// is left (the code put back with its message, the silent call-back rule, the rings question), the
// masking, and what the connection manager reads from the page.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "ui/pages/access_page.h"
#include "support/page_panel_rig.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Opens the access page through the shared page rig and aborts the run if it cannot, since every
// case needs it. value reads row 0 of the Downloading table. store writes that row and then calls
// loadFields, so the boxes show the new value before a case compares box text against it.
struct Rig : AreaPageRig<TfrmDownload> {
    Rig()
    {
        if (!open("tabDownload"))
            qFatal("no access page");
    }

    QVariant value(const QString &column) { return fx.data().table(QStringLiteral("Downloading"))->value(0, column); }
    void store(const QString &column, const QVariant &value)
    {
        fx.data().table(QStringLiteral("Downloading"))->setValue(0, column, value);
        page->loadFields();
    }
};

}  // namespace

class TestDownloadPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeBoxLeaveRules_data();
    void codeBoxLeaveRules();
    void codeBoxTakesHexDigitsInUpperCase();
    void codeBoxEditingKeysWorkAndEnteringSelectsTheCode();
    void ringsQuestion_data();
    void ringsQuestion();
    void codesMaskedUntilShown();
    void connectionManagerReadsTheBoxesAsShown();
    void aCodeTypedButNotLeftSurvivesARestart();
};

// Each row names a box and its column, what is typed and what the box and table hold after
// leaving. It also gives the expected error caption and text, empty when no message is expected.
// The panel and access codes must have four characters, and a shorter or empty one is put back
// from the table with an error. The call-back code may be empty or four characters, and any other
// length is put back silently.
void TestDownloadPage::codeBoxLeaveRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");  // box and row after leaving
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    const QString panelCaption = QStringLiteral("Σφάλμα κωδικού πίνακα");
    const QString panelText = QStringLiteral("Ο κωδικός πίνακα πρέπει να περιέχει 4 ψηφία.");
    const QString accessCaption = QStringLiteral("Σφάλμα κωδικού πρόσβασης");
    const QString accessText = QStringLiteral("Ο κωδικός πρόσβασης πρέπει να περιέχει 4 ψηφία.");
    QTest::newRow("panel code of four") << "edtPanelCode" << "DEVICE_CODE" << "A1B2" << "A1B2" << "" << "";
    QTest::newRow("panel code of two") << "edtPanelCode" << "DEVICE_CODE" << "12" << "1111" << panelCaption << panelText;
    QTest::newRow("panel code empty") << "edtPanelCode" << "DEVICE_CODE" << "" << "1111" << panelCaption << panelText;
    QTest::newRow("access code of three") << "edtPanelAccessCode" << "ACCESS_CODE" << "123" << "2222" << accessCaption
                                          << accessText;
    QTest::newRow("access code of four") << "edtPanelAccessCode" << "ACCESS_CODE" << "FFFF" << "FFFF" << "" << "";
    // The call-back code may be empty; a part of one goes back without a word.
    QTest::newRow("call-back of two") << "edtCallbackBypassCode" << "CALLBACK_CODE" << "56" << "3333" << "" << "";
    QTest::newRow("call-back empty") << "edtCallbackBypassCode" << "CALLBACK_CODE" << "" << "" << "" << "";
    QTest::newRow("call-back of four") << "edtCallbackBypassCode" << "CALLBACK_CODE" << "0007" << "0007" << "" << "";
}

// The three stored codes differ, so the value put back shows which column it came from. EnterBox
// and LeaveBox move the focus in and out, so the page's leave rules run as they would for a
// person.
void TestDownloadPage::codeBoxLeaveRules()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    Rig rig;
    rig.store(QStringLiteral("DEVICE_CODE"), QStringLiteral("1111"));
    rig.store(QStringLiteral("ACCESS_CODE"), QStringLiteral("2222"));
    rig.store(QStringLiteral("CALLBACK_CODE"), QStringLiteral("3333"));
    auto *edit = rig.page->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    EnterBox(edit);
    edit->clear();
    QTest::keyClicks(edit, typed);
    LeaveBox(edit);

    QCOMPARE(edit->text(), kept);
    // A valid code is written to the table on leaving. An invalid one leaves the stored value, so
    // the box and the table agree either way.
    QCOMPARE(rig.value(column).toString(), kept);
    if (caption.isEmpty()) {
        QVERIFY(rig.front.messages.isEmpty());
    } else {
        QCOMPARE(rig.front.messages.size(), 1);
        QCOMPARE(rig.front.messages[0].caption, caption);
        QCOMPARE(rig.front.messages[0].text, text);
        QCOMPARE(rig.front.messages[0].icon, MessageIcon::Error);
    }
}

// Only hexadecimal digits get through, lowercase is raised and four is the limit. "g1 -a" loses g,
// the space and '-', giving "1A". Backspace leaves "1", then "bcdef" gives "1BCD", and e and f are
// dropped by the limit. With the box full, Ctrl+V adds nothing.
void TestDownloadPage::codeBoxTakesHexDigitsInUpperCase()
{
    Rig rig;
    QLineEdit *box = rig.page->edtPanelAccessCode;
    box->clear();
    QTest::keyClicks(box, QStringLiteral("g1 -a"));
    QCOMPARE(box->text(), QStringLiteral("1A"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QStringLiteral("bcdef"));  // at most four
    QCOMPARE(box->text(), QStringLiteral("1BCD"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("1BCD"));
    // Text put in another way (the context menu's paste) keeps to the same digits.
    box->clear();
    // insert() with a disallowed character is rejected whole rather than filtered, so "zz12"
    // leaves the box empty.
    box->insert(QStringLiteral("zz12"));
    QCOMPARE(box->text(), QString());
}

// The window is shown and made active because the mouse click, the focus and the clipboard keys
// below need a real active window.
void TestDownloadPage::codeBoxEditingKeysWorkAndEnteringSelectsTheCode()
{
    Rig rig;
    rig.main->show();
    QApplication::setActiveWindow(rig.main);
    QVERIFY(QTest::qWaitForWindowActive(rig.main));
    rig.main->showSheet(QStringLiteral("tabDownload"));
    QLineEdit *box = rig.page->edtPanelAccessCode;
    rig.store(QStringLiteral("ACCESS_CODE"), QStringLiteral("12AB"));
    QCOMPARE(box->text(), QStringLiteral("12AB"));

    // A click into the full box selects the whole code: what is typed next replaces it.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
    QTRY_COMPARE(box->selectedText(), QStringLiteral("12AB"));
    // "c0" replaces the selected "12AB" and is raised to "C0", while the box stays masked.
    QTest::keyClicks(box, QStringLiteral("c0"));
    QCOMPARE(box->text(), QStringLiteral("C0"));
    QCOMPARE(box->echoMode(), QLineEdit::Password);  // still masked

    // Undo takes the typing back; select all and paste take the clipboard's hexadecimal digits.
    rig.page->ApplyCodeVisibility(true);
    QTest::keyClicks(box, QStringLiteral("d"));
    QCOMPARE(box->text(), QStringLiteral("C0D"));
    // One undo goes from "C0D" straight back to "12AB".
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);  // the typing since the click, as one step
    QCOMPARE(box->text(), QStringLiteral("12AB"));
    rig.page->ApplyCodeVisibility(false);
    // The paste keeps only 9, f, 7 and e, raised to "9F7E". Spaces, '-', 'z' and the tab are
    // dropped, and Ctrl+A first selects the whole old code.
    QApplication::clipboard()->setText(QStringLiteral(" 9-z f\t7e "));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->selectedText(), QStringLiteral("12AB"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("9F7E"));

    // Tabbing in selects the code as well.
    rig.page->edtPanelCode->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(rig.page->edtPanelCode->selectedText(), rig.page->edtPanelCode->text());
}

// Lowering the ring count to 0 from a non-zero value asks first. No puts the old count back, and
// Yes keeps 0. Keeping 0 or raising the count asks nothing.
void TestDownloadPage::ringsQuestion_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("kept");

    QTest::newRow("3 to 0, No") << 3 << 0 << int(Answer::No) << true << 3;
    QTest::newRow("3 to 0, Yes") << 3 << 0 << int(Answer::Yes) << true << 0;
    QTest::newRow("0 stays 0") << 0 << 0 << int(Answer::No) << false << 0;
    QTest::newRow("3 to 5") << 3 << 5 << int(Answer::No) << false << 5;
}

void TestDownloadPage::ringsQuestion()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, kept);

    Rig rig;
    rig.store(QStringLiteral("RINGS"), before);
    // An answer is queued even where no question is expected, and the question count below proves
    // it was not used.
    rig.front.answers = {Answer(answer)};
    QSpinBox *spin = rig.page->spnRingsNumber;
    EnterBox(spin);
    spin->setValue(after);
    LeaveBox(spin);

    QCOMPARE(rig.front.questions.size(), asked ? 1 : 0);
    // The question text holds "\n\r" in that order.
    if (asked)
        QCOMPARE(rig.front.questions[0],
                 QStringLiteral("Απενεργοποίηση download|Αν ο αριθμός κουδουνισμάτων γίνει 0, στην επόμενη προσπάθεια\n\r"
                                "σύνδεσης ο πίνακας δεν θα απαντήσει. Είστε βέβαιοι;"));
    QCOMPARE(spin->value(), kept);
    QCOMPARE(rig.value(QStringLiteral("RINGS")).toInt(), kept);
}

// All three code boxes start masked, and ApplyCodeVisibility switches them between Password and
// Normal in both directions.
void TestDownloadPage::codesMaskedUntilShown()
{
    Rig rig;
    const QList<QLineEdit *> boxes {rig.page->edtPanelCode, rig.page->edtPanelAccessCode,
                                    rig.page->edtCallbackBypassCode};
    for (QLineEdit *box : boxes)
        QCOMPARE(box->echoMode(), QLineEdit::Password);
    rig.page->ApplyCodeVisibility(true);
    for (QLineEdit *box : boxes)
        QCOMPARE(box->echoMode(), QLineEdit::Normal);
    rig.page->ApplyCodeVisibility(false);
    for (QLineEdit *box : boxes)
        QCOMPARE(box->echoMode(), QLineEdit::Password);
}

// The connection manager takes the codes from the boxes as displayed, so an unfinished call-back
// code of two digits is passed on before any leave rule puts it back.
void TestDownloadPage::connectionManagerReadsTheBoxesAsShown()
{
    Rig rig;
    rig.store(QStringLiteral("DEVICE_CODE"), QStringLiteral("1111"));
    rig.store(QStringLiteral("ACCESS_CODE"), QStringLiteral("2222"));
    // A value still being typed counts as shown.
    rig.page->edtCallbackBypassCode->setText(QStringLiteral("12"));
    const AccessCodes codes = rig.main->connectionManager()->accessCodes();
    QCOMPARE(codes.panelCode, QStringLiteral("1111"));
    QCOMPARE(codes.accessCode, QStringLiteral("2222"));
    QCOMPARE(codes.callBackCode, QStringLiteral("12"));
}

void TestDownloadPage::aCodeTypedButNotLeftSurvivesARestart()
{
    Rig rig;
    rig.store(QStringLiteral("DEVICE_CODE"), QStringLiteral("ABCD"));
    // Saving writes the stored device code out, so the reopen below can find it.
    rig.fx.customers().save();
    rig.main->show();
    QApplication::setActiveWindow(rig.main);
    QVERIFY(QTest::qWaitForWindowActive(rig.main));
    rig.main->showSheet(QStringLiteral("tabDownload"));
    // The access code is typed and used (a connection reads the box as shown), and the program is
    // closed with the focus still in the box.
    QLineEdit *box = rig.page->edtPanelAccessCode;
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    // Typed in lowercase, the code is raised as it is typed, and the connection manager already
    // reads "12EF" before the box is left.
    QTest::keyClicks(box, QStringLiteral("12ef"));
    QCOMPARE(rig.main->connectionManager()->accessCodes().accessCode, QStringLiteral("12EF"));
    rig.front.answers = {Answer::Yes};
    // Closing with the focus still in the box asks the save question once, and Yes saves.
    QVERIFY(rig.main->close());
    QCOMPARE(rig.front.questions,
             QStringList{QStringLiteral("Αποθήκευση αλλαγών|Θέλετε να αποθηκευτούν οι αλλαγές που έχετε κάνει;")});
    rig.front.setMainWindow(nullptr);

    // After the reopen, the typed access code is stored even though the box was never left, and
    // the device code saved earlier is unchanged.
    QVERIFY(rig.fx.reopen());
    QCOMPARE(rig.value(QStringLiteral("ACCESS_CODE")).toString(), QStringLiteral("12EF"));
    QCOMPARE(rig.value(QStringLiteral("DEVICE_CODE")).toString(), QStringLiteral("ABCD"));
}

QTEST_MAIN(TestDownloadPage)
#include "tst_access_page.moc"
