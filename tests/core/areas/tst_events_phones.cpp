/*
 * Tests the SMS event-to-phone table and the SMS language row codec. EncodeEventsPhones packs each
 * event row into one byte with one bit per phone column, and DecodeEventsPhones reads such bytes
 * back into rows the caller holds. EncodeSmsLanguages and DecodeSmsLanguages map six language
 * columns to byte values 0 to 2. A reply that is too short is refused and leaves the rows
 * unchanged.
 */
#include <QTest>

#include "core/areas/events_phones.h"

using namespace delvo;

namespace {

// Rows numbered from 1 with every phone column false, so encoding them gives all zero bytes.
Rows eventRows(int count)
{
    Rows rows;
    for (int n = 1; n <= count; ++n) {
        Row row{{"EVENT_NUMBER", n}};
        for (const QString &c : SmsEventPhoneColumns())
            row[c] = false;
        rows.append(row);
    }
    return rows;
}

Row languageRow(const QString &text)
{
    Row row;
    for (const QString &c : SmsLanguageColumns())
        row[c] = text;
    return row;
}

}  // namespace

class TestEventsPhones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesEventByte_data();
    void encodesEventByte();
    void decodeIgnoresHighBitsAndRoundTrips();
    void shortReplyIsRefused();
    void otherRowCountsKeepEventPositions();
    void partitionBases();
    void languages_data();
    void languages();
    void languageEncoding();
};

void TestEventsPhones::encodesEventByte_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("expected");
    const QStringList &c = SmsEventPhoneColumns();
    // Column order gives the bit: c[1] is 0x02 and c[5] is 0x20, together 0x22. Bits 0 to 2 are
    // channel A phones 1 to 3 and bits 3 to 5 channel B, as the decode test's column names
    // confirm.
    QTest::newRow("ch1 phone 2 + ch2 phone 3") << 1 << QStringList{c[1], c[5]} << 0x22;
    // Event n is byte n − 1; event 61 is the first past the 60 events of the first block, and 77
    // is the last.
    QTest::newRow("event 61 opens the second block") << 61 << QStringList{c[0]} << 0x01;
    QTest::newRow("event 77 is the last byte") << 77 << QStringList{c[3]} << 0x08;
    QTest::newRow("all six phones") << 30 << c << 0x3F;
    QTest::newRow("none") << 5 << QStringList{} << 0x00;
}

void TestEventsPhones::encodesEventByte()
{
    QFETCH(int, event);
    QFETCH(QStringList, ticked);
    QFETCH(int, expected);
    Rows rows = eventRows(kSmsEventCount);
    for (const QString &c : ticked)
        rows[event - 1][c] = true;
    const QByteArray bytes = EncodeEventsPhones(rows);
    QCOMPARE(bytes.size(), kSmsEventCount);
    QCOMPARE(int(quint8(bytes[event - 1])), expected);
    // Only the ticked event's byte may be non-zero.
    QCOMPARE(bytes.count(char(0)), expected ? kSmsEventCount - 1 : kSmsEventCount);
}

void TestEventsPhones::decodeIgnoresHighBitsAndRoundTrips()
{
    QByteArray bytes(kSmsEventCount, '\0');
    for (int e = 0; e < kSmsEventCount; ++e)
        bytes[e] = char((e * 37) & 0x3F);
    bytes[3] = char(0xE2);  // bits 6 and 7 are not phones
    Rows rows = eventRows(kSmsEventCount);
    QVERIFY(DecodeEventsPhones(bytes, rows));
    QCOMPARE(rows[3].value("PHONE_CHANNEL_A_2").toBool(), true);
    QCOMPARE(rows[3].value("PHONE_CHANNEL_B_3").toBool(), true);
    QCOMPARE(rows[3].value("PHONE_CHANNEL_A_1").toBool(), false);
    QCOMPARE(rows[3].value("EVENT_NUMBER").toInt(), 4);
    // Re-encoding drops bits 6 and 7, so the expected bytes hold 0x22 at index 3.
    bytes[3] = char(0x22);
    QCOMPARE(EncodeEventsPhones(rows), bytes);
}

void TestEventsPhones::shortReplyIsRefused()
{
    Rows rows = eventRows(kSmsEventCount);
    const Rows before = rows;
    QVERIFY(!DecodeEventsPhones(QByteArray(kSmsEventCount - 1, char(0x3F)), rows));
    QCOMPARE(rows, before);
    Row languages = languageRow(SmsLanguageTexts()[1]);
    const Row keep = languages;
    QVERIFY(!DecodeSmsLanguages(QByteArray(5, '\0'), languages));
    QCOMPARE(languages, keep);
}

void TestEventsPhones::otherRowCountsKeepEventPositions()
{
    // An older customer with 75 rows: events 76 and 77 go as 0 and are not decoded anywhere.
    Rows rows = eventRows(75);
    rows[74]["PHONE_CHANNEL_B_1"] = true;
    const QByteArray bytes = EncodeEventsPhones(rows);
    QCOMPARE(bytes.size(), kSmsEventCount);
    QCOMPARE(int(bytes[74]), 0x08);
    QCOMPARE(int(bytes[75]), 0);
    // Decoding into 75 rows sets only those rows, and the list keeps its size.
    QVERIFY(DecodeEventsPhones(QByteArray(kSmsEventCount, char(0x01)), rows));
    QCOMPARE(rows.size(), 75);
    QVERIFY(rows[74].value("PHONE_CHANNEL_A_1").toBool());
    // Rows beyond the 77th are ignored.
    QCOMPARE(EncodeEventsPhones(eventRows(80)).size(), kSmsEventCount);
}

void TestEventsPhones::partitionBases()
{
    QCOMPARE(SmsEventsBase(1), quint16(0x5600));
    QCOMPARE(SmsEventsBase(2), quint16(0x5700));
    // Partition bases are 0x100 apart, and partition 2's second block starts 60 events in, at
    // 0x573C.
    QCOMPARE(quint16(SmsEventsBase(2) + kSmsFirstBlockEvents), quint16(0x573C));
}

void TestEventsPhones::languages_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expectedPosition");  // -1: the stored text stays
    // Byte values 0, 1 and 2 pick the language text at that position; other values leave the
    // stored text.
    QTest::newRow("greek") << 0 << 0;
    QTest::newRow("english") << 1 << 1;
    QTest::newRow("italian") << 2 << 2;
    QTest::newRow("3 keeps") << 3 << -1;
    QTest::newRow("FF keeps") << 0xFF << -1;
}

void TestEventsPhones::languages()
{
    QFETCH(int, value);
    QFETCH(int, expectedPosition);
    const QString stored = SmsLanguageTexts()[1];
    Row row = languageRow(stored);
    QByteArray bytes(kSmsLanguageCount, '\0');
    bytes[4] = char(value);  // channel 2 phone 2
    QVERIFY(DecodeSmsLanguages(bytes, row));
    QCOMPARE(row.value("CHANNEL_B_PHONE_2").toString(),
             expectedPosition < 0 ? stored : SmsLanguageTexts()[expectedPosition]);
    // Byte 0 is 0 here, so channel A phone 1 reads the first text.
    QCOMPARE(row.value("CHANNEL_A_PHONE_1").toString(), SmsLanguageTexts()[0]);
}

void TestEventsPhones::languageEncoding()
{
    Row row = languageRow(SmsLanguageTexts()[2]);
    row["CHANNEL_A_PHONE_2"] = SmsLanguageTexts()[1];
    row["CHANNEL_B_PHONE_1"] = QString();  // nothing chosen goes as Greek
    // Bytes follow the order A1, A2, A3, B1, B2, B3: the third text gives 02, the second 01, and
    // the emptied B1 gives 00.
    QCOMPARE(EncodeSmsLanguages(row), QByteArray::fromHex("020102000202"));
    QCOMPARE(SmsLanguageTexts().size(), 3);
}

QTEST_GUILESS_MAIN(TestEventsPhones)
#include "tst_events_phones.moc"
