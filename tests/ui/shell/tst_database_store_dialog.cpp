// The "Βάση δεδομένων" dialog as a person uses it: choosing the embedded files or a server, the
// password kept out of the settings file, the connection check's answers.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "core/base/ini_file.h"
#include "core/base/text.h"
#include "core/database/store_check.h"
#include "ui/shell/database_store_dialog.h"
#include "support/pg_server.h"
#include "support/recording_front.h"

using namespace delvo;

namespace {

// Reads the whole file, or returns the marker "(missing)" when it cannot be opened, so an absent
// file never compares equal to an empty one and shows up by name in a failed check.
QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Checks the server choice first, as a person would before typing, then fills each box; an sslMode
// the combo does not hold gives findData -1, which leaves the combo with no selection.
void Fill(TFDatabaseStore &dialog, const QString &host, int port, const QString &database, const QString &user,
          const QString &sslMode, const QString &password)
{
    dialog.rbServer->setChecked(true);
    dialog.edtHost->setText(host);
    dialog.spnPort->setValue(port);
    dialog.edtDatabase->setText(database);
    dialog.edtUser->setText(user);
    dialog.cmbSslMode->setCurrentIndex(dialog.cmbSslMode->findData(sslMode));
    dialog.edtPassword->setText(password);
}

// A local port nothing listens on.
int ClosedPort()
{
    // Listening without a port number takes a free one from the system; the server closes when it
    // goes out of scope on return, so the port it held no longer answers.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

}  // namespace

class TestDatabaseStoreDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void embeddedUntilChosen();
    void serverStoredPasswordKeptApart();
    void incompleteServerRefused_data();
    void incompleteServerRefused();
    void checkAgainstClosedPort();
    void checkAgainstTheTestServer();

private:
    // Recreated by init for every test, so each test starts from its own files; m_iniPath and
    // m_passFile point inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_iniPath;
    QString m_passFile;
};

void TestDatabaseStoreDialog::init()
{
    // QtTest calls init before each test function, so every test gets a fresh directory and
    // settings file.
    m_dir = std::make_unique<QTemporaryDir>();
    m_iniPath = m_dir->filePath(QStringLiteral("DelvoLite.ini"));
    QFile ini(m_iniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // An unrelated key in another section, so the store tests can show the dialog adds its own
    // section without losing what was there.
    ini.write("[Databases Settings]\r\nCustomerCurrentRecord=2\r\n");
    ini.close();
    m_passFile = m_dir->filePath(QStringLiteral("pgpass"));
    // PGPASSFILE is the libpq variable naming the password file; pointing it into the temporary
    // directory is what lets the tests find and inspect the file the dialog writes at m_passFile.
    qputenv("PGPASSFILE", QFile::encodeName(m_passFile));
}

void TestDatabaseStoreDialog::embeddedUntilChosen()
{
    IniFile settings(m_iniPath);
    TFDatabaseStore dialog(&settings);
    // With nothing stored the dialog starts on the embedded files, and every server field and the
    // check button stay disabled until the server choice is made.
    QCOMPARE(dialog.windowTitle(), u("Βάση δεδομένων"));
    QVERIFY(dialog.rbEmbedded->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.edtHost, dialog.spnPort, dialog.edtDatabase, dialog.edtUser,
                                                       dialog.cmbSslMode, dialog.edtPassword, dialog.btnTest})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // 5432 is the usual PostgreSQL port and "prefer" the usual libpq sslmode, both offered before
    // anything is stored.
    QCOMPARE(dialog.spnPort->value(), 5432);
    QCOMPARE(dialog.cmbSslMode->currentData().toString(), QStringLiteral("prefer"));
    dialog.rbServer->setChecked(true);
    QVERIFY(dialog.edtHost->isEnabled());
    QVERIFY(dialog.btnTest->isEnabled());
    // Six entries, matching the six libpq sslmode values.
    QCOMPARE(dialog.cmbSslMode->count(), 6);
}

// The choice goes to the settings file, the password to the password file alone (0600); the
// dialog opens again on what was stored, with an empty password box; back to the files after it.
void TestDatabaseStoreDialog::serverStoredPasswordKeptApart()
{
    test::RecordingFront front;
    // Holds a colon and a backslash, the two characters the password file format escapes.
    const QString password = QStringLiteral("Μυστικό:pw\\1");
    {
        IniFile settings(m_iniPath);
        TFDatabaseStore dialog(&settings);
        Fill(dialog, QStringLiteral("db.office.lan"), 5433, QStringLiteral("delvo"), QStringLiteral("tech1"),
             QStringLiteral("require"), password);
        // btnOKClick returns whether the choice was stored; true here also closes the dialog as
        // accepted.
        QVERIFY(dialog.btnOKClick());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().text,
             u("Η βάση δεδομένων ορίστηκε: διακομιστής db.office.lan:5433, βάση delvo, χρήστης tech1. Η αλλαγή ισχύει "
               "από την επόμενη εκκίνηση του προγράμματος."));
    const QByteArray ini = ReadWhole(m_iniPath);
    for (const char *line : {"CustomerCurrentRecord=2", "[Database Server]", "Store=server", "Host=db.office.lan",
                             "Port=5433", "Database=delvo", "User=tech1", "SslMode=require"})
        QVERIFY2(ini.contains(line), line);
    // The password contains "pw", so its absence from the whole settings file shows no part of it
    // was written there.
    QVERIFY(!ini.contains("pw"));
    // Worked example of the escaping: host:port:database:user:password, with the password's ':'
    // written as "\:" and its '\' as "\\", so Μυστικό:pw\1 becomes Μυστικό\:pw\\1.
    QCOMPARE(ReadWhole(m_passFile), u("db.office.lan:5433:delvo:tech1:Μυστικό\\:pw\\\\1\n").toUtf8());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(m_passFile).constData(), &st), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    QCOMPARE(int(st.st_mode & 0777), 0600);

    {
        IniFile settings(m_iniPath);
        TFDatabaseStore dialog(&settings);
        QVERIFY(dialog.rbServer->isChecked());
        QCOMPARE(dialog.edtHost->text(), QStringLiteral("db.office.lan"));
        QCOMPARE(dialog.spnPort->value(), 5433);
        QCOMPARE(dialog.edtDatabase->text(), QStringLiteral("delvo"));
        QCOMPARE(dialog.edtUser->text(), QStringLiteral("tech1"));
        QCOMPARE(dialog.cmbSslMode->currentData().toString(), QStringLiteral("require"));
        // The stored password is never read back into the box, even though the rest of the server
        // choice is.
        QVERIFY(dialog.edtPassword->text().isEmpty());
        dialog.rbEmbedded->setChecked(true);
        QVERIFY(dialog.btnOKClick());
    }
    // Going back to the embedded files is stored as Store=embedded, with its own message.
    QVERIFY(ReadWhole(m_iniPath).contains("Store=embedded"));
    QCOMPARE(front.messages.last().text,
             u("Η βάση δεδομένων ορίστηκε: αρχεία στον φάκελο δεδομένων. Η αλλαγή ισχύει από την επόμενη εκκίνηση του "
               "προγράμματος."));
}

void TestDatabaseStoreDialog::incompleteServerRefused_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("message");
    QTest::newRow("no host") << "" << "delvo" << "tech1"
                             << u("Λείπουν στοιχεία του διακομιστή της βάσης δεδομένων: διακομιστής.");
    // Blank and empty count alike as missing; the message names the missing fields in the order
    // host, database, user.
    QTest::newRow("blank database and user") << "db" << "  " << ""
                                             << u("Λείπουν στοιχεία του διακομιστή της βάσης δεδομένων: βάση, χρήστης.");
}

void TestDatabaseStoreDialog::incompleteServerRefused()
{
    QFETCH(QString, host);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, message);
    test::RecordingFront front;
    const QByteArray before = ReadWhole(m_iniPath);
    IniFile settings(m_iniPath);
    TFDatabaseStore dialog(&settings);
    Fill(dialog, host, 5432, database, user, QStringLiteral("prefer"), QStringLiteral("secret-1"));
    // A refused choice returns false, shows one error message and writes neither the settings file
    // nor the password file.
    QVERIFY(!dialog.btnOKClick());
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().text, message);
    QCOMPARE(front.messages.first().icon, MessageIcon::Error);
    QCOMPARE(ReadWhole(m_iniPath), before);
    QVERIFY(!QFile::exists(m_passFile));
    QVERIFY(dialog.result() != int(QDialog::Accepted));
}

// Nothing listens: the answer says where it tried and what to look at, and never shows the password.
void TestDatabaseStoreDialog::checkAgainstClosedPort()
{
    IniFile settings(m_iniPath);
    TFDatabaseStore dialog(&settings);
    const int port = ClosedPort();
    const QString password = QStringLiteral("pw-Ξ-secret");
    Fill(dialog, QStringLiteral("127.0.0.1"), port, QStringLiteral("delvo"), QStringLiteral("tech1"),
         QStringLiteral("disable"), password);
    // btnTestClick returns the check and shows the same text in lblTestResult.
    const StoreCheck check = dialog.btnTestClick();
    QVERIFY(!check.ok);
    QVERIFY2(check.message.startsWith(u("Η σύνδεση απέτυχε (διακομιστής 127.0.0.1:%1, βάση delvo, χρήστης tech1). Ο "
                                        "διακομιστής δεν δέχεται συνδέσεις σε αυτή τη διεύθυνση και θύρα")
                                          .arg(port)),
             qPrintable(check.message));
    // The password was filled in with "secret" inside it; the message names host, port, database
    // and user but never the password.
    QVERIFY(!check.message.contains(QStringLiteral("secret")));
    QCOMPARE(dialog.lblTestResult->text(), check.message);
    // With DELVO_SCREENSHOT_DIR set (under xvfb-run), the dialog as a person sees it after the check.
    if (const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(QDir(dir).filePath(QStringLiteral("database_store_dialog.png"))));
    }
    // The check stores nothing.
    QVERIFY(!QFile::exists(m_passFile));
    QVERIFY(!ReadWhole(m_iniPath).contains("Database Server"));

    // The embedded files need no server.
    const StoreCheck embedded = CheckStoreConnection(StoreSettings());
    QVERIFY(embedded.ok);
    QCOMPARE(embedded.message, u("Η βάση δεδομένων είναι αρχεία στον φάκελο δεδομένων αυτού του υπολογιστή· δεν "
                                 "χρειάζεται σύνδεση με διακομιστή."));
}

// A server that answers: the version it reports; a database it does not have: said so.
void TestDatabaseStoreDialog::checkAgainstTheTestServer()
{
    // A fresh database on the shared test server; its host, port, database, user and sslMode are
    // typed into the dialog as a person would.
    const StoreSettings server = test::TestServerStore(test::TestPgServer::instance().createDatabase());
    IniFile settings(m_iniPath);
    TFDatabaseStore dialog(&settings);
    // No password is typed, and the check still succeeds against the test server.
    Fill(dialog, server.host, server.port, server.database, server.user, server.sslMode, QString());
    StoreCheck check = dialog.btnTestClick();
    QVERIFY2(check.ok, qPrintable(check.message));
    QVERIFY2(check.message.startsWith(u("Η σύνδεση πέτυχε (διακομιστής %1:%2, βάση %3, χρήστης delvo_test, "
                                        "PostgreSQL 15")
                                          .arg(server.host)
                                          .arg(server.port)
                                          .arg(server.database)),
             qPrintable(check.message));

    // Only the database name changes, so the failure is the missing database, reported in its own
    // words.
    dialog.edtDatabase->setText(QStringLiteral("no_such_database"));
    check = dialog.btnTestClick();
    QVERIFY(!check.ok);
    QVERIFY2(check.message.contains(u("Η βάση δεδομένων δεν υπάρχει στον διακομιστή: ελέγξτε το όνομά της.")),
             qPrintable(check.message));
}

// Runs the test functions in order, with init before each.
QTEST_MAIN(TestDatabaseStoreDialog)
#include "tst_database_store_dialog.moc"
