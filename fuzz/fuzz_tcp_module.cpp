#include <cstddef>
#include <cstdint>

#include "core/areas/tcp_module.h"

// Any module image, of any length, decodes or is refused cleanly; a decoded one encodes back to
// an image of the right size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::StationKeySettings settings;
    settings.transportKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    delvo::Row row;
    QString error;
    if (delvo::DecodeTcpArea(bytes, settings, row, error)) {
        QByteArray image;
        if (!delvo::EncodeTcpArea(row, settings, image, error) || image.size() != delvo::kTcpImageBytes)
            __builtin_trap();
    }
    QByteArray plain;
    delvo::DecipherStationKey(bytes, settings, plain, error);
    return 0;
}
