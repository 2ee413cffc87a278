#pragma once
// Wireless peripherals: the rows of WirelessPeripherals1 (48 positions) and WirelessReceiver1
// against the panel's wireless memory map from 0x3400, moved with the read- and write-memory
// commands in 17 blocks; plus the delete command's mask, the wireless factory reset and the
// per-model limits.

#include <QByteArray>
#include <QStringList>

#include <functional>

#include "core/base/rows.h"
#include "core/programming/block_loops.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

inline constexpr char kWirelessPeripheralsTable[] = "WirelessPeripherals1";
inline constexpr char kWirelessReceiverTable[] = "WirelessReceiver1";
// The columns of WirelessPeripherals1 and WirelessReceiver1, as the conversion, the page and the
// row checks name them.
namespace WirelessColumn {
inline constexpr char PeripheralNumber[] = "PERIPHERAL_NUMBER";
inline constexpr char Type[] = "TYPE";
inline constexpr char OnOff[] = "ON_OFF";
inline constexpr char Tamper[] = "TAMPER";  // also the receiver's
inline constexpr char ZonePart[] = "ZONE_PART";
inline constexpr char Delete[] = "DELETE";
inline constexpr char Pgm1[] = "PGM1";
inline constexpr char Pgm2[] = "PGM2";
inline constexpr char PanicButtonType[] = "PANIC_BUTTON_TYPE";
inline constexpr char Description[] = "DESCRIPTION";
inline constexpr char LossInterval[] = "LOSS_INTERVAL";
// Four columns each, partitions 1 to 4: the prefix followed by the partition number.
inline constexpr char SirenPartPrefix[] = "SIREN_PART";
inline constexpr char SirenSignalPrefix[] = "SIREN_SIGNAL";
inline constexpr char SirenFirePrefix[] = "SIREN_FIRE";
inline constexpr char SoundTypePrefix[] = "SOUND_TYPE_PART_";
inline constexpr char SoundLevel[] = "SOUND_LEVEL";
inline constexpr char ShockSensitivity[] = "SHOCK_SENSOR_SENSITIVITY";
inline constexpr char SirenFlash[] = "SIREN_FLASH";
inline constexpr char RemotePanicPgm[] = "REMOTE_PANIC_BUTTON_PGM";
// The receiver row.
inline constexpr char JammingOptions[] = "JAMMING_OPTIONS";
inline constexpr char JammingInterval[] = "JAMMING_INTERVAL";
inline constexpr char LossOptions[] = "PERIPHERAL_LOSS_OPTIONS";
inline constexpr char ReceiverLossInterval[] = "PERIPHERAL_LOSS_INTERVAL";
inline constexpr char Registered0To31[] = "REGISTERED_0_31";
inline constexpr char Registered32To47[] = "REGISTERED_32_47";
}  // namespace WirelessColumn

// The three columns of terminal t (1 or 2) of a magnetic contact with I/O.
struct TerminalColumns {
    QString type;            // MAGNETIC_IO_t_TYPE
    QString number;          // MAGNETIC_IO_t_ZONE_PGM
    QString correspondence;  // MAGNETIC_IO_t_CORRESPONDENCE_TYPE
};
TerminalColumns TerminalColumnsOf(int terminal);
// A column of partitions 1 to 4 (SIREN_PART2 …).
QString PartitionColumn(const char *prefix, int partition);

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
using WirelessBlock = MemoryBlock;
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

// Peripherals a panel of the model has (48, or 16 for the Lumen).
int WirelessDeviceCount(int panelModel);
// Whether peripheral i (0-based) is enrolled, by the registration bits of the receiver row.
bool IsWirelessRegistered(const Row &receiver, int i);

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

// ---- Receiver times ----------------------------------------------------------------------------
// The receiver page takes the jamming time from 3 to 30 minutes and the loss time from 6 to 24
// hours. A stored time outside its range (new customers get a loss time of 5 hours, older files 3)
// is shown and kept as it is, and a Send that would put it in the panel is refused with the box's
// message until the time is brought into range. A time the panel is sent as 0 (jamming "no
// action", loss "buzzer and display") is not checked.
struct ReceiverTimeRule {
    const char *column;
    int minimum;
    int maximum;
    QString caption;
    QString text;
};
const ReceiverTimeRule &JammingTimeRule();
const ReceiverTimeRule &LossTimeRule();
// Whether the receiver row sends the rule's time to the panel (its list says so).
bool ReceiverTimeTravels(const Row &receiver, const ReceiverTimeRule &rule);

// ---- Transfers ---------------------------------------------------------------------------------
// Each runs inside the operation frame; false when nothing (or not everything) was done, the user
// having been told. The Get changes the rows only once all 17 blocks have arrived.
bool GetWirelessArea(PanelLink &link, int panelModel, Rows &peripherals, Row &receiver,
                     WirelessReceiverEnabling *enabling = nullptr);
// Refuses a receiver time out of range before any block is sent.
bool SendWirelessArea(PanelLink &link, const Rows &peripherals, const Row &receiver);

// Delete the marked peripherals in the panel. With no row marked: the message, nothing sent, false.
// When the panel acknowledges: every DELETE mark is cleared, and (when readAgain agrees) the area
// is read again into the rows inside the same operation; true, so that the rows are written back.
bool DeleteWirelessPeripherals(PanelLink &link, int panelModel, Rows &peripherals, Row &receiver,
                               const std::function<bool()> &readAgain,
                               WirelessReceiverEnabling *enabling = nullptr);
// The panel's wireless factory reset; when acknowledged and readAgain agrees, the area is read
// again into the rows. True only when the rows hold the panel's new state.
bool RestoreWirelessSettings(PanelLink &link, int panelModel, Rows &peripherals, Row &receiver,
                             const std::function<bool()> &readAgain,
                             WirelessReceiverEnabling *enabling = nullptr);

// The area as the registry lists it ("wireless": WirelessPeripherals1 and WirelessReceiver1).
const AreaDescription &WirelessArea();

}  // namespace delvo
