#pragma once
// The keys of the main window's commands, in one table: the menus show them beside the commands,
// and nothing else binds a key to a command of the main window.

#include <QKeySequence>
#include <QList>

namespace delvo {

struct CommandShortcut {
    const char *command;  // object name of the command (TFMain::command)
    QKeySequence keys;
};

// Save Ctrl+S, exit Ctrl+Q, find customer Ctrl+F, the current page's Get F5 and Send F6, Get all
// Ctrl+F5 and Send all Ctrl+F6, next and previous page Ctrl+PgDown / Ctrl+PgUp, the user guide F1,
// and Cancel Esc (only while a panel operation or a connection runs, so that Esc keeps its
// ordinary meaning in grids and boxes).
const QList<CommandShortcut> &CommandShortcuts();

// The key of Cancel ("Ακύρωση").
QKeySequence CancelKey();

}  // namespace delvo
