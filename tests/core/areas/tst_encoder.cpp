/*
 * Exercises the encoder image codec with no panel involved. EncodeEncoder turns one parameters row
 * and the report-code rows into a fixed-size byte image, and DecodeEncoder reads an image back
 * into rows the caller already holds. EncodeTestCodes and DecodeTestCodes do the same for the six
 * bytes of the two Contact ID test codes. Most cases start from the default row, change one value
 * and compare bytes at a fixed offset, so each data row pins one field of the layout. Failure
 * cases check three things: the output and the rows stay as they were, and the reported problem
 * names the row and column at fault.
 */
#include <QTest>

#include "core/areas/encoder.h"

using namespace delvo;

namespace {

// Default row of a new customer: one station, 10 attempts, the first format on both channels, a
// test every day at 00:05, no customer codes and 602 for both test codes. Encoded, it gives the
// head 01 0A 01 01 01 01 00 05.
Row Parameters()
{
    return Row{{"CENTRAL_STATIONS", 1},
               {"ATTEMPTS", 10},
               {"FORMAT_A", ReportFormatTexts().at(0)},
               {"FORMAT_B", ReportFormatTexts().at(0)},
               {"TEST_DAYS", 1},
               {"PER_HOURS", 1},
               {"TEST_TIME", QStringLiteral("00:05")},
               {"CUSTOMER_CODE_A1", QString()},
               {"CUSTOMER_CODE_A2", QString()},
               {"CUSTOMER_CODE_B1", QString()},
               {"CUSTOMER_CODE_B2", QString()},
               {"TEST_CODE_CONTACT_ID_A", 602},
               {"TEST_CODE_CONTACT_ID_B", 602}};
}

// One row per report code, serials 1 to kReportCodeCount, each with its event text and an empty
// code, which encodes as FF FF.
Rows ReportCodes()
{
    Rows rows;
    for (int serial = 1; serial <= kReportCodeCount; ++serial)
        rows.append(Row{{"SERIAL", serial}, {"DESCRIPTION", ReportEventTexts().at(serial - 1)}, {"CODE", QString()}});
    return rows;
}

// A failed encode only logs a warning and returns the image it was given, still empty here, so the
// caller's size check is what fails the test.
QByteArray Encode(const Row &parameters, const Rows &codes = ReportCodes())
{
    QByteArray image;
    EncoderProblem problem;
    if (!EncodeEncoder(parameters, codes, image, &problem))
        qWarning("encode failed: %d", int(problem.fault));
    return image;
}

}  // namespace

class TestEncoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsAreComplete();
    void encodeParameters_data();
    void encodeParameters();
    void encodeFaults_data();
    void encodeFaults();
    void decodeParameters_data();
    void decodeParameters();
    void reportCodeBytes_data();
    void reportCodeBytes();
    void reportCodesInSerialOrder();
    void testCodes_data();
    void testCodes();
    void invalidTestCodesAreRefused_data();
    void invalidTestCodesAreRefused();
    void shortImagesAreRefused();
};

void TestEncoder::listsAreComplete()
{
    // Eight formats, each text opening with its number and a dot, for instance "8. " at index 7.
    // The check on indexes 6 and 7 compares the texts after that three-character prefix.
    QCOMPARE(ReportFormatTexts().size(), 8);
    for (int i = 0; i < ReportFormatTexts().size(); ++i)
        QVERIFY(ReportFormatTexts().at(i).startsWith(QString::number(i + 1) + QStringLiteral(". ")));
    QCOMPARE(ReportFormatTexts().at(6).mid(3), ReportFormatTexts().at(7).mid(3));  // 7 and 8 read alike
    QCOMPARE(ReportEventTexts().size(), kReportCodeCount);
    QCOMPARE(ReportEventTexts().at(3), QStringLiteral("QUICK ARM"));
}

// One field of the parameters row changed from the defaults -> bytes at an offset.
void TestEncoder::encodeParameters_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    // Layout read from these rows: byte 0 stations, 1 attempts, 2 and 3 formats A and B, 4 test
    // days, 5 hours, 6 and 7 test hour and minute, 8 to 11 zero. Bytes 12 to 23 hold customer
    // codes A1, A2, B1 and B2 at three bytes each, then report codes start at 24.
    QTest::newRow("defaults head") << "ATTEMPTS" << QVariant(10) << 0 << QByteArray::fromHex("010A010101010005");
    QTest::newRow("two stations") << "CENTRAL_STATIONS" << QVariant(2) << 0 << QByteArray::fromHex("02");
    QTest::newRow("format 8") << "FORMAT_B" << QVariant(ReportFormatTexts().at(7)) << 2 << QByteArray::fromHex("0108");
    // An empty format goes as 00 and a chosen one as its number, so format B stays 01 here and the
    // eighth text above gives 08.
    QTest::newRow("format none") << "FORMAT_A" << QVariant(QString()) << 2 << QByteArray::fromHex("0001");
    QTest::newRow("test time") << "TEST_TIME" << QVariant(QStringLiteral("14:30:00")) << 6 << QByteArray::fromHex("0E1E");
    // With TEST_DAYS 0 the time is not sent: days 00, hours 01, then FF FF where 00 05 would be.
    QTest::newRow("test days 0") << "TEST_DAYS" << QVariant(0) << 4 << QByteArray::fromHex("0001FFFF");
    QTest::newRow("reserved zero") << "ATTEMPTS" << QVariant(3) << 8 << QByteArray(4, 0);
    // A four-digit hex code is packed two digits per byte with a 00 third byte; the still-empty A2
    // after it is FF FF FF.
    QTest::newRow("code 1A2F") << "CUSTOMER_CODE_A1" << QVariant(QStringLiteral("1A2F")) << 12 << QByteArray::fromHex("1A2F00FFFFFF");
    // Lower-case digits are written as upper case, BE EF.
    QTest::newRow("code lower case") << "CUSTOMER_CODE_A2" << QVariant(QStringLiteral("beef")) << 15 << QByteArray::fromHex("BEEF00");
    QTest::newRow("code 0000") << "CUSTOMER_CODE_B1" << QVariant(QStringLiteral("0000")) << 18 << QByteArray::fromHex("000000");
    // Offset 18 spans B1, still empty at FF FF FF, and then B2 at 21.
    QTest::newRow("code B2") << "CUSTOMER_CODE_B2" << QVariant(QStringLiteral("FFFF")) << 18 << QByteArray::fromHex("FFFFFFFFFF00");
    // Offset 104 is the 41st report code, empty here as FF FF, followed by the four zero bytes 106
    // to 109 that end the 110-byte image.
    QTest::newRow("tail") << "ATTEMPTS" << QVariant(3) << 104 << QByteArray::fromHex("FFFF00000000");
}

void TestEncoder::encodeParameters()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    Row parameters = Parameters();
    parameters[column] = value;
    const QByteArray image = Encode(parameters);
    QCOMPARE(image.size(), kEncoderImageSize);
    // Comparing spaced hex text makes a mismatch print byte by byte.
    QCOMPARE(image.mid(offset, bytes.size()).toHex(' '), bytes.toHex(' '));
}

void TestEncoder::encodeFaults_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("codeRow");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("fault");
    // codeRow -1 puts the bad value in the parameters row; otherwise it is the index of the
    // report-code row given the bad code. Customer codes need exactly four hex digits, report
    // codes at most two, and 25:00 is no time.
    QTest::newRow("code of 3") << "CUSTOMER_CODE_B2" << QVariant(QStringLiteral("1A2")) << -1 << "" << int(EncoderFault::CustomerCodeLength);
    QTest::newRow("code of 1") << "CUSTOMER_CODE_A1" << QVariant(QStringLiteral("7")) << -1 << "" << int(EncoderFault::CustomerCodeLength);
    QTest::newRow("code of 5") << "CUSTOMER_CODE_A1" << QVariant(QStringLiteral("12345")) << -1 << "" << int(EncoderFault::CustomerCodeLength);
    QTest::newRow("code not hex") << "CUSTOMER_CODE_A2" << QVariant(QStringLiteral("1G2F")) << -1 << "" << int(EncoderFault::CustomerCodeDigits);
    QTest::newRow("bad time") << "TEST_TIME" << QVariant(QStringLiteral("25:00")) << -1 << "" << int(EncoderFault::TestTime);
    QTest::newRow("report code not hex") << "ATTEMPTS" << QVariant(1) << 40 << "G1" << int(EncoderFault::ReportCode);
    QTest::newRow("report code of 3") << "ATTEMPTS" << QVariant(1) << 0 << "123" << int(EncoderFault::ReportCode);
}

void TestEncoder::encodeFaults()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(int, codeRow);
    QFETCH(QString, code);
    Row parameters = Parameters();
    parameters[column] = value;
    Rows codes = ReportCodes();
    if (codeRow >= 0)
        codes[codeRow]["CODE"] = code;
    // A non-empty start value shows that a refused encode leaves the output as it was rather than
    // clearing it.
    QByteArray image("untouched");
    EncoderProblem problem;
    QVERIFY(!EncodeEncoder(parameters, codes, image, &problem));
    QTEST(int(problem.fault), "fault");
    QCOMPARE(image, QByteArray("untouched"));
    // The problem says where: the Encoder row of a report code, else the column.
    QCOMPARE(problem.row, codeRow);
    QCOMPARE(problem.column, codeRow >= 0 ? QStringLiteral("CODE") : column);
    // CheckEncoderValues checks the same input without building an image and must also report a
    // problem that names a column.
    QVERIFY(!CheckEncoderValues(parameters, codes).value_or(EncoderProblem()).column.isEmpty());
}

void TestEncoder::decodeParameters_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    const QVariant keptFormat = ReportFormatTexts().at(2);
    // Format bytes outside 1 to 8 leave the stored text, here the third format, unchanged.
    QTest::newRow("format 0 keeps") << 2 << QByteArray::fromHex("00") << "FORMAT_A" << keptFormat;
    QTest::newRow("format 9 keeps") << 3 << QByteArray::fromHex("09") << "FORMAT_B" << keptFormat;
    QTest::newRow("format 8") << 3 << QByteArray::fromHex("08") << "FORMAT_B" << QVariant(ReportFormatTexts().at(7));
    QTest::newRow("format 1") << 2 << QByteArray::fromHex("01") << "FORMAT_A" << QVariant(ReportFormatTexts().at(0));
    // Hours at byte 5 are taken only when days at byte 4 are 0: 00 09 gives 9 hours, while 03 09
    // keeps the stored 5.
    QTest::newRow("hours with days 0") << 4 << QByteArray::fromHex("0009") << "PER_HOURS" << QVariant(9);
    QTest::newRow("hours kept with days 3") << 4 << QByteArray::fromHex("0309") << "PER_HOURS" << QVariant(5);
    QTest::newRow("test time") << 6 << QByteArray::fromHex("0E1E") << "TEST_TIME" << QVariant("14:30:00");
    // A time with FF in either byte, or hour 24 (0x18), keeps the stored 08:15; a valid one is
    // read as hh:mm:ss.
    QTest::newRow("time FF FF keeps") << 6 << QByteArray::fromHex("FFFF") << "TEST_TIME" << QVariant("08:15");
    QTest::newRow("time FF minute keeps") << 6 << QByteArray::fromHex("0AFF") << "TEST_TIME" << QVariant("08:15");
    QTest::newRow("hour 24 keeps") << 6 << QByteArray::fromHex("1800") << "TEST_TIME" << QVariant("08:15");
    QTest::newRow("code 1A2F") << 12 << QByteArray::fromHex("1A2F00") << "CUSTOMER_CODE_A1" << QVariant("1A2F");
    // A code is empty when its third byte is FF, whatever the first two hold, whereas FF FF 00 is
    // the valid code FFFF.
    QTest::newRow("code empty") << 15 << QByteArray::fromHex("FFFFFF") << "CUSTOMER_CODE_A2" << QVariant("");
    QTest::newRow("code empty by third byte") << 18 << QByteArray::fromHex("1234FF") << "CUSTOMER_CODE_B1" << QVariant("");
    QTest::newRow("code FFFF") << 21 << QByteArray::fromHex("FFFF00") << "CUSTOMER_CODE_B2" << QVariant("FFFF");
    // Two bytes at offset 0 also rewrite stations; the row checks byte 1, 0x63 = 99 attempts.
    QTest::newRow("stations") << 0 << QByteArray::fromHex("0263") << "ATTEMPTS" << QVariant(99);
}

void TestEncoder::decodeParameters()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    Row parameters = Parameters();
    // These stored values differ from what the default image holds, so a decode that keeps a
    // stored value can be told apart from one that reads the byte.
    parameters["FORMAT_A"] = parameters["FORMAT_B"] = ReportFormatTexts().at(2);
    parameters["PER_HOURS"] = 5;
    parameters["TEST_TIME"] = QStringLiteral("08:15");
    parameters["CUSTOMER_CODE_A2"] = QStringLiteral("9999");
    parameters["CUSTOMER_CODE_B1"] = QStringLiteral("9999");
    // The image comes from the unchanged defaults, and only the case's bytes are overwritten
    // before decoding into the changed row.
    QByteArray image = Encode(Parameters());
    image.replace(offset, bytes.size(), bytes);
    Rows codes = ReportCodes();
    QVERIFY(DecodeEncoder(image, parameters, codes));
    QCOMPARE(parameters.value(column).toString(), value.toString());
}

void TestEncoder::reportCodeBytes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    // A single digit is padded on the right, so "3" goes as 30 and reads back as "30". Lower case
    // goes upper, and an empty code is FF FF and reads back empty.
    QTest::newRow("single digit 3") << "3" << QByteArray::fromHex("3000") << "30";
    QTest::newRow("E1") << "E1" << QByteArray::fromHex("E100") << "E1";
    QTest::newRow("lower e") << "e" << QByteArray::fromHex("E000") << "E0";
    QTest::newRow("00") << "00" << QByteArray::fromHex("0000") << "00";
    QTest::newRow("FF") << "FF" << QByteArray::fromHex("FF00") << "FF";
    QTest::newRow("empty") << "" << QByteArray::fromHex("FFFF") << "";
}

void TestEncoder::reportCodeBytes()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, bytes);
    QCOMPARE(NormalizeReportCode(code).size(), code.isEmpty() ? 0 : 2);
    Rows codes = ReportCodes();
    codes[20]["CODE"] = code;
    const QByteArray image = Encode(Parameters(), codes);
    // Row index 20 is the 21st code, whose slot starts at 24 + 2 × 20 = 64.
    QCOMPARE(image.mid(24 + 2 * 20, 2).toHex(' '), bytes.toHex(' '));
    Rows decoded = ReportCodes();
    // Preset to 99 so that an empty decoded code proves the decoder cleared it; the description
    // column must survive the decode.
    decoded[20]["CODE"] = QStringLiteral("99");
    Row parameters = Parameters();
    QVERIFY(DecodeEncoder(image, parameters, decoded));
    QTEST(decoded[20].value("CODE").toString(), "decoded");
    QCOMPARE(decoded[20].value("DESCRIPTION").toString(), ReportEventTexts().at(20));
}

void TestEncoder::reportCodesInSerialOrder()
{
    Rows codes = ReportCodes();
    for (int n = 0; n < kReportCodeCount; ++n)
        codes[n]["CODE"] = QStringLiteral("%1").arg(n + 0x10, 2, 16, QLatin1Char('0')).toUpper();
    QByteArray image = Encode(Parameters(), codes);
    for (int n = 0; n < kReportCodeCount; ++n) {
        QCOMPARE(quint8(image[24 + 2 * n]), quint8(n + 0x10));
        // The second byte of a programmed code's slot is 00.
        QCOMPARE(quint8(image[25 + 2 * n]), quint8(0));
    }
    // Missing rows are sent empty; rows past the 41st are ignored.
    const QByteArray few = Encode(Parameters(), codes.mid(0, 40));
    QCOMPARE(few.mid(104, 2), QByteArray(2, char(0xFF)));
    // A 42nd row, a copy of the first, leaves the image unchanged.
    QCOMPARE(Encode(Parameters(), codes + codes.mid(0, 1)), image);
    // Bytes 106 to 109 are ignored when received.
    image.replace(106, 4, QByteArray(4, char(0x5A)));
    Rows decoded = ReportCodes();
    Row parameters = Parameters();
    QVERIFY(DecodeEncoder(image, parameters, decoded));
    // The codes hold the same serials and descriptions as ReportCodes(), so equality shows every
    // CODE read back at its serial despite the 5A bytes.
    QCOMPARE(decoded, codes);
}

void TestEncoder::testCodes_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("decodedA");
    QTest::addColumn<int>("decodedB");
    // Each code takes three bytes, one decimal digit per byte, hundreds first: 7 is 00 00 07 and
    // 602 is 06 00 02. Codes given as text, even with a leading space, encode the same way.
    QTest::newRow("7 and 602") << QVariant(7) << QVariant(602) << QByteArray::fromHex("000007060002") << 7 << 602;
    QTest::newRow("0 and 999") << QVariant(0) << QVariant(999) << QByteArray::fromHex("000000090909") << 0 << 999;
    QTest::newRow("texts") << QVariant("45") << QVariant(" 100") << QByteArray::fromHex("000405010000") << 45 << 100;
}

void TestEncoder::testCodes()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QByteArray, bytes);
    Row parameters = Parameters();
    parameters["TEST_CODE_CONTACT_ID_A"] = a;
    parameters["TEST_CODE_CONTACT_ID_B"] = b;
    QByteArray image;
    QVERIFY(EncodeTestCodes(parameters, image));
    QCOMPARE(image.toHex(' '), bytes.toHex(' '));
    Row decoded = Parameters();
    QVERIFY(DecodeTestCodes(image, decoded));
    QTEST(decoded.value("TEST_CODE_CONTACT_ID_A").toInt(), "decodedA");
    QTEST(decoded.value("TEST_CODE_CONTACT_ID_B").toInt(), "decodedB");
}

void TestEncoder::invalidTestCodesAreRefused_data()
{
    QTest::addColumn<QVariant>("code");
    // Only whole numbers 0 to 999 pass; anything else, including no value at all, is refused.
    QTest::newRow("1000") << QVariant(1000);
    QTest::newRow("negative") << QVariant(-1);
    QTest::newRow("empty text") << QVariant(QString());
    QTest::newRow("null") << QVariant();
    QTest::newRow("letters") << QVariant("12a");
}

void TestEncoder::invalidTestCodesAreRefused()
{
    QFETCH(QVariant, code);
    Row parameters = Parameters();
    parameters["TEST_CODE_CONTACT_ID_B"] = code;
    QByteArray image("untouched");
    QVERIFY(!TestCodeValid(code));
    QVERIFY(!EncodeTestCodes(parameters, image));
    // A refused encode leaves the output as it was.
    QCOMPARE(image, QByteArray("untouched"));
}

void TestEncoder::shortImagesAreRefused()
{
    Row parameters = Parameters();
    Rows codes = ReportCodes();
    const Row before = parameters;
    const Rows codesBefore = codes;
    // An image one byte short, or five test-code bytes instead of six, is refused and leaves both
    // row sets unchanged.
    QVERIFY(!DecodeEncoder(QByteArray(kEncoderImageSize - 1, 0x01), parameters, codes));
    QVERIFY(!DecodeTestCodes(QByteArray(5, 0x01), parameters));
    QCOMPARE(parameters, before);
    QCOMPARE(codes, codesBefore);
    // Digits above 9 make 1000 or more and are replaced by 602; smaller runs are read as written.
    QVERIFY(DecodeTestCodes(QByteArray::fromHex("FFFFFF00000C"), parameters));
    // Read as hundreds, tens and units, FF FF FF gives 255·100 + 255·10 + 255 = 28305, over 999,
    // so A becomes 602. 00 00 0C gives 0 + 0 + 12 = 12, which is kept.
    QCOMPARE(parameters.value("TEST_CODE_CONTACT_ID_A").toInt(), 602);
    QCOMPARE(parameters.value("TEST_CODE_CONTACT_ID_B").toInt(), 12);
}

QTEST_GUILESS_MAIN(TestEncoder)
#include "tst_encoder.moc"
