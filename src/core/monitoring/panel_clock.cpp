/*
 * Turns panel and computer dates into the short Greek texts of the status page and builds the
 * set-clock request. Both texts share TwoDigits and the name tables, which are indexed from 1
 * Monday to 7 Sunday, as QDate::dayOfWeek numbers days.
 */
#include "core/monitoring/panel_clock.h"

#include "core/base/text.h"

namespace delvo {

namespace {

const char *const kWeekDays[] = {"ΔΕΥ", "ΤΡΙ", "ΤΕΤ", "ΠΕΜ", "ΠΑΡ", "ΣΑΒ", "ΚΥΡ"};
const char *const kMonths[] = {"ΙΑΝ", "ΦΕΒ", "ΜΑΡ", "ΑΠΡ", "ΜΑΙ", "ΙΟΥΝ", "ΙΟΥΛ", "ΑΥΓ", "ΣΕΠ", "ΟΚΤ", "ΝΟΕ", "ΔΕΚ"};

QString timeText(int hour, int minute)
{
    return TwoDigits(hour) + QLatin1Char(':') + TwoDigits(minute);
}

}  // namespace

QString TwoDigits(int n)
{
    // Pads to at least two digits and never truncates: 5 gives "05", 123 gives "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString WeekDayName(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? u(kWeekDays[dayOfWeek - 1]) : QString();
}

QString MonthName(int month)
{
    return month >= 1 && month <= 12 ? u(kMonths[month - 1]) : QString();
}

QString NoClockText()
{
    return QStringLiteral("--/--/----  --:--:--");
}

QString PanelClockText(const PanelClock &clock)
{
    // The panel keeps only the year within the century, so "20" is put in front: year 26 reads as
    // 2026.
    return WeekDayName(clock.dayOfWeek) + QLatin1Char(' ') + TwoDigits(clock.day) + QLatin1Char(' ') +
           MonthName(clock.month) + QStringLiteral(" 20") + TwoDigits(clock.year) + QStringLiteral("  ") +
           timeText(clock.hour, clock.minute);
}

QString ComputerClockText(const QDateTime &now)
{
    const QDate date = now.date();
    return WeekDayName(date.dayOfWeek()) + QLatin1Char(' ') + TwoDigits(date.day()) + QLatin1Char(' ') +
           MonthName(date.month()) + QLatin1Char(' ') + QString::number(date.year()) + QStringLiteral("  ") +
           timeText(now.time().hour(), now.time().minute());
}

QByteArray SetClockBlock(const QDateTime &now)
{
    const QDate date = now.date();
    QByteArray block;
    // For Sunday 1 March 2026 at 09:05, the block is 0x61, 9, 5, 1, 7, 3, 26.
    for (int value : {int(kSetClockCommand), now.time().hour(), now.time().minute(), date.day(), date.dayOfWeek(),
                      date.month(), date.year() % 100})
        block.append(char(value));
    return block;
}

}  // namespace delvo
