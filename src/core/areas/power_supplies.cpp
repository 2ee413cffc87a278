/*
 * Converts the power supplies row to and from one memory block and moves that block to and from
 * the panel at kPowerSuppliesAddress. The image holds one loss-delay byte per supply from offset
 * 0, and two big-endian current bytes per output from offset 4, with 10 bytes per supply. It also
 * holds one output bit-mask byte per supply from offset 44, and a tamper byte at 48 with one bit
 * per supply. The PowerSuppliesColumn functions name the row's columns for both directions.
 */
#include "core/areas/power_supplies.h"

#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

constexpr int kCurrentOffset = 4;
constexpr int kOutputsOffset = 44;
constexpr int kTamperOffset = 48;
constexpr int kMaxCurrentMa = 3000;
constexpr int kFallbackCurrentMa = 700;
constexpr int kMaxDelayMinutes = 99;
constexpr int kFallbackDelayMinutes = 30;
constexpr int kAllOutputs = (1 << kPowerSupplyOutputs) - 1;

// Example: supply 2, output 3 is at 4 + 10 + 4 = 18 and 19.
int currentOffset(int p, int o)
{
    return kCurrentOffset + 10 * (p - 1) + 2 * (o - 1);
}

QString powerSuppliesStatus(bool sending)
{
    return sending ? QStringLiteral("Αποστολή προγραμματισμού τροφοδοτικών bus...")
                   : QStringLiteral("Λήψη προγραμματισμού τροφοδοτικών bus...");
}

constexpr int kPowerSuppliesPercent = 90;

}  // namespace

namespace PowerSuppliesColumn {
// Example: Output(2, 3) is "PS_2_OUTPUT_3".
QString Output(int p, int o)
{
    return QStringLiteral("PS_%1_OUTPUT_%2").arg(p).arg(o);
}
QString MaxCurrent(int p, int o)
{
    return QStringLiteral("PS_%1_MAX_CURRENT_%2").arg(p).arg(o);
}
QString PowerLoss(int p)
{
    return QStringLiteral("PS_%1_POWER_LOSS").arg(p);
}
QString PowerLossInterval(int p)
{
    return QStringLiteral("PS_%1_POWER_LOSS_INTERVAL").arg(p);
}
QString Tamper(int p)
{
    return QStringLiteral("PS_%1_TAMPER").arg(p);
}
}  // namespace PowerSuppliesColumn

using namespace PowerSuppliesColumn;

QByteArray EncodePowerSupplies(const Row &supplies)
{
    QByteArray image(kPowerSuppliesBytes, '\0');
    quint8 tamper = 0;
    for (int p = 1; p <= kPowerSupplies; ++p) {
        // A supply whose loss check is off sends delay 0, whatever interval the row keeps;
        // decoding reads 0 back as check off.
        const bool check = RowFlag(supplies, PowerLoss(p));
        image[p - 1] = char(check ? RowByte(supplies, PowerLossInterval(p)) : 0);
        quint8 outputs = 0;
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            outputs |= BitIf(RowFlag(supplies, Output(p, o)), o - 1);
            // The current is rounded and bounded to what two bytes hold. Example: 700.4 rounds to
            // 700 and is sent as 0x02 0xBC; a negative value is sent as 0.
            const int ma = qBound(0, qRound(supplies.value(MaxCurrent(p, o)).toDouble()), 0xFFFF);
            PutBigEndian(image, currentOffset(p, o), quint32(ma), 2);
        }
        image[kOutputsOffset + p - 1] = char(outputs);
        tamper |= BitIf(RowFlag(supplies, Tamper(p)), p - 1);
    }
    image[kTamperOffset] = char(tamper);
    return image;
}

bool DecodePowerSupplies(const QByteArray &image, Row &supplies)
{
    if (!HasImage(image, kPowerSuppliesBytes))
        return false;
    const quint8 tamper = ByteAt(image, kTamperOffset);
    for (int p = 1; p <= kPowerSupplies; ++p) {
        const int delay = ByteAt(image, p - 1);
        supplies[PowerLoss(p)] = delay != 0;
        // A delay of 0 leaves the stored interval; a delay above 99 is read as 30 minutes.
        if (delay != 0)
            supplies[PowerLossInterval(p)] = delay > kMaxDelayMinutes ? kFallbackDelayMinutes : delay;
        // qMin, not a mask: a byte above kAllOutputs reads as every output on, rather than as its
        // low bits.
        const quint8 outputs = qMin<int>(ByteAt(image, kOutputsOffset + p - 1), kAllOutputs);
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            supplies[Output(p, o)] = BitSet(outputs, o - 1);
            const quint32 ma = BigEndianAt(image, currentOffset(p, o), 2);
            supplies[MaxCurrent(p, o)] = double(ma > kMaxCurrentMa ? kFallbackCurrentMa : ma);
        }
        supplies[Tamper(p)] = BitSet(tamper, p - 1);
    }
    return true;
}

bool GetPowerSuppliesArea(PanelLink &link, Row &supplies)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const std::optional<QByteArray> image = ReadMemoryBlock(link, kPowerSuppliesAddress, kPowerSuppliesBytes, kPowerSuppliesPercent, powerSuppliesStatus(false));
    return image && DecodePowerSupplies(*image, supplies);
}

bool SendPowerSuppliesArea(PanelLink &link, const Row &supplies)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    return WriteMemoryBlock(link, kPowerSuppliesAddress, EncodePowerSupplies(supplies), kPowerSuppliesPercent,
                            powerSuppliesStatus(true));
}

const AreaDescription &PowerSuppliesArea()
{
    static const AreaDescription area{
        QStringLiteral("power-supplies"),
        {QLatin1String(kPowerSuppliesTable)},
        {},
        {{kPowerSuppliesAddress, kPowerSuppliesAddress + kPowerSuppliesBytes - 1}},
        false,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            // Decoded into a copy and stored in the table only when the Get succeeds, so a failed
            // read leaves the table as it was.
            Row supplies = tables.value(QLatin1String(kPowerSuppliesTable)).value(0);
            if (!GetPowerSuppliesArea(link, supplies))
                return false;
            SingleRow(tables, QLatin1String(kPowerSuppliesTable)) = supplies;
            return true;
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            return SendPowerSuppliesArea(link, tables.value(QLatin1String(kPowerSuppliesTable)).value(0));
        },
    };
    return area;
}

}  // namespace delvo
