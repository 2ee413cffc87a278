#pragma once
// The panel's live status (read area 0, 49 bytes) and the commands that change it: arm / disarm a
// partition, bypass zones.
//
// Status reply layout (payload bytes; the 16-zone models use 0..29 and 48, the 32-zone models all):
//   0..15   zone byte of zones 1..16          30..45  zone byte of zones 17..32
//   16, 17  partition 1, 2 byte               46      PGM 3..10 (bit 0 = PGM 3)
//   18      bit 0 mains failure, 3 fuse blown, 4 siren trouble, 5 siren sounding
//   19      bit 0 PGM 1, bit 1 PGM 2          47      bit 0 PGM 11, bit 1 PGM 12
//   20      bits 0..3 keypads, 4 zone expansion, 5 PGM expansion, 6 wireless receiver
//   21, 22  battery measurement (10 bits, high byte first)
//   23..28  hour, minute, day, day of week, month, year         29  alarm cause
//   48      bit 0 GPRS module, bit 1 TCP/IP module
// Zone byte: bits 0..2 line state, 3 in use, 4 violated, 5 tamper, 6 bypassed.
// Partition byte: bits 1..3 arming mode, bit 5 alarm.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/monitoring/panel_clock.h"

namespace delvo {

constexpr quint8 kStatusArea = 0x00;
constexpr int kStatusBytes = 49;
constexpr quint8 kBypassCommand = 0x62;
constexpr quint8 kArmCommand = 0x63;
constexpr quint8 kZoneBypassedByte = 0x40;

// The battery bar's top and the voltage at or below which the battery text warns.
constexpr int kBatteryBarMaximumMv = 13800;
constexpr int kBatteryLowMv = 10499;

enum ArmMode { DisarmMode = 0, FullArmMode = 1, StayArmMode = 2 };

// "N.C.", "1K3", ... the line state of bits 0..2 of a zone byte.
const QStringList &ZoneLineStateTexts();
// "ΑΦΟΠΛΙΣΜΕΝΟ", "ΟΠΛΙΣΗ", ... the arming mode of bits 1..3 of a partition byte.
const QStringList &PartitionStateTexts();

struct ZoneState {
    int lineState = 0;
    bool inUse = false;
    bool violated = false;
    bool tamper = false;
    bool bypassed = false;
};
ZoneState DecodeZoneByte(quint8 byte);

struct PartitionState {
    int mode = 0;
    bool alarm = false;
};
PartitionState DecodePartitionByte(quint8 byte);

struct PanelStatus {
    QList<ZoneState> zones;          // 16 or 32
    PartitionState partitions[2];
    bool mainsFailure = false;
    bool fuseBlown = false;
    bool sirenTrouble = false;
    bool sirenSounding = false;
    QList<bool> outputs;             // PGM 1.. in order: 2 or 12
    int keypads = 0;
    bool zoneExpansion = false;
    bool pgmExpansion = false;
    bool wirelessReceiver = false;
    int batteryRaw = 0;              // the 10-bit measurement
    PanelClock clock;
    int alarmCause = 0;              // 0, or the event code of an alarm in progress
    bool gprsModule = false;
    bool tcpModule = false;
};

// The models whose status carries 32 zones and 12 outputs.
bool HasThirtyTwoZones(int panelModel);

// Decodes a status reply's payload (trailer removed) for the model. A reply shorter than the 49
// bytes the models use is refused: nothing is decoded and the indicators keep their state.
std::optional<PanelStatus> DecodePanelStatus(const QByteArray &payload, int panelModel);

// ((raw × 5000 / 1023) × 4.08) rounded to whole millivolts.
int BatteryMillivolts(int raw);
// "----" for 0, else volts with one decimal (the locale's separator), left-aligned in three
// characters, then " V".
QString BatteryText(int millivolts, const QLocale &locale = QLocale());
bool BatteryLow(int millivolts);

// The zone byte of a bypass request from the two boxes of a zone: bypassed (0x40) when the "on"
// box is ticked, or when the zone is bypassed now (its "on" box disabled) and "off" is not ticked.
quint8 BypassZoneByte(bool onTicked, bool onEnabled, bool offTicked);
// 0x62 + one byte per zone.
QByteArray BypassBlock(const QByteArray &zoneBytes);
// 0x63, partition (1, 2), mode (ArmMode).
QByteArray ArmBlock(int partition, int mode);

}  // namespace delvo
