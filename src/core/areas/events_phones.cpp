#include "core/areas/events_phones.h"

#include "core/programming/packing.h"

namespace delvo {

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
    if (!HasImage(bytes, kSmsEventCount))
        return false;
    const auto &columns = SmsEventPhoneColumns();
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
    for (int i = 0; i < kSmsLanguageCount; ++i)
        bytes[i] = char(ListValue(SmsLanguageTexts(), languages.value(columns[i])));
    return bytes;
}

bool DecodeSmsLanguages(const QByteArray &bytes, Row &languages)
{
    if (!HasImage(bytes, kSmsLanguageCount))
        return false;
    const auto &columns = SmsLanguageColumns();
    for (int i = 0; i < kSmsLanguageCount; ++i)
        SetListTextOrKeep(languages, columns[i], SmsLanguageTexts(), ByteAt(bytes, i));
    return true;
}

}  // namespace delvo
