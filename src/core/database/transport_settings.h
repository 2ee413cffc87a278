#pragma once
// Where the TCP/IP module's transport key and vector are kept: keys "TransportKey" and "TransportIV"
// of "[Databases Settings]" in the settings file. The key deciphers every central station's key
// that travels to and from the modules, so the program writes both enciphered under the
// installation key, in the stored form of a secret column ("$E1$…"): the settings file alone
// gives neither away. A plain value written into the file by hand is read as it stands and is
// enciphered when the values are next stored.

#include <QString>

#include "core/programming/station_key.h"

namespace delvo {

class DataModule;
class IniFile;
class SecretCipher;

// The two values as the file holds them. A value that cannot be deciphered (written under another
// installation's key) reads as empty, as if it had never been set, and unreadable is set.
StationKeySettings ReadTransportSettings(const IniFile &ini, const SecretCipher &cipher, bool *unreadable = nullptr);

// Puts both values, enciphered, into the settings (not yet saved to the file). Throws DatabaseError
// when the installation key is missing.
void WriteTransportSettings(IniFile &ini, const SecretCipher &cipher, const StationKeySettings &settings);

// The values the data module's settings file holds (empty where not set), and storing new ones:
// enciphered into the file, saved at once and installed for the transfers. False with the reason
// when they could not be stored; the file and the installed values then stay as they were.
StationKeySettings StoredTransportSettings(DataModule &data);
bool SaveTransportSettings(DataModule &data, const StationKeySettings &settings, QString *error = nullptr);

}  // namespace delvo
