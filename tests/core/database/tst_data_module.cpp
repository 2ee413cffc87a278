/*
 * Runs DataModule against DatabaseFixture roots and checks its behaviour from the outside. The
 * areas covered are the first start and the refused starts, the default rows of a new customer,
 * reads and writes of a customer's rows, the handling of secrets and keys, the current-record
 * setting, and the page table models. A RecordingFront made in a test gathers the messages,
 * progress values and status texts reported while it exists, so tests assert what a person would
 * be shown. db.start() gives a running module, db.tryStart() is used where a start must fail, and
 * db.stop() ends a run so its files can be examined or the next start sees the changes.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include "core/database/credential.h"
#include "core/base/data_root.h"
#include "core/database/defaults.h"
#include "core/database/secrets.h"
#include "core/database/table_io.h"
#include "core/database/table_model.h"
#include "support/database_fixture.h"
#include "support/full_disk.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

class TestDataModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesFilesAndAdministrator();
    void cancelledFirstStartCreatesNothing();
    void filesWithoutCustomerDatabaseEndTheStart();
    void secondCopyIsRefused();
    void besideTheOwner();
    void lockFileLeftBehindDoesNotBlock_data();
    void lockFileLeftBehindDoesNotBlock();
    void unwritableFolderSaysWhatItIs_data();
    void unwritableFolderSaysWhatItIs();
    void defaultsCountsAndValues();
    void defaultsProgressAndStatus();
    void secondCustomerLeavesFirstUntouched();
    void defaultsAreNeverWrittenOverAnExistingCustomer();
    void failedDefaultsRollBack();
    void rowsRoundTrip();
    void noSecretInClearText();
    void legacyPlainValueEncipheredAtNextWrite();
    void missingKeyFileWithEncipheredValues_data();
    void missingKeyFileWithEncipheredValues();
    void keyOfAnotherInstallationRefused_data();
    void keyOfAnotherInstallationRefused();
    void keyFileReadableByOthersWarns();
    void currentRecordRestored_data();
    void currentRecordRestored();
    void eventEmptyAfterRestart();
    void detailTablesFollowCurrentCustomer();
    void firstEditStartsTransaction();
    void emptyCustomerDatabaseRestartsCounters();
    void insertsTellTheKeysTheRowsGot();
    void foreignCustomerFileRefused();
    void foreignOrEmptyFileRefusedUnchanged_data();
    void foreignOrEmptyFileRefusedUnchanged();
    void loginRehashesClearText();
    void busyDatabaseRefusesWholeWrite();
};

// Runs the query on the customer connection and returns the first column of the first row as an
// int, or -1 when the query yields no row. Callers use it both for counts and for single-key
// lookups, so -1 also means that no row matched.
static int count(DataModule &m, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = m.connection(DatabaseId::Customer).exec(sql, values);
    return q.next() ? q.value(0).toInt() : -1;
}

void TestDataModule::firstStartCreatesFilesAndAdministrator()
{
    RecordingFront front;
    DatabaseFixture db(DatabaseFixture::Root::Empty);
    DataModule &m = db.start();
    // On an empty root, the first start asks once for the administrator and creates all five
    // database files.
    QCOMPARE(db.administratorQuestions(), 1);
    for (const char *file : {"DelvoLite.ABS", "Modems.ABS", "Stations.ABS", "Users.ABS", "Events.ABS"})
        QVERIFY2(db.hasDatabase(QString::fromLatin1(file)), file);
    QCOMPARE(m.databaseName(DatabaseId::Customer), QStringLiteral("DelvoLite"));
    QVERIFY(!m.upgradedAtStart());
    // After the first start there is exactly one user row: ACCESS_ID 1, username admin, and a
    // password stored as a hash that verifies against the answer given.
    QSqlQuery q = m.connection(DatabaseId::Users).exec(QStringLiteral("SELECT * FROM \"Access\""));
    QVERIFY(q.next());
    QCOMPARE(q.value("ACCESS_ID").toInt(), 1);
    QCOMPARE(q.value("USERNAME").toString(), QStringLiteral("admin"));
    QVERIFY(IsHashedCredential(q.value("PASSWORD").toString()));
    QVERIFY(VerifyCredential(q.value("PASSWORD").toString(), QStringLiteral("Admin#1")));
    // Every Logical column of Access is 1 for the administrator. The columns are taken from the
    // schema's column list rather than from a fixed set of names.
    for (const Column &c : TableNamed(QStringLiteral("Access")).columns)
        if (c.type == ColumnType::Logical)
            QVERIFY2(q.value(c.name).toInt() == 1, qPrintable(c.name));
    QVERIFY(!q.next());
    const QString key = KeyFilePath(db.root());
    // The key file must have no read or write bit for group or others.
    QCOMPARE(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QVERIFY(front.messages.isEmpty());
    // A second start on the root that is now populated must not ask the question again, so the
    // count stays at 1.
    db.start();  // the second start asks nothing
    QCOMPARE(db.administratorQuestions(), 1);
}

void TestDataModule::cancelledFirstStartCreatesNothing()
{
    RecordingFront front;
    DatabaseFixture db(DatabaseFixture::Root::Empty);
    // With no answer to the administrator question, the start fails and leaves no file in the
    // databases folder, none of the database files and no key file.
    db.adminAnswer = std::nullopt;
    QVERIFY(!db.tryStart());
    QCOMPARE(QDir(db.databasesDir()).entryList(QDir::Files), QStringList());
    for (const DatabaseFile &file : DatabaseFiles())
        QVERIFY2(!db.hasDatabase(file.fileName), qPrintable(file.fileName));
    QVERIFY(!QFile::exists(KeyFilePath(db.root())));
}

void TestDataModule::filesWithoutCustomerDatabaseEndTheStart()
{
    DELVO_EMBEDDED_FILES_ONLY();
    RecordingFront front;
    DatabaseFixture db(DatabaseFixture::Root::Empty);
    // The users file is created while the customer database stays absent, so some data is present
    // but the customer database is not.
    db.runSql(QStringLiteral("Users.ABS"), QStringLiteral("CREATE TABLE t (a)"));
    QVERIFY(!db.tryStart());
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().caption, QString::fromUtf8("Σφάλμα βάσης δεδομένων"));
    // The message names the missing customer file with native separators. Its last line, after
    // \n\r, says that the application will end.
    QCOMPARE(front.messages.first().text,
             QString::fromUtf8("Δεν στάθηκε δυνατόν να βρεθεί η βάση δεδομένων των πελατών (%1). Αντιγράψτε το "
                               "αρχείο της στη θέση αυτή (για παράδειγμα από αντίγραφο ασφαλείας) και ξεκινήστε "
                               "ξανά το πρόγραμμα.\n\rΗ εφαρμογή θα τερματιστεί.")
                 .arg(QDir::toNativeSeparators(db.filePath(QStringLiteral("DelvoLite.ABS")))));
    QCOMPARE(front.messages.first().icon, MessageIcon::Error);
    // The refused start does not create the customer file itself.
    QVERIFY(!QFile::exists(db.filePath(QStringLiteral("DelvoLite.ABS"))));
}

void TestDataModule::secondCopyIsRefused()
{
    RecordingFront front;
    DatabaseFixture db;
    db.start();
    // A second module on the same root, opened while the first is running, is refused with a
    // single message that names the root.
    DataModule second;
    DataModuleOptions options;
    options.dataRoot = db.root();
    QVERIFY(!second.DataModuleCreate(options));
    QCOMPARE(front.messages.size(), 1);
    QVERIFY(front.messages.first().text.contains(QDir::toNativeSeparators(db.root())));
}

// A jobs run opens the data beside the program, which holds the folder: it reads and writes the
// databases, but leaves the settings file, the event list and the write leftovers alone; a file
// that needs an upgrade is refused, not upgraded.
void TestDataModule::besideTheOwner()
{
    RecordingFront front;
    DatabaseFixture db;
    DataModule &owner = db.start();
    const int id = db.addCustomer(QStringLiteral("A"));
    // A file named like a settings write leftover (the settings path plus .tmp-1) must still be
    // there after the beside run.
    QFile leftover(SettingsFilePath(db.root()) + QStringLiteral(".tmp-1"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    const QByteArray settingsBefore = [&] {
        QFile f(SettingsFilePath(db.root()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // An event row written by the owner must survive the start and end of the beside module, since
    // that module leaves the event list alone.
    owner.connection(DatabaseId::Events).exec(QStringLiteral("INSERT INTO \"Event\" (\"SERIAL\") VALUES (1)"));
    {
        DataModule beside;
        DataModuleOptions options;
        options.dataRoot = db.root();
        options.besideOwner = true;
        // With besideOwner the module starts although the owner holds the root, and it reads the
        // customer's 97 Codes rows.
        QVERIFY(beside.DataModuleCreate(options));
        QCOMPARE(beside.readCustomerRows(id).value(QStringLiteral("Codes")).size(), 97);
        beside.DataModuleDestroy();
    }
    QVERIFY(front.messages.isEmpty());
    QVERIFY(leftover.exists());
    QFile settings(SettingsFilePath(db.root()));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(settings.readAll(), settingsBefore);
    QSqlQuery events = owner.connection(DatabaseId::Events).exec(QStringLiteral("SELECT count(*) FROM \"Event\""));
    QVERIFY(events.next());
    QCOMPARE(events.value(0).toInt(), 1);

    // A file of an older version: the owner's next start upgrades it; beside it, nothing changes.
    owner.connection(DatabaseId::Customer).exec(QStringLiteral("DROP TABLE \"PanelJobState\""));
    DataModule beside;
    DataModuleOptions options;
    options.dataRoot = db.root();
    options.besideOwner = true;
    QVERIFY(!beside.DataModuleCreate(options));
    QCOMPARE(front.messages.size(), 1);
    // The file, or on the server the server and the customers' schema.
    const StoreSettings &store = db.store();
    // The expected message begins by naming where the database is: on a server the host, port,
    // database, user and schema; otherwise the native path of the customer file.
    const QString where =
        db.onServer() ? QString::fromUtf8("διακομιστής %1:%2, βάση %3, χρήστης %4, σχήμα delvolite")
                            .arg(store.host)
                            .arg(store.port)
                            .arg(store.database, store.user)
                      : QDir::toNativeSeparators(QDir(db.databasesDir()).filePath(QStringLiteral("DelvoLite.ABS")));
    QVERIFY2(front.messages.first().text.startsWith(QString::fromUtf8("Η βάση δεδομένων %1 χρειάζεται αναβάθμιση.\n").arg(where)),
             qPrintable(front.messages.first().text));
    // The refused beside start did not upgrade anything: the dropped table is still missing on the
    // owner's connection.
    QVERIFY(!owner.connection(DatabaseId::Customer).hasTable(QStringLiteral("PanelJobState")));
}

// A copy that crashed leaves its lock file behind, with anything in it: the next start goes on.
void TestDataModule::lockFileLeftBehindDoesNotBlock_data()
{
    // The lock file is left empty, filled with bytes that are not a lock record, or given a
    // three-line record of the kind a gone process leaves; the start must go on in each case.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\x01\x02 not a lock \xff");
    QTest::newRow("a process that is gone") << QByteArray("999999999\nDelvoLite\nhost\n");
}

void TestDataModule::lockFileLeftBehindDoesNotBlock()
{
    QFETCH(QByteArray, content);
    RecordingFront front;
    DatabaseFixture db;
    {
        // The lock file lives in the data root itself, not in the databases folder.
        QFile f(QDir(db.root()).filePath(QStringLiteral("DelvoLite.lock")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QVERIFY(db.tryStart());
    QVERIFY(front.messages.isEmpty());
}

// A data folder that takes no writes is not "another copy": the message says what it is.
void TestDataModule::unwritableFolderSaysWhatItIs_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("lockLeftBehind");  // the lock file of an earlier run is there
    QTest::addColumn<QString>("says");
    QTest::newRow("read-only folder") << true << false << QStringLiteral("δέχεται μόνο ανάγνωση");
    QTest::newRow("full disk") << false << false << QStringLiteral("είναι γεμάτος");
    // The lock takes the room its old content leaves; the database is what cannot be written.
    QTest::newRow("full disk, database") << false << true << QStringLiteral("/Databases/DelvoLite.ABS είναι γεμάτος");
}

void TestDataModule::unwritableFolderSaysWhatItIs()
{
    DELVO_EMBEDDED_FILES_ONLY();
    QFETCH(bool, readOnly);
    QFETCH(bool, lockLeftBehind);
    QFETCH(QString, says);
    // A prepared fixture supplies a valid set of files that are copied onto a small mounted disk.
    // The test is skipped where no disk can be mounted.
    DatabaseFixture prepared;
    QTemporaryDir temp;
    const QString root = temp.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(root));
    FullDisk disk;
    if (!disk.mount(root))
        QSKIP("no disk can be mounted here");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/Databases")));
    const QDir from(prepared.root());
    // Every file of the root is copied, hidden ones included, except the lock file, which is
    // copied only when the row asks for it.
    for (const QString &name : from.entryList(QDir::Files | QDir::Hidden))
        if (lockLeftBehind || name != QLatin1String("DelvoLite.lock"))
            QVERIFY(QFile::copy(from.filePath(name), root + QLatin1Char('/') + name));
    for (const QString &name : QDir(prepared.databasesDir()).entryList(QDir::Files))
        QVERIFY(QFile::copy(prepared.filePath(name), root + QStringLiteral("/Databases/") + name));
    // The disk is made read-only or filled only after all the copies are in place, so the prepared
    // data is complete.
    if (readOnly)
        QVERIFY(disk.makeReadOnly());
    else
        disk.fill();

    RecordingFront front;
    DataModule module;
    DataModuleOptions options;
    options.dataRoot = root;
    QVERIFY(!module.DataModuleCreate(options));
    QCOMPARE(front.messages.size(), 1);
    const QString text = front.messages.first().text;
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY2(text.contains(root), qPrintable(text));
    // The message names the root and its condition and must not call this another running copy.
    QVERIFY2(!text.contains(QStringLiteral("άλλο αντίγραφο")), qPrintable(text));
}

void TestDataModule::defaultsCountsAndValues()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    const TableSet rows = m.readCustomerRows(id);
    // The expected row count of each page table for a new customer; the two tables of the second
    // wireless receiver get no rows.
    const QMap<QString, int> expected{
        {"Codes", 97},         {"Technician", 1}, {"Downloading", 1},          {"Encoder", 41},
        {"EncoderParameters", 1}, {"Parameters", 1}, {"PGM", 12},             {"Phones", 1},
        {"TimesPart1", 1},     {"TimesPart2", 1}, {"Zones", 16},              {"Expansion1", 16},
        {"ZonesLumen", 16},    {"WirelessPeripherals1", 48}, {"WirelessReceiver1", 1}, {"Tcp", 1},
        {"EventsPhones1", 77}, {"EventsPhones2", 77}, {"SMSLanguage", 1},     {"PowerSupplies", 1},
        {"WirelessPeripherals2", 0}, {"WirelessReceiver2", 0}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(rows.value(it.key()).size() == it.value(), qPrintable(it.key()));
        // Every default row carries the new customer's id.
        for (const Row &r : rows.value(it.key()))
            QCOMPARE(r.value("CUSTOMER_ID").toInt(), id);
    }
    const DefaultValues defaults;
    const Rows codes = rows.value("Codes");
    // Row 0 of Codes is the master code from DefaultValues, in part 0 and controlling part 2. Rows
    // 1 to 96 have CODE_NUMBER i+1, an empty code and part 1, and control part 1 only.
    QCOMPARE(codes.first().value("CODE").toString(), defaults.masterCode);
    QCOMPARE(codes.first().value("CODE_LEVEL").toString(), QString::fromUtf8("ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ"));
    QCOMPARE(codes.first().value("BELONG_PART").toInt(), 0);
    QCOMPARE(codes.first().value("CONTROL_PART2").toBool(), true);
    for (int i = 1; i < 97; ++i) {
        QCOMPARE(codes.at(i).value("CODE_NUMBER").toInt(), i + 1);
        QCOMPARE(codes.at(i).value("CODE").toString(), QString());
        QCOMPARE(codes.at(i).value("BELONG_PART").toInt(), 1);
        QCOMPARE(codes.at(i).value("CONTROL_PART1").toBool(), true);
        QCOMPARE(codes.at(i).value("CONTROL_PART2").toBool(), false);
    }
    // Only zone 1 of Zones and ZonesLumen has a delay of 10. Every other zone, and every
    // Expansion1 zone, has 0.
    for (const char *table : {"Zones", "ZonesLumen", "Expansion1"})
        for (const Row &z : rows.value(table))
            QCOMPARE(z.value("DELAY").toInt(), z.value("ZONE_NUMBER").toInt() == 1 && QByteArray(table) != "Expansion1" ? 10 : 0);
    QCOMPARE(rows.value("Zones").first().value("AFFECT_ARMING").toBool(), false);
    // Expansion1 numbering continues from the base zones, so its first zone is 17. Its last zone
    // affects arming, while the first base zone does not.
    QCOMPARE(rows.value("Expansion1").first().value("ZONE_NUMBER").toInt(), 17);
    QCOMPARE(rows.value("Expansion1").last().value("AFFECT_ARMING").toBool(), true);
    // The last two EventsPhones1 rows, at indexes 75 and 76, are the battery test failure and its
    // restore.
    QCOMPARE(rows.value("EventsPhones1").at(75).value("EVENT").toString(), QString::fromUtf8("ΑΠΟΤΥΧΙΑ ΤΕΣΤ ΜΠΑΤΑΡΙΑΣ"));
    QCOMPARE(rows.value("EventsPhones1").at(76).value("EVENT").toString(),
             QString::fromUtf8("ΕΠΑΝΑΦΟΡΑ ΑΠΟΤΥΧΙΑΣ ΤΕΣΤ ΜΠΑΤΑΡΙΑΣ"));
    const Row tcp = rows.value("Tcp").first();
    QCOMPARE(tcp.value("STATION2_IP1_CHANNEL_TCPIP").toBool(), true);
    QCOMPARE(tcp.value("STATION2_IP1_CHANNEL_GPRS").toBool(), false);
    QCOMPARE(tcp.value("STATION1_ENCRYPTION_KEY").toString(), defaults.encryptionKey);
    QCOMPARE(rows.value("Technician").first().value("DEFAULT_CODE").toString(), defaults.technicianCode);
    QCOMPARE(rows.value("Downloading").first().value("RINGS").toInt(), 8);
    QCOMPARE(rows.value("Parameters").first().value("AUTO_DAYLIGHT").toBool(), true);  // column default
    QCOMPARE(rows.value("WirelessReceiver1").first().value("DATA_TRANSFER").toInt(), 0);
    QCOMPARE(rows.value("PowerSupplies").first().value("PS_4_MAX_CURRENT_5").toDouble(), 700.0);
    QCOMPARE(rows.value("SMSLanguage").first().value("CHANNEL_B_PHONE_3").toString(), QString::fromUtf8("ΕΛΛΗΝΙΚΑ"));
    QCOMPARE(rows.value("Encoder").last().value("DESCRIPTION").toString(), QString::fromUtf8("ΛΗΞΗ ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΥ ΠΙΝΑΚΑ"));
    // Creating the defaults leaves no transaction open on the customer database.
    QVERIFY(!m.inTransaction(DatabaseId::Customer));
}

void TestDataModule::defaultsProgressAndStatus()
{
    DatabaseFixture db;
    db.start();
    RecordingFront front;
    db.addCustomer(QStringLiteral("First"));
    // Progress during addCustomer climbs in steps of 8 up to 88, then goes through 90, 92, 95 and
    // 100, and ends with 0, which clears the bar. The status texts start with the codes page, end
    // with the database refresh text, and are followed by an empty text.
    QCOMPARE(front.progress, QList<int>({8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 90, 92, 95, 100, 0}));
    QCOMPARE(front.statusTexts.first(), QString::fromUtf8("Δημιουργία σελίδας κωδικών..."));
    QCOMPARE(front.statusTexts.at(front.statusTexts.size() - 2), QString::fromUtf8("Ανανέωση βάσης δεδομένων..."));
    QCOMPARE(front.statusTexts.last(), QString());
}

void TestDataModule::secondCustomerLeavesFirstUntouched()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int first = db.addCustomer(QStringLiteral("First"));
    const TableSet before = m.readCustomerRows(first);
    // The second customer gets a new id and its own 97 codes, and the first customer's rows still
    // compare equal to what they were before.
    const int second = db.addCustomer(QStringLiteral("Second"));
    QVERIFY(second != first);
    QCOMPARE(m.readCustomerRows(first), before);
    QCOMPARE(m.readCustomerRows(second).value("Codes").size(), 97);
}

void TestDataModule::defaultsAreNeverWrittenOverAnExistingCustomer()
{
    RecordingFront front;
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    m.connection(DatabaseId::Customer)
        .exec(QStringLiteral("UPDATE \"Downloading\" SET \"ACCESS_CODE\" = ? WHERE \"CUSTOMER_ID\" = ?"),
              {QStringLiteral("4321"), id});  // a plain value reads as it is
    const TableSet before = m.readCustomerRows(id);
    QCOMPARE(before.value("Downloading").first().value("ACCESS_CODE").toString(), QStringLiteral("4321"));
    // CreateCustomerDefaults on a customer that already has rows returns false. It changes
    // nothing, not even the plain value written above, and leaves no transaction open.
    QVERIFY(!m.CreateCustomerDefaults(id));
    QCOMPARE(m.readCustomerRows(id), before);
    QVERIFY(!m.inTransaction(DatabaseId::Customer));
}

void TestDataModule::failedDefaultsRollBack()
{
    RecordingFront front;
    DatabaseFixture db;
    DataModule &m = db.start();
    // With PowerSupplies dropped, the defaults fail partway. The Customers row inserted next gets
    // id 1, which is the id passed below.
    m.connection(DatabaseId::Customer).exec(QStringLiteral("DROP TABLE \"PowerSupplies\""));
    m.connection(DatabaseId::Customer).exec(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES ('X')"));
    QVERIFY(!m.CreateCustomerDefaults(1));
    // No Codes or Tcp rows remain from the failed run, but the Customers row stays. No message is
    // shown, and the progress ends at 0.
    QCOMPARE(count(m, QStringLiteral("SELECT count(*) FROM \"Codes\"")), 0);
    QCOMPARE(count(m, QStringLiteral("SELECT count(*) FROM \"Tcp\"")), 0);
    QCOMPARE(count(m, QStringLiteral("SELECT count(*) FROM \"Customers\"")), 1);
    QVERIFY(!m.inTransaction(DatabaseId::Customer));
    QVERIFY(front.messages.isEmpty());
    QCOMPARE(front.progress.last(), 0);
}

void TestDataModule::rowsRoundTrip()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    TableSet set = m.readCustomerRows(id);
    set["Codes"][5]["CODE"] = QStringLiteral("4321");
    set["Technician"][0]["TECHNICIAN_CODE"] = QStringLiteral("7777");
    set["Zones"][3]["BELL"] = true;
    set["PGM"].removeLast();                                        // fewer rows: the last is deleted
    set["Encoder"].append(Row{{QStringLiteral("SERIAL"), 42}});      // more rows: appended
    m.writeCustomerRows(id, set);
    const TableSet back = m.readCustomerRows(id);
    QCOMPARE(back.value("Codes").at(5).value("CODE").toString(), QStringLiteral("4321"));
    QCOMPARE(back.value("Technician").first().value("TECHNICIAN_CODE").toString(), QStringLiteral("7777"));
    QCOMPARE(back.value("Zones").at(3).value("BELL").toBool(), true);
    // PGM had 12 rows, and removing one leaves 11. Encoder had 41, and appending one makes 42. The
    // appended row carries the customer's id even though the row did not set it.
    QCOMPARE(back.value("PGM").size(), 11);
    QCOMPARE(back.value("Encoder").size(), 42);
    QCOMPARE(back.value("Encoder").last().value("CUSTOMER_ID").toInt(), id);

    // A failing table undoes the whole write.
    TableSet bad{{"Codes", {Row{{"CODE", "0000"}}}}, {"NoSuchTable", {}}};
    // The unknown table makes writeCustomerRows throw DatabaseError, and the Codes change in the
    // same set is not kept: code 0 is still the master code.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m.writeCustomerRows(id, bad));
    QCOMPARE(m.readCustomerRows(id).value("Codes").first().value("CODE").toString(), DefaultValues().masterCode);
}

void TestDataModule::noSecretInClearText()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    TableSet set = m.readCustomerRows(id);
    set["Codes"][1]["CODE"] = QStringLiteral("5831");
    set["Technician"][0]["TECHNICIAN_CODE"] = QStringLiteral("6942");
    set["Downloading"][0]["CALLBACK_CODE"] = QStringLiteral("8264");
    set["Tcp"][0]["STATION2_ENCRYPTION_KEY"] = QStringLiteral("A1BA13C7DCAF8846544503BE9A28BE30");
    set["Tcp"][0]["SIM_PASSWORD"] = QStringLiteral("simsecret");
    m.writeCustomerRows(id, set);
    db.stop();
    // The secrets written here, the administrator's password, and the default master and
    // encryption keys must appear neither in the SQL dump nor in the raw bytes of the customer and
    // users files.
    QStringList secrets{"5831", "6942", "8264", "A1BA13C7DCAF8846544503BE9A28BE30", "simsecret", "Admin#1",
                        DefaultValues().masterCode, DefaultValues().encryptionKey};
    for (const char *file : {"DelvoLite.ABS", "Users.ABS"}) {
        const QByteArray dump = db.dump(QString::fromLatin1(file));
        // The dump must hold schema text; otherwise its absence of secrets would prove nothing.
        QVERIFY(dump.contains("CREATE TABLE"));
        for (const QString &s : secrets)
            QVERIFY2(!dump.contains(s.toUtf8()), qPrintable(s));
        if (db.onServer())
            continue;  // the server's files are the server's
        QFile raw(db.filePath(QString::fromLatin1(file)));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        for (const QString &s : secrets)
            QVERIFY2(!bytes.contains(s.toUtf8()), qPrintable(s));
    }
}

void TestDataModule::legacyPlainValueEncipheredAtNextWrite()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    // A value written straight by SQL is stored in plain text. Reading returns it as it is
    // (CODE_NUMBER 3 is index 2). The next writeCustomerRows stores it enciphered, and reading
    // still gives the same code.
    m.connection(DatabaseId::Customer)
        .exec(QStringLiteral("UPDATE \"Codes\" SET \"CODE\" = '2468' WHERE \"CODE_NUMBER\" = 3"));
    TableSet set = m.readCustomerRows(id);
    QCOMPARE(set.value("Codes").at(2).value("CODE").toString(), QStringLiteral("2468"));
    m.writeCustomerRows(id, set);
    QSqlQuery q = m.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT \"CODE\" FROM \"Codes\" WHERE \"CODE_NUMBER\" = 3"));
    QVERIFY(q.next());
    QVERIFY(SecretCipher::isEnciphered(q.value(0).toString()));
    QCOMPARE(m.readCustomerRows(id).value("Codes").at(2).value("CODE").toString(), QStringLiteral("2468"));
}

// A missing key file is not replaced by a new key while the database depends on the old one: by
// its enciphered values, or (no customer yet) by the check value alone.
void TestDataModule::missingKeyFileWithEncipheredValues_data()
{
    QTest::addColumn<bool>("withCustomer");
    QTest::newRow("enciphered values") << true;
    QTest::newRow("check value only") << false;
}

void TestDataModule::missingKeyFileWithEncipheredValues()
{
    QFETCH(bool, withCustomer);
    RecordingFront front;
    DatabaseFixture db;
    db.start();
    if (withCustomer)
        db.addCustomer(QStringLiteral("First"));
    db.stop();
    const QString key = KeyFilePath(db.root());
    QVERIFY(QFile::remove(key));
    // The start fails with one message that names the key path and the key import command.
    QVERIFY(!db.tryStart());
    QCOMPARE(front.messages.size(), 1);
    QVERIFY(front.messages.first().text.contains(QDir::toNativeSeparators(key)));
    QVERIFY2(front.messages.first().text.contains(QStringLiteral("«delvolite-cli key import --from ΑΡΧΕΙΟ»")),
             qPrintable(front.messages.first().text));
    QVERIFY(!QFile::exists(key));  // no new key that would hide the loss
}

// A key file from another installation is refused at start, naming the file, before any secret
// is read or written: with the check value kept by this version, and for a database of an earlier
// version by one of its enciphered values.
void TestDataModule::keyOfAnotherInstallationRefused_data()
{
    QTest::addColumn<bool>("checkValueKept");
    QTest::newRow("check value") << true;
    QTest::newRow("earlier database, enciphered value") << false;
}

void TestDataModule::keyOfAnotherInstallationRefused()
{
    QFETCH(bool, checkValueKept);
    DatabaseFixture db;
    db.start();
    db.addCustomer(QStringLiteral("Κλειδί"));
    db.stop();
    if (!checkValueKept)
        db.runSql(QStringLiteral("DelvoLite.ABS"), QStringLiteral("DROP TABLE \"InstallationKeyCheck\""));
    const QString keyPath = KeyFilePath(db.root());
    QVERIFY(QFile::remove(keyPath));
    QByteArray otherKey;
    QString error;
    // A fresh key written in place of the removed one acts as the key of another installation.
    QVERIFY(CreateKeyFile(keyPath, &otherKey, &error));
    const QString tcpKey = QStringLiteral("SELECT \"STATION1_ENCRYPTION_KEY\" FROM \"Tcp\"");
    // The stored Tcp encryption key is read directly from the file so the test can show that the
    // refused start wrote no secret.
    const QVariant before = db.queryValue(QStringLiteral("DelvoLite.ABS"), tcpKey);

    RecordingFront front;
    QVERIFY(!db.tryStart());
    QCOMPARE(front.messages.size(), 1);
    const QString text = front.messages.first().text;
    // The message starts with the key file's native path and names the import command.
    QVERIFY2(text.startsWith(QStringLiteral("Το αρχείο κλειδιού ") + QDir::toNativeSeparators(keyPath)),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("άλλης εγκατάστασης")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("«delvolite-cli key import --from ΑΡΧΕΙΟ»")), qPrintable(text));
    QCOMPARE(db.queryValue(QStringLiteral("DelvoLite.ABS"), tcpKey), before);
    // The refused start does not recreate a check table that was dropped.
    QCOMPARE(db.hasTable(QStringLiteral("DelvoLite.ABS"), QStringLiteral("InstallationKeyCheck")), checkValueKept);
}

void TestDataModule::keyFileReadableByOthersWarns()
{
    DatabaseFixture db;
    const QString keyPath = KeyFilePath(db.root());
    // Adding the other-read bit to the key file lets the start go on, but with exactly one warning
    // that names the file.
    QVERIFY(QFile::setPermissions(keyPath, QFile::permissions(keyPath) | QFileDevice::ReadOther));
    RecordingFront front;
    QVERIFY(db.tryStart());
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages.first().icon, MessageIcon::Warning);
    QVERIFY2(front.messages.first().text.contains(QDir::toNativeSeparators(keyPath)),
             qPrintable(front.messages.first().text));
}

void TestDataModule::currentRecordRestored_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("customers");
    QTest::addColumn<int>("current");
    // CustomerCurrentRecord is one-based in the file, while currentCustomerRow is zero-based. With
    // 3 customers, 3 gives row 2, and both -1 and a missing file give row 0. With no customers the
    // row is -1, whatever the file says.
    QTest::newRow("third of three") << QByteArray("[Databases Settings]\nCustomerCurrentRecord=3\n") << 3 << 2;
    QTest::newRow("minus one") << QByteArray("[Databases Settings]\nCustomerCurrentRecord=-1\n") << 3 << 0;
    QTest::newRow("no file") << QByteArray() << 3 << 0;
    QTest::newRow("empty Customers") << QByteArray("[Databases Settings]\nCustomerCurrentRecord=2\n") << 0 << -1;
}

void TestDataModule::currentRecordRestored()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, customers);
    QFETCH(int, current);
    DatabaseFixture db;
    db.start();
    for (int i = 0; i < customers; ++i)
        db.addCustomer(QStringLiteral("C%1").arg(i));
    db.stop();
    // The settings file written by the earlier run is removed, so the start sees only the text of
    // the test row.
    QFile::remove(SettingsFilePath(db.root()));
    if (!ini.isEmpty()) {
        QFile f(SettingsFilePath(db.root()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    if (db.onServer())  // the settings file also says where the databases are
        WriteStoreSettings(db.root(), db.store());
    DataModule &m = db.start();
    QCOMPARE(m.currentCustomerRow(), current);
    if (customers > 0) {
        // Choosing row 1 and then stopping writes CustomerCurrentRecord=2, the one-based form.
        m.setCurrentCustomerRow(1);
        db.stop();
        QFile f(SettingsFilePath(db.root()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("[Databases Settings]\nCustomerCurrentRecord=2\n"));
    }
}

void TestDataModule::eventEmptyAfterRestart()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    m.connection(DatabaseId::Events)
        .exec(QStringLiteral("INSERT INTO \"Event\" (\"SERIAL\", \"DESCRIPTION\") VALUES (1, 'x'), (2, 'y')"));
    db.stop();
    // Events inserted during a run are gone after a clean stop.
    QCOMPARE(db.queryValue(QStringLiteral("Events.ABS"), QStringLiteral("SELECT count(*) FROM \"Event\"")).toInt(), 0);
    // A run that ended without its clean exit (a crash, a kill) left events behind.
    db.runSql(QStringLiteral("Events.ABS"),
              QStringLiteral("INSERT INTO \"Event\" (\"SERIAL\", \"DESCRIPTION\") VALUES (7, 'old'), (8, 'old')"));
    // A start also clears events left by an unclean end and restarts the event counter, so the
    // next row gets EVENT_ID 1.
    DataModule &again = db.start();
    QSqlQuery left = again.connection(DatabaseId::Events).exec(QStringLiteral("SELECT count(*) FROM \"Event\""));
    QVERIFY(left.next());
    QCOMPARE(left.value(0).toInt(), 0);
    again.connection(DatabaseId::Events).exec(QStringLiteral("INSERT INTO \"Event\" (\"SERIAL\") VALUES (1)"));
    QSqlQuery q = again.connection(DatabaseId::Events).exec(QStringLiteral("SELECT max(\"EVENT_ID\") FROM \"Event\""));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);  // the counter restarted
}

void TestDataModule::detailTablesFollowCurrentCustomer()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    const int first = db.addCustomer(QStringLiteral("First"));
    const int second = db.addCustomer(QStringLiteral("Second"));
    // Choosing the second customer by id makes it row 1. Every page table model then holds that
    // customer's rows, checked through the CUSTOMER_ID of the first row.
    QVERIFY(m.setCurrentCustomerId(second));
    QCOMPARE(m.currentCustomerRow(), 1);
    for (const Table *t : PageTables()) {
        SchemaTableModel *model = m.table(t->name);
        QVERIFY2(model, qPrintable(t->name));
        QVERIFY2(model->rowCount() > 0, qPrintable(t->name));
        QCOMPARE(model->value(0, QStringLiteral("CUSTOMER_ID")).toInt(), second);
    }
    QVERIFY(m.setCurrentCustomerRow(0));
    QCOMPARE(m.currentCustomerId(), first);
    SchemaTableModel *codes = m.table(QStringLiteral("Codes"));
    QCOMPARE(codes->rowCount(), 97);
    QCOMPARE(codes->value(0, QStringLiteral("CODE")).toString(), DefaultValues().masterCode);  // deciphered
    // TIME_DATE comes back from the model as a bool true, not as a stored number.
    QCOMPARE(codes->value(0, QStringLiteral("TIME_DATE")), QVariant(true));
}

void TestDataModule::firstEditStartsTransaction()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    db.addCustomer(QStringLiteral("First"));
    m.setCurrentCustomerRow(0);
    SchemaTableModel *codes = m.table(QStringLiteral("Codes"));
    QVERIFY(!m.inTransaction(DatabaseId::Customer));
    // The first successful setValue on a page model opens the customer transaction.
    QVERIFY(codes->setValue(4, QStringLiteral("CODE"), QStringLiteral("1122")));
    // A text with a control character is refused as an import refuses it, and nothing is written.
    {
        RecordingFront front;
        SchemaTableModel *zones = m.table(QStringLiteral("Zones"));
        const QVariant description = zones->value(0, QStringLiteral("DESCRIPTION"));
        QVERIFY(!zones->setValue(0, QStringLiteral("DESCRIPTION"), QStringLiteral("\x1b[31mΕΙΣΟΔΟΣ")));
        QCOMPARE(zones->value(0, QStringLiteral("DESCRIPTION")), description);
        QCOMPARE(front.messages.size(), 1);
    }
    // The accepted edit is already stored enciphered inside the open transaction.
    QVERIFY(m.inTransaction(DatabaseId::Customer));
    QSqlQuery q = m.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT \"CODE\" FROM \"Codes\" WHERE \"CODE_NUMBER\" = 5"));
    QVERIFY(q.next());
    QVERIFY(SecretCipher::isEnciphered(q.value(0).toString()));
    // After the rollback, the detail tables are reopened so the model shows the stored value
    // again, which is empty for code 5.
    m.rollback(DatabaseId::Customer);
    m.ReopenDetailTables(false);
    QCOMPARE(m.table(QStringLiteral("Codes"))->value(4, QStringLiteral("CODE")).toString(), QString());
    // The model pointer taken before the reopen is still used for the next edit, and the commit
    // makes that edit persist.
    QVERIFY(codes->setValue(4, QStringLiteral("CODE"), QStringLiteral("3344")));
    QVERIFY(m.commit(DatabaseId::Customer));
    QCOMPARE(m.readCustomerRows(m.currentCustomerId()).value("Codes").at(4).value("CODE").toString(),
             QStringLiteral("3344"));
}

void TestDataModule::emptyCustomerDatabaseRestartsCounters()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    db.addCustomer(QStringLiteral("First"));
    db.addCustomer(QStringLiteral("Second"));
    // Emptying leaves no customers, no current id (-1) and no Codes rows. It also restarts the
    // counters, so the next customer and its first Codes row both get id 1.
    m.EmptyCustomerDatabase();
    QCOMPARE(m.customerCount(), 0);
    QCOMPARE(m.currentCustomerId(), -1);
    QCOMPARE(count(m, QStringLiteral("SELECT count(*) FROM \"Codes\"")), 0);
    QCOMPARE(db.addCustomer(QStringLiteral("Again")), 1);
    QCOMPARE(count(m, QStringLiteral("SELECT min(\"CODES_ID\") FROM \"Codes\"")), 1);
}

void TestDataModule::insertsTellTheKeysTheRowsGot()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    Connection &c = m.connection(DatabaseId::Customer);
    const int id = db.addCustomer(QStringLiteral("First"));  // its defaults hold Encoder rows 1 to 41
    const Table &encoder = TableNamed(QStringLiteral("Encoder"));
    const Rows three{Row{{"SERIAL", 101}}, Row{{"SERIAL", 102}}, Row{{"SERIAL", 103}, {"CODE", "9"}}};
    // InsertRows returns the keys the rows got, in order, continuing after the 41 default Encoder
    // rows.
    QCOMPARE(InsertRows(c, encoder, id, three, m.cipher()), (QList<int>{42, 43, 44}));
    const auto keyOf = [&](int serial) {
        return count(m, QStringLiteral("SELECT \"ENCODER_ID\" FROM \"Encoder\" WHERE \"SERIAL\" = ?"), {serial});
    };
    QCOMPARE(keyOf(101), 42);
    QCOMPARE(keyOf(103), 44);
    // The last keys deleted are not given again.
    c.exec(QStringLiteral("DELETE FROM \"Encoder\" WHERE \"ENCODER_ID\" >= 43"));
    // After 43 and 44 are deleted, the next key is 45 rather than 43.
    QCOMPARE(InsertRows(c, encoder, id, {Row{{"SERIAL", 104}}}, m.cipher()), QList<int>{45});
    QCOMPARE(keyOf(104), 45);
    // A single insert, also where a trigger writes another table on the way (the find table).
    QCOMPARE(c.insertReturningKey(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES (?)"),
                                  QStringLiteral("CUST_ID"), {QStringLiteral("Second")})
                 .toInt(),
             2);
    // The key returned by insertReturningKey matches the CUST_ID that the row actually holds.
    QCOMPARE(count(m, QStringLiteral("SELECT \"CUST_ID\" FROM \"Customers\" WHERE \"LASTNAME\" = 'Second'")), 2);
}

void TestDataModule::foreignCustomerFileRefused()
{
    DELVO_EMBEDDED_FILES_ONLY();
    RecordingFront front;
    DatabaseFixture db;
    const QString path = db.filePath(QStringLiteral("DelvoLite.ABS"));
    // The customer file is replaced by 6000 bytes of text that is not a database. The start fails
    // with one message naming the path and leaves those bytes as they were.
    const QByteArray garbage = QByteArray("not a database ").repeated(400);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(garbage);
    }
    QVERIFY(!db.tryStart());
    QCOMPARE(front.messages.size(), 1);
    QVERIFY2(front.messages.first().text.contains(path), qPrintable(front.messages.first().text));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), garbage);
}

// A file in the place of a database that is empty or another program's database is refused
// before anything writes to it (the journal mode alone would change its header), with a message
// that names it and says what it is.
void TestDataModule::foreignOrEmptyFileRefusedUnchanged_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("content");  // "empty", "foreign" (SQLite with a table of its own)
    QTest::addColumn<QString>("says");
    QTest::newRow("empty customer database") << "DelvoLite.ABS" << "empty" << QStringLiteral("είναι άδειο");
    QTest::newRow("foreign customer database")
        << "DelvoLite.ABS" << "foreign" << QStringLiteral("είναι βάση δεδομένων άλλου προγράμματος");
    QTest::newRow("empty stations") << "Stations.ABS" << "empty" << QStringLiteral("είναι άδειο");
    QTest::newRow("foreign users") << "Users.ABS" << "foreign"
                                   << QStringLiteral("είναι βάση δεδομένων άλλου προγράμματος");
}

void TestDataModule::foreignOrEmptyFileRefusedUnchanged()
{
    DELVO_EMBEDDED_FILES_ONLY();
    QFETCH(QString, fileName);
    QFETCH(QString, content);
    QFETCH(QString, says);
    RecordingFront front;
    DatabaseFixture db;
    const QString path = db.filePath(fileName);
    QVERIFY(QFile::remove(path));
    // An empty file is made by opening the path for writing. A foreign one is a SQLite file
    // holding a table of its own, with its journal mode set to DELETE.
    if (content == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        db.runSql(fileName, QStringLiteral("CREATE TABLE recipes (name TEXT)"));
        db.runSql(fileName, QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    // Reads the whole file, or gives a marker when it cannot be opened, so the contents before and
    // after the start can be compared.
    const auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const QByteArray before = bytes();
    QVERIFY(!db.tryStart());
    QCOMPARE(front.messages.size(), 1);
    const QString text = front.messages.first().text;
    // The message starts with the native path and then gives the reason that fits the case.
    QVERIFY2(text.startsWith(QStringLiteral("Το αρχείο ") + QDir::toNativeSeparators(path) +
                             QStringLiteral(" δεν είναι βάση δεδομένων του Delvo Lite: ") + says),
             qPrintable(text));
    QCOMPARE(bytes(), before);
}

void TestDataModule::loginRehashesClearText()
{
    DatabaseFixture db;
    DataModule &m = db.start();
    Connection &users = m.connection(DatabaseId::Users);
    // The two users differ only in the case of their names, and both have plain-text passwords.
    users.exec(QStringLiteral("INSERT INTO \"Access\" (\"USERNAME\", \"PASSWORD\") VALUES ('Helper', 'Plain1'), ('helper', 'Other')"));
    // Names match in any case, but only the first matching row (Helper, id 2) is compared, so the
    // second user's password fails. Passwords are case-sensitive, and an unknown user gives -1.
    QCOMPARE(m.checkLogin(QStringLiteral("HELPER"), QStringLiteral("Other")), -1);  // the first match is compared
    QCOMPARE(m.checkLogin(QStringLiteral("helper"), QStringLiteral("plain1")), -1);
    QCOMPARE(m.checkLogin(QStringLiteral("nobody"), QString()), -1);
    // A correct login returns the access id and replaces the plain password with a hash, without
    // leaving a transaction open. A later login verifies against that hash.
    QCOMPARE(m.checkLogin(QStringLiteral("HeLpEr"), QStringLiteral("Plain1")), 2);
    QSqlQuery q = users.exec(QStringLiteral("SELECT \"PASSWORD\" FROM \"Access\" WHERE \"ACCESS_ID\" = 2"));
    QVERIFY(q.next());
    QVERIFY(IsHashedCredential(q.value(0).toString()));
    QVERIFY(!users.inTransaction());
    QCOMPARE(m.checkLogin(QStringLiteral("helper"), QStringLiteral("Plain1")), 2);  // and with the hash
    QCOMPARE(m.checkLogin(QStringLiteral("ADMIN"), QStringLiteral("Admin#1")), 1);
}

void TestDataModule::busyDatabaseRefusesWholeWrite()
{
    DELVO_EMBEDDED_FILES_ONLY();
    DatabaseFixture db;
    DataModule &m = db.start();
    const int id = db.addCustomer(QStringLiteral("First"));
    const TableSet before = m.readCustomerRows(id);
    QVERIFY(m.setCurrentCustomerId(id));
    QCOMPARE(m.table(QStringLiteral("Codes"))->rowCount(), 97);
    Connection &customers = m.connection(DatabaseId::Customer);
    customers.exec(QStringLiteral("PRAGMA busy_timeout = 10"));  // the wait before giving up, shortened
    // Another process (here a second connection, as the sqlite3 tool would be) holds the write lock.
    const QString other = QStringLiteral("other writer");
    {
        // A separate named connection to the same file takes the write lock with BEGIN IMMEDIATE,
        // so the module's own writes find the database busy.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        holder.setDatabaseName(db.filePath(QStringLiteral("DelvoLite.ABS")));
        QVERIFY(holder.open());
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

        TableSet changed = before;
        changed["Codes"][4]["CODE"] = QStringLiteral("1357");
        changed["Zones"][0]["BELL"] = true;
        // The write must throw a DatabaseError that reports busy and names the file, and it must
        // leave no transaction open.
        try {
            m.writeCustomerRows(id, changed);
            QFAIL("the write went through a held lock");
        } catch (const DatabaseError &e) {
            QVERIFY(e.busy());
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(db.filePath(QStringLiteral("DelvoLite.ABS")))),
                     qPrintable(e.message()));
        }
        QVERIFY(!customers.inTransaction());
        // The first edit of a page cannot start its transaction either: the person is told and
        // the grid shows the stored value again.
        RecordingFront front;
        QVERIFY(!m.table(QStringLiteral("Codes"))->setValue(4, QStringLiteral("CODE"), QStringLiteral("1357")));
        QVERIFY(!customers.inTransaction());
        QCOMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages.first().icon, MessageIcon::Error);
        QVERIFY(front.messages.first().text.contains(QDir::toNativeSeparators(db.filePath(QStringLiteral("DelvoLite.ABS")))));
        // The refused edit leaves the model showing the stored empty code.
        QCOMPARE(m.table(QStringLiteral("Codes"))->value(4, QStringLiteral("CODE")).toString(), QString());
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        holder.close();
    }
    // The connection name is removed only after holder and lock have gone out of scope, since
    // QSqlDatabase::removeDatabase warns when a connection is still in use.
    QSqlDatabase::removeDatabase(other);
    // Nothing of the refused write was kept. With the lock gone, the same edit starts a
    // transaction and commits.
    QCOMPARE(m.readCustomerRows(id), before);
    QVERIFY(m.table(QStringLiteral("Codes"))->setValue(4, QStringLiteral("CODE"), QStringLiteral("1357")));
    QVERIFY(m.commit(DatabaseId::Customer));
    QCOMPARE(m.readCustomerRows(id).value("Codes").at(4).value("CODE").toString(), QStringLiteral("1357"));
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_data_module.moc"
