#include <cstddef>
#include <cstdint>

#include "core/areas/access.h"

// Any reply decodes without reading past it, into codes that are hexadecimal digits only; a
// decoded row encodes again (or is refused with a message), never into an image of another size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::Row downloading;
    const bool decoded = delvo::DecodeAccessArea(reply, downloading);
    if (!decoded) {
        if (!downloading.isEmpty())
            __builtin_trap();  // a short reply leaves the row unchanged
        return 0;
    }
    for (const char *column : {"DEVICE_CODE", "ACCESS_CODE", "CALLBACK_CODE"})
        for (const QChar ch : downloading.value(QLatin1String(column)).toString())
            if (!ch.isDigit() && !(ch >= QLatin1Char('A') && ch <= QLatin1Char('F')))
                __builtin_trap();
    QString error;
    const std::optional<QByteArray> image = delvo::EncodeAccessArea(delvo::AccessValuesOf(downloading), &error);
    if (image ? image->size() != 11 : error.isEmpty())
        __builtin_trap();
    return 0;
}
