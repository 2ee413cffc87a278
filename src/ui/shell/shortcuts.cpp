/*
 * Holds the one table of command keys, built on the first call and kept for the program's life.
 * Cancel's key comes from CancelKey, so the table and any other caller of that function agree on
 * it.
 */
#include "ui/shell/shortcuts.h"

namespace delvo {

const QList<CommandShortcut> &CommandShortcuts()
{
    // A function-local static is built once, so every call returns the same list.
    static const QList<CommandShortcut> table = {
        {"actSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"actFindCustomer", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"actGetPage", QKeySequence(Qt::Key_F5)},
        {"actSendPage", QKeySequence(Qt::Key_F6)},
        {"actGetAll", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"actSendAll", QKeySequence(Qt::CTRL | Qt::Key_F6)},
        {"actNextPage", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"actPreviousPage", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"actUserGuide", QKeySequence(Qt::Key_F1)},
        {"actCancel", CancelKey()},
    };
    return table;
}

QKeySequence CancelKey()
{
    return QKeySequence(Qt::Key_Escape);
}

}  // namespace delvo
