#pragma once
// The cipher of the central stations' encryption keys on their way to and from the TCP/IP
// module: AES-128 in CBC mode with a fixed initialisation vector, keyed by the program's
// transport key. The module holds the same transport key and vector, so both are settings.

#include <QByteArray>
#include <QString>

namespace delvo {

// The two settings of the station-key cipher, as hexadecimal text. Each is prepared into a
// 16-byte block: zeros, then the first digit pairs (at most 16) in order, a "0" appended to an
// odd number of digits. Neither value is built in: nobody but the modules' maker knows them, and
// a key or vector made up here would give the modules a key they cannot read.
struct StationKeySettings {
    QString transportKey;  // TransportKey of [Databases Settings]
    QString initVector;    // TransportIV of [Databases Settings]
};

// The names of the two settings in the settings file.
inline constexpr char kTransportKeySetting[] = "TransportKey";
inline constexpr char kTransportIvSetting[] = "TransportIV";

// The setting that must be filled before keys can travel: the name of the first of the two that is
// empty or malformed (anything but 1 to 32 hexadecimal digits), or an empty text when both serve.
QString StationKeySettingsProblem(const StationKeySettings &settings);

// The check value of the two settings: the first three bytes of an all-zero block enciphered with
// them, as six upper-case hexadecimal digits. Two workstations that show the same check value hold
// the same key and vector, while the value gives nothing of the key away. Empty while the
// settings cannot serve (StationKeySettingsProblem).
QString StationKeyCheckValue(const StationKeySettings &settings);

// The settings the transfers of the module area use; the data module installs those of its
// settings file when it starts. Until then both are empty.
void InstallStationKeySettings(const StationKeySettings &settings);
const StationKeySettings &InstalledStationKeySettings();

// The cipher's error texts, as the user sees them.
namespace StationKeyError {
inline constexpr char kKey[] = "Key error.";
inline constexpr char kEncrypt[] = "EnCrypt error.";
inline constexpr char kDecrypt[] = "DeCrypt error.";
inline constexpr char kLength[] = "Wrong message length.";
}  // namespace StationKeyError

// Prepares hexadecimal text into a 16-byte block as described above. False when a digit pair
// to be read is not hexadecimal.
bool PrepareKeyBlock(const QString &hexText, QByteArray &block);

// Enciphers plain (padded with spaces to a multiple of 16 bytes). On failure returns false and
// sets error to one of the texts above; out is then left empty.
bool EncipherStationKey(const QByteArray &plain, const StationKeySettings &settings, QByteArray &out,
                        QString &error);

// Deciphers cipher, whose length must be a non-zero multiple of 16 bytes.
bool DecipherStationKey(const QByteArray &cipher, const StationKeySettings &settings, QByteArray &out,
                        QString &error);

}  // namespace delvo
