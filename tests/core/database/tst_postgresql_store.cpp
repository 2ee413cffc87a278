// What only the server store has: its schemas and types, its key function, a server that cannot
// be reached, another workstation's lock, and a transaction the server failed. Everything the two
// stores share runs in the other database tests, once per store.

#include <QDir>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include "core/base/data_root.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/database/key_check.h"
#include "core/database/table_model.h"
#include "support/cli_process.h"
#include "support/database_fixture.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

class TestPostgreSqlStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fiveSchemasOneDeclaration_data();
    void fiveSchemasOneDeclaration();
    void serverKeysAreTheProgramsKeys_data();
    void serverKeysAreTheProgramsKeys();
    void unreachableServerEndsTheStart_data();
    void unreachableServerEndsTheStart();
    void lockedRowsRefuseTheWholeWrite();
    void failedTransactionIsNeverReportedSaved();
    void aFailedWriteFreesItsStatements();
    void commandLineOnTheServer();
};

void TestPostgreSqlStore::initTestCase()
{
    // Every fixture of this program opens its databases on the test server.
    qputenv("DELVO_TEST_STORE", "postgresql");
}

void TestPostgreSqlStore::fiveSchemasOneDeclaration_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");  // information_schema's data type, with the width
    QTest::addColumn<QString>("identity");
    QTest::newRow("customer key") << "DelvoLite.ABS" << "Customers" << "CUST_ID" << "integer" << "YES";
    QTest::newRow("text of 64") << "DelvoLite.ABS" << "Customers" << "LASTNAME" << "character varying(64)" << "NO";
    QTest::newRow("memo") << "DelvoLite.ABS" << "Customers" << "NOTES" << "text" << "NO";
    QTest::newRow("enciphered code") << "DelvoLite.ABS" << "Codes" << "CODE" << "text" << "NO";
    QTest::newRow("logical") << "DelvoLite.ABS" << "Zones" << "BELL" << "smallint" << "NO";
    QTest::newRow("large integer") << "DelvoLite.ABS" << "WirelessReceiver1" << "REGISTERED_0_31" << "bigint" << "NO";
    QTest::newRow("float") << "DelvoLite.ABS" << "PowerSupplies" << "PS_1_MAX_CURRENT_1" << "double precision" << "NO";
    QTest::newRow("modem key") << "Modems.ABS" << "Modem" << "MODEM_ID" << "integer" << "YES";
    QTest::newRow("station key") << "Stations.ABS" << "Station" << "STATION_ID" << "integer" << "YES";
    QTest::newRow("password hash") << "Users.ABS" << "Access" << "PASSWORD" << "text" << "NO";
    QTest::newRow("event text") << "Events.ABS" << "Event" << "DESCRIPTION" << "character varying(64)" << "NO";
}

// The first start makes the five databases as five schemas of the server database, with the
// declared columns in the server's types.
void TestPostgreSqlStore::fiveSchemasOneDeclaration()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    QFETCH(QString, identity);
    RecordingFront front;
    DatabaseFixture db(DatabaseFixture::Root::Empty);
    db.start();
    db.stop();
    const QString where = QStringLiteral(" FROM information_schema.columns WHERE table_schema = current_schema() AND "
                                         "table_name = '%1' AND column_name = '%2'")
                              .arg(table, column);
    QCOMPARE(db.queryValue(file, QStringLiteral("SELECT data_type || coalesce('(' || character_maximum_length || ')', '')") +
                                     where)
                 .toString(),
             type);
    QCOMPARE(db.queryValue(file, QStringLiteral("SELECT is_identity") + where).toString(), identity);
    QVERIFY2(front.messages.isEmpty(), qPrintable(front.messages.value(0).text));
}

void TestPostgreSqlStore::serverKeysAreTheProgramsKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("ascii") << "Smith & Co" << "smith & co";
    QTest::newRow("tonos and final sigma") << u("Παπαδόπουλος") << u("παπαδοπουλοσ");
    QTest::newRow("capitals with tonos") << u("ΆΓΙΟΣ ΝΙΚΌΛΑΟΣ") << u("αγιοσ νικολαοσ");
    QTest::newRow("dialytika") << u("Ϊλιον ΐ ϋ") << u("ιλιον ι υ");
    QTest::newRow("latin accents") << u("Müller Ångström") << u("muller angstrom");
    QTest::newRow("empty") << "" << "";
}

// The find table's keys are made by the server (a trigger, whatever writes Customers) and the
// typed text's by the program: both must give the same key, or a customer is never found.
void TestPostgreSqlStore::serverKeysAreTheProgramsKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(SearchKey(text), key);
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(text);
    QSqlQuery q = m.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT \"LASTNAME\" FROM \"CustomersFind\" WHERE \"CUST_ID\" = ?"), {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), key);
}

void TestPostgreSqlStore::unreachableServerEndsTheStart_data()
{
    QTest::addColumn<bool>("listening");  // false: no server at the port; true: the server, an unknown role
    QTest::newRow("no server at the port") << false;
    QTest::newRow("login refused") << true;
}

// A server that cannot be reached or refuses the login ends the start with a message naming the
// server; nothing is created, neither in the data folder nor on the server.
void TestPostgreSqlStore::unreachableServerEndsTheStart()
{
    QFETCH(bool, listening);
    RecordingFront front;
    DatabaseFixture db(DatabaseFixture::Root::Empty);
    StoreSettings store = db.store();
    if (listening) {
        store.user = QStringLiteral("nobody_here");
    } else {
        QTcpServer probe;  // a port nothing listens on once the probe is gone
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        store.host = QStringLiteral("127.0.0.1");
        store.port = probe.serverPort();
    }
    WriteStoreSettings(db.root(), store);
    QVERIFY(!db.tryStart());
    QCOMPARE(db.administratorQuestions(), 0);
    QCOMPARE(front.messages.size(), 1);
    const QString text = front.messages.first().text;
    const QString named = u("Δεν στάθηκε δυνατή η σύνδεση με τη βάση δεδομένων (διακομιστής %1:%2, βάση %3, χρήστης %4): ")
                              .arg(store.host)
                              .arg(store.port)
                              .arg(store.database, store.user);
    QVERIFY2(text.startsWith(named), qPrintable(text));
    QVERIFY2(text.endsWith(u("Η εφαρμογή θα τερματιστεί.")), qPrintable(text));
    QCOMPARE(front.messages.first().icon, MessageIcon::Error);
    QVERIFY(!QFile::exists(KeyFilePath(db.root())));
    QCOMPARE(QDir(db.databasesDir()).entryList(QDir::Files), QStringList());
    for (const DatabaseFile &file : DatabaseFiles())
        QVERIFY2(!db.hasDatabase(file.fileName), qPrintable(file.fileName));
}

// Another workstation holds the customer's rows: a write waits up to the lock time-out and then
// fails whole, with the same clear message as a busy file, naming the server.
void TestPostgreSqlStore::lockedRowsRefuseTheWholeWrite()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    const TableSet before = m.readCustomerRows(id);
    Connection &customers = m.connection(DatabaseId::Customer);
    customers.exec(QStringLiteral("SET lock_timeout TO 10"));  // the wait before giving up, shortened
    Connection other(QStringLiteral("other workstation"), db.store(), DatabaseFileOf(DatabaseId::Customer).schema);
    other.open();
    other.beginIfNeeded();
    other.exec(QStringLiteral("SELECT * FROM \"Zones\" WHERE \"CUSTOMER_ID\" = ? FOR UPDATE"), {id});

    TableSet changed = before;
    changed["Codes"][4]["CODE"] = QStringLiteral("1357");
    changed["Zones"][0]["BELL"] = true;
    try {
        m.writeCustomerRows(id, changed);
        QFAIL("the write went through a held lock");
    } catch (const DatabaseError &e) {
        QVERIFY(e.busy());
        QCOMPARE(e.message(), u("Η βάση δεδομένων %1 χρησιμοποιείται αυτή τη στιγμή από άλλο σταθμό εργασίας. Η ενέργεια "
                                "δεν ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από αυτήν. Δοκιμάστε ξανά σε λίγο.")
                                  .arg(customers.location()));
    }
    QVERIFY(!customers.inTransaction());
    other.rollback();
    QCOMPARE(m.readCustomerRows(id), before);
    m.writeCustomerRows(id, changed);
    QCOMPARE(m.readCustomerRows(id).value("Codes").at(4).value("CODE").toString(), QStringLiteral("1357"));
}

// After a failed statement the server keeps the transaction open but will only roll it back; its
// COMMIT would answer ROLLBACK without an error. The save must say that nothing was kept.
void TestPostgreSqlStore::failedTransactionIsNeverReportedSaved()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("Before"));
    Connection &customers = m.connection(DatabaseId::Customer);
    QVERIFY(m.beginIfNeeded(DatabaseId::Customer));
    customers.exec(QStringLiteral("UPDATE \"Customers\" SET \"LASTNAME\" = 'After' WHERE \"CUST_ID\" = ?"), {id});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, customers.exec(QStringLiteral("SELECT no_such_column FROM \"Customers\"")));
    RecordingFront front;
    QVERIFY(!m.commit(DatabaseId::Customer));
    QCOMPARE(front.messages.size(), 1);
    QVERIFY2(front.messages.first().text.startsWith(u("Οι αλλαγές δεν αποθηκεύτηκαν")),
             qPrintable(front.messages.first().text));
    QVERIFY(!customers.inTransaction());
    QCOMPARE(db.queryValue(QStringLiteral("DelvoLite.ABS"),
                           QStringLiteral("SELECT \"LASTNAME\" FROM \"Customers\" WHERE \"CUST_ID\" = %1").arg(id))
                 .toString(),
             QStringLiteral("Before"));
    // The connection is usable again.
    QVERIFY(m.beginIfNeeded(DatabaseId::Customer));
    customers.exec(QStringLiteral("UPDATE \"Customers\" SET \"LASTNAME\" = 'After' WHERE \"CUST_ID\" = ?"), {id});
    QVERIFY(m.commit(DatabaseId::Customer));
    QCOMPARE(db.queryValue(QStringLiteral("DelvoLite.ABS"),
                           QStringLiteral("SELECT \"LASTNAME\" FROM \"Customers\" WHERE \"CUST_ID\" = %1").arg(id))
                 .toString(),
             QStringLiteral("After"));
}

namespace {
QStringList g_driverWarnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_driverWarnings << text;
}
}  // namespace

// A write that another workstation's lock fails half way, with statements of the write still
// prepared: each is freed on the server once the transaction has been rolled back, and the driver
// has nothing to complain about.
void TestPostgreSqlStore::aFailedWriteFreesItsStatements()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    Connection &customers = m.connection(DatabaseId::Customer);
    customers.exec(QStringLiteral("SET lock_timeout TO 10"));
    const auto statements = [&] {
        QSqlQuery q = customers.exec(QStringLiteral("SELECT count(*) FROM pg_prepared_statements"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    Connection other(QStringLiteral("other workstation"), db.store(), DatabaseFileOf(DatabaseId::Customer).schema);
    other.open();
    other.beginIfNeeded();
    other.exec(QStringLiteral("SELECT * FROM \"Zones\" WHERE \"CUSTOMER_ID\" = ? FOR UPDATE"), {id});
    TableSet changed = m.readCustomerRows(id);
    changed["Codes"][4]["CODE"] = QStringLiteral("1357");
    changed["Zones"][0]["BELL"] = true;
    const int before = statements();

    g_driverWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m.writeCustomerRows(id, changed));
    qInstallMessageHandler(previous);
    QVERIFY2(g_driverWarnings.isEmpty(), qPrintable(g_driverWarnings.join(QLatin1Char('\n'))));
    QVERIFY(!customers.inTransaction());
    QCOMPARE(statements(), before);
    other.rollback();
}

// delvolite-cli --database URL: the databases on the server named there, whatever the settings
// file says; a URL with a password and a server that cannot be reached are refused.
void TestPostgreSqlStore::commandLineOnTheServer()
{
    QTemporaryDir root;
    TestPgServer &server = TestPgServer::instance();
    const QString database = server.createDatabase();
    const QString url = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?sslmode=disable")
                            .arg(server.user())
                            .arg(server.port())
                            .arg(database);
    const CliRun init = RunCli(root.path(), {"--database", url, "init", "--admin", "admin"}, "secret\n");
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    const CliRun add = RunCli(root.path(), {"--database", url, "customers", "add", "--lastname", u("Παπαδόπουλος")});
    QVERIFY2(add.exitCode == 0, qPrintable(add.err));
    const QString id = QString::fromUtf8(add.out).trimmed();
    QCOMPARE(id, QStringLiteral("1"));
    const CliRun found = RunCli(root.path(), {"--database", url, "customers", "find", u("ΠΑΠΑΔΟ")});
    QVERIFY2(found.exitCode == 0, qPrintable(found.err));
    QCOMPARE(QString::fromUtf8(found.out), u("CUST_ID\tLASTNAME\tFIRSTNAME\n1\tΠαπαδόπουλος\t\n"));
    // The rows are on the server, not in the data folder.
    QVERIFY(!QFile::exists(QDir(root.path()).filePath(QStringLiteral("Databases/DelvoLite.ABS"))));
    QCOMPARE(server.query(database, QStringLiteral("SELECT count(*) FROM delvolite.\"Customers\"")).toInt(), 1);

    const CliRun withPassword = RunCli(root.path(), {"--database", QStringLiteral("postgresql://%1:secret@127.0.0.1:%2/%3")
                                                                       .arg(server.user())
                                                                       .arg(server.port())
                                                                       .arg(database),
                                                     "customers", "list"});
    QCOMPARE(withPassword.exitCode, 2);
    QVERIFY2(!withPassword.err.contains(QStringLiteral("secret")), qPrintable(withPassword.err));

    QTcpServer probe;  // a port nothing listens on once the probe is gone
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = probe.serverPort();
    probe.close();
    const CliRun dead = RunCli(root.path(), {"--database", QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                                                               .arg(server.user())
                                                               .arg(deadPort)
                                                               .arg(database),
                                             "customers", "list"});
    QCOMPARE(dead.exitCode, 1);
    QVERIFY2(dead.err.contains(u("Δεν στάθηκε δυνατή η σύνδεση με τη βάση δεδομένων (διακομιστής 127.0.0.1:%1, βάση %2")
                                   .arg(deadPort)
                                   .arg(database)),
             qPrintable(dead.err));
}

QTEST_MAIN(TestPostgreSqlStore)
#include "tst_postgresql_store.moc"
