#pragma once
// Wireless peripherals: the rows of WirelessPeripherals1 (48 positions) and WirelessReceiver1
// against the panel's wireless memory map from 0x3400, moved with the read- and write-memory
// commands in 17 blocks; plus the delete command's mask and the per-model limits.

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

constexpr int kWirelessPeripherals = 48;
constexpr int kLumenWirelessPeripherals = 16;  // a Lumen panel registers peripherals 1..16 only

// Addresses of the map; n = peripheral 1..48 sits at + (n-1), or + 2(n-1) / 6(n-1) where told.
namespace WirelessAddress {
constexpr quint16 ReceiverTamper = 0x3400;  // 0x00 tamper supervised, 0x80 not
constexpr quint16 Types = 0x3401;           // type byte of each peripheral
constexpr quint16 ZonePart = 0x3600;
constexpr quint16 Receiver = 0x3800;        // jamming value, jamming time, loss value, loss time
constexpr quint16 PgmPairs = 0x3D00;        // PGM1, PGM2 (two per peripheral)
constexpr quint16 LossInterval = 0x4D00;
constexpr quint16 Siren = 0x4E00;           // bits 0..3 partitions, 4..7 signalling
constexpr quint16 Sound = 0x4F00;           // six per peripheral
constexpr quint16 RemotePanicPgm = 0x5400;
constexpr quint16 FireFlash = 0x5B00;       // bits 0..3 fire partitions, bit 7 flash
constexpr quint16 Terminals = 0x5C00;       // terminal 1, terminal 2 (two per peripheral)
constexpr quint16 End = 0x5C60;             // one past the map
}  // namespace WirelessAddress

// The whole map as one memory image from 0x3400 to 0x5C5F; bytes outside its ranges are 0.
constexpr int kWirelessMemoryBytes = WirelessAddress::End - WirelessAddress::ReceiverTamper;

// The transfer blocks, in the order in which both Get and Send move them.
struct WirelessBlock {
    quint16 address;
    int count;
    int progress;
};
inline constexpr WirelessBlock kWirelessBlocks[] = {
    {0x3400, 49, 5},  {0x3600, 48, 10}, {0x5C00, 48, 15}, {0x5C30, 48, 20}, {0x4D00, 48, 25},
    {0x4F00, 48, 30}, {0x4F30, 48, 35}, {0x4F60, 48, 40}, {0x4F90, 48, 45}, {0x4FC0, 48, 50},
    {0x4FF0, 48, 55}, {0x3800, 4, 70},  {0x4E00, 48, 75}, {0x5B00, 48, 80}, {0x5400, 48, 85},
    {0x3D00, 48, 90}, {0x3D30, 48, 95},
};

// A block's bytes out of the memory image.
QByteArray WirelessBlockBytes(const QByteArray &memory, const WirelessBlock &block);
// Copies the first count bytes of a reply into the memory image; false (image untouched) when
// the reply is shorter than the block or the image is not a whole map.
bool StoreWirelessBlock(QByteArray &memory, const WirelessBlock &block, const QByteArray &reply);

// Type codes (bits 0..3 of the type byte); 0 is an empty position.
namespace WirelessType {
constexpr int Empty = 0;
constexpr int Remote = 1;
constexpr int Siren = 7;
constexpr int PanicButton = 8;
constexpr int Terminal = 9;
constexpr int MagneticIo = 10;
}  // namespace WirelessType

// Value lists, stored in the rows as these texts.
const QStringList &WirelessTypeTexts();       // codes 1..11 at positions 0..10
const QStringList &RemotePanicTexts();        // panic modes 0..3 of a remote
const QStringList &PanicButtonTexts();        // panic modes 1..2 of a panic button, at positions 0..1
const QStringList &SirenSoundTexts();         // sounds 1..5 at positions 0..4
const QStringList &SirenFlashTexts();         // on, off
const QStringList &TerminalTypeTexts();       // not in use, zone input, PGM output
const QStringList &TerminalCorrespondenceTexts();  // zone, PGM
const QStringList &JammingTexts();            // jamming values 0..3
const QStringList &PeripheralLossTexts();     // loss values 1..3 at positions 0..2

// Per-model limits (PanelModel 0 Kestra16, 1 Kestra32 / Tamrin, 2 Lumen; any other value takes
// the Kestra32 / Tamrin limits): the zone of a detector, of a siren's tamper, of a terminal in
// zone-input use; and the PGM of a remote key.
int LimitWirelessZone(int panelModel, int zone);
int LimitRemotePgm(int panelModel, int pgm);

// The memory image from the rows: types only for registered peripherals (REGISTERED_0_31 and
// REGISTERED_32_47 of the receiver row), the other images from every row. Row i is peripheral
// i+1; missing rows leave their bytes 0, rows beyond the 48th are ignored.
QByteArray EncodeWirelessArea(const Rows &peripherals, const Row &receiver);

// What a Get tells the receiver page besides the row: whether each time box is enabled.
struct WirelessReceiverEnabling {
    bool jammingTime = false;
    bool lossTime = false;
};

// Decodes a whole memory image into the rows and replaces the registration bits. Refuses (false,
// nothing touched) an image that is not the whole map.
bool DecodeWirelessArea(const QByteArray &memory, int panelModel, Rows &peripherals, Row &receiver,
                        WirelessReceiverEnabling *enabling = nullptr);

// The six mask bytes of the delete command in sending order (peripherals 41..48 first, 1..8
// last; bit k marks the group's (k+1)-th peripheral) from the rows' DELETE marks. Empty when no
// row is marked.
QByteArray WirelessDeleteMask(const Rows &peripherals);

}  // namespace delvo
