/*
 * Converts the two partitions' time rows to and from the 15-byte times image, and moves that image
 * as area 0x02. kTimesBytes drives the single-byte fields and kAutoTimes the four hour/minute
 * pairs. Encode and decode walk the same two tables, and the partition index chooses part1 or
 * part2. GetTimesArea reads and then decodes. SendTimesArea encodes first and shows a message
 * instead of sending when a ticked time cannot be encoded. TimesArea wraps both in lambdas over
 * TimesPart1 and TimesPart2.
 */
#include "core/areas/times.h"

#include "core/base/front.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

namespace C = TimesColumn;

// The four auto times: which partition's row, which columns, where in the image.
struct AutoTime {
    // This is the index into the rows array: 0 is part1 and 1 is part2.
    int partition;  // 0 or 1
    const char *enableColumn;
    const char *timeColumn;
    int offset;
};

constexpr AutoTime kAutoTimes[] = {
    {0, C::AutoArmEnable, C::AutoArmTime, 4},
    {0, C::AutoDisarmEnable, C::AutoDisarmTime, 6},
    {1, C::AutoArmEnable, C::AutoArmTime, 8},
    {1, C::AutoDisarmEnable, C::AutoDisarmTime, 10},
};

// Single-byte fields: partition row, column, offset, bits sent (the day lists have seven items).
struct TimesByte {
    int partition;
    const char *column;
    int offset;
    // The mask applies only when encoding. With 0x7F, bit 7 always goes out as 0 (a stored 0xFF is
    // sent as 0x7F); decoding stores the byte unmasked.
    quint8 sentBits = 0xFF;
};

constexpr TimesByte kTimesBytes[] = {
    {0, C::ExitInterval, 0},
    {1, C::ExitInterval, 1},
    {0, C::GeneralAlarmDuration, 2},
    {0, C::Zones24AlarmDuration, 3},
    {0, C::AutoDisarmDays, 12, 0x7F},
    {1, C::AutoDisarmDays, 13, 0x7F},
    {0, C::FireZonesAlarmDuration, 14},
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
        // A pair starts as the off value and is replaced only for a ticked time, so an unticked
        // time sends the off pair whatever its text holds.
        QByteArray pair = TimeOffPair();
        if (RowFlag(row, time.enableColumn)) {
            const std::optional<QByteArray> parsed = TimePairBytes(RowText(row, time.timeColumn));
            // One ticked time that cannot be parsed ends the whole encode, so no partial image is
            // produced.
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
        // Any two bytes whose OR is FF mean off, for example FF FF or 0F F0. The flag is cleared
        // and the stored time text stays.
        if ((hour | minute) == 0xFF) {
            row.insert(time.enableColumn, false);
            continue;
        }
        const QString text = TimeOfDayText(hour, minute);
        // A pair outside the time of day gives an empty text here, so neither the flag nor the
        // time is changed.
        if (text.isEmpty())
            continue;
        row.insert(time.timeColumn, text);
        row.insert(time.enableColumn, true);
    }
    return true;
}

namespace {

AreaBlocks timesBlocks(bool send)
{
    return {kTimesArea, kTimesImageSize,
            send ? QStringLiteral("Αποστολή προγραμματισμού χρόνων...") : QStringLiteral("Λήψη προγραμματισμού χρόνων..."),
            {50}};
}

}  // namespace

const QString &TimesEncodeErrorCaption()
{
    static const QString caption = QStringLiteral("Σφάλμα ώρας");
    return caption;
}

const QString &TimesEncodeErrorText()
{
    static const QString text = QStringLiteral("Μια ώρα αυτόματης όπλισης ή αφόπλισης δεν είναι έγκυρη. Η αποστολή χρόνων δεν έγινε.");
    return text;
}

bool GetTimesArea(PanelLink &link, Row &part1, Row &part2)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const std::optional<QByteArray> image = ReadAreaBlocks(link, timesBlocks(false));
    // The rows change only if the block was read and the decode accepted its length.
    return image && DecodeTimes(*image, part1, part2);
}

bool SendTimesArea(PanelLink &link, const Row &part1, const Row &part2)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // Encoding happens inside the frame but before any write, so a ticked time that cannot be
    // encoded means nothing is sent.
    const std::optional<QByteArray> image = EncodeTimes(part1, part2);
    if (!image) {
        Front::instance().showMessage(TimesEncodeErrorCaption(), TimesEncodeErrorText(), MessageIcon::Error);
        return false;
    }
    return WriteAreaBlocks(link, timesBlocks(true), *image);
}

const AreaDescription &TimesArea()
{
    static const AreaDescription area{
        QStringLiteral("times"),
        {QLatin1String(kTimesPart1Table), QLatin1String(kTimesPart2Table)},
        {{kTimesArea, kTimesImageSize}},
        {},
        false,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            return GetTimesArea(link, SingleRow(tables, QLatin1String(kTimesPart1Table)),
                                SingleRow(tables, QLatin1String(kTimesPart2Table)));
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            return SendTimesArea(link, tables.value(QLatin1String(kTimesPart1Table)).value(0),
                                 tables.value(QLatin1String(kTimesPart2Table)).value(0));
        },
    };
    return area;
}

}  // namespace delvo
