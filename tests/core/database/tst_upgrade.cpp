#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include "core/database/credential.h"
#include "core/database/customer_records.h"
#include "core/database/defaults.h"
#include "core/database/table_model.h"
#include "support/database_fixture.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

const QString kUpgradeDone = QString::fromUtf8("Η αναβάθμιση της βάσης δεδομένων πραγματοποιήθηκε με επιτυχία.");

int value(DataModule &m, DatabaseId id, const QString &sql)
{
    QSqlQuery q = m.connection(id).exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

QByteArray fileBytes(DatabaseFixture &db, const QString &fileName)
{
    QFile f(db.filePath(fileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A prepared data root with the older fixture in the place of the customer file.
void oldCustomerDatabase(DatabaseFixture &db, const QString &fileName = QStringLiteral("DelvoLite.ABS"))
{
    QFile::remove(db.filePath(QStringLiteral("DelvoLite.ABS")));
    QFile::remove(QStringLiteral("%1/DelvoLite.key").arg(db.root()));  // the old file holds plain values only
    db.loadFixture(QStringLiteral("customer_v1.sql"), fileName);
}

}  // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void currentDatabaseIsLeftAlone();
    void onlyPortMissing();
    void columnNamesIgnoreCase();
    void olderDatabaseGetsTablesAndRows();
    void olderDatabaseUnderLegacyName();
    void createdTablesGetNewerColumns();
    void usersUpgradeGrantsAdministrator();
    void failedUpgradeChangesNothing();
};

void TestUpgrade::currentDatabaseIsLeftAlone()
{
    DatabaseFixture db;
    db.start();
    db.addCustomer(QStringLiteral("A"));
    db.stop();
    const QByteArray before = fileBytes(db, QStringLiteral("DelvoLite.ABS"));
    QVERIFY(!before.isEmpty());
    RecordingFront front;
    DataModule &m = db.start();
    QVERIFY(!m.upgradedAtStart());
    QVERIFY(front.messages.isEmpty());
    db.stop();
    QVERIFY(fileBytes(db, QStringLiteral("DelvoLite.ABS")) == before);  // not a byte written
}

void TestUpgrade::onlyPortMissing()
{
    DatabaseFixture db;
    db.start();
    db.addCustomer(QStringLiteral("A"));
    db.addCustomer(QStringLiteral("B"));
    db.stop();
    db.runSql(QStringLiteral("DelvoLite.ABS"), QStringLiteral("ALTER TABLE \"Customers\" DROP COLUMN \"PORT\""));
    {
        RecordingFront front;
        DataModule &m = db.start();
        QVERIFY(m.upgradedAtStart());
        QCOMPARE(value(m, DatabaseId::Customer, QStringLiteral("SELECT count(*) FROM \"Customers\" WHERE \"PORT\" = ''")), 2);
        QCOMPARE(front.messages.size(), 1);  // the upgrade message once: both compactions succeeded
        QCOMPARE(front.messages.first().text, kUpgradeDone);
        QCOMPARE(m.currentCustomerRow(), 0);
        QCOMPARE(m.table(QStringLiteral("Codes"))->rowCount(), 97);
    }
    RecordingFront front;
    QVERIFY(!db.start().upgradedAtStart());
    QVERIFY(front.messages.isEmpty());
}

void TestUpgrade::columnNamesIgnoreCase()
{
    DatabaseFixture db;
    db.runSql(QStringLiteral("DelvoLite.ABS"),
              QStringLiteral("ALTER TABLE \"Customers\" RENAME COLUMN \"PORT\" TO \"port\";"
                             "ALTER TABLE \"parameters\" RENAME COLUMN \"AUTO_DAYLIGHT\" TO \"Auto_Daylight\""));
    QVERIFY(!db.start().upgradedAtStart());
}

void TestUpgrade::olderDatabaseGetsTablesAndRows()
{
    DatabaseFixture db;
    oldCustomerDatabase(db);
    RecordingFront front;
    DataModule &m = db.start();
    QVERIFY(m.upgradedAtStart());
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().text, kUpgradeDone);
    // Tcp: one row per customer with the column defaults (GPRS on, TCP/IP off, test every 5 minutes).
    for (int id = 1; id <= 3; ++id) {
        const TableSet rows = m.readCustomerRows(id);
        QCOMPARE(rows.value("Tcp").size(), 1);
        const Row tcp = rows.value("Tcp").first();
        QCOMPARE(tcp.value("STATION1_IP1_CHANNEL_GPRS").toBool(), true);
        QCOMPARE(tcp.value("STATION2_IP2_CHANNEL_TCPIP").toBool(), false);
        QCOMPARE(tcp.value("STATION1_TEST_MINUTES").toInt(), 5);
        QCOMPARE(tcp.value("STATION2_ENCRYPTION_KEY").toString(), DefaultValues().encryptionKey);
        QCOMPARE(rows.value("EventsPhones1").size(), 75);
        QCOMPARE(rows.value("EventsPhones2").last().value("EVENT_NUMBER").toInt(), 75);
        QCOMPARE(rows.value("EventsPhones1").first().value("EVENT").toString(), PanelEventNames().first());
        QCOMPARE(rows.value("WirelessPeripherals1").size(), 48);
        QCOMPARE(rows.value("WirelessPeripherals1").first().value("TYPE").toString(), QString::fromUtf8("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ"));
        QCOMPARE(rows.value("WirelessReceiver2").first().value("REGISTERED_0_31").toLongLong(), 65535);
        QCOMPARE(rows.value("SMSLanguage").first().value("CHANNEL_A_PHONE_1").toString(), QString::fromUtf8("ΕΛΛΗΝΙΚΑ"));
        QCOMPARE(rows.value("PowerSupplies").first().value("PS_2_POWER_LOSS_INTERVAL").toInt(), 30);
        QCOMPARE(rows.value("ZonesLumen").size(), 16);
        QCOMPARE(rows.value("ZonesLumen").at(7).value("TYPE").toString(), KestraZoneType(8));
    }
    // Plain values of the older file read unchanged; the columns added take their defaults.
    const TableSet first = m.readCustomerRows(1);
    QCOMPARE(first.value("Codes").first().value("CODE").toString(), QStringLiteral("2468"));
    QCOMPARE(first.value("Parameters").first().value("AUTO_DAYLIGHT").toBool(), true);
    QCOMPARE(first.value("Zones").first().value("FOLLOWING").toBool(), false);
    // A customer added now gets 77 event rows.
    const int added = db.addCustomer(QStringLiteral("New"));
    QCOMPARE(m.readCustomerRows(added).value("EventsPhones1").size(), 77);
    QCOMPARE(m.readCustomerRows(added).value("Tcp").first().value("STATION1_IP1_CHANNEL_TCPIP").toBool(), true);
    // No station key stands in clear in the file.
    QCOMPARE(value(m, DatabaseId::Customer,
                   QStringLiteral("SELECT count(*) FROM \"Tcp\" WHERE \"STATION1_ENCRYPTION_KEY\" NOT LIKE '$E1$%'")),
             0);
    // The find dialog's table of the searched columns, filled for the older customers (one row
    // each); the prefix indexes of earlier versions are gone.
    QCOMPARE(value(m, DatabaseId::Customer, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'CustomersFind'")), 1);
    QCOMPARE(value(m, DatabaseId::Customer, QStringLiteral("SELECT count(*) FROM \"CustomersFind\"")),
             value(m, DatabaseId::Customer, QStringLiteral("SELECT count(*) FROM \"Customers\"")));
    QCOMPARE(value(m, DatabaseId::Customer,
                   QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'CustomersSearch_%'")),
             0);
    CustomerRecords records(m);
    QCOMPARE(records.search(QStringLiteral("LASTNAME"), QStringLiteral("bE")).size(), 1);
    QCOMPARE(records.search(QStringLiteral("LASTNAME"), QStringLiteral("bE")).first().lastName, QStringLiteral("Beta"));
}

void TestUpgrade::olderDatabaseUnderLegacyName()
{
    DatabaseFixture db;
    oldCustomerDatabase(db, QStringLiteral("Kestra32.ABS"));
    DataModule &m = db.start();
    QCOMPARE(m.databaseName(DatabaseId::Customer), QStringLiteral("Kestra32"));
    QVERIFY(m.upgradedAtStart());
    QVERIFY(!QFile::exists(db.filePath(QStringLiteral("DelvoLite.ABS"))));
    QCOMPARE(m.customerCount(), 3);
}

void TestUpgrade::createdTablesGetNewerColumns()
{
    DatabaseFixture db;
    oldCustomerDatabase(db);
    DataModule &m = db.start();
    // WirelessPeripherals1 is created with its first eleven columns and gets the newer ones in the
    // same start; WirelessPeripherals2 has no newer columns.
    QCOMPARE(m.connection(DatabaseId::Customer).columnNames(QStringLiteral("WirelessPeripherals1")),
             TableNamed(QStringLiteral("WirelessPeripherals1")).columnNames());
    QCOMPARE(m.connection(DatabaseId::Customer).columnNames(QStringLiteral("WirelessPeripherals2")).size(), 13);
    const Row peripheral = m.readCustomerRows(2).value("WirelessPeripherals1").first();
    QCOMPARE(peripheral.value("SOUND_TYPE_PART_4").toString(), QString::fromUtf8("ΗΧΟΣ 1"));
    QCOMPARE(peripheral.value("LOSS_INTERVAL").toInt(), 3);
    QCOMPARE(peripheral.value("TYPE").toString(), QString::fromUtf8("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ"));
    db.stop();
    QVERIFY(!db.start().upgradedAtStart());
}

void TestUpgrade::usersUpgradeGrantsAdministrator()
{
    DatabaseFixture db;
    QFile::remove(db.filePath(QStringLiteral("Users.ABS")));
    db.loadFixture(QStringLiteral("users_v1.sql"), QStringLiteral("Users.ABS"));
    DataModule &m = db.start();
    QCOMPARE(db.administratorQuestions(), 0);  // the old file has users
    const auto right = [&](int id, const char *column) {
        return value(m, DatabaseId::Users,
                     QStringLiteral("SELECT \"%1\" FROM \"Access\" WHERE \"ACCESS_ID\" = %2").arg(QLatin1String(column)).arg(id));
    };
    for (const char *column : {"WIRELESS", "TCP", "EVENTSPHONES", "POWERSUPPLIES"})
        QCOMPARE(right(1, column), 1);
    QCOMPARE(right(2, "WIRELESS"), 0);
    QCOMPARE(right(2, "POWERSUPPLIES"), 1);
    QSqlQuery q = m.connection(DatabaseId::Users).exec(QStringLiteral("SELECT \"PASSWORD\" FROM \"Access\" ORDER BY 1"));
    QVERIFY(q.next());
    QVERIFY(VerifyCredential(q.value(0).toString(), QStringLiteral("OldSecret")));
    QCOMPARE(m.connection(DatabaseId::Users).columnNames(QStringLiteral("Access")),
             TableNamed(QStringLiteral("Access")).columnNames());
}

void TestUpgrade::failedUpgradeChangesNothing()
{
    DatabaseFixture db;
    oldCustomerDatabase(db);
    // A Customers row whose table step insert fails: Tcp exists as a view of the same name, so
    // the CREATE TABLE of its step fails after the earlier steps ran.
    db.runSql(QStringLiteral("DelvoLite.ABS"), QStringLiteral("CREATE VIEW \"tcp\" AS SELECT 1 AS x"));
    RecordingFront front;
    QVERIFY(!db.tryStart());
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().icon, MessageIcon::Error);
    QCOMPARE(db.queryValue(QStringLiteral("DelvoLite.ABS"),
                           QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'EventsPhones1'")).toInt(),
             0);
    QCOMPARE(db.queryValue(QStringLiteral("DelvoLite.ABS"),
                           QStringLiteral("SELECT count(*) FROM pragma_table_info('Customers') WHERE name = 'PORT'")).toInt(),
             0);
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
