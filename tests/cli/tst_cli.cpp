// delvolite-cli end to end: the real executable on a data folder of its own, and for the panel
// commands a simulated panel on a pseudo-terminal served by this process.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "core/link/modem.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "panelsim/sim_monitor.h"
#include "core/areas/access.h"
#include "core/areas/registry.h"

using namespace delvo;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// One run of delvolite-cli. The event loop keeps turning meanwhile, so that a panel served by this
// process answers.
// stopWhen: once it holds, the program gets SIGTERM (once).
Run RunCli(const QString &dataDir, const QStringList &arguments, const QByteArray &input = {},
           const std::function<bool()> &stopWhen = {})
{
    QProcess process;
    process.setProgram(QStringLiteral(DELVO_CLI_EXECUTABLE));
    process.setArguments(QStringList{QStringLiteral("--data-dir"), dataDir} + arguments);
    process.start();
    process.write(input);
    process.closeWriteChannel();
    Run run;
    bool stopped = false;
    const auto ended = [&] {
        if (stopWhen && !stopped && stopWhen()) {
            stopped = true;
            process.terminate();
        }
        return process.state() == QProcess::NotRunning;
    };
    if (!QTest::qWaitFor(ended, 120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("(no end)");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QJsonObject ParseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The value at table / row / column of an export, and setting it.
QJsonValue Cell(const QJsonObject &doc, const QString &table, int row, const QString &column)
{
    return doc.value(table).toArray().at(row).toObject().value(column);
}

void SetCell(QJsonObject &doc, const QString &table, int row, const QString &column, const QJsonValue &value)
{
    QJsonArray rows = doc.value(table).toArray();
    QJsonObject r = rows.at(row).toObject();
    r.insert(column, value);
    rows.replace(row, r);
    doc.insert(table, rows);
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
    void areaOverPseudoTerminal_data();
    void areaOverPseudoTerminal();
    void modemConnection_data();
    void modemConnection();
    void deadPort_data();
    void deadPort();
    void cancelEndsTheConnection();
    void monitoringCommands();

private:
    Run cli(const QStringList &arguments, const QByteArray &input = {}) { return RunCli(m_dir.path(), arguments, input); }
    QByteArray exportCustomer();
    QString writeFile(const QString &name, const QJsonObject &doc);

    QTemporaryDir m_dir;
    QString m_customer;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const Run init = cli({"init", "--admin", "admin"}, "secret\n");
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    // A second init creates nothing.
    QCOMPARE(cli({"init", "--admin", "other"}, "x\n").exitCode, 1);

    const Run add = cli({"customers", "add", "--lastname", "Παπαδόπουλος", "--town", "Αθήνα"});
    QVERIFY2(add.exitCode == 0, qPrintable(add.err));
    m_customer = QString::fromUtf8(add.out).trimmed();
    QVERIFY(cli({"customers", "list"}).out.contains(QStringLiteral("%1\tΠαπαδόπουλος").arg(m_customer).toUtf8()));
    QVERIFY(cli({"customers", "show", m_customer}).out.contains("TOWN: Αθήνα"));
}

QByteArray TestCli::exportCustomer()
{
    const Run run = cli({"export", "--customer", m_customer, "--include-secrets"});
    if (run.exitCode != 0)
        qWarning() << run.err;
    return run.out;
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
    for (const char *c : {"init", "customers list", "customers add", "customers show", "export", "import", "get", "send",
                          "status", "events", "arm", "stay", "disarm", "set-clock", "clear-events"})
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
    QTest::newRow("master code emptied") << "Codes" << 0 << "CODE" << QJsonValue("") << "Codes row 1, column CODE";
    QTest::newRow("code too long") << "Codes" << 4 << "CODE" << QJsonValue("1234567") << "Codes row 5, column CODE";
    QTest::newRow("hex code") << "Downloading" << 0 << "ACCESS_CODE" << QJsonValue("12G4")
                              << "Downloading row 1, column ACCESS_CODE";
    QTest::newRow("range") << "Downloading" << 0 << "RINGS" << QJsonValue(100) << "Downloading row 1, column RINGS";
    QTest::newRow("text for a number") << "Parameters" << 0 << "LINE_FAULT_DELAY" << QJsonValue("5")
                                       << "Parameters row 1, column LINE_FAULT_DELAY";
    QTest::newRow("phone") << "Phones" << 0 << "STATION_A_PHONE_1" << QJsonValue(",123")
                           << "Phones row 1, column STATION_A_PHONE_1";
    QTest::newRow("time") << "EncoderParameters" << 0 << "TEST_TIME" << QJsonValue("25:00")
                          << "EncoderParameters row 1, column TEST_TIME";
    QTest::newRow("width") << "Customers" << 0 << "TOWN" << QJsonValue(QString(65, QChar(u'Α')))
                           << "Customers row 1, column TOWN";
    QTest::newRow("unknown column") << "Zones" << 0 << "COLOUR" << QJsonValue("red") << "Zones row 1, column COLOUR";
    QTest::newRow("key column") << "Codes" << 0 << "CODES_ID" << QJsonValue(1) << "Codes row 1, column CODES_ID";
    QTest::newRow("row removed") << "PGM" << -1 << "" << QJsonValue() << "PGM: holds 11 rows";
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

void TestCli::areaOverPseudoTerminal_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("areaNumber");
    QTest::addColumn<QByteArray>("panelImage");  // what the panel holds before the Get
    QTest::addColumn<QString>("table");          // the edit made between Get and Send
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("sentImage");  // what the panel holds after the Send

    QTest::newRow("access") << "access" << int(kAccessArea) << AccessImage("", true, 7) << "Downloading" << 0
                            << "CALLBACK_CODE" << QJsonValue("4321") << AccessImage("4321", true, 7);
    {
        QByteArray sent = CodesImage();
        sent[3] = char(0x55);
        sent[4] = char(0x55);
        QTest::newRow("codes") << "codes" << 0x04 << CodesImage() << "Codes" << 1 << "CODE" << QJsonValue("5555") << sent;
    }
}

void TestCli::areaOverPseudoTerminal()
{
    QFETCH(QString, area);
    QFETCH(int, areaNumber);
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
    sim.panel.setArea(quint8(areaNumber), panelImage);
    const QStringList line{"--area", area, "--serial", sim.devicePath(), "--customer", m_customer};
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
    sim.panel.setArea(quint8(areaNumber),
                      areaNumber == kAccessArea ? AccessImage("", false, 0) : QByteArray(panelImage.size(), '\0'));
    const Run send = cli(QStringList{"send"} + line);
    QVERIFY2(send.exitCode == 0, qPrintable(send.err));
    QCOMPARE(sim.panel.area(quint8(areaNumber)).toHex(), sentImage.toHex());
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

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
