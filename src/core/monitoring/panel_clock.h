#pragma once
// The panel's calendar as the status page and the event list show it: the short Greek names of
// the week days (1 Monday .. 7 Sunday) and months (1..12), the clock text of a status reply and
// the set-clock request.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace delvo {

// "ΔΕΥ" .. "ΚΥΡ" for 1..7, "ΙΑΝ" .. "ΔΕΚ" for 1..12; any other number has an empty name.
QString WeekDayName(int dayOfWeek);
QString MonthName(int month);

// A number as two digits with a leading zero ("05"), as clocks and event dates write them.
QString TwoDigits(int n);

// The panel's clock as the status reply carries it.
struct PanelClock {
    int hour = 0;
    int minute = 0;
    int day = 0;
    int dayOfWeek = 0;  // 1 Monday .. 7 Sunday
    int month = 0;
    int year = 0;       // within the century, 0..99
};

// The clock text before the first reading.
QString NoClockText();
// "ΚΥΡ 01 ΜΑΡ 2026  09:05" (year as 20yy).
QString PanelClockText(const PanelClock &clock);
// The computer's clock as "Ενημέρωση" shows it before sending it: the four-digit year.
QString ComputerClockText(const QDateTime &now);

// The set-clock request before its trailer: 0x61, hour, minute, day, day of week, month, year
// modulo 100 (seconds are not sent).
constexpr quint8 kSetClockCommand = 0x61;
QByteArray SetClockBlock(const QDateTime &now);

}  // namespace delvo
