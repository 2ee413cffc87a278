#pragma once
// Times area (area 0x02, 15 bytes): exit times, auto arm / disarm times and days of the two
// partitions (rows TimesPart1 and TimesPart2) and the alarm durations (TimesPart1 only).
//
//   0, 1    EXIT_INTERVAL of partition 1, 2
//   2, 3    GENERAL_ALARM_DURATION, ZONES_24_ALARM_DURATION
//   4..11   hour, minute of: partition 1 auto arm, auto disarm, partition 2 auto arm, auto disarm;
//           FF FF when that auto time is off
//   12, 13  AUTO_DISARM_DAYS of partition 1, 2 (bit 0 Monday … bit 6 Sunday)
//   14      FIREZONES_ALARM_DURATION

#include <optional>

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;

inline constexpr char kTimesPart1Table[] = "TimesPart1";
inline constexpr char kTimesPart2Table[] = "TimesPart2";
// The columns of TimesPart1 and TimesPart2 (the alarm durations only in TimesPart1), as the
// conversion, the page and the row checks name them.
namespace TimesColumn {
inline constexpr char ExitInterval[] = "EXIT_INTERVAL";
inline constexpr char AutoArmEnable[] = "AUTO_ARM_ENABLE";
inline constexpr char AutoArmTime[] = "AUTO_ARM_TIME";
inline constexpr char AutoDisarmEnable[] = "AUTO_DISARM_ENABLE";
inline constexpr char AutoDisarmTime[] = "AUTO_DISARM_TIME";
inline constexpr char AutoDisarmDays[] = "AUTO_DISARM_DAYS";
inline constexpr char GeneralAlarmDuration[] = "GENERAL_ALARM_DURATION";
inline constexpr char Zones24AlarmDuration[] = "ZONES_24_ALARM_DURATION";
inline constexpr char FireZonesAlarmDuration[] = "FIREZONES_ALARM_DURATION";
}  // namespace TimesColumn

constexpr quint8 kTimesArea = 0x02;
constexpr int kTimesImageSize = 15;
// The boxes' ranges: seconds of a byte, minutes up to 99.
constexpr int kTimesByteMax = 255;
constexpr int kTimesMinutesMax = 99;

// Items of the auto-disarm day lists; item i is bit i of AUTO_DISARM_DAYS.
const QStringList &AutoDisarmDayTexts();

// nullopt, with nothing to send, when a ticked auto time does not hold a time of day.
std::optional<QByteArray> EncodeTimes(const Row &part1, const Row &part2);

// An auto time pair whose bytes OR to FF turns its enable flag off and keeps the stored time; a
// pair with an hour above 23 or a minute above 59 is no time of day and leaves both the flag and
// the time as stored. A shorter image is refused (false) and changes nothing.
bool DecodeTimes(const QByteArray &image, Row &part1, Row &part2);

// Get and Send of the area (one block) through the operation frame. The Get changes the rows only
// when the block has arrived; a ticked auto time that is no time of day ends the Send, with a
// message, before anything is sent. False when nothing was done; the user has been told.
bool GetTimesArea(PanelLink &link, Row &part1, Row &part2);
bool SendTimesArea(PanelLink &link, const Row &part1, const Row &part2);

// The message of a Send refused because a ticked auto time is no time of day.
const QString &TimesEncodeErrorCaption();
const QString &TimesEncodeErrorText();

struct AreaDescription;
// The area as the registry lists it ("times": tables TimesPart1 and TimesPart2).
const AreaDescription &TimesArea();

}  // namespace delvo
