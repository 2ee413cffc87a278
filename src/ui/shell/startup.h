#pragma once
// The program's start sequence: data module, first-start administrator, login, splash, main
// window and the other dialogs, then the message loop.

#include <QStringList>

class QApplication;

namespace delvo {

class IniFile;
class PanelLink;

int RunProgram(QApplication &app);

// Switches the link's protocol trace on when "--trace FILE" is given or the settings file's
// "[Trace Settings] TraceFile" names a file.
void openProtocolTrace(PanelLink &link, const QStringList &arguments, const IniFile &settings);

}  // namespace delvo
