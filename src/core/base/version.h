#pragma once
// The program's version, one for the whole program: the window title shows it, the About box
// shows it with the build it came from.

#include <QString>

namespace delvo {

// The version the program presents itself with ("Delvo Lite v1.6").
inline QString ProgramVersion()
{
    return QStringLiteral("1.6");
}

inline QString ProgramTitle()
{
    return QStringLiteral("Delvo Lite v") + ProgramVersion();
}

// The build: the source tree's own version number, set by the build system.
inline QString BuildVersion()
{
    return QStringLiteral(DELVO_VERSION);
}

}  // namespace delvo
