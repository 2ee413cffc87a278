#pragma once
// Zones: the three zone tables (k = 0 Zones, 1 Expansion1, 2 ZonesLumen), 16 zones each.
//
// Zone data image, 64 bytes (zone z at offset z-1 of each run of 16):
//   0..15   bits 0-3 type value, bits 4-5 termination, bit 6 ON_OFF, bit 7 set when AFFECT_ARMING off
//   16..31  bit 2 GROUP_BYPASS, bits 3-4 restore, bit 5 BELL, bits 6-7 dialler
//   32..47  bit 0 PART1, bit 1 PART2
//   48..63  DELAY
// Alarm-code image, 32 bytes: zone z at 2(z-1): the code's number and 00, or FF FF when none.
// Follower bits: ten bytes at panel memory 0x0080; table k owns bytes 2k and 2k+1, zone z is bit
// (z-1) mod 8 of byte 2k + (z-1) div 8, 1 when the zone is NOT a follower.
//
// Each table is a zone group that travels on its own ("panel", "expansion", "lumen"): the panel's
// own tables 0 and 2 as areas 0x03 and 0x0A, the expansion (table 1) as memory 0x0100 and 0x0EC0,
// and every group's follower bits within the ten bytes at 0x0080.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;
struct AreaDescription;
struct AreaImage;
struct MemoryRange;

inline constexpr char kZonesTable[] = "Zones";
inline constexpr char kExpansion1Table[] = "Expansion1";
inline constexpr char kZonesLumenTable[] = "ZonesLumen";
// The columns the three zone tables share, as the conversions, the page and the row checks name them.
namespace ZonesColumn {
inline constexpr char ZoneNumber[] = "ZONE_NUMBER";
inline constexpr char Type[] = "TYPE";
inline constexpr char Description[] = "DESCRIPTION";
inline constexpr char OnOff[] = "ON_OFF";
inline constexpr char Following[] = "FOLLOWING";
inline constexpr char Bell[] = "BELL";
inline constexpr char Delay[] = "DELAY";
inline constexpr char Termination[] = "TERMINATION";
inline constexpr char Dialler[] = "DIALLER";
inline constexpr char Part1[] = "PART1";
inline constexpr char Part2[] = "PART2";
inline constexpr char GroupBypass[] = "GROUP_BYPASS";
inline constexpr char AffectArming[] = "AFFECT_ARMING";
inline constexpr char Restore[] = "RESTORE";
inline constexpr char Code[] = "CODE";
}  // namespace ZonesColumn

constexpr quint8 kZoneDataArea = 0x03;
constexpr quint8 kAlarmCodesArea = 0x0A;
constexpr quint16 kExpansionZoneDataAddress = 0x0100;
constexpr quint16 kExpansionAlarmCodesAddress = 0x0EC0;
constexpr quint16 kFollowerBitsAddress = 0x0080;
constexpr int kZoneTableCount = 3;
constexpr int kZonesPerTable = 16;
constexpr int kZoneDataSize = 64;
constexpr int kAlarmCodesSize = 32;
constexpr int kFollowerBitsSize = 10;
constexpr int kFollowerBytesPerTable = 2;

// "Zones", "Expansion1", "ZonesLumen" for k = 0, 1, 2.
QString ZoneTableName(int k);

// The zone groups by table index k: "panel", "expansion", "lumen" (the parts of the zones and
// zone-descriptions areas), and the groups a panel model has, in the order Get all runs them:
// Kestra16 the panel's zones, Kestra32 / Tamrin the panel's and the expansion's, Lumen its own.
const QStringList &ZoneGroupNames();
int ZoneGroupIndex(const QString &group);  // -1 for no such group
QStringList ZoneGroupsFor(int panelModel);

// TYPE texts; the value of a text is the number in front of it (position + 1).
const QStringList &ZoneTypeTexts();
constexpr int kFireZoneType = 7;
constexpr int kKeySwitchZoneType = 9;
const QStringList &TerminationTexts();  // value = position
const QStringList &DiallerTexts();
const QStringList &RestoreTexts();
constexpr int kDoubleZoneTermination = 3;  // "DZONE"
constexpr int kEolTermination = 1;

// The type value each zone of table k gets in a new customer, zone 1 first.
QList<int> ZoneDefaultTypes(int k);

// Rows of one zone table in creation order -> 64 bytes. A text that matches no entry of its list
// is sent as 0; a missing row travels as a row with no values.
QByteArray EncodeZoneData(const Rows &zones);
// 64 bytes -> the rows (at most 16). A type nibble of 0 or 10 to 15, or a restore value of 3, has
// no entry: TYPE / RESTORE become empty texts (sent back as 0). Afterwards zones 9 to 16 get
// termination "EOL". A shorter image is refused (false) and changes nothing.
bool DecodeZoneData(const QByteArray &image, Rows &zones);

// CODE "01" to "10" (any number 0 to 255) -> the number and 00; empty or not such a number -> FF FF.
QByteArray EncodeAlarmCodes(const Rows &zones);
// Second byte FF -> empty CODE, else the first byte with at least two digits ("05").
bool DecodeAlarmCodes(const QByteArray &image, Rows &zones);

// The two follower bytes of one table (bit set when FOLLOWING is off; missing rows count as off).
QByteArray EncodeFollowerBits(const Rows &zones);
// FOLLOWING of table k's zones from the ten follower bytes; a shorter reply changes nothing.
bool DecodeFollowerBits(int k, const QByteArray &followerBytes, Rows &zones);

// Get and Send of zone table k (zone data, alarm codes, follower bits) through the operation
// frame. The Get changes the rows only once all three replies have arrived; a Send stops at the
// first write that fails (what was written before stays in the panel).
bool GetZoneGroup(PanelLink &link, int k, Rows &zones);
bool SendZoneGroup(PanelLink &link, int k, const Rows &zones);

// The area as the registry lists it ("zones": tables Zones, Expansion1, ZonesLumen, one part per
// zone group).
const AreaDescription &ZonesArea();

// The description of an area that travels per zone group over the three zone tables: its parts
// are the zone groups, and get / send work on the group's table.
AreaDescription ZoneGroupArea(const QString &name, const QList<AreaImage> &images, const QList<MemoryRange> &memory,
                              bool (*get)(PanelLink &, int k, Rows &), bool (*send)(PanelLink &, int k, const Rows &));

}  // namespace delvo
