/*
 * Converts values between their stored form and plain typed values by the schema, and moves whole
 * rows in and out of a table. PlainValue and RecordToRow serve the read path, and StoredValue
 * serves every write. InsertRows builds one INSERT for each run of rows with the same keys.
 * ReplaceCustomerRows updates the existing rows position by position, hands the extra rows to
 * InsertRows, and deletes whatever is left over. Both writers call commit on their WriteScope only
 * as their last step, so it is never reached when a statement throws first.
 */
#include "core/database/table_io.h"

#include <QSqlError>

#include "core/database/credential.h"

namespace delvo {

QVariant PlainValue(const Table &table, const Column &column, const QVariant &stored, const SecretCipher &cipher)
{
    // Null stays null for every column type, so a missing value never becomes 0, false or an empty
    // text.
    if (stored.isNull())
        return stored;
    // Numeric and logical types return here. String and Memo fall through to the text handling
    // below.
    switch (column.type) {
    case ColumnType::Logical:
        // Logical columns are stored as integers, and any nonzero value reads as true: for
        // example, 2 gives true and 0 gives false.
        return stored.toLongLong() != 0;
    case ColumnType::AutoIncrement:
    case ColumnType::Integer:
    case ColumnType::Word:
        return stored.toInt();
    case ColumnType::LargeInteger:
        return stored.toLongLong();
    case ColumnType::Float:
        return stored.toDouble();
    case ColumnType::String:
    case ColumnType::Memo:
        break;
    }
    const QString text = stored.toString();
    // Only Enciphered columns are deciphered. A Hashed column comes back as its stored hash text,
    // unchanged.
    if (column.secret == Secret::Enciphered)
        return cipher.decipher(text, SecretCipher::context(table.name, column.name));
    return text;
}

// This mirrors PlainValue. Null gives an invalid QVariant, so the column is written as NULL.
QVariant StoredValue(const Table &table, const Column &column, const QVariant &plain, const SecretCipher &cipher)
{
    if (plain.isNull())
        return QVariant();
    switch (column.type) {
    case ColumnType::Logical:
        return plain.toBool() ? 1 : 0;
    case ColumnType::AutoIncrement:
    case ColumnType::Integer:
    case ColumnType::Word:
        return plain.toInt();
    case ColumnType::LargeInteger:
        return plain.toLongLong();
    case ColumnType::Float:
        return plain.toDouble();
    case ColumnType::String:
    case ColumnType::Memo:
        break;
    }
    const QString text = plain.toString();
    switch (column.secret) {
    case Secret::Enciphered:
        // Both calls use the same table-and-column context as PlainValue, so what is stored here
        // deciphers there.
        return cipher.encipher(cipher.decipher(text, SecretCipher::context(table.name, column.name)),
                               SecretCipher::context(table.name, column.name));
    case Secret::Hashed:
        // Text already in hash form is stored as it is. A row read back through PlainValue (which
        // leaves the hash untouched) and written again is therefore not hashed a second time.
        return IsHashedCredential(text) ? text : HashCredential(text);
    case Secret::None:
        break;
    }
    return text;
}

// Field names are upper-cased before the schema lookup, so a driver that reports lower-case names
// still matches. Undeclared fields keep their raw value under the upper-cased name.
Row RecordToRow(const Table &table, const QSqlRecord &record, const SecretCipher &cipher)
{
    Row row;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i).toUpper();
        if (const Column *column = table.column(name))
            row.insert(column->name, PlainValue(table, *column, record.value(i), cipher));
        else
            row.insert(name, record.value(i));
    }
    return row;
}

QList<int> InsertRows(Connection &connection, const Table &table, int customerId, const Rows &rows,
                const SecretCipher &cipher)
{
    WriteScope scope(connection);
    // CUSTOMER_ID is written only when customerId >= 0 and the table is per-customer. It is then
    // always the first placeholder, and any CUSTOMER_ID the row itself carries is dropped.
    const bool withCustomer = customerId >= 0 && table.perCustomer;
    QStringList rowKeys;                 // the keys of the row the statement was made for
    QList<const Column *> resolved;      // per key: its column, or nullptr when not written
    QSqlQuery query;
    QList<int> keys;
    bool prepared = false;
    for (const Row &row : rows) {
        // The statement is rebuilt whenever a row's keys differ from the previous row's. For
        // example, rows {A,B}, {A,B}, {A} prepare two statements.
        if (!prepared || row.keys() != rowKeys) {
            rowKeys = row.keys();
            resolved.clear();
            QStringList quoted, marks;
            if (withCustomer) {
                quoted << QStringLiteral("\"CUSTOMER_ID\"");
                marks << QStringLiteral("?");
            }
            for (const QString &key : std::as_const(rowKeys)) {
                const Column *column = table.column(key);
                // AutoIncrement columns and keys the schema does not know get nullptr, so they are
                // skipped both here and in the binding loop.
                if (column && (column->type == ColumnType::AutoIncrement ||
                               (withCustomer && column->name == QLatin1String("CUSTOMER_ID"))))
                    column = nullptr;
                resolved << column;
                if (column) {
                    quoted << QuoteName(column->name);
                    marks << QStringLiteral("?");
                }
            }
            // With nothing to write (say, a row naming only the key of a table that is not
            // per-customer), the row takes every default.
            const QString sql = quoted.isEmpty()
                                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(table.name))
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(QuoteName(table.name), quoted.join(QLatin1Char(',')),
                                               marks.join(QLatin1Char(',')));
            query = connection.prepareInsert(sql, table.keyColumn());
            prepared = true;
        }
        // Binding order must match the column list: customer first, then each resolved column in
        // the row's key order. `resolved` was built in that same order.
        int position = 0;
        if (withCustomer)
            query.bindValue(position++, customerId);
        int k = 0;
        for (auto it = row.cbegin(); it != row.cend(); ++it, ++k)
            if (const Column *column = resolved.at(k))
                query.bindValue(position++, StoredValue(table, *column, it.value(), cipher));
        Connection::run(query);
        const QVariant key = Connection::insertedKey(query);
        // -1 marks a row for which the database reported no key.
        keys << (key.isValid() ? key.toInt() : -1);
    }
    scope.commit();
    return keys;
}

// The customer's existing rows, ordered by key, are matched to `rows` by position. Example: keys
// [10,11,12] with two rows updates 10 and 11 and deletes 12, while four rows update all three and
// insert the fourth.
void ReplaceCustomerRows(Connection &connection, const Table &table, int customerId, const Rows &rows,
                         const SecretCipher &cipher)
{
    WriteScope scope(connection);
    QList<int> keys;
    QSqlQuery existing = connection.exec(QStringLiteral("SELECT %1 FROM %2 WHERE \"CUSTOMER_ID\" = ? ORDER BY %1")
                                             .arg(QuoteName(table.keyColumn()), QuoteName(table.name)),
                                         {customerId});
    while (existing.next())
        keys << existing.value(0).toInt();
    const int common = int(qMin(keys.size(), rows.size()));
    for (int i = 0; i < common; ++i) {
        QStringList sets;
        QVariantList values;
        const Row &row = rows.at(i);
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const Column *column = table.column(it.key());
            // Unknown, AutoIncrement and CUSTOMER_ID columns are never set, so an update cannot
            // move a row to another customer or change its key.
            if (!column || column->type == ColumnType::AutoIncrement || column->name == QLatin1String("CUSTOMER_ID"))
                continue;
            sets << QuoteName(column->name) + QStringLiteral(" = ?");
            values << StoredValue(table, *column, it.value(), cipher);
        }
        // A row with nothing to set leaves its matched row untouched, but it still uses up that
        // position.
        if (sets.isEmpty())
            continue;
        values << keys.at(i);
        connection.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(QuoteName(table.name), sets.join(QStringLiteral(", ")), QuoteName(table.keyColumn())),
                        values);
    }
    // InsertRows opens its own scope nested in this one. With no extra rows its loop does not run.
    InsertRows(connection, table, customerId, rows.mid(common), cipher);
    // Surplus rows are deleted after the inserts, one statement per key.
    for (int i = common; i < keys.size(); ++i)
        connection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QuoteName(table.name), QuoteName(table.keyColumn())),
                        {keys.at(i)});
    scope.commit();
}

Rows SelectRows(Connection &connection, const Table &table, int customerId, const SecretCipher &cipher)
{
    const QString where = customerId >= 0 ? QStringLiteral(" WHERE \"CUSTOMER_ID\" = ?") : QString();
    // A negative customerId drops the WHERE clause and its bound value, so the whole table is
    // read. Rows come in key order.
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT * FROM %1%2 ORDER BY %3").arg(QuoteName(table.name), where, QuoteName(table.keyColumn())),
        customerId >= 0 ? QVariantList{customerId} : QVariantList{});
    Rows rows;
    while (query.next())
        rows << RecordToRow(table, query.record(), cipher);
    // The error is checked after fetching, so a failure partway through raises DatabaseError
    // instead of returning the rows read so far.
    if (query.lastError().isValid())
        throw DatabaseError(query.lastError().text());
    return rows;
}

}  // namespace delvo
