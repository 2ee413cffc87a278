/*
 * Checks the byte-packing helpers: bit fields, list lookups by text or number, nibble packing,
 * fixed-width hex codes, big-endian values, fixed text slots and hour/minute pairs. The slots
 * share no state. In hexCodes and timesOfDay, QtTest runs each _data slot first and feeds its rows
 * through QFETCH, and an empty expected byte array marks input that must be refused. Most checks
 * trace edge cases such as out-of-range indexes, overlong input and values outside a byte.
 */
#include <QTest>

#include "core/programming/packing.h"

using namespace delvo;

class TestPacking : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bitFields();
    void listPositions();
    void nibbles();
    void hexCodes_data();
    void hexCodes();
    void bigEndianAndSlots();
    void timesOfDay_data();
    void timesOfDay();
};

void TestPacking::bitFields()
{
    // 0x7A is 0111 1010. Shifting right by 4 leaves 0111, and the 2-bit mask keeps 11, which is 3.
    // From bit 0, the low bits 10 give 2.
    QCOMPARE(BitField(0x7A, 4, 2), 3);
    QCOMPARE(BitField(0x7A, 0, 2), 2);
    // 3 shifted left by 6 gives 0xC0. For 0x1F, only its low 3 bits (111) are kept before the
    // shift by 4, which gives 0x70.
    QCOMPARE(PutBitField(3, 6, 2), quint8(0xC0));
    QCOMPARE(PutBitField(0x1F, 4, 3), quint8(0x70));  // bits beyond the field are dropped
    // Bit numbers count from 0 at the least significant bit, and 0x40 has only bit 6 set.
    QVERIFY(BitSet(0x40, 6));
    QVERIFY(!BitSet(0x40, 7));
    QCOMPARE(BitIf(true, 7), quint8(0x80));
    QCOMPARE(BitIf(false, 7), quint8(0));
}

void TestPacking::listPositions()
{
    const QStringList texts{"A", "B", "C"};
    // Positions are 0-based. A null QVariant finds nothing, just as text that differs only in case
    // does.
    QCOMPARE(ListPosition(texts, QVariant("C")), 2);
    QCOMPARE(ListPosition(texts, QVariant("c")), -1);  // exact comparison
    QCOMPARE(ListPosition(texts, QVariant()), -1);
    // For text not in the list, ListValue falls back to its third argument, which is 0 when
    // omitted. ListText gives an empty string for any index outside 0 to size-1.
    QCOMPARE(ListValue(texts, QVariant("x")), 0);
    QCOMPARE(ListValue(texts, QVariant("x"), 7), 7);
    QCOMPARE(ListText(texts, 3), QString());
    QCOMPARE(ListText(texts, -1), QString());
    // The numbered variants are 1-based: "A" is 1 and 0 means not found. Number 3 maps back to
    // "C", while 0 gives no text.
    QCOMPARE(NumberedListValue(texts, QVariant("A")), 1);
    QCOMPARE(NumberedListValue(texts, QVariant("none")), 0);
    QCOMPARE(NumberedListText(texts, 3), QStringLiteral("C"));
    QCOMPARE(NumberedListText(texts, 0), QString());

    // Index 9 is outside the list, so the field keeps its "B". Index 0 then replaces it with the
    // list's first text.
    Row row{{"F", "B"}};
    SetListTextOrKeep(row, "F", texts, 9);
    QCOMPARE(row.value("F").toString(), QStringLiteral("B"));
    SetListTextOrKeep(row, "F", texts, 0);
    QCOMPARE(row.value("F").toString(), QStringLiteral("A"));
    // RowByte clamps the field to the byte range, so 300 becomes 255 and -4 becomes 0.
    QCOMPARE(RowByte(Row{{"N", 300}}, "N"), quint8(255));
    QCOMPARE(RowByte(Row{{"N", -4}}, "N"), quint8(0));
}

void TestPacking::nibbles()
{
    // Nibbles go high nibble first, two per byte. Missing nibbles are filled with 0xF up to the
    // byte count, so four digits in three bytes end in FF. Seven digits in three bytes keep only
    // the first six.
    QCOMPARE(PackNibbles({1, 2, 3, 4}, 3), QByteArray::fromHex("1234FF"));
    QCOMPARE(PackNibbles({1, 2, 3, 4, 5, 6, 7}, 3), QByteArray::fromHex("123456"));  // no overflow
    QCOMPARE(PackNibbles({0xA, 5}, 2, 0xF), QByteArray::fromHex("A5FF"));
    // Unpacking keeps every nibble, high nibble first, including 0xF and 0.
    QCOMPARE(UnpackNibbles(QByteArray::fromHex("A5F0")), QList<quint8>({0xA, 5, 0xF, 0}));
    // Only decimal digits are accepted, and one letter gives no value at all. An empty string
    // gives a value holding an empty list.
    QCOMPARE(DecimalDigitNibbles("0907").value(), QList<quint8>({0, 9, 0, 7}));
    QVERIFY(!DecimalDigitNibbles("12a4"));
    QVERIFY(DecimalDigitNibbles("")->isEmpty());
    // 0xF nibbles are skipped even between other digits. The other nibbles are written as decimal
    // numbers, so 0xA and 0xC read "10" and "12".
    QCOMPARE(NibbleNumbersText(QByteArray::fromHex("1F2FFF")), QStringLiteral("12"));
    QCOMPARE(NibbleNumbersText(QByteArray::fromHex("AC")), QStringLiteral("1012"));
}

void TestPacking::hexCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bytes");  // empty: refused
    // count is a byte count. The text may hold up to 2*count hex digits in either case and is
    // zero-padded on the left, so "7" in one byte is 07 and "12" in two bytes is 0012. Longer
    // text, empty text, a 0x prefix, a space or any other character is refused.
    QTest::newRow("technician") << "1234" << 2 << QByteArray::fromHex("1234");
    QTest::newRow("customer code") << "1A2F" << 2 << QByteArray::fromHex("1A2F");
    QTest::newRow("lower case") << "1a2f" << 2 << QByteArray::fromHex("1A2F");
    QTest::newRow("one digit") << "7" << 1 << QByteArray::fromHex("07");
    QTest::newRow("short code") << "12" << 2 << QByteArray::fromHex("0012");
    QTest::newRow("too long") << "12345" << 2 << QByteArray();
    QTest::newRow("empty") << "" << 2 << QByteArray();
    QTest::newRow("not hex") << "12G4" << 2 << QByteArray();
    QTest::newRow("prefix") << "0x12" << 2 << QByteArray();
    QTest::newRow("space") << " 12" << 2 << QByteArray();
}

void TestPacking::hexCodes()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> got = HexCodeBytes(text, count);
    QCOMPARE(got.has_value(), !bytes.isEmpty());
    if (got) {
        QCOMPARE(*got, bytes);
        // Every byte comes back as two digits, so a padded code reads at full width, e.g. "0012"
        // for the input "12".
        QCOMPARE(HexDigitsText(*got).size(), 2 * count);
    }
}

void TestPacking::bigEndianAndSlots()
{
    QByteArray image(6, 0);
    // Writes 0x0506 as 2 bytes from offset 1, high byte first, and leaves the other four bytes at
    // 0.
    PutBigEndian(image, 1, 0x0506, 2);
    QCOMPARE(image, QByteArray::fromHex("000506000000"));
    QCOMPARE(BigEndianAt(image, 1, 2), 0x0506u);

    QByteArray slots(8, 'x');
    // The slot is 4 bytes from offset 2. Longer text is cut to fit, shorter text is padded with
    // spaces, and the x bytes on both sides stay as they were.
    PutTextSlot(slots, 2, 4, "ABCDEFG");
    QCOMPARE(slots, QByteArray("xxABCDxx"));  // cut at the slot's end
    PutTextSlot(slots, 2, 4, "A");
    QCOMPARE(slots, QByteArray("xxA   xx"));

    // Printable text reads up to the first other byte, the slot's end or the image's end.
    const QByteArray text("ab\x1F" "cdef\x7F" "gh", 10);
    // The 0x1F at index 2 ends the first read. From index 3, a slot of 3 ends at "cde", while with
    // a slot of 10 the 0x7F at index 7 ends it. From index 8, the image ends after two bytes even
    // though the slot would reach 18.
    QCOMPARE(PrintableSlotText(text, 0, 10), QStringLiteral("ab"));
    QCOMPARE(PrintableSlotText(text, 3, 3), QStringLiteral("cde"));
    QCOMPARE(PrintableSlotText(text, 3, 10), QStringLiteral("cdef"));
    QCOMPARE(PrintableSlotText(text, 8, 10), QStringLiteral("gh"));
    // Either case is accepted, and a non-hex character gives -1.
    QCOMPARE(HexDigitValue(u'f'), 15);
    QCOMPARE(HexDigitValue(u'G'), -1);
}

void TestPacking::timesOfDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("pair");  // empty: not a time
    // Each pair is the hour and then the minute as binary bytes: 07:30 gives 07 1E (30 = 0x1E),
    // and 23:59 gives 17 3B. A one-digit hour and a seconds field are accepted, while hour 24 is
    // refused.
    QTest::newRow("hh:mm") << "07:30" << QByteArray::fromHex("071E");
    QTest::newRow("h:mm:ss") << "7:30:00" << QByteArray::fromHex("071E");
    QTest::newRow("stored form") << "23:59:00" << QByteArray::fromHex("173B");
    QTest::newRow("midnight") << "00:00" << QByteArray::fromHex("0000");
    QTest::newRow("hour 24") << "24:00" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("words") << "noon" << QByteArray();
}

void TestPacking::timesOfDay()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, pair);
    const std::optional<QByteArray> got = TimePairBytes(text);
    // value_or turns a refused text into an empty array, which matches the rows whose pair is
    // empty.
    QCOMPARE(got.value_or(QByteArray()), pair);
    if (!pair.isEmpty())
        QCOMPARE(TimePairBytes(TimeOfDayText(pair[0], pair[1])).value_or(QByteArray()), pair);
    QCOMPARE(TimeOfDayText(7, 30), QStringLiteral("07:30:00"));
    // Hour 24 and minute 60 give an empty text rather than a time.
    QCOMPARE(TimeOfDayText(24, 0), QString());
    QCOMPARE(TimeOfDayText(0, 60), QString());
}

QTEST_GUILESS_MAIN(TestPacking)
#include "tst_packing.moc"
