/*
 * Converts each partition's SMS event routing and the shared SMS language row to panel bytes and
 * back, and moves them over the link. Each event byte packs six phone flags, with bit numbers
 * taken from positions in SmsEventPhoneColumns; each language byte is a position in
 * SmsLanguageTexts. Get reads the event blocks and then the language block inside one
 * OperationFrame, decodes them into copies, and assigns the copies only when both decode. Send
 * writes in the same order and stops at the first failure. SmsArea maps the parts "1" and "2" to
 * partitions for the registry.
 */
#include "core/areas/events_phones.h"

#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

QString smsStatus(int partition, bool sending)
{
    // Any partition other than 2 gets the first-partition wording, matching how EventsPhonesTable
    // and SmsEventsBase fall back.
    const QString which = partition == 2 ? QStringLiteral("2ου") : QStringLiteral("1ου");
    return (sending ? QStringLiteral("Αποστολή προγραμματισμού ενημέρωσης SMS %1 τμήματος...")
                    : QStringLiteral("Λήψη προγραμματισμού ενημέρωσης SMS %1 τμήματος..."))
        .arg(which);
}

// The partition's events in two blocks; the languages follow in a block of their own.
MemoryBlocks smsEventBlocks(int partition, bool sending)
{
    const quint16 base = SmsEventsBase(partition);
    // The first block holds events 1..60 at base. The second holds the remaining 17 (77 - 60) at
    // base + 60, which is 0x3C. Their figures, 30 and 60, come before the language block's 90.
    return {base,
            kSmsEventCount,
            smsStatus(partition, sending),
            {{base, kSmsFirstBlockEvents, 30},
             {quint16(base + kSmsFirstBlockEvents), kSmsEventCount - kSmsFirstBlockEvents, 60}}};
}

constexpr int kSmsLanguagesPercent = 90;

int partitionOfPart(const QString &part)
{
    // Only the exact text "2" selects partition 2; any other part text, including an empty one,
    // selects 1.
    return part == QLatin1String("2") ? 2 : 1;
}

}  // namespace

QString EventsPhonesTable(int partition)
{
    return QLatin1String(partition == 2 ? kEventsPhonesTable2 : kEventsPhonesTable1);
}

quint16 SmsEventsBase(int partition)
{
    return partition == 2 ? kSmsEventsBase2 : kSmsEventsBase1;
}

const QStringList &SmsLanguageTexts()
{
    // The list position is the byte value: Greek 0, English 1, Italian 2.
    static const QStringList texts = {
        QStringLiteral("ΕΛΛΗΝΙΚΑ"),
        QStringLiteral("ΑΓΓΛΙΚΑ"),
        QStringLiteral("ΙΤΑΛΙΚΑ"),
    };
    return texts;
}

const QStringList &SmsEventPhoneColumns()
{
    // The list position is the bit number, so PHONE_CHANNEL_A_1 is bit 0 and PHONE_CHANNEL_B_3 is
    // bit 5.
    static const QStringList columns = {
        QStringLiteral("PHONE_CHANNEL_A_1"), QStringLiteral("PHONE_CHANNEL_A_2"), QStringLiteral("PHONE_CHANNEL_A_3"),
        QStringLiteral("PHONE_CHANNEL_B_1"), QStringLiteral("PHONE_CHANNEL_B_2"), QStringLiteral("PHONE_CHANNEL_B_3"),
    };
    return columns;
}

const QStringList &SmsLanguageColumns()
{
    static const QStringList columns = {
        QStringLiteral("CHANNEL_A_PHONE_1"), QStringLiteral("CHANNEL_A_PHONE_2"), QStringLiteral("CHANNEL_A_PHONE_3"),
        QStringLiteral("CHANNEL_B_PHONE_1"), QStringLiteral("CHANNEL_B_PHONE_2"), QStringLiteral("CHANNEL_B_PHONE_3"),
    };
    return columns;
}

QByteArray EncodeEventsPhones(const Rows &rows)
{
    // The buffer starts zeroed, so events with no row send 0 and bits 6 and 7 stay clear.
    QByteArray bytes(kSmsEventCount, '\0');
    const auto &columns = SmsEventPhoneColumns();
    // The loop stops at whichever is smaller, 77 or the row count. Example: a row with A_1 and B_2
    // set gives bits 0 and 4, which is 0x11.
    for (int e = 0; e < kSmsEventCount && e < rows.size(); ++e) {
        quint8 b = 0;
        for (int bit = 0; bit < columns.size(); ++bit)
            b |= BitIf(RowFlag(rows[e], columns[bit]), bit);
        bytes[e] = char(b);
    }
    return bytes;
}

bool DecodeEventsPhones(const QByteArray &bytes, Rows &rows)
{
    // The length is checked before any row is written.
    if (!HasImage(bytes, kSmsEventCount))
        return false;
    const auto &columns = SmsEventPhoneColumns();
    // Only rows that exist are updated; bytes past the last row are read but not used, and bits 6
    // and 7 are never looked at.
    for (int e = 0; e < kSmsEventCount && e < rows.size(); ++e) {
        for (int bit = 0; bit < columns.size(); ++bit)
            rows[e][columns[bit]] = BitSet(ByteAt(bytes, e), bit);
    }
    return true;
}

QByteArray EncodeSmsLanguages(const Row &languages)
{
    QByteArray bytes(kSmsLanguageCount, '\0');
    const auto &columns = SmsLanguageColumns();
    // The index i is both the position of the column in SmsLanguageColumns and the byte offset at
    // 0x5800.
    for (int i = 0; i < kSmsLanguageCount; ++i)
        bytes[i] = char(ListValue(SmsLanguageTexts(), languages.value(columns[i])));
    return bytes;
}

bool DecodeSmsLanguages(const QByteArray &bytes, Row &languages)
{
    // As with the events, a short reply is refused before any column changes.
    if (!HasImage(bytes, kSmsLanguageCount))
        return false;
    const auto &columns = SmsLanguageColumns();
    for (int i = 0; i < kSmsLanguageCount; ++i)
        SetListTextOrKeep(languages, columns[i], SmsLanguageTexts(), ByteAt(bytes, i));
    return true;
}

bool GetEventsPhonesArea(PanelLink &link, int partition, Rows &events, Row &languages)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const std::optional<QByteArray> eventBytes = ReadMemoryBlocks(link, smsEventBlocks(partition, false));
    if (!eventBytes)
        return false;
    const std::optional<QByteArray> languageBytes = ReadMemoryBlock(link, kSmsLanguagesAddress, kSmsLanguageCount,
                                                                    kSmsLanguagesPercent, smsStatus(partition, false));
    if (!languageBytes)
        return false;
    // Decoding into copies means a failed decode leaves both of the caller's tables exactly as
    // they were.
    Rows newEvents = events;
    Row newLanguages = languages;
    if (!DecodeEventsPhones(*eventBytes, newEvents)
        || !DecodeSmsLanguages(*languageBytes, newLanguages))
        return false;
    events = newEvents;
    languages = newLanguages;
    return true;
}

bool SendEventsPhonesArea(PanelLink &link, int partition, const Rows &events, const Row &languages)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // The && stops the send before the language block when an event block fails. Event blocks that
    // were already written stay on the panel.
    return WriteMemoryBlocks(link, smsEventBlocks(partition, true), EncodeEventsPhones(events))
           && WriteMemoryBlock(link, kSmsLanguagesAddress, EncodeSmsLanguages(languages), kSmsLanguagesPercent,
                               smsStatus(partition, true));
}

const AreaDescription &SmsArea()
{
    // Address ranges are inclusive: each ends at base + count - 1, for example 0x5600..0x564C for
    // partition 1's 77 bytes.
    static const AreaDescription area{
        QStringLiteral("sms"),
        {QLatin1String(kEventsPhonesTable1), QLatin1String(kEventsPhonesTable2), QLatin1String(kSmsLanguageTable)},
        {},
        {{kSmsEventsBase1, kSmsEventsBase1 + kSmsEventCount - 1},
         {kSmsEventsBase2, kSmsEventsBase2 + kSmsEventCount - 1},
         {kSmsLanguagesAddress, kSmsLanguagesAddress + kSmsLanguageCount - 1}},
        false,
        {QStringLiteral("1"), QStringLiteral("2")},
        {},
        [](PanelLink &link, TableSet &tables, const QString &part, int) {
            const int partition = partitionOfPart(part);
            Rows events = tables.value(EventsPhonesTable(partition));
            // The language row is row 0 of SMSLanguage; the partition's rows seed the decode so
            // that columns the bytes do not carry are kept.
            Row languages = tables.value(QLatin1String(kSmsLanguageTable)).value(0);
            if (!GetEventsPhonesArea(link, partition, events, languages))
                return false;
            // The tables are written back only after a successful Get, so a failure leaves them
            // unchanged.
            tables[EventsPhonesTable(partition)] = events;
            SingleRow(tables, QLatin1String(kSmsLanguageTable)) = languages;
            return true;
        },
        [](PanelLink &link, const TableSet &tables, const QString &part) {
            const int partition = partitionOfPart(part);
            return SendEventsPhonesArea(link, partition, tables.value(EventsPhonesTable(partition)),
                                        tables.value(QLatin1String(kSmsLanguageTable)).value(0));
        },
    };
    return area;
}

}  // namespace delvo
