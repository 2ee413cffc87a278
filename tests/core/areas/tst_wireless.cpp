/*
 * Tests the wireless area's conversions between rows and one flat memory image, with no link or
 * panel involved. EncodeWirelessArea builds the image from 48 peripheral rows and one receiver
 * row. DecodeWirelessArea writes the image back into those rows for a given model and rebuilds the
 * receiver's registration bits. Each test starts from the default rows below, changes a few
 * fields, converts, and checks single bytes found by panel address. The registration bits in the
 * receiver row decide which type bytes the encoder writes. The decoder keeps a row's stored value
 * wherever a byte has no matching text.
 */
#include <QTest>

#include "core/areas/wireless.h"

using namespace delvo;

namespace {

// Model numbers as DecodeWirelessArea and the limit functions take them; data rows also pass 5 and
// 7 to reach a model outside these three.
constexpr int kKestra16 = 0, kKestra32 = 1, kLumen = 2;

// Turns a panel address into an offset in the image, which starts at
// WirelessAddress::ReceiverTamper; that is why memory[0] is the receiver tamper byte.
int at(quint16 address)
{
    return address - WirelessAddress::ReceiverTamper;
}

Row peripheral(int n)
{
    // Holds every column the conversions read or write, because roundTrip and
    // incompleteImagesAreRefused compare whole rows.
    Row row{{"PERIPHERAL_NUMBER", n},
            {"TYPE", WirelessTypeTexts()[0]},
            {"ON_OFF", false},
            {"TAMPER", true},
            {"ZONE_PART", 0},
            {"DELETE", false},
            {"PGM1", 0},
            {"PGM2", 0},
            {"DESCRIPTION", QString()},
            {"PANIC_BUTTON_TYPE", RemotePanicTexts()[1]},
            {"LOSS_INTERVAL", 3},
            {"SOUND_LEVEL", 3},
            {"SHOCK_SENSOR_SENSITIVITY", 5},
            {"SIREN_FLASH", SirenFlashTexts()[0]},
            {"REMOTE_PANIC_BUTTON_PGM", 1}};
    // Siren partition, signalling, fire and sound columns exist for partitions 1 to 4.
    for (int p = 1; p <= 4; ++p) {
        row[QStringLiteral("SIREN_PART%1").arg(p)] = false;
        row[QStringLiteral("SIREN_SIGNAL%1").arg(p)] = false;
        row[QStringLiteral("SIREN_FIRE%1").arg(p)] = false;
        row[QStringLiteral("SOUND_TYPE_PART_%1").arg(p)] = SirenSoundTexts()[0];
    }
    // Each peripheral carries two terminals; an unused terminal decodes back to number 1 and an
    // empty correspondence.
    for (int t = 1; t <= 2; ++t) {
        row[QStringLiteral("MAGNETIC_IO_%1_TYPE").arg(t)] = TerminalTypeTexts()[0];
        row[QStringLiteral("MAGNETIC_IO_%1_ZONE_PGM").arg(t)] = 1;
        row[QStringLiteral("MAGNETIC_IO_%1_CORRESPONDENCE_TYPE").arg(t)] = QString();
    }
    return row;
}

// Row index i is peripheral i + 1, and the rows hold kWirelessPeripherals positions.
Rows peripherals()
{
    Rows rows;
    for (int n = 1; n <= kWirelessPeripherals; ++n)
        rows.append(peripheral(n));
    return rows;
}

// By default all 32 low bits and 16 high bits are set, so all 48 positions are registered and
// every type byte is encoded; receiver(0, 0) registers none.
Row receiver(qint64 low = 0xFFFFFFFF, qint64 high = 0xFFFF)
{
    return Row{{"TAMPER", true},
               {"JAMMING_OPTIONS", JammingTexts()[2]},
               {"JAMMING_INTERVAL", 10},
               {"PERIPHERAL_LOSS_OPTIONS", PeripheralLossTexts()[1]},
               {"PERIPHERAL_LOSS_INTERVAL", 12},
               {"DATA_TRANSFER", 0},
               {"REGISTERED_0_31", low},
               {"REGISTERED_32_47", high}};
}

quint8 byteOf(const QByteArray &memory, quint16 address)
{
    // The quint8 cast keeps bytes at 0x80 and above positive where char is signed, so they compare
    // equal to values such as 0xE1.
    return quint8(memory[at(address)]);
}

}  // namespace

class TestWireless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typeByte_data();
    void typeByte();
    void decodesTypeByte_data();
    void decodesTypeByte();
    void onlyRegisteredTypesAreSent();
    void sirenBytes();
    void soundBytes();
    void terminals_data();
    void terminals();
    void deleteMask_data();
    void deleteMask();
    void lumenRegistersOnlySixteen();
    void pgmModelLimit_data();
    void pgmModelLimit();
    void zoneModelLimit_data();
    void zoneModelLimit();
    void receiverBytes();
    void receiverDecodeKeepsAndEnables();
    void roundTrip();
    void incompleteImagesAreRefused();
    void blocksCoverTheMap();
};

void TestWireless::typeByte_data()
{
    QTest::addColumn<int>("type");  // position in the type list
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<bool>("bypassed");
    QTest::addColumn<QString>("panic");
    QTest::addColumn<int>("expected");
    // The first two rows differ only by tamper off plus bypassed, and their bytes differ by 0xC0;
    // "unknown type text" has tamper off alone and gives 0x80, so bypass adds 0x40.
    QTest::newRow("remote, audible") << 0 << true << false << RemotePanicTexts()[2] << 0x21;
    QTest::newRow("remote bypassed, no tamper") << 0 << false << true << RemotePanicTexts()[2] << 0xE1;
    QTest::newRow("remote, PGM mode") << 0 << true << false << RemotePanicTexts()[3] << 0x31;
    // A panic text not in the remote list adds no mode bits, which leaves the bare type code 0x01.
    QTest::newRow("remote, unknown mode") << 0 << true << false << QString("?") << 0x01;
    QTest::newRow("panic button, silent") << 7 << true << false << PanicButtonTexts()[0] << 0x18;
    QTest::newRow("panic button, audible") << 7 << true << false << PanicButtonTexts()[1] << 0x28;
    // A remote's PGM text is not in the panic button list, so only the type code 0x08 remains.
    QTest::newRow("panic button, PGM text") << 7 << true << false << RemotePanicTexts()[3] << 0x08;
    QTest::newRow("detector ignores mode") << 1 << true << false << RemotePanicTexts()[2] << 0x02;
    QTest::newRow("gas detector") << 10 << true << false << QString() << 0x0B;
    QTest::newRow("unknown type text") << -1 << false << false << QString() << 0x80;
}

void TestWireless::typeByte()
{
    QFETCH(int, type);
    QFETCH(bool, tamper);
    QFETCH(bool, bypassed);
    QFETCH(QString, panic);
    QFETCH(int, expected);
    Rows rows = peripherals();
    // Row index 5 is peripheral 6, whose type byte sits at Types + 5.
    Row &row = rows[5];
    row["TYPE"] = type < 0 ? QStringLiteral("?") : WirelessTypeTexts()[type];
    row["TAMPER"] = tamper;
    row["ON_OFF"] = bypassed;
    row["PANIC_BUTTON_TYPE"] = panic;
    const QByteArray memory = EncodeWirelessArea(rows, receiver());
    QCOMPARE(int(byteOf(memory, WirelessAddress::Types + 5)), expected);
}

void TestWireless::decodesTypeByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("panic");
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<bool>("bypassed");
    // "stored" marks a value the decoder must leave alone because the byte has no text for it.
    const QString stored = QStringLiteral("stored");
    QTest::newRow("remote 0xE1") << 0xE1 << WirelessTypeTexts()[0] << RemotePanicTexts()[2] << false << true;
    QTest::newRow("remote mode 0") << 0x01 << WirelessTypeTexts()[0] << RemotePanicTexts()[0] << true << false;
    QTest::newRow("panic button 0x18") << 0x18 << WirelessTypeTexts()[7] << PanicButtonTexts()[0] << true << false;
    // Panic button modes 0 and 3 have no panic button text, so the row keeps its panic value while
    // type and tamper are still decoded.
    QTest::newRow("panic button mode 0 keeps") << 0x08 << WirelessTypeTexts()[7] << stored << true << false;
    QTest::newRow("panic button mode 3 keeps") << 0x38 << WirelessTypeTexts()[7] << stored << true << false;
    QTest::newRow("siren keeps mode") << 0x27 << WirelessTypeTexts()[6] << stored << true << false;
    // Code 12 has no type text; only the type and panic columns keep their values.
    QTest::newRow("code 12 keeps type") << 0x0C << stored << stored << true << false;
}

void TestWireless::decodesTypeByte()
{
    QFETCH(int, byte);
    QFETCH(QString, type);
    QFETCH(QString, panic);
    QFETCH(bool, tamper);
    QFETCH(bool, bypassed);
    Rows rows = peripherals();
    // Each field is set to a value the byte must overwrite, or to "stored", so a decoder that
    // skipped a field would fail the comparison.
    rows[40]["TYPE"] = QStringLiteral("stored");
    rows[40]["PANIC_BUTTON_TYPE"] = QStringLiteral("stored");
    rows[40]["TAMPER"] = !tamper;
    rows[40]["ON_OFF"] = !bypassed;
    // All other type bytes are 0, so only position 40 is enrolled.
    QByteArray memory(kWirelessMemoryBytes, '\0');
    memory[at(WirelessAddress::Types + 40)] = char(byte);
    Row rx = receiver();
    QVERIFY(DecodeWirelessArea(memory, kKestra32, rows, rx));
    QCOMPARE(rows[40].value("TYPE").toString(), type);
    QCOMPARE(rows[40].value("PANIC_BUTTON_TYPE").toString(), panic);
    QCOMPARE(rows[40].value("TAMPER").toBool(), tamper);
    QCOMPARE(rows[40].value("ON_OFF").toBool(), bypassed);
    QCOMPARE(rx.value("REGISTERED_0_31").toLongLong(), 0LL);
    // Position 40 falls in the high word as bit 40 - 32 = 8, and nothing falls in the low word.
    QCOMPARE(rx.value("REGISTERED_32_47").toLongLong(), qint64(1) << 8);
    // An empty position keeps its row and is not registered.
    QCOMPARE(rows[39].value("TAMPER").toBool(), true);
}

void TestWireless::onlyRegisteredTypesAreSent()
{
    Rows rows = peripherals();
    // Never read: no registration bit, every type byte 0 whatever the rows say.
    QByteArray memory = EncodeWirelessArea(rows, receiver(0, 0));
    QCOMPARE(memory.mid(at(WirelessAddress::Types), kWirelessPeripherals), QByteArray(kWirelessPeripherals, '\0'));
    // Other images still go for every row.
    QCOMPARE(int(byteOf(memory, WirelessAddress::LossInterval + 47)), 3);
    // Low bit 16 registers index 16 and high bit 15 registers index 32 + 15 = 47; these are the
    // only type bytes written.
    memory = EncodeWirelessArea(rows, receiver(qint64(1) << 16, qint64(1) << 15));
    for (int i = 0; i < kWirelessPeripherals; ++i)
        QCOMPARE(int(byteOf(memory, WirelessAddress::Types + i)), (i == 16 || i == 47) ? 0x11 : 0x00);  // silent remotes
}

void TestWireless::sirenBytes()
{
    Rows rows = peripherals();
    Row &siren = rows[2];
    siren["TYPE"] = WirelessTypeTexts()[6];
    siren["SIREN_PART1"] = true;
    siren["SIREN_PART2"] = true;
    siren["SIREN_SIGNAL1"] = true;
    siren["SIREN_FIRE1"] = true;
    siren["SIREN_FIRE2"] = true;
    siren["SIREN_FLASH"] = SirenFlashTexts()[0];
    QByteArray memory = EncodeWirelessArea(rows, receiver());
    // Partitions 1 and 2 set bits 0 and 1, and signalling from partition 1 sets bit 4: 0x03 + 0x10
    // = 0x13. The fire byte takes fires 1 and 2 as 0x03, and the first flash text adds 0x80.
    QCOMPARE(int(byteOf(memory, WirelessAddress::Siren + 2)), 0x13);
    QCOMPARE(int(byteOf(memory, WirelessAddress::FireFlash + 2)), 0x83);
    siren["SIREN_FLASH"] = SirenFlashTexts()[1];
    siren["SIREN_SIGNAL4"] = true;
    siren["SIREN_PART3"] = true;
    memory = EncodeWirelessArea(rows, receiver());
    // Partition 3 adds bit 2 (0x04) and signalling 4 adds bit 7 (0x80): 0x13 + 0x84 = 0x97. The
    // second flash text clears bit 7 of the fire byte, which leaves 0x03.
    QCOMPARE(int(byteOf(memory, WirelessAddress::Siren + 2)), 0x97);
    QCOMPARE(int(byteOf(memory, WirelessAddress::FireFlash + 2)), 0x03);

    // Received: bits 4 to 6 of the fire/flash byte mean nothing.
    memory[at(WirelessAddress::FireFlash + 2)] = char(0xF4);
    // 0x28 sets bits 3 and 5, which decode as partition 4 and signalling from partition 2.
    memory[at(WirelessAddress::Siren + 2)] = char(0x28);
    Row rx = receiver();
    Rows back = peripherals();
    QVERIFY(DecodeWirelessArea(memory, kKestra32, back, rx));
    QCOMPARE(back[2].value("SIREN_FLASH").toString(), SirenFlashTexts()[0]);
    QCOMPARE(back[2].value("SIREN_FIRE3").toBool(), true);
    QCOMPARE(back[2].value("SIREN_FIRE1").toBool(), false);
    QCOMPARE(back[2].value("SIREN_PART4").toBool(), true);
    QCOMPARE(back[2].value("SIREN_SIGNAL2").toBool(), true);
    QCOMPARE(back[2].value("SIREN_SIGNAL1").toBool(), false);
}

void TestWireless::soundBytes()
{
    Rows rows = peripherals();
    rows[47]["SOUND_LEVEL"] = 3;
    rows[47]["SOUND_TYPE_PART_2"] = SirenSoundTexts()[4];
    rows[47]["SOUND_TYPE_PART_3"] = QStringLiteral("?");
    rows[47]["SHOCK_SENSOR_SENSITIVITY"] = 7;
    QByteArray memory = EncodeWirelessArea(rows, receiver());
    const quint16 sound = WirelessAddress::Sound + 6 * 47;
    // Each sound text is stored at its list position plus one, and an unknown text ("?") as 0.
    // Level 3 is stored as 2, and the shock sensitivity as is: 01 05 00 01 02 07.
    QCOMPARE(memory.mid(at(sound), 6), QByteArray::fromHex("010500010207"));
    // The last peripheral's sound bytes travel in the sixth sound block.
    QCOMPARE(WirelessBlockBytes(memory, kWirelessBlocks[10]).right(6), QByteArray::fromHex("010500010207"));

    // Part 1 is 0, which keeps the stored text; 03 gives text 2, and 06 and FF have no text. Level
    // byte 0 gives 1, and shock 09 gives 9.
    memory.replace(at(sound), 6, QByteArray::fromHex("000306FF0009"));
    Rows back = peripherals();
    back[47]["SOUND_TYPE_PART_1"] = SirenSoundTexts()[1];
    Row rx = receiver();
    QVERIFY(DecodeWirelessArea(memory, kKestra32, back, rx));
    QCOMPARE(back[47].value("SOUND_TYPE_PART_1").toString(), SirenSoundTexts()[1]);  // 0 keeps
    QCOMPARE(back[47].value("SOUND_TYPE_PART_2").toString(), SirenSoundTexts()[2]);
    QCOMPARE(back[47].value("SOUND_TYPE_PART_3").toString(), SirenSoundTexts()[0]);  // 6 keeps
    QCOMPARE(back[47].value("SOUND_LEVEL").toInt(), 1);
    QCOMPARE(back[47].value("SHOCK_SENSOR_SENSITIVITY").toInt(), 9);
}

void TestWireless::terminals_data()
{
    QTest::addColumn<int>("typePosition");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("correspondence");
    QTest::addColumn<int>("decodedNumber");
    // The zone number is stored as is; a PGM output sets bit 7 over its number (3 becomes 0x83).
    QTest::newRow("zone input 5") << 1 << 5 << 0x05 << TerminalCorrespondenceTexts()[0] << 5;
    QTest::newRow("PGM output 3") << 2 << 3 << 0x83 << TerminalCorrespondenceTexts()[1] << 3;
    // A terminal not in use is sent as 0 whatever its number, and is read back with number 1 and
    // no correspondence.
    QTest::newRow("not in use") << 0 << 7 << 0x00 << QString() << 1;
}

void TestWireless::terminals()
{
    QFETCH(int, typePosition);
    QFETCH(int, number);
    QFETCH(int, byte);
    QFETCH(QString, correspondence);
    QFETCH(int, decodedNumber);
    Rows rows = peripherals();
    rows[9]["TYPE"] = WirelessTypeTexts()[9];
    rows[9]["MAGNETIC_IO_2_TYPE"] = TerminalTypeTexts()[typePosition];
    rows[9]["MAGNETIC_IO_2_ZONE_PGM"] = number;
    const QByteArray memory = EncodeWirelessArea(rows, receiver());
    // Terminal bytes come in pairs per peripheral, so peripheral 10's second terminal is at
    // Terminals + 2 * 9 + 1 = 19; its first terminal is unused and therefore 0.
    QCOMPARE(int(byteOf(memory, WirelessAddress::Terminals + 19)), byte);
    QCOMPARE(int(byteOf(memory, WirelessAddress::Terminals + 18)), 0);

    Rows back = peripherals();
    Row rx = receiver();
    QVERIFY(DecodeWirelessArea(memory, kKestra32, back, rx));
    QCOMPARE(back[9].value("MAGNETIC_IO_2_TYPE").toString(), TerminalTypeTexts()[typePosition]);
    QCOMPARE(back[9].value("MAGNETIC_IO_2_CORRESPONDENCE_TYPE").toString(), correspondence);
    QCOMPARE(back[9].value("MAGNETIC_IO_2_ZONE_PGM").toInt(), decodedNumber);

    // Any registered type but the contact with I/O resets both terminals.
    QByteArray other = memory;
    other[at(WirelessAddress::Types + 9)] = char(0x04);
    // The rows are rebuilt so that the reset values come from the decode and not from the earlier
    // pass.
    back = peripherals();
    QVERIFY(DecodeWirelessArea(other, kKestra32, back, rx));
    QCOMPARE(back[9].value("MAGNETIC_IO_2_TYPE").toString(), TerminalTypeTexts()[0]);
    QCOMPARE(back[9].value("MAGNETIC_IO_2_ZONE_PGM").toInt(), 1);
}

void TestWireless::deleteMask_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QByteArray>("mask");
    // The six bytes run from peripherals 41-48 down to 1-8, and the least significant bit of each
    // byte is the lowest number; peripheral 1 is bit 0 of the last byte.
    QTest::newRow("peripheral 1") << QList<int>{1} << QByteArray::fromHex("000000000001");
    QTest::newRow("peripheral 17") << QList<int>{17} << QByteArray::fromHex("000000010000");
    QTest::newRow("peripheral 48") << QList<int>{48} << QByteArray::fromHex("800000000000");
    // 1 and 8 give 0x81 in the last byte, 9 gives 0x01 in the one before it, and 41 gives 0x01 in
    // the first byte.
    QTest::newRow("1, 8, 9, 41") << QList<int>{1, 8, 9, 41} << QByteArray::fromHex("010000000181");
    // With nothing marked the mask is empty, not six zero bytes.
    QTest::newRow("none") << QList<int>{} << QByteArray();
}

void TestWireless::deleteMask()
{
    QFETCH(QList<int>, marked);
    QFETCH(QByteArray, mask);
    Rows rows = peripherals();
    for (int n : marked)
        rows[n - 1]["DELETE"] = true;
    QCOMPARE(WirelessDeleteMask(rows), mask);
}

void TestWireless::lumenRegistersOnlySixteen()
{
    QByteArray memory(kWirelessMemoryBytes, '\0');
    // All 48 type bytes are set to the same type code 3.
    memory.replace(at(WirelessAddress::Types), kWirelessPeripherals, QByteArray(kWirelessPeripherals, char(0x03)));
    Rows rows = peripherals();
    Row rx = receiver();
    QVERIFY(DecodeWirelessArea(memory, kLumen, rows, rx));
    // A Lumen takes only positions 1 to 16, so only the low 16 bits are set, and row index 16
    // keeps its default type.
    QCOMPARE(rx.value("REGISTERED_0_31").toLongLong(), 0xFFFFLL);
    QCOMPARE(rx.value("REGISTERED_32_47").toLongLong(), 0LL);
    QCOMPARE(rows[15].value("TYPE").toString(), WirelessTypeTexts()[2]);
    QCOMPARE(rows[16].value("TYPE").toString(), WirelessTypeTexts()[0]);
    // The same bytes from a Kestra32 register all 48.
    rows = peripherals();
    // rx is reused; the decode replaces both registration values.
    QVERIFY(DecodeWirelessArea(memory, kKestra32, rows, rx));
    QCOMPARE(rx.value("REGISTERED_0_31").toLongLong(), 0xFFFFFFFFLL);
    QCOMPARE(rx.value("REGISTERED_32_47").toLongLong(), 0xFFFFLL);
    QCOMPARE(rows[47].value("TYPE").toString(), WirelessTypeTexts()[2]);
}

void TestWireless::pgmModelLimit_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("stored");
    // Kestra16 and Lumen cap a remote PGM at 2 and Kestra32 caps it at 12, while model 5 passes 7
    // through.
    QTest::newRow("Kestra16 7") << kKestra16 << 7 << 2;
    QTest::newRow("Kestra32 7") << kKestra32 << 7 << 7;
    QTest::newRow("Kestra32 200") << kKestra32 << 200 << 12;
    QTest::newRow("Lumen 7") << kLumen << 7 << 2;
    QTest::newRow("Lumen 2") << kLumen << 2 << 2;
    QTest::newRow("unknown model 7") << 5 << 7 << 7;
}

void TestWireless::pgmModelLimit()
{
    QFETCH(int, model);
    QFETCH(int, received);
    QFETCH(int, stored);
    QByteArray memory(kWirelessMemoryBytes, '\0');
    // Both PGM bytes of peripheral 48 sit at PgmPairs + 2 * 47 and the byte after it.
    memory[at(WirelessAddress::PgmPairs + 2 * 47)] = char(received);
    memory[at(WirelessAddress::PgmPairs + 2 * 47 + 1)] = char(received);
    Rows rows = peripherals();
    Row rx = receiver();
    QVERIFY(DecodeWirelessArea(memory, model, rows, rx));
    QCOMPARE(rows[47].value("PGM1").toInt(), stored);
    QCOMPARE(rows[47].value("PGM2").toInt(), stored);
    // The decoder's value must equal LimitRemotePgm for the same input, so decoding and the
    // function apply one rule.
    QCOMPARE(LimitRemotePgm(model, received), stored);
}

void TestWireless::zoneModelLimit_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("limited");
    // A Lumen raises 3 to 9 and lowers 20 to 16, and 12 stays as it is.
    QTest::newRow("Lumen 3") << kLumen << 3 << 9;
    QTest::newRow("Lumen 20") << kLumen << 20 << 16;
    QTest::newRow("Lumen 12") << kLumen << 12 << 12;
    QTest::newRow("Kestra16 20") << kKestra16 << 20 << 16;
    QTest::newRow("Kestra16 3") << kKestra16 << 3 << 3;
    QTest::newRow("Kestra32 20") << kKestra32 << 20 << 20;
    QTest::newRow("Kestra32 40") << kKestra32 << 40 << 32;
    // Model 7 is capped at 32, as Kestra32 is.
    QTest::newRow("unknown model 40") << 7 << 40 << 32;
}

void TestWireless::zoneModelLimit()
{
    QFETCH(int, model);
    QFETCH(int, zone);
    QFETCH(int, limited);
    QCOMPARE(LimitWirelessZone(model, zone), limited);
}

void TestWireless::receiverBytes()
{
    Row rx = receiver();
    QByteArray memory = EncodeWirelessArea(peripherals(), rx);
    // The jamming option is stored as its list position (2) and the loss option as its position
    // plus one (1 becomes 2), each followed by its time: 10 and 12. A ticked tamper gives 0x00.
    QCOMPARE(memory.mid(at(WirelessAddress::Receiver), 4), QByteArray::fromHex("020A020C"));
    QCOMPARE(int(byteOf(memory, WirelessAddress::ReceiverTamper)), 0x00);
    rx["JAMMING_OPTIONS"] = JammingTexts()[0];        // no action: no time
    rx["PERIPHERAL_LOSS_OPTIONS"] = PeripheralLossTexts()[0];  // buzzer and display: no time
    rx["TAMPER"] = false;
    memory = EncodeWirelessArea(peripherals(), rx);
    // Both first options send a time of 0 whatever the row holds, and an unticked tamper gives
    // 0x80.
    QCOMPARE(memory.mid(at(WirelessAddress::Receiver), 4), QByteArray::fromHex("00000100"));
    QCOMPARE(int(byteOf(memory, WirelessAddress::ReceiverTamper)), 0x80);
    rx["JAMMING_OPTIONS"] = QString();
    rx["PERIPHERAL_LOSS_OPTIONS"] = QString();
    memory = EncodeWirelessArea(peripherals(), rx);
    // An option text not in its list is sent as 0, but its time still travels.
    QCOMPARE(memory.mid(at(WirelessAddress::Receiver), 4), QByteArray::fromHex("000A000C"));
}

void TestWireless::receiverDecodeKeepsAndEnables()
{
    struct Case {
        const char *bytes;
        int jammingPos;  // expected text position
        int jammingInterval;
        bool jammingEnabled;
        int lossValue;
        int lossInterval;
        bool lossEnabled;
    };
    const Case cases[] = {
        {"0314030F", 3, 20, true, 3, 15, true},
        {"00140100", 0, 10, false, 1, 12, false},  // no action: time kept, box disabled
        {"07000000", 2, 10, false, 2, 12, false},  // unknown value and 0 keep the texts
    };
    for (const Case &c : cases) {
        QByteArray memory(kWirelessMemoryBytes, '\0');
        memory.replace(at(WirelessAddress::Receiver), 4, QByteArray::fromHex(c.bytes));
        // 0x80 at the receiver tamper offset makes every case decode TAMPER as false.
        memory[0] = char(0x80);
        Rows rows = peripherals();
        Row rx = receiver();
        // The decoder reports in enabling whether each receiver time applies to the chosen option.
        WirelessReceiverEnabling enabling;
        QVERIFY(DecodeWirelessArea(memory, kKestra32, rows, rx, &enabling));
        QCOMPARE(rx.value("JAMMING_OPTIONS").toString(), JammingTexts()[c.jammingPos]);
        QCOMPARE(rx.value("JAMMING_INTERVAL").toInt(), c.jammingInterval);
        QCOMPARE(enabling.jammingTime, c.jammingEnabled);
        QCOMPARE(rx.value("PERIPHERAL_LOSS_OPTIONS").toString(), PeripheralLossTexts()[c.lossValue - 1]);
        QCOMPARE(rx.value("PERIPHERAL_LOSS_INTERVAL").toInt(), c.lossInterval);
        QCOMPARE(enabling.lossTime, c.lossEnabled);
        QCOMPARE(rx.value("TAMPER").toBool(), false);
    }
}

void TestWireless::roundTrip()
{
    Rows rows = peripherals();
    for (int i = 0; i < kWirelessPeripherals; ++i) {
        Row &r = rows[i];
        // The type texts cycle with the index, so every type appears several times among the 48
        // positions.
        r["TYPE"] = WirelessTypeTexts()[i % WirelessTypeTexts().size()];
        r["TAMPER"] = i % 3 != 0;
        r["ON_OFF"] = i % 4 == 0;
        // The values stay inside Kestra32's limits (zone at most 32, PGM at most 12), so the
        // decode gives them back unchanged.
        r["ZONE_PART"] = i % 33;
        r["LOSS_INTERVAL"] = i;
        r["PGM1"] = i % 13;
        r["PGM2"] = (i + 5) % 13;
        r["REMOTE_PANIC_BUTTON_PGM"] = i % 12;
        // Sound levels 1 to 3 and sound texts 0 to 4 all have stored forms, so none falls back to
        // a kept value.
        r["SOUND_LEVEL"] = 1 + i % 3;
        r["SHOCK_SENSOR_SENSITIVITY"] = i;
        r["SIREN_FLASH"] = SirenFlashTexts()[i % 2];
        for (int p = 1; p <= 4; ++p) {
            r[QStringLiteral("SIREN_PART%1").arg(p)] = (i >> p) & 1;
            r[QStringLiteral("SIREN_SIGNAL%1").arg(p)] = (i >> (p - 1)) & 1;
            r[QStringLiteral("SIREN_FIRE%1").arg(p)] = ((i + p) % 3) == 0;
            r[QStringLiteral("SOUND_TYPE_PART_%1").arg(p)] = SirenSoundTexts()[(i + p) % 5];
        }
        // Only positions 0 and 7 of the type list carry a panic mode, and only position 9 carries
        // terminals; other types would read these columns back as defaults.
        if (i % WirelessTypeTexts().size() == 0)
            r["PANIC_BUTTON_TYPE"] = RemotePanicTexts()[i % 4];
        if (i % WirelessTypeTexts().size() == 7)
            r["PANIC_BUTTON_TYPE"] = PanicButtonTexts()[i % 2];
        if (i % WirelessTypeTexts().size() == 9) {
            r["MAGNETIC_IO_1_TYPE"] = TerminalTypeTexts()[1];
            r["MAGNETIC_IO_1_ZONE_PGM"] = 20;
            r["MAGNETIC_IO_1_CORRESPONDENCE_TYPE"] = TerminalCorrespondenceTexts()[0];
            r["MAGNETIC_IO_2_TYPE"] = TerminalTypeTexts()[2];
            r["MAGNETIC_IO_2_ZONE_PGM"] = 4;
            r["MAGNETIC_IO_2_CORRESPONDENCE_TYPE"] = TerminalCorrespondenceTexts()[1];
        }
    }
    const Row rx = receiver();
    const QByteArray memory = EncodeWirelessArea(rows, rx);
    Rows back = peripherals();
    // rxBack starts with nothing registered, so equality with rx proves the registration bits are
    // rebuilt from the type bytes.
    Row rxBack = receiver(0, 0);
    QVERIFY(DecodeWirelessArea(memory, kKestra32, back, rxBack));
    QCOMPARE(back, rows);
    QCOMPARE(rxBack, rx);
    // A second encode must give the same bytes, so decode followed by encode loses nothing.
    QCOMPARE(EncodeWirelessArea(back, rxBack), memory);
}

void TestWireless::incompleteImagesAreRefused()
{
    const Rows rows = peripherals();
    const Row rx = receiver();
    QByteArray memory = EncodeWirelessArea(rows, rx);
    Rows target = rows;
    Row rxTarget = rx;
    // An image one byte short and an empty image are both refused, and neither touches the rows.
    QVERIFY(!DecodeWirelessArea(memory.left(memory.size() - 1), kKestra32, target, rxTarget));
    QVERIFY(!DecodeWirelessArea(QByteArray(), kKestra32, target, rxTarget));
    QCOMPARE(target, rows);
    QCOMPARE(rxTarget, rx);
    // A reply shorter than its block is refused and leaves the image as it was.
    const QByteArray before = memory;
    // 48 bytes are fewer than the first block needs, and the image stays as it was.
    QVERIFY(!StoreWirelessBlock(memory, kWirelessBlocks[0], QByteArray(48, char(0x11))));
    QCOMPARE(memory, before);
    QVERIFY(StoreWirelessBlock(memory, kWirelessBlocks[11], QByteArray::fromHex("0102030405")));
    // Five reply bytes for the receiver block: only the first four land, and the fifth image byte
    // stays 0.
    QCOMPARE(memory.mid(at(WirelessAddress::Receiver), 5), QByteArray::fromHex("0102030400"));
    // Fewer rows than positions: the missing positions stay empty.
    const QByteArray few = EncodeWirelessArea(rows.mid(0, 10), rx);
    QCOMPARE(few.size(), kWirelessMemoryBytes);
    QCOMPARE(int(byteOf(few, WirelessAddress::Types + 10)), 0);
    QCOMPARE(int(byteOf(few, WirelessAddress::Types + 9)), 0x11);
    Rows ten = rows.mid(0, 10);
    // Decoding into fewer rows neither adds rows nor fails.
    QVERIFY(DecodeWirelessArea(memory, kKestra32, ten, rxTarget));
    QCOMPARE(ten.size(), 10);
}

void TestWireless::blocksCoverTheMap()
{
    // Each block lies inside the image, and together they move every byte the conversions use.
    QByteArray used(kWirelessMemoryBytes, '\0');
    Rows rows = peripherals();
    for (Row &r : rows) {
        for (auto it = r.begin(); it != r.end(); ++it) {
            if (it.value().typeId() == QMetaType::Bool)
                it.value() = true;
            else if (it.value().typeId() == QMetaType::Int)
                it.value() = 1;
        }
        // Type position 9 is the one that keeps terminals; the PGM output type and level 2 make
        // those bytes nonzero, since level 1 is stored as 0.
        r["TYPE"] = WirelessTypeTexts()[9];
        r["MAGNETIC_IO_1_TYPE"] = TerminalTypeTexts()[2];
        r["MAGNETIC_IO_2_TYPE"] = TerminalTypeTexts()[2];
        r["SOUND_LEVEL"] = 2;
    }
    const QByteArray memory = EncodeWirelessArea(rows, receiver());
    for (const WirelessBlock &b : kWirelessBlocks) {
        // Each block must end inside the image, or the replace below would grow used.
        QVERIFY(at(b.address) + b.count <= kWirelessMemoryBytes);
        used.replace(at(b.address), b.count, QByteArray(b.count, char(1)));
    }
    // A nonzero byte outside every block would be built but never moved; the message gives its
    // panel address as the offset plus 0x3400.
    for (int k = 0; k < kWirelessMemoryBytes; ++k) {
        if (memory[k] != 0 && used[k] == 0)
            QFAIL(qPrintable(QStringLiteral("byte at 0x%1 is never moved").arg(k + 0x3400, 0, 16)));
    }
}

QTEST_GUILESS_MAIN(TestWireless)
#include "tst_wireless.moc"
