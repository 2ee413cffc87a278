#include <cstddef>
#include <cstdint>

#include "core/areas/zones.h"

// Zone data, alarm codes and follower bits of any reply decode without reading past it, and the
// decoded rows encode back to images of the right size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::Rows zones(delvo::kZonesPerTable);
    delvo::DecodeZoneData(reply, zones);
    delvo::DecodeAlarmCodes(reply, zones);
    for (int k = -1; k <= delvo::kZoneTableCount; ++k)
        delvo::DecodeFollowerBits(k, reply, zones);
    if (zones.size() != delvo::kZonesPerTable || delvo::EncodeZoneData(zones).size() != delvo::kZoneDataSize
        || delvo::EncodeAlarmCodes(zones).size() != delvo::kAlarmCodesSize
        || delvo::EncodeFollowerBits(zones).size() != delvo::kFollowerBytesPerTable)
        __builtin_trap();
    return 0;
}
