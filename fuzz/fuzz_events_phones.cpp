#include <cstddef>
#include <cstdint>

#include "core/areas/events_phones.h"

// Any reply, of any length, is decoded without reading past it; a whole one re-encodes to the
// same phone bits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::Rows rows(delvo::kSmsEventCount);
    if (delvo::DecodeEventsPhones(bytes, rows)) {
        const QByteArray again = delvo::EncodeEventsPhones(rows);
        for (int i = 0; i < delvo::kSmsEventCount; ++i) {
            if ((again[i] ^ bytes[i]) & 0x3F)
                __builtin_trap();
        }
    }
    delvo::Row languages;
    delvo::DecodeSmsLanguages(bytes, languages);
    return 0;
}
