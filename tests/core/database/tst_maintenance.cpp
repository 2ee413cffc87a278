/*
 * Tests the compaction and repair commands, and the file-level calls beneath them, on databases
 * set up by DatabaseFixture. RecordingFront records every message a command shows and supplies the
 * answers to its questions. The cases are: a compaction that commits a pending edit and reopens
 * the customers, a repair of a sound file, a damaged index found at start and rebuilt once the
 * person agrees, a non-database file that both calls leave byte-for-byte unchanged, and a jobs
 * lock that blocks both commands. When the fixture runs on a server the expected messages differ.
 * Tests that write raw bytes into database files are marked DELVO_EMBEDDED_FILES_ONLY.
 */
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QFileInfo>
#include <QTest>

#include "core/base/data_root.h"
#include "core/base/instance_lock.h"
#include "core/database/maintenance.h"
#include "core/database/table_model.h"
#include "support/database_fixture.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

class TestMaintenance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compactionCommitsPendingChanges();
    void repairOfSoundFile();
    void repairRebuildsDamagedFile();
    void compactionFailureLeavesFile();
    void noMaintenanceDuringAJobsRun();
};

static int count(DataModule &m, const QString &sql)
{
    // Returns -1 when the query yields no row, so a failed query is not mistaken for a count of
    // zero.
    QSqlQuery q = m.connection(DatabaseId::Customer).exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

void TestMaintenance::compactionCommitsPendingChanges()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    db.addCustomer(QStringLiteral("A"));
    db.addCustomer(QStringLiteral("B"));
    m.setCurrentCustomerRow(1);
    // The edit is only pending, which leaves the customer database inside a transaction.
    QVERIFY(m.table(QStringLiteral("Codes"))->setValue(2, QStringLiteral("CODE"), QStringLiteral("9090")));
    QVERIFY(m.inTransaction(DatabaseId::Customer));
    // Saved now because compaction resets the current row, and the id is needed later to read this
    // customer's rows back.
    const int secondId = m.currentCustomerId();
    RecordingFront front;
    QVERIFY(RunCompactCommand(m, MaintenanceMode::User));
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().caption, QString::fromUtf8("Πληροφορία"));
    // On the server there is no file to compact: the server's own upkeep runs and the person is told so.
    QCOMPARE(front.messages.first().text,
             db.onServer() ? QString::fromUtf8("Η συντήρηση της βάσης δεδομένων στον διακομιστή (VACUUM και ANALYZE) ήταν "
                                               "επιτυχής. Στον διακομιστή δεν υπάρχουν αρχεία να συμπιεστούν: τα "
                                               "αντίγραφα ασφαλείας τα κρατά ο ίδιος ο διακομιστής.")
                           : QString::fromUtf8("Η συμπίεση της βάσης δεδομένων ήταν επιτυχής."));
    QVERIFY(!m.inTransaction(DatabaseId::Customer));
    QCOMPARE(m.currentCustomerRow(), 0);  // Customers reopened: the first customer is current
    // The pending edit survives compaction, so it was committed rather than dropped.
    QCOMPARE(m.readCustomerRows(secondId).value("Codes").at(2).value("CODE").toString(), QStringLiteral("9090"));
    // Each customer gets 97 Codes rows, which is also the per-customer count in
    // repairRebuildsDamagedFile.
    QCOMPARE(m.table(QStringLiteral("Codes"))->rowCount(), 97);
    // Any temporary file left behind by compaction would be listed in the failure text.
    QStringList leftovers = QDir(db.databasesDir()).entryList({QStringLiteral("*.tmp*")}, QDir::Files);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
}

void TestMaintenance::repairOfSoundFile()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    db.addCustomer(QStringLiteral("A"));
    RecordingFront front;
    QVERIFY(RunRepairCommand(m, MaintenanceMode::User));
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().text,
             db.onServer() ? QString::fromUtf8("Ο έλεγχος της βάσης δεδομένων στον διακομιστή βρήκε όλους τους πίνακες "
                                               "αναγνώσιμους. Στον διακομιστή δεν υπάρχουν αρχεία να επισκευαστούν: τα "
                                               "αντίγραφα ασφαλείας τα κρατά ο ίδιος ο διακομιστής.")
                           : QString::fromUtf8("Η επισκευή της βάσης δεδομένων ήταν επιτυχής"));
    QCOMPARE(m.readCustomerRows(1).value("Codes").first().value("CODE").toString(), QStringLiteral("1234"));
    // A sound file is repaired in place; no damaged copy is set aside.
    QCOMPARE(QDir(db.databasesDir()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
}

void TestMaintenance::repairRebuildsDamagedFile()
{
    DELVO_EMBEDDED_FILES_ONLY();
    DatabaseFixture db;
    db.start();
    for (const char *name : {"A", "B", "C"})
        db.addCustomer(QString::fromLatin1(name));
    // Stopping closes the database, so the raw write below is not overwritten or cached by an open
    // connection.
    db.stop();
    // Overwrite the root page of the Codes index: the rows themselves stay readable.
    const int page = db.queryValue(QStringLiteral("DelvoLite.ABS"),
                                   QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'IndexName_Codes'")).toInt();
    const int pageSize = db.queryValue(QStringLiteral("DelvoLite.ABS"), QStringLiteral("PRAGMA page_size")).toInt();
    // Page 1 holds the file header; requiring a later page confines the damage to the index.
    QVERIFY(page > 1);
    {
        QFile f(db.filePath(QStringLiteral("DelvoLite.ABS")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page N starts at (N-1) times the page size; the write
        // begins 8 bytes into that page.
        f.seek(qint64(page - 1) * pageSize + 8);
        f.write(QByteArray(64, '\x5A'));
    }
    const QString path = db.filePath(QStringLiteral("DelvoLite.ABS"));
    const auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Snapshot used to prove that refusing the repair leaves the file unchanged.
    const QByteArray damagedBytes = bytes();
    {
        // The start finds the damage before it writes anything; refusing the repair ends it there.
        RecordingFront front;
        front.answers = {Answer::No};
        QVERIFY(!db.tryStart());
        QCOMPARE(front.messages.size(), 1);
        QVERIFY2(front.messages.first().text.contains(QStringLiteral("είναι κατεστραμμένη")),
                 qPrintable(front.messages.first().text));
        QVERIFY(front.messages.first().text.contains(path));
        QCOMPARE(bytes(), damagedBytes);
    }
    RecordingFront front;
    front.answers = {Answer::Yes};  // the repair offered at start
    DataModule &m = db.start();
    const QStringList aside =
        QDir(db.databasesDir()).entryList({QStringLiteral("DelvoLite.ABS.damaged-*")}, QDir::Files);
    // Exactly one copy of the damaged file is kept aside, and its size matches the bytes captured
    // before the repair.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(QFileInfo(QDir(db.databasesDir()).filePath(aside.first())).size(), damagedBytes.size());
    // Every row from the integrity check reads 'ok', so the rebuilt file is sound.
    QCOMPARE(count(m, QStringLiteral("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'")), 0);
    // All three customers' rows survive the rebuild, because only the index was overwritten.
    QCOMPARE(count(m, QStringLiteral("SELECT count(*) FROM \"Codes\"")), 3 * 97);
    QCOMPARE(count(m, QStringLiteral("SELECT count(*) FROM \"Codes\" WHERE \"CUSTOMER_ID\" = 2")), 97);
    // Counters go on from where they were.
    QCOMPARE(db.addCustomer(QStringLiteral("D")), 4);
    QCOMPARE(m.readCustomerRows(1).value("Codes").first().value("CODE").toString(), QStringLiteral("1234"));
}

void TestMaintenance::compactionFailureLeavesFile()
{
    DELVO_EMBEDDED_FILES_ONLY();
    DatabaseFixture db(DatabaseFixture::Root::Empty);
    const QByteArray garbage(5000, '\x17');
    {
        QFile f(db.filePath(QStringLiteral("Foreign.ABS")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    Connection c(QStringLiteral("foreign"), db.filePath(QStringLiteral("Foreign.ABS")));
    QString error;
    QVERIFY(!CompactDatabaseFile(c, &error));
    QVERIFY(!error.isEmpty());
    // A non-empty result from RepairDatabaseFile means the repair failed.
    QVERIFY(!RepairDatabaseFile(c).isEmpty());
    QFile f(db.filePath(QStringLiteral("Foreign.ABS")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), garbage);
    // Neither failed call left a temporary or set-aside file next to the original.
    QCOMPARE(QDir(db.databasesDir()).entryList(QDir::Files), QStringList{QStringLiteral("Foreign.ABS")});
}

// The panels of a jobs run write the customer database beside the program: while the run holds its
// lock, neither command replaces the file; once it is over they do.
void TestMaintenance::noMaintenanceDuringAJobsRun()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    db.addCustomer(QStringLiteral("A"));
    const QString file = QDir(db.databasesDir()).filePath(QStringLiteral("DelvoLite.ABS"));
    RecordingFront front;
    {
        InstanceLock run;
        // Taking the jobs lock here makes this test act as a running jobs process.
        QCOMPARE(run.acquire(JobsLockPath(db.root()), nullptr), InstanceLock::Result::Locked);
        const QDateTime before = QFileInfo(file).lastModified();
        QVERIFY(!RunCompactCommand(m, MaintenanceMode::User));
        QVERIFY(!RunRepairCommand(m, MaintenanceMode::User));
        // One refusal message per command; the first is checked in full.
        QCOMPARE(front.messages.size(), 2);
        QCOMPARE(front.messages.first().text,
                 QString::fromUtf8("Εκτελούνται εργασίες σε πίνακες (delvolite-cli jobs) με αυτόν τον φάκελο δεδομένων. "
                                   "Η συντήρηση της βάσης δεδομένων αντικαθιστά τα αρχεία της και δεν μπορεί να γίνει "
                                   "όσο αυτές εκτελούνται· δοκιμάστε ξανά όταν τελειώσουν."));
        // An unchanged modification time shows the refused commands did not touch the file.
        QCOMPARE(QFileInfo(file).lastModified(), before);
    }
    // With run out of scope the lock no longer blocks, and the same command succeeds.
    QVERIFY(RunCompactCommand(m, MaintenanceMode::User));
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
