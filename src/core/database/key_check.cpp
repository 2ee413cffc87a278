/*
 * Decides whether an installation key fits the customer database, and stores a check value when it
 * does. TestInstallationKey tries the check value first and, only when there is none, the first
 * enciphered value found by walking the declared customer tables. CheckInstallationKey runs the
 * same test and, unless the key is refused or an existing check value matched, writes a fresh
 * check value inside one write scope. NeedsExistingKey reuses the test with a keyless cipher,
 * which deciphers nothing.
 */
#include "core/database/key_check.h"

#include <QSqlQuery>

#include "core/database/connection.h"
#include "core/database/schema.h"
#include "core/database/secrets.h"

namespace delvo {

namespace {
const char kCheckTable[] = "InstallationKeyCheck";
const char kCheckColumn[] = "VALUE";
const char kCheckPlain[] = "Delvo Lite installation key";

// The check value is enciphered and deciphered under this same context, so the constant opens only
// with the same table and column names.
QString checkContext()
{
    return SecretCipher::context(QLatin1String(kCheckTable), QLatin1String(kCheckColumn));
}

// A null `expected` accepts any plain text that deciphers. A DatabaseError from decipher counts as
// a failed match, not as an error to pass on.
bool deciphers(const SecretCipher &cipher, const QString &stored, const QString &context, const QString &expected = {})
{
    try {
        const QString plain = cipher.decipher(stored, context);
        return expected.isNull() || plain == expected;
    } catch (const DatabaseError &) {
        return false;
    }
}
}  // namespace

// Walks the declared tables in AllTables order, keeping the customer tables that exist here (names
// compared without case). Returns the first stored value carrying the enciphered prefix, from any
// secret column that is present.
std::optional<StoredSecret> FirstEncipheredValue(Connection &customers)
{
    const QStringList present = customers.tableNames();
    for (const Table &t : AllTables()) {
        if (t.database != DatabaseId::Customer || !present.contains(t.name, Qt::CaseInsensitive))
            continue;
        const QStringList columns = customers.columnNames(t.name);
        for (const Column &c : t.columns) {
            if (c.secret != Secret::Enciphered || !columns.contains(c.name, Qt::CaseInsensitive))
                continue;
            QSqlQuery q = customers.exec(QStringLiteral("SELECT %2 FROM %1 WHERE substr(%2, 1, 4) = '$E1$' LIMIT 1")
                                             .arg(QuoteName(t.name), QuoteName(c.name)));
            if (q.next())
                return StoredSecret{SecretCipher::context(t.name, c.name), q.value(0).toString()};
        }
    }
    return std::nullopt;
}

namespace {
// The database's check value, when it holds one.
std::optional<QString> checkValue(Connection &customers)
{
    if (!customers.hasTable(QLatin1String(kCheckTable)))
        return std::nullopt;
    QSqlQuery q = customers.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                     .arg(QuoteName(QLatin1String(kCheckColumn)), QuoteName(QLatin1String(kCheckTable))));
    // An empty check table counts as no check value, so the test falls back to the enciphered
    // values.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

KeyCheck against(const SecretCipher &cipher, const QString &stored, const QString &context, const QString &expected = {})
{
    return deciphers(cipher, stored, context, expected) ? KeyCheck::Matches : KeyCheck::Mismatch;
}
}  // namespace

QString KeyCheckTable()
{
    return QLatin1String(kCheckTable);
}

QString CreateKeyCheckTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL)")
        .arg(QuoteName(QLatin1String(kCheckTable)), QuoteName(QLatin1String(kCheckColumn)));
}

KeyCheck TestInstallationKey(Connection &customers, const SecretCipher &cipher)
{
    if (const std::optional<QString> value = checkValue(customers))
        return against(cipher, *value, checkContext(), QLatin1String(kCheckPlain));
    // A database of an earlier version: the key must open a value it already holds.
    if (const std::optional<StoredSecret> secret = FirstEncipheredValue(customers))
        return against(cipher, secret->stored, secret->context);
    return KeyCheck::Untested;
}

bool NeedsExistingKey(Connection &customers)
{
    // Without a key nothing deciphers: whatever there is to test fails.
    return TestInstallationKey(customers, SecretCipher()) != KeyCheck::Untested;
}

KeyCheck CheckInstallationKey(Connection &customers, const SecretCipher &cipher)
{
    const KeyCheck tested = TestInstallationKey(customers, cipher);
    // Mismatch is returned untouched, and so is Matches against a check value that is already
    // there. A match found through an older enciphered value, and Untested, both go on to store a
    // check value.
    if (tested == KeyCheck::Mismatch || (tested == KeyCheck::Matches && checkValue(customers)))
        return tested;
    const QString table = QuoteName(QLatin1String(kCheckTable));
    const QString column = QuoteName(QLatin1String(kCheckColumn));
    WriteScope scope(customers);
    customers.exec(CreateKeyCheckTableSql());
    // Clearing the table first keeps at most one check value, which checkValue reads with LIMIT 1.
    customers.exec(QStringLiteral("DELETE FROM %1").arg(table));
    customers.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column),
                   {cipher.encipher(QLatin1String(kCheckPlain), checkContext())});
    scope.commit();
    return KeyCheck::Stored;
}

}  // namespace delvo
