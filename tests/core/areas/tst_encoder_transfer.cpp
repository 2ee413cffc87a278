// The reporting encoder's Get and Send against the simulated panel over a pseudo-terminal: the rows
// the area and the test codes give, the exact bytes a Send leaves, what a block that fails does,
// and a value that cannot be sent: nothing goes out and the message names the box.

#include <QTest>

#include "core/areas/encoder.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Area number of the encoder in the simulated panel; it is also the second byte of the Send's
// first request.
constexpr quint8 kArea = 0x07;
// Panel memory address of the six test-code bytes; both the Get's and the Send's third request
// carry 20 F0.
constexpr int kTestCodes = 0x20F0;

// Report codes 1, 2 and 41 programmed, the others empty.
QByteArray ReportCodes(const QByteArray &first, const QByteArray &second, const QByteArray &last)
{
    // 41 slots of two bytes: codes 1 and 2, then 38 empty FF FF slots, then code 41, 82 bytes in
    // all.
    return QByteArray::fromHex(first) + QByteArray::fromHex(second) + QByteArray(38 * 2, char(0xFF))
           + QByteArray::fromHex(last);
}

// Two stations, 5 attempts, Contact ID and format 8, a test every 3 days at 14:30.
const QByteArray kDaysImage = QByteArray::fromHex("020501080301" "0E1E" "00000000"
                                                  "1A2F00" "FFFFFF" "000000" "BEEF00")
                              + ReportCodes("3000", "E100", "9900") + QByteArray(4, '\0');
// One station, a test every 12 hours: the time is FF FF.
const QByteArray kHoursImage = QByteArray::fromHex("01630505000C" "FFFF" "00000000"
                                                   "FFFFFF" "FFFFFF" "FFFFFF" "FFFFFF")
                               + ReportCodes("FFFF", "0000", "FFFF") + QByteArray(4, '\0');

// Rows a Get should leave in the Encoder table: serials 1 to 41, with codes only at 1, 2 and 41,
// and descriptions given only for the first and last rows.
Rows ExpectedCodes(const char *first, const char *second, const char *last)
{
    Rows rows;
    for (int serial = 1; serial <= 41; ++serial) {
        const char *code = serial == 1 ? first : serial == 2 ? second : serial == 41 ? last : "";
        rows.append(Row{{"SERIAL", serial}, {"CODE", QString::fromLatin1(code)}});
    }
    rows[0].insert("DESCRIPTION", u("ΟΠΛΙΣΗ"));
    rows[40].insert("DESCRIPTION", u("ΛΗΞΗ ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΥ ΠΙΝΑΚΑ"));
    return rows;
}

// The panel holds kDaysImage: two stations, 5 attempts, formats 1 and 8, and a test every 3 days
// at 0E 1E = 14:30. Its customer codes are 1A2F, empty, 0000 and BEEF, and its report codes 30, E1
// and 99. Test codes 00 00 07 06 00 02 give 7 and 602.
AreaContractCase TestDaysCase()
{
    AreaContractCase c;
    c.area = &EncoderArea();
    c.panel.areas.insert(kArea, kDaysImage);
    c.panel.memory.insert(kTestCodes, QByteArray::fromHex("000007060002"));
    c.expectedRows.insert(QStringLiteral("EncoderParameters"),
                          {Row{{"CENTRAL_STATIONS", 2}, {"ATTEMPTS", 5}, {"FORMAT_A", "1. ADEMCO Contact ID"},
                               {"FORMAT_B", "8. RADIONICS 4+2 Fast"}, {"TEST_DAYS", 3}, {"PER_HOURS", 1},
                               {"TEST_TIME", "14:30:00"}, {"CUSTOMER_CODE_A1", "1A2F"}, {"CUSTOMER_CODE_A2", ""},
                               {"CUSTOMER_CODE_B1", "0000"}, {"CUSTOMER_CODE_B2", "BEEF"},
                               {"TEST_CODE_CONTACT_ID_A", 7}, {"TEST_CODE_CONTACT_ID_B", 602}}});
    c.expectedRows.insert(QStringLiteral("Encoder"), ExpectedCodes("30", "E1", "99"));
    c.edit = [](TableSet &rows) {
        Row &parameters = rows[QStringLiteral("EncoderParameters")][0];
        parameters["CUSTOMER_CODE_A2"] = QStringLiteral("0042");
        // Days 0 switches to the hours mode, so bytes 4 to 7 become 00 06 FF FF in the expected
        // image below.
        parameters["TEST_DAYS"] = 0;
        parameters["PER_HOURS"] = 6;
        parameters["TEST_CODE_CONTACT_ID_B"] = 999;
        // Row index 2 is serial 3, whose slot is at 24 + 2 × 2 = 28; clearing row 40 turns the
        // slot at 104 into FF FF.
        rows[QStringLiteral("Encoder")][2]["CODE"] = QStringLiteral("C4");
        rows[QStringLiteral("Encoder")][40]["CODE"] = QString();
    };
    QByteArray edited = kDaysImage;
    edited.replace(4, 4, QByteArray::fromHex("0006FFFF"));
    edited.replace(15, 3, QByteArray::fromHex("004200"));
    edited.replace(28, 2, QByteArray::fromHex("C400"));
    edited.replace(104, 2, QByteArray::fromHex("FFFF"));
    c.expectedAfterEdit.areas.insert(kArea, edited);
    // B becomes 999, one digit per byte as 09 09 09, while A stays 00 00 07.
    c.expectedAfterEdit.memory.insert(kTestCodes, QByteArray::fromHex("000007090909"));
    c.failingRequest = 2;  // the second block of the area
    return c;
}

// The panel holds kHoursImage: one station, 99 attempts, format 5 on both channels, and days 0
// with a test every 12 hours and time FF FF. All customer codes are empty, report codes 1 and 41
// are empty and code 2 is 00. The test codes give 0 and 999.
AreaContractCase TestHoursCase()
{
    AreaContractCase c;
    c.area = &EncoderArea();
    c.panel.areas.insert(kArea, kHoursImage);
    c.panel.memory.insert(kTestCodes, QByteArray::fromHex("000000090909"));
    // The test time the customer had stays; the hours come from the panel.
    c.expectedRows.insert(QStringLiteral("EncoderParameters"),
                          {Row{{"CENTRAL_STATIONS", 1}, {"ATTEMPTS", 99}, {"FORMAT_A", "5. SILENT KNIGHT 4+2 Fast"},
                               {"FORMAT_B", "5. SILENT KNIGHT 4+2 Fast"}, {"TEST_DAYS", 0}, {"PER_HOURS", 12},
                               {"TEST_TIME", "00:05"}, {"CUSTOMER_CODE_A1", ""}, {"CUSTOMER_CODE_B2", ""},
                               {"TEST_CODE_CONTACT_ID_A", 0}, {"TEST_CODE_CONTACT_ID_B", 999}}});
    c.expectedRows.insert(QStringLiteral("Encoder"), ExpectedCodes("", "00", ""));
    c.edit = [](TableSet &rows) {
        Row &parameters = rows[QStringLiteral("EncoderParameters")][0];
        parameters["CENTRAL_STATIONS"] = 2;
        parameters["FORMAT_B"] = QStringLiteral("2. ADEMCO Express 4+2");
        // Days 1 brings the time back, so the head becomes 02 63 05 02 01 0C 17 3B. That is
        // stations 2, format B 2, days 1, the 12 hours kept in byte 5, and 23:59 as 17 3B.
        parameters["TEST_DAYS"] = 1;
        parameters["TEST_TIME"] = QStringLiteral("23:59:00");
        parameters["CUSTOMER_CODE_B1"] = QStringLiteral("ABCD");
    };
    QByteArray edited = kHoursImage;
    edited.replace(0, 8, QByteArray::fromHex("02630502010C173B"));
    edited.replace(18, 3, QByteArray::fromHex("ABCD00"));
    c.expectedAfterEdit.areas.insert(kArea, edited);
    // Test codes are not edited, so the Send writes back the panel's own bytes.
    c.expectedAfterEdit.memory.insert(kTestCodes, QByteArray::fromHex("000000090909"));
    c.failingRequest = 3;  // the test codes after the area
    return c;
}

// Message text after its first line, which names the box holding the wrong value.
QString Box(const ShownMessage &message)
{
    return message.text.section(QLatin1Char('\n'), 1);
}

}  // namespace

class TestEncoderTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void blocksAndTexts();
    void unsendableValueSendsNothing_data();
    void unsendableValueSendsNothing();
    void failedTestCodesKeepTheArea();
};

void TestEncoderTransfer::contract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    QTest::newRow("test every few days") << TestDaysCase();
    QTest::newRow("test every few hours") << TestHoursCase();
}

void TestEncoderTransfer::contract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

void TestEncoderTransfer::blocksAndTexts()
{
    TransferRig t;
    QVERIFY(t.open());
    t.panel().setArea(kArea, kDaysImage);
    t.front.statusTexts.clear();
    // A Get makes exactly three requests in this order: two for the area, then one at the
    // test-code address 20 F0.
    QVERIFY(t.runner.get(EncoderArea(), t.customer));
    QCOMPARE(PanelRequests(t.panel()), QStringList({"(56075D51)", "(575757)", "(6620F0067CB0)"}));
    // Filtering on one word leaves out the operation's other status texts; the codes text appears
    // once for each of the last two requests.
    QCOMPARE(t.front.statusTexts.filter(u("κωδικοποιητή")), QStringList({u("Λήψη προγραμματισμού κωδικοποιητή..."),
                                                        u("Λήψη κωδικών κωδικοποιητή..."),
                                                        u("Λήψη κωδικών κωδικοποιητή...")}));
    for (int percent : {35, 75, 90})
        QVERIFY2(t.front.progress.contains(percent), qPrintable(QString::number(percent)));

    t.front.statusTexts.clear();
    t.front.progress.clear();
    QVERIFY(t.runner.send(EncoderArea(), t.customer));
    // The panel's log still holds the Get's three requests, so the Send's requests start at index
    // 3.
    const QStringList sent = PanelRequests(t.panel()).mid(3);
    QCOMPARE(sent.size(), 3);
    QVERIFY(sent[0].startsWith(QLatin1String("(5807")));
    // Each request is hex text in parentheses, 2 characters for them plus 2 per byte. Here that is
    // 2 leading bytes, 70 bytes of the area and 2 more, 150 characters.
    QCOMPARE(sent[0].size(), 2 + 2 * (2 + 70 + 2));
    QVERIFY(sent[1].startsWith(QLatin1String("(5901")));
    // The second block carries the other 40 bytes, so the two blocks cover 70 + 40 = 110.
    QCOMPARE(sent[1].size(), 2 + 2 * (2 + 40 + 2));
    QVERIFY(sent[2].startsWith(QLatin1String("(6720F006")));
    // Four leading bytes, the six test-code bytes and two more make 26 characters.
    QCOMPARE(sent[2].size(), 2 + 2 * (4 + 6 + 2));
    QCOMPARE(t.front.statusTexts.filter(u("κωδικοποιητή")), QStringList({u("Αποστολή προγραμματισμού κωδικοποιητή..."),
                                                        u("Αποστολή κωδικών κωδικοποιητή..."),
                                                        u("Αποστολή κωδικών κωδικοποιητή...")}));
    // The Send reports 70 where the Get reported 75.
    for (int percent : {35, 70, 90})
        QVERIFY2(t.front.progress.contains(percent), qPrintable(QString::number(percent)));
    QVERIFY(t.front.messages.isEmpty());
}

// A wrong value in the customer's rows: no request reaches the panel, the panel keeps its bytes,
// and the one message says what is wrong and in which box. Wrong test codes stop the Send before
// the operation starts (no command is disabled); the others inside it.
void TestEncoderTransfer::unsendableValueSendsNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("insideOperation");
    QTest::newRow("customer code of 3") << "EncoderParameters" << 0 << "CUSTOMER_CODE_B2" << QVariant("1A2")
                                        << u("Το πλήθος των ψηφίων του κωδικού πελάτη πρέπει να είναι 4.")
                                        << u("Κωδικοί πελάτη - Σταθμός Β' - 2ο τμήμα") << true;
    QTest::newRow("customer code of 1") << "EncoderParameters" << 0 << "CUSTOMER_CODE_A1" << QVariant("7")
                                        << u("Το πλήθος των ψηφίων του κωδικού πελάτη πρέπει να είναι 4.")
                                        << u("Κωδικοί πελάτη - Σταθμός Α' - 1ο τμήμα") << true;
    // Row index 20 appears in the box name as serial 21 with its event text.
    QTest::newRow("report code not hex") << "Encoder" << 20 << "CODE" << QVariant("G1")
                                         << u("Ο κωδικός αναφοράς είναι ένα ή δύο ψηφία 0 έως 9 και A έως F.")
                                         << u("Κωδικοί αναφοράς - 21. ΛΗΣΤΕΙΑ [7 - 9]") << true;
    QTest::newRow("test code 1000") << "EncoderParameters" << 0 << "TEST_CODE_CONTACT_ID_B" << QVariant(1000)
                                    << u("Λάθος κωδικός 24ώρου test (0-999).")
                                    << u("Κωδικός 24ωρου Test B' σταθμού (Contact ID)") << false;
    QTest::newRow("test code empty") << "EncoderParameters" << 0 << "TEST_CODE_CONTACT_ID_A" << QVariant()
                                     << u("Λάθος κωδικός 24ώρου test (0-999).")
                                     << u("Κωδικός 24ωρου Test A' σταθμού (Contact ID)") << false;
}

void TestEncoderTransfer::unsendableValueSendsNothing()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, insideOperation);
    TransferRig t;
    QVERIFY(t.open());
    t.panel().setArea(kArea, kDaysImage);
    // Read before the Send, so the comparison after it shows the memory was not written.
    const QByteArray testCodes = t.panel().memory(kTestCodes, 6);
    TableSet rows = t.data.readCustomerRows(t.customer);
    rows[table][row][column] = value;
    // The bad value goes into the customer's stored tables, which the Send reads from.
    t.data.writeCustomerRows(t.customer, {{table, rows[table]}});

    QVERIFY(!t.runner.send(EncoderArea(), t.customer));
    // No requests at all: the values are checked before the first area block could go out.
    QCOMPARE(t.panel().counters().requests, 0);
    QCOMPARE(t.panel().area(kArea), kDaysImage);
    QCOMPARE(t.panel().memory(kTestCodes, 6), testCodes);
    QCOMPARE(t.front.messages.size(), 1);
    QCOMPARE(t.front.messages[0].caption, u("Σφάλμα κωδικού"));
    QTEST(t.front.messages[0].text.section(QLatin1Char('\n'), 0, 0), "text");
    QTEST(Box(t.front.messages[0]), "box");
    QCOMPARE(t.front.messages[0].icon, MessageIcon::Error);
    // commandStates is non-empty only when the operation started and changed command states.
    QCOMPARE(!t.front.commandStates.isEmpty(), insideOperation);
    // The link must not be left marked busy after a refused Send.
    QVERIFY(!t.link().OperationInProgress);
}

// The test-code block fails: the two area blocks stay written.
void TestEncoderTransfer::failedTestCodesKeepTheArea()
{
    TransferRig t;
    QVERIFY(t.open());
    // Area filled with 33 and memory with 01, so any write shows in the comparisons below.
    t.panel().setArea(kArea, QByteArray(110, char(0x33)));
    t.panel().setMemory(kTestCodes, QByteArray::fromHex("010101010101"));
    // The fault sits on the third request, the test-code write, after both area blocks went out.
    t.panel().addFault({sim::SimFault::Garble, 3, 0});
    QVERIFY(!t.runner.send(EncoderArea(), t.customer));
    // A new customer: one station, 10 attempts, Contact ID twice, a test every day at 00:05, no codes.
    const QByteArray fresh = QByteArray::fromHex("010A010101010005" "00000000") + QByteArray(12 + 82, char(0xFF))
                             + QByteArray(4, '\0');
    // The area keeps the new customer's image written by the first two requests; nothing restores
    // the old bytes.
    QCOMPARE(t.panel().area(kArea).toHex(' '), fresh.toHex(' '));
    // The test codes keep the panel's bytes, since their write failed.
    QCOMPARE(t.panel().memory(kTestCodes, 6), QByteArray::fromHex("010101010101"));
    QCOMPARE(t.front.messages.size(), 1);
    // One message, captioned as a link failure.
    QCOMPARE(t.front.messages[0].caption, PanelLink::failureCaption());
}

QTEST_MAIN(TestEncoderTransfer)
#include "tst_encoder_transfer.moc"
