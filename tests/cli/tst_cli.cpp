// delvolite-cli end to end: the real executable on a data folder of its own, and for the panel
// commands a simulated panel on a pseudo-terminal served by this process.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "core/link/modem.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "core/areas/access.h"
#include "core/areas/registry.h"
#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "support/database_fixture.h"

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

QByteArray AccessImage(const QString &callBack, bool bypass, int rings)
{
    return EncodeAccessArea(AccessValues{QStringLiteral("0000"), QStringLiteral("0000"), callBack, bypass, rings})
        .value_or(QByteArray());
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
    void tcpConnection_data();
    void tcpConnection();
    void modemConnection_data();
    void modemConnection();
    void deadPort_data();
    void deadPort();
    void cancelEndsTheConnection();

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
    for (const char *c : {"init", "customers list", "customers add", "customers show", "export", "import", "get", "send"})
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

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
