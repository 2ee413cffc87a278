// delvolite-cli jobs end to end: the real runner and its panel processes on a data folder of its
// own, against simulated panels served by this process over loopback TCP and a modem on a
// pseudo-terminal.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "core/areas/access.h"
#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "core/base/instance_lock.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "panelsim/sim_monitor.h"
#include "support/cli_process.h"

using namespace delvo;

namespace {

using test::CliRun;

// The access image of panel code and access code 0000 (the codes of a new customer), no call-back.
QByteArray AccessImage()
{
    return QByteArray::fromHex("000000000000FFFFFF0000");
}

// Source 1, code 15, zone 5, 20:30, Monday 12 March; then an arming without a source, 1 October.
const QList<QByteArray> kEvents{QByteArray::fromHex("010F05141E0C13"), QByteArray::fromHex("0000000809010A")};

// A TCP/IP module with its panel, listening on loopback.
struct TcpPanel {
    sim::SimPanel panel;
    sim::TcpListenEndpoint endpoint;
    bool listen()
    {
        panel.setArea(quint8(kAccessArea), AccessImage());
        QString error;
        if (!endpoint.listen(QHostAddress::LocalHost, 0, &error))
            return false;
        sim::Attach(&endpoint, &panel);
        return true;
    }
    QString port() const { return QString::number(endpoint.port()); }
};

QJsonObject panelOf(const QJsonObject &report, int customer)
{
    for (const QJsonValue &p : report.value("panels").toArray())
        if (p.toObject().value("customer").toInt() == customer)
            return p.toObject();
    return {};
}

QJsonObject stateOf(const QJsonArray &states, int customer)
{
    for (const QJsonValue &s : states)
        if (s.toObject().value("customer").toInt() == customer)
            return s.toObject();
    return {};
}

}  // namespace

class TestCliJobs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void runOverManyPanels();
    void eventsReadTwiceAreStoredOnce();
    void killedRunLeavesTheAttemptOpen();
    void locksKeepRunsApart();

private:
    CliRun cli(const QStringList &arguments, const std::function<bool()> &stopWhen = {})
    {
        return test::RunCli(m_dir.path(), arguments, {}, stopWhen);
    }
    int addCustomer(const QStringList &fields);
    QJsonArray states();
    qint64 countRows(const QString &sql);

    QTemporaryDir m_dir;
};

void TestCliJobs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const CliRun init = test::RunCli(m_dir.path(), {"init", "--admin", "admin"}, "secret\n");
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
}

int TestCliJobs::addCustomer(const QStringList &fields)
{
    const CliRun add = cli(QStringList{"customers", "add"} + fields);
    if (add.exitCode != 0)
        qWarning() << add.err;
    return add.out.trimmed().toInt();
}

QJsonArray TestCliJobs::states()
{
    const CliRun run = cli({"jobs", "status", "--json"});
    if (run.exitCode != 0)
        qWarning() << run.err;
    return QJsonDocument::fromJson(run.out).array();
}

qint64 TestCliJobs::countRows(const QString &sql)
{
    qint64 count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("jobs-test"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("Databases/DelvoLite.ABS")));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                count = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("jobs-test"));
    return count;
}

// Three TCP/IP panels (one answers, one is silent, one refuses the access code), one behind a modem
// and a customer with no way to the panel: the report line by line, its JSON, the exit status and
// each customer's state.
void TestCliJobs::runOverManyPanels()
{
    TcpPanel good;
    TcpPanel refusing;
    QVERIFY(good.listen());
    QVERIFY(refusing.listen());
    refusing.panel.setAccessCode(0x4321);
    good.panel.monitor().setEvents(kEvents);
    // Silent: takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });
    // The workstation's modem, with a panel behind it.
    sim::PtyEndpoint pty;
    sim::SimPanel modemPanel;
    QString error;
    QVERIFY2(pty.open(&error), qPrintable(error));
    sim::SimModem modem(&pty, &modemPanel);
    modemPanel.setArea(quint8(kAccessArea), AccessImage());
    IniFile settings;
    QVERIFY(settings.load(SettingsFilePath(m_dir.path())));
    settings.setValue(QString::fromLatin1(ini::kModemSection), QStringLiteral("ComPortDevice"), pty.devicePath());
    QVERIFY(settings.save());

    const int a = addCustomer({"--lastname", "Άλφα", "--dyndns", "localhost", "--port", good.port()});
    const int b = addCustomer({"--lastname", "Βήτα", "--ip3", "127", "--ip2", "0", "--ip1", "0", "--ip0", "1", "--port",
                               QString::number(silent.serverPort())});
    const int c = addCustomer({"--lastname", "Γάμμα", "--dyndns", "127.0.0.1", "--port", refusing.port()});
    const int d = addCustomer({"--lastname", "Δέλτα", "--panelphone", "2101234567"});
    const int e = addCustomer({"--lastname", "Έψιλον"});
    const QString ids = QStringLiteral("%1,%2,%3,%4,%5").arg(a).arg(b).arg(c).arg(d).arg(e);
    // The modem connection alone takes some seconds at the specified modem timings.
    const QStringList run{"jobs", "run", "--job", "status,clock", "--customers", ids, "--parallel", "4",
                          "--time-limit", "15", "--retry-wait", "0", "--retries"};

    const CliRun text = cli(run + QStringList{"0"});
    QCOMPARE(text.exitCode, 1);
    const QStringList lines = QString::fromUtf8(text.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("%1\tΆλφα\tTCP/IP localhost:%2\tdone: clock set to ").arg(a).arg(good.port())),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).contains(QStringLiteral("; status: battery ")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).endsWith(QStringLiteral(" V, mains ok, troubles: none")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("%1\tΒήτα\tTCP/IP 127.0.0.1:%2\tfailed: ξεπεράστηκε το χρονικό όριο των 15 "
                                                   "δευτερολέπτων")
                                        .arg(b)
                                        .arg(silent.serverPort())),
             qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QStringLiteral("%1\tΓάμμα\tTCP/IP 127.0.0.1:%2\tfailed: Λάθος κωδικός πρόσβασης: Λανθασμένος "
                                         "κωδικός πρόσβασης.")
                              .arg(c)
                              .arg(refusing.port()));
    QVERIFY2(lines.at(3).startsWith(QStringLiteral("%1\tΔέλτα\tmodem %2 2101234567\tdone: clock set to ").arg(d).arg(pty.devicePath())),
             qPrintable(lines.at(3)));
    QCOMPARE(lines.at(4), QStringLiteral("%1\tΈψιλον\t-\tskipped: χωρίς τρόπο σύνδεσης (διεύθυνση TCP/IP ή τηλέφωνο "
                                         "πίνακα)")
                              .arg(e));
    QCOMPARE(lines.at(5), QStringLiteral("done 2, failed 2, skipped 1, differs from record 0"));
    QVERIFY(modem.commands().contains(QStringLiteral("ATDT2101234567")));

    // The same as JSON: the silent panel was tried again, the refused one was not.
    const CliRun json = cli(run + QStringList{"1", "--json"});
    QCOMPARE(json.exitCode, 1);
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(report.value("summary").toObject(),
             QJsonObject({{"done", 2}, {"failed", 2}, {"skipped", 1}, {"differsFromRecord", 0}}));
    struct Expected {
        int customer;
        const char *result;
        int attempts;
    };
    for (const Expected &x : {Expected{a, "done", 1}, Expected{b, "failed", 2}, Expected{c, "failed", 1},
                              Expected{d, "done", 1}, Expected{e, "skipped", 0}}) {
        const QJsonObject panel = panelOf(report, x.customer);
        QCOMPARE(panel.value("result").toString(), QString::fromLatin1(x.result));
        QCOMPARE(panel.value("attempts").toInt(), x.attempts);
    }
    const QJsonObject status = panelOf(report, a).value("jobs").toObject().value("status").toObject();
    QCOMPARE(status.value("mainsFailure").toBool(), false);
    QCOMPARE(status.value("troubles").toArray(), QJsonArray());

    // Each customer's state after two runs.
    const QJsonArray all = states();
    const QJsonObject sa = stateOf(all, a), sb = stateOf(all, b), sc = stateOf(all, c), sd = stateOf(all, d),
                      se = stateOf(all, e);
    QCOMPARE(sa.value("failuresInRow").toInt(), 0);
    QVERIFY(!sa.value("lastSuccess").toString().isEmpty());
    QCOMPARE(sa.value("lastError").toString(), QString());
    QCOMPARE(sa.value("finished").toBool(), true);
    QCOMPARE(sb.value("failuresInRow").toInt(), 2);
    QCOMPARE(sb.value("lastSuccess").toString(), QString());
    QCOMPARE(sb.value("lastError").toString(), QStringLiteral("ξεπεράστηκε το χρονικό όριο των 15 δευτερολέπτων"));
    QCOMPARE(sc.value("failuresInRow").toInt(), 2);
    QCOMPARE(sc.value("lastError").toString(), QStringLiteral("Λάθος κωδικός πρόσβασης: Λανθασμένος κωδικός πρόσβασης."));
    QCOMPARE(sd.value("lastResult").toString(), QStringLiteral("done"));
    QCOMPARE(se.value("lastResult").toString(), QStringLiteral("skipped"));
    QCOMPARE(se.value("lastAttempt").toString(), QString());
    qDeleteAll(held);
}

// The events job twice over the same event memory: the database keeps each event once; the
// events file of the customer is written as events --save writes it.
void TestCliJobs::eventsReadTwiceAreStoredOnce()
{
    TcpPanel panel;
    QVERIFY(panel.listen());
    panel.panel.monitor().setEvents(kEvents);
    const int id = addCustomer({"--lastname", "Ζήτα", "--firstname", "Νίκος", "--dyndns", "127.0.0.1", "--port", panel.port()});
    const QString dir = m_dir.filePath(QStringLiteral("events"));
    const QStringList run{"jobs", "run", "--job", "events", "--customers", QString::number(id), "--events-dir", dir};
    const QString count = QStringLiteral("SELECT count(*) FROM \"PanelEvents\" WHERE \"CUSTOMER_ID\" = %1").arg(id);

    const CliRun first = cli(run);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(first.out.contains("done: events 2 read, 2 new\n"), first.out.constData());
    QCOMPARE(countRows(count), 2);
    const CliRun second = cli(run);
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QVERIFY2(second.out.contains("done: events 2 read, 0 new\n"), second.out.constData());
    QCOMPARE(countRows(count), 2);
    // A newer event comes first in the memory: only it is new.
    panel.panel.monitor().setEvents(QList<QByteArray>{QByteArray::fromHex("010F06141F0C13")} + kEvents);
    const CliRun third = cli(run);
    QVERIFY2(third.out.contains("done: events 3 read, 1 new\n"), third.out.constData());
    QCOMPARE(countRows(count), 3);
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM \"PanelEvents\" WHERE \"CUSTOMER_ID\" = %1 AND "
                                      "\"EVENT_DATE\" = 'ΔΕΥ 12 ΜΑΡ' AND \"EVENT_TIME\" = '20:30' AND "
                                      "\"DESCRIPTION\" = 'ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5' AND \"SOURCE\" = 'ΤΜΗΜΑ 1'")
                         .arg(id)),
             1);

    const QStringList files = QDir(dir).entryList({QStringLiteral("%1 Συμβάντα Ζήτα Νίκος *.txt").arg(id)});
    QCOMPARE(files.size(), 1);
    QFile file(QDir(dir).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY(saved.startsWith("ΣΥΜΒΑΝΤΑ ΣΥΣΤΗΜΑΤΟΣ\n"));
    QVERIFY(saved.contains("Πελάτης: Ζήτα Νίκος\n"));
    QVERIFY(saved.contains("1                         ΔΕΥ 12 ΜΑΡ                20:31                     "
                           "ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  6                                  ΤΜΗΜΑ 1\n"));
}

// The run is killed while its panel's backup reads the areas: the customer's record is as it was
// (a backup reads into the history only) and the state says the attempt did not finish.
void TestCliJobs::killedRunLeavesTheAttemptOpen()
{
    TcpPanel panel;
    QVERIFY(panel.listen());
    const int id = addCustomer({"--lastname", "Ήτα", "--dyndns", "127.0.0.1", "--port", panel.port()});
    // The connection notes the panel's version in the record, as every connection does.
    const auto record = [&] {
        QJsonObject doc = QJsonDocument::fromJson(cli({"export", "--customer", QString::number(id), "--include-secrets"}).out).object();
        test::SetCell(doc, "Customers", 0, "PANEL_VERSION", QJsonValue());
        return doc;
    };
    const QJsonObject before = record();
    QVERIFY(!before.isEmpty());
    const CliRun killed = cli({"jobs", "run", "--job", "backup", "--customers", QString::number(id)},
                              [&] { return panel.panel.counters().requests > 6; });
    QVERIFY(killed.exitCode != 0);
    // Its panel's process ends on its own once the line is gone.
    panel.endpoint.hangUp();
    const QJsonObject state = stateOf(states(), id);
    QCOMPARE(state.value("finished").toBool(), false);
    QCOMPARE(state.value("lastResult").toString(), QStringLiteral("not finished"));
    QVERIFY(!state.value("lastAttempt").toString().isEmpty());
    QCOMPARE(record(), before);

    // The next run closes the attempt; the panel differs from the new customer's record.
    const CliRun again = cli({"jobs", "run", "--job", "backup", "--customers", QString::number(id), "--json"});
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    const QJsonObject report = QJsonDocument::fromJson(again.out).object();
    QCOMPARE(report.value("summary").toObject().value("differsFromRecord").toInt(), 1);
    QCOMPARE(stateOf(states(), id).value("differsFromRecord").toBool(), true);
    QCOMPARE(record(), before);
    QVERIFY(cli({"history", "--customer", QString::number(id)}).out.contains("read   parameters"));
}

// A panel the program is connected to is skipped, and a second run waits for none: it refuses.
void TestCliJobs::locksKeepRunsApart()
{
    TcpPanel panel;
    QVERIFY(panel.listen());
    const int id = addCustomer({"--lastname", "Θήτα", "--dyndns", "127.0.0.1", "--port", panel.port()});
    const QStringList run{"jobs", "run", "--job", "clock", "--customers", QString::number(id)};
    {
        InstanceLock inUse;
        QCOMPARE(inUse.acquire(PanelLockPath(m_dir.path(), id), nullptr), InstanceLock::Result::Locked);
        const CliRun skipped = cli(run);
        QVERIFY2(skipped.exitCode == 0, qPrintable(skipped.err));
        QVERIFY2(skipped.out.contains(QStringLiteral("\tskipped: σε χρήση\n").toUtf8()), skipped.out.constData());
        QCOMPARE(panel.panel.counters().requests, 0);
    }
    {
        InstanceLock otherRun;
        QCOMPARE(otherRun.acquire(JobsLockPath(m_dir.path()), nullptr), InstanceLock::Result::Locked);
        const CliRun refused = cli(run);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("another jobs run is in progress"), qPrintable(refused.err));
    }
    // Beside the program, which holds the folder's own lock.
    InstanceLock program;
    QCOMPARE(program.acquire(InstanceLockPath(m_dir.path()), nullptr), InstanceLock::Result::Locked);
    const CliRun beside = cli(run);
    QVERIFY2(beside.exitCode == 0, qPrintable(beside.err));
    QVERIFY2(beside.out.contains("\tdone: clock set to "), beside.out.constData());
}

QTEST_MAIN(TestCliJobs)
#include "tst_cli_jobs.moc"
