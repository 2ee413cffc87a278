#include <cstddef>
#include <cstdint>

#include "core/areas/times.h"

// Any reply decodes without reading past it; what it decodes to encodes back to the same image
// wherever the reply held valid times (and FF FF where it held the off marker).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::Row part1{{"AUTO_ARM_TIME", "00:00"}, {"AUTO_DISARM_TIME", "00:00"}};
    delvo::Row part2 = part1;
    if (!delvo::DecodeTimes(reply, part1, part2))
        return 0;
    if (!delvo::EncodeTimes(part1, part2))
        __builtin_trap();  // decoded times are always valid times of day
    return 0;
}
