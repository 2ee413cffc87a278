#pragma once
// Compaction and repair of the customer database file, and the two commands built on them.
//
// Compaction writes a compact copy beside the file (VACUUM INTO), checks the copy, and replaces
// the file with it in one rename; the original stays untouched until then. Repair checks the file
// (integrity_check); a damaged file is rebuilt by copying every readable row into a fresh file with
// the same tables, the damaged file is kept aside, and the file is replaced only when the copy
// succeeded.

#include <QString>

namespace delvo {

class Connection;
class DataModule;

// Both need the connection open and no transaction active; they close it and leave it open on
// the resulting file. False with an error text on failure (the file is then as it was).
bool CompactDatabaseFile(Connection &connection, QString *error);
// Empty text: the file is sound or was mended. The path of the damaged copy is set when one was kept.
QString RepairDatabaseFile(Connection &connection, QString *damagedCopy = nullptr);

enum class MaintenanceMode { User, StartUp };

// The commands of the "Βάση Δεδομένων" menu (and of the start after an upgrade): commit pending
// changes, disconnect the customer database, compact or repair (start-up mode: compact), show
// the outcome, reconnect and reopen the tables. Return whether the operation succeeded.
// Neither runs while a jobs run holds the data folder's jobs lock (its panels write the database
// beside the program): the person is told, and nothing is done. Each holds that lock meanwhile,
// so no jobs run starts during it.
bool RunCompactCommand(DataModule &module, MaintenanceMode mode);
bool RunRepairCommand(DataModule &module, MaintenanceMode mode);

class InstanceLock;
// Takes the jobs lock of the data root for a maintenance that replaces database files; false,
// after telling the person, while a jobs run holds it.
bool HoldJobsOff(const QString &dataRoot, InstanceLock &lock);

}  // namespace delvo
