#pragma once
// Hand-written images of the codes area (area 0x04, 490 bytes) for the history and compare tests.

#include <QByteArray>

namespace delvo::test {

// Every code 1234 at level 0 (ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ) of partition 0, technician code 1234, default 0000,
// no quick-arm digit.
inline QByteArray PlainCodesImage()
{
    QByteArray image(490, '\0');
    for (int i = 0; i < 97; ++i)
        image.replace(3 * i, 3, QByteArray::fromHex("1234FF"));
    image[485] = char(0x0F);
    image.replace(486, 2, QByteArray::fromHex("1234"));
    return image;
}

}  // namespace delvo::test
