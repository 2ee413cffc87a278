/*
 * Builds and checks the hex-text frames of the panel link. MakeRequest adds the sum and
 * exclusive-or trailer with AppendChecksum and renders each byte with BytesToHexList.
 * ParseReplyFrame decodes a reply's digits and checks the same trailer.
 */
#include "core/link/frame.h"

namespace delvo {

void AppendChecksum(QByteArray &block, int h)
{
    // A block shorter than three bytes, or an h past its end, is left unchanged.
    if (h < 2 || h >= block.size())
        return;
    quint8 sum = 0;
    quint8 x = 0;
    for (int i = 0; i <= h - 2; ++i) {
        const auto b = static_cast<quint8>(block[i]);
        // Both run in 8 bits: {0xF0, 0x20} gives sum 0x10 (0x110 wrapped) and exclusive-or 0xD0.
        sum = static_cast<quint8>(sum + b);
        x ^= b;
    }
    block[h - 1] = static_cast<char>(sum);
    block[h] = static_cast<char>(x);
}

void BytesToHexList(const QByteArray &block, int h, QStringList &list)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i <= h && i < block.size(); ++i) {
        const auto b = static_cast<quint8>(block[i]);
        const QChar pair[2] = {QLatin1Char(digits[b >> 4]), QLatin1Char(digits[b & 0x0F])};
        list.append(QString(pair, 2));
    }
}

static int hexValue(QChar c)
{
    // Accepts lower-case digits too, though BytesToHexList writes only upper case.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

bool ParseReplyFrame(const QString &replyText, QByteArray &receivedData)
{
    // Exactly one pair of parentheses, in order; text outside them is ignored.
    if (replyText.count(QLatin1Char('(')) != 1 || replyText.count(QLatin1Char(')')) != 1)
        return false;
    const qsizetype open = replyText.indexOf(QLatin1Char('('));
    const qsizetype close = replyText.indexOf(QLatin1Char(')'));
    if (open > close)
        return false;
    const QStringView digits = QStringView(replyText).mid(open + 1, close - open - 1);
    if (digits.size() % 2 != 0)
        return false;
    for (QChar c : digits) {
        if (hexValue(c) < 0)
            return false;
    }
    const qsizetype n = digits.size() / 2;
    receivedData.resize(n);
    for (qsizetype k = 0; k < n; ++k)
        receivedData[k] = static_cast<char>((hexValue(digits[2 * k]) << 4) | hexValue(digits[2 * k + 1]));
    // Fewer than two bytes cannot hold a trailer.
    if (n < 2)
        return false;
    quint8 sum = 0;
    quint8 x = 0;
    for (qsizetype i = 0; i <= n - 3; ++i) {
        const auto b = static_cast<quint8>(receivedData[i]);
        sum = static_cast<quint8>(sum + b);
        x ^= b;
    }
    return static_cast<quint8>(receivedData[n - 2]) == sum && static_cast<quint8>(receivedData[n - 1]) == x;
}

QStringList MakeRequest(const QByteArray &payload)
{
    QByteArray block = payload;
    // Two zero bytes are added for the trailer, which AppendChecksum fills; an empty payload gives
    // two bytes, too short for it, so its frame is (0000).
    block.resize(payload.size() + 2);
    AppendChecksum(block, static_cast<int>(block.size()) - 1);
    QStringList list;
    BytesToHexList(block, static_cast<int>(block.size()) - 1, list);
    list.insert(0, QStringLiteral("("));
    list.append(QStringLiteral(")"));
    return list;
}

QString RequestText(const QStringList &list)
{
    return list.join(QString());
}

}  // namespace delvo
