/*
 * Converts between the wireless tables' rows and one byte image of the panel's wireless map, and
 * moves that image to and from the panel. EncodeWirelessArea and DecodeWirelessArea address the
 * image through at(), which turns a map address into an offset from ReceiverTamper. The transfer
 * functions read or write the image in kWirelessBlocks order inside an OperationFrame. The
 * receiver row's registration bits are shared state: encoding writes type bytes only for the
 * positions they mark, and decoding rebuilds them from the non-empty type bytes. Delete and
 * factory reset send a one-off command and can then read the whole area back into the rows.
 */
#include "core/areas/wireless.h"

#include "core/base/front.h"
#include "core/base/text.h"
#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

using namespace WirelessAddress;

// Panel model numbers used by the per-model limits: 2 is the Lumen and 0 the Kestra16. Any other
// value gets the larger limits.
constexpr int kLumen = 2;
constexpr int kKestra16 = 0;

// Type byte: code in bits 0..3, panic mode in 4..5, bypassed 6, tamper not supervised 7.
constexpr int kTypeCodeBits = 4;
constexpr int kPanicShift = 4;
constexpr int kPanicBits = 2;
constexpr int kTypeBypassedBit = 6;
constexpr int kTypeNoTamperBit = 7;
constexpr int kTamperOffBit = 7;         // receiver tamper byte
constexpr int kTerminalPgmBit = 7;       // terminal byte: PGM output, number in bits 0..6
constexpr int kTerminalNumberBits = 7;
constexpr int kFlashOnBit = 7;           // fire/flash byte
constexpr int kSoundBytes = 6;           // four partition sounds, level - 1, shock sensitivity

// Offset into the memory image of a map address. For example, Types + 5 = 0x3406 sits at offset 6.
int at(quint16 address)
{
    return address - ReceiverTamper;
}

quint8 byteAt(const QByteArray &memory, quint16 address)
{
    return ByteAt(memory, at(address));
}

void putByte(QByteArray &memory, quint16 address, int value)
{
    memory[at(address)] = char(value);
}

// Lists whose position p holds value p + 1: the value of the row's text, 0 for none.
int listValueFrom1(const QStringList &list, const QVariant &text)
{
    return ListValue(list, text, -1) + 1;
}

const QString &disabledTerminal()
{
    return TerminalTypeTexts()[0];
}

// Puts terminal t back to unused: the first terminal type text, no correspondence and number 1.
void resetTerminal(Row &row, int t)
{
    row[TerminalColumnsOf(t).type] = disabledTerminal();
    row[TerminalColumnsOf(t).correspondence] = QString();
    row[TerminalColumnsOf(t).number] = 1;
}

// Terminal byte 0 means unused. Otherwise bit 7 picks PGM output (type position 2, correspondence
// PGM) over zone input (type position 1, correspondence zone), and bits 0..6 hold the zone or PGM
// number, so 0x85 is PGM output 5.
void decodeTerminal(Row &row, int t, quint8 b)
{
    if (b == 0) {
        resetTerminal(row, t);
        return;
    }
    const bool pgm = BitSet(b, kTerminalPgmBit);
    row[TerminalColumnsOf(t).type] = TerminalTypeTexts()[pgm ? 2 : 1];
    row[TerminalColumnsOf(t).correspondence] = TerminalCorrespondenceTexts()[pgm ? 1 : 0];
    row[TerminalColumnsOf(t).number] = BitField(b, 0, kTerminalNumberBits);
}

// Inverse of decodeTerminal: an unused terminal gives 0, a zone input gives its number, and a PGM
// output gives its number with bit 7 set, so PGM 5 becomes 0x85. A zone input numbered 0 also
// gives byte 0, which reads back as unused.
int encodeTerminal(const Row &row, int t)
{
    const QString type = RowText(row, TerminalColumnsOf(t).type);
    if (type == disabledTerminal())
        return 0;
    return PutBitField(RowInt(row, TerminalColumnsOf(t).number), 0, kTerminalNumberBits)
           | BitIf(type == TerminalTypeTexts()[2], kTerminalPgmBit);
}

// The code is the type text's position plus 1, or 0 when no text matches. A remote stores its
// panic mode as the RemotePanicTexts position (0..3), and a panic button as the PanicButtonTexts
// position plus 1 (1..2). Example: a remote in mode 2, bypassed, with tamper supervised gives 0x01
// | 0x20 | 0x40 = 0x61.
quint8 encodeType(const Row &row)
{
    const int code = listValueFrom1(WirelessTypeTexts(), row.value(QLatin1String(WirelessColumn::Type)));
    int mode = 0;
    if (code == WirelessType::Remote)
        mode = ListValue(RemotePanicTexts(), row.value(QLatin1String(WirelessColumn::PanicButtonType)));
    else if (code == WirelessType::PanicButton)
        mode = listValueFrom1(PanicButtonTexts(), row.value(QLatin1String(WirelessColumn::PanicButtonType)));
    return PutBitField(code, 0, kTypeCodeBits) | PutBitField(mode, kPanicShift, kPanicBits)
           | BitIf(RowFlag(row, QLatin1String(WirelessColumn::OnOff)), kTypeBypassedBit)
           | BitIf(!RowFlag(row, QLatin1String(WirelessColumn::Tamper)), kTypeNoTamperBit);
}

// Applies a registered type byte to its row.
void decodeType(Row &row, quint8 b)
{
    // Type code c selects WirelessTypeTexts position c - 1, the inverse of encodeType.
    const int code = BitField(b, 0, kTypeCodeBits);
    SetListTextOrKeep(row, QLatin1String(WirelessColumn::Type), WirelessTypeTexts(), code - 1);
    // Only a magnetic contact with I/O keeps its terminal columns. For every other type they are
    // reset, overwriting what the terminal bytes decoded into them just before.
    if (code != WirelessType::MagneticIo) {
        resetTerminal(row, 1);
        resetTerminal(row, 2);
    }
    row[QLatin1String(WirelessColumn::Tamper)] = !BitSet(b, kTypeNoTamperBit);
    row[QLatin1String(WirelessColumn::OnOff)] = BitSet(b, kTypeBypassedBit);
    const int mode = BitField(b, kPanicShift, kPanicBits);
    // The mode is read back with the same offsets encodeType used: as it stands for a remote,
    // minus 1 for a panic button. Other types leave PANIC_BUTTON_TYPE as it was.
    if (code == WirelessType::Remote)
        SetListTextOrKeep(row, QLatin1String(WirelessColumn::PanicButtonType), RemotePanicTexts(), mode);
    else if (code == WirelessType::PanicButton)
        SetListTextOrKeep(row, QLatin1String(WirelessColumn::PanicButtonType), PanicButtonTexts(), mode - 1);
}

// Packs the four partition flags prefix1..prefix4 into bits shift..shift+3. With shift 4,
// SIREN_SIGNAL1 and SIREN_SIGNAL3 set give 0x50.
int bits(const Row &row, const char *prefix, int shift)
{
    int b = 0;
    for (int p = 1; p <= 4; ++p)
        b |= BitIf(RowFlag(row, PartitionColumn(prefix, p)), p - 1 + shift);
    return b;
}

// Inverse of bits(): each of prefix1..prefix4 takes bit p - 1 + shift of b, and the other bits of
// b are ignored.
void setBits(Row &row, const char *prefix, int shift, quint8 b)
{
    for (int p = 1; p <= 4; ++p)
        row[PartitionColumn(prefix, p)] = BitSet(b, p - 1 + shift);
}

}  // namespace

// The column names are built from the terminal number, e.g. MAGNETIC_IO_2_TYPE for terminal 2.
TerminalColumns TerminalColumnsOf(int terminal)
{
    const QString io = QStringLiteral("MAGNETIC_IO_%1_").arg(terminal);
    return {io + QLatin1String("TYPE"), io + QLatin1String("ZONE_PGM"), io + QLatin1String("CORRESPONDENCE_TYPE")};
}

QString PartitionColumn(const char *prefix, int partition)
{
    return QLatin1String(prefix) + QString::number(partition);
}

int WirelessDeviceCount(int panelModel)
{
    return panelModel == kLumen ? kLumenWirelessPeripherals : kWirelessPeripherals;
}

// Indexes 0..31 read bit i of REGISTERED_0_31, and the rest read bit i - 32 of REGISTERED_32_47,
// so index 40 is bit 8 of the latter. Indexes outside 0..47 are never registered.
bool IsWirelessRegistered(const Row &receiver, int i)
{
    if (i < 0 || i >= kWirelessPeripherals)
        return false;
    if (i < 32)
        return (receiver.value(QLatin1String(WirelessColumn::Registered0To31)).toLongLong() >> i) & 1;
    return (receiver.value(QLatin1String(WirelessColumn::Registered32To47)).toLongLong() >> (i - 32)) & 1;
}

QByteArray WirelessBlockBytes(const QByteArray &memory, const WirelessBlock &block)
{
    return memory.mid(at(block.address), block.count);
}

// Reply bytes past count are dropped. The image keeps its size because exactly count bytes are
// replaced at the block's offset.
bool StoreWirelessBlock(QByteArray &memory, const WirelessBlock &block, const QByteArray &reply)
{
    if (!HasImage(reply, block.count) || memory.size() != kWirelessMemoryBytes)
        return false;
    memory.replace(at(block.address), block.count, reply.left(block.count));
    return true;
}

const QStringList &WirelessTypeTexts()
{
    static const QStringList texts = {
        QStringLiteral("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ"), QStringLiteral("ΑΝΙΧΝΕΥΤΗΣ ΚΙΝΗΣΗΣ"), QStringLiteral("ΑΝΙΧΝΕΥΤΗΣ ΚΑΠΝΟΥ"),
        QStringLiteral("ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ"), QStringLiteral("ΑΝΙΧΝΕΥΤΗΣ ΘΡΑΥΣΗΣ"), QStringLiteral("ΑΝΙΧΝΕΥΤΗΣ ΥΓΡΑΣΙΑΣ"),
        QStringLiteral("ΑΣΥΡΜΑΤΗ ΣΕΙΡΗΝΑ"), QStringLiteral("BUTTON ΠΑΝΙΚΟΥ"), QStringLiteral("ΤΕΡΜΑΤΙΚΟ WPS"),
        QStringLiteral("ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ ΜΕ I/O"), QStringLiteral("ΑΝΙΧΝΕΥΤΗΣ ΑΕΡΙΟΥ"),
    };
    return texts;
}

const QStringList &RemotePanicTexts()
{
    static const QStringList texts = {
        QStringLiteral("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ"),
        QStringLiteral("ΣΙΩΠΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ"),
        QStringLiteral("ΗΧΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ"),
        QStringLiteral("ΕΝΕΡΓΟΠΟΙΗΣΗ PGM"),
    };
    return texts;
}

const QStringList &PanicButtonTexts()
{
    // Positions 1 and 2 of the remote's list, so panic-button mode m (1..2) names the same text as
    // remote mode m.
    static const QStringList texts = RemotePanicTexts().mid(1, 2);
    return texts;
}

const QStringList &SirenSoundTexts()
{
    // The seed text loses its last character and gets 1..5 appended, so the first entry equals the
    // seed itself.
    static const QStringList texts = [] {
        QString prefix = QStringLiteral("ΗΧΟΣ 1");
        prefix.chop(1);
        QStringList list;
        for (int n = 1; n <= 5; ++n)
            list.append(prefix + QString::number(n));
        return list;
    }();
    return texts;
}

const QStringList &SirenFlashTexts()
{
    static const QStringList texts = {QStringLiteral("ΕΝΕΡΓΟΠΟΙΗΜΕΝΟ"), QStringLiteral("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")};
    return texts;
}

const QStringList &TerminalTypeTexts()
{
    static const QStringList texts = {
        QStringLiteral("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ"),
        QStringLiteral("ΕΙΣΟΔΟΣ ΖΩΝΗΣ"),
        QStringLiteral("ΕΞΟΔΟΣ PGM"),
    };
    return texts;
}

const QStringList &TerminalCorrespondenceTexts()
{
    static const QStringList texts = {QStringLiteral("ΖΩΝΗ"), QStringLiteral("PGM")};
    return texts;
}

const QStringList &JammingTexts()
{
    static const QStringList texts = {
        QStringLiteral("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ"),
        QStringLiteral("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY"),
        QStringLiteral("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ"),
        QStringLiteral("ΣΥΝΑΓΕΡΜΟΣ + Κ.Λ.Σ."),
    };
    return texts;
}

const QStringList &PeripheralLossTexts()
{
    // JammingTexts without its first entry, so loss value v (1..3) names the same text as jamming
    // value v.
    static const QStringList texts = JammingTexts().mid(1);
    return texts;
}

// Lumen zones are pulled into 9..16, so zone 5 becomes 9. Other models are only capped, at 16 for
// the Kestra16 and 32 otherwise, so zone 40 on a Kestra16 becomes 16.
int LimitWirelessZone(int panelModel, int zone)
{
    if (panelModel == kLumen)
        return qBound(9, zone, 16);
    return qMin(zone, panelModel == kKestra16 ? 16 : 32);
}

// Caps at 2 for the Kestra16 and the Lumen and at 12 for other models, so PGM 7 on a Lumen becomes
// 2.
int LimitRemotePgm(int panelModel, int pgm)
{
    return qMin(pgm, (panelModel == kKestra16 || panelModel == kLumen) ? 2 : 12);
}

QByteArray EncodeWirelessArea(const Rows &peripherals, const Row &receiver)
{
    // Starts all zero, so gaps between the map's ranges, missing rows and unregistered type bytes
    // go out as 0.
    QByteArray memory(kWirelessMemoryBytes, '\0');
    // 0x80 when the receiver tamper is not supervised, 0 when it is.
    putByte(memory, ReceiverTamper, BitIf(!RowFlag(receiver, QLatin1String(WirelessColumn::Tamper)), kTamperOffBit));

    const QVariant jamming = receiver.value(QLatin1String(WirelessColumn::JammingOptions));
    const QVariant loss = receiver.value(QLatin1String(WirelessColumn::LossOptions));
    putByte(memory, Receiver, ListValue(JammingTexts(), jamming));
    // The first jamming text sends time 0 whatever the interval column holds. ReceiverTimeTravels
    // uses the same test.
    putByte(memory, Receiver + 1,
            jamming == JammingTexts()[0] ? 0 : RowByte(receiver, QLatin1String(WirelessColumn::JammingInterval)));
    // The loss value is its position + 1, so the first loss text sends 1, and with it the time
    // goes as 0.
    putByte(memory, Receiver + 2, listValueFrom1(PeripheralLossTexts(), loss));
    putByte(memory, Receiver + 3,
            loss == PeripheralLossTexts()[0] ? 0 : RowByte(receiver, QLatin1String(WirelessColumn::ReceiverLossInterval)));

    const int count = int(qMin<qsizetype>(peripherals.size(), kWirelessPeripherals));
    for (int i = 0; i < count; ++i) {
        const Row &row = peripherals[i];
        // An unregistered position's type byte stays 0, the empty code, whatever its row says.
        if (IsWirelessRegistered(receiver, i))
            putByte(memory, Types + i, encodeType(row));
        putByte(memory, ZonePart + i, RowByte(row, QLatin1String(WirelessColumn::ZonePart)));
        putByte(memory, Terminals + 2 * i, encodeTerminal(row, 1));
        putByte(memory, Terminals + 2 * i + 1, encodeTerminal(row, 2));
        putByte(memory, LossInterval + i, RowByte(row, QLatin1String(WirelessColumn::LossInterval)));
        // Six bytes per peripheral: the four partition sounds as position + 1, the level minus 1,
        // and the shock sensitivity. The peripheral at index 2 starts at Sound + 12.
        const quint16 sound = Sound + kSoundBytes * i;
        for (int p = 1; p <= 4; ++p)
            putByte(memory, sound + p - 1, listValueFrom1(SirenSoundTexts(), row.value(PartitionColumn(WirelessColumn::SoundTypePrefix, p))));
        // Level 1 is stored as 0. Levels below 1 clamp to 0 and levels above 256 clamp to 255.
        putByte(memory, sound + 4, qBound(0, RowInt(row, QLatin1String(WirelessColumn::SoundLevel)) - 1, 255));
        putByte(memory, sound + 5, RowByte(row, QLatin1String(WirelessColumn::ShockSensitivity)));
        putByte(memory, Siren + i, bits(row, WirelessColumn::SirenPartPrefix, 0) | bits(row, WirelessColumn::SirenSignalPrefix, 4));
        // Bit 7 is set when SIREN_FLASH holds the first (on) text, beside the fire partitions in
        // bits 0..3.
        const bool flash = RowText(row, QLatin1String(WirelessColumn::SirenFlash)) == SirenFlashTexts()[0];
        putByte(memory, FireFlash + i, bits(row, WirelessColumn::SirenFirePrefix, 0) | BitIf(flash, kFlashOnBit));
        putByte(memory, RemotePanicPgm + i, RowByte(row, QLatin1String(WirelessColumn::RemotePanicPgm)));
        putByte(memory, PgmPairs + 2 * i, RowByte(row, QLatin1String(WirelessColumn::Pgm1)));
        putByte(memory, PgmPairs + 2 * i + 1, RowByte(row, QLatin1String(WirelessColumn::Pgm2)));
    }
    return memory;
}

bool DecodeWirelessArea(const QByteArray &memory, int panelModel, Rows &peripherals, Row &receiver,
                        WirelessReceiverEnabling *enabling)
{
    // The only refusal, made before any row is touched.
    if (memory.size() != kWirelessMemoryBytes)
        return false;
    // Decodes into copies, which are assigned to the caller's rows together at the end.
    Rows rows = peripherals;
    Row rx = receiver;
    const int count = int(qMin<qsizetype>(rows.size(), kWirelessPeripherals));

    // Terminals go first because decodeType resets them for any registered peripheral that is not
    // a magnetic contact with I/O. Positions without a type keep whatever their terminal bytes
    // say.
    for (int i = 0; i < count; ++i) {
        decodeTerminal(rows[i], 1, byteAt(memory, Terminals + 2 * i));
        decodeTerminal(rows[i], 2, byteAt(memory, Terminals + 2 * i + 1));
    }

    // A Lumen reads the type bytes of positions 0..15 only, so peripherals 17..48 are never marked
    // registered there. Empty positions leave their type columns as they were.
    const int typed = qMin(count, WirelessDeviceCount(panelModel));
    qint64 registered = 0;
    for (int i = 0; i < typed; ++i) {
        const quint8 b = byteAt(memory, Types + i);
        if (BitField(b, 0, kTypeCodeBits) == WirelessType::Empty)
            continue;
        registered |= qint64(1) << i;
        decodeType(rows[i], b);
    }
    // The 48 registration bits are split as the row stores them: bits 0..31 in one column, bits
    // 32..47 in the other.
    rx[QLatin1String(WirelessColumn::Registered0To31)] = registered & 0xFFFFFFFFLL;
    rx[QLatin1String(WirelessColumn::Registered32To47)] = (registered >> 32) & 0xFFFFLL;

    for (int i = 0; i < count; ++i) {
        Row &row = rows[i];
        row[QLatin1String(WirelessColumn::ZonePart)] = int(byteAt(memory, ZonePart + i));
        row[QLatin1String(WirelessColumn::LossInterval)] = int(byteAt(memory, LossInterval + i));

        const quint16 sound = Sound + kSoundBytes * i;
        for (int p = 1; p <= 4; ++p)
            SetListTextOrKeep(row, PartitionColumn(WirelessColumn::SoundTypePrefix, p), SirenSoundTexts(), byteAt(memory, sound + p - 1) - 1);
        // Inverse of the level - 1 stored by EncodeWirelessArea, so byte 0 reads as level 1.
        row[QLatin1String(WirelessColumn::SoundLevel)] = byteAt(memory, sound + 4) + 1;
        row[QLatin1String(WirelessColumn::ShockSensitivity)] = int(byteAt(memory, sound + 5));

        const quint8 siren = byteAt(memory, Siren + i);
        setBits(row, WirelessColumn::SirenPartPrefix, 0, siren);
        setBits(row, WirelessColumn::SirenSignalPrefix, 4, siren);
        const quint8 fire = byteAt(memory, FireFlash + i);
        setBits(row, WirelessColumn::SirenFirePrefix, 0, fire);
        row[QLatin1String(WirelessColumn::SirenFlash)] = SirenFlashTexts()[BitSet(fire, kFlashOnBit) ? 0 : 1];
        row[QLatin1String(WirelessColumn::RemotePanicPgm)] = int(byteAt(memory, RemotePanicPgm + i));
        // PGM numbers are capped to the model, so a 12 read on a Kestra16 shows as 2.
        row[QLatin1String(WirelessColumn::Pgm1)] = LimitRemotePgm(panelModel, byteAt(memory, PgmPairs + 2 * i));
        row[QLatin1String(WirelessColumn::Pgm2)] = LimitRemotePgm(panelModel, byteAt(memory, PgmPairs + 2 * i + 1));
    }

    WirelessReceiverEnabling enabled;
    // Jamming value v selects position v. The loss value below selects position v - 1, matching
    // the + 1 of encoding.
    SetListTextOrKeep(rx, QLatin1String(WirelessColumn::JammingOptions), JammingTexts(), byteAt(memory, Receiver));
    const int jammingTime = byteAt(memory, Receiver + 1);
    // The time is taken, and its box enabled, only when it is nonzero and the jamming option is
    // not the first. Otherwise the row keeps its previous interval and the box stays disabled.
    if (jammingTime != 0 && rx.value(QLatin1String(WirelessColumn::JammingOptions)).toString() != JammingTexts()[0]) {
        rx[QLatin1String(WirelessColumn::JammingInterval)] = jammingTime;
        enabled.jammingTime = true;
    }
    SetListTextOrKeep(rx, QLatin1String(WirelessColumn::LossOptions), PeripheralLossTexts(), byteAt(memory, Receiver + 2) - 1);
    const int lossTime = byteAt(memory, Receiver + 3);
    // The loss time has no option test: any nonzero byte fills the interval and enables its box.
    if (lossTime != 0) {
        rx[QLatin1String(WirelessColumn::ReceiverLossInterval)] = lossTime;
        enabled.lossTime = true;
    }
    rx[QLatin1String(WirelessColumn::Tamper)] = !BitSet(byteAt(memory, ReceiverTamper), kTamperOffBit);

    peripherals = rows;
    receiver = rx;
    // enabling may be null. When given, both flags are false unless a time was taken above.
    if (enabling)
        *enabling = enabled;
    return true;
}

QByteArray WirelessDeleteMask(const Rows &peripherals)
{
    // Six bytes, each covering eight peripherals.
    constexpr int kMaskBytes = kWirelessPeripherals / 8;
    QByteArray groups(kMaskBytes, '\0');  // group g holds peripherals 8g+1 .. 8g+8
    bool any = false;
    const int count = int(qMin<qsizetype>(peripherals.size(), kWirelessPeripherals));
    for (int i = 0; i < count; ++i) {
        if (RowFlag(peripherals[i], QLatin1String(WirelessColumn::Delete))) {
            // Sets bit i % 8 in group i / 8. Row index 9 (peripheral 10) is bit 1 of group 1, that
            // is 0x02.
            groups[i / 8] = char(ByteAt(groups, i / 8) | BitIf(true, i % 8));
            any = true;
        }
    }
    if (!any)
        return {};
    QByteArray mask;
    // Groups go out highest first: group 5 (peripherals 41..48) is byte 0 and group 0 is byte 5,
    // so index 9's 0x02 is the fifth byte.
    for (int g = kMaskBytes - 1; g >= 0; --g)
        mask.append(groups[g]);
    return mask;
}

// ---- Receiver times ----

const ReceiverTimeRule &JammingTimeRule()
{
    // Jamming time from 3 to 30 minutes, with the caption and message the box shows.
    static const ReceiverTimeRule rule{WirelessColumn::JammingInterval, 3, 30, u("Σφάλμα χρόνου παρεμβολής"),
                                       u("Ο χρόνος παρεμβολής πρέπει να είναι από 3 έως 30 λεπτά.")};
    return rule;
}

// Loss time from 6 to 24 hours, with its own caption and message.
const ReceiverTimeRule &LossTimeRule()
{
    static const ReceiverTimeRule rule{WirelessColumn::ReceiverLossInterval, 6, 24, u("Σφάλμα χρόνου απώλειας"),
                                       u("Ο χρόνος απώλειας περιφερειακού πρέπει να είναι από 6 έως 24 ώρες.")};
    return rule;
}

// The rule is told apart by address. Only the object JammingTimeRule returns takes the jamming
// branch; any other rule, including a copy of it, is judged by the loss list.
bool ReceiverTimeTravels(const Row &receiver, const ReceiverTimeRule &rule)
{
    // The same texts that make EncodeWirelessArea send the time as 0.
    if (&rule == &JammingTimeRule())
        return RowText(receiver, QLatin1String(WirelessColumn::JammingOptions)) != JammingTexts()[0];
    return RowText(receiver, QLatin1String(WirelessColumn::LossOptions)) != PeripheralLossTexts()[0];
}

// ---- Transfers ----

namespace {

constexpr quint8 kDeleteCommand = 0x68;
constexpr quint8 kResetCommand = 0x69;
constexpr int kCommandProgress = 90;

// One image from ReceiverTamper of kWirelessMemoryBytes, with its blocks in kWirelessBlocks order.
// send only chooses the status text.
MemoryBlocks wirelessBlocks(bool send)
{
    MemoryBlocks memory{ReceiverTamper, kWirelessMemoryBytes,
                        send ? u("Αποστολή ασύρματων περιφερειακών...") : u("Λήψη ασύρματων περιφερειακών..."), {}};
    for (const WirelessBlock &block : kWirelessBlocks)
        memory.blocks.append(block);
    return memory;
}

// The Get's blocks and decode, inside an operation already started (its own, or a delete's or
// reset's).
bool readWireless(PanelLink &link, int panelModel, Rows &peripherals, Row &receiver, WirelessReceiverEnabling *enabling)
{
    // Decoding runs only when ReadMemoryBlocks yields an image, so a read that yields none leaves
    // the rows as they were.
    const std::optional<QByteArray> memory = ReadMemoryBlocks(link, wirelessBlocks(false));
    return memory && DecodeWirelessArea(*memory, panelModel, peripherals, receiver, enabling);
}

bool sendCommand(PanelLink &link, const QByteArray &payload, const QString &statusText)
{
    // Commands use the programming timeout and show progress 90.
    return link.WritePanelBlock(link.timing().programmingTimeoutMs, kCommandProgress, statusText, MakeRequest(payload));
}

}  // namespace

bool GetWirelessArea(PanelLink &link, int panelModel, Rows &peripherals, Row &receiver, WirelessReceiverEnabling *enabling)
{
    // When the frame cannot start, nothing is read and the rows stay as they are.
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    return readWireless(link, panelModel, peripherals, receiver, enabling);
}

bool SendWirelessArea(PanelLink &link, const Rows &peripherals, const Row &receiver)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // A stored receiver time outside the box's range (a new customer's 5 h of loss time, a value
    // read from the panel) goes as it stands: it is what the panel itself holds, and neither
    // refusing the Send nor a quiet correction would serve. Only a value typed into the box is
    // held to the range, by the box.
    return WriteMemoryBlocks(link, wirelessBlocks(true), EncodeWirelessArea(peripherals, receiver));
}

bool DeleteWirelessPeripherals(PanelLink &link, int panelModel, Rows &peripherals, Row &receiver,
                               const std::function<bool()> &readAgain, WirelessReceiverEnabling *enabling)
{
    // The mask is checked before an operation is opened, so an empty selection only shows the
    // message.
    const QByteArray mask = WirelessDeleteMask(peripherals);
    if (mask.isEmpty()) {
        Front::instance().showMessage(u("Σφάλμα διαγραφής"), u("Δεν έχετε επιλέξει περιφερειακά προς διαγραφή."),
                                      MessageIcon::Error);
        return false;
    }
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    QByteArray payload;
    // Payload: the delete command, a zero byte, then the six mask bytes, eight bytes in all.
    payload.append(char(kDeleteCommand)).append('\0').append(mask);
    if (!sendCommand(link, payload, u("Διαγραφή ασύρματων περιφερειακών...")))
        return false;
    // Marks are cleared once the panel acknowledges, whether or not the read-back runs or
    // succeeds.
    for (Row &row : peripherals)
        row[QLatin1String(WirelessColumn::Delete)] = false;
    // A null readAgain reads back without asking. The read's result is not checked, and true is
    // returned either way.
    if (!readAgain || readAgain())
        readWireless(link, panelModel, peripherals, receiver, enabling);
    return true;
}

bool RestoreWirelessSettings(PanelLink &link, int panelModel, Rows &peripherals, Row &receiver,
                             const std::function<bool()> &readAgain, WirelessReceiverEnabling *enabling)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // The payload is the reset command alone, one byte.
    if (!sendCommand(link, QByteArray(1, char(kResetCommand)),
                     u("Επαναφορά εργοστασιακών ρυθμίσεων ασύρματων περιφερειακών...")))
        return false;
    // True only when the read-back ran and succeeded. Declining it returns false even though the
    // reset was acknowledged.
    return (!readAgain || readAgain()) && readWireless(link, panelModel, peripherals, receiver, enabling);
}

const AreaDescription &WirelessArea()
{
    static const AreaDescription area = [] {
        AreaDescription a;
        a.name = QStringLiteral("wireless");
        a.tables = {QLatin1String(kWirelessPeripheralsTable), QLatin1String(kWirelessReceiverTable)};
        // Each block becomes an inclusive range, e.g. 0x3400 with 49 bytes covers 0x3400..0x3430.
        for (const WirelessBlock &block : kWirelessBlocks)
            a.memory.append({block.address, block.address + block.count - 1});
        a.get = [](PanelLink &link, TableSet &tables, const QString &, int panelModel) {
            // Both tables change together, and only when the whole area has arrived.
            Rows peripherals = tables.value(QLatin1String(kWirelessPeripheralsTable));
            // value(0) gives an empty row when the receiver table has none.
            Row receiver = tables.value(QLatin1String(kWirelessReceiverTable)).value(0);
            if (!GetWirelessArea(link, panelModel, peripherals, receiver))
                return false;
            tables[QLatin1String(kWirelessPeripheralsTable)] = peripherals;
            SingleRow(tables, QLatin1String(kWirelessReceiverTable)) = receiver;
            return true;
        };
        // Send reads the same row 0 of the receiver table, or an empty row when there is none.
        a.send = [](PanelLink &link, const TableSet &tables, const QString &) {
            return SendWirelessArea(link, tables.value(QLatin1String(kWirelessPeripheralsTable)),
                                    tables.value(QLatin1String(kWirelessReceiverTable)).value(0));
        };
        return a;
    }();
    return area;
}

}  // namespace delvo
