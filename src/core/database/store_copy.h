#pragma once
// Moving an installation from one store to another: the five databases of the embedded files
// copied into an empty server database, or a server's copied into embedded files in an empty
// folder. Every table is copied row by row with its keys, in batches; secret columns are copied
// as stored (enciphered or hashed), and the installation key's check value goes along, so the same
// key file opens the copy. The source is only read. A copy that fails half way removes what it
// made, so the target is empty again.

#include <QList>
#include <QString>

#include <functional>

#include "core/database/schema.h"
#include "core/database/store_settings.h"

namespace delvo {

class Connection;

// Where five databases are: a server (its settings), or embedded files under a data folder's
// Databases/.
struct StoreLocation {
    StoreSettings store;
    QString dataRoot;  // embedded only

    QString describe() const;  // for messages, in Greek
};

// The rows of one table on both sides, counted after the copy.
struct TableCount {
    DatabaseId database = DatabaseId::Customer;
    QString table;
    qint64 source = 0;
    qint64 target = 0;
};

struct StoreCopyResult {
    bool ok = false;
    QString message;  // Greek: what was copied, or why nothing was
    QList<TableCount> counts;
};

inline constexpr int kCopyBatchRows = 500;

// Copies every database of `from` into `to`. `to` must hold none of the five databases (an empty
// server database, or a folder without database files). `progress` gets a line now and then
// ("Customers: 1500 / 4000") and the percentage of all rows copied.
StoreCopyResult CopyStore(const StoreLocation &from, const StoreLocation &to,
                          const std::function<void(const QString &line, int percent)> &progress = {});

}  // namespace delvo
