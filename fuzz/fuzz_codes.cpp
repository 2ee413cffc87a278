#include <cstddef>
#include <cstdint>

#include "core/areas/codes.h"

// Any reply decodes without reading past it; a full image decodes into exactly the rows given.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::Rows codes(delvo::kCodeCount);
    delvo::Row technician;
    const bool decoded = delvo::DecodeCodesArea(reply, codes, technician);
    if (decoded != (reply.size() >= delvo::kCodesImageSize) || codes.size() != delvo::kCodeCount)
        __builtin_trap();
    if (decoded) {
        // Whatever came in, the encoder either refuses it or gives a whole image.
        const auto image = delvo::EncodeCodesArea(codes, technician.value("TECHNICIAN_CODE").toString(),
                                                  technician.value("QUICK_ARM_DIGIT").toString(),
                                                  technician.value("DEFAULT_CODE").toString());
        if (image && image->size() != delvo::kCodesImageSize)
            __builtin_trap();
    }
    return 0;
}
