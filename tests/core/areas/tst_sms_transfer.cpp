// The SMS notification area against the simulated panel, one partition at a time: the rows that
// hand-written event and language bytes give, the exact bytes a Send leaves at 0x5600 / 0x5700 and
// 0x5800, and blocks that never get through.

#include <QTest>

#include "core/areas/events_phones.h"
#include "support/area_contract.h"

using namespace delvo;

namespace {

const char *const kPhones[] = {"PHONE_CHANNEL_A_1", "PHONE_CHANNEL_A_2", "PHONE_CHANNEL_A_3",
                               "PHONE_CHANNEL_B_1", "PHONE_CHANNEL_B_2", "PHONE_CHANNEL_B_3"};

// 77 event bytes, zero but for the events given (event number -> byte).
QByteArray EventBytes(const QList<QPair<int, quint8>> &events)
{
    QByteArray bytes(77, '\0');
    for (const auto &e : events)
        bytes[e.first - 1] = char(e.second);
    return bytes;
}

// The rows of a partition for those bytes: every row's six phones, bit 0 first.
Rows EventRows(const QByteArray &bytes)
{
    Rows rows;
    for (int n = 1; n <= 77; ++n) {
        Row row{{"EVENT_NUMBER", n}};
        for (int bit = 0; bit < 6; ++bit)
            row.insert(QLatin1String(kPhones[bit]), bool((quint8(bytes[n - 1]) >> bit) & 1));
        rows.append(row);
    }
    return rows;
}

const QByteArray kLanguages = QByteArray::fromHex("000102020100");
const Row kLanguageRow{{"CHANNEL_A_PHONE_1", "ΕΛΛΗΝΙΚΑ"}, {"CHANNEL_A_PHONE_2", "ΑΓΓΛΙΚΑ"},
                       {"CHANNEL_A_PHONE_3", "ΙΤΑΛΙΚΑ"},  {"CHANNEL_B_PHONE_1", "ΙΤΑΛΙΚΑ"},
                       {"CHANNEL_B_PHONE_2", "ΑΓΓΛΙΚΑ"}, {"CHANNEL_B_PHONE_3", "ΕΛΛΗΝΙΚΑ"}};

}  // namespace

class TestSmsTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void partitionTwoReadsItsOwnAddresses();
    void bothPartitionsWhenNoneIsNamed();
};

void TestSmsTransfer::contract_data()
{
    QTest::addColumn<test::AreaContractCase>("c");
    // Partition 1: event 1 to every phone, event 2 to channel 1 phone 2 and channel 2 phone 3
    // (0x22), event 60 the last of the first block, 61 the first of the second, 77 its last.
    const QByteArray part1 = EventBytes({{1, 0x3F}, {2, 0x22}, {60, 0x01}, {61, 0x08}, {77, 0x20}});
    test::AreaContractCase c;
    c.area = &SmsArea();
    c.part = QStringLiteral("1");
    c.panel.memory.insert(0x5600, part1);
    c.panel.memory.insert(0x5800, kLanguages);
    c.expectedRows.insert(QStringLiteral("EventsPhones1"), EventRows(part1));
    c.expectedRows.insert(QStringLiteral("EventsPhones2"), EventRows(QByteArray(77, '\0')));  // untouched defaults
    c.expectedRows.insert(QStringLiteral("SMSLanguage"), {kLanguageRow});
    c.edit = [](TableSet &rows) {
        rows[QStringLiteral("EventsPhones1")][76]["PHONE_CHANNEL_A_1"] = true;
        rows[QStringLiteral("SMSLanguage")][0]["CHANNEL_B_PHONE_3"] = QStringLiteral("ΑΓΓΛΙΚΑ");
    };
    c.expectedAfterEdit.memory.insert(0x5600, EventBytes({{1, 0x3F}, {2, 0x22}, {60, 0x01}, {61, 0x08}, {77, 0x21}}));
    c.expectedAfterEdit.memory.insert(0x5800, QByteArray::fromHex("000102020101"));
    c.failingRequest = 2;
    QTest::newRow("partition 1, second block fails") << c;

    const QByteArray part2 = EventBytes({{5, 0x10}, {40, 0x07}, {70, 0x38}});
    test::AreaContractCase d;
    d.area = &SmsArea();
    d.part = QStringLiteral("2");
    d.panel.memory.insert(0x5700, part2);
    d.panel.memory.insert(0x5800, kLanguages);
    d.expectedRows.insert(QStringLiteral("EventsPhones2"), EventRows(part2));
    d.expectedRows.insert(QStringLiteral("EventsPhones1"), EventRows(QByteArray(77, '\0')));
    d.edit = [](TableSet &rows) {
        for (Row &row : rows[QStringLiteral("EventsPhones2")])
            row["PHONE_CHANNEL_B_1"] = true;  // "Επιλογή στήλης" on channel 2 phone 1
    };
    QByteArray allB1(77, char(0x08));
    allB1[4] = char(0x18);
    allB1[39] = char(0x0F);
    allB1[69] = char(0x38);
    d.expectedAfterEdit.memory.insert(0x5700, allB1);
    // The languages fail last: the events already read must not be kept alone either.
    d.failingRequest = 3;
    QTest::newRow("partition 2, languages fail") << d;
}

void TestSmsTransfer::contract()
{
    QFETCH(test::AreaContractCase, c);
    test::RunAreaContract(c);
}

void TestSmsTransfer::partitionTwoReadsItsOwnAddresses()
{
    test::TransferRig t;
    QVERIFY(t.open());
    QVERIFY(t.runner.get(SmsArea(), t.customer, QStringLiteral("2")));
    QVERIFY(t.runner.send(SmsArea(), t.customer, QStringLiteral("2")));
    const QStringList requests = test::PanelRequests(t.panel());
    QCOMPARE(requests.size(), 6);
    const char *heads[] = {"(6657003C", "(66573C11", "(66580006", "(6757003C", "(67573C11", "(67580006"};
    for (int i = 0; i < 6; ++i)
        QVERIFY2(requests.at(i).startsWith(QLatin1String(heads[i])), qPrintable(requests.at(i)));
    // 0x67 with its address and count, the data and the trailer: 66, 23 and 12 bytes.
    QCOMPARE(requests.at(3).size(), 2 + 2 * 66);
    QCOMPARE(requests.at(4).size(), 2 + 2 * 23);
    QCOMPARE(requests.at(5).size(), 2 + 2 * 12);
    QVERIFY(t.front.statusTexts.contains(QStringLiteral("Λήψη προγραμματισμού ενημέρωσης SMS 2ου τμήματος...")));
    QVERIFY(t.front.statusTexts.contains(QStringLiteral("Αποστολή προγραμματισμού ενημέρωσης SMS 2ου τμήματος...")));
}

void TestSmsTransfer::bothPartitionsWhenNoneIsNamed()
{
    test::TransferRig t;
    QVERIFY(t.open());
    t.panel().setMemory(0x5600, EventBytes({{3, 0x01}}));
    t.panel().setMemory(0x5700, EventBytes({{3, 0x02}}));
    QVERIFY(t.runner.get(SmsArea(), t.customer));
    const TableSet rows = t.data.readCustomerRows(t.customer);
    QCOMPARE(rows.value("EventsPhones1").at(2).value("PHONE_CHANNEL_A_1").toBool(), true);
    QCOMPARE(rows.value("EventsPhones2").at(2).value("PHONE_CHANNEL_A_2").toBool(), true);
    const QStringList requests = test::PanelRequests(t.panel());
    QCOMPARE(requests.size(), 6);
    QVERIFY(requests.at(0).startsWith(QStringLiteral("(66560")));
    QVERIFY(requests.at(3).startsWith(QStringLiteral("(66570")));
}

QTEST_GUILESS_MAIN(TestSmsTransfer)
#include "tst_sms_transfer.moc"
