// The page rules over plain values: one row per kind of rule, with the row's other columns where
// the rule looks at them.

#include <QTest>

#include "core/database/schema.h"
#include "core/database/row_checks.h"
#include "core/areas/zone_descriptions.h"

using namespace delvo;

class TestRowChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void value_data();
    void value();
    void firstProblemNamesThePlace();
    void panelHoldsMoreThanAPersonTypes_data();
    void panelHoldsMoreThanAPersonTypes();
};

void TestRowChecks::value_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("column");
    QTest::addColumn<Row>("row");
    QTest::addColumn<bool>("passes");

    const QString preset = ZoneDescriptionPresets().constLast();
    QTest::newRow("preset description") << "Zones" << 0 << "DESCRIPTION" << Row{{"DESCRIPTION", preset}} << true;
    QTest::newRow("free description of 16") << "Zones" << 0 << "DESCRIPTION" << Row{{"DESCRIPTION", QString(16, u'Ζ')}} << true;
    QTest::newRow("free description of 17") << "Zones" << 0 << "DESCRIPTION" << Row{{"DESCRIPTION", QString(17, u'Ζ')}} << false;
    QTest::newRow("auto time off, empty") << "TimesPart1" << 0
                                          << "AUTO_ARM_TIME" << Row{{"AUTO_ARM_TIME", ""}, {"AUTO_ARM_ENABLE", false}} << true;
    QTest::newRow("auto time on, empty") << "TimesPart2" << 0
                                         << "AUTO_ARM_TIME" << Row{{"AUTO_ARM_TIME", ""}, {"AUTO_ARM_ENABLE", true}} << false;
    QTest::newRow("auto time on, 21:30") << "TimesPart1" << 0
                                         << "AUTO_ARM_TIME" << Row{{"AUTO_ARM_TIME", "21:30"}, {"AUTO_ARM_ENABLE", true}} << true;
    QTest::newRow("18-digit phone") << "Phones" << 0
                                    << "CALLBACK_PHONE" << Row{{"CALLBACK_PHONE", QString(18, u'1')}, {"CALLBACK_SLOW", false}} << true;
    QTest::newRow("18-digit phone, slow") << "Phones" << 0
                                          << "CALLBACK_PHONE" << Row{{"CALLBACK_PHONE", QString(18, u'1')}, {"CALLBACK_SLOW", true}} << false;
    QTest::newRow("phone, two commas") << "Phones" << 0 << "CALLBACK_PHONE" << Row{{"CALLBACK_PHONE", "21,0,5"}} << false;
    QTest::newRow("empty user code") << "Codes" << 1 << "CODE" << Row{{"CODE", ""}} << true;
    QTest::newRow("empty master code") << "Codes" << 0 << "CODE" << Row{{"CODE", ""}} << false;
    QTest::newRow("list text empty") << "PGM" << 0 << "TYPE" << Row{{"TYPE", ""}} << true;
    QTest::newRow("list text unknown") << "PGM" << 0 << "TYPE" << Row{{"TYPE", "ΑΓΝΩΣΤΟ"}} << false;
    QTest::newRow("alarm code 10") << "Expansion1" << 0 << "CODE" << Row{{"CODE", "10"}} << true;
    QTest::newRow("alarm code 11") << "ZonesLumen" << 0 << "CODE" << Row{{"CODE", "11"}} << false;
    QTest::newRow("station key of 31") << "Tcp" << 0 << "STATION2_ENCRYPTION_KEY" << Row{{"STATION2_ENCRYPTION_KEY", QString(31, u'A')}} << false;
    QTest::newRow("port 65535") << "Tcp" << 0 << "STATION1_IP2_PORT" << Row{{"STATION1_IP2_PORT", "65535"}} << true;
    QTest::newRow("port 65536") << "Tcp" << 0 << "STATION1_IP2_PORT" << Row{{"STATION1_IP2_PORT", "65536"}} << false;
    QTest::newRow("current 3000.0") << "PowerSupplies" << 0 << "PS_4_MAX_CURRENT_5" << Row{{"PS_4_MAX_CURRENT_5", 3000.0}} << true;
    QTest::newRow("current 3001") << "PowerSupplies" << 0 << "PS_4_MAX_CURRENT_5" << Row{{"PS_4_MAX_CURRENT_5", 3001}} << false;
    QTest::newRow("word beyond 16 bits") << "Downloading" << 0 << "RINGS" << Row{{"RINGS", 70000}} << false;
    QTest::newRow("flag as number") << "Zones" << 0 << "BELL" << Row{{"BELL", 1}} << false;
    QTest::newRow("text outside the code page") << "Customers" << 0 << "NOTES" << Row{{"NOTES", "日本"}} << false;
    QTest::newRow("required test time") << "EncoderParameters" << 0 << "TEST_TIME" << Row{{"TEST_TIME", QVariant()}} << false;
    // Control characters would reach a terminal (customers list) or a panel as commands.
    QTest::newRow("NUL in a name") << "Customers" << 0 << "FIRSTNAME" << Row{{"FIRSTNAME", QString::fromUtf8("Νί\0κος", 11)}} << false;
    QTest::newRow("escape in a town") << "Customers" << 0 << "TOWN" << Row{{"TOWN", "\x1b[2JΑθήνα"}} << false;
    QTest::newRow("line end in a name") << "Customers" << 0 << "LASTNAME" << Row{{"LASTNAME", "Παπα\nδόπουλος"}} << false;
    QTest::newRow("C1 control in a zone") << "Zones" << 0 << "DESCRIPTION" << Row{{"DESCRIPTION", QString(QChar(0x9B))}} << false;
    QTest::newRow("DEL in a station") << "Station" << 0 << "PHONE1" << Row{{"PHONE1", "210\x7f"}} << false;
    QTest::newRow("NUL in notes") << "Customers" << 0 << "NOTES" << Row{{"NOTES", QString(QChar(0))}} << false;
    QTest::newRow("lines and tabs in notes") << "Customers" << 0 << "NOTES" << Row{{"NOTES", "α\r\nβ\tγ"}} << true;
    QTest::newRow("notes at their width") << "Customers" << 0 << "NOTES" << Row{{"NOTES", QString(65535, u'Σ')}} << true;
    QTest::newRow("notes beyond their width") << "Customers" << 0 << "NOTES" << Row{{"NOTES", QString(65536, u'Σ')}} << false;
    QTest::newRow("last name") << "Customers" << 0 << "LASTNAME" << Row{{"LASTNAME", "Παπαδόπουλος"}} << true;
    QTest::newRow("empty last name") << "Customers" << 0 << "LASTNAME" << Row{{"LASTNAME", "  "}} << false;
    QTest::newRow("null last name") << "Customers" << 0 << "LASTNAME" << Row{{"LASTNAME", QVariant()}} << false;
    QTest::newRow("empty first name") << "Customers" << 0 << "FIRSTNAME" << Row{{"FIRSTNAME", ""}} << true;
}

void TestRowChecks::value()
{
    QFETCH(QString, table);
    QFETCH(int, index);
    QFETCH(QString, column);
    QFETCH(Row, row);
    QFETCH(bool, passes);
    const Table &t = TableNamed(table);
    const QString fault = CheckValue(t, *t.column(column), row.value(column), row, index);
    QVERIFY2(fault.isEmpty() == passes, qPrintable(fault));
}

void TestRowChecks::firstProblemNamesThePlace()
{
    const Rows rows{Row{{"ZONE_NUMBER", 1}, {"DELAY", 99}}, Row{{"ZONE_NUMBER", 2}, {"DELAY", 100}}};
    const std::optional<RowProblem> problem = CheckRows(TableNamed("Zones"), rows);
    QVERIFY(problem);
    QCOMPARE(problem->text(), QStringLiteral("Zones row 2, column DELAY: 100 is outside 0 to 99"));
    QVERIFY(!CheckRows(TableNamed("Zones"), rows.mid(0, 1)));
    // A fault of the document as a whole names no place (no ": : " in the message).
    QCOMPARE((RowProblem{QString(), 0, QString(), QStringLiteral("not JSON at offset 0")}.text()),
             QStringLiteral("not JSON at offset 0"));
}

// Values a Get stores from a panel that a page would not take: an import (the panel's rules)
// takes them, and still refuses what no panel can hold.
void TestRowChecks::panelHoldsMoreThanAPersonTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("page");
    QTest::addColumn<bool>("panel");

    QTest::newRow("delay 235") << "Zones" << 0 << "DELAY" << QVariant(235) << false << true;
    QTest::newRow("delay 256") << "Expansion1" << 0 << "DELAY" << QVariant(256) << false << false;
    QTest::newRow("partition 15") << "Codes" << 3 << "BELONG_PART" << QVariant(15) << false << true;
    QTest::newRow("partition 16") << "Codes" << 3 << "BELONG_PART" << QVariant(16) << false << false;
    QTest::newRow("empty master code") << "Codes" << 0 << "CODE" << QVariant("") << false << true;
    QTest::newRow("code of nibbles above 9") << "Codes" << 1 << "CODE" << QVariant("101112131415") << false << true;
    QTest::newRow("code of 13 digits") << "Codes" << 1 << "CODE" << QVariant("1011121314150") << false << false;
    QTest::newRow("alarm code 124") << "Zones" << 0 << "CODE" << QVariant("124") << false << true;
    QTest::newRow("alarm code 256") << "Zones" << 0 << "CODE" << QVariant("256") << false << false;
    QTest::newRow("technician code FFFF") << "Technician" << 0 << "TECHNICIAN_CODE" << QVariant("FFFF") << false << true;
    QTest::newRow("sound level 173") << "WirelessPeripherals1" << 0 << "SOUND_LEVEL" << QVariant(173) << false << true;
    QTest::newRow("phone of 24 digits") << "Phones" << 0 << "CALLBACK_PHONE" << QVariant(QString(24, u'1')) << false << true;
    QTest::newRow("phone with a letter") << "Phones" << 0 << "CALLBACK_PHONE" << QVariant("21x3") << false << false;
    QTest::newRow("display message with a control byte")
        << "Parameters" << 0 << "DISPLAY_MESSAGE" << QVariant(QStringLiteral("ΚΑΛΩΣ\x01ΗΡΘΑΤΕ")) << false << true;
    QTest::newRow("escape in a town") << "Customers" << 0 << "TOWN" << QVariant("\x1b[2JΑθήνα") << false << false;
    QTest::newRow("list text unknown") << "PGM" << 0 << "TYPE" << QVariant("ΑΓΝΩΣΤΟ") << false << false;
}

void TestRowChecks::panelHoldsMoreThanAPersonTypes()
{
    QFETCH(QString, table);
    QFETCH(int, index);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, page);
    QFETCH(bool, panel);
    const Table &t = TableNamed(table);
    const Row row{{column, value}};
    QCOMPARE(CheckValue(t, *t.column(column), value, row, index, RuleSet::Page).isEmpty(), page);
    QCOMPARE(CheckValue(t, *t.column(column), value, row, index, RuleSet::Panel).isEmpty(), panel);
}

QTEST_GUILESS_MAIN(TestRowChecks)
#include "tst_row_checks.moc"
