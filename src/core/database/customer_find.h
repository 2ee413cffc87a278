#pragma once
// The customer find's table: CustomersFind, a full-text table (SQLite's FTS5 with the trigram
// index) holding the search keys (delvo_search_key, see core/base/text.h SearchKey) of the
// searchable columns of Customers (CustomerSearchColumns, schema.h), one row per customer with
// its CUST_ID as rowid. Every three letters of a key are indexed, so that a text of three letters
// or more is found anywhere inside a column through the index; triggers on Customers keep the
// table in step with every write, by any path. It is built from Customers, never copied.
//
// On the server the same table is a plain one keyed by CUST_ID with a trigram index (pg_trgm's GIN
// operator class) on each key column, filled by a trigger; delvo_search_key is a function of the
// customer schema that gives the keys SearchKey gives (accents dropped from the decomposed form,
// case folded, final sigma as sigma).

#include <QString>
#include <QStringList>

#include "core/database/schema.h"

namespace delvo {

QString CustomerFindTable();  // "CustomersFind"
// The table and its triggers (each IF NOT EXISTS), and the statement that fills it from Customers.
QStringList CreateCustomerFindSql(SqlDialect dialect = SqlDialect::Sqlite);
QString FillCustomerFindSql(SqlDialect dialect = SqlDialect::Sqlite);
// The find table's row key: rowid in the full-text table, CUST_ID on the server.
QString CustomerFindKey(SqlDialect dialect);
// Where the keys of a searchable column are looked through row by row, for a text too short for
// the index: the table, its row key and the column of the keys.
struct CustomerFindScan {
    QString table;
    QString key;
    QString column;
};
CustomerFindScan CustomerFindScanOf(SqlDialect dialect, const QString &column);
// Whether a table, index or trigger of the database belongs to the find table (its own shadow
// tables included).
bool IsCustomerFindObject(const QString &name);
// The expression indexes of the earlier prefix search (SearchIndexName), which the upgrade drops.
QStringList DropPrefixSearchIndexesSql();

}  // namespace delvo
