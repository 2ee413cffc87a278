/*
 * Checks the phone-number codec, where each number is nine bytes of nibbles: digits as themselves,
 * A for slow dialing, B for a comma and F as padding. The phones image lays the slots out in
 * PhoneSlots order. The cases pin the nibble bytes, the 18-nibble limit, how padding and unusual
 * nibbles decode, a round trip through a row, and refusal of a short image.
 */
#include <QTest>

#include "core/areas/phones.h"

using namespace delvo;

namespace {

// Every number is empty and slow is false, which is what an all-0xFF slot decodes to, so untouched
// slots compare equal after a round trip.
Row EmptyPhones()
{
    Row row;
    for (const PhoneSlot &slot : PhoneSlots()) {
        row.insert(slot.numberColumn, QString());
        row.insert(slot.slowColumn, false);
    }
    return row;
}

}  // namespace

class TestPhones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeNumber_data();
    void encodeNumber();
    void decodeNumber_data();
    void decodeNumber();
    void slotsInImageOrder();
    void areaRoundTrip();
    void shortImageIsRefused();
};

void TestPhones::encodeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << false << QByteArray::fromHex("FFFFFFFFFFFFFFFFFF");
    // The slow flag takes the first nibble as A, leaving 17 nibbles for digits. An 18-digit slow
    // number therefore loses its last digit.
    QTest::newRow("empty slow") << "" << true << QByteArray::fromHex("AFFFFFFFFFFFFFFFFF");
    QTest::newRow("18 digits") << "123456789012345678" << false << QByteArray::fromHex("123456789012345678");
    QTest::newRow("slow three digits") << "210" << true << QByteArray::fromHex("A210FFFFFFFFFFFFFF");
    QTest::newRow("comma") << "2,10" << false << QByteArray::fromHex("2B10FFFFFFFFFFFFFF");
    QTest::newRow("slow comma") << "0,9" << true << QByteArray::fromHex("A0B9FFFFFFFFFFFFFF");
    QTest::newRow("slow 18 digits cut to 17") << "123456789012345678" << true << QByteArray::fromHex("A12345678901234567");
    QTest::newRow("19 digits cut to 18") << "1234567890123456789" << false << QByteArray::fromHex("123456789012345678");
    // Only digits and commas are sent, so "21-0 x5" becomes 2 1 0 5.
    QTest::newRow("other characters not sent") << "21-0 x5" << false << QByteArray::fromHex("2105FFFFFFFFFFFFFF");
}

void TestPhones::encodeNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, slow);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodePhoneNumber(text, slow).toHex(' '), bytes.toHex(' '));
}

void TestPhones::decodeNumber_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("slow");
    QTest::newRow("empty") << QByteArray::fromHex("FFFFFFFFFFFFFFFFFF") << "" << false;
    QTest::newRow("18 digits") << QByteArray::fromHex("123456789012345678") << "123456789012345678" << false;
    QTest::newRow("slow three digits") << QByteArray::fromHex("A210FFFFFFFFFFFFFF") << "210" << true;
    QTest::newRow("comma") << QByteArray::fromHex("2B10FFFFFFFFFFFFFF") << "2,10" << false;
    // Decoding skips F nibbles anywhere, sets slow for an A at any position, and writes C, D and E
    // as 12, 13 and 14.
    QTest::newRow("padding between digits") << QByteArray::fromHex("1F2FFFFFFFFFFFFFF3") << "123" << false;
    QTest::newRow("slow nibble later") << QByteArray::fromHex("12A3FFFFFFFFFFFFFF") << "123" << true;
    QTest::newRow("nibbles C D E as numbers") << QByteArray::fromHex("CDEFFFFFFFFFFFFFFF") << "121314" << false;
}

void TestPhones::decodeNumber()
{
    QFETCH(QByteArray, bytes);
    const PhoneNumber number = DecodePhoneNumber(bytes);
    QTEST(number.text, "text");
    QTEST(number.slow, "slow");
}

void TestPhones::slotsInImageOrder()
{
    const QList<PhoneSlot> &slots = PhoneSlots();
    QCOMPARE(slots.size(), kPhoneSlotCount);
    QCOMPARE(slots.at(0).numberColumn, QStringLiteral("CHANNEL_A_PHONE_1"));
    QCOMPARE(slots.at(3).slowColumn, QStringLiteral("CHANNEL_B_SLOW_1"));
    QCOMPARE(slots.at(8).numberColumn, QStringLiteral("STATION_A_PHONE_3"));
    QCOMPARE(slots.at(11).slowColumn, QStringLiteral("STATION_B_SLOW_3"));
    QCOMPARE(slots.at(12).numberColumn, QStringLiteral("CALLBACK_PHONE"));
    QCOMPARE(slots.at(12).slowColumn, QStringLiteral("CALLBACK_SLOW"));

    // The first twelve slots fill 108 bytes, which are all 0xFF here. The callback slot follows as
    // A, ten digits and seven F nibbles.
    Row phones = EmptyPhones();
    phones["CALLBACK_PHONE"] = QStringLiteral("2105551234");
    phones["CALLBACK_SLOW"] = true;
    const QByteArray image = EncodePhones(phones);
    QCOMPARE(image.size(), kPhonesImageSize);
    QCOMPARE(image.left(108), QByteArray(108, char(0xFF)));  // every other slot empty
    QCOMPARE(image.mid(108).toHex(), QByteArray("a2105551234fffffff"));
}

void TestPhones::areaRoundTrip()
{
    Row phones = EmptyPhones();
    int k = 0;
    for (const PhoneSlot &slot : PhoneSlots()) {
        // Every third slot gets a comma, every other slot is slow, and one slot is then emptied,
        // so every nibble kind is exercised.
        const QString comma = k % 3 ? QString() : QStringLiteral(",5");
        phones[slot.numberColumn] = QString(QString::number(2100000000LL + k * 1111111) + comma);
        phones[slot.slowColumn] = k % 2 == 0;
        ++k;
    }
    phones["STATION_B_PHONE_2"] = QString();
    const QByteArray image = EncodePhones(phones);
    Row decoded = EmptyPhones();
    // CUSTOMER_ID is not a slot column, so decoding must leave it alone. It is taken out before
    // the rows are compared.
    decoded["CUSTOMER_ID"] = 7;
    QVERIFY(DecodePhones(image, decoded));
    QCOMPARE(decoded.take("CUSTOMER_ID").toInt(), 7);
    QCOMPARE(decoded, phones);
}

void TestPhones::shortImageIsRefused()
{
    Row phones = EmptyPhones();
    const Row before = phones;
    // An image one byte short is refused, and the row is left unchanged.
    QVERIFY(!DecodePhones(QByteArray(kPhonesImageSize - 1, 0x11), phones));
    QCOMPARE(phones, before);
}

QTEST_GUILESS_MAIN(TestPhones)
#include "tst_phones.moc"
