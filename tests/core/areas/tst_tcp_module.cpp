/*
 * Exercises the TCP/IP module area codec. EncipherStationKey and DecipherStationKey run
 * AES-128-CBC over station keys using the transport key and vector from StationKeySettings.
 * StationKeySettingsProblem judges those settings and StationKeyCheckValue fingerprints them.
 * EncodeTcpArea and DecodeTcpArea map a Row of columns to the fixed kTcpImageBytes image and back.
 * Most tests take the fully filled row from tcpRow, change a few columns, encode with the default
 * settings, then read given byte offsets or decode again. The offsets used fit one layout: four
 * 35-byte address slots (32 text bytes, a big-endian port, a flag byte), then APN, user name,
 * password, four test-time bytes and two 16-byte enciphered keys.
 */
#include <QTest>

#include "core/areas/tcp_module.h"

using namespace delvo;

namespace {

// Key of the FIPS-197 example; elsewhere it serves as a valid transport key that differs from the
// default one.
const QString kFipsKey = QStringLiteral("000102030405060708090a0b0c0d0e0f");

// The default key is the SP 800-38A example key and the vector counts up from 00; tests pass
// another key to see what a wrong or unusable key does.
StationKeySettings settings(const QString &key = QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C"))
{
    StationKeySettings s;
    s.transportKey = key;
    s.initVector = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    return s;
}

// Each of the four addresses gets distinct values so that a mix-up between slots shows. For
// example, STATION2_IP2 gets host22.example, port 2002, protocol 1, encryption off, GPRS off and
// TCP/IP on. The test hours and minutes are 1/10 for station 1 and 2/20 for station 2.
Row tcpRow()
{
    Row row;
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            const QString c = QStringLiteral("STATION%1_IP%2").arg(s).arg(a);
            row[c] = QStringLiteral("host%1%2.example").arg(s).arg(a);
            row[c + "_PORT"] = QString::number(1000 * s + a);
            row[c + "_ENCRYPTION"] = a == 1;
            row[c + "_PROTOCOL"] = s - 1;
            row[c + "_CHANNEL_GPRS"] = s == 1;
            row[c + "_CHANNEL_TCPIP"] = a == 2;
        }
        row[QStringLiteral("STATION%1_TEST_HOURS").arg(s)] = s;
        row[QStringLiteral("STATION%1_TEST_MINUTES").arg(s)] = 10 * s;
    }
    row["STATION1_ENCRYPTION_KEY"] = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    row["STATION2_ENCRYPTION_KEY"] = QStringLiteral("FFEEDDCCBBAA99887766554433221100");
    row["SIM_APN"] = QStringLiteral("internet.provider.gr");
    row["SIM_USER_NAME"] = QStringLiteral("user");
    row["SIM_PASSWORD"] = QStringLiteral("secret");
    return row;
}

// On failure the warning is printed and an empty image comes back, so the size and byte checks
// that follow fail visibly.
QByteArray encode(const Row &row)
{
    QByteArray image;
    QString error;
    if (!EncodeTcpArea(row, settings(), image, error))
        qWarning() << error;
    return image;
}

}  // namespace

class TestTcpModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fipsVector();
    void cbcVectorPinsTheIv();
    void settingsProblem_data();
    void settingsProblem();
    void transportKeyPreparation_data();
    void transportKeyPreparation();
    void cipherErrors_data();
    void cipherErrors();
    void keyRoundTripAndPadding();
    void ports_data();
    void ports();
    void flags_data();
    void flags();
    void eachAddressReadsItsOwnFlags();
    void texts();
    void roundTrip();
    void failuresLeaveRowAlone();
    void checkValue_data();
    void checkValue();
};

void TestTcpModule::fipsVector()
{
    // FIPS-197 appendix C.1: one block in CBC with a zero vector is the plain cipher.
    StationKeySettings s;
    s.transportKey = kFipsKey;
    // The cipher functions accept an empty vector and treat it as zeros, even though
    // StationKeySettingsProblem refuses an empty vector.
    s.initVector = QString();
    QByteArray out;
    QString error;
    QVERIFY(EncipherStationKey(QByteArray::fromHex("00112233445566778899aabbccddeeff"), s, out, error));
    QCOMPARE(out.toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
    QByteArray back;
    QVERIFY(DecipherStationKey(out, s, back, error));
    QCOMPARE(back.toHex(), QByteArray("00112233445566778899aabbccddeeff"));
    // Nothing is built in: neither setting has a value of its own.
    QVERIFY(StationKeySettings().transportKey.isEmpty());
    QVERIFY(StationKeySettings().initVector.isEmpty());
}

void TestTcpModule::cbcVectorPinsTheIv()
{
    // NIST SP 800-38A F.2.1 (CBC-AES128.Encrypt), first two blocks: a cipher that ignored the
    // vector or did not chain would give other bytes.
    StationKeySettings s{QStringLiteral("2b7e151628aed2a6abf7158809cf4f3c"),
                         QStringLiteral("000102030405060708090a0b0c0d0e0f")};
    // Two blocks, so the second output block depends on the first through chaining.
    const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a"
                                                 "ae2d8a571e03ac9c9eb76fac45af8e51");
    QByteArray out;
    QString error;
    QVERIFY(EncipherStationKey(plain, s, out, error));
    QCOMPARE(out.toHex(), QByteArray("7649abac8119b246cee98e9b12e9197d"
                                     "5086cb9b507219ee95db113a917678b2"));
    QByteArray back;
    QVERIFY(DecipherStationKey(out, s, back, error));
    QCOMPARE(back, plain);
    // One station key is one block: the first output block.
    QVERIFY(EncipherStationKey(plain.left(16), s, out, error));
    QCOMPARE(out.toHex(), QByteArray("7649abac8119b246cee98e9b12e9197d"));
}

// An empty problem means the settings are usable. Otherwise the expected value names the first bad
// setting, checking the key before the vector. Short hex strings pass because they are padded
// later; only non-hex characters, blanks and more than 32 digits are refused.
void TestTcpModule::settingsProblem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");
    QTest::addColumn<QString>("problem");
    const QString hex32 = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    QTest::newRow("both filled") << hex32 << hex32 << "";
    QTest::newRow("short but hexadecimal") << "ABC" << "1" << "";
    QTest::newRow("no key") << "" << hex32 << "TransportKey";
    QTest::newRow("no vector") << hex32 << "" << "TransportIV";
    QTest::newRow("neither: the key first") << "" << "" << "TransportKey";
    QTest::newRow("key not hexadecimal") << "00112233445566778899AABBCCDDEEFG" << hex32 << "TransportKey";
    QTest::newRow("vector too long") << hex32 << hex32 + "00" << "TransportIV";
    QTest::newRow("vector with a blank") << hex32 << "0001 0203" << "TransportIV";
}

void TestTcpModule::settingsProblem()
{
    QFETCH(QString, key);
    QFETCH(QString, iv);
    QFETCH(QString, problem);
    // The braces fill transportKey first, then initVector.
    QCOMPARE(StationKeySettingsProblem({key, iv}), problem);
}

void TestTcpModule::transportKeyPreparation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("block");
    // The odd digit is completed as C0, and zero bytes then fill the 16-byte block.
    QTest::newRow("odd digits get a 0") << "ABC" << QByteArray::fromHex("ABC00000000000000000000000000000");
    QTest::newRow("lower case") << "0a0b" << QByteArray::fromHex("0A0B0000000000000000000000000000");
    // Everything after the first 32 digits is ignored, even characters that are not hex.
    QTest::newRow("only the first 16 pairs") << QString(32, 'F') + "ZZ12"
                                             << QByteArray::fromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
}

void TestTcpModule::transportKeyPreparation()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, block);
    QByteArray prepared;
    QVERIFY(PrepareKeyBlock(text, prepared));
    QCOMPARE(prepared, block);
}

void TestTcpModule::cipherErrors_data()
{
    QTest::addColumn<QString>("transportKey");
    QTest::addColumn<QString>("iv");
    QTest::addColumn<bool>("encipher");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    const QByteArray block(16, 'k');
    // A bad key or vector gives "Key error.". Deciphering needs a whole number of 16-byte blocks,
    // so 15 bytes and 0 bytes both fail. Enciphering refuses only empty input, because longer
    // input gets padded.
    QTest::newRow("no transport key") << "" << "" << true << block << "Key error.";
    QTest::newRow("non-hex key") << "12G4" << "" << false << block << "Key error.";
    QTest::newRow("non-hex vector") << kFipsKey << "XY" << true << block << "Key error.";
    QTest::newRow("decipher 15 bytes") << kFipsKey << "" << false << QByteArray(15, 'a') << "Wrong message length.";
    QTest::newRow("decipher nothing") << kFipsKey << "" << false << QByteArray() << "Wrong message length.";
    QTest::newRow("encipher nothing") << kFipsKey << "" << true << QByteArray() << "Wrong message length.";
}

void TestTcpModule::cipherErrors()
{
    QFETCH(QString, transportKey);
    QFETCH(QString, iv);
    QFETCH(bool, encipher);
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    StationKeySettings s{transportKey, iv};
    // Seeded with junk to show that a failure clears the output rather than leaving it as it was.
    QByteArray out("stale");
    QString got;
    const bool ok = encipher ? EncipherStationKey(input, s, out, got) : DecipherStationKey(input, s, out, got);
    QVERIFY(!ok);
    QCOMPARE(got, error);
    QVERIFY(out.isEmpty());
}

void TestTcpModule::keyRoundTripAndPadding()
{
    QByteArray cipher;
    QByteArray plain;
    QString error;
    const QByteArray key = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    QVERIFY(EncipherStationKey(key, settings(), cipher, error));
    QCOMPARE(cipher.size(), 16);
    QVERIFY(cipher != key);
    QVERIFY(DecipherStationKey(cipher, settings(), plain, error));
    QCOMPARE(plain, key);
    // A different transport key does not give the key back.
    QVERIFY(DecipherStationKey(cipher, settings(kFipsKey), plain, error));
    QVERIFY(plain != key);
    // Longer input is padded with spaces to whole blocks.
    QVERIFY(EncipherStationKey(QByteArray(20, 'x'), settings(), cipher, error));
    // 20 bytes pad up to 32, which is two blocks.
    QCOMPARE(cipher.size(), 32);
    QVERIFY(DecipherStationKey(cipher, settings(), plain, error));
    QCOMPARE(plain, QByteArray(20, 'x') + QByteArray(12, ' '));
}

// Ports are stored big-endian: 502 = 1*256 + 246 gives 01 F6. Text that is empty, contains
// non-digits or has a sign is stored as 0, which decodes to an empty string. Values above 65535
// are clamped to FF FF.
void TestTcpModule::ports_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("502") << "502" << QByteArray::fromHex("01F6") << "502";
    QTest::newRow("empty") << "" << QByteArray::fromHex("0000") << "";
    QTest::newRow("not digits") << "5O2" << QByteArray::fromHex("0000") << "";
    QTest::newRow("signed") << "+80" << QByteArray::fromHex("0000") << "";
    QTest::newRow("65535") << "65535" << QByteArray::fromHex("FFFF") << "65535";
    QTest::newRow("above 16 bits") << "70000" << QByteArray::fromHex("FFFF") << "65535";
}

void TestTcpModule::ports()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    Row row = tcpRow();
    row["STATION2_IP1_PORT"] = text;
    const QByteArray image = encode(row);
    // 102 is the port of STATION2_IP1: its slot starts at 70 and the port follows the 32 text
    // bytes.
    QCOMPARE(image.mid(102, 2), bytes);
    Row back;
    QString error;
    QVERIFY(DecodeTcpArea(image, settings(), back, error));
    QCOMPARE(back.value("STATION2_IP1_PORT").toString(), decoded);
}

// Taken together, these rows fix the flag bits: bit 0 set means protocol 0, bit 1 is encryption,
// bit 2 GPRS and bit 3 TCP/IP. For example, 1 + 2 + 8 = 0x0B, and UDP with both media gives 4 + 8
// = 0x0C.
void TestTcpModule::flags_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<bool>("gprs");
    QTest::addColumn<bool>("tcpip");
    QTest::addColumn<int>("flags");
    QTest::newRow("TCP, encrypted, TCP/IP only") << 0 << true << false << true << 0x0B;
    QTest::newRow("UDP, both media, plain") << 1 << false << true << true << 0x0C;
    QTest::newRow("TCP, GPRS only") << 0 << false << true << false << 0x05;
}

void TestTcpModule::flags()
{
    QFETCH(int, protocol);
    QFETCH(bool, encryption);
    QFETCH(bool, gprs);
    QFETCH(bool, tcpip);
    QFETCH(int, flags);
    Row row = tcpRow();
    row["STATION1_IP2_PROTOCOL"] = protocol;
    row["STATION1_IP2_ENCRYPTION"] = encryption;
    row["STATION1_IP2_CHANNEL_GPRS"] = gprs;
    row["STATION1_IP2_CHANNEL_TCPIP"] = tcpip;
    const QByteArray image = encode(row);
    // Offset 69 is the flag byte of STATION1_IP2, the last byte of the second slot.
    QCOMPARE(int(quint8(image[69])), flags);
    Row back;
    QString error;
    QVERIFY(DecodeTcpArea(image, settings(), back, error));
    QCOMPARE(back.value("STATION1_IP2_PROTOCOL").toInt(), protocol);
    QCOMPARE(back.value("STATION1_IP2_ENCRYPTION").toBool(), encryption);
    QCOMPARE(back.value("STATION1_IP2_CHANNEL_GPRS").toBool(), gprs);
    QCOMPARE(back.value("STATION1_IP2_CHANNEL_TCPIP").toBool(), tcpip);
}

// Clears all four flag bytes and then sets only bit 3 in one of them, so a decoder that read the
// wrong offset would report TCP/IP on the wrong address. Bit 0 is clear in every byte, so every
// protocol decodes as 1.
void TestTcpModule::eachAddressReadsItsOwnFlags()
{
    const int flagOffsets[4] = {34, 69, 104, 139};
    const char *columns[4] = {"STATION1_IP1", "STATION1_IP2", "STATION2_IP1", "STATION2_IP2"};
    for (int k = 0; k < 4; ++k) {
        QByteArray image = encode(tcpRow());
        for (int offset : flagOffsets)
            image[offset] = 0;
        image[flagOffsets[k]] = 0x08;
        Row back;
        QString error;
        QVERIFY(DecodeTcpArea(image, settings(), back, error));
        for (int j = 0; j < 4; ++j) {
            QCOMPARE(back.value(QLatin1String(columns[j]) + "_CHANNEL_TCPIP").toBool(), j == k);
            QCOMPARE(back.value(QLatin1String(columns[j]) + "_PROTOCOL").toInt(), 1);
        }
    }
}

void TestTcpModule::texts()
{
    Row row = tcpRow();
    const QString full = QStringLiteral("abcdefghij.klmnopqrst.uvwxyz-123");  // 33: one too many
    row["STATION1_IP1"] = full.left(32);
    row["STATION2_IP2"] = full;
    row["SIM_APN"] = full;
    QByteArray image = encode(row);
    QCOMPARE(image.mid(0, 32), full.left(32).toLatin1());   // no zero byte in the slot
    QCOMPARE(image.mid(105, 32), full.left(32).toLatin1()); // cut to its slot, port untouched
    // Port 2002 of STATION2_IP2, as 07 D2, is untouched by the 33rd character that was cut off.
    QCOMPARE(image.mid(137, 2), QByteArray::fromHex("07D2"));
    // The APN slot holds only 30 bytes, so the last three characters are lost.
    QCOMPARE(image.mid(140, 30), full.left(30).toLatin1());
    // A shorter text is followed by zero bytes; only the first zero is checked here.
    QCOMPARE(image.mid(170, 5), QByteArray("user\0", 5));
    image[70 + 4] = char(0x1F);  // a control byte ends the text
    image[190 + 2] = char(0xC1); // and so does one above 126
    Row back;
    QString error;
    QVERIFY(DecodeTcpArea(image, settings(), back, error));
    QCOMPARE(back.value("STATION1_IP1").toString(), full.left(32));
    // The text stops at the 0x1F written over index 4 of host21.example.
    QCOMPARE(back.value("STATION2_IP1").toString(), QStringLiteral("host"));
    // The text stops at the byte above 126 written over index 2 of secret.
    QCOMPARE(back.value("SIM_PASSWORD").toString(), QStringLiteral("se"));
    QCOMPARE(back.value("SIM_APN").toString(), full.left(30));
}

void TestTcpModule::roundTrip()
{
    const Row row = tcpRow();
    const QByteArray image = encode(row);
    QCOMPARE(image.size(), kTcpImageBytes);
    // Test hours and minutes for the two stations, in order: 1, 10, 2, 20, as tcpRow sets them.
    QCOMPARE(image.mid(210, 4), QByteArray::fromHex("010A0214"));
    // The key leaves the program enciphered.
    QVERIFY(image.mid(214, 16) != QByteArray::fromHex("00112233445566778899AABBCCDDEEFF"));
    Row back;
    QString error;
    QVERIFY(DecodeTcpArea(image, settings(), back, error));
    // Every column survives the round trip, including both keys, which are deciphered back to
    // their hex text.
    QCOMPARE(back, row);
    // The four transfer blocks cover the image once, in order.
    int next = 0;
    // Each block must start where the previous one ended, and its panel address is kTcpBaseAddress
    // plus its offset.
    for (const TcpBlock &b : kTcpBlocks) {
        QCOMPARE(b.offset, next);
        QCOMPARE(int(b.address), kTcpBaseAddress + b.offset);
        next += b.count;
    }
    QCOMPARE(next, kTcpImageBytes);
}

void TestTcpModule::failuresLeaveRowAlone()
{
    const Row row = tcpRow();
    Row target = row;
    QString error;
    // An image one byte short is refused, and the target row is left exactly as it was.
    QVERIFY(!DecodeTcpArea(encode(row).left(kTcpImageBytes - 1), settings(), target, error));
    QCOMPARE(target, row);
    // Without a usable transport key the keys cannot be read: the stored ones stay (an empty key
    // would be sent enciphered later), the rest comes whole.
    Row stored;
    stored["STATION1_ENCRYPTION_KEY"] = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    stored["STATION2_ENCRYPTION_KEY"] = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
    target = stored;
    QVERIFY(DecodeTcpArea(encode(row), settings(QString()), target, error));
    Row keptKeys = row;
    keptKeys["STATION1_ENCRYPTION_KEY"] = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    keptKeys["STATION2_ENCRYPTION_KEY"] = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
    QCOMPARE(target, keptKeys);
    target = row;
    QByteArray image("stale");
    // Enciphering the station keys needs a usable transport key, so "not hex" fails the whole
    // encode and empties the output.
    QVERIFY(!EncodeTcpArea(row, settings("not hex"), image, error));
    QCOMPARE(error, QStringLiteral("Key error."));
    QVERIFY(image.isEmpty());
    // A stored key that is not 32 digits still fills exactly its 16 bytes.
    Row odd = row;
    odd["STATION1_ENCRYPTION_KEY"] = QStringLiteral("ABCDZ");
    QVERIFY(EncodeTcpArea(odd, settings(), image, error));
    QCOMPARE(image.size(), kTcpImageBytes);
    QVERIFY(DecodeTcpArea(image, settings(), target, error));
    // "ABCDZ" comes back as ABCD followed by 28 zeros, which is 32 digits, one full block.
    QCOMPARE(target.value("STATION1_ENCRYPTION_KEY").toString(), QStringLiteral("ABCD") + QString(28, '0'));
}

void TestTcpModule::checkValue_data()
{
    // The first three bytes of a zero block enciphered with the pair (openssl enc -aes-128-cbc
    // -nopad over 16 zero bytes); with a zero vector the usual key check value of the key.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");
    QTest::addColumn<QString>("check");
    QTest::newRow("example key and vector") << "2B7E151628AED2A6ABF7158809CF4F3C" << "000102030405060708090A0B0C0D0E0F"
                                            << "50FE67";
    QTest::newRow("the vector counts") << "2B7E151628AED2A6ABF7158809CF4F3C" << "00000000000000000000000000000000"
                                       << "7DF76B";
    QTest::newRow("lower case is the same") << "2b7e151628aed2a6abf7158809cf4f3c" << "000102030405060708090a0b0c0d0e0f"
                                            << "50FE67";
    // A short key and vector are padded rather than refused, just as StationKeySettingsProblem
    // lets them pass.
    QTest::newRow("short values are padded") << "ABC" << "1" << "6754F8";
    // Settings that cannot encipher give an empty string instead of a check value.
    QTest::newRow("no key: none") << "" << "000102030405060708090A0B0C0D0E0F" << "";
    QTest::newRow("vector not hexadecimal: none") << "2B7E151628AED2A6ABF7158809CF4F3C" << "00G1" << "";
}

void TestTcpModule::checkValue()
{
    QFETCH(QString, key);
    QFETCH(QString, iv);
    QFETCH(QString, check);
    // The expected values are three bytes written as six upper-case hex digits.
    QCOMPARE(StationKeyCheckValue({key, iv}), check);
}

QTEST_GUILESS_MAIN(TestTcpModule)
#include "tst_tcp_module.moc"
