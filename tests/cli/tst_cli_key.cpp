// key export / key import end to end: the real delvolite-cli takes the installation key from one
// workstation's data folder to another that holds a copy of the same databases.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "core/base/data_root.h"
#include "core/base/instance_lock.h"
#include "core/database/secrets.h"
#include "support/cli_process.h"
#include "support/database_fixture.h"
#include "support/pg_server.h"
#include "core/database/store_copy.h"

using namespace delvo;
using test::CliRun;
using test::RunCli;

namespace {

// Gives the bytes "(missing)" when the file cannot be opened, so a comparison against real key
// text fails instead of matching an empty expectation.
QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Truncates before writing, so shorter text fully replaces longer content, and checks that every
// byte was written.
void WriteWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Keeps only the permission, setuid, setgid and sticky bits, so 0600 compares exactly. Gives -1
// when stat fails, which never equals a real mode.
int FileMode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The copies of a replaced key file beside it.
QStringList ReplacedCopies(const QString &root)
{
    // Only plain files are listed. The pattern matches each name that starts with
    // DelvoLite.key.replaced- in the data folder itself.
    return QDir(root).entryList({QStringLiteral("DelvoLite.key.replaced-*")}, QDir::Files);
}

}  // namespace

// QtTest runs initTestCase first and then the slots in declaration order.
// importChecksTheServersKey relies on foreign.key, which refusedChangesNothing_data writes
// earlier.
class TestCliKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void takenToAnotherWorkstation();
    void refusedChangesNothing_data();
    void refusedChangesNothing();
    void noPassphraseWithoutTerminal();
    void importChecksTheServersKey();

private:
    // A second workstation's data folder: the first one's databases and settings, and the key file
    // `key` (none when empty).
    void makeWorkstation(QTemporaryDir &dir, const QByteArray &keyText);
    // Every export and import here runs the real CLI against a data folder given as root.
    CliRun exportSecrets(const QString &root);
    // The passphrase travels in DELVO_KEY_PASSPHRASE only for the one CLI run. It is unset right
    // after, so later runs, such as noPassphraseWithoutTerminal, do not inherit it.
    CliRun exportKey(const QString &root, const QString &to, const QString &passphrase);

    // The first workstation, whose databases and key every other folder copies from.
    test::DatabaseFixture m_first;
    // Holds the sealed key files and the passphrase file that the tests share.
    QTemporaryDir m_files;
    QString m_customer;
    QString m_sealed;  // the first workstation's key, exported with kPassphrase
    // Non-ASCII and longer than the eight characters the export asks for. The wrong-passphrase
    // case differs from it only in its last digit.
    const QString kPassphrase = QStringLiteral("κλειδί του γραφείου 7");
};

void TestCliKey::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The fixture is stopped before the CLI runs on its folder. The export then writes m_sealed,
    // which every later test reads.
    m_first.start();
    m_customer = QString::number(m_first.addCustomer(QStringLiteral("Παπαδόπουλος")));
    m_first.stop();
    m_sealed = m_files.filePath(QStringLiteral("office.key"));
    const CliRun run = exportKey(m_first.root(), m_sealed, kPassphrase);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
}

void TestCliKey::makeWorkstation(QTemporaryDir &dir, const QByteArray &keyText)
{
    QVERIFY(dir.isValid());
    // Copies only the files directly in the databases folder, then the settings file. A key file
    // is written only for non-empty keyText, so passing {} leaves the folder with no key.
    QVERIFY(QDir().mkpath(DatabasesDir(dir.path())));
    const QDir from(m_first.databasesDir());
    for (const QString &name : from.entryList(QDir::Files))
        QVERIFY(QFile::copy(from.filePath(name), QDir(DatabasesDir(dir.path())).filePath(name)));
    QVERIFY(QFile::copy(SettingsFilePath(m_first.root()), SettingsFilePath(dir.path())));
    if (!keyText.isEmpty())
        WriteWhole(KeyFilePath(dir.path()), keyText);
}

CliRun TestCliKey::exportSecrets(const QString &root)
{
    // The output is compared whole between workstations. Equal output shows that the copied
    // databases' secrets open with the imported key.
    return RunCli(root, {"export", "--customer", m_customer, "--include-secrets"});
}

CliRun TestCliKey::exportKey(const QString &root, const QString &to, const QString &passphrase)
{
    qputenv("DELVO_KEY_PASSPHRASE", passphrase.toUtf8());
    const CliRun run = RunCli(root, {"key", "export", "--to", to});
    qunsetenv("DELVO_KEY_PASSPHRASE");
    return run;
}

// The sealed file is its owner's alone; imported on a workstation without the key, and on one with
// another key (kept beside it), the copied databases open with every secret as on the first one.
void TestCliKey::takenToAnotherWorkstation()
{
    QCOMPARE(FileMode(m_sealed), 0600);
    QVERIFY(!ReadWhole(m_sealed).contains(ReadWhole(KeyFilePath(m_first.root())).split('\n').at(1)));
    const CliRun original = exportSecrets(m_first.root());
    QVERIFY2(original.exitCode == 0, qPrintable(original.err));

    const QString passphraseFile = m_files.filePath(QStringLiteral("passphrase"));
    // Written with a trailing newline. The import passing below shows that the line end is not
    // taken as part of the passphrase.
    WriteWhole(passphraseFile, kPassphrase.toUtf8() + '\n');
    QByteArray otherKey;
    QString error;
    QTemporaryDir scratch;
    // A fresh, unrelated key. Its text is what the second round leaves standing before the import.
    QVERIFY(CreateKeyFile(scratch.filePath(QStringLiteral("other.key")), &otherKey, &error));
    const QByteArray otherKeyText = ReadWhole(scratch.filePath(QStringLiteral("other.key")));

    // Round one has no key file at all; round two has the other key, which the import must set
    // aside.
    for (const QByteArray &standing : {QByteArray(), otherKeyText}) {
        QTemporaryDir second;
        makeWorkstation(second, standing);
        const CliRun import =
            RunCli(second.path(), {"key", "import", "--from", m_sealed, "--passphrase-file", passphraseFile});
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        QVERIFY2(import.err.contains(QStringLiteral("Το κλειδί γράφτηκε στο %1 και ανοίγει τους κωδικούς της βάσης "
                                                    "δεδομένων %2.")
                                         .arg(KeyFilePath(second.path()),
                                              QDir(DatabasesDir(second.path())).filePath(QStringLiteral("DelvoLite.ABS")))),
                 qPrintable(import.err));
        QCOMPARE(ReadWhole(KeyFilePath(second.path())), ReadWhole(KeyFilePath(m_first.root())));
        QCOMPARE(FileMode(KeyFilePath(second.path())), 0600);
        const QStringList copies = ReplacedCopies(second.path());
        // A replaced copy appears only when a key stood there: 0 copies in round one, 1 in round
        // two.
        QCOMPARE(copies.size(), standing.isEmpty() ? 0 : 1);
        if (!standing.isEmpty()) {
            QCOMPARE(ReadWhole(QDir(second.path()).filePath(copies.first())), otherKeyText);
            QCOMPARE(FileMode(QDir(second.path()).filePath(copies.first())), 0600);
            QVERIFY2(import.err.contains(QStringLiteral("Το προηγούμενο κλειδί κρατήθηκε στο")), qPrintable(import.err));
        }
        const CliRun copied = exportSecrets(second.path());
        QVERIFY2(copied.exitCode == 0, qPrintable(copied.err));
        // The same export output as on the first workstation, secrets included.
        QCOMPARE(copied.out, original.out);

        // Once more: the key is there already, nothing is written.
        const CliRun again =
            RunCli(second.path(), {"key", "import", "--from", m_sealed, "--passphrase-file", passphraseFile});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.err.contains(QStringLiteral("έχει ήδη αυτό το κλειδί· δεν άλλαξε τίποτα")), qPrintable(again.err));
        // The second import makes no further replaced copy, so the count stays as the first import
        // left it.
        QCOMPARE(ReplacedCopies(second.path()).size(), copies.size());
    }
}

// A wrong passphrase, a damaged file, the key of another installation and a running program each
// leave the workstation's key file as it was, with the reason in Greek.
void TestCliKey::refusedChangesNothing_data()
{
    QTest::addColumn<QString>("sealedFile");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<bool>("programRunning");
    QTest::addColumn<QString>("reason");

    // Only sealed and damaged are shown to differ: at is 20 bytes past the first "$E1$", and there
    // the damaged copy turns 'x' into 'y' and anything else into 'x', so that byte always changes.
    const QByteArray sealed = ReadWhole(m_sealed);
    QByteArray damaged = sealed;
    const qsizetype at = sealed.indexOf("$E1$") + 20;
    damaged[at] = damaged.at(at) == 'x' ? 'y' : 'x';
    const QString damagedPath = m_files.filePath(QStringLiteral("damaged.key"));
    WriteWhole(damagedPath, damaged);

    // Another installation: a data folder that has only a key of its own.
    static QTemporaryDir elsewhere;
    QByteArray key;
    QString error;
    // The folder holds only this key, no databases. Its export, foreign.key, is sealed with the
    // same passphrase, so only the key check can refuse it.
    QVERIFY(CreateKeyFile(KeyFilePath(elsewhere.path()), &key, &error));
    const QString foreignPath = m_files.filePath(QStringLiteral("foreign.key"));
    const CliRun run = exportKey(elsewhere.path(), foreignPath, kPassphrase);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // %1 is filled in now for rows whose file is known here. The %1 of "program running" and the
    // %2 below stay for refusedChangesNothing to replace with the workstation's paths.
    QTest::newRow("wrong passphrase") << m_sealed << QStringLiteral("κλειδί του γραφείου 8") << false
                                      << QStringLiteral("Η φράση πρόσβασης δεν ανοίγει το αρχείο κλειδιού %1. Δεν άλλαξε "
                                                        "τίποτα")
                                             .arg(m_sealed);
    QTest::newRow("damaged file") << damagedPath << kPassphrase << false
                                  << QStringLiteral("Το αρχείο %1 δεν είναι αρχείο εξαγωγής κλειδιού του Delvo Lite ή "
                                                    "έχει αλλοιωθεί. Δεν άλλαξε τίποτα")
                                         .arg(damagedPath);
    QTest::newRow("key of another installation")
        << foreignPath << kPassphrase << false
        << QStringLiteral("Το κλειδί του αρχείου δεν είναι το κλειδί της βάσης δεδομένων %2: οι κωδικοί της δεν "
                          "ανοίγουν με αυτό. Εξαγάγετε το κλειδί από σταθμό που ανοίγει αυτή τη βάση δεδομένων. Δεν "
                          "άλλαξε τίποτα.");
    QTest::newRow("program running") << m_sealed << kPassphrase << true
                                     << QStringLiteral("Το πρόγραμμα τρέχει σε αυτόν τον φάκελο δεδομένων (%1)· κλείστε "
                                                       "το και δοκιμάστε ξανά. Δεν άλλαξε τίποτα.");
}

void TestCliKey::refusedChangesNothing()
{
    QFETCH(QString, sealedFile);
    QFETCH(QString, passphrase);
    QFETCH(bool, programRunning);
    QFETCH(QString, reason);
    QTemporaryDir second;
    // A well-formed-looking key of 64 'a' characters. It must come back byte for byte after each
    // refusal.
    const QByteArray standing("DelvoLite installation key v1\n" + QByteArray(64, 'a') + '\n');
    makeWorkstation(second, standing);
    // Fills in the placeholders left by the data rows: %1 with the folder, %2 with its
    // DelvoLite.ABS path.
    reason = reason.replace(QStringLiteral("%1"), second.path())
                 .replace(QStringLiteral("%2"), QDir(DatabasesDir(second.path())).filePath(QStringLiteral("DelvoLite.ABS")));
    InstanceLock program;
    QString error;
    // Holding DelvoLite.lock in this process stands for a running program during the CLI run.
    if (programRunning)
        QCOMPARE(program.acquire(QDir(second.path()).filePath(QStringLiteral("DelvoLite.lock")), &error),
                 InstanceLock::Result::Locked);

    qputenv("DELVO_KEY_PASSPHRASE", passphrase.toUtf8());
    const CliRun run = RunCli(second.path(), {"key", "import", "--from", sealedFile});
    qunsetenv("DELVO_KEY_PASSPHRASE");
    // Exit code 1 for every refusal, and the message must carry the reason.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(ReadWhole(KeyFilePath(second.path())), standing);
    QVERIFY(ReplacedCopies(second.path()).isEmpty());
}

void TestCliKey::noPassphraseWithoutTerminal()
{
    QTemporaryDir second;
    makeWorkstation(second, {});
    const QString to = m_files.filePath(QStringLiteral("never.key"));
    // The passphrase is given only on standard input, with no DELVO_KEY_PASSPHRASE. The export
    // must refuse and create no file.
    const CliRun exported = RunCli(m_first.root(), {"key", "export", "--to", to}, "κλειδί του γραφείου 7\n");
    QCOMPARE(exported.exitCode, 1);
    QVERIFY2(exported.err.contains(QStringLiteral("no passphrase")), qPrintable(exported.err));
    QVERIFY(!QFile::exists(to));
    // The import refuses the same way and writes no key file.
    const CliRun imported = RunCli(second.path(), {"key", "import", "--from", m_sealed}, "κλειδί του γραφείου 7\n");
    QCOMPARE(imported.exitCode, 1);
    QVERIFY(!QFile::exists(KeyFilePath(second.path())));
    // Too short a passphrase seals nothing.
    const CliRun shortOne = exportKey(m_first.root(), to, QStringLiteral("1234567"));
    QCOMPARE(shortOne.exitCode, 1);
    QVERIFY2(shortOne.err.contains(QStringLiteral("τουλάχιστον 8 χαρακτήρες")), qPrintable(shortOne.err));
    QVERIFY(!QFile::exists(to));
}

// A workstation whose settings name a server: the key is checked against the check value the
// server's customer schema holds.
void TestCliKey::importChecksTheServersKey()
{
    // A fresh database on the test server gets a copy of the first workstation's store. Each
    // workstation then holds only settings that name this server.
    const StoreSettings server = test::TestServerStore(test::TestPgServer::instance().createDatabase());
    const StoreCopyResult copied = CopyStore(StoreLocation{StoreSettings(), m_first.root()}, StoreLocation{server, m_first.root()});
    QVERIFY2(copied.ok, qPrintable(copied.message));
    const QString foreign = m_files.filePath(QStringLiteral("foreign.key"));  // made by refusedChangesNothing_data
    QVERIFY(QFile::exists(foreign));

    // The foreign key must be refused and the first workstation's key accepted. Both are checked
    // against the server's customer schema, not any local file.
    for (const QString &sealed : {foreign, m_sealed}) {
        QTemporaryDir workstation;
        test::WriteStoreSettings(workstation.path(), server);
        qputenv("DELVO_KEY_PASSPHRASE", kPassphrase.toUtf8());
        const CliRun run = RunCli(workstation.path(), {"key", "import", "--from", sealed});
        qunsetenv("DELVO_KEY_PASSPHRASE");
        const bool right = sealed == m_sealed;
        QCOMPARE(run.exitCode, right ? 0 : 1);
        QVERIFY2(run.err.contains(right ? QStringLiteral("και ανοίγει τους κωδικούς της βάσης δεδομένων διακομιστής")
                                        : QStringLiteral("Το κλειδί του αρχείου δεν είναι το κλειδί της βάσης δεδομένων "
                                                         "διακομιστής")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("σχήμα delvolite")), qPrintable(run.err));
        // The key file is written only when the import succeeds.
        QCOMPARE(QFile::exists(KeyFilePath(workstation.path())), right);
    }
}

QTEST_GUILESS_MAIN(TestCliKey)
#include "tst_cli_key.moc"
