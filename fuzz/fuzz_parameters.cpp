#include <cstddef>
#include <cstdint>

#include "core/areas/parameters.h"

// Any reply decodes without reading past it, and the decoded row encodes back to a whole image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::Row row;
    const bool decoded = delvo::DecodeParameters(reply, row);
    delvo::DecodeBells(reply, row);
    delvo::DecodeDaylight(reply, row);
    if (decoded != (reply.size() >= delvo::kParametersImageSize))
        __builtin_trap();
    if (decoded && delvo::EncodeParameters(row).size() != delvo::kParametersImageSize)
        __builtin_trap();
    return 0;
}
