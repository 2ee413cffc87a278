/*
 * Implements the shared packing helpers: list lookups for choice texts, typed reads of row
 * columns, digit nibbles, hexadecimal codes, big-endian numbers, fixed-size text slots and times
 * of day. The functions hold no state and build on one another: the NumberedList pair goes through
 * ListPosition and ListText, NibbleNumbersText through UnpackNibbles, HexCodeBytes through
 * HexDigitValue and PutBigEndian, and TimePairBytes through ParseTimeOfDay. Writers that take an
 * offset expect the caller to have sized the image.
 */
#include "core/programming/packing.h"

#include <algorithm>

namespace delvo {

int ListPosition(const QStringList &texts, const QVariant &text)
{
    // A null variant is rejected before toString, which would turn it into an empty text that
    // could match an empty list entry; with duplicate entries indexOf gives the first.
    if (text.isNull())
        return -1;
    return int(texts.indexOf(text.toString()));
}

int ListValue(const QStringList &texts, const QVariant &text, int noMatch)
{
    const int position = ListPosition(texts, text);
    return position < 0 ? noMatch : position;
}

QString ListText(const QStringList &texts, int position)
{
    return position >= 0 && position < texts.size() ? texts.at(position) : QString();
}

void SetListTextOrKeep(Row &row, const QString &column, const QStringList &texts, int position)
{
    if (position >= 0 && position < texts.size())
        row.insert(column, texts.at(position));
}

int NumberedListValue(const QStringList &texts, const QVariant &text)
{
    // No match gives -1 + 1 = 0; the third text (position 2) gives 3, and NumberedListText(texts,
    // 3) reads position 2 back.
    return ListPosition(texts, text) + 1;
}

QString NumberedListText(const QStringList &texts, int value)
{
    return ListText(texts, value - 1);
}

bool RowFlag(const Row &row, const QString &column) { return row.value(column).toBool(); }

int RowInt(const Row &row, const QString &column) { return row.value(column).toInt(); }

QString RowText(const Row &row, const QString &column) { return row.value(column).toString(); }

quint8 RowByte(const Row &row, const QString &column)
{
    // Clamped before the cast, so 300 becomes 255 and -5 becomes 0 instead of wrapping.
    return quint8(std::clamp(RowInt(row, column), 0, 255));
}

QByteArray PackNibbles(const QList<quint8> &nibbles, int byteCount, quint8 fill)
{
    QByteArray bytes(byteCount, 0);
    for (int j = 0; j < byteCount; ++j) {
        // Example: nibbles {1, 2, 3} with byteCount 2 and fill 0x0F give 12 3F; each half is
        // masked to four bits so it cannot spill into the other.
        const quint8 high = 2 * j < nibbles.size() ? nibbles.at(2 * j) : fill;
        const quint8 low = 2 * j + 1 < nibbles.size() ? nibbles.at(2 * j + 1) : fill;
        bytes[j] = char(((high & 0x0F) << 4) | (low & 0x0F));
    }
    return bytes;
}

QList<quint8> UnpackNibbles(const QByteArray &bytes)
{
    QList<quint8> nibbles;
    nibbles.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        nibbles.append(quint8(c) >> 4);
        nibbles.append(quint8(c) & 0x0F);
    }
    return nibbles;
}

std::optional<QList<quint8>> DecimalDigitNibbles(const QString &text)
{
    QList<quint8> nibbles;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        nibbles.append(quint8(c.unicode() - u'0'));
    }
    return nibbles;
}

QString NibbleNumbersText(const QByteArray &bytes, quint8 skip)
{
    QString text;
    for (const quint8 nibble : UnpackNibbles(bytes)) {
        // Example: bytes 12 3F unpack to 1, 2, 3, 15; with the default skip the fill is dropped,
        // giving "123".
        if (nibble != skip)
            text += QString::number(nibble);
    }
    return text;
}

std::optional<QByteArray> HexCodeBytes(const QString &text, int byteCount)
{
    // Two digits fill one byte, so "1A2F" passes with byteCount 2 and "1A2F0" does not.
    if (text.isEmpty() || text.size() > 2 * byteCount)
        return std::nullopt;
    // Digits only: toUInt alone would also take a "0x" prefix or spaces.
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return HexDigitValue(c) >= 0; }))
        return std::nullopt;
    // Every character is already checked, so the conversion cannot fail: "1A2F" gives 0x1A2F,
    // written as 1A 2F, and "F" gives 00 0F.
    const quint32 value = text.toUInt(nullptr, 16);
    QByteArray bytes(byteCount, 0);
    PutBigEndian(bytes, 0, value, byteCount);
    return bytes;
}

QString HexDigitsText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

void PutBigEndian(QByteArray &image, int offset, quint32 value, int size)
{
    // Writes from the last byte backwards, taking the low eight bits each time: 0x1A2F with size 2
    // puts 2F at offset + 1, then 1A at offset.
    for (int i = size - 1; i >= 0; --i) {
        image[offset + i] = char(value & 0xFF);
        value >>= 8;
    }
}

quint32 BigEndianAt(const QByteArray &image, int offset, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | ByteAt(image, offset + i);
    return value;
}

void PutTextSlot(QByteArray &image, int offset, int size, const QByteArray &content, char fill)
{
    for (int i = 0; i < size; ++i)
        image[offset + i] = i < content.size() ? content.at(i) : fill;
}

QString PrintableSlotText(const QByteArray &image, int offset, int size)
{
    QString text;
    // Bounded by both the slot and the image; a zero byte ends the text, while a space fill counts
    // as printable and stays in it.
    for (int i = 0; i < size && offset + i < image.size(); ++i) {
        const quint8 b = ByteAt(image, offset + i);
        if (b < 32 || b > 126)
            break;
        text.append(QLatin1Char(char(b)));
    }
    return text;
}

std::optional<QTime> ParseTimeOfDay(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The text is trimmed first, then the formats are tried in order and the first valid time
    // wins: "7:05" gives 07:05:00 through "H:mm".
    for (const char *format : {"H:mm:ss", "H:mm", "HH:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

QString TimeOfDayText(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    return QTime(hour, minute).toString(QStringLiteral("HH:mm:ss"));
}

std::optional<QByteArray> TimePairBytes(const QString &text)
{
    const std::optional<QTime> time = ParseTimeOfDay(text);
    if (!time)
        return std::nullopt;
    QByteArray pair(2, 0);
    // Seconds are dropped: "7:30:45" gives the bytes 7 and 30.
    pair[0] = char(time->hour());
    pair[1] = char(time->minute());
    return pair;
}

}  // namespace delvo
