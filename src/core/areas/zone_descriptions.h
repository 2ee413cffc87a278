#pragma once
// Zone descriptions: the text a keypad shows for each zone of one zone table, either one of 41
// preset descriptions the panel knows by number or a free text of up to 16 characters. The
// 288-byte image: 16 unused bytes (spaces), 16 text slots of 16 panel bytes, 16 preset numbers.
// Zone tables 0 and 2 travel as area 0x09 in five blocks; table 1 (the zone expansion) as memory
// 0x0920 to 0x0A3F.

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

constexpr quint8 kZoneDescriptionsArea = 0x09;
constexpr int kZoneDescriptionsImageSize = 288;
constexpr int kZoneDescriptionZones = 16;
constexpr int kZoneDescriptionLength = 16;             // characters of a free text
constexpr int kZoneDescriptionPresetCount = 41;

// Zone table 1 (the zone expansion) lives in panel memory, read and written in these five pieces.
struct ZoneDescriptionMemoryBlock {
    quint16 address;
    int offset;  // first image offset
    int count;
};
inline constexpr ZoneDescriptionMemoryBlock kZoneDescriptionMemoryBlocks[] = {
    {0x0920, 0, 64}, {0x0960, 64, 64}, {0x09A0, 128, 64}, {0x09E0, 192, 64}, {0x0A20, 256, 32},
};

// The 41 preset descriptions; preset number p (1 to 41) is the text at position p - 1.
const QStringList &ZoneDescriptionPresets();

// 288-byte image from the DESCRIPTION of the zone rows in creation order: a description equal to a
// preset is sent as its number with a blank text; any other as its first 16 characters in panel
// bytes (description mode). Missing rows are sent blank.
QByteArray EncodeZoneDescriptions(const Rows &zoneRows);

// Sets DESCRIPTION of the zone rows (those present, up to 16): the preset's text when the zone has
// a preset number, else its 16 text bytes with trailing spaces. A preset number above 41 has no
// text: that zone keeps its stored description. Refuses (false, rows untouched) an image shorter
// than 288 bytes.
bool DecodeZoneDescriptions(const QByteArray &image, Rows &zoneRows);

// Get and Send of the descriptions of zone table k (0 Zones, 1 Expansion1, 2 ZonesLumen) through
// the operation frame, in five blocks. The Get changes the rows only after the fifth reply; a Send
// stops at the first block that fails (blocks written before stay in the panel).
bool GetZoneDescriptions(PanelLink &link, int k, Rows &zoneRows);
bool SendZoneDescriptions(PanelLink &link, int k, const Rows &zoneRows);

// The area as the registry lists it ("zone-descriptions": the DESCRIPTION column of the three zone
// tables, one part per zone group, as the zones area has them).
const AreaDescription &ZoneDescriptionsArea();

}  // namespace delvo
