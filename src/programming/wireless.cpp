/*
 * Converts between the wireless receiver's memory image and the rows for the receiver and each
 * peripheral. The image is kWirelessMemoryBytes long and begins at the ReceiverTamper address.
 * Past the receiver bytes, the WirelessAddress constants begin tables with one, two or six bytes
 * per peripheral. StoreWirelessBlock fills the image block by block, DecodeWirelessArea needs it
 * at exactly its full size, and EncodeWirelessArea builds a fresh zeroed image from which
 * WirelessBlockBytes takes each block's bytes. Fields chosen from lists are stored as their
 * position in the static text lists below, sometimes plus one.
 */
#include "programming/wireless.h"

namespace delvo {

namespace {

using namespace WirelessAddress;

constexpr int kLumen = 2;
constexpr int kKestra16 = 0;

// In the type byte, the low four bits hold the type's list position plus one, so an unknown text
// gives 0. Bits 4-5 hold the panic mode, bit 6 the bypass and bit 7 tamper off.
constexpr quint8 kTypeCodeMask = 0x0F;
constexpr int kPanicShift = 4;
constexpr quint8 kPanicMask = 0x30;
constexpr quint8 kTypeBypassed = 0x40;
constexpr quint8 kTypeNoTamper = 0x80;
constexpr quint8 kTamperOff = 0x80;      // receiver tamper byte
constexpr quint8 kTerminalPgm = 0x80;
constexpr quint8 kTerminalNumber = 0x7F;
constexpr quint8 kFlashOn = 0x80;
constexpr int kSoundBytes = 6;           // four partition sounds, level - 1, shock sensitivity

int at(quint16 address)
{
    // Arguments are panel addresses; ReceiverTamper is the image's first byte, so every other
    // address becomes an offset from it.
    return address - ReceiverTamper;
}

quint8 byteAt(const QByteArray &memory, quint16 address)
{
    return quint8(memory[at(address)]);
}

void putByte(QByteArray &memory, quint16 address, int value)
{
    // Values outside 0..255 are clamped; e.g. a sound level of 0 gives -1, which is stored as 0.
    memory[at(address)] = char(qBound(0, value, 255));
}

QString column(const char *name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

// Position of the row's text in a list, plus offset; 0 for a text not in the list.
int listValue(const QStringList &list, const QVariant &text, int offset = 0)
{
    const int pos = list.indexOf(text.toString());
    return pos < 0 ? 0 : pos + offset;
}

// Sets the text of value (list position + offset) when the list has one; otherwise keeps.
void setListText(Row &row, const QString &col, const QStringList &list, int value, int offset = 0)
{
    if (value - offset >= 0 && value - offset < list.size())
        row[col] = list[value - offset];
}

bool isRegistered(const Row &receiver, int i)
{
    // Registration is kept as two bit masks: peripherals 0-31 in REGISTERED_0_31 and the rest from
    // bit 0 of REGISTERED_32_47. For example, peripheral 35 is bit 3 of the second mask.
    if (i < 32)
        return (receiver.value(QStringLiteral("REGISTERED_0_31")).toLongLong() >> i) & 1;
    return (receiver.value(QStringLiteral("REGISTERED_32_47")).toLongLong() >> (i - 32)) & 1;
}

const QString &disabledTerminal()
{
    return TerminalTypeTexts()[0];
}

void resetTerminal(Row &row, int t)
{
    row[QStringLiteral("MAGNETIC_IO_%1_TYPE").arg(t)] = disabledTerminal();
    row[QStringLiteral("MAGNETIC_IO_%1_CORRESPONDENCE_TYPE").arg(t)] = QString();
    row[QStringLiteral("MAGNETIC_IO_%1_ZONE_PGM").arg(t)] = 1;
}

void decodeTerminal(Row &row, int t, quint8 b)
{
    // Byte 0 means a disabled terminal. Otherwise bit 7 selects PGM output over zone input, and
    // the low seven bits give the number.
    if (b == 0) {
        resetTerminal(row, t);
        return;
    }
    const bool pgm = b & kTerminalPgm;
    row[QStringLiteral("MAGNETIC_IO_%1_TYPE").arg(t)] = TerminalTypeTexts()[pgm ? 2 : 1];
    row[QStringLiteral("MAGNETIC_IO_%1_CORRESPONDENCE_TYPE").arg(t)] = TerminalCorrespondenceTexts()[pgm ? 1 : 0];
    row[QStringLiteral("MAGNETIC_IO_%1_ZONE_PGM").arg(t)] = int(b & kTerminalNumber);
}

int encodeTerminal(const Row &row, int t)
{
    const QString type = row.value(QStringLiteral("MAGNETIC_IO_%1_TYPE").arg(t)).toString();
    // A zone input numbered 0 encodes as 0 and so reads back as disabled.
    if (type == disabledTerminal())
        return 0;
    const int number = row.value(QStringLiteral("MAGNETIC_IO_%1_ZONE_PGM").arg(t)).toInt() & kTerminalNumber;
    return type == TerminalTypeTexts()[2] ? (number | kTerminalPgm) : number;
}

int typeCode(const Row &row)
{
    return listValue(WirelessTypeTexts(), row.value(QStringLiteral("TYPE")), 1);
}

quint8 encodeType(const Row &row)
{
    const int code = typeCode(row);
    int mode = 0;
    // Remote panic modes use their plain list position (0 to 3). Panic buttons use their position
    // plus one, because their list leaves out the first remote text.
    if (code == WirelessType::Remote)
        mode = listValue(RemotePanicTexts(), row.value(QStringLiteral("PANIC_BUTTON_TYPE")));
    else if (code == WirelessType::PanicButton)
        mode = listValue(PanicButtonTexts(), row.value(QStringLiteral("PANIC_BUTTON_TYPE")), 1);
    quint8 b = quint8(code) | quint8(mode << kPanicShift);
    if (!row.value(QStringLiteral("TAMPER")).toBool())
        b |= kTypeNoTamper;
    if (row.value(QStringLiteral("ON_OFF")).toBool())
        b |= kTypeBypassed;
    return b;
}

// Applies a registered type byte to its row.
void decodeType(Row &row, quint8 b)
{
    const int code = b & kTypeCodeMask;
    setListText(row, QStringLiteral("TYPE"), WirelessTypeTexts(), code, 1);
    // Terminals belong only to MagneticIo; for every other type both are reset to disabled.
    if (code != WirelessType::MagneticIo) {
        resetTerminal(row, 1);
        resetTerminal(row, 2);
    }
    row[QStringLiteral("TAMPER")] = !(b & kTypeNoTamper);
    row[QStringLiteral("ON_OFF")] = bool(b & kTypeBypassed);
    const int mode = (b & kPanicMask) >> kPanicShift;
    if (code == WirelessType::Remote)
        setListText(row, QStringLiteral("PANIC_BUTTON_TYPE"), RemotePanicTexts(), mode);
    else if (code == WirelessType::PanicButton)
        setListText(row, QStringLiteral("PANIC_BUTTON_TYPE"), PanicButtonTexts(), mode, 1);
}

int bits(const Row &row, const char *prefix, int shift)
{
    int b = 0;
    for (int p = 1; p <= 4; ++p) {
        // The four partition flags map to bits shift to shift+3; e.g. the siren byte holds
        // SIREN_PART in bits 0-3 and SIREN_SIGNAL in bits 4-7.
        if (row.value(column(prefix, p)).toBool())
            b |= 1 << (p - 1 + shift);
    }
    return b;
}

void setBits(Row &row, const char *prefix, int shift, quint8 b)
{
    for (int p = 1; p <= 4; ++p)
        row[column(prefix, p)] = bool(b & (1 << (p - 1 + shift)));
}

}  // namespace

QByteArray WirelessBlockBytes(const QByteArray &memory, const WirelessBlock &block)
{
    return memory.mid(at(block.address), block.count);
}

bool StoreWirelessBlock(QByteArray &memory, const WirelessBlock &block, const QByteArray &reply)
{
    // The reply must cover the whole block, and the image must already have its full size, before
    // any bytes are copied in.
    if (reply.size() < block.count || memory.size() != kWirelessMemoryBytes)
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
    // Panic buttons offer only the second and third remote texts.
    static const QStringList texts = RemotePanicTexts().mid(1, 2);
    return texts;
}

const QStringList &SirenSoundTexts()
{
    static const QStringList texts = [] {
        // Drops the literal's last character and appends 1 to 5, giving five texts that differ
        // only in their final number.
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
    // Peripheral loss offers every jamming option except the first.
    static const QStringList texts = JammingTexts().mid(1);
    return texts;
}

int LimitWirelessZone(int panelModel, int zone)
{
    // Lumen zones are held to 9..16, so e.g. 5 becomes 9; Kestra16 caps zones at 16 and other
    // models at 32.
    if (panelModel == kLumen)
        return qBound(9, zone, 16);
    return qMin(zone, panelModel == kKestra16 ? 16 : 32);
}

int LimitRemotePgm(int panelModel, int pgm)
{
    // Kestra16 and Lumen allow PGM numbers up to 2, other models up to 12.
    return qMin(pgm, (panelModel == kKestra16 || panelModel == kLumen) ? 2 : 12);
}

QByteArray EncodeWirelessArea(const Rows &peripherals, const Row &receiver)
{
    QByteArray memory(kWirelessMemoryBytes, '\0');
    putByte(memory, ReceiverTamper, receiver.value(QStringLiteral("TAMPER")).toBool() ? 0 : kTamperOff);

    const QString jamming = receiver.value(QStringLiteral("JAMMING_OPTIONS")).toString();
    const QString loss = receiver.value(QStringLiteral("PERIPHERAL_LOSS_OPTIONS")).toString();
    putByte(memory, Receiver, listValue(JammingTexts(), jamming));
    // The jamming interval is stored only when an option other than the first is chosen; the first
    // option stores 0.
    putByte(memory, Receiver + 1,
            jamming == JammingTexts()[0] ? 0 : receiver.value(QStringLiteral("JAMMING_INTERVAL")).toInt());
    // Loss options are stored as their position plus one, so a text not in the list stores 0. The
    // interval is 0 for the first option.
    putByte(memory, Receiver + 2, listValue(PeripheralLossTexts(), loss, 1));
    putByte(memory, Receiver + 3,
            loss == PeripheralLossTexts()[0] ? 0 : receiver.value(QStringLiteral("PERIPHERAL_LOSS_INTERVAL")).toInt());

    const int count = int(qMin<qsizetype>(peripherals.size(), kWirelessPeripherals));
    for (int i = 0; i < count; ++i) {
        const Row &row = peripherals[i];
        // Type bytes of unregistered peripherals stay 0.
        if (isRegistered(receiver, i))
            putByte(memory, Types + i, encodeType(row));
        putByte(memory, ZonePart + i, row.value(QStringLiteral("ZONE_PART")).toInt());
        putByte(memory, Terminals + 2 * i, encodeTerminal(row, 1));
        putByte(memory, Terminals + 2 * i + 1, encodeTerminal(row, 2));
        putByte(memory, LossInterval + i, row.value(QStringLiteral("LOSS_INTERVAL")).toInt());
        const quint16 sound = Sound + kSoundBytes * i;
        for (int p = 1; p <= 4; ++p)
            putByte(memory, sound + p - 1, listValue(SirenSoundTexts(), row.value(column("SOUND_TYPE_PART_", p)), 1));
        // Levels are stored minus one, so level 3 is stored as 2; decoding adds the one back.
        putByte(memory, sound + 4, row.value(QStringLiteral("SOUND_LEVEL")).toInt() - 1);
        putByte(memory, sound + 5, row.value(QStringLiteral("SHOCK_SENSOR_SENSITIVITY")).toInt());
        putByte(memory, Siren + i, bits(row, "SIREN_PART", 0) | bits(row, "SIREN_SIGNAL", 4));
        // The flash shares the fire byte, which holds SIREN_FIRE in bits 0-3 and sets bit 7 when
        // the first flash text is chosen.
        const bool flash = row.value(QStringLiteral("SIREN_FLASH")).toString() == SirenFlashTexts()[0];
        putByte(memory, FireFlash + i, bits(row, "SIREN_FIRE", 0) | (flash ? kFlashOn : 0));
        putByte(memory, RemotePanicPgm + i, row.value(QStringLiteral("REMOTE_PANIC_BUTTON_PGM")).toInt());
        putByte(memory, PgmPairs + 2 * i, row.value(QStringLiteral("PGM1")).toInt());
        putByte(memory, PgmPairs + 2 * i + 1, row.value(QStringLiteral("PGM2")).toInt());
    }
    return memory;
}

bool DecodeWirelessArea(const QByteArray &memory, int panelModel, Rows &peripherals, Row &receiver,
                        WirelessReceiverEnabling *enabling)
{
    if (memory.size() != kWirelessMemoryBytes)
        return false;
    // Decoding works on copies, and the caller's rows and receiver are replaced together at the
    // end.
    Rows rows = peripherals;
    Row rx = receiver;
    const int count = int(qMin<qsizetype>(rows.size(), kWirelessPeripherals));

    // Terminals are decoded before types because decodeType resets them for every type other than
    // MagneticIo.
    for (int i = 0; i < count; ++i) {
        decodeTerminal(rows[i], 1, byteAt(memory, Terminals + 2 * i));
        decodeTerminal(rows[i], 2, byteAt(memory, Terminals + 2 * i + 1));
    }

    // On Lumen only the first kLumenWirelessPeripherals type bytes are read, and the registration
    // bits above them stay clear.
    const int typed = qMin(count, panelModel == kLumen ? kLumenWirelessPeripherals : kWirelessPeripherals);
    qint64 registered = 0;
    for (int i = 0; i < typed; ++i) {
        const quint8 b = byteAt(memory, Types + i);
        // A slot whose type code is Empty leaves its row's type fields unchanged and its
        // registration bit clear.
        if ((b & kTypeCodeMask) == WirelessType::Empty)
            continue;
        registered |= qint64(1) << i;
        decodeType(rows[i], b);
    }
    rx[QStringLiteral("REGISTERED_0_31")] = registered & 0xFFFFFFFFLL;
    rx[QStringLiteral("REGISTERED_32_47")] = (registered >> 32) & 0xFFFFLL;

    for (int i = 0; i < count; ++i) {
        Row &row = rows[i];
        row[QStringLiteral("ZONE_PART")] = int(byteAt(memory, ZonePart + i));
        row[QStringLiteral("LOSS_INTERVAL")] = int(byteAt(memory, LossInterval + i));

        const quint16 sound = Sound + kSoundBytes * i;
        for (int p = 1; p <= 4; ++p)
            setListText(row, column("SOUND_TYPE_PART_", p), SirenSoundTexts(), byteAt(memory, sound + p - 1), 1);
        row[QStringLiteral("SOUND_LEVEL")] = byteAt(memory, sound + 4) + 1;
        row[QStringLiteral("SHOCK_SENSOR_SENSITIVITY")] = int(byteAt(memory, sound + 5));

        const quint8 siren = byteAt(memory, Siren + i);
        setBits(row, "SIREN_PART", 0, siren);
        setBits(row, "SIREN_SIGNAL", 4, siren);
        const quint8 fire = byteAt(memory, FireFlash + i);
        setBits(row, "SIREN_FIRE", 0, fire);
        row[QStringLiteral("SIREN_FLASH")] = SirenFlashTexts()[(fire & kFlashOn) ? 0 : 1];
        row[QStringLiteral("REMOTE_PANIC_BUTTON_PGM")] = int(byteAt(memory, RemotePanicPgm + i));
        row[QStringLiteral("PGM1")] = LimitRemotePgm(panelModel, byteAt(memory, PgmPairs + 2 * i));
        row[QStringLiteral("PGM2")] = LimitRemotePgm(panelModel, byteAt(memory, PgmPairs + 2 * i + 1));
    }

    WirelessReceiverEnabling enabled;
    setListText(rx, QStringLiteral("JAMMING_OPTIONS"), JammingTexts(), byteAt(memory, Receiver));
    const int jammingTime = byteAt(memory, Receiver + 1);
    // The jamming interval is taken only when it is nonzero and an option other than the first is
    // set. Otherwise the row keeps its old interval and jammingTime is not flagged.
    if (jammingTime != 0 && rx.value(QStringLiteral("JAMMING_OPTIONS")).toString() != JammingTexts()[0]) {
        rx[QStringLiteral("JAMMING_INTERVAL")] = jammingTime;
        enabled.jammingTime = true;
    }
    setListText(rx, QStringLiteral("PERIPHERAL_LOSS_OPTIONS"), PeripheralLossTexts(), byteAt(memory, Receiver + 2), 1);
    const int lossTime = byteAt(memory, Receiver + 3);
    // Unlike jamming, the loss interval depends only on its byte being nonzero.
    if (lossTime != 0) {
        rx[QStringLiteral("PERIPHERAL_LOSS_INTERVAL")] = lossTime;
        enabled.lossTime = true;
    }
    rx[QStringLiteral("TAMPER")] = !(byteAt(memory, ReceiverTamper) & kTamperOff);

    peripherals = rows;
    receiver = rx;
    // The enabling flags are an optional output; a null pointer skips them.
    if (enabling)
        *enabling = enabled;
    return true;
}

QByteArray WirelessDeleteMask(const Rows &peripherals)
{
    constexpr int kMaskBytes = kWirelessPeripherals / 8;
    QByteArray groups(kMaskBytes, '\0');  // group g holds peripherals 8g+1 .. 8g+8
    bool any = false;
    const int count = int(qMin<qsizetype>(peripherals.size(), kWirelessPeripherals));
    for (int i = 0; i < count; ++i) {
        if (peripherals[i].value(QStringLiteral("DELETE")).toBool()) {
            groups[i / 8] = char(quint8(groups[i / 8]) | (1u << (i % 8)));
            any = true;
        }
    }
    // When no peripheral is marked for deletion, an empty array is returned.
    if (!any)
        return {};
    QByteArray mask;
    // Groups are emitted highest first, so the last byte covers peripherals 1-8; e.g. the tenth
    // peripheral is bit 1 of the second-to-last byte.
    for (int g = kMaskBytes - 1; g >= 0; --g)
        mask.append(groups[g]);
    return mask;
}

}  // namespace delvo
