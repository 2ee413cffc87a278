// The zones and zone-descriptions areas against the simulated panel over a pseudo-terminal, per
// model and zone group: the rows a hand-written panel image gives, the exact bytes a Send leaves,
// a Get whose later request fails changing nothing, and the requests each group travels in.

#include <QSet>
#include <QTest>

#include "core/areas/registry.h"
#include "core/areas/zone_descriptions.h"
#include "core/areas/zones.h"
#include "core/base/text.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// 16 bytes, each the same, as hex.
QByteArray sixteen(const char *hexByte)
{
    return QByteArray(hexByte).repeated(16);
}

// The 64 zone-data bytes from their four runs (type byte, options, partitions, entry time), hex.
QByteArray zoneData(const QByteArray &kinds, const QByteArray &options, const QByteArray &parts, const QByteArray &delays)
{
    const QByteArray image = QByteArray::fromHex(kinds + options + parts + delays);
    Q_ASSERT(image.size() == 64);
    return image;
}

// The 32 alarm-code bytes: FF FF for every zone but those given ("zone -> code byte").
QByteArray alarmCodes(const QMap<int, int> &codes)
{
    QByteArray image = QByteArray::fromHex(sixteen("FFFF"));
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        image[2 * (it.key() - 1)] = char(it.value());
        image[2 * (it.key() - 1) + 1] = 0;
    }
    return image;
}

// The 288 description bytes: 16 spaces, zone z's text (panel bytes, hex, padded with spaces) at
// 16 + 16(z - 1), zone z's preset number at 272 + (z - 1).
QByteArray descriptions(const QMap<int, QByteArray> &texts, const QMap<int, int> &presets)
{
    QByteArray image(288, ' ');
    image.replace(272, 16, QByteArray(16, '\0'));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        image.replace(16 + 16 * (it.key() - 1), 16, QByteArray::fromHex(it.value()).leftJustified(16, ' '));
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        image[272 + it.key() - 1] = char(it.value());
    return image;
}

Row zone(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    Row row;
    for (const auto &[column, value] : values)
        row.insert(QLatin1String(column), value);
    return row;
}

// Rows 1 to n: the given rows by zone number, empty (nothing compared) elsewhere.
Rows zones(const QMap<int, Row> &byZone)
{
    Rows rows(byZone.lastKey());
    for (auto it = byZone.cbegin(); it != byZone.cend(); ++it)
        rows[it.key() - 1] = it.value();
    return rows;
}

void setCell(TableSet &rows, const char *table, int zoneNumber, const char *column, const QVariant &value)
{
    rows[QLatin1String(table)][zoneNumber - 1].insert(QLatin1String(column), value);
}

const QString kPerimeter = u("2. ΠΕΡΙΜΕΤΡΙΚΗ ΖΩΝΗ");
const QString kAtRest = u("ΣΤΗΝ ΗΡΕΜΙΑ ΤΗΣ ΕΙΣΟΔΟΥ");
const QString kChannel1 = u("1ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ");

// The panel's own zones (areas 0x03 and 0x0A, follower bytes 0 and 1): zone 1 perimeter EOL on
// partition 1 with entry time 10 and code 01, a follower; zone 2 type 3 DEOL with bell, both
// channels, restore at the end of the alarm, group bypass, partition 2, 99 s, code 10; zone 3 not
// affecting arming, no options, both partitions, code 05, a follower; zone 4 fire DZONE out of use
// with bell, 30 s; zone 5 type 1 NC out of use, channel 2; zone 6 key switch; zone 7 a type
// nibble 0 (no type); zone 8 type 8; zones 9 to 16 perimeter EOL.
const QByteArray kPanelData = zoneData("52 63 E3 37 01 49 40 58" + sixteen("52").left(16),
                                       "48 F4 00 20 88 48 48 48" + sixteen("48").left(16),
                                       "01 02 03 01 00 01 01 01" + sixteen("01").left(16),
                                       "0A 63 00 1E 00 00 00 00" + sixteen("00").left(16));
const QByteArray kPanelCodes = alarmCodes({{1, 1}, {2, 10}, {3, 5}});
const QByteArray kPanelFollowers = QByteArray::fromHex("FAFF");

Rows panelRows()
{
    return zones({
        {1, zone({{"TYPE", kPerimeter}, {"TERMINATION", "EOL"}, {"ON_OFF", true}, {"AFFECT_ARMING", true},
                  {"RESTORE", kAtRest}, {"DIALLER", kChannel1}, {"BELL", false}, {"GROUP_BYPASS", false},
                  {"PART1", true}, {"PART2", false}, {"DELAY", 10}, {"CODE", "01"}, {"FOLLOWING", true}})},
        {2, zone({{"TYPE", u("3. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΕΣΩΤΕΡΙΚΟΣ")}, {"TERMINATION", "DEOL"}, {"ON_OFF", true},
                  {"AFFECT_ARMING", true}, {"RESTORE", u("ΣΤΗ ΛΗΞΗ ΤΟΥ ΣΥΝΑΓΕΡΜΟΥ")}, {"BELL", true},
                  {"GROUP_BYPASS", true}, {"DIALLER", u("1ο + 2ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")}, {"PART1", false},
                  {"PART2", true}, {"DELAY", 99}, {"CODE", "10"}, {"FOLLOWING", false}})},
        {3, zone({{"AFFECT_ARMING", false}, {"RESTORE", u("ΧΩΡΙΣ ΕΠΑΝΑΦΟΡΑ")}, {"DIALLER", u("ΧΩΡΙΣ ΔΙΕΓΕΡΣΗ ΤΗΛΕΦΩΝΗΤΗ")},
                  {"PART1", true}, {"PART2", true}, {"CODE", "05"}, {"FOLLOWING", true}})},
        {4, zone({{"TYPE", u("7. ΠΥΡΑΝΙΧΝΕΥΣΗ")}, {"TERMINATION", "DZONE"}, {"ON_OFF", false}, {"BELL", true},
                  {"DELAY", 30}, {"CODE", ""}})},
        {5, zone({{"TYPE", u("1. ΕΣΩΤΕΡΙΚΗ ΖΩΝΗ")}, {"TERMINATION", "NC"}, {"ON_OFF", false},
                  {"DIALLER", u("2ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")}, {"PART1", false}, {"PART2", false}})},
        {6, zone({{"TYPE", u("9. ΕΙΣΟΔΟΣ ΚΛΕΙΔΑΡΙΑΣ - ΤΗΛΕΧΕΙΡΙΣΜΟΥ")}})},
        {7, zone({{"TYPE", ""}, {"TERMINATION", "NC"}, {"ON_OFF", true}})},
        {8, zone({{"TYPE", u("8. ΒΟΗΘΗΤΙΚΗ ΖΩΝΗ (ΣΙΩΠΗΡΗ)")}})},
        {16, zone({{"TYPE", kPerimeter}, {"TERMINATION", "EOL"}, {"FOLLOWING", false}})},
    });
}

// The zone expansion (memory 0x0100, 0x0EC0, follower bytes 2 and 3): zones 1 to 8 of types 1 to 9
// with each termination, zone 8 (type 9) out of use and a follower, zone 9 a follower.
const QByteArray kExpansionData = zoneData("51 62 73 44 55 66 48 19 52 51 52 51 52 51 52 51",
                                           "60 A8" + sixteen("48").left(28), sixteen("03"), "05" + sixteen("00").left(30));
const QByteArray kExpansionCodes = alarmCodes({{2, 3}});
const QByteArray kExpansionFollowers = QByteArray::fromHex("7FFE");

Rows expansionRows()
{
    return zones({
        {1, zone({{"TYPE", u("1. ΕΣΩΤΕΡΙΚΗ ΖΩΝΗ")}, {"TERMINATION", "EOL"}, {"RESTORE", u("ΧΩΡΙΣ ΕΠΑΝΑΦΟΡΑ")},
                  {"DIALLER", kChannel1}, {"BELL", true}, {"PART1", true}, {"PART2", true}, {"DELAY", 5},
                  {"CODE", ""}, {"FOLLOWING", false}})},
        {2, zone({{"TERMINATION", "DEOL"}, {"RESTORE", kAtRest}, {"DIALLER", u("2ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")}, {"CODE", "03"}})},
        {3, zone({{"TYPE", u("3. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΕΣΩΤΕΡΙΚΟΣ")}, {"TERMINATION", "DZONE"}})},
        {8, zone({{"TYPE", u("9. ΕΙΣΟΔΟΣ ΚΛΕΙΔΑΡΙΑΣ - ΤΗΛΕΧΕΙΡΙΣΜΟΥ")}, {"ON_OFF", false}, {"FOLLOWING", true}})},
        {9, zone({{"TYPE", kPerimeter}, {"FOLLOWING", true}})},
        {10, zone({{"TYPE", u("1. ΕΣΩΤΕΡΙΚΗ ΖΩΝΗ")}, {"FOLLOWING", false}})},
    });
}

// The Lumen's zones (areas 0x03 and 0x0A, follower bytes 4 and 5): zone 1 a double zone with 20 s,
// zone 16 (wireless) code 09 and a follower.
const QByteArray kLumenData = zoneData("72" + sixteen("52").left(30), sixteen("48"), sixteen("01"), "14" + sixteen("00").left(30));
const QByteArray kLumenCodes = alarmCodes({{16, 9}});
const QByteArray kLumenFollowers = QByteArray::fromHex("FF7F");

Rows lumenRows()
{
    return zones({
        {1, zone({{"TERMINATION", "DZONE"}, {"DELAY", 20}, {"FOLLOWING", false}})},
        {9, zone({{"TERMINATION", "EOL"}})},
        {16, zone({{"CODE", "09"}, {"FOLLOWING", true}})},
    });
}

PanelBytes panelGroupBytes(const QByteArray &data, const QByteArray &codes, const QByteArray &followers, int k)
{
    PanelBytes bytes;
    bytes.areas.insert(0x03, data);
    bytes.areas.insert(0x0A, codes);
    bytes.memory.insert(0x0080 + 2 * k, followers);
    return bytes;
}

PanelBytes expansionBytes(const QByteArray &data, const QByteArray &codes, const QByteArray &followers)
{
    PanelBytes bytes;
    bytes.memory.insert(0x0100, data);
    bytes.memory.insert(0x0EC0, codes);
    bytes.memory.insert(0x0082, followers);
    return bytes;
}

// A copy of image with bytes replaced at offset.
QByteArray with(QByteArray image, int offset, const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    image.replace(offset, bytes.size(), bytes);
    return image;
}

// Descriptions: zone 1 the eight special Greek capitals, zone 2 preset 29, zone 3 Latin look-alikes
// with Θ and Σ, zone 4 Latin letters of which R has no Greek look-alike; every other zone blank.
const QByteArray kPanelDescriptions =
    descriptions({{1, "0001030405060702"}, {3, "4B4F595A494E4120F2F6"}, {4, "4741524147452052"}}, {{2, 29}});
const QByteArray kExpansionDescriptions = descriptions({{16, "5445034FF6"}}, {{1, 41}, {15, 1}});

Rows panelDescriptionRows()
{
    return zones({
        {1, zone({{"DESCRIPTION", u("ΓΔΛΞΠΦΨΩ        ")}})},
        {2, zone({{"DESCRIPTION", "29. W.C."}})},
        {3, zone({{"DESCRIPTION", u("ΚΟΥΖΙΝΑ ΘΣ      ")}})},
        {4, zone({{"DESCRIPTION", u("GΑRΑGΕ R        ")}})},  // Α and Ε Greek, G and R Latin
        {5, zone({{"DESCRIPTION", QString(16, QLatin1Char(' '))}})},
    });
}

// The request texts without their parentheses and trailer.
QStringList requestHeads(const sim::SimPanel &panel, int bytes)
{
    QStringList heads;
    for (const QString &request : PanelRequests(panel))
        heads.append(request.mid(1, 2 * bytes));
    return heads;
}

}  // namespace

class TestZonesTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zonesContract_data();
    void zonesContract();
    void descriptionsContract_data();
    void descriptionsContract();
    void requestsPerGroup_data();
    void requestsPerGroup();
    void shortReplyFailsTheGet();
};

void TestZonesTransfer::zonesContract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    AreaContractCase c;
    c.area = &ZonesArea();

    // Kestra16: no group named, the model's one group.
    c.part = QString();
    c.panelModel = Kestra16Model;
    c.panel = panelGroupBytes(kPanelData, kPanelCodes, kPanelFollowers, 0);
    c.expectedRows = {{"Zones", panelRows()}};
    c.edit = [](TableSet &rows) {
        setCell(rows, "Zones", 1, "TYPE", u("7. ΠΥΡΑΝΙΧΝΕΥΣΗ"));
        setCell(rows, "Zones", 2, "CODE", "");
        setCell(rows, "Zones", 5, "DELAY", 45);
        setCell(rows, "Zones", 16, "FOLLOWING", true);
    };
    c.expectedAfterEdit = panelGroupBytes(with(with(kPanelData, 0, "57"), 48 + 4, "2D"),
                                          with(kPanelCodes, 2, "FFFF"), QByteArray::fromHex("FA7F"), 0);
    c.failingRequest = 2;  // the alarm codes, after the zone data arrived
    QTest::newRow("Kestra16, zone data arrived, alarm codes fail") << c;

    c.panelModel = Kestra32Model;
    c.part = QStringLiteral("panel");
    c.failingRequest = 3;
    QTest::newRow("Kestra32 panel, follower bits fail") << c;

    // Kestra32 without a group: the panel's zones, then the expansion's.
    c.part = QString();
    c.panel.memory.insert(0x0082, kExpansionFollowers);
    c.panel.memory.insert(0x0100, kExpansionData);
    c.panel.memory.insert(0x0EC0, kExpansionCodes);
    c.expectedRows = {{"Zones", panelRows()}, {"Expansion1", expansionRows()}};
    c.expectedAfterEdit = c.panel;
    c.expectedAfterEdit.areas = panelGroupBytes(with(with(kPanelData, 0, "57"), 48 + 4, "2D"), with(kPanelCodes, 2, "FFFF"),
                                                {}, 0).areas;
    c.expectedAfterEdit.memory.insert(0x0080, QByteArray::fromHex("FA7F"));
    c.failingRequest = 2;
    QTest::newRow("Kestra32, both groups") << c;

    c.part = QStringLiteral("expansion");
    c.panel = expansionBytes(kExpansionData, kExpansionCodes, kExpansionFollowers);
    c.expectedRows = {{"Expansion1", expansionRows()}};
    c.edit = [](TableSet &rows) {
        setCell(rows, "Expansion1", 3, "TERMINATION", "NC");
        setCell(rows, "Expansion1", 10, "PART2", false);
        setCell(rows, "Expansion1", 10, "CODE", "7");
    };
    c.expectedAfterEdit = expansionBytes(with(with(kExpansionData, 2, "43"), 32 + 9, "01"), with(kExpansionCodes, 18, "0700"),
                                         kExpansionFollowers);
    c.failingRequest = 2;
    QTest::newRow("Kestra32 expansion") << c;

    c.part = QString();
    c.panelModel = LumenModel;
    c.panel = panelGroupBytes(kLumenData, kLumenCodes, kLumenFollowers, 2);
    c.expectedRows = {{"ZonesLumen", lumenRows()}};
    c.edit = [](TableSet &rows) {
        setCell(rows, "ZonesLumen", 4, "TYPE", u("5. 24ΩΡΗ ΣΙΩΠΗΡΗ"));
        setCell(rows, "ZonesLumen", 16, "CODE", "10");
        setCell(rows, "ZonesLumen", 1, "FOLLOWING", true);
    };
    c.expectedAfterEdit = panelGroupBytes(with(kLumenData, 3, "55"), with(kLumenCodes, 30, "0A00"), QByteArray::fromHex("FE7F"), 2);
    c.failingRequest = 3;
    QTest::newRow("Lumen") << c;
}

void TestZonesTransfer::zonesContract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

void TestZonesTransfer::descriptionsContract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    AreaContractCase c;
    c.area = &ZoneDescriptionsArea();
    c.part = QStringLiteral("panel");
    c.panel.areas.insert(0x09, kPanelDescriptions);
    c.expectedRows = {{"Zones", panelDescriptionRows()}};
    c.edit = [](TableSet &rows) {
        setCell(rows, "Zones", 1, "DESCRIPTION", u("ΕΙΣΟΔΟΣ ΑΠΟ ΤΟΝ ΚΗΠΟ"));  // 20 characters: 16 travel
        setCell(rows, "Zones", 2, "DESCRIPTION", u("41. ΠΑΡΑΘΥΡΟ"));
        setCell(rows, "Zones", 5, "DESCRIPTION", "garage 2");
        setCell(rows, "Zones", 6, "DESCRIPTION", u("κηπος"));  // ς is not a panel letter: its code page byte
    };
    c.expectedAfterEdit.areas.insert(
        0x09, descriptions({{1, "4549F64F014FF62041054F20544F4E20"}, {3, "4B4F595A494E4120F2F6"}, {4, "4741524147452052"},
                            {5, "4741524147452032"}, {6, "4B48054FF2"}},
                           {{2, 41}}));
    c.failingRequest = 3;
    QTest::newRow("panel, third block fails") << c;

    c.part = QStringLiteral("lumen");
    c.panelModel = LumenModel;
    c.expectedRows = {{"ZonesLumen", panelDescriptionRows()}};
    c.edit = [](TableSet &rows) {
        setCell(rows, "ZonesLumen", 1, "DESCRIPTION", u("ΕΙΣΟΔΟΣ ΑΠΟ ΤΟΝ ΚΗΠΟ"));
        setCell(rows, "ZonesLumen", 2, "DESCRIPTION", u("41. ΠΑΡΑΘΥΡΟ"));
        setCell(rows, "ZonesLumen", 5, "DESCRIPTION", "garage 2");
        setCell(rows, "ZonesLumen", 6, "DESCRIPTION", u("κηπος"));
    };
    c.failingRequest = 5;
    QTest::newRow("Lumen, fifth block fails") << c;

    c.part = QStringLiteral("expansion");
    c.panelModel = Kestra32Model;
    c.panel = {};
    c.expectedAfterEdit = {};
    c.panel.memory.insert(0x0920, kExpansionDescriptions);
    c.expectedRows = {{"Expansion1", zones({{1, zone({{"DESCRIPTION", u("41. ΠΑΡΑΘΥΡΟ")}})},
                                             {15, zone({{"DESCRIPTION", u("1. ΕΠΑΦΗ ΕΙΣΟΔΟΥ")}})},
                                             {16, zone({{"DESCRIPTION", u("ΤΕΛΟΣ           ")}})}})}};
    c.edit = [](TableSet &rows) {
        setCell(rows, "Expansion1", 1, "DESCRIPTION", u("ΥΠΟΓΕΙΟ 2"));
        setCell(rows, "Expansion1", 16, "DESCRIPTION", u("29. W.C."));
    };
    c.expectedAfterEdit.memory.insert(0x0920, descriptions({{1, "59054F0045494F2032"}}, {{15, 1}, {16, 29}}));
    c.failingRequest = 4;
    QTest::newRow("Kestra32 expansion, fourth block fails") << c;
}

void TestZonesTransfer::descriptionsContract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

// The requests of one group's Get or Send in order (the bytes before the data and trailer), with
// their progress and the status texts shown.
void TestZonesTransfer::requestsPerGroup_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("send");
    QTest::addColumn<QStringList>("heads");
    QTest::addColumn<QList<int>>("sizes");  // bytes of each request, trailer included
    QTest::addColumn<QList<int>>("percents");
    QTest::addColumn<QStringList>("texts");

    const QString zonesPanel = u("Λήψη προγραμματισμού ζωνών πίνακα...");
    const QString zonesExpansion = u("Λήψη προγραμματισμού ζωνών επέκτασης Νο1...");
    const QString sendPanel = u("Αποστολή προγραμματισμού ζωνών πίνακα...");
    const QString sendExpansion = u("Αποστολή προγραμματισμού ζωνών επέκτασης Νο1...");
    const QList<int> zonePercents{50, 90, 98};
    QTest::newRow("zones panel Get") << "zones" << "panel" << false << QStringList{"5603", "560A", "6600800A"}
                                     << QList<int>{4, 4, 6} << zonePercents << QStringList{zonesPanel, zonesExpansion};
    QTest::newRow("zones expansion Get") << "zones" << "expansion" << false << QStringList{"66010040", "660EC020", "6600800A"}
                                         << QList<int>{6, 6, 6} << zonePercents << QStringList{zonesExpansion};
    QTest::newRow("zones lumen Get") << "zones" << "lumen" << false << QStringList{"5603", "560A", "6600800A"}
                                     << QList<int>{4, 4, 6} << zonePercents << QStringList{zonesPanel, zonesExpansion};
    QTest::newRow("zones panel Send") << "zones" << "panel" << true << QStringList{"5803", "580A", "67008002"}
                                      << QList<int>{68, 36, 8} << zonePercents << QStringList{sendPanel, sendExpansion};
    QTest::newRow("zones expansion Send") << "zones" << "expansion" << true << QStringList{"67010040", "670EC020", "67008202"}
                                          << QList<int>{70, 38, 8} << zonePercents << QStringList{sendExpansion};
    QTest::newRow("zones lumen Send") << "zones" << "lumen" << true << QStringList{"5803", "580A", "67008402"}
                                      << QList<int>{68, 36, 8} << zonePercents << QStringList{sendPanel, sendExpansion};

    const QList<int> descriptionPercents{15, 30, 45, 60, 75};
    QTest::newRow("descriptions panel Get")
        << "zone-descriptions" << "panel" << false << QStringList{"5609", "57", "57", "57", "57"} << QList<int>{4, 3, 3, 3, 3}
        << descriptionPercents << QStringList{u("Λήψη περιγραφών ζωνών πίνακα...")};
    QTest::newRow("descriptions expansion Get")
        << "zone-descriptions" << "expansion" << false
        << QStringList{"66092040", "66096040", "6609A040", "6609E040", "660A2020"} << QList<int>{6, 6, 6, 6, 6}
        << descriptionPercents << QStringList{u("Λήψη περιγραφών ζωνών επέκτασης Νο1...")};
    QTest::newRow("descriptions lumen Send")
        << "zone-descriptions" << "lumen" << true << QStringList{"5809", "5901", "5902", "5903", "5904"}
        << QList<int>{74, 74, 74, 74, 12} << descriptionPercents << QStringList{u("Αποστολή περιγραφών ζωνών πίνακα...")};
    QTest::newRow("descriptions expansion Send")
        << "zone-descriptions" << "expansion" << true
        << QStringList{"67092040", "67096040", "6709A040", "6709E040", "670A2020"} << QList<int>{70, 70, 70, 70, 38}
        << descriptionPercents << QStringList{u("Αποστολή περιγραφών ζωνών επέκτασης Νο1...")};
}

void TestZonesTransfer::requestsPerGroup()
{
    QFETCH(QString, area);
    QFETCH(QString, group);
    QFETCH(bool, send);
    QFETCH(QStringList, heads);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, percents);
    QFETCH(QStringList, texts);
    TransferRig t;
    QVERIFY(t.open());
    const AreaDescription &description = *FindArea(area);
    t.front.statusTexts.clear();
    QVERIFY(send ? t.runner.send(description, t.customer, group) : t.runner.get(description, t.customer, group));
    const QStringList requests = PanelRequests(t.panel());
    QCOMPARE(requests.size(), heads.size());
    for (int i = 0; i < heads.size(); ++i) {
        QVERIFY2(requests.at(i).mid(1).startsWith(heads.at(i)), qPrintable(requests.at(i)));
        QCOMPARE(requests.at(i).size(), 2 + 2 * sizes.at(i));
    }
    for (int percent : percents)
        QVERIFY2(t.front.progress.contains(percent), qPrintable(QString::number(percent)));
    // The engine's own "OK" after each reply and the empty text at the end aside.
    QSet<QString> shown(t.front.statusTexts.begin(), t.front.statusTexts.end());
    shown.remove(QString());
    shown.remove(QStringLiteral("OK"));
    QCOMPARE(shown, QSet<QString>(texts.begin(), texts.end()));
    QVERIFY(t.front.messages.isEmpty());
}

// A reply that carries fewer bytes than the request asked for fails the Get like a lost one.
void TestZonesTransfer::shortReplyFailsTheGet()
{
    TransferRig t;
    QVERIFY(t.open());
    const TableSet before = t.data.readCustomerRows(t.customer);
    t.panel().setArea(0x0A, QByteArray::fromHex("FFFF"));  // 2 of the 32 alarm-code bytes
    QVERIFY(!t.runner.get(ZonesArea(), t.customer, QStringLiteral("panel")));
    QCOMPARE(t.front.messages.size(), 1);
    QCOMPARE(t.front.messages.first().caption, PanelLink::failureCaption());
    QVERIFY(t.data.readCustomerRows(t.customer) == before);
}

QTEST_GUILESS_MAIN(TestZonesTransfer)
#include "tst_zones_transfer.moc"
