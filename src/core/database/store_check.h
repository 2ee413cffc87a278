#pragma once
// "Έλεγχος σύνδεσης": whether the database server that store settings name can be reached with
// them, before they are kept. A connection of its own is opened (never one of the program's five),
// a trivial query runs and the connection closes again.

#include <QString>

#include "core/database/store_settings.h"

namespace delvo {

struct StoreCheck {
    bool ok = false;
    QString message;  // Greek, for the person; never holds the password
};

// Longest wait for a server that does not answer at all, so that a dialog is not held for minutes.
inline constexpr int kStoreCheckTimeoutSeconds = 5;

// `password`: the one typed with the settings; empty, libpq's password file answers.
StoreCheck CheckStoreConnection(const StoreSettings &settings, const QString &password = QString());

}  // namespace delvo
