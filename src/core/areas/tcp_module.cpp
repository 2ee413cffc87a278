/*
 * Converts the TCP/IP module's Tcp row to and from its 246-byte memory image, and moves that image
 * over the panel link. EncodeTcpArea and DecodeTcpArea handle four address entries, three SIM
 * texts, four test bytes and two station keys; the keys pass through EncipherStationKey and
 * DecipherStationKey with the transport settings. GetTcpArea reads the blocks of kTcpBlocks and
 * then decodes them. SendTcpArea checks the installed transport settings before it encodes and
 * writes. TcpModuleArea wraps both in lambdas over the Tcp table and marks the area's memory range
 * secret.
 */
#include "core/areas/tcp_module.h"

#include "core/base/front.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

constexpr int kAddressSlotBytes = 32;
// The 32 text bytes, the port at 32..33 and the flags at 34 make each entry 35 bytes, so entries
// start 35 bytes apart.
constexpr int kAddressEntryBytes = 35;  // text, port (2), flags
constexpr int kFlagsOffset = 34;       // within an address entry
constexpr int kApnOffset = 140, kApnBytes = 30;
constexpr int kUserOffset = 170, kUserBytes = 20;
constexpr int kPasswordOffset = 190, kPasswordBytes = 20;
constexpr int kTestOffset = 210;
// Each key slot holds 16 bytes: station 1 uses 214..229 and station 2 uses 230..245, which is the
// last byte of the 246-byte image.
constexpr int kKeyOffsets[2] = {214, 230};
constexpr int kKeyBytes = 16;

// Bits of the flags byte of an address.
constexpr int kFlagTcp = 0;
constexpr int kFlagEncryption = 1;
constexpr int kFlagGprs = 2;
constexpr int kFlagTcpIp = 3;

// Entries run station 1 main, station 1 alternative, station 2 main, station 2 alternative. For
// example, s=2, a=1 gives 35*(2*1+0)=70.
int addressOffset(int s, int a)
{
    return kAddressEntryBytes * (2 * (s - 1) + (a - 1));
}

// Test bytes: station 1 hours, minutes, station 2 hours, minutes.
QString testColumn(int i)
{
    // An even i gives hours and an odd i gives minutes, for station i/2+1. For example, i=3 gives
    // station 2's minutes, at byte 213.
    return i % 2 == 0 ? TcpColumn::TestHours(i / 2 + 1) : TcpColumn::TestMinutes(i / 2 + 1);
}

MemoryBlocks tcpBlocks(bool sending)
{
    // The block list starts empty and takes each kTcpBlocks entry's address, count and progress in
    // table order; the offset field is not passed on.
    MemoryBlocks blocks{kTcpBlocks[0].address, kTcpImageBytes,
                        sending ? QStringLiteral("Αποστολή προγραμματισμού παραμέτρων TCP...")
                                : QStringLiteral("Λήψη προγραμματισμού παραμέτρων TCP..."),
                        {}};
    for (const TcpBlock &b : kTcpBlocks)
        blocks.blocks.append({b.address, b.count, b.progress});
    return blocks;
}

// Texts are single-byte, written from the slot's start, the rest of the slot 0.
void putText(QByteArray &image, int offset, int slot, const QString &text)
{
    // QString::toLatin1 turns characters outside Latin-1 into '?'.
    PutTextSlot(image, offset, slot, text.toLatin1(), '\0');
}

// A stored key text as 16 bytes: its leading hexadecimal digit pairs, the rest 0.
QByteArray keyBytes(const QString &text)
{
    // Counts the leading hexadecimal digits, up to 32, and then drops an odd last digit. "ABC1Z"
    // stops at n=4 and keeps "ABC1"; "ABC" keeps only "AB".
    int n = 0;
    while (n < text.size() && n < 2 * kKeyBytes && HexDigitValue(text[n]) >= 0)
        ++n;
    QByteArray block;
    PrepareKeyBlock(text.left(n - n % 2), block);
    return block;
}

}  // namespace

namespace TcpColumn {
QString Address(int station, int address)
{
    return QStringLiteral("STATION%1_IP%2").arg(station).arg(address);
}
QString Port(int station, int address)
{
    return Address(station, address) + QStringLiteral("_PORT");
}
QString Encryption(int station, int address)
{
    return Address(station, address) + QStringLiteral("_ENCRYPTION");
}
QString Protocol(int station, int address)
{
    return Address(station, address) + QStringLiteral("_PROTOCOL");
}
QString ChannelGprs(int station, int address)
{
    return Address(station, address) + QStringLiteral("_CHANNEL_GPRS");
}
QString ChannelTcpIp(int station, int address)
{
    return Address(station, address) + QStringLiteral("_CHANNEL_TCPIP");
}
QString TestHours(int station)
{
    return QStringLiteral("STATION%1_TEST_HOURS").arg(station);
}
QString TestMinutes(int station)
{
    return QStringLiteral("STATION%1_TEST_MINUTES").arg(station);
}
QString Key(int station)
{
    return QStringLiteral("STATION%1_ENCRYPTION_KEY").arg(station);
}
}  // namespace TcpColumn

using namespace TcpColumn;

bool EncodeTcpArea(const Row &tcp, const StationKeySettings &settings, QByteArray &image, QString &error)
{
    QByteArray out(kTcpImageBytes, '\0');
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            const int at = addressOffset(s, a);
            putText(out, at, kAddressSlotBytes, RowText(tcp, Address(s, a)));
            const QString port = RowText(tcp, Port(s, a));
            // A port is written only when it is non-empty and passes DecimalDigitNibbles;
            // otherwise its two bytes stay 0 from the zeroed image. An all-digit value above
            // 65535, such as "70000", or one that toUInt rejects, is written as 65535 (FF FF).
            if (!port.isEmpty() && DecimalDigitNibbles(port)) {
                bool ok = false;
                uint value = port.toUInt(&ok);
                if (!ok || value > 65535)
                    value = 65535;
                PutBigEndian(out, at + kAddressSlotBytes, value, 2);
            }
            // Protocol 0 sets bit 0 (TCP). Any other protocol value leaves the bit clear, and
            // decoding reads that back as 1.
            out[at + kFlagsOffset] = char(BitIf(RowInt(tcp, Protocol(s, a)) == 0, kFlagTcp)
                                          | BitIf(RowFlag(tcp, Encryption(s, a)), kFlagEncryption)
                                          | BitIf(RowFlag(tcp, ChannelGprs(s, a)), kFlagGprs)
                                          | BitIf(RowFlag(tcp, ChannelTcpIp(s, a)), kFlagTcpIp));
        }
    }
    putText(out, kApnOffset, kApnBytes, RowText(tcp, QLatin1String(SimApn)));
    putText(out, kUserOffset, kUserBytes, RowText(tcp, QLatin1String(SimUserName)));
    putText(out, kPasswordOffset, kPasswordBytes, RowText(tcp, QLatin1String(SimPassword)));
    // The four test columns fill bytes 210..213, in the order set by testColumn.
    for (int i = 0; i < 4; ++i)
        out[kTestOffset + i] = char(RowByte(tcp, testColumn(i)));
    for (int s = 1; s <= 2; ++s) {
        QByteArray cipher;
        // If either key fails, the whole encode fails: image is cleared, error holds the cipher's
        // text, and the caller has nothing to send.
        if (!EncipherStationKey(keyBytes(RowText(tcp, Key(s))), settings, cipher, error)) {
            image.clear();
            return false;
        }
        // Only the first 16 bytes of the cipher text are stored, over the zeros of that station's
        // key slot.
        out.replace(kKeyOffsets[s - 1], kKeyBytes, cipher.left(kKeyBytes));
    }
    image = out;
    return true;
}

bool DecodeTcpArea(const QByteArray &image, const StationKeySettings &settings, Row &tcp, QString &error)
{
    // The length error reuses the station-key module's length text.
    if (!HasImage(image, kTcpImageBytes)) {
        error = QString::fromLatin1(StationKeyError::kLength);
        return false;
    }
    // The decode works on a copy, so tcp changes only when everything succeeds. The copy also
    // carries the stored keys into the early return below.
    Row row = tcp;
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            const int at = addressOffset(s, a);
            row[Address(s, a)] = PrintableSlotText(image, at, kAddressSlotBytes);
            const quint32 port = BigEndianAt(image, at + kAddressSlotBytes, 2);
            // A zero port reads back as an empty text, the same form that an empty or non-numeric
            // port takes when encoded.
            row[Port(s, a)] = port == 0 ? QString() : QString::number(port);
            const quint8 flags = ByteAt(image, at + kFlagsOffset);
            row[Protocol(s, a)] = BitSet(flags, kFlagTcp) ? 0 : 1;
            row[Encryption(s, a)] = BitSet(flags, kFlagEncryption);
            row[ChannelGprs(s, a)] = BitSet(flags, kFlagGprs);
            row[ChannelTcpIp(s, a)] = BitSet(flags, kFlagTcpIp);
        }
    }
    row[QLatin1String(SimApn)] = PrintableSlotText(image, kApnOffset, kApnBytes);
    row[QLatin1String(SimUserName)] = PrintableSlotText(image, kUserOffset, kUserBytes);
    row[QLatin1String(SimPassword)] = PrintableSlotText(image, kPasswordOffset, kPasswordBytes);
    for (int i = 0; i < 4; ++i)
        row[testColumn(i)] = int(ByteAt(image, kTestOffset + i));
    // Without the transport settings the keys cannot be read: the stored ones stay. An empty key
    // would go back to the panel enciphered at the next Send, in place of the station's own.
    if (!StationKeySettingsProblem(settings).isEmpty()) {
        // Both key fields still hold the stored values from the copy; every other field comes from
        // the image.
        tcp = row;
        return true;
    }
    for (int s = 1; s <= 2; ++s) {
        QByteArray plain;
        // If either key cannot be deciphered, the function returns false and tcp stays untouched,
        // even though the rest decoded.
        if (!DecipherStationKey(image.mid(kKeyOffsets[s - 1], kKeyBytes), settings, plain, error))
            return false;
        // The plain key is stored as hexadecimal digit text, the form that keyBytes reads back at
        // the next encode.
        row[Key(s)] = HexDigitsText(plain);
    }
    tcp = row;
    return true;
}

const QString &TransportSettingsMissingCaption()
{
    static const QString caption = QStringLiteral("Σφάλμα κλειδιού μεταφοράς");
    return caption;
}

const QString &TransportKeyDialogName()
{
    static const QString name = QStringLiteral("Κλειδί μεταφοράς TCP/IP");
    return name;
}

QString TransportSettingsMissingText(const QString &setting)
{
    // The setting chooses the wording: kTransportIvSetting names the vector, and any other value
    // names the transport key. The raw setting name and the dialog name fill %2 and %3.
    return QStringLiteral("Δεν έχει οριστεί %1 (%2) της μονάδας NEXOR. Ορίστε το κλειδί μεταφοράς και το διάνυσμα "
                          "με τις τιμές που χρησιμοποιούν οι μονάδες, στο «%3» (κουμπί στη σελίδα «Ρυθμίσεις "
                          "TCP/IP» ή μενού «Επικοινωνία»). Η αποστολή δεν έγινε.")
        .arg(setting == QLatin1String(kTransportIvSetting) ? QStringLiteral("το διάνυσμα")
                                                            : QStringLiteral("το κλειδί μεταφοράς"),
             setting, TransportKeyDialogName());
}

QString StationKeysKeptText()
{
    return QStringLiteral("Τα κλειδιά κρυπτογράφησης των σταθμών δεν διαβάστηκαν από τη μονάδα NEXOR, επειδή δεν "
                          "έχει οριστεί το κλειδί μεταφοράς και το διάνυσμα («%1»). Κρατήθηκαν τα αποθηκευμένα "
                          "κλειδιά· οι υπόλοιπες ρυθμίσεις TCP/IP διαβάστηκαν.")
        .arg(TransportKeyDialogName());
}

namespace {
void showCipherError(const QString &error)
{
    Front::instance().showMessage(QStringLiteral("Σφάλμα κρυπτογράφησης"), error, MessageIcon::Error);
}
}  // namespace

bool GetTcpArea(PanelLink &link, Row &tcp)
{
    // The operation frame covers the whole Get. If it cannot start, nothing is read and false is
    // returned.
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // tcp changes only after all blocks arrive and the decode succeeds; a decode failure shows the
    // cipher error instead.
    const std::optional<QByteArray> image = ReadMemoryBlocks(link, tcpBlocks(false));
    if (!image)
        return false;
    QString error;
    if (!DecodeTcpArea(*image, InstalledStationKeySettings(), tcp, error)) {
        showCipherError(error);
        return false;
    }
    // Said without stopping the user: the rest of the area did arrive (and Get all goes on).
    if (!StationKeySettingsProblem(InstalledStationKeySettings()).isEmpty())
        Front::instance().notify(TransportSettingsMissingCaption(), StationKeysKeptText());
    return true;
}

bool SendTcpArea(PanelLink &link, const Row &tcp)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const StationKeySettings &settings = InstalledStationKeySettings();
    // This check comes before encoding: while any transport setting is missing or malformed,
    // nothing is encoded or written, and the warning names that setting.
    const QString missing = StationKeySettingsProblem(settings);
    if (!missing.isEmpty()) {
        Front::instance().showMessage(TransportSettingsMissingCaption(), TransportSettingsMissingText(missing),
                                      MessageIcon::Warning);
        return false;
    }
    QByteArray image;
    QString error;
    if (!EncodeTcpArea(tcp, settings, image, error)) {
        showCipherError(error);
        return false;
    }
    // The result is that of the block write.
    return WriteMemoryBlocks(link, tcpBlocks(true), image);
}

const AreaDescription &TcpModuleArea()
{
    // The description lists the Tcp table, no area images, and one memory range 0x1580..0x1675
    // (246 bytes). The following true is the secret flag that AreaSecrets checks, so the trace
    // leaves this range out.
    static const AreaDescription area{
        QStringLiteral("tcp-module"),
        {QLatin1String(kTcpTable)},
        {},
        {{kTcpBaseAddress, kTcpBaseAddress + kTcpImageBytes - 1}},
        true,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            // The Get starts from the stored first row, so fields the decode keeps, such as the
            // station keys, come from it. The table is written only when the Get succeeds.
            Row tcp = tables.value(QLatin1String(kTcpTable)).value(0);
            if (!GetTcpArea(link, tcp))
                return false;
            SingleRow(tables, QLatin1String(kTcpTable)) = tcp;
            return true;
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            return SendTcpArea(link, tables.value(QLatin1String(kTcpTable)).value(0));
        },
        // A Lumen has no TCP/IP module.
        {Kestra16Model, Kestra32Model},
    };
    return area;
}

}  // namespace delvo
