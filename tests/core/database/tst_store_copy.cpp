// Moving an installation between stores: a filled installation copied there and back holds the
// same rows, keys and stored secrets; the source is only read; a target that holds anything, a
// source this version cannot copy whole and a failure half way each leave the target as it was.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include "core/base/data_root.h"
#include "core/base/instance_lock.h"
#include "core/database/customer_find.h"
#include "core/database/data_module.h"
#include "core/database/secrets.h"
#include "core/database/store_copy.h"
#include "support/database_fixture.h"
#include "support/pg_server.h"
#include "support/recording_front.h"

using namespace delvo;

namespace {

// Every row of every table of the five databases, as text, tables by name and rows by their first
// column; the find table is left out (it is built from Customers).
QStringList Dump(DataModule &m)
{
    QStringList lines;
    for (const DatabaseFile &f : DatabaseFiles()) {
        Connection &c = m.connection(f.id);
        QStringList tables = c.tableNames();
        std::sort(tables.begin(), tables.end());
        for (const QString &table : tables) {
            if (IsCustomerFindObject(table))
                continue;
            QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QuoteName(table)));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
                lines << f.name + QLatin1Char('.') + table + QLatin1Char(' ') + values.join(QLatin1Char('|'));
            }
        }
    }
    return lines;
}

QByteArray FileDigest(const QString &dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QDir d(dir);
    for (const QString &name : d.entryList(QDir::Files, QDir::Name)) {
        QFile f(d.filePath(name));
        f.open(QIODevice::ReadOnly);
        hash.addData(name.toUtf8());
        hash.addData(f.readAll());
    }
    return hash.result();
}

QByteArray ReadWholeKey(const QString &root)
{
    QFile f(KeyFilePath(root));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The program starts on the data folder `root` without a message, on the store expected, and finds
// `dump`, the installation's rows with code 3 of customer 2 readable as "2468"; `more` looks further.
void OpensWithTheSameRows(const QString &root, bool onServer, const QStringList &dump,
                          const std::function<void(DataModule &)> &more = {})
{
    test::RecordingFront front;
    DataModule m;
    DataModuleOptions options;
    options.dataRoot = root;
    QVERIFY(m.DataModuleCreate(options));
    QCOMPARE(m.store().isServer(), onServer);
    QCOMPARE(Dump(m), dump);
    QCOMPARE(m.readCustomerRows(2).value("Codes").at(2).value("CODE").toString(), QStringLiteral("2468"));
    if (more)
        more(m);
    m.DataModuleDestroy();
    QVERIFY2(front.messages.isEmpty(), qPrintable(front.messages.value(0).text));
}

StoreLocation Files(const QString &root)
{
    return StoreLocation{StoreSettings(), root};
}

}  // namespace

class TestStoreCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void thereAndBackHoldsTheSame();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void refusedWhileTheProgramRuns();
    void failureHalfWayRemovesTheTarget();
    void thereAndBackThroughTheServer();
    void failureHalfWayOnTheServer();
    void serverSourceReadAtOneMoment();
    void keyCountersGoAlong();

private:
    test::DatabaseFixture m_source;
    QStringList m_dump;
};

void TestStoreCopy::initTestCase()
{
    DataModule &m = m_source.start();
    for (const char *name : {"Παπαδόπουλος", "Ιωάννου", "Κωνσταντίνου"})
        m_source.addCustomer(QString::fromUtf8(name));
    TableSet rows = m.readCustomerRows(2);
    rows["Codes"][2].insert(QStringLiteral("CODE"), QStringLiteral("2468"));
    m.writeCustomerRows(2, rows);
    // A customer removed: the keys that stay are not 1..n.
    Connection &customers = m.connection(DatabaseId::Customer);
    for (const Table *t : PerCustomerTables())
        customers.exec(QStringLiteral("DELETE FROM %1 WHERE \"CUSTOMER_ID\" = 1").arg(QuoteName(t->name)));
    customers.exec(QStringLiteral("DELETE FROM \"Customers\" WHERE \"CUST_ID\" = 1"));
    m.connection(DatabaseId::Stations).exec(QStringLiteral("INSERT INTO \"Station\" (\"STATION_NAME\") VALUES ('Κέντρο Α')"));
    m.connection(DatabaseId::Modems).exec(QStringLiteral("INSERT INTO \"Modem\" (\"NAME\", \"INIT_STRING\") VALUES ('M', 'ATZ')"));
    m_dump = Dump(m);
    m_source.stop();
    QVERIFY(m_dump.size() > 600);
}

// Files to a new folder and from it to another: the same rows with the same keys and the same stored
// (enciphered) values; the same key opens them; the sources' files are not touched.
void TestStoreCopy::thereAndBackHoldsTheSame()
{
    QTemporaryDir scratch;
    const QString there = scratch.filePath(QStringLiteral("there"));
    const QString back = scratch.filePath(QStringLiteral("back"));
    const QByteArray before = FileDigest(m_source.databasesDir());
    QList<int> percents;
    StoreCopyResult result = CopyStore(Files(m_source.root()), Files(there), [&](const QString &, int percent) {
        percents << percent;
    });
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(FileDigest(m_source.databasesDir()), before);
    QVERIFY(!percents.isEmpty());
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QCOMPARE(percents.last(), 100);
    // 2 customers x 97 codes, 1 station, 1 administrator, the check value.
    const auto count = [&](const QString &table) {
        for (const TableCount &c : std::as_const(result.counts))
            if (c.table == table)
                return qMakePair(c.source, c.target);
        return qMakePair(qint64(-1), qint64(-1));
    };
    QCOMPARE(count(QStringLiteral("Customers")), qMakePair(qint64(2), qint64(2)));
    QCOMPARE(count(QStringLiteral("Codes")), qMakePair(qint64(194), qint64(194)));
    QCOMPARE(count(QStringLiteral("Station")), qMakePair(qint64(1), qint64(1)));
    QCOMPARE(count(QStringLiteral("Access")), qMakePair(qint64(1), qint64(1)));
    QCOMPARE(count(QStringLiteral("InstallationKeyCheck")), qMakePair(qint64(1), qint64(1)));
    QCOMPARE(ReadWholeKey(there), ReadWholeKey(m_source.root()));

    result = CopyStore(Files(there), Files(back));
    QVERIFY2(result.ok, qPrintable(result.message));

    OpensWithTheSameRows(back, false, m_dump, [](DataModule &copy) {
        // The find table was built on the copy.
        QSqlQuery found =
            copy.connection(DatabaseId::Customer).exec(QStringLiteral("SELECT count(*) FROM \"CustomersFind\""));
        QVERIFY(found.next());
        QCOMPARE(found.value(0).toInt(), 2);
    });
}

void TestStoreCopy::refusedBeforeWriting_data()
{
    QTest::addColumn<QString>("sourceSql");   // run on the source's customer database first
    QTest::addColumn<bool>("targetHoldsFile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("target not empty") << QString() << true
                                      << QStringLiteral("δεν είναι κενός: η αντιγραφή γίνεται μόνο σε κενή βάση "
                                                        "δεδομένων ή κενό φάκελο");
    QTest::newRow("table of another version") << QStringLiteral("CREATE TABLE \"Extra\" (X INTEGER)") << false
                                              << QStringLiteral("έχει τον πίνακα Extra, που αυτή η έκδοση του "
                                                                "προγράμματος δεν γνωρίζει. Δεν αντιγράφηκε τίποτα.");
    QTest::newRow("older database") << QStringLiteral("DROP TABLE \"PanelImages\"") << false
                                    << QStringLiteral("είναι παλαιότερης έκδοσης (λείπει ο πίνακας ή η στήλη "
                                                      "PanelImages.");
}

void TestStoreCopy::refusedBeforeWriting()
{
    QFETCH(QString, sourceSql);
    QFETCH(bool, targetHoldsFile);
    QFETCH(QString, reason);
    test::DatabaseFixture source;
    if (!sourceSql.isEmpty())
        source.runSql(QStringLiteral("DelvoLite.ABS"), sourceSql);
    QTemporaryDir target;
    if (targetHoldsFile) {
        QFile note(target.filePath(QStringLiteral("notes.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("mine");
    }
    const QStringList before = QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const StoreCopyResult result = CopyStore(Files(source.root()), Files(target.path()));
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    QVERIFY(result.counts.isEmpty());
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestStoreCopy::refusedWhileTheProgramRuns()
{
    InstanceLock program;
    QCOMPARE(program.acquire(InstanceLockPath(m_source.root()), nullptr), InstanceLock::Result::Locked);
    QTemporaryDir target;
    const StoreCopyResult result = CopyStore(Files(m_source.root()), Files(target.path()));
    QVERIFY(!result.ok);
    QCOMPARE(result.message, QStringLiteral("Το πρόγραμμα τρέχει σε αυτόν τον φάκελο δεδομένων (%1)· κλείστε το και "
                                            "δοκιμάστε ξανά. Δεν αντιγράφηκε τίποτα.")
                                 .arg(m_source.root()));
    QVERIFY(QDir(target.path()).isEmpty());
}

// A failure in the middle of a table (here raised where the progress is reported, after the first
// batches of Codes): what was written is removed, the existing empty folder stays empty.
void TestStoreCopy::failureHalfWayRemovesTheTarget()
{
    QTemporaryDir target;
    int codesBatches = 0;
    const StoreCopyResult result = CopyStore(Files(m_source.root()), Files(target.path()), [&](const QString &line, int) {
        if (line.startsWith(QStringLiteral("Codes:")) && ++codesBatches == 1)
            throw DatabaseError(QStringLiteral("injected fault"));
    });
    QCOMPARE(codesBatches, 1);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.startsWith(QStringLiteral("injected fault\nΗ αντιγραφή διακόπηκε και ό,τι είχε γραφτεί "
                                                      "στον προορισμό")),
             qPrintable(result.message));
    QVERIFY(QDir(target.path()).exists());
    QVERIFY(QDir(target.path()).isEmpty());
}

namespace {
// A data folder that uses the server database `store`, with the source's installation key.
void ServerWorkstation(const QString &root, const StoreSettings &store, const QString &keyFrom)
{
    QVERIFY(QFile::copy(KeyFilePath(keyFrom), KeyFilePath(root)));
    test::WriteStoreSettings(root, store);
}

qint64 ServerTables(const QString &database)
{
    return test::TestPgServer::instance()
        .query(database, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema IN "
                                        "('delvolite', 'modems', 'stations', 'users', 'events')"))
        .toLongLong();
}
}  // namespace

// Files to an empty server database and from it to a new folder: the program opens the server with
// the same key and finds the same rows; the folder holds them too; the server, now filled, is
// refused as a target.
void TestStoreCopy::thereAndBackThroughTheServer()
{
    const QString database = test::TestPgServer::instance().createDatabase();
    const StoreSettings server = test::TestServerStore(database);
    QTemporaryDir workstation;
    ServerWorkstation(workstation.path(), server, m_source.root());
    const QByteArray before = FileDigest(m_source.databasesDir());
    StoreCopyResult result = CopyStore(Files(m_source.root()), StoreLocation{server, workstation.path()});
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(FileDigest(m_source.databasesDir()), before);
    for (const TableCount &c : std::as_const(result.counts))
        QVERIFY2(c.source == c.target, qPrintable(c.table));
    OpensWithTheSameRows(workstation.path(), true, m_dump, [](DataModule &onServer) {
        // A new customer gets the key after the highest copied one.
        Connection &c = onServer.connection(DatabaseId::Customer);
        QCOMPARE(c.insertReturningKey(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES (?)"),
                                      QStringLiteral("CUST_ID"), {QStringLiteral("Νέος")})
                     .toInt(),
                 4);
        c.exec(QStringLiteral("DELETE FROM \"Customers\" WHERE \"CUST_ID\" = 4"));
    });

    QTemporaryDir scratch;
    const QString back = scratch.filePath(QStringLiteral("back"));
    result = CopyStore(StoreLocation{server, workstation.path()}, Files(back));
    QVERIFY2(result.ok, qPrintable(result.message));
    OpensWithTheSameRows(back, false, m_dump);

    const qint64 tables = ServerTables(database);
    result = CopyStore(Files(m_source.root()), StoreLocation{server, workstation.path()});
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(QStringLiteral("δεν είναι κενός")), qPrintable(result.message));
    QCOMPARE(ServerTables(database), tables);
}

void TestStoreCopy::failureHalfWayOnTheServer()
{
    const QString database = test::TestPgServer::instance().createDatabase();
    const StoreSettings server = test::TestServerStore(database);
    int batches = 0;
    const StoreCopyResult result =
        CopyStore(Files(m_source.root()), StoreLocation{server, m_source.root()}, [&](const QString &line, int) {
            if (line.startsWith(QStringLiteral("Codes:")) && ++batches == 1)
                throw DatabaseError(QStringLiteral("injected fault"));
        });
    QVERIFY(!result.ok);
    QVERIFY2(result.message.startsWith(QStringLiteral("injected fault\n")), qPrintable(result.message));
    QCOMPARE(ServerTables(database), qint64(0));
}

// Another workstation writes to the server while its copy is read (here once the first table,
// Customers, has been read): the copy is the installation as it was when the copy started, in every
// schema, and its counts agree.
void TestStoreCopy::serverSourceReadAtOneMoment()
{
    test::TestPgServer &pg = test::TestPgServer::instance();
    const QString database = pg.createDatabase();
    const StoreSettings server = test::TestServerStore(database);
    QTemporaryDir workstation;
    ServerWorkstation(workstation.path(), server, m_source.root());
    StoreCopyResult result = CopyStore(Files(m_source.root()), StoreLocation{server, workstation.path()});
    QVERIFY2(result.ok, qPrintable(result.message));

    QTemporaryDir scratch;
    const QString back = scratch.filePath(QStringLiteral("back"));
    int writes = 0;
    result = CopyStore(StoreLocation{server, workstation.path()}, Files(back), [&](const QString &line, int) {
        if (!line.startsWith(QStringLiteral("Customers:")) || writes++ > 0)
            return;
        pg.query(database, QStringLiteral("INSERT INTO delvolite.\"Codes\" (\"CUSTOMER_ID\", \"CODE_NUMBER\") VALUES (2, 98)"));
        pg.query(database, QStringLiteral("INSERT INTO stations.\"Station\" (\"STATION_NAME\") VALUES ('Κέντρο Β')"));
        pg.query(database, QStringLiteral("DELETE FROM modems.\"Modem\""));
    });
    QCOMPARE(writes, 1);
    QVERIFY2(result.ok, qPrintable(result.message));
    for (const TableCount &c : std::as_const(result.counts))
        QVERIFY2(c.source == c.target, qPrintable(c.table));
    OpensWithTheSameRows(back, false, m_dump);
    // The writes themselves are on the server.
    QCOMPARE(pg.query(database, QStringLiteral("SELECT count(*) FROM stations.\"Station\"")).toInt(), 2);
    QCOMPARE(pg.query(database, QStringLiteral("SELECT count(*) FROM modems.\"Modem\"")).toInt(), 0);
}

namespace {
// The key the data folder's store gives the next customer (the customer is removed again).
int NextCustomerKey(const QString &root)
{
    test::RecordingFront front;
    DataModule m;
    DataModuleOptions options;
    options.dataRoot = root;
    if (!m.DataModuleCreate(options))
        return -1;
    Connection &c = m.connection(DatabaseId::Customer);
    const int key = c.insertReturningKey(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES (?)"),
                                         QStringLiteral("CUST_ID"), {QStringLiteral("Νέος")})
                        .toInt();
    c.exec(QStringLiteral("DELETE FROM \"Customers\" WHERE \"CUST_ID\" = ?"), {key});
    m.DataModuleDestroy();
    return key;
}
}  // namespace

// The last customers were deleted, so the counters are past the highest keys: each copy goes on
// from the source's counter, and a key once given is not given again, files to server and back.
void TestStoreCopy::keyCountersGoAlong()
{
    test::DatabaseFixture source;
    DataModule &m = source.start();
    for (const char *name : {"Α", "Β", "Γ"})
        source.addCustomer(QString::fromUtf8(name));
    Connection &customers = m.connection(DatabaseId::Customer);
    for (const Table *t : PerCustomerTables())
        customers.exec(QStringLiteral("DELETE FROM %1 WHERE \"CUSTOMER_ID\" = 3").arg(QuoteName(t->name)));
    customers.exec(QStringLiteral("DELETE FROM \"Customers\" WHERE \"CUST_ID\" = 3"));
    source.stop();

    const QString database = test::TestPgServer::instance().createDatabase();
    const StoreSettings server = test::TestServerStore(database);
    QTemporaryDir workstation;
    ServerWorkstation(workstation.path(), server, source.root());
    StoreCopyResult result = CopyStore(Files(source.root()), StoreLocation{server, workstation.path()});
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(NextCustomerKey(workstation.path()), 4);  // 3 was given before, 4 now and deleted again
    // 2 customers x 97 codes left; 3 x 97 given.
    QCOMPARE(test::TestPgServer::instance()
                 .query(database, QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence("
                                                 "'delvolite.\"Codes\"', 'CODES_ID'))"))
                 .toInt(),
             291);

    QTemporaryDir scratch;
    const QString back = scratch.filePath(QStringLiteral("back"));
    result = CopyStore(StoreLocation{server, workstation.path()}, Files(back));
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(NextCustomerKey(back), 5);
    QSqlDatabase codes = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counter-check"));
    codes.setDatabaseName(QDir(DatabasesDir(back)).filePath(DatabaseFileOf(DatabaseId::Customer).fileName));
    QVERIFY(codes.open());
    {
        QSqlQuery q(codes);
        QVERIFY(q.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Codes'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 291);
    }
    codes.close();
    codes = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("counter-check"));
}

QTEST_GUILESS_MAIN(TestStoreCopy)
#include "tst_store_copy.moc"
