#include <cstddef>
#include <cstdint>

#include "core/areas/power_supplies.h"

// Any reply decodes within the row's limits or is refused; what decodes encodes back without
// a current above 3000 mA or a delay above 99 minutes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::Row row;
    if (!delvo::DecodePowerSupplies(bytes, row))
        return 0;
    const QByteArray image = delvo::EncodePowerSupplies(row);
    for (int p = 0; p < delvo::kPowerSupplies; ++p) {
        if (quint8(image[p]) > 99)
            __builtin_trap();
    }
    for (int k = 4; k < 44; k += 2) {
        if (((quint8(image[k]) << 8) | quint8(image[k + 1])) > 3000)
            __builtin_trap();
    }
    return 0;
}
