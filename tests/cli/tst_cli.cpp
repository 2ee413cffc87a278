// delvolite-cli end to end: the real executable on a data folder of its own, and for the panel
// commands a simulated panel on a pseudo-terminal served by this process.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "core/link/modem.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "panelsim/sim_monitor.h"
#include "core/areas/access.h"
#include "core/areas/registry.h"
#include "core/areas/tcp_module.h"
#include "support/full_disk.h"
#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "support/cli_process.h"
#include "support/database_fixture.h"

using namespace delvo;

namespace {

using Run = test::CliRun;
using test::Cell;
using test::RunCli;
using test::SetCell;

QJsonObject ParseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The access image of panel code and access code 0000: the call-back code in bytes 6..7 with 00
// after it, or FF FF FF without one; the bypass and the rings.
QByteArray AccessImage(const QString &callBack, bool bypass, int rings)
{
    QByteArray image = QByteArray::fromHex("000000 000000");
    image += callBack.isEmpty() ? QByteArray::fromHex("FFFFFF") : QByteArray::fromHex(callBack.toLatin1()) + '\0';
    image += char(bypass ? 1 : 0);
    image += char(rings);
    return image;
}

// A codes image that decodes and encodes back unchanged: code 1 "1234" (master, partition 0),
// the rest empty at level 1 in partition 1 controlling it; technician 1111, default 1470.
QByteArray CodesImage()
{
    QByteArray image(490, char(0xFF));
    image[0] = char(0x12);
    image[1] = char(0x34);
    image[291] = char(0x00);
    image[388] = char(0x03);
    for (int n = 2; n <= 97; ++n) {
        image[290 + n] = char(0x11);
        image[387 + n] = char(0x01);
    }
    image[485] = char(0x0F);
    image[486] = char(0x11);
    image[487] = char(0x11);
    image[488] = char(0x14);
    image[489] = char(0x70);
    return image;
}


// Twelve events: a first block of ten, a second of two and the end of the list.
QList<QByteArray> TwelveEvents()
{
    QList<QByteArray> events;
    for (int day = 1; day <= 12; ++day)
        events.append(QByteArray::fromHex("010F05141E") + char(day) + char(0x13));
    return events;
}

QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The number of the request whose frame begins with frameStart in the panel's log ("#7 <- (5D…").
int RequestNumber(const sim::SimPanel &panel, const QString &frameStart)
{
    const QRegularExpression re(QStringLiteral("^#(\\d+) <- \\(") + QRegularExpression::escape(frameStart));
    for (const QString &line : panel.log())
        if (const QRegularExpressionMatch m = re.match(line); m.hasMatch())
            return m.captured(1).toInt();
    return -1;
}

}  // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void commandHelp_data();
    void commandHelp();
    void exportImportExport();
    void badImportChangesNothing_data();
    void badImportChangesNothing();
    void addIsOneWrite();
    void endlessImportRefused();
    void exportToFullDisk_data();
    void exportToFullDisk();
    void areaOverPseudoTerminal_data();
    void areaOverPseudoTerminal();
    void zoneGroupsByName();
    void wirelessByAreaName();
    void tcpConnection_data();
    void tcpConnection();
    void everyAreaOverPseudoTerminal();
    void sendAllWithoutTransportKeySkipsTheModule();
    void verifyNamesARepeatedBlock();
    void sendChangesOnly();
    void modemConnection_data();
    void modemConnection();
    void deadPort_data();
    void deadPort();
    void cancelEndsTheConnection();
    void hangUpSaysWhy_data();
    void hangUpSaysWhy();
    void monitoringCommands();
    void failedEventReadKeepsTheFile();
    void eventsShownWhenTheSaveFails();
    void closingPeerSaysWhy();
    void refusedBeforeAnythingIsMade();
    void leftoverOfTheSettingsRemovedAtStart();
    void unwritableDatabaseStopsGetAllOnce();
    void failedReadBackIsNotMissingBytes();
    void historyAndDiff();

private:
    Run cli(const QStringList &arguments, const QByteArray &input = {}) { return RunCli(m_dir.path(), arguments, input); }
    QByteArray exportCustomer();
    // Runs SQL on the customer database with a connection of its own.
    bool sql(const QString &statement);
    QString writeFile(const QString &name, const QJsonObject &doc);

    QTemporaryDir m_dir;
    QString m_customer;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const Run init = cli({"init", "--admin", "admin"}, "secret\n");
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    // The installation's transport key and vector (the program ships none).
    IniFile settings;
    QVERIFY(settings.load(SettingsFilePath(m_dir.path())));
    settings.setValue(QString::fromLatin1(ini::kDatabasesSection), QStringLiteral("TransportKey"),
                      QString::fromLatin1(test::kTestTransportKey));
    settings.setValue(QString::fromLatin1(ini::kDatabasesSection), QStringLiteral("TransportIV"),
                      QString::fromLatin1(test::kTestTransportIv));
    QVERIFY(settings.save());
    // A second init creates nothing.
    QCOMPARE(cli({"init", "--admin", "other"}, "x\n").exitCode, 1);

    const Run add = cli({"customers", "add", "--lastname", "Παπαδόπουλος", "--town", "Αθήνα"});
    QVERIFY2(add.exitCode == 0, qPrintable(add.err));
    m_customer = QString::fromUtf8(add.out).trimmed();
    QVERIFY(cli({"customers", "list"}).out.contains(QStringLiteral("%1\tΠαπαδόπουλος").arg(m_customer).toUtf8()));
    QVERIFY(cli({"customers", "show", m_customer}).out.contains("TOWN: Αθήνα"));
    // The find dialog's search, accents and case folded.
    const QByteArray found = QStringLiteral("%1\tΠαπαδόπουλος").arg(m_customer).toUtf8();
    QVERIFY(cli({"customers", "find", "ΠΑΠΑΔΟ"}).out.contains(found));
    QVERIFY(cli({"customers", "find", "--field", "town", "αθηνα"}).out.contains(found));
    QVERIFY(!cli({"customers", "find", "αθηνα"}).out.contains(found));  // LASTNAME unless told
    QCOMPARE(cli({"customers", "find", "--field", "NOTES", "x"}).exitCode, 2);

    // No administrator without a password.
    QTemporaryDir other;
    const Run empty = RunCli(other.path(), {"init", "--admin", "admin"}, "\n");
    QCOMPARE(empty.exitCode, 1);
    QVERIFY(empty.err.contains(QStringLiteral("must not be empty")));
    QVERIFY(!QFile::exists(other.filePath(QStringLiteral("Databases/Users.ABS"))));
}

QByteArray TestCli::exportCustomer()
{
    const Run run = cli({"export", "--customer", m_customer, "--include-secrets"});
    if (run.exitCode != 0)
        qWarning() << run.err;
    return run.out;
}

bool TestCli::sql(const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trigger"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("Databases/DelvoLite.ABS")));
        ok = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("trigger"));
    return ok;
}

QString TestCli::writeFile(const QString &name, const QJsonObject &doc)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(doc).toJson());
    return path;
}

void TestCli::commandHelp_data()
{
    QTest::addColumn<QStringList>("command");
    for (const char *c : {"init", "customers list", "customers find", "customers add", "customers show", "export", "import",
                          "get", "send", "status", "events", "arm", "stay", "disarm", "set-clock", "clear-events",
                          "history", "diff", "print", "jobs run", "jobs status"})
        QTest::newRow(c) << QString::fromLatin1(c).split(QLatin1Char(' '));
}

void TestCli::commandHelp()
{
    QFETCH(QStringList, command);
    const Run run = cli(command + QStringList{"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("Usage: delvolite-cli "), run.out.constData());
    QVERIFY(run.out.contains(command.join(QLatin1Char(' ')).toUtf8()));
}

void TestCli::exportImportExport()
{
    const QByteArray first = exportCustomer();
    QVERIFY(!first.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("first.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(first);
    file.close();
    QCOMPARE(cli({"import", "--customer", m_customer, path}).exitCode, 0);
    QCOMPARE(exportCustomer(), first);

    // Without --include-secrets the secret columns stay out; the others are all there.
    const QJsonObject plain = ParseObject(cli({"export", "--customer", m_customer}).out);
    QVERIFY(!plain.value("Codes").toArray().at(0).toObject().contains("CODE"));
    QVERIFY(!plain.value("Downloading").toArray().at(0).toObject().contains("ACCESS_CODE"));
    QCOMPARE(plain.value("Zones").toArray().size(), 16);
    QVERIFY(!plain.value("Zones").toArray().at(0).toObject().contains("ZONES_ID"));
    QVERIFY(!plain.value("Zones").toArray().at(0).toObject().contains("CUSTOMER_ID"));

    // An edit of a text, a number and a secret comes back as made.
    QJsonObject edited = ParseObject(first);
    SetCell(edited, "Customers", 0, "LASTNAME", "Νέο όνομα");
    SetCell(edited, "Zones", 1, "DELAY", 42);
    SetCell(edited, "Codes", 4, "CODE", "98765");
    QCOMPARE(cli({"import", "--customer", m_customer, writeFile("edited.json", edited)}).exitCode, 0);
    QCOMPARE(ParseObject(exportCustomer()), edited);
}

void TestCli::badImportChangesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");  // -1: the table loses its last row
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("place");

    QTest::newRow("list text") << "Zones" << 2 << "TYPE" << QJsonValue("XYZ") << "Zones row 3, column TYPE";
    // A panel holds an empty master code and codes of up to six nibbles, which a Get reads as up to
    // twelve digits: an import takes what a Get stored, and nothing beyond.
    QTest::newRow("code with a letter") << "Codes" << 0 << "CODE" << QJsonValue("12A4") << "Codes row 1, column CODE";
    QTest::newRow("code too long") << "Codes" << 4 << "CODE" << QJsonValue("1234567890123") << "Codes row 5, column CODE";
    QTest::newRow("hex code") << "Downloading" << 0 << "ACCESS_CODE" << QJsonValue("12G4")
                              << "Downloading row 1, column ACCESS_CODE";
    QTest::newRow("range") << "Downloading" << 0 << "RINGS" << QJsonValue(256) << "Downloading row 1, column RINGS";
    QTest::newRow("text for a number") << "Parameters" << 0 << "LINE_FAULT_DELAY" << QJsonValue("5")
                                       << "Parameters row 1, column LINE_FAULT_DELAY";
    QTest::newRow("phone") << "Phones" << 0 << "STATION_A_PHONE_1" << QJsonValue("21x3")
                           << "Phones row 1, column STATION_A_PHONE_1";
    QTest::newRow("time") << "EncoderParameters" << 0 << "TEST_TIME" << QJsonValue("25:00")
                          << "EncoderParameters row 1, column TEST_TIME";
    QTest::newRow("width") << "Customers" << 0 << "TOWN" << QJsonValue(QString(65, QChar(u'Α')))
                           << "Customers row 1, column TOWN";
    QTest::newRow("unknown column") << "Zones" << 0 << "COLOUR" << QJsonValue("red") << "Zones row 1, column COLOUR";
    QTest::newRow("key column") << "Codes" << 0 << "CODES_ID" << QJsonValue(1) << "Codes row 1, column CODES_ID";
    QTest::newRow("row removed") << "PGM" << -1 << "" << QJsonValue() << "PGM: holds 11 rows";
    QTest::newRow("NUL in a text") << "Customers" << 0 << "FIRSTNAME" << QJsonValue(QString::fromUtf8("Α\0Β", 5))
                                   << "Customers row 1, column FIRSTNAME";
    QTest::newRow("terminal escape") << "Customers" << 0 << "TOWN" << QJsonValue("\x1b]0;owned\x07")
                                     << "Customers row 1, column TOWN";
    QTest::newRow("empty last name") << "Customers" << 0 << "LASTNAME" << QJsonValue("") << "Customers row 1, column LASTNAME";
    QTest::newRow("null last name") << "Customers" << 0 << "LASTNAME" << QJsonValue() << "Customers row 1, column LASTNAME";
    QTest::newRow("notes beyond their width") << "Customers" << 0 << "NOTES" << QJsonValue(QString(65536, u'Σ'))
                                              << "Customers row 1, column NOTES";
}

void TestCli::badImportChangesNothing()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QFETCH(QString, place);

    const QByteArray before = exportCustomer();
    QJsonObject doc = ParseObject(before);
    // A good change ahead of the bad one: it must not stay either.
    SetCell(doc, "Customers", 0, "NOTES", "imported");
    if (row < 0) {
        QJsonArray rows = doc.value(table).toArray();
        rows.removeLast();
        doc.insert(table, rows);
    } else {
        SetCell(doc, table, row, column, value);
    }
    const Run run = cli({"import", "--customer", m_customer, writeFile("bad.json", doc)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(place), qPrintable(run.err));
    QVERIFY2(run.err.contains("nothing was imported"), qPrintable(run.err));
    QCOMPARE(exportCustomer(), before);
}

// A customer whose fields cannot be written is not added at all: no customer without a name
// whose number nobody received.
void TestCli::addIsOneWrite()
{
    const auto listed = [this] { return cli({"customers", "list"}).out; };
    const QByteArray before = listed();
    // The write of the fields fails after the customer row and its defaults were written.
    QVERIFY(sql(QStringLiteral("CREATE TRIGGER refuse_fields BEFORE UPDATE ON \"Customers\" "
                               "BEGIN SELECT RAISE(ABORT, 'fields refused'); END")));
    const Run add = cli({"customers", "add", "--lastname", "Μισός", "--town", "Πάτρα"});
    QVERIFY(sql(QStringLiteral("DROP TRIGGER refuse_fields")));
    QCOMPARE(add.exitCode, 1);
    QVERIFY2(add.err.contains("fields refused"), qPrintable(add.err));
    QVERIFY(add.out.isEmpty());
    QCOMPARE(listed(), before);
}

// An input of any size is not read whole: /dev/zero ends at the limit with a clear message.
void TestCli::endlessImportRefused()
{
    const QByteArray before = exportCustomer();
    const Run run = cli({"import", "--customer", m_customer, "/dev/zero"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("/dev/zero: the input is larger than 16 MiB"), qPrintable(run.err));
    QVERIFY2(run.err.contains("nothing was imported"), qPrintable(run.err));
    QCOMPARE(exportCustomer(), before);
    // Text that is not JSON at all: the message names the file and nothing empty after it.
    const QString notJson = m_dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notJson);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some notes\n");
    }
    const Run text = cli({"import", "--customer", m_customer, notJson});
    QCOMPARE(text.exitCode, 1);
    QVERIFY2(text.err.contains(notJson + QStringLiteral(": not JSON at offset")), qPrintable(text.err));
    // A text with a control character is refused by add as by import.
    const Run add = cli({"customers", "add", "--lastname", "Α\x1b[2JΒ"});
    QCOMPARE(add.exitCode, 2);
    QVERIFY2(add.err.contains("--lastname: the control character U+001B is not allowed"), qPrintable(add.err));
}

// An export that does not fit the disk fails with the reason and leaves the earlier export whole:
// to a file on a disk that is full, and to standard output on /dev/full.
void TestCli::exportToFullDisk_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("file") << true;
    QTest::newRow("standard output") << false;
}

void TestCli::exportToFullDisk()
{
    QFETCH(bool, toFile);
    const QString diskDir = m_dir.filePath(QStringLiteral("full-disk"));
    QVERIFY(QDir().mkpath(diskDir));
    test::FullDisk disk;
    if (toFile && !disk.mount(diskDir))
        QSKIP("no disk can be mounted here; the file-write fault covers this path in tst_safe_file");
    const QString target = diskDir + QStringLiteral("/customer.json");
    QProcess process;
    process.setProgram(QStringLiteral(DELVO_CLI_EXECUTABLE));
    QStringList arguments{"--data-dir", m_dir.path(), "export", "--customer", m_customer};
    if (toFile) {
        const Run first = cli(arguments.mid(2) + QStringList{target});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        disk.fill();
        arguments << target;
    } else {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    }
    const QByteArray before = toFile ? [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }() : QByteArray();
    process.setArguments(arguments);
    process.start();
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("Ο δίσκος είναι γεμάτος")), qPrintable(err));
    if (toFile) {
        QVERIFY2(err.contains(target), qPrintable(err));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(!before.isEmpty());
    }
}

void TestCli::areaOverPseudoTerminal_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QStringList>("options");    // more options of get and send (--partition)
    QTest::addColumn<int>("areaNumber");         // the area's image, or -1: the area is in memory at address
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("panelImage");  // what the panel holds before the Get
    QTest::addColumn<QString>("table");          // the edit made between Get and Send
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("sentImage");  // what the panel holds after the Send

    QTest::newRow("access") << "access" << QStringList() << int(kAccessArea) << 0 << AccessImage("", true, 7)
                            << "Downloading" << 0 << "CALLBACK_CODE" << QJsonValue("4321") << AccessImage("4321", true, 7);
    {
        QByteArray sent = CodesImage();
        sent[3] = char(0x55);
        sent[4] = char(0x55);
        QTest::newRow("codes") << "codes" << QStringList() << 0x04 << 0 << CodesImage() << "Codes" << 1 << "CODE"
                               << QJsonValue("5555") << sent;
    }
    {
        const QByteArray supplies = QByteArray::fromHex("05001E63" "05DC00000BB802BC0001" "006400C8012C019001F4"
                                                        "02BC02BC02BC02BC02BC" "00000000000000000A28" "051F0010" "09");
        QByteArray sent = supplies;
        sent[47] = char(0x11);
        QTest::newRow("power-supplies") << "power-supplies" << QStringList() << -1 << 0x0D70 << supplies
                                        << "PowerSupplies" << 0 << "PS_4_OUTPUT_1" << QJsonValue(true) << sent;
    }
    {
        // Both station keys travel as the first block of the AES-128-CBC example of the test
        // installation's transport key and vector.
        QByteArray module(246, '\0');
        module.replace(0, 8, "10.0.0.1");
        module.replace(32, 3, QByteArray::fromHex("01F60B"));
        module.replace(214, 16, QByteArray::fromHex("7649ABAC8119B246CEE98E9B12E9197D"));
        module.replace(230, 16, QByteArray::fromHex("7649ABAC8119B246CEE98E9B12E9197D"));
        QByteArray sent = module;
        sent.replace(32, 2, QByteArray::fromHex("2328"));
        QTest::newRow("tcp-module") << "tcp-module" << QStringList() << -1 << 0x1580 << module << "Tcp" << 0
                                    << "STATION1_IP1_PORT" << QJsonValue("9000") << sent;
    }
    {
        QByteArray events(77, '\0');
        events[4] = char(0x10);
        QByteArray sent = events;
        sent[4] = char(0x11);
        QTest::newRow("sms partition 2") << "sms" << QStringList{"--partition", "2"} << -1 << 0x5700 << events
                                         << "EventsPhones2" << 4 << "PHONE_CHANNEL_A_1" << QJsonValue(true) << sent;
    }
    QTest::newRow("parameters")
        << "parameters" << QStringList() << 0x01 << 0 << QByteArray::fromHex("7A07050F6300000000000048492020202020202020202020202020")
        << "Parameters" << 0 << "ZONE_DEACTIVATE_NUMBER" << QJsonValue(3)
        << QByteArray::fromHex("7A03050F6300000000000048492020202020202020202020202020");
    QTest::newRow("times") << "times" << QStringList() << 0x02 << 0 << QByteArray::fromHex("1EFF633C162D071EFFFF00001F4005") << "TimesPart2"
                           << 0 << "EXIT_INTERVAL" << QJsonValue(45)
                           << QByteArray::fromHex("1E2D633C162D071EFFFF00001F4005");
    // Outputs of the simulated Kestra32: output 3 comes from the memory (as a fresh panel has it).
    QTest::newRow("pgm") << "pgm" << QStringList() << 0x05 << 0 << QByteArray::fromHex("8B0500186107000100") << "PGM" << 0 << "INTERVAL"
                         << QJsonValue(20) << QByteArray::fromHex("8B0514186107000100");
    {
        const QByteArray empty(9, char(0xFF));
        const QByteArray image = QByteArray::fromHex("A2101234567FFFFFFF") + empty.repeated(12);
        QTest::newRow("phones") << "phones" << QStringList() << 0x06 << 0 << image << "Phones" << 0 << "CALLBACK_PHONE" << QJsonValue("697")
                                << QByteArray(image.left(108) + QByteArray::fromHex("697FFFFFFFFFFFFFFF"));
    }
    {
        const QByteArray head = QByteArray::fromHex("020501080301" "0E1E" "00000000" "1A2F00" "FFFFFF");
        const QByteArray tail = QByteArray::fromHex("000000" "BEEF00" "3000") + QByteArray(80, char(0xFF)) + QByteArray(4, 0);
        QTest::newRow("encoder") << "encoder" << QStringList() << 0x07 << 0 << QByteArray(head + tail) << "EncoderParameters" << 0
                                 << "CUSTOMER_CODE_A2" << QJsonValue("0042")
                                 << QByteArray(head.left(15) + QByteArray::fromHex("004200") + tail);
    }
}

void TestCli::areaOverPseudoTerminal()
{
    QFETCH(QString, area);
    QFETCH(QStringList, options);
    QFETCH(int, areaNumber);
    QFETCH(int, address);
    QFETCH(QByteArray, panelImage);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, sentImage);

    // The panel answers the customer's default codes.
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    if (areaNumber >= 0)
        sim.panel.setArea(quint8(areaNumber), panelImage);
    else
        sim.panel.setMemory(address, panelImage);
    const QStringList line = QStringList{"--area", area, "--serial", sim.devicePath(), "--customer", m_customer} + options;
    const QString trace = m_dir.filePath(QStringLiteral("trace-%1.txt").arg(area));

    const Run get = cli(QStringList{"get", "--trace", trace} + line);
    QVERIFY2(get.exitCode == 0, qPrintable(get.err));
    QVERIFY(QFile::exists(trace));
    QJsonObject doc = ParseObject(exportCustomer());
    QCOMPARE(Cell(doc, "Customers", 0, "PANEL_VERSION").toString(), QStringLiteral("7.0 - 15/03/21"));

    SetCell(doc, table, row, column, value);
    QCOMPARE(cli({"import", "--customer", m_customer, writeFile("edit.json", doc)}).exitCode, 0);
    // Cleared before the Send, so that what the panel then holds is what was sent (the access area
    // keeps the codes the connection needs).
    if (areaNumber < 0)
        sim.panel.setMemory(address, QByteArray(panelImage.size(), '\0'));
    else
        sim.panel.setArea(quint8(areaNumber),
                          areaNumber == kAccessArea ? AccessImage("", false, 0) : QByteArray(panelImage.size(), '\0'));
    const Run send = cli(QStringList{"send"} + line);
    QVERIFY2(send.exitCode == 0, qPrintable(send.err));
    const QByteArray now = areaNumber < 0 ? sim.panel.memory(address, int(panelImage.size()))
                                          : sim.panel.area(quint8(areaNumber));
    QCOMPARE(now.toHex(), sentImage.toHex());
}

void TestCli::tcpConnection_data()
{
    QTest::addColumn<bool>("listen");
    QTest::newRow("--tcp localhost:PORT") << false;
    QTest::newRow("--listen PORT --external-address A") << true;
}

// Over loopback TCP both ways: to the module's listening port, and listening for the module that
// connects back once the program has printed the SMS text.
void TestCli::tcpConnection()
{
    QFETCH(bool, listen);
    sim::SimPanel panel;
    panel.setArea(quint8(kAccessArea), AccessImage("", false, 5));
    sim::TcpListenEndpoint fixed;
    sim::TcpConnectEndpoint callBack;
    QStringList line{"get", "--customer", m_customer, "--area", "access"};
    quint16 port = 0;
    bool attempting = false;
    if (listen) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        sim::Attach(&callBack, &panel);
        connect(&callBack, &sim::TcpConnectEndpoint::connectFailed, this, [&] { attempting = false; });
        line << "--listen" << QString::number(port) << "--external-address" << "198.51.100.7";
    } else {
        QString error;
        QVERIFY2(fixed.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        sim::Attach(&fixed, &panel);
        line << "--tcp" << QStringLiteral("localhost:%1").arg(fixed.port());
    }
    // The module tries to connect back until the program listens.
    const auto tick = [&] {
        if (listen && !attempting && !callBack.isConnected()) {
            attempting = true;
            callBack.connectTo(QStringLiteral("127.0.0.1"), port);
        }
        return false;
    };
    const Run run = RunCli(m_dir.path(), line, {}, tick);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    if (listen)
        QCOMPARE(run.out.trimmed(), QByteArray("IP:198.51.100.7:") + QByteArray::number(port));
    QCOMPARE(Cell(ParseObject(exportCustomer()), "Downloading", 0, "RINGS").toInt(), 5);
    QVERIFY(panel.log().join('\n').contains(QStringLiteral("(5F5F5F)")));
}

// The zone areas by group: one group named, or every group of the connected model (a Kestra32:
// the panel's zones, then the expansion's); a group the area does not have is refused.
void TestCli::zoneGroupsByName()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    // Expansion zone 1 (zone 17): type 1, EOL, in use; the panel's zone 1: type 4.
    QByteArray expansion = sim.panel.memory(0x0100, 64);
    expansion[0] = char(0x51);
    sim.panel.setMemory(0x0100, expansion);
    QByteArray panelZones = sim.panel.area(0x03);
    panelZones[0] = char(0x54);
    sim.panel.setArea(0x03, panelZones);
    const QStringList line{"--serial", sim.devicePath(), "--customer", m_customer};

    QCOMPARE(cli(QStringList{"get", "--area", "zones", "--group", "expansion"} + line).exitCode, 0);
    QJsonObject doc = ParseObject(exportCustomer());
    QCOMPARE(Cell(doc, "Expansion1", 0, "TYPE").toString(), QStringLiteral("1. ΕΣΩΤΕΡΙΚΗ ΖΩΝΗ"));
    QVERIFY(Cell(doc, "Zones", 0, "TYPE").toString() != QStringLiteral("4. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΠΕΡΙΜΕΤΡΙΚΟΣ"));

    // Descriptions of both groups of the model, without --group.
    SetCell(doc, "Zones", 0, "DESCRIPTION", QStringLiteral("ΠΥΛΗ"));
    SetCell(doc, "Expansion1", 0, "DESCRIPTION", QStringLiteral("29. W.C."));
    QCOMPARE(cli({"import", "--customer", m_customer, writeFile("zones.json", doc)}).exitCode, 0);
    const Run send = cli(QStringList{"send", "--area", "zone-descriptions"} + line);
    QVERIFY2(send.exitCode == 0, qPrintable(send.err));
    QCOMPARE(sim.panel.area(0x09).mid(16, 16), QByteArray::fromHex("05590348") + QByteArray(12, ' '));  // Π Υ Λ Η
    QCOMPARE(quint8(sim.panel.memory(0x0920 + 272, 1).at(0)), quint8(29));

    const Run wrong = cli(QStringList{"get", "--area", "zones", "--group", "wireless"} + line);
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.contains("panel, expansion, lumen"), qPrintable(wrong.err));
}

// The wireless area lives in panel memory: a Get by its name reads the peripherals, a Send after
// an edit writes them back.
void TestCli::wirelessByAreaName()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    // Peripheral 2: a remote, tamper on, audible panic (0x21), partition 1, keys PGM 3 and 4.
    sim.panel.setMemory(0x3402, QByteArray::fromHex("21"));
    sim.panel.setMemory(0x3601, QByteArray::fromHex("01"));
    sim.panel.setMemory(0x3D02, QByteArray::fromHex("0304"));
    const QStringList line{"--area", "wireless", "--serial", sim.devicePath(), "--customer", m_customer};

    const Run get = cli(QStringList{"get"} + line);
    QVERIFY2(get.exitCode == 0, qPrintable(get.err));
    QJsonObject doc = ParseObject(exportCustomer());
    QCOMPARE(Cell(doc, "WirelessPeripherals1", 1, "TYPE").toString(), QStringLiteral("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ"));
    QCOMPARE(Cell(doc, "WirelessPeripherals1", 1, "PGM2").toInt(), 4);
    QCOMPARE(Cell(doc, "WirelessReceiver1", 0, "REGISTERED_0_31").toInt(), 2);

    SetCell(doc, "WirelessPeripherals1", 1, "ON_OFF", true);
    SetCell(doc, "WirelessPeripherals1", 1, "PGM1", 9);
    QCOMPARE(cli({"import", "--customer", m_customer, writeFile("wireless.json", doc)}).exitCode, 0);
    sim.panel.setMemory(0x3400, QByteArray(0x5C60 - 0x3400, '\0'));
    const Run send = cli(QStringList{"send"} + line);
    QVERIFY2(send.exitCode == 0, qPrintable(send.err));
    QCOMPARE(sim.panel.memory(0x3401, 3).toHex(), QByteArray("006100"));  // bypassed now
    QCOMPARE(sim.panel.memory(0x3D02, 2).toHex(), QByteArray("0904"));
}

// Get all into the customer, then Send all of it with the read-back: the panel's whole memory is as
// it was, and every area reads back as it was sent.
void TestCli::everyAreaOverPseudoTerminal()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    const QJsonObject before = sim.panel.stateJson();
    const QStringList line{"--area", "all", "--serial", sim.devicePath(), "--customer", m_customer};

    const Run get = cli(QStringList{"get"} + line);
    QVERIFY2(get.exitCode == 0, qPrintable(get.err));
    const QStringList got = QString::fromUtf8(get.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(got.first(), QStringLiteral("parameters: ok"));
    QVERIFY(got.indexOf("zones/panel: ok") < got.indexOf("zones/expansion: ok"));
    QVERIFY(got.indexOf("zones/expansion: ok") < got.indexOf("zone-descriptions/panel: ok"));
    QVERIFY(got.indexOf("codes: ok") < got.indexOf("access: ok"));
    QVERIFY(!got.join(QLatin1Char(' ')).contains("failed"));

    const Run send = cli(QStringList{"send", "--verify"} + line);
    QVERIFY2(send.exitCode == 0, qPrintable(send.err + QString::fromUtf8(send.out)));
    QCOMPARE(QString::fromUtf8(send.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(), QStringLiteral("verify: ok"));
    QVERIFY(sim.panel.stateJson() == before);

    const Run some = cli(QStringList{"send", "--areas", "access,codes"} + line);
    QCOMPARE(some.exitCode, 0);
    // One line a transfer, then the summary the program shows.
    QCOMPARE(QString::fromUtf8(some.out), QStringLiteral("codes: ok\naccess: ok\n"
                                                         "Η αποστολή όλων ολοκληρώθηκε επιτυχώς.\n"
                                                         "Ολοκληρώθηκαν (2): codes, access\n"));
    QCOMPARE(cli(QStringList{"send", "--areas", "codes,nothing"} + line).exitCode, 2);
    QCOMPARE(cli({"get", "--area", "codes", "--areas", "codes", "--serial", sim.devicePath(), "--customer", m_customer})
                 .exitCode,
             2);
}

// Without this installation's transport key the module's station keys cannot travel: Send all
// leaves the module out, says so, and ends with a failure status; the module's memory is untouched.
void TestCli::sendAllWithoutTransportKeySkipsTheModule()
{
    IniFile settings;
    QVERIFY(settings.load(SettingsFilePath(m_dir.path())));
    const QString section = QString::fromLatin1(ini::kDatabasesSection);
    settings.setValue(section, QStringLiteral("TransportKey"), QString());
    QVERIFY(settings.save());

    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    const QByteArray module(kTcpImageBytes, char(0x5A));
    sim.panel.setMemory(kTcpBaseAddress, module);
    const Run send = cli({"send", "--area", "all", "--serial", sim.devicePath(), "--customer", m_customer});

    settings.setValue(section, QStringLiteral("TransportKey"), QString::fromLatin1(test::kTestTransportKey));
    QVERIFY(settings.save());

    QCOMPARE(send.exitCode, 1);
    const QStringList out = QString::fromUtf8(send.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(out.contains(QStringLiteral("tcp-module: skipped: missing setting TransportKey")), send.out.constData());
    QVERIFY(out.contains(QStringLiteral("sms/2: ok")));
    QVERIFY(out.contains(QStringLiteral("Η αποστολή όλων ολοκληρώθηκε με προβλήματα.")));
    QVERIFY(out.contains(QStringLiteral("Παραλείφθηκαν (1):")));
    QVERIFY(out.contains(QStringLiteral("  • tcp-module: λείπει η ρύθμιση TransportKey")));
    QVERIFY(!send.out.contains("failed"));
    QCOMPARE(sim.panel.memory(kTcpBaseAddress, kTcpImageBytes), module);
}

// The panel stores the codes area's first block again in place of the second (request 3 of the
// connection, after the code exchange and the first block): the send is acknowledged throughout, and the read-back
// names the area and the bytes.
void TestCli::verifyNamesARepeatedBlock()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    sim.panel.setArea(0x04, CodesImage());
    const QStringList line{"--area", "codes", "--serial", sim.devicePath(), "--customer", m_customer};
    QCOMPARE(cli(QStringList{"get"} + line).exitCode, 0);  // code 1 "1234" in the first block only
    sim.panel.resetCounters();
    sim.panel.addFault({sim::SimFault::Repeat, 3, 3});
    const Run send = cli(QStringList{"send", "--verify"} + line);
    QVERIFY(sim.panel.log().filter(QStringLiteral("#3 <- (5901")).size() == 1);
    QCOMPARE(send.exitCode, 1);
    QVERIFY2(send.out.contains("codes: ok\nverify: codes: περιοχή 0x04 byte 70: στάλθηκε 0x"),
             send.out.constData());
}

// Every run of the command line is a connection of its own: what it changes is read first.
void TestCli::sendChangesOnly()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    const QStringList line{"--serial", sim.devicePath(), "--customer", m_customer};
    const Run first = cli(QStringList{"send", "--area", "phones"} + line);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    const QByteArray sent = sim.panel.area(0x06);
    const QStringList changes = QStringList{"send", "--area", "all", "--areas", "phones", "--changes-only"} + line;

    const qsizetype logged = sim.panel.log().size();
    const Run same = cli(changes);
    QCOMPARE(same.exitCode, 0);
    QVERIFY2(same.out.contains("read first: phones\n"), same.out.constData());
    QVERIFY2(same.out.contains("Καμία αλλαγή: οι 1 περιοχές που συγκρίθηκαν είναι ίδιες με τον πίνακα· δεν στάλθηκε "
                               "τίποτα."),
             same.out.constData());
    QVERIFY(sim.panel.log().mid(logged).filter(QStringLiteral("<- (58")).isEmpty());

    // Someone else changed the first number: it goes back, whole, and is read back.
    QByteArray changed = sent;
    changed[0] = char(0x99);
    sim.panel.setArea(0x06, changed);
    const Run back = cli(changes);
    QCOMPARE(back.exitCode, 0);
    QVERIFY2(back.out.contains("phones: sent 2 blocks\n"), back.out.constData());
    QVERIFY2(back.out.contains("Στάλθηκαν: phones\nΈλεγχος με ανάγνωση: ο πίνακας κρατά ό,τι στάλθηκε."),
             back.out.constData());
    QCOMPARE(sim.panel.area(0x06), sent);

    QCOMPARE(cli(QStringList{"send", "--area", "phones", "--changes-only"} + line).exitCode, 2);
    QCOMPARE(cli(QStringList{"send", "--area", "all", "--verify", "--changes-only"} + line).exitCode, 2);
}

void TestCli::modemConnection_data()
{
    QTest::addColumn<bool>("callBack");
    QTest::newRow("dial") << false;
    QTest::newRow("call-back") << true;
}

// The panel's modem: dialled, and with --callback the panel hangs up on the code exchange, rings
// and is answered.
void TestCli::modemConnection()
{
    QFETCH(bool, callBack);
    sim::PtyEndpoint pty;
    sim::SimPanel panel;
    QString error;
    QVERIFY2(pty.open(&error), qPrintable(error));
    sim::SimModem modem(&pty, &panel);
    // The customer's call-back code is the panel's.
    panel.setArea(quint8(kAccessArea), AccessImage("4321", false, 0));
    QJsonObject doc = ParseObject(exportCustomer());
    SetCell(doc, "Downloading", 0, "CALLBACK_CODE", "4321");
    QCOMPARE(cli({"import", "--customer", m_customer, writeFile("callback.json", doc)}).exitCode, 0);

    QStringList line{"get", "--customer", m_customer, "--area", "access", "--modem", pty.devicePath(), "--phone",
                     "2101234567"};
    if (callBack)
        line << "--callback";
    const Run run = cli(line);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(modem.commands().contains(QStringLiteral("ATDT2101234567")));
    QCOMPARE(modem.counters().answers, callBack ? 1 : 0);
}

void TestCli::deadPort_data()
{
    QTest::addColumn<QStringList>("connection");
    QTest::newRow("cable") << QStringList{"--serial", "/dev/delvo-no-such-port"};
    QTest::newRow("modem") << QStringList{"--modem", "/dev/delvo-no-such-port", "--phone", "2100000000"};
}

void TestCli::deadPort()
{
    QFETCH(QStringList, connection);
    const Run run = cli(QStringList{"get", "--customer", m_customer, "--area", "access"} + connection);
    QCOMPARE(run.exitCode, 1);
    const QString message = SerialModem::portErrorCaption() + QStringLiteral(": ") + SerialModem::portErrorText();
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

// SIGTERM while the panel keeps silent on the area's block: the wait is cancelled, the panel is
// told that the connection ends, and the program ends with a failure of its own rather than by the
// signal.
void TestCli::cancelEndsTheConnection()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.addFault(sim::SimFaultRule{sim::SimFault::Drop, 2, 0});
    const Run run = RunCli(m_dir.path(), {"get", "--customer", m_customer, "--area", "access", "--serial", sim.devicePath()},
                           {}, [&] { return sim.panel.counters().requests > 1; });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("cancelled"), qPrintable(run.err));
    QVERIFY(QTest::qWaitFor([&] { return sim.panel.log().join('\n').contains("5F5F5F"); }, 5000));
}

// The panel drops the line: during the code exchange or during the area's block. The command
// fails and standard error says why.
void TestCli::hangUpSaysWhy_data()
{
    QTest::addColumn<int>("request");
    QTest::newRow("code exchange") << 1;
    QTest::newRow("area block") << 2;
}

void TestCli::hangUpSaysWhy()
{
    QFETCH(int, request);
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    sim.panel.addFault(sim::SimFaultRule{sim::SimFault::HangUp, request, request});
    const Run run = cli({"get", "--customer", m_customer, "--area", "access", "--serial", sim.devicePath()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("the connection to the panel was lost: the panel or the line hung up"),
             qPrintable(run.err));
}

// The live-status and event commands against the simulated panel: what each prints, what the
// panel holds afterwards, and the events file byte for byte.
void TestCli::monitoringCommands()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    sim::SimMonitor &monitor = sim.panel.monitor();
    monitor.applyControl("violate 3");
    const QStringList line{"--serial", sim.devicePath(), "--customer", m_customer};

    const Run status = cli(QStringList{"status", "--json"} + line);
    QVERIFY2(status.exitCode == 0, qPrintable(status.err));
    const QJsonObject json = ParseObject(status.out);
    QCOMPARE(json.value("zones").toArray().size(), 32);
    QCOMPARE(json.value("zones").toArray().at(2).toObject().value("violated").toBool(), true);
    QCOMPARE(json.value("zones").toArray().at(3).toObject().value("violated").toBool(), false);
    QCOMPARE(json.value("batteryMillivolts").toInt(), 13500);
    QVERIFY(cli(QStringList{"status"} + line).out.contains("Zone 3: 2K2, violated\n"));

    QCOMPARE(cli(QStringList{"stay"} + line).exitCode, 2);
    const Run stay = cli(QStringList{"stay", "--partition", "2"} + line);
    QVERIFY2(stay.exitCode == 0, qPrintable(stay.err));
    QCOMPARE(stay.out, QByteArray("Partition 2: ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ\n"));
    QCOMPARE(monitor.partitionByte(2), quint8(0x04));
    QCOMPARE(cli(QStringList{"disarm", "--partition", "2"} + line).exitCode, 0);
    QCOMPARE(monitor.partitionByte(2), quint8(0x00));

    monitor.freezeClock(true);
    QCOMPARE(cli(QStringList{"set-clock", "--at", "2026-03-01T09:05"} + line).exitCode, 0);
    QCOMPARE(monitor.clock(), QDateTime(QDate(2026, 3, 1), QTime(9, 5)));

    // Source 1, code 15, zone 5, 20:30, Monday 12 March; then an arming without a source.
    monitor.setEvents({QByteArray::fromHex("010F05141E0C13"), QByteArray::fromHex("0000000809010A")});
    const QString file = m_dir.filePath("events.txt");
    const Run events = cli(QStringList{"events", "--save", file} + line);
    QVERIFY2(events.exitCode == 0, qPrintable(events.err));
    QCOMPARE(events.out, QByteArray("1\tΔΕΥ 12 ΜΑΡ\t20:30\tΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5\tΤΜΗΜΑ 1\n"
                                    "2\t01 ΟΚΤ\t08:09\tΟΠΛΙΣΗ \t\n"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = saved.readAll().split('\n');
    QVERIFY(lines.at(7).startsWith("Ημερομηνία αποθήκευσης συμβάντων: "));
    lines[7] = "(date)";
    // The customer's name as the earlier tests left it.
    const QJsonObject record = ParseObject(exportCustomer());
    QCOMPARE(lines.at(6), (QStringLiteral("Πελάτης: ") + Cell(record, "Customers", 0, "LASTNAME").toString() +
                           QLatin1Char(' ') + Cell(record, "Customers", 0, "FIRSTNAME").toString())
                              .toUtf8());
    lines[6] = "(customer)";
    QCOMPARE(lines,
             QByteArray("ΣΥΜΒΑΝΤΑ ΣΥΣΤΗΜΑΤΟΣ\n\nΟΛΟΚΛΗΡΩΜΕΝΟ ΣΥΣΤΗΜΑ ΑΣΦΑΛΕΙΑΣ KESTRA32 - TAMRIN\nNORVA SECURITY\n\n\n"
                        "(customer)\n(date)\n\n\n"
                        "Αριθμός συμβάντος         Ημερομηνία                Ώρα                       "
                        "Περιγραφή συμβάντος                                     Προέλευση\n\n"
                        "1                         ΔΕΥ 12 ΜΑΡ                20:30                     "
                        "ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5                                  ΤΜΗΜΑ 1\n"
                        "2                         01 ΟΚΤ                    08:09                     "
                        "ΟΠΛΙΣΗ                                                  \n")
                 .split('\n'));
    QCOMPARE(cli(QStringList{"events", "--from", "2026-03-10", "--to", "2026-03-01"} + line).exitCode, 2);

    QCOMPARE(cli(QStringList{"clear-events"} + line).exitCode, 2);
    QCOMPARE(monitor.clears(), 0);
    QCOMPARE(cli(QStringList{"clear-events", "--yes"} + line).exitCode, 0);
    QCOMPARE(monitor.clears(), 1);
}

// The line drops while the second block of events is read: the events file saved before stays
// as it was, the ten events read go to a file of their own named on standard error, and they are
// printed as well.
void TestCli::failedEventReadKeepsTheFile()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    sim.panel.monitor().setEvents(TwelveEvents());
    const QString file = m_dir.filePath(QStringLiteral("kept-events.txt"));
    const QString partial = m_dir.filePath(QStringLiteral("kept-events.partial.txt"));
    const QStringList line{"events", "--save", file, "--serial", sim.devicePath(), "--customer", m_customer};
    const Run whole = cli(line);
    QVERIFY2(whole.exitCode == 0, qPrintable(whole.err));
    const QByteArray saved = ReadWhole(file);
    QCOMPARE(saved.count("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ"), 12);
    const int nextBlock = RequestNumber(sim.panel, QStringLiteral("5D"));
    QVERIFY(nextBlock > 0);

    sim.panel.resetCounters();
    sim.panel.addFault({sim::SimFault::HangUp, nextBlock, nextBlock});
    const Run cut = cli(line);
    QCOMPARE(cut.exitCode, 1);
    QCOMPARE(ReadWhole(file), saved);
    QCOMPARE(ReadWhole(partial).count("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ"), 10);
    QVERIFY2(cut.err.contains(QStringLiteral("όσα διαβάστηκαν αποθηκεύτηκαν στο αρχείο «%1». Το αρχείο «%2» δεν άλλαξε.")
                                  .arg(partial, file)),
             qPrintable(cut.err));
    QCOMPARE(cut.out.count('\n'), 10);
    QVERIFY(cut.out.startsWith("1\tΔΕΥ 01 ΜΑΡ\t20:30\tΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5\tΤΜΗΜΑ 1\n"));
}

// A save to a full disk fails with the reason, and the events read are printed all the same.
void TestCli::eventsShownWhenTheSaveFails()
{
    const QString diskDir = m_dir.filePath(QStringLiteral("full-events-disk"));
    QVERIFY(QDir().mkpath(diskDir));
    test::FullDisk disk;
    if (!disk.mount(diskDir))
        QSKIP("no disk can be mounted here");
    disk.fill();
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    sim.panel.monitor().setEvents(TwelveEvents());
    const Run run = cli({"events", "--save", diskDir + QStringLiteral("/events.txt"), "--serial", sim.devicePath(),
                         "--customer", m_customer});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Ο δίσκος είναι γεμάτος")), qPrintable(run.err));
    QCOMPARE(run.out.count('\n'), 12);
}

// A peer that takes the connection and closes it at once: the command fails and says so.
void TestCli::closingPeerSaysWhy()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            socket->close();
            socket->deleteLater();
        }
    });
    const Run run = cli({"get", "--customer", m_customer, "--area", "access", "--tcp",
                         QStringLiteral("127.0.0.1:%1").arg(server.serverPort())});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("the connection to the panel was lost: the module at the other end closed it"),
             qPrintable(run.err));
}

// Arguments that cannot be right are refused before anything is opened or made: an external
// address that is no IPv4 address, and a data folder that does not exist (it is not created).
void TestCli::refusedBeforeAnythingIsMade()
{
    for (const char *address : {"300.1.2.3", "example.org", "10.0.0", "1.2.3.4:5", ""}) {
        const Run run = cli({"get", "--customer", m_customer, "--area", "access", "--listen", "4000",
                             "--external-address", address});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("--external-address takes an IPv4 address"), qPrintable(run.err));
    }
    const QString missing = m_dir.filePath(QStringLiteral("no-such-folder"));
    const Run run = RunCli(missing, {"customers", "list"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("the data folder %1 does not exist").arg(missing)), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(missing));
}

// A hidden copy of the settings file left by a writer killed at its rename is gone after the
// next start.
void TestCli::leftoverOfTheSettingsRemovedAtStart()
{
    const QString leftover = m_dir.filePath(QStringLiteral(".DelvoLite.ini.k1LL3d"));
    {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Databases Settings]\n");
    }
    QCOMPARE(cli({"customers", "list"}).exitCode, 0);
    QVERIFY(!QFileInfo::exists(leftover));
}

// Every write of the customer's programming fails (as on a full disk): Get all reports the
// database's error once, for the first area, and stops.
void TestCli::unwritableDatabaseStopsGetAllOnce()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    QStringList triggers;
    for (const QString &table : {"Parameters", "TimesPart1", "TimesPart2", "Zones", "Expansion1", "Codes"}) {
        for (const char *change : {"INSERT", "UPDATE", "DELETE"}) {
            const QString name = QStringLiteral("full_%1_%2").arg(table, QLatin1String(change));
            QVERIFY(sql(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON \"%3\" BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                            .arg(name, QLatin1String(change), table)));
            triggers << name;
        }
    }
    const Run run = cli({"get", "--customer", m_customer, "--area", "all", "--serial", sim.devicePath()});
    for (const QString &name : std::as_const(triggers))
        QVERIFY(sql(QStringLiteral("DROP TRIGGER %1").arg(name)));
    QCOMPARE(run.exitCode, 1);
    // The first area fails, no other is tried; the summary names what did not run.
    QVERIFY2(run.out.startsWith("parameters: failed"), run.out.constData());
    QVERIFY2(!run.out.contains(": ok\n"), run.out.constData());
    QVERIFY2(run.out.contains(QString::fromUtf8("Δεν έγιναν").toUtf8()), run.out.constData());
    QCOMPARE(run.err.count(QStringLiteral("disk is full")), 1);
    QVERIFY2(run.err.contains("stopped after parameters: the areas after it were not transferred"), qPrintable(run.err));
}

// A read-back that fails is told as such, not as bytes its Get does not read.
void TestCli::failedReadBackIsNotMissingBytes()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    sim.panel.setArea(0x04, CodesImage());
    const QStringList line{"--area", "codes", "--serial", sim.devicePath(), "--customer", m_customer};
    QCOMPARE(cli(QStringList{"get"} + line).exitCode, 0);
    // The codes go out and are acknowledged; the read-back's first block comes back with a bad
    // trailer every time.
    sim.panel.resetCounters();
    const Run plain = cli(QStringList{"send"} + line);
    QCOMPARE(plain.exitCode, 0);
    const int requests = sim.panel.counters().requests;
    sim.panel.resetCounters();
    sim.panel.addFault({sim::SimFault::CorruptTrailer, requests, 0});
    const Run send = cli(QStringList{"send", "--verify"} + line);
    QCOMPARE(send.exitCode, 1);
    QVERIFY2(send.out.contains("verify: codes: δεν διαβάστηκε"), send.out.constData());
    QVERIFY2(!send.out.contains("not read back"), send.out.constData());
}

void TestCli::historyAndDiff()
{
    sim::PtyPanel sim;
    QString error;
    QVERIFY2(sim.open(&error), qPrintable(error));
    sim.panel.setArea(quint8(kAccessArea), AccessImage("", false, 0));
    sim.panel.setArea(0x04, CodesImage());
    const QStringList connection{"--serial", sim.devicePath(), "--customer", m_customer};
    const QStringList customer{"--customer", m_customer};
    const auto snapshots = [&] {
        const Run run = cli(QStringList{"history", "--area", "codes", "--json"} + customer);
        return run.exitCode == 0 ? QJsonDocument::fromJson(run.out).array() : QJsonArray();
    };
    const int before = int(snapshots().size());

    QCOMPARE(cli(QStringList{"get", "--area", "codes"} + connection).exitCode, 0);
    // Code 2 changed at the keypad to 5678; read again.
    QByteArray changed = CodesImage();
    changed.replace(3, 3, QByteArray::fromHex("5678FF"));
    sim.panel.setArea(0x04, changed);
    QCOMPARE(cli(QStringList{"get", "--area", "codes"} + connection).exitCode, 0);
    QJsonArray list = snapshots();
    QCOMPARE(list.size(), before + 2);
    const QJsonObject first = list.at(before).toObject();
    QCOMPARE(first.value("area").toString(), QStringLiteral("codes"));
    QCOMPARE(first.value("direction").toString(), QStringLiteral("read"));
    QCOMPARE(first.value("way").toString(), QStringLiteral("serial ") + sim.devicePath());
    QVERIFY(!first.value("user").toString().isEmpty());
    QVERIFY(!first.value("host").toString().isEmpty());
    QCOMPARE(first.value("firmware").toString(), QStringLiteral("7.0"));
    const QString s1 = QString::number(first.value("id").toInt());
    const QString s2 = QString::number(list.at(before + 1).toObject().value("id").toInt());
    const QByteArray code2 = QString::fromUtf8("Προγραμματισμός κωδικών, Αριθμός κωδικού 2, Κωδικός: άλλαξε (••••)").toUtf8();

    // diff(1)'s statuses: 1 differences, 0 none, 2 trouble.
    Run diff = cli(QStringList{"diff", "--from", s1, "--to", s2} + customer);
    QCOMPARE(diff.exitCode, 1);
    QVERIFY2(diff.out.contains(QByteArray(code2 + '\n' + QString::fromUtf8("1 διαφορές").toUtf8())), diff.out.constData());
    QVERIFY(!diff.out.contains("1234") && !diff.out.contains("5678"));
    diff = cli(QStringList{"diff", "--from", s2} + customer);
    QCOMPARE(diff.exitCode, 0);
    QVERIFY(diff.out.startsWith(QString::fromUtf8("0 διαφορές").toUtf8()));
    QCOMPARE(cli(QStringList{"diff", "--from", s1, "--to", "record"} + customer).exitCode, 1);
    // The panel now, over the connection: code 2 differs from the first snapshot.
    diff = cli(QStringList{"diff", "--from", s1, "--to", "panel"} + connection);
    QVERIFY2(diff.exitCode == 1, qPrintable(diff.err));
    QVERIFY(diff.out.contains(code2));
    QCOMPARE(cli(QStringList{"diff", "--from", "99999"} + customer).exitCode, 2);
    QCOMPARE(cli(QStringList{"diff"} + customer).exitCode, 2);
    QCOMPARE(cli(QStringList{"diff", "--from", s1, "--to", "elsewhere"} + customer).exitCode, 2);

    // The record against the panel: code 2 changed at the keypad once more (4321) is named, the
    // area is said to have changed since the last read, and the counts are given.
    QByteArray again = CodesImage();
    again.replace(3, 3, QByteArray::fromHex("4321FF"));
    sim.panel.setArea(0x04, again);
    diff = cli(QStringList{"diff", "--from", "record", "--to", "panel", "--area", "codes"} + connection);
    QVERIFY2(diff.exitCode == 1, qPrintable(diff.err));
    const QList<QByteArray> lines = diff.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith(QString::fromUtf8("! Προγραμματισμός κωδικών: Άλλαξε στον πίνακα μετά την "
                                                      "τελευταία λήψη της ").toUtf8()),
             lines.at(0).constData());
    QCOMPARE(lines.at(1), code2);
    QCOMPARE(QString::fromUtf8(lines.at(2)),
             QString::fromUtf8("Διαφορές: 1 πεδία σε 1 περιοχές · ίδια: 875 · δεν υπάρχουν στο μοντέλο: 0"));
    // The panel back as the record has it: nothing differs, and the counts still say so.
    sim.panel.setArea(0x04, changed);
    diff = cli(QStringList{"diff", "--from", "record", "--to", "panel", "--area", "codes"} + connection);
    QCOMPARE(diff.exitCode, 0);
    QVERIFY2(diff.out.endsWith(QString::fromUtf8("Διαφορές: 0 πεδία σε 0 περιοχές · ίδια: 876 · δεν υπάρχουν στο "
                                                 "μοντέλο: 0\n").toUtf8()),
             diff.out.constData());
    QCOMPARE(cli(QStringList{"diff", "--from", "record"} + customer).exitCode, 2);
    QCOMPARE(cli(QStringList{"diff", "--from", s1, "--area", "codes", "--to", "panel"} + connection).exitCode, 2);

    // Prune keeps the last of the area and the pinned first one.
    QCOMPARE(cli(QStringList{"history", "pin", "--snapshot", s1} + customer).exitCode, 0);
    QCOMPARE(cli(QStringList{"history", "prune", "--keep", "1"} + customer).exitCode, 0);
    list = snapshots();
    QStringList ids;
    for (const QJsonValue &v : list)
        ids << QString::number(v.toObject().value("id").toInt());
    QVERIFY(ids.contains(s1));
    QVERIFY(!ids.contains(s2));
    QCOMPARE(list.last().toObject().value("direction").toString(), QStringLiteral("read"));
    QCOMPARE(cli(QStringList{"history", "prune"} + customer).exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
