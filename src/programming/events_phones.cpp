/*
 * Packs the SMS event phone table and each phone's language choice into the byte blocks the panel
 * uses, and unpacks them back into rows. Each event becomes one byte whose bits mark the phones it
 * is sent to. Each phone's language becomes one byte holding the language's position in
 * SmsLanguageTexts.
 */
#include "programming/events_phones.h"

namespace delvo {

// Partition 2 selects the second base; any other value, including 0, gets the first.
quint16 SmsEventsBase(int partition)
{
    return partition == 2 ? kSmsEventsBase2 : kSmsEventsBase1;
}

const QStringList &SmsLanguageTexts()
{
    static const QStringList texts = {
        QStringLiteral("ΕΛΛΗΝΙΚΑ"),
        QStringLiteral("ΑΓΓΛΙΚΑ"),
        QStringLiteral("ΙΤΑΛΙΚΑ"),
    };
    return texts;
}

const QStringList &SmsEventPhoneColumns()
{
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
    QByteArray bytes(kSmsEventCount, '\0');
    const auto &columns = SmsEventPhoneColumns();
    // Each event gets one byte, with bit k set when the k-th phone column is true; e.g. channel A
    // phone 2 and channel B phone 1 give bits 1 and 3, byte 0x0A. Events with no row stay 0.
    for (int e = 0; e < kSmsEventCount && e < rows.size(); ++e) {
        quint8 b = 0;
        for (int bit = 0; bit < columns.size(); ++bit) {
            if (rows[e].value(columns[bit]).toBool())
                b |= quint8(1u << bit);
        }
        bytes[e] = char(b);
    }
    return bytes;
}

bool DecodeEventsPhones(const QByteArray &bytes, Rows &rows)
{
    if (bytes.size() < kSmsEventCount)
        return false;
    const auto &columns = SmsEventPhoneColumns();
    for (int e = 0; e < kSmsEventCount && e < rows.size(); ++e) {
        const auto b = quint8(bytes[e]);
        for (int bit = 0; bit < columns.size(); ++bit)
            rows[e][columns[bit]] = bool(b & (1u << bit));
    }
    return true;
}

QByteArray EncodeSmsLanguages(const Row &languages)
{
    QByteArray bytes(kSmsLanguageCount, '\0');
    const auto &columns = SmsLanguageColumns();
    for (int i = 0; i < kSmsLanguageCount; ++i)
        bytes[i] = char(qMax(0, SmsLanguageTexts().indexOf(languages.value(columns[i]).toString())));
    return bytes;
}

bool DecodeSmsLanguages(const QByteArray &bytes, Row &languages)
{
    if (bytes.size() < kSmsLanguageCount)
        return false;
    const auto &columns = SmsLanguageColumns();
    for (int i = 0; i < kSmsLanguageCount; ++i) {
        const int value = quint8(bytes[i]);
        // A byte past the end of the list leaves the row's current text as it is.
        if (value < SmsLanguageTexts().size())
            languages[columns[i]] = SmsLanguageTexts()[value];
    }
    return true;
}

}  // namespace delvo
