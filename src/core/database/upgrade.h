#pragma once
// Bringing database files written by older versions up to date at every start. A current file is
// left untouched. The whole upgrade of a file runs in one transaction: an error leaves the file
// as it was.

#include <QStringList>

namespace delvo {

class Connection;
enum class DatabaseId;
class SecretCipher;
struct DefaultValues;

// UpgradeCustomerDatabase: the column steps, then the table steps (each new table with its rows
// for every customer), then the column steps again when a table was created, so one start leaves
// the file current. Returns true when a column or table was added. Throws DatabaseError.
bool UpgradeCustomerDatabase(Connection &connection, const SecretCipher &cipher, const DefaultValues &values);

// The users database: rights added by later versions, granted to the administrator (ACCESS_ID 1).
// Returns true when a column was added. Throws DatabaseError.
bool UpgradeUsersDatabase(Connection &connection);

// What an open database file lacks of its declaration (tables, "Table.COLUMN", the customer find
// table): empty when it is current. Only the program's start and the commands that own the data
// folder may bring a file up to date; a process that works beside them (a jobs run) refuses a file
// that lacks anything. Throws DatabaseError.
QStringList MissingFromDeclaration(Connection &connection, DatabaseId id);

}  // namespace delvo
