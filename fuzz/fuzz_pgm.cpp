// Programmable outputs decoder on any reply: no crash, no read past the bytes, the panel's numbers
// kept as received.
#include <cstddef>
#include <cstdint>

#include "core/areas/pgm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    using namespace delvo;
    const bool kestra32 = data[0] & 1;
    // Exact-size copy so that the sanitizer sees any read past the reply.
    const QByteArray image(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Rows rows;
    for (int n = 1; n <= kPgmOutputCount; ++n)
        rows.append(Row{{"NUMBER", n}, {"TYPE", PgmTypeTexts().at(n)}, {"OUTPUT", PgmOutputTexts().at(0)}});
    const int outputs = PgmOutputCountFor(kestra32);
    if (DecodePgm(image, outputs, rows)) {
        for (int n = 0; n < outputs; ++n) {
            if (rows[n].value("REASON_NUMBER").toInt() != quint8(image[3 * n + 1]) ||
                rows[n].value("INTERVAL").toInt() != quint8(image[3 * n + 2]))
                __builtin_trap();
        }
        if (EncodePgm(rows).size() != kPgmImageSize)
            __builtin_trap();
    } else if (image.size() >= outputs * kPgmBytesPerOutput) {
        __builtin_trap();
    }
    return 0;
}
