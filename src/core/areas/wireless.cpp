#include "core/areas/wireless.h"

#include "core/programming/packing.h"

namespace delvo {

namespace {

using namespace WirelessAddress;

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

QString column(const char *name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

// Lists whose position p holds value p + 1: the value of the row's text, 0 for none.
int listValueFrom1(const QStringList &list, const QVariant &text)
{
    return ListValue(list, text, -1) + 1;
}

bool isRegistered(const Row &receiver, int i)
{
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
    if (b == 0) {
        resetTerminal(row, t);
        return;
    }
    const bool pgm = BitSet(b, kTerminalPgmBit);
    row[QStringLiteral("MAGNETIC_IO_%1_TYPE").arg(t)] = TerminalTypeTexts()[pgm ? 2 : 1];
    row[QStringLiteral("MAGNETIC_IO_%1_CORRESPONDENCE_TYPE").arg(t)] = TerminalCorrespondenceTexts()[pgm ? 1 : 0];
    row[QStringLiteral("MAGNETIC_IO_%1_ZONE_PGM").arg(t)] = BitField(b, 0, kTerminalNumberBits);
}

int encodeTerminal(const Row &row, int t)
{
    const QString type = RowText(row, QStringLiteral("MAGNETIC_IO_%1_TYPE").arg(t));
    if (type == disabledTerminal())
        return 0;
    return PutBitField(RowInt(row, QStringLiteral("MAGNETIC_IO_%1_ZONE_PGM").arg(t)), 0, kTerminalNumberBits)
           | BitIf(type == TerminalTypeTexts()[2], kTerminalPgmBit);
}

quint8 encodeType(const Row &row)
{
    const int code = listValueFrom1(WirelessTypeTexts(), row.value(QStringLiteral("TYPE")));
    int mode = 0;
    if (code == WirelessType::Remote)
        mode = ListValue(RemotePanicTexts(), row.value(QStringLiteral("PANIC_BUTTON_TYPE")));
    else if (code == WirelessType::PanicButton)
        mode = listValueFrom1(PanicButtonTexts(), row.value(QStringLiteral("PANIC_BUTTON_TYPE")));
    return PutBitField(code, 0, kTypeCodeBits) | PutBitField(mode, kPanicShift, kPanicBits)
           | BitIf(RowFlag(row, QStringLiteral("ON_OFF")), kTypeBypassedBit)
           | BitIf(!RowFlag(row, QStringLiteral("TAMPER")), kTypeNoTamperBit);
}

// Applies a registered type byte to its row.
void decodeType(Row &row, quint8 b)
{
    const int code = BitField(b, 0, kTypeCodeBits);
    SetListTextOrKeep(row, QStringLiteral("TYPE"), WirelessTypeTexts(), code - 1);
    if (code != WirelessType::MagneticIo) {
        resetTerminal(row, 1);
        resetTerminal(row, 2);
    }
    row[QStringLiteral("TAMPER")] = !BitSet(b, kTypeNoTamperBit);
    row[QStringLiteral("ON_OFF")] = BitSet(b, kTypeBypassedBit);
    const int mode = BitField(b, kPanicShift, kPanicBits);
    if (code == WirelessType::Remote)
        SetListTextOrKeep(row, QStringLiteral("PANIC_BUTTON_TYPE"), RemotePanicTexts(), mode);
    else if (code == WirelessType::PanicButton)
        SetListTextOrKeep(row, QStringLiteral("PANIC_BUTTON_TYPE"), PanicButtonTexts(), mode - 1);
}

int bits(const Row &row, const char *prefix, int shift)
{
    int b = 0;
    for (int p = 1; p <= 4; ++p)
        b |= BitIf(RowFlag(row, column(prefix, p)), p - 1 + shift);
    return b;
}

void setBits(Row &row, const char *prefix, int shift, quint8 b)
{
    for (int p = 1; p <= 4; ++p)
        row[column(prefix, p)] = BitSet(b, p - 1 + shift);
}

}  // namespace

QByteArray WirelessBlockBytes(const QByteArray &memory, const WirelessBlock &block)
{
    return memory.mid(at(block.address), block.count);
}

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
    static const QStringList texts = RemotePanicTexts().mid(1, 2);
    return texts;
}

const QStringList &SirenSoundTexts()
{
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
    static const QStringList texts = JammingTexts().mid(1);
    return texts;
}

int LimitWirelessZone(int panelModel, int zone)
{
    if (panelModel == kLumen)
        return qBound(9, zone, 16);
    return qMin(zone, panelModel == kKestra16 ? 16 : 32);
}

int LimitRemotePgm(int panelModel, int pgm)
{
    return qMin(pgm, (panelModel == kKestra16 || panelModel == kLumen) ? 2 : 12);
}

QByteArray EncodeWirelessArea(const Rows &peripherals, const Row &receiver)
{
    QByteArray memory(kWirelessMemoryBytes, '\0');
    putByte(memory, ReceiverTamper, BitIf(!RowFlag(receiver, QStringLiteral("TAMPER")), kTamperOffBit));

    const QVariant jamming = receiver.value(QStringLiteral("JAMMING_OPTIONS"));
    const QVariant loss = receiver.value(QStringLiteral("PERIPHERAL_LOSS_OPTIONS"));
    putByte(memory, Receiver, ListValue(JammingTexts(), jamming));
    putByte(memory, Receiver + 1,
            jamming == JammingTexts()[0] ? 0 : RowByte(receiver, QStringLiteral("JAMMING_INTERVAL")));
    putByte(memory, Receiver + 2, listValueFrom1(PeripheralLossTexts(), loss));
    putByte(memory, Receiver + 3,
            loss == PeripheralLossTexts()[0] ? 0 : RowByte(receiver, QStringLiteral("PERIPHERAL_LOSS_INTERVAL")));

    const int count = int(qMin<qsizetype>(peripherals.size(), kWirelessPeripherals));
    for (int i = 0; i < count; ++i) {
        const Row &row = peripherals[i];
        if (isRegistered(receiver, i))
            putByte(memory, Types + i, encodeType(row));
        putByte(memory, ZonePart + i, RowByte(row, QStringLiteral("ZONE_PART")));
        putByte(memory, Terminals + 2 * i, encodeTerminal(row, 1));
        putByte(memory, Terminals + 2 * i + 1, encodeTerminal(row, 2));
        putByte(memory, LossInterval + i, RowByte(row, QStringLiteral("LOSS_INTERVAL")));
        const quint16 sound = Sound + kSoundBytes * i;
        for (int p = 1; p <= 4; ++p)
            putByte(memory, sound + p - 1, listValueFrom1(SirenSoundTexts(), row.value(column("SOUND_TYPE_PART_", p))));
        putByte(memory, sound + 4, qBound(0, RowInt(row, QStringLiteral("SOUND_LEVEL")) - 1, 255));
        putByte(memory, sound + 5, RowByte(row, QStringLiteral("SHOCK_SENSOR_SENSITIVITY")));
        putByte(memory, Siren + i, bits(row, "SIREN_PART", 0) | bits(row, "SIREN_SIGNAL", 4));
        const bool flash = RowText(row, QStringLiteral("SIREN_FLASH")) == SirenFlashTexts()[0];
        putByte(memory, FireFlash + i, bits(row, "SIREN_FIRE", 0) | BitIf(flash, kFlashOnBit));
        putByte(memory, RemotePanicPgm + i, RowByte(row, QStringLiteral("REMOTE_PANIC_BUTTON_PGM")));
        putByte(memory, PgmPairs + 2 * i, RowByte(row, QStringLiteral("PGM1")));
        putByte(memory, PgmPairs + 2 * i + 1, RowByte(row, QStringLiteral("PGM2")));
    }
    return memory;
}

bool DecodeWirelessArea(const QByteArray &memory, int panelModel, Rows &peripherals, Row &receiver,
                        WirelessReceiverEnabling *enabling)
{
    if (memory.size() != kWirelessMemoryBytes)
        return false;
    Rows rows = peripherals;
    Row rx = receiver;
    const int count = int(qMin<qsizetype>(rows.size(), kWirelessPeripherals));

    for (int i = 0; i < count; ++i) {
        decodeTerminal(rows[i], 1, byteAt(memory, Terminals + 2 * i));
        decodeTerminal(rows[i], 2, byteAt(memory, Terminals + 2 * i + 1));
    }

    const int typed = qMin(count, panelModel == kLumen ? kLumenWirelessPeripherals : kWirelessPeripherals);
    qint64 registered = 0;
    for (int i = 0; i < typed; ++i) {
        const quint8 b = byteAt(memory, Types + i);
        if (BitField(b, 0, kTypeCodeBits) == WirelessType::Empty)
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
            SetListTextOrKeep(row, column("SOUND_TYPE_PART_", p), SirenSoundTexts(), byteAt(memory, sound + p - 1) - 1);
        row[QStringLiteral("SOUND_LEVEL")] = byteAt(memory, sound + 4) + 1;
        row[QStringLiteral("SHOCK_SENSOR_SENSITIVITY")] = int(byteAt(memory, sound + 5));

        const quint8 siren = byteAt(memory, Siren + i);
        setBits(row, "SIREN_PART", 0, siren);
        setBits(row, "SIREN_SIGNAL", 4, siren);
        const quint8 fire = byteAt(memory, FireFlash + i);
        setBits(row, "SIREN_FIRE", 0, fire);
        row[QStringLiteral("SIREN_FLASH")] = SirenFlashTexts()[BitSet(fire, kFlashOnBit) ? 0 : 1];
        row[QStringLiteral("REMOTE_PANIC_BUTTON_PGM")] = int(byteAt(memory, RemotePanicPgm + i));
        row[QStringLiteral("PGM1")] = LimitRemotePgm(panelModel, byteAt(memory, PgmPairs + 2 * i));
        row[QStringLiteral("PGM2")] = LimitRemotePgm(panelModel, byteAt(memory, PgmPairs + 2 * i + 1));
    }

    WirelessReceiverEnabling enabled;
    SetListTextOrKeep(rx, QStringLiteral("JAMMING_OPTIONS"), JammingTexts(), byteAt(memory, Receiver));
    const int jammingTime = byteAt(memory, Receiver + 1);
    if (jammingTime != 0 && rx.value(QStringLiteral("JAMMING_OPTIONS")).toString() != JammingTexts()[0]) {
        rx[QStringLiteral("JAMMING_INTERVAL")] = jammingTime;
        enabled.jammingTime = true;
    }
    SetListTextOrKeep(rx, QStringLiteral("PERIPHERAL_LOSS_OPTIONS"), PeripheralLossTexts(), byteAt(memory, Receiver + 2) - 1);
    const int lossTime = byteAt(memory, Receiver + 3);
    if (lossTime != 0) {
        rx[QStringLiteral("PERIPHERAL_LOSS_INTERVAL")] = lossTime;
        enabled.lossTime = true;
    }
    rx[QStringLiteral("TAMPER")] = !BitSet(byteAt(memory, ReceiverTamper), kTamperOffBit);

    peripherals = rows;
    receiver = rx;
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
        if (RowFlag(peripherals[i], QStringLiteral("DELETE"))) {
            groups[i / 8] = char(ByteAt(groups, i / 8) | BitIf(true, i % 8));
            any = true;
        }
    }
    if (!any)
        return {};
    QByteArray mask;
    for (int g = kMaskBytes - 1; g >= 0; --g)
        mask.append(groups[g]);
    return mask;
}

}  // namespace delvo
