// Zone descriptions decoder on any reply: no crash, no read past the bytes, one character per
// panel byte, each zone a preset, a 16-character text or its stored text, and what decodes
// encodes again into a full image.
#include <cstddef>
#include <cstdint>

#include "core/programming/panel_text.h"
#include "core/areas/zone_descriptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace delvo;
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    if (PanelToText(image).size() != image.size())
        __builtin_trap();
    const QString kept = QStringLiteral("KEPT");  // a preset number above 41 keeps the stored text
    Rows rows(kZoneDescriptionZones, Row{{"DESCRIPTION", kept}});
    if (DecodeZoneDescriptions(image, rows)) {
        for (const Row &row : rows) {
            const QString description = row.value("DESCRIPTION").toString();
            if (description != kept && !ZoneDescriptionPresets().contains(description)
                && description.size() != kZoneDescriptionLength)
                __builtin_trap();
        }
        if (EncodeZoneDescriptions(rows).size() != kZoneDescriptionsImageSize)
            __builtin_trap();
    }
    return 0;
}
