#pragma once
// The five database files and every table and column, declared once. Creating a file, checking
// an older file during the upgrade, the column defaults, reading a customer's rows for the
// conversions and exporting them all walk this declaration.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace delvo {

enum class DatabaseId { Customer, Modems, Stations, Users, Events };

// The two stores' SQL: SQLite (the embedded files) and PostgreSQL (the server).
enum class SqlDialect { Sqlite, PostgreSql };

enum class ColumnType {
    AutoIncrement,  // 32-bit key set by the engine on insert
    Integer,        // 32-bit signed
    Word,           // 16-bit unsigned
    LargeInteger,   // 64-bit signed
    Float,          // double precision
    Logical,        // boolean
    String,         // at most `width` characters
    Memo,           // text of any length
};

enum class Secret {
    None,
    Enciphered,  // stored enciphered with the installation key, read back in plain
    Hashed,      // stored as a salted password hash (Access.PASSWORD)
};

struct Column {
    Column() = default;
    Column(const QString &n, ColumnType t, int w = 0, const QVariant &d = QVariant())
        : name(n), type(t), width(w), defaultValue(d)
    {
    }

    QString name;  // upper case, as stored
    ColumnType type = ColumnType::Integer;
    int width = 0;          // for String: the width of the plain value
    QVariant defaultValue;  // column default; null for none
    Secret secret = Secret::None;
    bool required = false;
    // The default is the installation's default station encryption key (a setting), not a literal.
    bool defaultIsEncryptionKey = false;
};

struct Table {
    QString name;  // mixed case, as stored
    DatabaseId database = DatabaseId::Customer;
    QList<Column> columns;    // in stored order; the first is the key
    bool perCustomer = false;  // second column is CUSTOMER_ID, follows the current customer
    bool hasPage = false;      // one of the 20 per-customer tables a page shows
    // How many leading columns the upgrade's table step creates (-1: all). Newer columns come
    // from the column steps at the next start.
    int upgradeCreateColumns = -1;

    const QString &keyColumn() const { return columns.first().name; }
    const Column *column(const QString &name) const;  // case-insensitive; nullptr when unknown
    QStringList columnNames() const;
};

struct DatabaseFile {
    DatabaseId id;
    QString name;      // database name, e.g. "DelvoLite"
    QString fileName;  // file name under Databases/, e.g. "DelvoLite.ABS"
    QString schema;    // its schema on a database server, e.g. "delvolite"
};

// The five files in opening order; the customer database comes first under its current name.
const QList<DatabaseFile> &DatabaseFiles();
const DatabaseFile &DatabaseFileOf(DatabaseId id);
// The older name and file of the customer database, used when the current file is missing.
const DatabaseFile &LegacyCustomerDatabaseFile();

// Every table of every file.
const QList<Table> &AllTables();
const QList<Table> TablesOf(DatabaseId id);
const Table *FindTable(const QString &name);  // case-insensitive; nullptr when unknown
const Table &TableNamed(const QString &name);  // the name must be declared
// The per-customer tables (22) in declared order, and the 20 of them that a page shows.
QList<const Table *> PerCustomerTables();
QList<const Table *> PageTables();

// The name of the non-unique index on CUSTOMER_ID of a per-customer table.
QString CustomerIndexName(const Table &table);

// SQL text derived from the declaration. Names are always quoted.
QString QuoteName(const QString &name);
// The one mapping of column types to each store's types. Both stores keep a logical as 0 or 1 (on
// the server a SMALLINT), so every reader and writer sees the same values; a secret column holds
// its enciphered or hashed form, longer than the plain width, so on the server it is TEXT.
QString SqlType(const Column &column, SqlDialect dialect = SqlDialect::Sqlite);
// One column definition ("NAME" TYPE [NOT NULL] [DEFAULT x]). A default taken from a setting
// (the station encryption key) is not put into the file: its writers store it enciphered.
QString ColumnDefinition(const Column &column, SqlDialect dialect = SqlDialect::Sqlite);
// CREATE TABLE with the first `columnCount` columns (-1: all), and the index statement (empty when
// the table has none).
QString CreateTableSql(const Table &table, int columnCount = -1, SqlDialect dialect = SqlDialect::Sqlite);
QString CreateIndexSql(const Table &table);

// The customer search: the columns of Customers the find dialog offers, and their search key
// (delvo_search_key, see core/base/text.h SearchKey), which fills the find table of
// core/database/customer_find.h. SearchIndexName names the per-column indexes of the earlier
// prefix search, which the upgrade drops.
const QStringList &CustomerSearchColumns();
QString SearchKeyExpression(const QString &column);  // delvo_search_key("LASTNAME")
QString SearchIndexName(const QString &column);        // "CustomersSearch_LASTNAME"


}  // namespace delvo
