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

constexpr quint8 kTimesArea = 0x02;
constexpr int kTimesImageSize = 15;

// Items of the auto-disarm day lists; item i is bit i of AUTO_DISARM_DAYS.
const QStringList &AutoDisarmDayTexts();

// nullopt, with nothing to send, when a ticked auto time does not hold a time of day.
std::optional<QByteArray> EncodeTimes(const Row &part1, const Row &part2);

// An auto time pair whose bytes OR to FF turns its enable flag off and keeps the stored time; a
// pair with an hour above 23 or a minute above 59 is no time of day and leaves both the flag and
// the time as stored. A shorter image is refused (false) and changes nothing.
bool DecodeTimes(const QByteArray &image, Row &part1, Row &part2);

}  // namespace delvo
