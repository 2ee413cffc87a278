#pragma once
// Parameters: the general options (area 0x01, 27 bytes), the partition bells (area 0x0B, 1 byte),
// the automatic daylight-saving byte (memory 0x0009) and the option byte (memory 0x07CB).
//
// Parameters image:
//   0       bits 0-1 DEVICE_TYPE, bit 3 ALARM_TYPE, bits 4-5 ARM_OPEN_ZONES_ACTION, bit 6 AUTO_HOME
//   1       ZONE_DEACTIVATE_NUMBER
//   2       bit 0 DIAL_MODE, bit 1 LINE_ALARM_TYPE, bit 2 set when WAIT_DIAL_TONE is off
//   3       MAINS_FAULT_DELAY when MAINS_CHECK is on, else 0
//   4       LINE_FAULT_DELAY when LINE_CHECK is on, else 0
//   5..10   zero when sent, ignored when received
//   11..26  DISPLAY_MESSAGE in panel bytes, space-filled

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;

inline constexpr char kParametersTable[] = "Parameters";
// The columns of Parameters, as the conversion, the page and the row checks name them.
namespace ParametersColumn {
inline constexpr char DeviceType[] = "DEVICE_TYPE";
inline constexpr char ArmOpenZonesAction[] = "ARM_OPEN_ZONES_ACTION";
inline constexpr char AlarmType[] = "ALARM_TYPE";
inline constexpr char ZoneDeactivateNumber[] = "ZONE_DEACTIVATE_NUMBER";
inline constexpr char AutoHome[] = "AUTO_HOME";
inline constexpr char AutoDaylight[] = "AUTO_DAYLIGHT";
inline constexpr char DialMode[] = "DIAL_MODE";
inline constexpr char WaitDialTone[] = "WAIT_DIAL_TONE";
inline constexpr char LineCheck[] = "LINE_CHECK";
inline constexpr char LineFaultDelay[] = "LINE_FAULT_DELAY";
inline constexpr char LineAlarmType[] = "LINE_ALARM_TYPE";
inline constexpr char MainsCheck[] = "MAINS_CHECK";
inline constexpr char MainsFaultDelay[] = "MAINS_FAULT_DELAY";
inline constexpr char DisplayMessage[] = "DISPLAY_MESSAGE";
inline constexpr char BellPart1[] = "BELL_PART1";
inline constexpr char BellPart2[] = "BELL_PART2";
}  // namespace ParametersColumn

constexpr quint8 kParametersArea = 0x01;
constexpr quint8 kBellsArea = 0x0B;
constexpr quint16 kDaylightAddress = 0x0009;
constexpr quint16 kOptionByteAddress = 0x07CB;
constexpr quint8 kFactoryRestoreCommand = 0x64;
constexpr int kParametersImageSize = 27;
constexpr int kDisplayMessageOffset = 11;
constexpr int kDisplayMessageSize = 16;
// The boxes' ranges.
constexpr int kZoneDeactivateMax = 9;
constexpr int kFaultDelayMin = 1;
constexpr int kFaultDelayMax = 99;

// The five lists of the page; the value sent is the text's position.
const QStringList &DeviceTypeTexts();            // DEVICE_TYPE
const QStringList &ArmOpenZonesActionTexts();    // ARM_OPEN_ZONES_ACTION
const QStringList &AlarmTypeTexts();             // ALARM_TYPE
const QStringList &DialModeTexts();              // DIAL_MODE
const QStringList &LineAlarmTypeTexts();         // LINE_ALARM_TYPE

// The Parameters row -> 27 bytes. A list text that is none of its list's is sent as 0; a message
// longer than 16 characters is cut to 16.
QByteArray EncodeParameters(const Row &parameters);
// 27 bytes -> the row. A fault delay byte of 0 turns its check off and keeps the stored delay.
// DISPLAY_MESSAGE takes all 16 characters, trailing spaces included. A shorter image is refused
// (false) and changes nothing.
bool DecodeParameters(const QByteArray &image, Row &parameters);

// Partition bells, one byte: bit 0 BELL_PART1, bit 1 BELL_PART2.
QByteArray EncodeBells(const Row &parameters);
bool DecodeBells(const QByteArray &reply, Row &parameters);

// Auto daylight, one byte: 1 on, 0 off; any non-zero byte reads as on.
QByteArray EncodeDaylight(const Row &parameters);
bool DecodeDaylight(const QByteArray &reply, Row &parameters);

// The option byte a Send writes back: the byte last read with bit 1 set.
constexpr quint8 OptionByteToSend(quint8 storedOptionByte) { return storedOptionByte | 0x02; }

// Whether the panel has the auto daylight byte: Kestra16 (model 0) from firmware 112 (7.0),
// Kestra32 / Tamrin (model 1) from 34 (2.2), every Lumen (model 2).
bool SupportsAutoDaylight(int panelModel, int firmwareVersion);

// Get and Send of the area through the operation frame, over the panel the link is connected to
// (link.panel: its model and firmware decide the auto daylight byte).
//   Get:  area 0x01, area 0x0B, the daylight byte where the panel has it, the option byte (kept in
//         link.panel). The row changes only when every step has arrived.
//   Send: the option byte first when it was not read in this connection, then area 0x01, area
//         0x0B, the daylight byte where the panel has it, the option byte with bit 1 set. A failed
//         step ends it; what was written before stays written.
// False when nothing (or not everything) was done; the user has been told.
bool GetParametersArea(PanelLink &link, Row &parameters);
bool SendParametersArea(PanelLink &link, const Row &parameters);

// "Επαναφορά αρχικών ρυθμίσεων": asks for confirmation, then orders the panel back to its factory
// settings (the command 0x64) in the operation frame. The database does not change. False when the
// user cancelled or the panel did not acknowledge.
bool RestoreFactorySettings(PanelLink &link);

struct AreaDescription;
// The area as the registry lists it ("parameters": table Parameters).
const AreaDescription &ParametersArea();

}  // namespace delvo
