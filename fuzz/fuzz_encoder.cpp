// Reporting encoder decoders on any reply: no crash, no read past the bytes; what decodes encodes
// again into a full image, and test codes stay within 0 to 999.
#include <cstddef>
#include <cstdint>

#include "core/areas/encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace delvo;
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    Row parameters{{"TEST_TIME", QStringLiteral("00:05")}, {"FORMAT_A", ReportFormatTexts().at(0)}};
    Rows codes(kReportCodeCount);
    if (DecodeEncoder(image, parameters, codes)) {
        QByteArray again;
        if (!EncodeEncoder(parameters, codes, again) || again.size() != kEncoderImageSize)
            __builtin_trap();
    }
    if (DecodeTestCodes(image, parameters)) {
        QByteArray again;
        if (!EncodeTestCodes(parameters, again) || again.size() != kTestCodesImageSize)
            __builtin_trap();
    }
    return 0;
}
