/*
 * Checks the bus power supplies image codec on its own, with no panel. EncodePowerSupplies turns a
 * row into the fixed-size image, and DecodePowerSupplies fills a row back from one, returning
 * false for a short image. The asserts fix the layout: one delay byte per supply from offset 0,
 * big-endian two-byte currents from offset 4 in supply-then-output order, one output mask per
 * supply from offset 44, and a tamper byte at 48. Out-of-range bytes decode to the same values
 * that defaults() builds, and every test starts from that row.
 */
#include <QTest>

#include "core/areas/power_supplies.h"

using namespace delvo;

namespace {

// The defaults of a new customer: every output on at 700 mA, mains check on at 30 minutes,
// tamper on.
Row defaults()
{
    Row row;
    for (int p = 1; p <= kPowerSupplies; ++p) {
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            row[QStringLiteral("PS_%1_OUTPUT_%2").arg(p).arg(o)] = true;
            row[QStringLiteral("PS_%1_MAX_CURRENT_%2").arg(p).arg(o)] = 700.0;
        }
        row[QStringLiteral("PS_%1_POWER_LOSS").arg(p)] = true;
        row[QStringLiteral("PS_%1_POWER_LOSS_INTERVAL").arg(p)] = 30;
        row[QStringLiteral("PS_%1_TAMPER").arg(p)] = true;
    }
    return row;
}

}  // namespace

class TestPowerSupplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesSupply();
    void decodes_data();
    void decodes();
    void unprogrammedPanel();
    void roundTripAndShortReply();
};

void TestPowerSupplies::encodesSupply()
{
    Row row = defaults();
    // Supply 2 keeps only outputs 1 and 3 on, so its mask is bits 0 and 2, which is 0x05 at offset
    // 45.
    for (int o = 1; o <= 5; ++o)
        row[QStringLiteral("PS_2_OUTPUT_%1").arg(o)] = o == 1 || o == 3;
    row["PS_2_MAX_CURRENT_3"] = 1500.0;
    row["PS_4_MAX_CURRENT_5"] = 3000.0;
    row["PS_3_POWER_LOSS"] = false;  // check off: delay 0 whatever the box shows
    row["PS_3_POWER_LOSS_INTERVAL"] = 45;
    row["PS_1_POWER_LOSS_INTERVAL"] = 99;
    row["PS_2_TAMPER"] = false;
    row["PS_4_OUTPUT_2"] = false;
    const QByteArray image = EncodePowerSupplies(row);
    QCOMPARE(image.size(), kPowerSuppliesBytes);
    // The delay bytes are 63 1E 00 1E: supply 1's 99, supply 2's default 30, supply 3 forced to 0,
    // and supply 4's 30.
    QCOMPARE(image.left(4), QByteArray::fromHex("631E001E"));
    QCOMPARE(int(image[45]), 0x05);
    // Each supply has ten bytes of currents, two per output. Supply 2 output 3 therefore sits at 4
    // + 10 + 4 = 18, and 1500 is 0x05DC.
    QCOMPARE(image.mid(4 + 10 + 4, 2), QByteArray::fromHex("05DC"));
    QCOMPARE(image.mid(42, 2), QByteArray::fromHex("0BB8"));  // supply 4, output 5
    // Masks 1F 05 1F 1D are one bit per output, and supply 4 with output 2 off is 0x1F - 0x02 =
    // 0x1D. Tamper byte 0D has bit p-1 for each supply p with tamper on, so supply 2 off leaves
    // bits 0, 2 and 3.
    QCOMPARE(image.mid(44, 5), QByteArray::fromHex("1F051F1D0D"));
}

void TestPowerSupplies::decodes_data()
{
    // Each case patches the bytes at an offset of an encoded defaults image and checks one field.
    // Offset 1 is supply 2's delay, and offset 47 is supply 4's mask.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("delay 0: check off") << 1 << QByteArray::fromHex("00") << "PS_2_POWER_LOSS" << QVariant(false);
    QTest::newRow("delay 0 keeps the delay") << 1 << QByteArray::fromHex("00") << "PS_2_POWER_LOSS_INTERVAL" << QVariant(30);
    QTest::newRow("delay 99") << 2 << QByteArray::fromHex("63") << "PS_3_POWER_LOSS_INTERVAL" << QVariant(99);
    // Delays above 99 read as 30, and 0x64 is 100.
    QTest::newRow("delay 100 gives 30") << 3 << QByteArray::fromHex("64") << "PS_4_POWER_LOSS_INTERVAL" << QVariant(30);
    QTest::newRow("current 3000") << 42 << QByteArray::fromHex("0BB8") << "PS_4_MAX_CURRENT_5" << QVariant(3000.0);
    // Currents above 3000 read as 700, so 0x0BB9 (3001) gives 700 while 0x0BB8 passes through.
    QTest::newRow("current 3001 gives 700") << 42 << QByteArray::fromHex("0BB9") << "PS_4_MAX_CURRENT_5" << QVariant(700.0);
    QTest::newRow("current 0") << 4 << QByteArray::fromHex("0000") << "PS_1_MAX_CURRENT_1" << QVariant(0.0);
    QTest::newRow("outputs bit 2 clear") << 47 << QByteArray::fromHex("1B") << "PS_4_OUTPUT_3" << QVariant(false);
    // A mask wider than five bits reads as every output on, not as its low bits.
    QTest::newRow("outputs 32 turns all on") << 47 << QByteArray::fromHex("20") << "PS_4_OUTPUT_3" << QVariant(true);
    QTest::newRow("tamper bit 3") << 48 << QByteArray::fromHex("07") << "PS_4_TAMPER" << QVariant(false);
    // Supply 4's tamper is bit 3 alone, so 0xF8 still has it set and 0x07 has it clear.
    QTest::newRow("tamper bits 4-7 ignored") << 48 << QByteArray::fromHex("F8") << "PS_4_TAMPER" << QVariant(true);
}

void TestPowerSupplies::decodes()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    // The row already holds the defaults, so here a fallback to 30 or 700 looks the same as a
    // field left untouched. unprogrammedPanel tells the two apart.
    Row row = defaults();
    QByteArray image = EncodePowerSupplies(row);
    image.replace(offset, bytes.size(), bytes);
    QVERIFY(DecodePowerSupplies(image, row));
    QCOMPARE(row.value(field), value);
}

void TestPowerSupplies::unprogrammedPanel()
{
    Row row = defaults();
    // Every field is moved off its default first (flags to false, numbers to 5), so the decode
    // must write each one back itself.
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value().typeId() == QMetaType::Bool)
            it.value() = false;
        else
            it.value() = 5;
    }
    // For an erased panel, delays of 255, currents of 65535 and full masks all land on the
    // defaults.
    QVERIFY(DecodePowerSupplies(QByteArray(kPowerSuppliesBytes, char(0xFF)), row));
    for (int p = 1; p <= kPowerSupplies; ++p) {
        QCOMPARE(row.value(QStringLiteral("PS_%1_POWER_LOSS").arg(p)).toBool(), true);
        QCOMPARE(row.value(QStringLiteral("PS_%1_POWER_LOSS_INTERVAL").arg(p)).toInt(), 30);
        QCOMPARE(row.value(QStringLiteral("PS_%1_TAMPER").arg(p)).toBool(), true);
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            QCOMPARE(row.value(QStringLiteral("PS_%1_OUTPUT_%2").arg(p).arg(o)).toBool(), true);
            QCOMPARE(row.value(QStringLiteral("PS_%1_MAX_CURRENT_%2").arg(p).arg(o)).toDouble(), 700.0);
        }
    }
}

void TestPowerSupplies::roundTripAndShortReply()
{
    Row row = defaults();
    int k = 0;
    // Values follow the position k. Currents k * 61 mod 3001 stay within 0 to 3000, intervals 1 +
    // k mod 99 never reach the 0 that means check off, and flags vary with k mod 3.
    for (auto it = row.begin(); it != row.end(); ++it, ++k) {
        if (it.key().contains("MAX_CURRENT"))
            it.value() = double(k * 61 % 3001);
        else if (it.key().contains("INTERVAL"))
            it.value() = 1 + k % 99;
        else
            it.value() = k % 3 != 0;
    }
    // Check on for every supply so that its delay travels.
    for (int p = 1; p <= kPowerSupplies; ++p)
        row[QStringLiteral("PS_%1_POWER_LOSS").arg(p)] = true;
    const QByteArray image = EncodePowerSupplies(row);
    Row back = defaults();
    QVERIFY(DecodePowerSupplies(image, back));
    QCOMPARE(back, row);
    const Row before = back;
    // The image is one byte short: the decode must fail and leave back exactly as it was.
    QVERIFY(!DecodePowerSupplies(image.left(kPowerSuppliesBytes - 1), back));
    QCOMPARE(back, before);
}

// Nothing here needs a GUI application.
QTEST_GUILESS_MAIN(TestPowerSupplies)
#include "tst_power_supplies.moc"
