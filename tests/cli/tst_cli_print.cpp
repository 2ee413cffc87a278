// "delvolite-cli print": the programming sheet of a customer with known programming written as a
// PDF file by the real executable and read back with pdftotext: every area of the model under its
// page's caption, the values as set, and none of the customer's codes, keys or passwords.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/cli_process.h"

using namespace delvo::test;

namespace {

// The text of a PDF file, or a null string when pdftotext could not read it.
QString PdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page captions of the areas every model has (a Lumen has no TCP/IP module).
const QStringList kAreaCaptions{
    QStringLiteral("Παράμετροι πίνακα"),         QStringLiteral("Προγραμματισμός χρόνων"),
    QStringLiteral("Προγραμματισμός ζωνών"),     QStringLiteral("Προγραμματισμός κωδικών"),
    QStringLiteral("Προγραμματισμός PGM's"),     QStringLiteral("Προγραμματισμός τηλεφώνων"),
    QStringLiteral("Παράμετροι κωδικοποιητή"),   QStringLiteral("Ρυθμίσεις πρόσβασης"),
    QStringLiteral("Ασύρματα περιφερειακά"),     QStringLiteral("Τροφοδοτικά bus"),
    QStringLiteral("Ενημέρωση με SMS"),
};
const QString kModule = QStringLiteral("Ρυθμίσεις TCP/IP");
const QString kApn = QStringLiteral("apn.delvotest");  // on the module's page

const QString kPanelZones = QStringLiteral("Ζώνες πίνακα Tamrin-Kestra");
const QString kExpansionZones = QStringLiteral("Επέκταση ζωνών");
const QString kLumenZones = QStringLiteral("Ζώνες πίνακα Lumen");

}  // namespace

class TestCliPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sheetNamesEveryAreaAndNoSecret_data();
    void sheetNamesEveryAreaAndNoSecret();
    void badRequestsWriteNothing_data();
    void badRequestsWriteNothing();

private:
    CliRun cli(const QStringList &arguments, const QByteArray &input = {}) { return RunCli(m_dir.path(), arguments, input); }
    QTemporaryDir m_dir;
    QString m_customer;
    QStringList m_secrets;  // every code, key and password of the customer, as stored
};

void TestCliPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const CliRun init = cli({"init", "--admin", "admin"}, "secret\n");
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    const CliRun add = cli({"customers", "add", "--lastname", "Ζαχαρίου", "--firstname", "Ελένη"});
    QVERIFY2(add.exitCode == 0, qPrintable(add.err));
    m_customer = QString::fromUtf8(add.out).trimmed();

    // Known programming, with codes of digits found nowhere else on the sheet.
    const CliRun exported = cli({"export", "--customer", m_customer, "--include-secrets"});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QJsonObject doc = QJsonDocument::fromJson(exported.out).object();
    SetCell(doc, "Codes", 0, "CODE", "7391");
    SetCell(doc, "Codes", 4, "CODE", "826408");
    SetCell(doc, "Technician", 0, "TECHNICIAN_CODE", "5937");
    SetCell(doc, "Technician", 0, "DEFAULT_CODE", "4619");
    SetCell(doc, "Downloading", 0, "ACCESS_CODE", "6482");
    SetCell(doc, "Downloading", 0, "DEVICE_CODE", "9157");
    SetCell(doc, "Downloading", 0, "CALLBACK_CODE", "3846");
    SetCell(doc, "Tcp", 0, "SIM_PASSWORD", "Kx7Zq9");
    SetCell(doc, "Tcp", 0, "SIM_APN", kApn);
    SetCell(doc, "Zones", 2, "DESCRIPTION", "ΚΗΠΟΣ");
    SetCell(doc, "ZonesLumen", 5, "DESCRIPTION", "ΑΠΟΘΗΚΗ");
    SetCell(doc, "Phones", 0, "STATION_A_PHONE_1", "2109876543");
    SetCell(doc, "Parameters", 0, "DISPLAY_MESSAGE", "ΚΑΤΑΣΤΗΜΑ");
    // Peripherals 1 and 3 registered; the description of 2, not registered, is not printed.
    SetCell(doc, "WirelessReceiver1", 0, "REGISTERED_0_31", 5);
    SetCell(doc, "WirelessPeripherals1", 1, "DESCRIPTION", "ΔΩΜΑΤΙΟ");
    SetCell(doc, "WirelessPeripherals1", 2, "DESCRIPTION", "ΣΑΛΟΝΙ");
    const QString path = m_dir.filePath(QStringLiteral("programming.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(doc).toJson());
    file.close();
    const CliRun import = cli({"import", "--customer", m_customer, path});
    QVERIFY2(import.exitCode == 0, qPrintable(import.err));
    QFile::remove(path);

    // The station keys are the ones made for the customer: they must stay off the paper too.
    const QJsonObject tcp = doc.value("Tcp").toArray().at(0).toObject();
    m_secrets = QStringList{"7391", "826408", "5937", "4619", "6482", "9157", "3846", "Kx7Zq9",
                            tcp.value("STATION1_ENCRYPTION_KEY").toString(), tcp.value("STATION2_ENCRYPTION_KEY").toString()};
    QCOMPARE(m_secrets.at(8).size(), 32);
}

void TestCliPrint::sheetNamesEveryAreaAndNoSecret_data()
{
    QTest::addColumn<QStringList>("model");
    QTest::addColumn<QStringList>("present");  // besides the areas every model has
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("zoneDescription");
    const QString unknown = QStringLiteral("Το μοντέλο του πίνακα δεν είναι γνωστό");
    // Without a transfer the model is not known: every zone group is printed.
    QTest::newRow("model not known") << QStringList() << QStringList{kPanelZones, kExpansionZones, kLumenZones, kModule, kApn, unknown}
                                     << QStringList() << QStringLiteral("ΚΗΠΟΣ");
    QTest::newRow("kestra16") << QStringList{"--model", "kestra16"} << QStringList{kPanelZones, kModule, kApn}
                              << QStringList{kExpansionZones, kLumenZones, unknown} << QStringLiteral("ΚΗΠΟΣ");
    QTest::newRow("kestra32") << QStringList{"--model", "Kestra32"} << QStringList{kPanelZones, kExpansionZones, kModule, kApn}
                              << QStringList{kLumenZones, unknown} << QStringLiteral("ΚΗΠΟΣ");
    QTest::newRow("lumen") << QStringList{"--model", "lumen"} << QStringList{kLumenZones}
                           << QStringList{kPanelZones, kExpansionZones, kModule, kApn, unknown} << QStringLiteral("ΑΠΟΘΗΚΗ");
}

void TestCliPrint::sheetNamesEveryAreaAndNoSecret()
{
    QFETCH(QStringList, model);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, zoneDescription);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils, installed by scripts/setup-deps) is not installed");

    const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
    QFile::remove(pdf);
    const CliRun run = cli(QStringList{"print", "--customer", m_customer, "--to", pdf} + model);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // A caption wrapped in its cell reads with a line break for a space.
    const QString text = PdfText(pdf).simplified();
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");

    // The report's header and footer, as the other reports have them.
    QVERIFY(text.contains(QStringLiteral("Φύλλο προγραμματισμού")));
    QVERIFY(text.contains(QStringLiteral("Πελάτης: Ζαχαρίου Ελένη")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Σελίδα 1 από \\d+"))));
    for (const QString &caption : kAreaCaptions)
        QVERIFY2(text.contains(caption), qPrintable(caption));
    for (const QString &caption : present)
        QVERIFY2(text.contains(caption), qPrintable(caption));
    for (const QString &caption : absent)
        QVERIFY2(!text.contains(caption), qPrintable(caption));

    // Values as set, named by the pages' captions.
    for (const QString &value : {zoneDescription, QStringLiteral("2109876543"), QStringLiteral("ΚΑΤΑΣΤΗΜΑ"),
                                 QStringLiteral("Μήνυμα οθόνης LCD"),
                                 QStringLiteral("Περιγραφή ζώνης"), QStringLiteral("Επίπεδο κωδικού"),
                                 QStringLiteral("Ορισμένοι κωδικοί: 2 από 97"), QStringLiteral("••••"),
                                 QStringLiteral("ΣΑΛΟΝΙ")})
        QVERIFY2(text.contains(value), qPrintable(value));
    QVERIFY(!text.contains(QStringLiteral("ΔΩΜΑΤΙΟ")));

    // No secret in any form, not even broken over lines or cells.
    QString joined = text;
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &secret : std::as_const(m_secrets))
        QVERIFY2(!joined.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
    // Nor in the file's own bytes (its title, its metadata): the password and the keys, whose
    // letters no offset or length of the file can spell by chance as it can four digits.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const QString &secret : std::as_const(m_secrets))
        if (secret.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            QVERIFY2(!bytes.contains(secret.toLatin1()), qPrintable(secret));
}

void TestCliPrint::badRequestsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such customer") << QStringList{"--customer", "9999"} << 1 << "there is no customer with ID 9999";
    QTest::newRow("unknown model") << QStringList{"--model", "kestra64"} << 2 << "--model is kestra16, kestra32 or lumen";
    QTest::newRow("no file") << QStringList{"--to", ""} << 2 << "--to FILE.pdf is required";
}

void TestCliPrint::badRequestsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString pdf = m_dir.filePath(QStringLiteral("refused.pdf"));
    QStringList all{"print", "--customer", m_customer, "--to", pdf};
    // A later option of the same name wins.
    all += arguments;
    const CliRun run = cli(all);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestCliPrint)
#include "tst_cli_print.moc"
