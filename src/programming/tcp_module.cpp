/*
 * Lays out the TCP module settings row as a fixed image for the panel and reads it back. The image
 * holds four address entries (two per station), the SIM access texts, four test-time bytes and one
 * enciphered 16-byte key per station. Keys pass through EncipherStationKey and DecipherStationKey
 * with the caller's StationKeySettings. Either direction returns false when a key step fails.
 */
#include "programming/tcp_module.h"

namespace delvo {

namespace {

constexpr int kAddressSlotBytes = 32;
// An entry has its port big-endian at +32 and its flags at +34, so four entries fill bytes 0 to
// 139, just before the APN.
constexpr int kAddressEntryBytes = 35;  // text, port (2), flags
constexpr int kApnOffset = 140, kApnBytes = 30;
constexpr int kUserOffset = 170, kUserBytes = 20;
constexpr int kPasswordOffset = 190, kPasswordBytes = 20;
constexpr int kTestOffset = 210;
constexpr int kKeyOffsets[2] = {214, 230};
constexpr int kKeyBytes = 16;

// Flags byte of an address.
constexpr quint8 kFlagTcp = 0x01;
constexpr quint8 kFlagEncryption = 0x02;
constexpr quint8 kFlagGprs = 0x04;
constexpr quint8 kFlagTcpIp = 0x08;

// Prefix of the columns of address a (1, 2) of station s (1, 2), e.g. "STATION1_IP2".
QString addressColumn(int s, int a)
{
    return QStringLiteral("STATION%1_IP%2").arg(s).arg(a);
}

int addressOffset(int s, int a)
{
    // Station 1 address 1 starts at 0 and address 2 at 35; station 2's addresses start at 70 and
    // 105.
    return kAddressEntryBytes * (2 * (s - 1) + (a - 1));
}

QString keyColumn(int s)
{
    return QStringLiteral("STATION%1_ENCRYPTION_KEY").arg(s);
}

// Test bytes: station 1 hours, minutes, station 2 hours, minutes.
const char *const kTestColumns[4] = {"STATION1_TEST_HOURS", "STATION1_TEST_MINUTES", "STATION2_TEST_HOURS",
                                     "STATION2_TEST_MINUTES"};

void putText(QByteArray &image, int offset, int slot, const QString &text)
{
    // Only as many bytes as the text has are written, with no terminator. The rest of the slot
    // keeps the zeros of the fresh image, which getText reads as the end. A text that fills the
    // whole slot has no zero after it.
    const QByteArray bytes = text.toLatin1().left(slot);
    image.replace(offset, bytes.size(), bytes);
}

// Printable characters from the start of the slot up to the first other byte.
QString getText(const QByteArray &image, int offset, int slot)
{
    QString text;
    for (int i = 0; i < slot; ++i) {
        const auto b = quint8(image[offset + i]);
        if (b < 32 || b > 126)
            break;
        text.append(QLatin1Char(char(b)));
    }
    return text;
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A stored key text as 16 bytes: its leading hexadecimal digit pairs, the rest 0.
QByteArray keyBytes(const QString &text)
{
    int n = 0;
    // Counts leading hex digits up to 32 and drops an odd last one; e.g. "AB12Z" keeps "AB12" and
    // "ABC" keeps "AB".
    while (n < text.size() && n < 2 * kKeyBytes && QStringLiteral("0123456789ABCDEFabcdef").contains(text[n]))
        ++n;
    QByteArray block;
    PrepareKeyBlock(text.left(n - n % 2), block);
    return block;
}

}  // namespace

bool EncodeTcpArea(const Row &tcp, const StationKeySettings &settings, QByteArray &image, QString &error)
{
    QByteArray out(kTcpImageBytes, '\0');
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            const QString col = addressColumn(s, a);
            const int at = addressOffset(s, a);
            putText(out, at, kAddressSlotBytes, tcp.value(col).toString());
            const QString port = tcp.value(col + QStringLiteral("_PORT")).toString();
            // A port that is empty or not all digits leaves both bytes 0, which decoding shows as
            // an empty port. Values beyond 65535, or too long to convert, store 65535 (0xFF 0xFF).
            if (allDigits(port)) {
                bool ok = false;
                uint value = port.toUInt(&ok);
                if (!ok || value > 65535)
                    value = 65535;
                out[at + 32] = char(value >> 8);
                out[at + 33] = char(value & 0xFF);
            }
            quint8 flags = 0;
            // Protocol value 0 sets the TCP flag. Decoding turns the flag back into 0 and its
            // absence into 1, so any other value reads back as 1.
            if (tcp.value(col + QStringLiteral("_PROTOCOL")).toInt() == 0)
                flags |= kFlagTcp;
            if (tcp.value(col + QStringLiteral("_ENCRYPTION")).toBool())
                flags |= kFlagEncryption;
            if (tcp.value(col + QStringLiteral("_CHANNEL_GPRS")).toBool())
                flags |= kFlagGprs;
            if (tcp.value(col + QStringLiteral("_CHANNEL_TCPIP")).toBool())
                flags |= kFlagTcpIp;
            out[at + 34] = char(flags);
        }
    }
    putText(out, kApnOffset, kApnBytes, tcp.value(QStringLiteral("SIM_APN")).toString());
    putText(out, kUserOffset, kUserBytes, tcp.value(QStringLiteral("SIM_USER_NAME")).toString());
    putText(out, kPasswordOffset, kPasswordBytes, tcp.value(QStringLiteral("SIM_PASSWORD")).toString());
    for (int i = 0; i < 4; ++i)
        out[kTestOffset + i] = char(qBound(0, tcp.value(QLatin1String(kTestColumns[i])).toInt(), 255));
    for (int s = 1; s <= 2; ++s) {
        QByteArray cipher;
        // On a failed key step the caller's image is cleared rather than left holding a partial
        // result.
        if (!EncipherStationKey(keyBytes(tcp.value(keyColumn(s)).toString()), settings, cipher, error)) {
            image.clear();
            return false;
        }
        out.replace(kKeyOffsets[s - 1], kKeyBytes, cipher.left(kKeyBytes));
    }
    image = out;
    return true;
}

bool DecodeTcpArea(const QByteArray &image, const StationKeySettings &settings, Row &tcp, QString &error)
{
    if (image.size() < kTcpImageBytes) {
        error = QString::fromLatin1(StationKeyError::kLength);
        return false;
    }
    // Changes go to a copy, so the caller's row stays as it was when a key cannot be deciphered.
    Row row = tcp;
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            const QString col = addressColumn(s, a);
            const int at = addressOffset(s, a);
            row[col] = getText(image, at, kAddressSlotBytes);
            const int port = (quint8(image[at + 32]) << 8) | quint8(image[at + 33]);
            row[col + QStringLiteral("_PORT")] = port == 0 ? QString() : QString::number(port);
            const auto flags = quint8(image[at + 34]);
            row[col + QStringLiteral("_PROTOCOL")] = (flags & kFlagTcp) ? 0 : 1;
            row[col + QStringLiteral("_ENCRYPTION")] = bool(flags & kFlagEncryption);
            row[col + QStringLiteral("_CHANNEL_GPRS")] = bool(flags & kFlagGprs);
            row[col + QStringLiteral("_CHANNEL_TCPIP")] = bool(flags & kFlagTcpIp);
        }
    }
    row[QStringLiteral("SIM_APN")] = getText(image, kApnOffset, kApnBytes);
    row[QStringLiteral("SIM_USER_NAME")] = getText(image, kUserOffset, kUserBytes);
    row[QStringLiteral("SIM_PASSWORD")] = getText(image, kPasswordOffset, kPasswordBytes);
    for (int i = 0; i < 4; ++i)
        row[QLatin1String(kTestColumns[i])] = int(quint8(image[kTestOffset + i]));
    for (int s = 1; s <= 2; ++s) {
        QByteArray plain;
        if (!DecipherStationKey(image.mid(kKeyOffsets[s - 1], kKeyBytes), settings, plain, error))
            return false;
        // Deciphered keys are shown as uppercase hex text.
        row[keyColumn(s)] = QString::fromLatin1(plain.toHex().toUpper());
    }
    tcp = row;
    return true;
}

}  // namespace delvo
