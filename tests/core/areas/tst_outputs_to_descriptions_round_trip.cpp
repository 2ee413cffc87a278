// A richly programmed customer through the outputs, phones, encoder and zone-description areas:
// encode every area, decode the images into a fresh customer, and get the same rows and bytes.

#include <QTest>

#include "core/areas/encoder.h"
#include "core/programming/panel_text.h"
#include "core/areas/pgm.h"
#include "core/areas/phones.h"
#include "core/areas/zone_descriptions.h"

using namespace delvo;

namespace {

// The order matters: index k picks the table in FreshCustomer, EncodeAll and DecodeAll alike, and
// index 1 numbers its zones from 17.
const QStringList kZoneTables = {QStringLiteral("Zones"), QStringLiteral("Expansion1"), QStringLiteral("ZonesLumen")};

// The customer as a new one starts.
TableSet FreshCustomer()
{
    // Starts with every output at entry 0 of the type list and entry 1 of the output list, with a
    // reason number and interval of 0.
    TableSet tables;
    for (int n = 1; n <= kPgmOutputCount; ++n)
        tables["PGM"].append(Row{{"NUMBER", n}, {"TYPE", PgmTypeTexts().at(0)}, {"OUTPUT", PgmOutputTexts().at(1)},
                                 {"REASON", PgmReasonTexts().at(0)}, {"REASON_NUMBER", 0}, {"INTERVAL", 0}});
    Row phones;
    for (const PhoneSlot &slot : PhoneSlots()) {
        phones.insert(slot.numberColumn, QString());
        phones.insert(slot.slowColumn, false);
    }
    tables["Phones"] = {phones};
    Row parameters{{"CENTRAL_STATIONS", 1}, {"ATTEMPTS", 10}, {"FORMAT_A", ReportFormatTexts().at(0)},
                   {"FORMAT_B", ReportFormatTexts().at(0)}, {"TEST_DAYS", 1}, {"PER_HOURS", 1},
                   {"TEST_TIME", QStringLiteral("00:05:00")}, {"DELAY_ARM", QStringLiteral("12:00")},
                   {"EARLY_DISARM", QStringLiteral("12:00")}, {"ENABLE_DELAY_ARM", false}, {"ENABLE_EARLY_DISARM", false},
                   {"TEST_CODE_CONTACT_ID_A", 602}, {"TEST_CODE_CONTACT_ID_B", 602}};
    for (const QString &column : CustomerCodeColumns())
        parameters.insert(column, QString());
    tables["EncoderParameters"] = {parameters};
    for (int serial = 1; serial <= kReportCodeCount; ++serial)
        tables["Encoder"].append(Row{{"SERIAL", serial}, {"DESCRIPTION", ReportEventTexts().at(serial - 1)}, {"CODE", QString()}});
    for (int k = 0; k < kZoneTables.size(); ++k)
        for (int z = 1; z <= kZoneDescriptionZones; ++z)
            tables[kZoneTables[k]].append(Row{{"ZONE_NUMBER", k == 1 ? z + 16 : z}, {"DESCRIPTION", QString()}, {"ON_OFF", true}});
    return tables;
}

// Every field these areas carry set to something other than its default.
TableSet RichCustomer()
{
    TableSet tables = FreshCustomer();
    // Indices into PgmTypeTexts, one for each output.
    const int types[kPgmOutputCount] = {11, 24, 38, 37, 27, 5, 41, 0, 10, 20, 33, 11};
    for (int n = 0; n < kPgmOutputCount; ++n) {
        Row &row = tables["PGM"][n];
        row["TYPE"] = PgmTypeTexts().at(types[n]);
        row["OUTPUT"] = PgmOutputTexts().at(n % 2);
        row["REASON_NUMBER"] = 30 + n * 6;
        row["INTERVAL"] = n * 8;
        // Runs after the fields are set, so the expected row already has whatever these rules
        // change and can match what decoding gives back.
        ApplyPgmRules(row, 32);
        ApplyPgmTimeRules(row);
    }

    Row &phones = tables["Phones"][0];
    for (int k = 0; k < kPhoneSlotCount; ++k) {
        const PhoneSlot &slot = PhoneSlots().at(k);
        // Slots 1, 4, 7, ... are slow.
        const bool slow = k % 3 == 1;
        // For k = 2 this starts as "691236789,0", and digits are then added until the number
        // reaches PhoneMaxLength for that speed.
        QString number = QStringLiteral("69%1,0").arg(1234567 + 1111 * k);
        number += QStringLiteral("98765432109876").left(PhoneMaxLength(slow) - number.size());
        phones[slot.numberColumn] = number;
        phones[slot.slowColumn] = slow;
    }

    Row &parameters = tables["EncoderParameters"][0];
    parameters["CENTRAL_STATIONS"] = 2;
    parameters["ATTEMPTS"] = 99;
    parameters["FORMAT_A"] = ReportFormatTexts().at(7);
    parameters["FORMAT_B"] = ReportFormatTexts().at(4);
    parameters["TEST_DAYS"] = 7;
    parameters["PER_HOURS"] = 23;  // not sent back while test days are set
    parameters["TEST_TIME"] = QStringLiteral("23:59:00");
    parameters["CUSTOMER_CODE_A1"] = QStringLiteral("1A2F");
    parameters["CUSTOMER_CODE_A2"] = QStringLiteral("0000");
    parameters["CUSTOMER_CODE_B1"] = QString();
    parameters["CUSTOMER_CODE_B2"] = QStringLiteral("FFFF");
    parameters["TEST_CODE_CONTACT_ID_A"] = 7;
    parameters["TEST_CODE_CONTACT_ID_B"] = 999;
    for (int n = 0; n < kReportCodeCount; ++n)
        tables["Encoder"][n]["CODE"] = n % 5 == 4 ? QString() : QStringLiteral("%1").arg(n * 6, 2, 16, QLatin1Char('0')).toUpper();

    // Free texts the panel gives back as they are: 16 characters, no Latin look-alikes.
    const QString greek = PanelToText(QByteArray::fromHex("0001030405060702F2F6"));
    for (int k = 0; k < kZoneTables.size(); ++k) {
        Rows &zones = tables[kZoneTables[k]];
        for (int z = 0; z < kZoneDescriptionZones; ++z) {
            // One zone in three, shifted by table, gets a preset. The others get free text, for
            // example z = 5 and k = 1 give greek.mid(1, 4) + " 15 DR", padded to 16.
            if ((z + k) % 3 == 0)
                zones[z]["DESCRIPTION"] = ZoneDescriptionPresets().at((z * 5 + k) % kZoneDescriptionPresetCount);
            else
                zones[z]["DESCRIPTION"] = QString(greek.mid(z % 4, 4) + QStringLiteral(" %1 DR").arg(z + 10 * k)).leftJustified(16);
        }
    }
    return tables;
}

// One encoded image per area, plus one description image per zone table. The defaulted == compares
// all of them at once.
struct Images {
    QByteArray pgm, phones, encoder, testCodes;
    QList<QByteArray> descriptions;
    bool operator==(const Images &) const = default;
};

// Encoder failures are only logged, so a bad image still reaches the comparisons that catch it.
Images EncodeAll(const TableSet &tables)
{
    Images images;
    images.pgm = EncodePgm(tables["PGM"]);
    images.phones = EncodePhones(tables["Phones"][0]);
    const bool encoded = EncodeEncoder(tables["EncoderParameters"][0], tables["Encoder"], images.encoder);
    const bool testCodes = EncodeTestCodes(tables["EncoderParameters"][0], images.testCodes);
    if (!encoded || !testCodes)
        qWarning("encoder image failed");
    for (const QString &table : kZoneTables)
        images.descriptions.append(EncodeZoneDescriptions(tables[table]));
    return images;
}

// Each decoder runs before its result is combined with ok, so every area is decoded even after an
// earlier failure, and the result is true only if all succeeded.
bool DecodeAll(const Images &images, TableSet &tables)
{
    bool ok = DecodePgm(images.pgm, kPgmOutputCount, tables["PGM"]);
    ok = DecodePhones(images.phones, tables["Phones"][0]) && ok;
    ok = DecodeEncoder(images.encoder, tables["EncoderParameters"][0], tables["Encoder"]) && ok;
    ok = DecodeTestCodes(images.testCodes, tables["EncoderParameters"][0]) && ok;
    for (int k = 0; k < kZoneTables.size(); ++k)
        ok = DecodeZoneDescriptions(images.descriptions[k], tables[kZoneTables[k]]) && ok;
    return ok;
}

}  // namespace

class TestOutputsToDescriptionsRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void richCustomer();
    void freshCustomer();
};

void TestOutputsToDescriptionsRoundTrip::richCustomer()
{
    const TableSet rich = RichCustomer();
    const Images images = EncodeAll(rich);
    // Decoding into a fresh customer leaves any field that the images do not carry at its default,
    // where the comparison will see it.
    TableSet decoded = FreshCustomer();
    QVERIFY(DecodeAll(images, decoded));

    TableSet expected = rich;
    // The rich customer's test days are 7, so the decoded PER_HOURS stays at the fresh value.
    expected["EncoderParameters"][0]["PER_HOURS"] = FreshCustomer()["EncoderParameters"][0]["PER_HOURS"];
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const Rows &rows = decoded[it.key()];
        QCOMPARE(rows.size(), it.value().size());
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(rows[i] == it.value()[i], qPrintable(QStringLiteral("%1 row %2").arg(it.key()).arg(i + 1)));
    }
    // PER_HOURS is sent but taken back only while the test days are 0: the fresh value goes out.
    Images expectedImages = images;
    // Byte 5 of the encoder image holds PER_HOURS.
    expectedImages.encoder[5] = char(FreshCustomer()["EncoderParameters"][0]["PER_HOURS"].toInt());
    QVERIFY(EncodeAll(decoded) == expectedImages);
    // The rich customer really differs from a fresh one in every area.
    const Images fresh = EncodeAll(FreshCustomer());
    // Guards against a round trip that would pass only because the rich and fresh images were the
    // same.
    QVERIFY(fresh.pgm != images.pgm && fresh.phones != images.phones && fresh.encoder != images.encoder);
    QVERIFY(fresh.testCodes != images.testCodes && fresh.descriptions != images.descriptions);
}

void TestOutputsToDescriptionsRoundTrip::freshCustomer()
{
    // The reverse case: fresh images decoded over rich rows must overwrite every carried field.
    // The fresh test days are 1, so the rich PER_HOURS of 23 stays and reappears in byte 5.
    const Images images = EncodeAll(FreshCustomer());
    TableSet decoded = RichCustomer();
    QVERIFY(DecodeAll(images, decoded));
    Images expectedImages = images;
    expectedImages.encoder[5] = char(RichCustomer()["EncoderParameters"][0]["PER_HOURS"].toInt());
    QVERIFY(EncodeAll(decoded) == expectedImages);
}

QTEST_GUILESS_MAIN(TestOutputsToDescriptionsRoundTrip)
#include "tst_outputs_to_descriptions_round_trip.moc"
