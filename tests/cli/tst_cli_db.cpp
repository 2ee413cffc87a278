// db copy end to end: the real delvolite-cli copies a data folder's databases to an empty folder,
// prints the counts of both sides, and refuses a target that holds anything.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "support/cli_process.h"
#include "support/database_fixture.h"
#include "support/pg_server.h"

using namespace delvo;
using test::CliRun;
using test::RunCli;

class TestCliDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyToFolderAndRefusals();
    void copyToServerByUrl();
};

void TestCliDb::copyToFolderAndRefusals()
{
    test::DatabaseFixture source;
    source.start();
    source.addCustomer(QStringLiteral("Παπαδόπουλος"));
    source.stop();
    QTemporaryDir scratch;
    const QString target = scratch.filePath(QStringLiteral("copy"));

    const CliRun copied = RunCli(source.root(), {"db", "copy", "--to", target});
    QVERIFY2(copied.exitCode == 0, qPrintable(copied.err));
    const QList<QByteArray> lines = copied.out.split('\n');
    QCOMPARE(lines.first(), QByteArray("DATABASE\tTABLE\tSOURCE\tTARGET"));
    for (const char *line : {"DelvoLite\tCustomers\t1\t1", "DelvoLite\tCodes\t97\t97", "DelvoLite\tEventsPhones1\t77\t77",
                             "DelvoLite\tInstallationKeyCheck\t1\t1", "Users\tAccess\t1\t1", "Events\tEvent\t0\t0"})
        QVERIFY2(lines.contains(line), line);
    QVERIFY2(copied.err.contains(QStringLiteral("η πηγή δεν άλλαξε")), qPrintable(copied.err));
    // The copy is a data folder of its own.
    const CliRun listed = RunCli(target, {"customers", "list"});
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
    QVERIFY(listed.out.contains(QStringLiteral("\tΠαπαδόπουλος\t").toUtf8()));

    const CliRun again = RunCli(source.root(), {"db", "copy", "--to", target});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("δεν είναι κενός")), qPrintable(again.err));
    QVERIFY(again.out.isEmpty());

    const CliRun password = RunCli(source.root(), {"db", "copy", "--to", "postgresql://tech:secret@db.office.lan/delvo"});
    QCOMPARE(password.exitCode, 2);
    QVERIFY2(password.err.contains(QStringLiteral("δεν πρέπει να περιέχει κωδικό")), qPrintable(password.err));

    const CliRun itself = RunCli(source.root(), {"db", "copy", "--to", source.root()});
    QCOMPARE(itself.exitCode, 2);
}

void TestCliDb::copyToServerByUrl()
{
    test::DatabaseFixture source;
    source.start();
    source.addCustomer(QStringLiteral("Ιωάννου"));
    source.stop();
    test::TestPgServer &server = test::TestPgServer::instance();
    const QString database = server.createDatabase();
    const QString url = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?sslmode=disable").arg(server.user()).arg(server.port()).arg(database);
    const CliRun copied = RunCli(source.root(), {"db", "copy", "--to", url});
    QVERIFY2(copied.exitCode == 0, qPrintable(copied.err));
    QVERIFY(copied.out.split('\n').contains("DelvoLite\tCodes\t97\t97"));
    QCOMPARE(server.query(database, QStringLiteral("SELECT \"LASTNAME\" FROM delvolite.\"Customers\"")).toString(),
             QStringLiteral("Ιωάννου"));
    const CliRun again = RunCli(source.root(), {"db", "copy", "--to", url});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("δεν είναι κενός")), qPrintable(again.err));
}

QTEST_GUILESS_MAIN(TestCliDb)
#include "tst_cli_db.moc"
