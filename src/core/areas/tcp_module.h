#pragma once
// The Nexor TCP/IP-GPRS module's settings: a 246-byte image that the panel keeps at
// 0x1580..0x1675 (address = 0x1580 + offset), moved in four memory blocks.

#include <QByteArray>
#include <QString>

#include "core/base/rows.h"
#include "core/programming/station_key.h"

namespace delvo {

constexpr int kTcpImageBytes = 246;
constexpr quint16 kTcpBaseAddress = 0x1580;

// One memory block of the module's image, in transfer order.
struct TcpBlock {
    quint16 address;
    int offset;
    int count;
    int progress;
};
inline constexpr TcpBlock kTcpBlocks[] = {
    {0x1580, 0, 64, 20},
    {0x15C0, 64, 64, 40},
    {0x1600, 128, 64, 60},
    {0x1640, 192, 54, 90},
};

// The image from the Tcp row (keys as plain 32-digit text). A port that is empty or not all
// digits goes as 0 0; a larger one than 65535 as 65535. A key text is read as far as it holds
// hexadecimal digit pairs (at most 16 bytes, the rest 0) and then enciphered. False with the
// cipher's error text when a key cannot be enciphered; image is then left empty.
bool EncodeTcpArea(const Row &tcp, const StationKeySettings &settings, QByteArray &image, QString &error);

// Sets every field of the Tcp row from the image. Refuses an image shorter than 246 bytes
// (error "Wrong message length.") and a key that cannot be deciphered; the row is untouched
// on any failure.
bool DecodeTcpArea(const QByteArray &image, const StationKeySettings &settings, Row &tcp, QString &error);

}  // namespace delvo
