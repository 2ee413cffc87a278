#pragma once
// The "Modem Settings" section of the settings file: the communication page's choices and the
// modem settings dialog's values, read and written key by key in one fixed order. Radio buttons of
// one group are set one after the other as their keys are read, so the last true one wins and a
// group whose keys are all false has none chosen (-1).

#include "core/link/modem.h"

namespace delvo {

class IniFile;

// The communication page's keys, "AutoUpdatePanelPhone" down to "Remind". Keys that are missing
// or unreadable keep their defaults; keys the program does not know stay in the file.
void LoadLinkSettings(const IniFile &ini, LinkSettings &settings);
void SaveLinkSettings(IniFile &ini, const LinkSettings &settings);

// The modem settings dialog's keys, "FirstCallWaitTime" down to "CurrentRecord".
void LoadModemOptions(const IniFile &ini, ModemOptions &options);
void SaveModemOptions(IniFile &ini, const ModemOptions &options);

}  // namespace delvo
