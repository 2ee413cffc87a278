#pragma once
// Rows between the database and plain values, by the schema: stored values are turned into the
// declared types (logical -> bool, integer -> int, ...) and secret columns are deciphered on the
// way out and enciphered (or hashed) on the way in. Every multi-row write here runs inside a
// transaction or savepoint of its own.

#include <QSqlRecord>

#include "core/database/connection.h"
#include "core/database/schema.h"
#include "core/base/rows.h"

namespace delvo {

// The plain value of one stored value of `column` in `table`.
QVariant PlainValue(const Table &table, const Column &column, const QVariant &stored, const SecretCipher &cipher);
// The value to store for a plain value.
QVariant StoredValue(const Table &table, const Column &column, const QVariant &plain, const SecretCipher &cipher);

// A stored record as a Row keyed by upper-case column names; columns the schema does not declare
// are kept as they are.
Row RecordToRow(const Table &table, const QSqlRecord &record, const SecretCipher &cipher);

// Appends rows to `table`, each with CUSTOMER_ID = customerId when customerId >= 0. Only the
// columns a row names are written; the others take their defaults. Key columns in a row are
// ignored. Rows with the same columns share one prepared statement. Returns the keys the database
// gave the rows, in order.
QList<int> InsertRows(Connection &connection, const Table &table, int customerId, const Rows &rows,
                const SecretCipher &cipher);

// Makes the customer's rows of `table` equal to `rows`, matched by position in creation order:
// existing rows are updated with the columns each row names, missing rows appended, surplus rows
// deleted. One transaction or savepoint.
void ReplaceCustomerRows(Connection &connection, const Table &table, int customerId, const Rows &rows,
                         const SecretCipher &cipher);

// The rows of one customer in creation order, or of the whole table when customerId < 0.
Rows SelectRows(Connection &connection, const Table &table, int customerId, const SecretCipher &cipher);

}  // namespace delvo
