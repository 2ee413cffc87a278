/*
 * Checks the outputs codec, where each output is three bytes: a type byte whose top bit marks
 * +12V, a reason number, and an interval. Rows are maps keyed by column names. The encode and
 * decode cases fix the exact bytes, how numbers are clamped to a byte, and which fields a decode
 * keeps. The rule cases say which numbers the grid flags or holds. The layout cases cover all
 * outputs in order, the two-output decode of a small panel, and refusal of an image too short for
 * the outputs asked.
 */
#include <QTest>

#include "core/areas/pgm.h"

using namespace delvo;

namespace {

const QString kPlus12 = QStringLiteral("+12V");
const QString kZeroV = QStringLiteral("0V");

// Builds one output row with REASON left empty, so a test can see whether decoding or the rules
// fill the label.
Row PgmRow(int number, const QString &type, const QString &output, int reasonNumber, int interval)
{
    return Row{{"NUMBER", number}, {"TYPE", type}, {"OUTPUT", output}, {"REASON", QString()},
               {"REASON_NUMBER", reasonNumber}, {"INTERVAL", interval}};
}

// The baseline: every output at type 0 and 0V with zero numbers. It encodes to all-zero bytes, so
// a test that changes only row 0 can expect zeros after byte 3.
Rows TwelveOutputs()
{
    Rows rows;
    for (int n = 1; n <= kPgmOutputCount; ++n)
        rows.append(PgmRow(n, PgmTypeTexts().at(0), kZeroV, 0, 0));
    return rows;
}

// Reason(-1) gives the empty label, which is what a type with no reason, such as 37, carries.
QString Type(int value) { return PgmTypeTexts().at(value); }
QString Reason(int index) { return index < 0 ? QString() : PgmReasonTexts().at(index); }

}  // namespace

class TestPgm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typeListIsNumbered();
    void encodeOutput_data();
    void encodeOutput();
    void decodeOutput_data();
    void decodeOutput();
    void outsideRules_data();
    void outsideRules();
    void parameterRules_data();
    void parameterRules();
    void timeRules_data();
    void timeRules();
    void imageLayout();
    void smallPanelDecodesTwoOutputs();
    void shortImageIsRefused();
};

void TestPgm::typeListIsNumbered()
{
    QCOMPARE(PgmTypeTexts().size(), kPgmTypeCount);
    // The text at index i starts with "i. ", so a type's list position and its number agree.
    for (int i = 0; i < PgmTypeTexts().size(); ++i)
        QVERIFY2(PgmTypeTexts().at(i).startsWith(QString::number(i) + QStringLiteral(". ")), qPrintable(PgmTypeTexts().at(i)));
    QCOMPARE(PgmReasonTexts().size(), 4);
    QCOMPARE(PgmOutputTexts(), QStringList({kPlus12, kZeroV}));
}

void TestPgm::encodeOutput_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("reasonNumber");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QByteArray>("bytes");
    // Byte 0 is the type number plus 0x80 for +12V: type 11 at +12V gives 0x0B | 0x80 = 0x8B,
    // followed by number 5 and interval 0.
    QTest::newRow("type 11 +12V zone 5") << Type(11) << kPlus12 << 5 << 0 << QByteArray::fromHex("8B0500");
    QTest::newRow("type 0 at 0V") << Type(0) << kZeroV << 0 << 0 << QByteArray::fromHex("000000");
    QTest::newRow("type 41 +12V") << Type(41) << kPlus12 << 2 << 99 << QByteArray::fromHex("A90263");
    QTest::newRow("type 38 0V") << Type(38) << kZeroV << 8 << 0 << QByteArray::fromHex("260800");
    // A type text not in the list goes out as type 0 but keeps the +12V bit. The level text is
    // matched exactly, so "+12v" counts as 0V.
    QTest::newRow("unknown type sent as 0") << QStringLiteral("99. ?") << kPlus12 << 1 << 3 << QByteArray::fromHex("800103");
    QTest::newRow("rest level compared exactly") << Type(1) << QStringLiteral("+12v") << 0 << 0 << QByteArray::fromHex("010000");
    // Numbers are held to 0..255, not wrapped: 300 becomes 0xFF and -4 becomes 0x00.
    QTest::newRow("number held to a byte") << Type(24) << kZeroV << 300 << -4 << QByteArray::fromHex("18FF00");
}

void TestPgm::encodeOutput()
{
    QFETCH(QString, type);
    QFETCH(QString, output);
    QFETCH(int, reasonNumber);
    QFETCH(int, interval);
    QFETCH(QByteArray, bytes);
    Rows rows = TwelveOutputs();
    rows[0] = PgmRow(1, type, output, reasonNumber, interval);
    const QByteArray image = EncodePgm(rows);
    QCOMPARE(image.size(), kPgmImageSize);
    QCOMPARE(image.left(3).toHex(' '), bytes.toHex(' '));
    QCOMPARE(image.mid(3), QByteArray(kPgmImageSize - 3, 0));
}

void TestPgm::decodeOutput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("reasonNumber");
    QTest::addColumn<int>("interval");
    // On decode the label follows the type: 11 gives the zone label, 24 the code label, 38 the
    // keypad label, 37 none, and 10, 27, 0 and 41 the partition label.
    QTest::newRow("8B 05 00") << QByteArray::fromHex("8B0500") << Type(11) << kPlus12 << Reason(1) << 5 << 0;
    QTest::newRow("zone 20") << QByteArray::fromHex("0B1400") << Type(11) << kZeroV << Reason(1) << 20 << 0;
    // The panel's numbers are kept even where the grid's rules would change them: the label follows
    // the type, the number is what the panel holds.
    QTest::newRow("code 98 kept") << QByteArray::fromHex("186207") << Type(24) << kZeroV << Reason(2) << 98 << 7;
    QTest::newRow("type 37 number 9 kept") << QByteArray::fromHex("A50909") << Type(37) << kPlus12 << Reason(-1) << 9 << 9;
    QTest::newRow("type 38 number 0 kept") << QByteArray::fromHex("260005") << Type(38) << kZeroV << Reason(3) << 0 << 5;
    QTest::newRow("type 38 number 12 kept") << QByteArray::fromHex("260C00") << Type(38) << kZeroV << Reason(3) << 12 << 0;
    QTest::newRow("partition 3 kept") << QByteArray::fromHex("0A0300") << Type(10) << kZeroV << Reason(0) << 3 << 0;
    QTest::newRow("type 27 keeps time") << QByteArray::fromHex("1B0105") << Type(27) << kZeroV << Reason(0) << 1 << 5;
    QTest::newRow("type 24 keeps time 0") << QByteArray::fromHex("180100") << Type(24) << kZeroV << Reason(2) << 1 << 0;
    // Type 42 has no text: the stored type and its label stay, the numbers are the panel's.
    QTest::newRow("type 42 keeps text") << QByteArray::fromHex("AA6302") << Type(4) << kPlus12 << QStringLiteral("OLD") << 99 << 2;
    // 0xFF masks to type 127, which is beyond the list like 42. The stored type and the OLD label
    // therefore remain, while both numbers are taken as 255 and the top bit still gives +12V.
    QTest::newRow("type 127") << QByteArray::fromHex("FFFFFF") << Type(4) << kPlus12 << QStringLiteral("OLD") << 255 << 255;
}

void TestPgm::decodeOutput()
{
    QFETCH(QByteArray, bytes);
    Rows rows = TwelveOutputs();
    // Row 0 starts as type 4 at 0V with label OLD, so each case shows which fields the decode
    // overwrote and which it kept.
    rows[0] = PgmRow(1, Type(4), kZeroV, 1, 1);
    rows[0]["REASON"] = QStringLiteral("OLD");
    // Three zero bytes pad the image to the six bytes that two outputs need.
    QVERIFY(DecodePgm(bytes + QByteArray(3, 0), 2, rows));
    QTEST(rows[0].value("TYPE").toString(), "type");
    QTEST(rows[0].value("OUTPUT").toString(), "output");
    QTEST(rows[0].value("REASON").toString(), "reason");
    QTEST(rows[0].value("REASON_NUMBER").toInt(), "reasonNumber");
    QTEST(rows[0].value("INTERVAL").toInt(), "interval");
    QCOMPARE(rows[0].value("NUMBER").toInt(), 1);
    // Sent back unedited, the output is the bytes it came as (a type with no text aside).
    if (quint8(bytes[0] & 0x7F) < kPgmTypeCount)
        QCOMPARE(EncodePgm(rows).left(3).toHex(' '), bytes.toHex(' '));
}

// What the grid marks as a value the rules would change.
void TestPgm::outsideRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("zoneLimit");
    QTest::addColumn<bool>("parameterOutside");
    QTest::addColumn<bool>("timeOutside");
    // Zone 20 fits a limit of 32 but not 16. Keypad 0 is outside for type 38, time 3 is outside
    // because type 38 takes time 0, and type 24 flags time 0. Type 0 flags neither partition 2 nor
    // time 99.
    QTest::newRow("zone 20 Kestra32") << 11 << 20 << 0 << 32 << false << false;
    QTest::newRow("zone 20 Kestra16") << 11 << 20 << 0 << 16 << true << false;
    QTest::newRow("type 38 keypad 0") << 38 << 0 << 0 << 32 << true << false;
    QTest::newRow("type 38 time 3") << 38 << 4 << 3 << 32 << false << true;
    QTest::newRow("type 24 time 0") << 24 << 97 << 0 << 32 << false << true;
    QTest::newRow("type 0 partition 2 time 99") << 0 << 2 << 99 << 16 << false << false;
}

void TestPgm::outsideRules()
{
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(int, interval);
    QFETCH(int, zoneLimit);
    const Row row = PgmRow(1, Type(type), kZeroV, number, interval);
    QTEST(PgmParameterOutsideRules(row, zoneLimit), "parameterOutside");
    QTEST(PgmTimeOutsideRules(row), "timeOutside");
}

void TestPgm::parameterRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("zoneLimit");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("held");
    // The numbers are held per type: type 37 goes to 0, type 38 into 1..8, type 11 into
    // 0..zoneLimit (so 33 becomes 32), type 24 to at most 97, partition types to at most 2, and a
    // negative number to 0.
    QTest::newRow("37 always 0") << 37 << 5 << 32 << Reason(-1) << 0;
    QTest::newRow("38 from 0") << 38 << 0 << 32 << Reason(3) << 1;
    QTest::newRow("38 from 12") << 38 << 12 << 32 << Reason(3) << 8;
    QTest::newRow("38 keeps 4") << 38 << 4 << 16 << Reason(3) << 4;
    QTest::newRow("11 zone 20 Kestra32") << 11 << 20 << 32 << Reason(1) << 20;
    QTest::newRow("11 zone 20 Kestra16") << 11 << 20 << 16 << Reason(1) << 16;
    QTest::newRow("11 zone 33 Kestra32") << 11 << 33 << 32 << Reason(1) << 32;
    QTest::newRow("24 code 97") << 24 << 97 << 16 << Reason(2) << 97;
    QTest::newRow("24 code 99") << 24 << 99 << 16 << Reason(2) << 97;
    QTest::newRow("0 partition 2") << 0 << 2 << 32 << Reason(0) << 2;
    QTest::newRow("41 partition 9") << 41 << 9 << 32 << Reason(0) << 2;
    QTest::newRow("negative held to 0") << 11 << -3 << 32 << Reason(1) << 0;
}

void TestPgm::parameterRules()
{
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(int, zoneLimit);
    Row row = PgmRow(1, Type(type), kZeroV, number, 7);
    // ApplyPgmRules also sets the label from the type, and the interval of 7 must come through
    // untouched.
    ApplyPgmRules(row, zoneLimit);
    QTEST(row.value("REASON").toString(), "reason");
    QTEST(row.value("REASON_NUMBER").toInt(), "held");
    QCOMPARE(row.value("INTERVAL").toInt(), 7);
}

void TestPgm::timeRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("result");
    // These types need a time of at least 1, so 0 is raised to 1 while 4 stays. Types 27, 38 and
    // 11 are set to 0, and type 0 keeps any time.
    for (int type : {5, 14, 15, 16, 20, 21, 23, 24}) {
        QTest::addRow("type %d time 0", type) << type << 0 << 1;
        QTest::addRow("type %d time 4", type) << type << 4 << 4;
    }
    QTest::newRow("type 27 time 9") << 27 << 9 << 0;
    QTest::newRow("type 38 time 1") << 38 << 1 << 0;
    QTest::newRow("type 11 time 0") << 11 << 0 << 0;
    QTest::newRow("type 0 time 50") << 0 << 50 << 50;
}

void TestPgm::timeRules()
{
    QFETCH(int, type);
    QFETCH(int, interval);
    Row row = PgmRow(1, Type(type), kZeroV, 1, interval);
    ApplyPgmTimeRules(row);
    QTEST(row.value("INTERVAL").toInt(), "result");
    QCOMPARE(row.value("REASON_NUMBER").toInt(), 1);
}

void TestPgm::imageLayout()
{
    Rows rows = TwelveOutputs();
    for (int n = 0; n < kPgmOutputCount; ++n)
        rows[n] = PgmRow(n + 1, Type(n + 1), n % 2 ? kPlus12 : kZeroV, n % 3, n + 10);
    const QByteArray image = EncodePgm(rows);
    for (int n = 0; n < kPgmOutputCount; ++n) {
        QCOMPARE(quint8(image[3 * n]), quint8((n + 1) | (n % 2 ? 0x80 : 0)));
        QCOMPARE(quint8(image[3 * n + 1]), quint8(n % 3));
        QCOMPARE(quint8(image[3 * n + 2]), quint8(n + 10));
    }
    Rows decoded = TwelveOutputs();
    QVERIFY(DecodePgm(image, kPgmOutputCount, decoded));
    for (int n = 0; n < kPgmOutputCount; ++n) {
        QCOMPARE(decoded[n].value("TYPE").toString(), Type(n + 1));
        QCOMPARE(decoded[n].value("OUTPUT").toString(), rows[n].value("OUTPUT").toString());
        QCOMPARE(decoded[n].value("INTERVAL").toInt(), n + 10);
    }
}

void TestPgm::smallPanelDecodesTwoOutputs()
{
    // The flag selects the larger panel: false gives 2 outputs with a 16-zone limit, true gives 12
    // outputs with a 32-zone limit.
    QCOMPARE(PgmOutputCountFor(false), 2);
    QCOMPARE(PgmOutputCountFor(true), 12);
    QCOMPARE(PgmZoneLimitFor(false), 16);
    QCOMPARE(PgmZoneLimitFor(true), 32);
    Rows rows = TwelveOutputs();
    const Rows before = rows;
    // Every byte 0x81 reads as type 1 at +12V, but with a count of 2 only rows 0 and 1 change.
    QVERIFY(DecodePgm(QByteArray(kPgmImageSize, char(0x81)), 2, rows));
    QCOMPARE(rows[1].value("TYPE").toString(), Type(1));
    QCOMPARE(rows[1].value("OUTPUT").toString(), kPlus12);
    QCOMPARE(rows.mid(2), before.mid(2));
}

void TestPgm::shortImageIsRefused()
{
    Rows rows = TwelveOutputs();
    const Rows before = rows;
    // A decode needs three bytes per output asked for: 5 bytes fall short of 6 for two outputs,
    // and 35 fall short of 36 for twelve. A refused decode changes no row.
    QVERIFY(!DecodePgm(QByteArray(5, char(0x8B)), 2, rows));
    QVERIFY(!DecodePgm(QByteArray(35, char(0x8B)), 12, rows));
    QCOMPARE(rows, before);
    QVERIFY(DecodePgm(QByteArray(6, char(0x01)), 2, rows));
    Rows few = rows.mid(0, 1);  // fewer rows than outputs: only the rows there are change
    // The image is full size while only one row is present, so decode writes type 2 into that row
    // and appends none.
    QVERIFY(DecodePgm(QByteArray(kPgmImageSize, char(0x02)), 12, few));
    QCOMPARE(few.size(), 1);
    QCOMPARE(few[0].value("TYPE").toString(), Type(2));
}

QTEST_GUILESS_MAIN(TestPgm)
#include "tst_pgm.moc"
