#include "core/areas/zones.h"

#include "core/programming/packing.h"

namespace delvo {

namespace {

constexpr int kZoneByteRun = kZonesPerTable;  // offsets of one field of all 16 zones
constexpr int kOptionsOffset = 16;
constexpr int kPartitionsOffset = 32;
constexpr int kDelayOffset = 48;
constexpr quint8 kNoAlarmCode = 0xFF;
constexpr int kFirstExpansionZone = 9;  // zones 9 to 16 always read back as "EOL"

}  // namespace

QString ZoneTableName(int k)
{
    static const QStringList names{QStringLiteral("Zones"), QStringLiteral("Expansion1"), QStringLiteral("ZonesLumen")};
    return ListText(names, k);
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

QByteArray EncodeZoneData(const Rows &zones)
{
    QByteArray image(kZoneDataSize, 0);
    for (int i = 0; i < kZonesPerTable; ++i) {
        const Row zone = zones.value(i);
        image[i] = char(PutBitField(NumberedListValue(ZoneTypeTexts(), zone.value("TYPE")), 0, 4)
                        | PutBitField(ListValue(TerminationTexts(), zone.value("TERMINATION")), 4, 2)
                        | BitIf(RowFlag(zone, "ON_OFF"), 6) | BitIf(!RowFlag(zone, "AFFECT_ARMING"), 7));
        image[kOptionsOffset + i] = char(BitIf(RowFlag(zone, "GROUP_BYPASS"), 2)
                                         | PutBitField(ListValue(RestoreTexts(), zone.value("RESTORE")), 3, 2)
                                         | BitIf(RowFlag(zone, "BELL"), 5)
                                         | PutBitField(ListValue(DiallerTexts(), zone.value("DIALLER")), 6, 2));
        image[kPartitionsOffset + i] = char(BitIf(RowFlag(zone, "PART1"), 0) | BitIf(RowFlag(zone, "PART2"), 1));
        image[kDelayOffset + i] = char(RowByte(zone, "DELAY"));
    }
    return image;
}

bool DecodeZoneData(const QByteArray &image, Rows &zones)
{
    if (!HasImage(image, kZoneDataSize))
        return false;
    const int count = std::min<int>(kZonesPerTable, zones.size());
    for (int i = 0; i < count; ++i) {
        Row &zone = zones[i];
        const quint8 kind = ByteAt(image, i);
        zone.insert("TYPE", NumberedListText(ZoneTypeTexts(), BitField(kind, 0, 4)));
        zone.insert("TERMINATION", ListText(TerminationTexts(), BitField(kind, 4, 2)));
        zone.insert("ON_OFF", BitSet(kind, 6));
        zone.insert("AFFECT_ARMING", !BitSet(kind, 7));
        const quint8 options = ByteAt(image, kOptionsOffset + i);
        zone.insert("RESTORE", ListText(RestoreTexts(), BitField(options, 3, 2)));
        zone.insert("BELL", BitSet(options, 5));
        zone.insert("GROUP_BYPASS", BitSet(options, 2));
        zone.insert("DIALLER", ListText(DiallerTexts(), BitField(options, 6, 2)));
        const quint8 partitions = ByteAt(image, kPartitionsOffset + i);
        zone.insert("PART1", BitSet(partitions, 0));
        zone.insert("PART2", BitSet(partitions, 1));
        zone.insert("DELAY", int(ByteAt(image, kDelayOffset + i)));
    }
    for (int i = kFirstExpansionZone - 1; i < count; ++i)
        zones[i].insert("TERMINATION", TerminationTexts().at(kEolTermination));
    return true;
}

QByteArray EncodeAlarmCodes(const Rows &zones)
{
    QByteArray image(kAlarmCodesSize, char(kNoAlarmCode));
    for (int i = 0; i < kZonesPerTable; ++i) {
        bool isNumber = false;
        const int number = RowText(zones.value(i), "CODE").toInt(&isNumber);
        if (isNumber && number >= 0 && number <= 0xFF) {
            image[2 * i] = char(number);
            image[2 * i + 1] = 0;
        }
    }
    return image;
}

bool DecodeAlarmCodes(const QByteArray &image, Rows &zones)
{
    if (!HasImage(image, kAlarmCodesSize))
        return false;
    const int count = std::min<int>(kZonesPerTable, zones.size());
    for (int i = 0; i < count; ++i) {
        const bool none = ByteAt(image, 2 * i + 1) == kNoAlarmCode;
        zones[i].insert("CODE", none ? QString() : QStringLiteral("%1").arg(ByteAt(image, 2 * i), 2, 10, QChar(u'0')));
    }
    return true;
}

QByteArray EncodeFollowerBits(const Rows &zones)
{
    QByteArray bytes(kFollowerBytesPerTable, 0);
    for (int i = 0; i < kZonesPerTable; ++i) {
        if (!RowFlag(zones.value(i), "FOLLOWING"))
            bytes[i / 8] = char(ByteAt(bytes, i / 8) | BitIf(true, i % 8));
    }
    return bytes;
}

bool DecodeFollowerBits(int k, const QByteArray &followerBytes, Rows &zones)
{
    if (k < 0 || k >= kZoneTableCount || !HasImage(followerBytes, kFollowerBitsSize))
        return false;
    const int count = std::min<int>(kZonesPerTable, zones.size());
    for (int i = 0; i < count; ++i)
        zones[i].insert("FOLLOWING", !BitSet(ByteAt(followerBytes, kFollowerBytesPerTable * k + i / 8), i % 8));
    return true;
}

}  // namespace delvo
