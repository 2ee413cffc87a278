// Several workstations on one database server: one at a time holds a customer (the others open it
// read-only, and take it when it is let go, also by a workstation that died), the others follow a
// save within a moment, and a change made over a newer one is never written unasked.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <memory>

#include "core/base/data_root.h"
#include "core/base/text.h"
#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/database/schema.h"
#include "core/database/table_model.h"
#include "core/session/session.h"
#include "ui/shell/main_window.h"
#include "support/cli_process.h"
#include "support/database_fixture.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// A workstation of the company: a data folder of its own (the settings naming the server, the
// installation's key brought over) and the program's data module on it.
class Workstation {
public:
    explicit Workstation(const DatabaseFixture &db)
    {
        QDir().mkpath(QFileInfo(KeyFilePath(m_root.path())).path());
        QFile::copy(KeyFilePath(db.root()), KeyFilePath(m_root.path()));
        WriteTestTransportSettings(m_root.path());
        WriteStoreSettings(m_root.path(), db.store());
    }
    ~Workstation() { data.DataModuleDestroy(); }

    bool open(const QString &user)
    {
        DataModuleOptions options;
        options.dataRoot = m_root.path();
        options.holdCurrentCustomer = true;
        if (!data.DataModuleCreate(options))
            return false;
        data.setHolderUser(user);
        return true;
    }
    QString root() const { return m_root.path(); }
    SchemaTableModel &customers() { return *data.table(QStringLiteral("Customers")); }
    // The Customers row of a customer in this workstation's list (-1: not there).
    int rowOf(int customerId)
    {
        for (int row = 0; row < customers().rowCount(); ++row)
            if (customers().value(row, QStringLiteral("CUST_ID")).toInt() == customerId)
                return row;
        return -1;
    }

    DataModule data;

private:
    QTemporaryDir m_root;
};

QString heldText(const QString &user)
{
    return u("Ο πελάτης είναι ανοιχτός από τον χρήστη %1 στον σταθμό %2").arg(user, QHostInfo::localHostName());
}

}  // namespace

class TestSharedWorkstations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void heldCustomerOpensReadOnly();
    void othersFollowASave();
    void changeOverANewerOneIsAsked();
    void lockedRowRefusesThatChangeOnly();
    void startsBesideAnotherWorkstationsUnsavedChanges();
    void killedWorkstationLetsGo();
    void jobsLeaveAHeldPanelAlone();
    void mainWindowSaysWhoHasTheCustomer();

private:
    // Anna opens first (and holds the first customer), bob next, moved on to `bobsCustomer` when given.
    bool openBoth(Workstation &anna, Workstation &bob, int bobsCustomer = -1);
    QString stored(int customerId, const QString &column);

    std::unique_ptr<DatabaseFixture> m_db;
    int m_first = -1;
    int m_second = -1;
    int m_third = -1;
};

void TestSharedWorkstations::initTestCase()
{
    // Every fixture of this program opens its databases on the test server.
    qputenv("DELVO_TEST_STORE", "postgresql");
}

void TestSharedWorkstations::init()
{
    m_db = std::make_unique<DatabaseFixture>();
    m_db->start();
    m_first = m_db->addCustomer(QStringLiteral("Alpha"));
    m_second = m_db->addCustomer(QStringLiteral("Beta"));
    m_third = m_db->addCustomer(QStringLiteral("Gamma"));
    m_db->stop();
}

void TestSharedWorkstations::cleanup()
{
    m_db.reset();
}

bool TestSharedWorkstations::openBoth(Workstation &anna, Workstation &bob, int bobsCustomer)
{
    return anna.open(QStringLiteral("anna")) && bob.open(QStringLiteral("bob")) &&
           (bobsCustomer < 0 || (bob.data.setCurrentCustomerId(bobsCustomer) && !bob.data.currentReadOnly()));
}

QString TestSharedWorkstations::stored(int customerId, const QString &column)
{
    return m_db
        ->queryValue(QStringLiteral("DelvoLite.ABS"), QStringLiteral("SELECT coalesce(%1, '') FROM \"Customers\" WHERE "
                                                                     "\"CUST_ID\" = %2")
                                                          .arg(QuoteName(column))
                                                          .arg(customerId))
        .toString();
}

// The second workstation to open a customer is told who has it and where, and changes nothing of
// it; when the first leaves the customer, the second may edit it.
void TestSharedWorkstations::heldCustomerOpensReadOnly()
{
    RecordingFront front;
    Workstation anna(*m_db);
    QVERIFY(anna.open(QStringLiteral("anna")));
    QCOMPARE(anna.data.currentCustomerId(), m_first);
    QVERIFY(!anna.data.currentReadOnly());

    Workstation bob(*m_db);
    QVERIFY(bob.open(QStringLiteral("bob")));
    QCOMPARE(bob.data.currentCustomerId(), m_first);
    QVERIFY(bob.data.currentReadOnly());
    QCOMPARE(bob.data.currentHeldElsewhere()->user, QStringLiteral("anna"));
    QCOMPARE(bob.data.readOnlyReason(), heldText(QStringLiteral("anna")) + u(": ανοίγει μόνο για ανάγνωση."));

    // Neither a field nor the programming.
    QVERIFY(!bob.customers().setValue(bob.rowOf(m_first), QStringLiteral("LASTNAME"), QStringLiteral("Changed")));
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().text, bob.data.readOnlyReason());
    QVERIFY(!(bob.data.table(QStringLiteral("Zones"))->flags(bob.data.table(QStringLiteral("Zones"))->index(0, 2)) &
              Qt::ItemIsEditable));
    TableSet rows = bob.data.readCustomerRows(m_first);
    rows["Codes"][4]["CODE"] = QStringLiteral("1357");
    try {
        bob.data.writeCustomerRows(m_first, rows);
        QFAIL("a customer held elsewhere was written");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().startsWith(heldText(QStringLiteral("anna"))), qPrintable(e.message()));
    }
    QCOMPARE(stored(m_first, QStringLiteral("LASTNAME")), QStringLiteral("Alpha"));
    QCOMPARE(anna.data.readCustomerRows(m_first).value("Codes").at(4), bob.data.readCustomerRows(m_first).value("Codes").at(4));
    QVERIFY(bob.data.readCustomerRows(m_first).value("Codes").at(4).value("CODE").toString() != QStringLiteral("1357"));

    // Anna moves on: bob gets the customer, and anna is now the one told.
    QVERIFY(anna.data.setCurrentCustomerId(m_second));
    QTRY_VERIFY_WITH_TIMEOUT(!bob.data.currentReadOnly(), 10000);
    QVERIFY(bob.customers().setValue(bob.rowOf(m_first), QStringLiteral("LASTNAME"), QStringLiteral("Changed")));
    QVERIFY(bob.data.commit(DatabaseId::Customer));
    QVERIFY(anna.data.setCurrentCustomerId(m_first));
    QCOMPARE(anna.data.readOnlyReason(), heldText(QStringLiteral("bob")) + u(": ανοίγει μόνο για ανάγνωση."));
}

// What one workstation saves, the others show within a moment: a field of the customer, its
// programming, a new customer in the list.
void TestSharedWorkstations::othersFollowASave()
{
    RecordingFront front;
    Workstation anna(*m_db);
    Workstation bob(*m_db);
    QVERIFY(openBoth(anna, bob));
    QVERIFY(bob.data.currentReadOnly());
    SchemaTableModel &bobZones = *bob.data.table(QStringLiteral("Zones"));
    QVERIFY(bobZones.rowCount() > 0);
    const QString before = bobZones.value(0, QStringLiteral("DESCRIPTION")).toString();

    QVERIFY(anna.customers().setValue(anna.rowOf(m_first), QStringLiteral("LASTNAME"), u("Άλφα")));
    QVERIFY(anna.data.table(QStringLiteral("Zones"))->setValue(0, QStringLiteral("DESCRIPTION"), u("Είσοδος")));
    // Not before the save.
    QTest::qWait(300);
    QCOMPARE(bob.customers().value(bob.rowOf(m_first), QStringLiteral("LASTNAME")).toString(), QStringLiteral("Alpha"));
    QCOMPARE(bobZones.value(0, QStringLiteral("DESCRIPTION")).toString(), before);

    QVERIFY(anna.data.commit(DatabaseId::Customer));
    QTRY_COMPARE_WITH_TIMEOUT(bob.customers().value(bob.rowOf(m_first), QStringLiteral("LASTNAME")).toString(), u("Άλφα"),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(bob.data.table(QStringLiteral("Zones"))->value(0, QStringLiteral("DESCRIPTION")).toString(),
                              u("Είσοδος"), 5000);
    QCOMPARE(bob.data.currentCustomerId(), m_first);

    // Another customer's change shows when bob opens that customer.
    QSignalSpy followed(&bob.data, &DataModule::customersChangedElsewhere);
    QVERIFY(anna.customers().setValue(anna.rowOf(m_third), QStringLiteral("TOWN"), u("Σπάρτη")));
    QVERIFY(anna.data.commit(DatabaseId::Customer));
    QTRY_VERIFY_WITH_TIMEOUT(!followed.isEmpty(), 5000);
    QVERIFY(bob.data.setCurrentCustomerId(m_third));
    QCOMPARE(bob.customers().value(bob.rowOf(m_third), QStringLiteral("TOWN")).toString(), u("Σπάρτη"));
    QVERIFY(bob.data.setCurrentCustomerId(m_first));

    CustomerRecords annaRecords(anna.data);
    const int added = annaRecords.add();
    QVERIFY(added > 0);
    QTRY_VERIFY_WITH_TIMEOUT(bob.rowOf(added) >= 0, 5000);
    QCOMPARE(bob.data.currentCustomerId(), m_first);
    // Anna left the first customer for the new one: bob may now edit it.
    QTRY_VERIFY_WITH_TIMEOUT(!bob.data.currentReadOnly(), 10000);
    QVERIFY(front.questions.isEmpty());
}

// A value another workstation saved after this one read it is not overwritten unasked: the
// question shows both; "No" keeps the stored one, "Yes" writes this one. A change of another
// field of the same record overwrites nothing and asks nothing.
void TestSharedWorkstations::changeOverANewerOneIsAsked()
{
    RecordingFront front;
    Workstation anna(*m_db);
    Workstation bob(*m_db);
    QVERIFY(openBoth(anna, bob, m_second));

    // Both read the third customer; anna saves a town, bob (not having seen it) types another.
    QVERIFY(anna.customers().setValue(anna.rowOf(m_third), QStringLiteral("TOWN"), u("Αθήνα")));
    QVERIFY(anna.data.commit(DatabaseId::Customer));
    front.answers = {Answer::No};
    QVERIFY(!bob.customers().setValue(bob.rowOf(m_third), QStringLiteral("TOWN"), u("Πάτρα")));
    QCOMPARE(front.questions.size(), 1);
    QVERIFY2(front.questions.first().contains(u("Αποθηκευμένη τώρα: «Αθήνα»\nΗ δική σας: «Πάτρα»")),
             qPrintable(front.questions.first()));
    QCOMPARE(stored(m_third, QStringLiteral("TOWN")), u("Αθήνα"));
    QCOMPARE(bob.customers().value(bob.rowOf(m_third), QStringLiteral("TOWN")).toString(), u("Αθήνα"));

    // Again, and this time bob's value is wanted.
    QVERIFY(anna.customers().setValue(anna.rowOf(m_third), QStringLiteral("TOWN"), u("Λάρισα")));
    QVERIFY(anna.data.commit(DatabaseId::Customer));
    front.answers = {Answer::Yes};
    QVERIFY(bob.customers().setValue(bob.rowOf(m_third), QStringLiteral("TOWN"), u("Βόλος")));
    QCOMPARE(front.questions.size(), 2);
    QVERIFY2(front.questions.last().contains(u("Αποθηκευμένη τώρα: «Λάρισα»\nΗ δική σας: «Βόλος»")),
             qPrintable(front.questions.last()));
    QVERIFY(bob.data.commit(DatabaseId::Customer));
    QCOMPARE(stored(m_third, QStringLiteral("TOWN")), u("Βόλος"));

    // Different fields of one record: both kept, no question.
    QVERIFY(anna.customers().setValue(anna.rowOf(m_third), QStringLiteral("FIRSTNAME"), u("Νίκος")));
    QVERIFY(anna.data.commit(DatabaseId::Customer));
    QVERIFY(bob.customers().setValue(bob.rowOf(m_third), QStringLiteral("ZIPCODE"), QStringLiteral("38221")));
    QVERIFY(bob.data.commit(DatabaseId::Customer));
    QCOMPARE(front.questions.size(), 2);
    QCOMPARE(stored(m_third, QStringLiteral("FIRSTNAME")), u("Νίκος"));
    QCOMPARE(stored(m_third, QStringLiteral("ZIPCODE")), QStringLiteral("38221"));
}

// A row another workstation is writing at this moment refuses this change, past the lock's wait;
// the changes made before it stay, and are saved.
void TestSharedWorkstations::lockedRowRefusesThatChangeOnly()
{
    RecordingFront front;
    Workstation anna(*m_db);
    Workstation bob(*m_db);
    QVERIFY(openBoth(anna, bob, m_second));
    bob.data.connection(DatabaseId::Customer).exec(QStringLiteral("SET lock_timeout TO 10"));  // the wait, shortened

    QVERIFY(bob.customers().setValue(bob.rowOf(m_second), QStringLiteral("TOWN"), u("Κέρκυρα")));
    QVERIFY(anna.data.beginIfNeeded(DatabaseId::Customer));
    anna.data.connection(DatabaseId::Customer)
        .exec(QStringLiteral("UPDATE \"Customers\" SET \"ZIPCODE\" = '1' WHERE \"CUST_ID\" = ?"), {m_third});
    QVERIFY(!bob.customers().setValue(bob.rowOf(m_third), QStringLiteral("TOWN"), u("Ζάκυνθος")));
    QCOMPARE(front.messages.size(), 1);
    QVERIFY(bob.data.commit(DatabaseId::Customer));
    anna.data.rollback(DatabaseId::Customer);
    QCOMPARE(stored(m_second, QStringLiteral("TOWN")), u("Κέρκυρα"));
    QCOMPARE(stored(m_third, QStringLiteral("TOWN")), QString());
}

// A workstation starts while another has unsaved changes: nothing it does at its start waits for
// them.
void TestSharedWorkstations::startsBesideAnotherWorkstationsUnsavedChanges()
{
    RecordingFront front;
    Workstation anna(*m_db);
    QVERIFY(anna.open(QStringLiteral("anna")));
    QVERIFY(anna.customers().setValue(anna.rowOf(m_first), QStringLiteral("TOWN"), u("Χανιά")));
    QVERIFY(anna.data.table(QStringLiteral("Zones"))->setValue(0, QStringLiteral("DESCRIPTION"), u("Κουζίνα")));
    Workstation bob(*m_db);
    QVERIFY2(bob.open(QStringLiteral("bob")), front.messages.isEmpty() ? "" : qPrintable(front.messages.first().text));
    QVERIFY(front.messages.isEmpty());
    QVERIFY(anna.data.commit(DatabaseId::Customer));
}

// A workstation that dies (here a command killed while it waits for a panel) lets go of its
// customer with its session: another takes it at once.
void TestSharedWorkstations::killedWorkstationLetsGo()
{
    RecordingFront front;
    Workstation command(*m_db);  // the command's data folder
    Workstation bob(*m_db);
    QVERIFY(bob.open(QStringLiteral("bob")));
    QVERIFY(bob.data.setCurrentCustomerId(m_second));

    QTcpServer probe;  // a free port: the command waits there for a panel that never calls
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    QProcess process;
    process.setProgram(QStringLiteral(DELVO_CLI_EXECUTABLE));
    process.setArguments({"--data-dir", command.root(), "get", "--customer", QString::number(m_first), "--area", "all",
                          "--listen", port});
    process.start();
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(bob.data.customerHeldElsewhere(m_first).has_value() ||
                                 process.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
    QVERIFY(bob.data.customerHeldElsewhere(m_first)->station == QHostInfo::localHostName());

    ::kill(pid_t(process.processId()), SIGKILL);
    QVERIFY(process.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!bob.data.customerHeldElsewhere(m_first).has_value(), 10000);
    QVERIFY(bob.data.setCurrentCustomerId(m_first));
    QVERIFY(!bob.data.currentReadOnly());
}

// A jobs run on another machine leaves the panel of a customer a workstation holds alone, and a
// command does not work on it.
void TestSharedWorkstations::jobsLeaveAHeldPanelAlone()
{
    RecordingFront front;
    Workstation runner(*m_db);  // the jobs' data folder
    Workstation bob(*m_db);
    QVERIFY(bob.open(QStringLiteral("bob")));
    QVERIFY(bob.data.setCurrentCustomerId(m_second));
    m_db->runSql(QStringLiteral("DelvoLite.ABS"),
                 QStringLiteral("UPDATE \"Customers\" SET \"DYNDNS\" = '127.0.0.1', \"PORT\" = 9 WHERE \"CUST_ID\" = %1")
                     .arg(m_second));
    const CliRun run = RunCli(runner.root(), {"jobs", "run", "--customers", QString::number(m_second), "--job", "status"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("\tskipped: σε χρήση\n").toUtf8()), run.out.constData());
    // A command for that panel is refused before any connection, and says who has the customer.
    const CliRun get = RunCli(runner.root(), {"get", "--customer", QString::number(m_second), "--area", "all", "--tcp",
                                              "127.0.0.1:9"});
    QCOMPARE(get.exitCode, 1);
    QVERIFY2(get.err.contains(heldText(QStringLiteral("bob"))), qPrintable(get.err));
}

// The main window says who has the customer while it is read-only here, and stops saying it once
// this workstation has it.
void TestSharedWorkstations::mainWindowSaysWhoHasTheCustomer()
{
    RecordingFront front;
    Workstation anna(*m_db);
    Workstation bob(*m_db);
    QVERIFY(openBoth(anna, bob));
    Session session(bob.data);
    session.setCurrentUser({}, true);
    TFMain main(&session, bob.root());
    auto *label = main.findChild<QLabel *>(QStringLiteral("lblReadOnly"));
    QVERIFY(label);
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), heldText(QStringLiteral("anna")) + u(": ανοίγει μόνο για ανάγνωση."));
    if (const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.grab().save(dir + QStringLiteral("/customer_held_elsewhere.png")));
    }
    QVERIFY(anna.data.setCurrentCustomerId(m_second));
    QTRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 10000);
}

QTEST_MAIN(TestSharedWorkstations)
#include "tst_shared_workstations.moc"
