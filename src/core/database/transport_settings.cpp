/*
 * Reads and writes the station's transport key and init vector in the databases section of the
 * settings file. Each value is enciphered under a context built from that section and its own key
 * name. SaveTransportSettings writes both values and saves the file at once. On any failure it
 * puts back the previous raw texts, and only after a successful save does it install the new
 * settings for use.
 */
#include "core/database/transport_settings.h"

#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "core/database/data_module.h"
#include "core/database/secrets.h"

namespace delvo {

namespace {

QString section()
{
    return QString::fromLatin1(ini::kDatabasesSection);
}

// The associated data of each value: a value moved to the other key does not decipher.
QString contextOf(const char *key)
{
    return SecretCipher::context(section(), QString::fromLatin1(key));
}

QString readOne(const IniFile &ini, const SecretCipher &cipher, const char *key, bool &unreadable)
{
    // A value that cannot be deciphered sets the flag and reads as empty.
    const QString stored = ini.value(section(), QString::fromLatin1(key)).trimmed();
    try {
        return cipher.decipher(stored, contextOf(key)).trimmed();
    } catch (const DatabaseError &) {
        unreadable = true;
        return QString();
    }
}

}  // namespace

StationKeySettings ReadTransportSettings(const IniFile &ini, const SecretCipher &cipher, bool *unreadable)
{
    // One flag is shared by both reads and is never cleared, so a failure of either marks the
    // whole pair unreadable.
    bool failed = false;
    StationKeySettings settings;
    settings.transportKey = readOne(ini, cipher, kTransportKeySetting, failed);
    settings.initVector = readOne(ini, cipher, kTransportIvSetting, failed);
    if (unreadable)
        *unreadable = failed;
    return settings;
}

void WriteTransportSettings(IniFile &ini, const SecretCipher &cipher, const StationKeySettings &settings)
{
    const QString key = cipher.encipher(settings.transportKey, contextOf(kTransportKeySetting));
    const QString iv = cipher.encipher(settings.initVector, contextOf(kTransportIvSetting));
    ini.setValue(section(), QString::fromLatin1(kTransportKeySetting), key);
    ini.setValue(section(), QString::fromLatin1(kTransportIvSetting), iv);
}

StationKeySettings StoredTransportSettings(DataModule &data)
{
    return ReadTransportSettings(data.settings(), data.cipher());
}

bool SaveTransportSettings(DataModule &data, const StationKeySettings &settings, QString *error)
{
    IniFile &ini = data.settings();
    // The raw enciphered texts are kept, so putBack restores exactly what the file held before.
    const QString before[2] = {ini.value(section(), QString::fromLatin1(kTransportKeySetting)),
                               ini.value(section(), QString::fromLatin1(kTransportIvSetting))};
    auto putBack = [&] {
        ini.setValue(section(), QString::fromLatin1(kTransportKeySetting), before[0]);
        ini.setValue(section(), QString::fromLatin1(kTransportIvSetting), before[1]);
    };
    try {
        WriteTransportSettings(ini, data.cipher(), settings);
    } catch (const DatabaseError &e) {
        putBack();
        if (error)
            *error = e.message();
        return false;
    }
    // Stored at once: the modules' key must not wait for a clean end of the program.
    if (!ini.save()) {
        putBack();
        if (error)
            *error = ini.saveError();
        return false;
    }
    // The settings are installed only after the file has been saved, so a failed save leaves the
    // previous values both in the file's contents and in use.
    InstallStationKeySettings(settings);
    return true;
}

}  // namespace delvo
