#include "core/areas/tcp_module.h"

#include "core/programming/packing.h"

namespace delvo {

namespace {

constexpr int kAddressSlotBytes = 32;
constexpr int kAddressEntryBytes = 35;  // text, port (2), flags
constexpr int kFlagsOffset = 34;       // within an address entry
constexpr int kApnOffset = 140, kApnBytes = 30;
constexpr int kUserOffset = 170, kUserBytes = 20;
constexpr int kPasswordOffset = 190, kPasswordBytes = 20;
constexpr int kTestOffset = 210;
constexpr int kKeyOffsets[2] = {214, 230};
constexpr int kKeyBytes = 16;

// Bits of the flags byte of an address.
constexpr int kFlagTcp = 0;
constexpr int kFlagEncryption = 1;
constexpr int kFlagGprs = 2;
constexpr int kFlagTcpIp = 3;

// Prefix of the columns of address a (1, 2) of station s (1, 2), e.g. "STATION1_IP2".
QString addressColumn(int s, int a)
{
    return QStringLiteral("STATION%1_IP%2").arg(s).arg(a);
}

int addressOffset(int s, int a)
{
    return kAddressEntryBytes * (2 * (s - 1) + (a - 1));
}

QString keyColumn(int s)
{
    return QStringLiteral("STATION%1_ENCRYPTION_KEY").arg(s);
}

// Test bytes: station 1 hours, minutes, station 2 hours, minutes.
const char *const kTestColumns[4] = {"STATION1_TEST_HOURS", "STATION1_TEST_MINUTES", "STATION2_TEST_HOURS",
                                     "STATION2_TEST_MINUTES"};

// Texts are single-byte, written from the slot's start, the rest of the slot 0.
void putText(QByteArray &image, int offset, int slot, const QString &text)
{
    PutTextSlot(image, offset, slot, text.toLatin1(), '\0');
}

// A stored key text as 16 bytes: its leading hexadecimal digit pairs, the rest 0.
QByteArray keyBytes(const QString &text)
{
    int n = 0;
    while (n < text.size() && n < 2 * kKeyBytes && HexDigitValue(text[n]) >= 0)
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
            putText(out, at, kAddressSlotBytes, RowText(tcp, col));
            const QString port = RowText(tcp, col + QStringLiteral("_PORT"));
            if (!port.isEmpty() && DecimalDigitNibbles(port)) {
                bool ok = false;
                uint value = port.toUInt(&ok);
                if (!ok || value > 65535)
                    value = 65535;
                PutBigEndian(out, at + kAddressSlotBytes, value, 2);
            }
            out[at + kFlagsOffset] = char(BitIf(RowInt(tcp, col + QStringLiteral("_PROTOCOL")) == 0, kFlagTcp)
                                | BitIf(RowFlag(tcp, col + QStringLiteral("_ENCRYPTION")), kFlagEncryption)
                                | BitIf(RowFlag(tcp, col + QStringLiteral("_CHANNEL_GPRS")), kFlagGprs)
                                | BitIf(RowFlag(tcp, col + QStringLiteral("_CHANNEL_TCPIP")), kFlagTcpIp));
        }
    }
    putText(out, kApnOffset, kApnBytes, RowText(tcp, QStringLiteral("SIM_APN")));
    putText(out, kUserOffset, kUserBytes, RowText(tcp, QStringLiteral("SIM_USER_NAME")));
    putText(out, kPasswordOffset, kPasswordBytes, RowText(tcp, QStringLiteral("SIM_PASSWORD")));
    for (int i = 0; i < 4; ++i)
        out[kTestOffset + i] = char(RowByte(tcp, QLatin1String(kTestColumns[i])));
    for (int s = 1; s <= 2; ++s) {
        QByteArray cipher;
        if (!EncipherStationKey(keyBytes(RowText(tcp, keyColumn(s))), settings, cipher, error)) {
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
    if (!HasImage(image, kTcpImageBytes)) {
        error = QString::fromLatin1(StationKeyError::kLength);
        return false;
    }
    Row row = tcp;
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            const QString col = addressColumn(s, a);
            const int at = addressOffset(s, a);
            row[col] = PrintableSlotText(image, at, kAddressSlotBytes);
            const quint32 port = BigEndianAt(image, at + kAddressSlotBytes, 2);
            row[col + QStringLiteral("_PORT")] = port == 0 ? QString() : QString::number(port);
            const quint8 flags = ByteAt(image, at + kFlagsOffset);
            row[col + QStringLiteral("_PROTOCOL")] = BitSet(flags, kFlagTcp) ? 0 : 1;
            row[col + QStringLiteral("_ENCRYPTION")] = BitSet(flags, kFlagEncryption);
            row[col + QStringLiteral("_CHANNEL_GPRS")] = BitSet(flags, kFlagGprs);
            row[col + QStringLiteral("_CHANNEL_TCPIP")] = BitSet(flags, kFlagTcpIp);
        }
    }
    row[QStringLiteral("SIM_APN")] = PrintableSlotText(image, kApnOffset, kApnBytes);
    row[QStringLiteral("SIM_USER_NAME")] = PrintableSlotText(image, kUserOffset, kUserBytes);
    row[QStringLiteral("SIM_PASSWORD")] = PrintableSlotText(image, kPasswordOffset, kPasswordBytes);
    for (int i = 0; i < 4; ++i)
        row[QLatin1String(kTestColumns[i])] = int(ByteAt(image, kTestOffset + i));
    for (int s = 1; s <= 2; ++s) {
        QByteArray plain;
        if (!DecipherStationKey(image.mid(kKeyOffsets[s - 1], kKeyBytes), settings, plain, error))
            return false;
        row[keyColumn(s)] = HexDigitsText(plain);
    }
    tcp = row;
    return true;
}

}  // namespace delvo
