#pragma once
// The registry of programming areas: every area's description, in the order Get all runs them.
// Get all, the command line, the trace and the tests walk this list; pages run the same
// descriptions through the transfer runner. A new area is one line in registry.cpp.

#include <QList>
#include <QSet>
#include <QString>

#include "core/link/trace.h"
#include "core/programming/area.h"

namespace delvo {

// Every area, in the order Get all runs them.
const QList<const AreaDescription *> &Areas();
// The area of that name (as the command line writes it), or nullptr.
const AreaDescription *FindArea(const QString &name);
// The names, comma separated, for help texts and messages.
QString AreaNames();
// The areas and memory ranges whose data the protocol trace leaves out.
TraceSecrets AreaSecrets();

}  // namespace delvo
