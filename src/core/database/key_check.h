#pragma once
// The installation key's check value, kept in the customer database: a constant enciphered with
// the key. A key file from another installation deciphers none of the database's secrets, and
// values written under it would be lost for good; the check value shows it at start, before any
// secret is read or written.

#include <QString>

#include <optional>

namespace delvo {

class Connection;
class SecretCipher;

enum class KeyCheck {
    Matches,   // the check value deciphers to the constant
    Stored,    // there was none: the key fits every value it could try, and the check value is now kept
    Mismatch,  // the key is not the one the database's values were enciphered with
    Untested,  // (TestInstallationKey only) the database holds neither a check value nor an enciphered value
};

// The table that holds the check value, and its definition.
QString KeyCheckTable();  // "InstallationKeyCheck"
QString CreateKeyCheckTableSql();

// Throws DatabaseError when the database cannot be read or written.
KeyCheck CheckInstallationKey(Connection &customers, const SecretCipher &cipher);
// The same test without writing anything: Matches, Mismatch or Untested.
KeyCheck TestInstallationKey(Connection &customers, const SecretCipher &cipher);
// Whether the database depends on a key already (a check value or an enciphered value), so that
// a missing key file must not be replaced by a new key.
bool NeedsExistingKey(Connection &customers);

// One enciphered value of the customer database, with its "Table.COLUMN" context, if there is any.
struct StoredSecret {
    QString context;
    QString stored;
};
std::optional<StoredSecret> FirstEncipheredValue(Connection &customers);

}  // namespace delvo
