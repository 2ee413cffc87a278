#include "core/areas/power_supplies.h"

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

QString field(int p, const char *name)
{
    return QStringLiteral("PS_%1_").arg(p) + QLatin1String(name);
}

QString output(int p, int o)
{
    return QStringLiteral("PS_%1_OUTPUT_%2").arg(p).arg(o);
}

QString current(int p, int o)
{
    return QStringLiteral("PS_%1_MAX_CURRENT_%2").arg(p).arg(o);
}

int currentOffset(int p, int o)
{
    return kCurrentOffset + 10 * (p - 1) + 2 * (o - 1);
}

}  // namespace

QByteArray EncodePowerSupplies(const Row &supplies)
{
    QByteArray image(kPowerSuppliesBytes, '\0');
    quint8 tamper = 0;
    for (int p = 1; p <= kPowerSupplies; ++p) {
        const bool check = RowFlag(supplies, field(p, "POWER_LOSS"));
        image[p - 1] = char(check ? RowByte(supplies, field(p, "POWER_LOSS_INTERVAL")) : 0);
        quint8 outputs = 0;
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            outputs |= BitIf(RowFlag(supplies, output(p, o)), o - 1);
            const int ma = qBound(0, qRound(supplies.value(current(p, o)).toDouble()), 0xFFFF);
            PutBigEndian(image, currentOffset(p, o), quint32(ma), 2);
        }
        image[kOutputsOffset + p - 1] = char(outputs);
        tamper |= BitIf(RowFlag(supplies, field(p, "TAMPER")), p - 1);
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
        supplies[field(p, "POWER_LOSS")] = delay != 0;
        if (delay != 0)
            supplies[field(p, "POWER_LOSS_INTERVAL")] = delay > kMaxDelayMinutes ? kFallbackDelayMinutes : delay;
        const quint8 outputs = qMin<int>(ByteAt(image, kOutputsOffset + p - 1), kAllOutputs);
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            supplies[output(p, o)] = BitSet(outputs, o - 1);
            const quint32 ma = BigEndianAt(image, currentOffset(p, o), 2);
            supplies[current(p, o)] = double(ma > kMaxCurrentMa ? kFallbackCurrentMa : ma);
        }
        supplies[field(p, "TAMPER")] = BitSet(tamper, p - 1);
    }
    return true;
}

}  // namespace delvo
