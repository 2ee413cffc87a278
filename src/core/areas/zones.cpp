/*
 * Converts the three zone tables between rows and the panel's byte images, and moves them to and
 * from the panel. Each of the three images (zone data, alarm codes, follower bits) has an Encode
 * and a Decode. GetZoneGroup reads all three inside one OperationFrame and decodes them into a
 * copy of the rows. SendZoneGroup encodes all three first, then writes them in the order data,
 * codes, followers. ZoneGroupArea wraps such a get/send pair into an AreaDescription whose parts
 * are the zone group names, each mapped to its table index through ZoneGroupIndex.
 */
#include "core/areas/zones.h"

#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

namespace Z = ZonesColumn;

// Table index k; each value is also the position of the group in ZoneGroupNames and of the table
// in ZoneTableName.
enum ZoneTable { PanelZones = 0, ExpansionZones = 1, LumenZones = 2 };

// Each field takes one run of 16 bytes, one byte per zone, so field byte of zone index i sits at
// run offset + i (options of zone 3 at 16 + 2 = 18).
constexpr int kZoneByteRun = kZonesPerTable;  // offsets of one field of all 16 zones
constexpr int kOptionsOffset = 16;
constexpr int kPartitionsOffset = 32;
constexpr int kDelayOffset = 48;
constexpr quint8 kNoAlarmCode = 0xFF;
// A 1-based zone number; DecodeZoneData starts its overwrite at index 9 - 1 = 8.
constexpr int kFirstExpansionZone = 9;  // zones 9 to 16 always read back as "EOL"

}  // namespace

QString ZoneTableName(int k)
{
    static const QStringList names{QLatin1String(kZonesTable), QLatin1String(kExpansion1Table), QLatin1String(kZonesLumenTable)};
    return ListText(names, k);
}

const QStringList &ZoneGroupNames()
{
    static const QStringList names{QStringLiteral("panel"), QStringLiteral("expansion"), QStringLiteral("lumen")};
    return names;
}

// An unknown group gives -1, which GetZoneGroup and SendZoneGroup refuse through their k < 0
// check.
int ZoneGroupIndex(const QString &group)
{
    return int(ZoneGroupNames().indexOf(group));
}

// The order of the returned list is the order the groups run in; Kestra32 runs the panel's zones
// before the expansion's.
QStringList ZoneGroupsFor(int panelModel)
{
    switch (panelModel) {
    case Kestra16Model:
        return {ZoneGroupNames().at(PanelZones)};
    case Kestra32Model:
        return {ZoneGroupNames().at(PanelZones), ZoneGroupNames().at(ExpansionZones)};
    case LumenModel:
        return {ZoneGroupNames().at(LumenZones)};
    default:
        return {};  // a model the program does not know has no zone group it could name
    }
}

const QStringList &ZoneTypeTexts()
{
    static const QStringList texts{QStringLiteral("1. ΕΣΩΤΕΡΙΚΗ ΖΩΝΗ"), QStringLiteral("2. ΠΕΡΙΜΕΤΡΙΚΗ ΖΩΝΗ"), QStringLiteral("3. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΕΣΩΤΕΡΙΚΟΣ"),
                                   QStringLiteral("4. ΑΝΙΧΝΕΥΤΗΣ IR/MW - ΠΕΡΙΜΕΤΡΙΚΟΣ"), QStringLiteral("5. 24ΩΡΗ ΣΙΩΠΗΡΗ"), QStringLiteral("6. 24ΩΡΗ ΜΕ ΣΕΙΡΗΝΑ"),
                                   QStringLiteral("7. ΠΥΡΑΝΙΧΝΕΥΣΗ"), QStringLiteral("8. ΒΟΗΘΗΤΙΚΗ ΖΩΝΗ (ΣΙΩΠΗΡΗ)"), QStringLiteral("9. ΕΙΣΟΔΟΣ ΚΛΕΙΔΑΡΙΑΣ - ΤΗΛΕΧΕΙΡΙΣΜΟΥ")};
    return texts;
}

const QStringList &TerminationTexts()
{
    static const QStringList texts{QStringLiteral("NC"), QStringLiteral("EOL"), QStringLiteral("DEOL"), QStringLiteral("DZONE")};
    return texts;
}

const QStringList &DiallerTexts()
{
    static const QStringList texts{QStringLiteral("ΧΩΡΙΣ ΔΙΕΓΕΡΣΗ ΤΗΛΕΦΩΝΗΤΗ"), QStringLiteral("1ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ"), QStringLiteral("2ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ"), QStringLiteral("1ο + 2ο ΚΑΝΑΛΙ ΤΗΛΕΦΩΝΗΤΗ")};
    return texts;
}

const QStringList &RestoreTexts()
{
    static const QStringList texts{QStringLiteral("ΧΩΡΙΣ ΕΠΑΝΑΦΟΡΑ"), QStringLiteral("ΣΤΗΝ ΗΡΕΜΙΑ ΤΗΣ ΕΙΣΟΔΟΥ"), QStringLiteral("ΣΤΗ ΛΗΞΗ ΤΟΥ ΣΥΝΑΓΕΡΜΟΥ")};
    return texts;
}

// Values are type numbers (position + 1 in ZoneTypeTexts): in table 0, zones 5 to 7 get 3 and zone
// 8 gets 4. Table 1 and any other k get type 2 for all 16 zones.
QList<int> ZoneDefaultTypes(int k)
{
    switch (k) {
    case 0:
        return {2, 2, 2, 2, 3, 3, 3, 4, 2, 2, 2, 2, 2, 2, 2, 2};
    case 2:
        return {2, 2, 3, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    default:
        return QList<int>(kZonesPerTable, 2);
    }
}

// Always writes all 16 zones, so a table with fewer rows still yields 64 bytes. Type 2, "EOL"
// (position 1), ON_OFF on and AFFECT_ARMING on give 2 | 1<<4 | 1<<6 = 0x52; turning AFFECT_ARMING
// off adds bit 7, giving 0xD2.
QByteArray EncodeZoneData(const Rows &zones)
{
    QByteArray image(kZoneDataSize, 0);
    for (int i = 0; i < kZonesPerTable; ++i) {
        const Row zone = zones.value(i);
        image[i] = char(PutBitField(NumberedListValue(ZoneTypeTexts(), zone.value(Z::Type)), 0, 4)
                        | PutBitField(ListValue(TerminationTexts(), zone.value(Z::Termination)), 4, 2)
                        | BitIf(RowFlag(zone, Z::OnOff), 6) | BitIf(!RowFlag(zone, Z::AffectArming), 7));
        // Bits 0 and 1 of the options byte are always left 0.
        image[kOptionsOffset + i] = char(BitIf(RowFlag(zone, Z::GroupBypass), 2)
                                         | PutBitField(ListValue(RestoreTexts(), zone.value(Z::Restore)), 3, 2)
                                         | BitIf(RowFlag(zone, Z::Bell), 5)
                                         | PutBitField(ListValue(DiallerTexts(), zone.value(Z::Dialler)), 6, 2));
        image[kPartitionsOffset + i] = char(BitIf(RowFlag(zone, Z::Part1), 0) | BitIf(RowFlag(zone, Z::Part2), 1));
        image[kDelayOffset + i] = char(RowByte(zone, Z::Delay));
    }
    return image;
}

// Decodes only the rows that exist, at most 16. Insert overwrites only the zone-data columns, so
// DESCRIPTION, CODE and FOLLOWING keep their values.
bool DecodeZoneData(const QByteArray &image, Rows &zones)
{
    if (!HasImage(image, kZoneDataSize))
        return false;
    const int count = std::min<int>(kZonesPerTable, zones.size());
    for (int i = 0; i < count; ++i) {
        Row &zone = zones[i];
        const quint8 kind = ByteAt(image, i);
        zone.insert(Z::Type, NumberedListText(ZoneTypeTexts(), BitField(kind, 0, 4)));
        zone.insert(Z::Termination, ListText(TerminationTexts(), BitField(kind, 4, 2)));
        zone.insert(Z::OnOff, BitSet(kind, 6));
        zone.insert(Z::AffectArming, !BitSet(kind, 7));
        const quint8 options = ByteAt(image, kOptionsOffset + i);
        zone.insert(Z::Restore, ListText(RestoreTexts(), BitField(options, 3, 2)));
        zone.insert(Z::Bell, BitSet(options, 5));
        zone.insert(Z::GroupBypass, BitSet(options, 2));
        zone.insert(Z::Dialler, ListText(DiallerTexts(), BitField(options, 6, 2)));
        const quint8 partitions = ByteAt(image, kPartitionsOffset + i);
        zone.insert(Z::Part1, BitSet(partitions, 0));
        zone.insert(Z::Part2, BitSet(partitions, 1));
        zone.insert(Z::Delay, int(ByteAt(image, kDelayOffset + i)));
    }
    // Runs after the main loop, so for zones 9 to 16 it overrides whatever termination bits 4-5
    // held. With 8 rows or fewer it does nothing.
    for (int i = kFirstExpansionZone - 1; i < count; ++i)
        zones[i].insert(Z::Termination, TerminationTexts().at(kEolTermination));
    return true;
}

// Starts from all FF, so only a code that parses as 0 to 255 replaces its pair. "05" becomes 05
// 00, while "", "abc" or "300" stay FF FF.
QByteArray EncodeAlarmCodes(const Rows &zones)
{
    QByteArray image(kAlarmCodesSize, char(kNoAlarmCode));
    for (int i = 0; i < kZonesPerTable; ++i) {
        bool isNumber = false;
        const int number = RowText(zones.value(i), Z::Code).toInt(&isNumber);
        if (isNumber && number >= 0 && number <= 0xFF) {
            image[2 * i] = char(number);
            image[2 * i + 1] = 0;
        }
    }
    return image;
}

// Only the second byte of a pair decides whether a code is absent. 07 00 reads back as "07", and a
// pair such as 07 FF reads back as empty.
bool DecodeAlarmCodes(const QByteArray &image, Rows &zones)
{
    if (!HasImage(image, kAlarmCodesSize))
        return false;
    const int count = std::min<int>(kZonesPerTable, zones.size());
    for (int i = 0; i < count; ++i) {
        const bool none = ByteAt(image, 2 * i + 1) == kNoAlarmCode;
        zones[i].insert(Z::Code, none ? QString() : QStringLiteral("%1").arg(ByteAt(image, 2 * i), 2, 10, QChar(u'0')));
    }
    return true;
}

// Returns only this table's two bytes. Zone index i is bit i%8 of byte i/8, so zone 10 (i = 9) not
// following sets bit 1 of byte 1, giving 0x02.
QByteArray EncodeFollowerBits(const Rows &zones)
{
    QByteArray bytes(kFollowerBytesPerTable, 0);
    for (int i = 0; i < kZonesPerTable; ++i) {
        if (!RowFlag(zones.value(i), Z::Following))
            bytes[i / 8] = char(ByteAt(bytes, i / 8) | BitIf(true, i % 8));
    }
    return bytes;
}

// Takes the whole ten-byte reply and picks table k's pair at 2k, which is why k is range-checked
// here. Example: k = 2, zone 3 reads bit 2 of byte 4.
bool DecodeFollowerBits(int k, const QByteArray &followerBytes, Rows &zones)
{
    if (k < 0 || k >= kZoneTableCount || !HasImage(followerBytes, kFollowerBitsSize))
        return false;
    const int count = std::min<int>(kZonesPerTable, zones.size());
    for (int i = 0; i < count; ++i)
        zones[i].insert(Z::Following, !BitSet(ByteAt(followerBytes, kFollowerBytesPerTable * k + i / 8), i % 8));
    return true;
}

namespace {

// What the status pane says: the panel's own zones, and the expansion (also for every follower-bit
// request, whichever table it serves).
const QString kGetPanelText = QStringLiteral("Λήψη προγραμματισμού ζωνών πίνακα...");
const QString kGetExpansionText = QStringLiteral("Λήψη προγραμματισμού ζωνών επέκτασης Νο1...");
const QString kSendPanelText = QStringLiteral("Αποστολή προγραμματισμού ζωνών πίνακα...");
const QString kSendExpansionText = QStringLiteral("Αποστολή προγραμματισμού ζωνών επέκτασης Νο1...");
// Figures handed to the three steps in the order they run: data, alarm codes, follower bits.
constexpr int kDataPercent = 50;
constexpr int kCodesPercent = 90;
constexpr int kFollowerPercent = 98;

}  // namespace

// Reads run in this order: data, then codes only if data arrived, then the follower bytes. The
// first missing reply returns false before any decoding.
bool GetZoneGroup(PanelLink &link, int k, Rows &zones)
{
    if (k < 0 || k >= kZoneTableCount)
        return false;
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    std::optional<QByteArray> data;
    std::optional<QByteArray> codes;
    // Tables 0 and 2 read the same two areas; k alone decides which rows the result fills.
    if (k == ExpansionZones) {
        data = ReadMemoryBlock(link, kExpansionZoneDataAddress, kZoneDataSize, kDataPercent, kGetExpansionText);
        if (data)
            codes = ReadMemoryBlock(link, kExpansionAlarmCodesAddress, kAlarmCodesSize, kCodesPercent, kGetExpansionText);
    } else {
        data = ReadAreaBlocks(link, {kZoneDataArea, kZoneDataSize, kGetPanelText, {kDataPercent}});
        if (data)
            codes = ReadAreaBlocks(link, {kAlarmCodesArea, kAlarmCodesSize, kGetPanelText, {kCodesPercent}});
    }
    // Codes are read only after data succeeds, so this one check also covers a failed data read.
    if (!codes)
        return false;
    // All ten follower bytes are read whatever k is; DecodeFollowerBits then picks table k's pair.
    const std::optional<QByteArray> followers =
        ReadMemoryBlock(link, kFollowerBitsAddress, kFollowerBitsSize, kFollowerPercent, kGetExpansionText);
    if (!followers)
        return false;
    // Decoded only now: a Get that broke off leaves every row as it was.
    Rows decoded = zones;
    // A refused (short) image also returns here, before the assignment, so the rows stay as they
    // were.
    if (!DecodeZoneData(*data, decoded) || !DecodeAlarmCodes(*codes, decoded) || !DecodeFollowerBits(k, *followers, decoded))
        return false;
    zones = decoded;
    return true;
}

bool SendZoneGroup(PanelLink &link, int k, const Rows &zones)
{
    if (k < 0 || k >= kZoneTableCount)
        return false;
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const QByteArray data = EncodeZoneData(zones);
    const QByteArray codes = EncodeAlarmCodes(zones);
    const QByteArray followers = EncodeFollowerBits(zones);
    // Only table k's two bytes are written, at 0x0080 + 2k (0x0084 for k = 2), so the other
    // tables' follower bits in the panel are untouched.
    const auto followerAddress = quint16(kFollowerBitsAddress + kFollowerBytesPerTable * k);
    if (k == ExpansionZones) {
        if (!WriteMemoryBlock(link, kExpansionZoneDataAddress, data, kDataPercent, kSendExpansionText)
            || !WriteMemoryBlock(link, kExpansionAlarmCodesAddress, codes, kCodesPercent, kSendExpansionText))
            return false;
    } else {
        if (!WriteAreaBlocks(link, {kZoneDataArea, kZoneDataSize, kSendPanelText, {kDataPercent}}, data)
            || !WriteAreaBlocks(link, {kAlarmCodesArea, kAlarmCodesSize, kSendPanelText, {kCodesPercent}}, codes))
            return false;
    }
    return WriteMemoryBlock(link, followerAddress, followers, kFollowerPercent, kSendExpansionText);
}

// Both lambdas capture the function pointers and turn the group name into k and then into the
// table name. The trailing int of the get lambda is ignored.
AreaDescription ZoneGroupArea(const QString &name, const QList<AreaImage> &images, const QList<MemoryRange> &memory,
                              bool (*get)(PanelLink &, int k, Rows &), bool (*send)(PanelLink &, int k, const Rows &))
{
    return {
        name,
        {QLatin1String(kZonesTable), QLatin1String(kExpansion1Table), QLatin1String(kZonesLumenTable)},
        images,
        memory,
        false,
        ZoneGroupNames(),
        &ZoneGroupsFor,
        [get](PanelLink &link, TableSet &tables, const QString &group, int) {
            const int k = ZoneGroupIndex(group);
            return get(link, k, tables[ZoneTableName(k)]);
        },
        [send](PanelLink &link, const TableSet &tables, const QString &group) {
            const int k = ZoneGroupIndex(group);
            return send(link, k, tables.value(ZoneTableName(k)));
        },
    };
}

const AreaDescription &ZonesArea()
{
    // Built once on first call. Each memory range ends at address + size - 1, so the follower bits
    // span 0x0080 to 0x0089.
    static const AreaDescription area = ZoneGroupArea(
        QStringLiteral("zones"), {{kZoneDataArea, kZoneDataSize}, {kAlarmCodesArea, kAlarmCodesSize}},
        {{kFollowerBitsAddress, kFollowerBitsAddress + kFollowerBitsSize - 1},
         {kExpansionZoneDataAddress, kExpansionZoneDataAddress + kZoneDataSize - 1},
         {kExpansionAlarmCodesAddress, kExpansionAlarmCodesAddress + kAlarmCodesSize - 1}},
        &GetZoneGroup, &SendZoneGroup);
    return area;
}

}  // namespace delvo
