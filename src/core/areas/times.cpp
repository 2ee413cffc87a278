#include "core/areas/times.h"

#include "core/programming/packing.h"

namespace delvo {

namespace {

// The four auto times: which partition's row, which columns, where in the image.
struct AutoTime {
    int partition;  // 0 or 1
    const char *enableColumn;
    const char *timeColumn;
    int offset;
};

constexpr AutoTime kAutoTimes[] = {
    {0, "AUTO_ARM_ENABLE", "AUTO_ARM_TIME", 4},
    {0, "AUTO_DISARM_ENABLE", "AUTO_DISARM_TIME", 6},
    {1, "AUTO_ARM_ENABLE", "AUTO_ARM_TIME", 8},
    {1, "AUTO_DISARM_ENABLE", "AUTO_DISARM_TIME", 10},
};

// Single-byte fields: partition row, column, offset, bits sent (the day lists have seven items).
struct TimesByte {
    int partition;
    const char *column;
    int offset;
    quint8 sentBits = 0xFF;
};

constexpr TimesByte kTimesBytes[] = {
    {0, "EXIT_INTERVAL", 0},
    {1, "EXIT_INTERVAL", 1},
    {0, "GENERAL_ALARM_DURATION", 2},
    {0, "ZONES_24_ALARM_DURATION", 3},
    {0, "AUTO_DISARM_DAYS", 12, 0x7F},
    {1, "AUTO_DISARM_DAYS", 13, 0x7F},
    {0, "FIREZONES_ALARM_DURATION", 14},
};

}  // namespace

const QStringList &AutoDisarmDayTexts()
{
    static const QStringList texts{QStringLiteral("Δευτέρα"), QStringLiteral("Τρίτη"), QStringLiteral("Τετάρτη"), QStringLiteral("Πέμπτη"), QStringLiteral("Παρασκευή"), QStringLiteral("Σάββατο"), QStringLiteral("Κυριακή")};
    return texts;
}

std::optional<QByteArray> EncodeTimes(const Row &part1, const Row &part2)
{
    const Row *rows[] = {&part1, &part2};
    QByteArray image(kTimesImageSize, 0);
    for (const TimesByte &field : kTimesBytes)
        image[field.offset] = char(RowByte(*rows[field.partition], field.column) & field.sentBits);
    for (const AutoTime &time : kAutoTimes) {
        const Row &row = *rows[time.partition];
        QByteArray pair = TimeOffPair();
        if (RowFlag(row, time.enableColumn)) {
            const std::optional<QByteArray> parsed = TimePairBytes(RowText(row, time.timeColumn));
            if (!parsed)
                return std::nullopt;
            pair = *parsed;
        }
        image.replace(time.offset, 2, pair);
    }
    return image;
}

bool DecodeTimes(const QByteArray &image, Row &part1, Row &part2)
{
    if (!HasImage(image, kTimesImageSize))
        return false;
    Row *rows[] = {&part1, &part2};
    for (const TimesByte &field : kTimesBytes)
        rows[field.partition]->insert(field.column, int(ByteAt(image, field.offset)));
    for (const AutoTime &time : kAutoTimes) {
        Row &row = *rows[time.partition];
        const quint8 hour = ByteAt(image, time.offset);
        const quint8 minute = ByteAt(image, time.offset + 1);
        if ((hour | minute) == 0xFF) {
            row.insert(time.enableColumn, false);
            continue;
        }
        const QString text = TimeOfDayText(hour, minute);
        if (text.isEmpty())
            continue;
        row.insert(time.timeColumn, text);
        row.insert(time.enableColumn, true);
    }
    return true;
}

}  // namespace delvo
