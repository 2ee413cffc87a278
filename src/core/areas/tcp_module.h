#pragma once
// The Nexor TCP/IP-GPRS module's settings: a 246-byte image that the panel keeps at
// 0x1580..0x1675 (address = 0x1580 + offset), moved in four memory blocks of 64, 64, 64 and 54.
//
// Image layout:
//   0, 35, 70, 105   the four addresses (station 1 main, alternative, station 2 main, alternative),
//                    each: 32-byte text, port (2 bytes, high first), flags (bit 0 TCP, bit 1
//                    encryption, bit 2 GPRS medium, bit 3 TCP/IP medium)
//   140  APN (30)    170  user name (20)    190  SIM password (20)      texts zero-filled
//   210..213         test hours and minutes of station 1, then of station 2
//   214, 230         the keys of station 1 and 2, 16 bytes each, enciphered with the transport key
// The area is secret: the SIM password and the keys travel in it.

#include <QByteArray>
#include <QString>

#include "core/base/rows.h"
#include "core/programming/station_key.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

inline constexpr char kTcpTable[] = "Tcp";
// The columns of Tcp, as the conversion and the page name them.
namespace TcpColumn {
QString Address(int station, int address);  // STATION<s>_IP<a>, address 1 main, 2 alternative
QString Port(int station, int address);     // … _PORT
QString Encryption(int station, int address);
QString Protocol(int station, int address);
QString ChannelGprs(int station, int address);
QString ChannelTcpIp(int station, int address);
QString TestHours(int station);    // STATION<s>_TEST_HOURS
QString TestMinutes(int station);  // STATION<s>_TEST_MINUTES
QString Key(int station);          // STATION<s>_ENCRYPTION_KEY
inline constexpr char SimApn[] = "SIM_APN";
inline constexpr char SimUserName[] = "SIM_USER_NAME";
inline constexpr char SimPassword[] = "SIM_PASSWORD";
}  // namespace TcpColumn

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
// on any failure. While the transport settings cannot serve (StationKeySettingsProblem) the keys
// cannot be read: both key fields keep what the row held and the rest is decoded.
bool DecodeTcpArea(const QByteArray &image, const StationKeySettings &settings, Row &tcp, QString &error);

// Get and Send through the operation frame, with the installed transport settings. The Get
// changes the row only once all four blocks have arrived; without the transport settings it keeps
// the stored station keys and says so. The Send sends nothing while a transport setting is empty
// or malformed, and names the setting and the dialog that sets it (a caller that must know
// beforehand asks StationKeySettingsProblem(InstalledStationKeySettings())). False when nothing
// (or not everything) was done; the user has been told.
bool GetTcpArea(PanelLink &link, Row &tcp);
bool SendTcpArea(PanelLink &link, const Row &tcp);

// The message of a Send refused for want of the transport settings, and of a Get that kept the
// stored station keys for the same reason; the name of the dialog that sets them.
QString TransportSettingsMissingText(const QString &setting);
QString StationKeysKeptText();
const QString &TransportSettingsMissingCaption();
const QString &TransportKeyDialogName();

// The area as the registry lists it ("tcp-module": table Tcp, secret, memory 0x1580..0x1675).
const AreaDescription &TcpModuleArea();

}  // namespace delvo
