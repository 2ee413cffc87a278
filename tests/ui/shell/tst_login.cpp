// The login dialog as a user meets it: typing, Enter, wrong passwords, cancel.

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ui/shell/login_dialog.h"

using namespace delvo;

namespace {

// One user "Admin" with password "Secret"; names compare without regard to case. "Old" comes
// from an older file and has no password yet.
TFLogin::Verdict verify(const QString &name, const QString &password)
{
    // The name matches whatever its case, but the password must match exactly: "SECRET", "secret"
    // and "Secret " are all refused.
    if (name.compare(QStringLiteral("Admin"), Qt::CaseInsensitive) == 0 && password == QStringLiteral("Secret"))
        return TFLogin::Verdict::Accepted;
    // Only this exact name with an empty password asks for a new password instead of refusing.
    if (name == QStringLiteral("Old") && password.isEmpty())
        return TFLogin::Verdict::PasswordNeeded;
    return TFLogin::Verdict::Refused;
}

// One try at the login: the name and password typed before Enter.
struct Attempt {
    QString name;
    QString password;
};

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT

private:
    // Counts calls of the dialog's beep; reset in init so each test counts from zero.
    int m_beeps = 0;

    // Replaces the beep with a counter, then shows the dialog and waits until it is on screen,
    // which the focus checks rely on.
    std::unique_ptr<TFLogin> open()
    {
        auto login = std::make_unique<TFLogin>(&verify);
        login->setBeep([this] { ++m_beeps; });
        login->show();
        QTest::qWaitForWindowExposed(login.get());
        return login;
    }

    // Fills both boxes and presses Return in the password box, which runs the check with both.
    void attempt(TFLogin &login, const Attempt &a)
    {
        login.edtUserName->setText(a.name);
        login.edtPassword->setText(a.password);
        QTest::keyClick(login.edtPassword, Qt::Key_Return);
    }

private Q_SLOTS:
    void init() { m_beeps = 0; }

    // Each row lists the tries in order; the dialog gives up after the third failure, so "three
    // failures end" closes as rejected with three beeps, while a success after two failures beeps
    // twice.
    void attempts_data()
    {
        QTest::addColumn<QList<QStringList>>("tries");  // {name, password} in order
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<int>("beeps");
        QTest::newRow("exact") << QList<QStringList>{{"Admin", "Secret"}} << true << 0;
        QTest::newRow("name in other case") << QList<QStringList>{{"aDMIN", "Secret"}} << true << 0;
        QTest::newRow("two failures then success")
            << QList<QStringList>{{"Admin", "secret"}, {"Nobody", "Secret"}, {"admin", "Secret"}} << true << 2;
        QTest::newRow("three failures end")
            << QList<QStringList>{{"Admin", "SECRET"}, {"Admin", ""}, {"Admin", "Secret "}} << false << 3;
    }

    void attempts()
    {
        QFETCH(QList<QStringList>, tries);
        QFETCH(bool, succeeded);
        QFETCH(int, beeps);
        auto login = open();
        QSignalSpy finished(login.get(), &QDialog::finished);
        for (int i = 0; i < tries.size(); ++i) {
            // Stops at the first try made after the dialog has already finished, which would show
            // it closed too early.
            QVERIFY2(finished.isEmpty(), "the dialog closed before all attempts");
            attempt(*login, {tries[i][0], tries[i][1]});
            // Still open after the try means it failed; a success or a third failure closes the
            // dialog instead.
            if (finished.isEmpty()) {
                // A failure: the password box is emptied and has the focus, the name stays.
                QCOMPARE(login->edtPassword->text(), QString());
                QCOMPARE(login->edtUserName->text(), tries[i][0]);
                QTRY_VERIFY(login->edtPassword->hasFocus());
            }
        }
        // Waits up to QTRY's timeout for exactly one finished signal, whether the dialog was
        // accepted or rejected.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(login->LoginSucceeded(), succeeded);
        QCOMPARE(login->result(), succeeded ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(m_beeps, beeps);
        QVERIFY(!login->isVisible());
    }

    // The password is typed first and Enter pressed in the name box: the check uses both boxes as
    // they stand, whichever has the focus.
    void enterInNameBoxChecksWithPasswordAsTyped()
    {
        auto login = open();
        QTest::keyClicks(login->edtPassword, QStringLiteral("Secret"));
        QTest::keyClicks(login->edtUserName, QStringLiteral("admin"));
        QSignalSpy finished(login.get(), &QDialog::finished);
        QTest::keyClick(login->edtUserName, Qt::Key_Enter);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(login->LoginSucceeded());
    }

    // A wrong password from the button counts one failed attempt and leaves the dialog open.
    void enterButtonChecks()
    {
        auto login = open();
        login->edtUserName->setText(QStringLiteral("Admin"));
        login->edtPassword->setText(QStringLiteral("wrong"));
        login->btnEnter->click();
        QCOMPARE(login->failedAttempts(), 1);
        QVERIFY(login->isVisible());
    }

    // Cancel ends the dialog without checking, so even the right password gives no login and no
    // beep.
    void cancelEndsWithoutLogin()
    {
        auto login = open();
        login->edtUserName->setText(QStringLiteral("Admin"));
        login->edtPassword->setText(QStringLiteral("Secret"));
        QSignalSpy finished(login.get(), &QDialog::finished);
        login->btnCancel->click();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!login->LoginSucceeded());
        QCOMPARE(m_beeps, 0);
    }

    // One try per answer; "-" stands for the question being cancelled, and only a password that
    // was set is stored.
    void anAccountWithoutPasswordSetsOneBeforeItOpens_data()
    {
        QTest::addColumn<QStringList>("answers");  // what the new-password question returns, in order ("-": cancel)
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("set") << QStringList{"new1"} << true << QStringList{"new1"};
        QTest::newRow("cancelled, then set") << QStringList{"-", "new2"} << true << QStringList{"new2"};
        QTest::newRow("cancelled") << QStringList{"-"} << false << QStringList{};
    }

    void anAccountWithoutPasswordSetsOneBeforeItOpens()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, succeeded);
        QFETCH(QStringList, stored);
        auto login = open();
        QStringList asked;
        QStringList written;
        // Called with the user's name when the check says a password is needed; it takes answers
        // from the front, so the list shrinks with each call.
        login->askNewPassword = [&](const QString &user) -> std::optional<QString> {
            asked.append(user);
            const QString answer = answers.takeFirst();
            return answer == QLatin1String("-") ? std::nullopt : std::optional<QString>(answer);
        };
        // Records each password handed over for storing and reports success.
        login->setPasswordSetter([&](const QString &password) {
            written.append(password);
            return true;
        });
        QSignalSpy finished(login.get(), &QDialog::finished);
        // Taken before the loop, because each question takes an answer off the list.
        const int tries = answers.size();
        for (int i = 0; i < tries; ++i)
            attempt(*login, {QStringLiteral("Old"), QString()});
        QCOMPARE(asked.size(), tries);
        QCOMPARE(asked.first(), QStringLiteral("Old"));
        QCOMPARE(written, stored);
        if (succeeded)
            QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(login->LoginSucceeded(), succeeded);
        // A cancelled question leaves the dialog open for another try; it is neither a failed
        // attempt nor a beep.
        QCOMPARE(login->isVisible(), !succeeded);  // a cancel leaves the login open
        QCOMPARE(m_beeps, 0);
        QCOMPARE(login->failedAttempts(), 0);
    }

    // setUserName fills the name and moves the focus to the password box, so typing and Return go
    // straight to the password.
    void theFirstAdministratorsNameIsFilledIn()
    {
        auto login = open();
        login->setUserName(QStringLiteral("Admin"));
        QCOMPARE(login->edtUserName->text(), QStringLiteral("Admin"));
        QTRY_VERIFY(login->edtPassword->hasFocus());
        QTest::keyClicks(login->edtPassword, QStringLiteral("Secret"));
        QSignalSpy finished(login.get(), &QDialog::finished);
        QTest::keyClick(login->edtPassword, Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(login->LoginSucceeded());
    }

    // Accept is refused while the password is empty, with a message in lblError, and while the two
    // boxes differ; only matching, non-empty text is accepted and returned.
    void newPasswordIsNeverEmptyAndTypedTheSameTwice()
    {
        TFSetPassword dialog(QStringLiteral("Old"));
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.accept();  // nothing typed
        QCOMPARE(accepted.size(), 0);
        QVERIFY(!dialog.lblError->text().isEmpty());
        dialog.edtPassword->setText(QStringLiteral("one"));
        dialog.edtPasswordAgain->setText(QStringLiteral("two"));
        dialog.accept();
        QCOMPARE(accepted.size(), 0);
        dialog.edtPasswordAgain->setText(QStringLiteral("one"));
        dialog.accept();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(dialog.password(), QStringLiteral("one"));
    }

    // A blank name, an empty password and two different passwords are each refused; after a
    // mismatch the second box is emptied for typing again.
    void firstAdminNeedsNameAndTheSamePasswordTwice()
    {
        TFFirstAdmin dialog;
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.edtUserName->setText(QStringLiteral("  "));
        dialog.edtPassword->setText(QStringLiteral("one"));
        dialog.edtPasswordAgain->setText(QStringLiteral("one"));
        dialog.accept();
        QCOMPARE(accepted.size(), 0);
        dialog.edtUserName->setText(QStringLiteral("Admin"));
        dialog.edtPassword->clear();  // no password at all
        dialog.edtPasswordAgain->clear();
        dialog.accept();
        QCOMPARE(accepted.size(), 0);
        dialog.edtPassword->setText(QStringLiteral("one"));
        dialog.edtPasswordAgain->setText(QStringLiteral("two"));
        dialog.accept();
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(dialog.edtPasswordAgain->text(), QString());
        dialog.edtPasswordAgain->setText(QStringLiteral("one"));
        dialog.accept();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(dialog.userName(), QStringLiteral("Admin"));
        QCOMPARE(dialog.password(), QStringLiteral("one"));
    }
};

// Runs the test functions in order, with init before each.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
