// Telephone numbers decoder on any reply: no crash, no read past the bytes, and a decoded number
// made only of digits and commas encodes back to nine bytes.
#include <cstddef>
#include <cstdint>

#include "core/areas/phones.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace delvo;
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    Row phones;
    const bool ok = DecodePhones(image, phones);
    if (ok != (image.size() >= kPhonesImageSize))
        __builtin_trap();
    const PhoneNumber number = DecodePhoneNumber(image.left(kPhoneNumberBytes));
    if (EncodePhoneNumber(number.text, number.slow).size() != kPhoneNumberBytes)
        __builtin_trap();
    if (ok && EncodePhones(phones).size() != kPhonesImageSize)
        __builtin_trap();
    return 0;
}
