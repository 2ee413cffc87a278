/*
 * Checks how IniFile turns text into sections and keys and back again. Values set in new sections
 * are written in the order each section is first set, with a blank line between sections and none
 * after the last. Text read with fromBytes keeps its comment lines, its unknown keys, its CRLF
 * endings and its section order when toBytes writes it back. Lookups ignore the case of section
 * and key names, and writing to an existing key keeps its stored spelling. Loading a path that
 * does not exist succeeds and leaves no sections.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/base/ini_file.h"

using namespace delvo;

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesSectionsAsSpecified();
    void keepsUnknownKeysAndOrder();
    void readsCaseInsensitively_data();
    void readsCaseInsensitively();
    void missingFileIsEmpty();
};

void TestIniFile::writesSectionsAsSpecified()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DelvoLite.ini"));
    IniFile ini(path);
    // Sections are not sorted: they come out in the order of the first setValue that names each
    // one, here Databases Settings, Modem Settings, Form and then Status Settings.
    ini.setValue(QStringLiteral("Databases Settings"), QStringLiteral("CustomerCurrentRecord"), 3);
    ini.setValue(QStringLiteral("Modem Settings"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0"));
    ini.setValue(QStringLiteral("Form"), QStringLiteral("Left"), 10);
    ini.setValue(QStringLiteral("Status Settings"), QStringLiteral("Interval"), 15);
    QVERIFY(ini.save());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each section header is followed by its keys, and a single blank line separates one section
    // from the next. Integers are written as decimal text, and a file built from nothing uses LF
    // line endings.
    QCOMPARE(file.readAll(), QByteArray("[Databases Settings]\n"
                                        "CustomerCurrentRecord=3\n"
                                        "\n"
                                        "[Modem Settings]\n"
                                        "Port=/dev/ttyUSB0\n"
                                        "\n"
                                        "[Form]\n"
                                        "Left=10\n"
                                        "\n"
                                        "[Status Settings]\n"
                                        "Interval=15\n"));
}

void TestIniFile::keepsUnknownKeysAndOrder()
{
    // The input has CRLF endings, a comment before the first section, spaces around the equals
    // sign and after the value, and a non-ASCII value.
    const QByteArray original = "; written by hand\r\n"
                                "[Form]\r\n"
                                "Top=5\r\n"
                                "Unknown Key = some value \r\n"
                                "\r\n"
                                "[Databases Settings]\r\n"
                                "CustomerCurrentRecord=-1\r\n"
                                "Extra=Ελληνικά\r\n";
    IniFile ini;
    ini.fromBytes(original);
    // Reading drops the spaces around both the key and the value.
    QCOMPARE(ini.value(QStringLiteral("Form"), QStringLiteral("Unknown Key")), QStringLiteral("some value"));
    ini.setValue(QStringLiteral("Databases Settings"), QStringLiteral("CustomerCurrentRecord"), 7);
    ini.setValue(QStringLiteral("Form"), QStringLiteral("Left"), 2);
    // The output keeps the comment, the CRLF endings and the original section order. The new key
    // Left goes after the existing keys of Form and before the blank separator. Unknown Key is
    // written back without its spaces.
    QCOMPARE(ini.toBytes(), QByteArray("; written by hand\r\n"
                                       "[Form]\r\n"
                                       "Top=5\r\n"
                                       "Unknown Key=some value\r\n"
                                       "Left=2\r\n"
                                       "\r\n"
                                       "[Databases Settings]\r\n"
                                       "CustomerCurrentRecord=7\r\n"
                                       "Extra=Ελληνικά\r\n"));
}

void TestIniFile::readsCaseInsensitively_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("exact") << "Databases Settings" << "CustomerCurrentRecord";
    QTest::newRow("lower") << "databases settings" << "customercurrentrecord";
    QTest::newRow("upper") << "DATABASES SETTINGS" << "CUSTOMERCURRENTRECORD";
}

void TestIniFile::readsCaseInsensitively()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    IniFile ini;
    ini.fromBytes("[Databases Settings]\nCustomerCurrentRecord=12\n");
    // The key matches whatever the case of the name; -1 comes back only when nothing matches.
    QCOMPARE(ini.intValue(section, key, -1), 12);
    ini.setValue(section, key, 4);
    // The write lands on the existing entry and keeps its stored spelling, so no second section or
    // key appears, whatever case the test row uses.
    QCOMPARE(ini.toBytes(), QByteArray("[Databases Settings]\nCustomerCurrentRecord=4\n"));
}

void TestIniFile::missingFileIsEmpty()
{
    QTemporaryDir dir;
    IniFile ini;
    // load returns true for a path that does not exist and leaves the object empty.
    QVERIFY(ini.load(dir.filePath(QStringLiteral("none.ini"))));
    QVERIFY(ini.sections().isEmpty());
    // An absent key gives back the default that was passed.
    QCOMPARE(ini.intValue(QStringLiteral("Databases Settings"), QStringLiteral("CustomerCurrentRecord"), -1), -1);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
