/*
 * Converts the power supply settings row to and from the panel's fixed-size image. For each supply
 * the image holds a power-loss interval byte, where 0 means the check is off, and a big-endian
 * current limit for each output. It also holds an output-enable bit mask per supply and one tamper
 * bit per supply in a shared byte.
 */
#include "programming/power_supplies.h"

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

// Each supply has 10 bytes of currents, two per output, starting at offset 4; e.g. supply 2 output
// 3 starts at 4 + 10 + 4 = 18.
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
        const bool check = supplies.value(field(p, "POWER_LOSS")).toBool();
        // A checked supply with interval 0 is stored as 0, so it decodes as unchecked.
        image[p - 1] = char(check ? qBound(0, supplies.value(field(p, "POWER_LOSS_INTERVAL")).toInt(), 255) : 0);
        quint8 outputs = 0;
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            if (supplies.value(output(p, o)).toBool())
                outputs |= quint8(1u << (o - 1));
            const int ma = qBound(0, qRound(supplies.value(current(p, o)).toDouble()), 0xFFFF);
            image[currentOffset(p, o)] = char(ma >> 8);
            image[currentOffset(p, o) + 1] = char(ma & 0xFF);
        }
        image[kOutputsOffset + p - 1] = char(outputs);
        if (supplies.value(field(p, "TAMPER")).toBool())
            tamper |= quint8(1u << (p - 1));
    }
    image[kTamperOffset] = char(tamper);
    return image;
}

bool DecodePowerSupplies(const QByteArray &image, Row &supplies)
{
    if (image.size() < kPowerSuppliesBytes)
        return false;
    const auto tamper = quint8(image[kTamperOffset]);
    for (int p = 1; p <= kPowerSupplies; ++p) {
        const int delay = quint8(image[p - 1]);
        // When the check is off, the stored interval column is left unchanged.
        supplies[field(p, "POWER_LOSS")] = delay != 0;
        if (delay != 0)
            supplies[field(p, "POWER_LOSS_INTERVAL")] = delay > kMaxDelayMinutes ? kFallbackDelayMinutes : delay;
        int outputs = quint8(image[kOutputsOffset + p - 1]);
        // Any bit set above the existing outputs makes the whole mask fall back to every output
        // on.
        if (outputs > kAllOutputs)
            outputs = kAllOutputs;
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            supplies[output(p, o)] = bool(outputs & (1 << (o - 1)));
            const int ma = (quint8(image[currentOffset(p, o)]) << 8) | quint8(image[currentOffset(p, o) + 1]);
            // Limits above 3000 mA are shown as 700 mA.
            supplies[current(p, o)] = double(ma > kMaxCurrentMa ? kFallbackCurrentMa : ma);
        }
        supplies[field(p, "TAMPER")] = bool(tamper & (1u << (p - 1)));
    }
    return true;
}

}  // namespace delvo
