#pragma once
// One connection to one of the five databases, on either store:
// - embedded: an SQLite file, with the settings every connection gets: foreign keys on, WAL journal
//   with synchronous FULL (a commit is on disk when it returns), a busy time-out, and writes
//   started with BEGIN IMMEDIATE so that a second writer waits or fails at the start, never half way;
// - server: a schema of one PostgreSQL database (the connection's search_path), with a lock
//   time-out of the same length, so that a write held up by another workstation fails with the
//   same clear message.
// Errors of the engine are thrown as DatabaseError.

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

#include "core/database/schema.h"
#include "core/database/secrets.h"
#include "core/database/store_settings.h"

class QSqlDatabase;

namespace delvo {

class Connection {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    // `connectionName` must be unique in the process; `filePath` is the database file.
    Connection(const QString &connectionName, const QString &filePath);
    // A schema of the server database `store` names (the password comes from libpq's password file).
    Connection(const QString &connectionName, const StoreSettings &store, const QString &schema);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the file (creating it when `create` is true; otherwise a missing file is an error).
    // With expectedTable, the file is first looked at without writing anything to it: an empty
    // file, a file that is not a database and a database without that table (another program's)
    // throw DatabaseError with problem() NotOurs, and a file that fails the quick check throws
    // with Damaged. Only then does the connection set the journal mode and its other settings.
    // On the server, `create` makes the schema when missing; with expectedTable a schema without
    // that table throws NotOurs, like a file of another program.
    void open(bool create = false, const QString &expectedTable = QString());
    void close();  // rolls back an open transaction
    bool isOpen() const;
    QSqlDatabase database() const;
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QString connectionName() const { return m_name; }
    SqlDialect dialect() const { return m_server ? SqlDialect::PostgreSql : SqlDialect::Sqlite; }
    bool onServer() const { return m_server; }
    // The server process of this connection's session (-1: the embedded files, or not open).
    int serverSession() const { return m_session; }
    const StoreSettings &store() const { return m_store; }
    QString schema() const { return m_schema; }
    // The file path, or the server's name and schema, as messages name it.
    QString location() const;
    // Whether the database exists: the file, or the schema holding `table` on the server.
    bool exists(const QString &table);

    // Runs one statement with positional bound values.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    QSqlQuery prepare(const QString &sql);
    // A forward-only query whose rows are read as a list asks for them, while other statements run
    // meanwhile. The server streams such a query's rows over the connection and drops them at the
    // connection's next statement, so there it runs on a second connection of its own to the same
    // schema (it sees what is committed), unprepared (freeing a prepared statement is a statement
    // too), the values put in as the driver writes literals. The embedded store keeps any number
    // of statements open: there it is exec().
    QSqlQuery execLongRead(const QString &sql, const QVariantList &values = {});
    static void run(QSqlQuery &query);  // exec() of a prepared query, throwing on failure
    // An INSERT that returns the key the database gave the new row.
    QVariant insertReturningKey(const QString &sql, const QString &keyColumn, const QVariantList &values = {});
    // An INSERT prepared so that insertedKey() tells, after each run(), the key the database gave
    // the row. The server returns it from the statement (RETURNING). The embedded engine keeps the
    // key of the connection's last insert itself, at no cost, whereas a statement that returns a
    // row there has to be stepped through and reset after every insert, which costs about as much
    // as the insert.
    QSqlQuery prepareInsert(const QString &sql, const QString &keyColumn);
    static QVariant insertedKey(QSqlQuery &query);  // invalid when the database gave none
    // The table's key counter continues after its highest key (a table emptied starts at 1 again).
    void resetKeyCounter(const Table &table);
    // The last key the table's counter gave (0: none yet), which may be past the highest key the
    // table holds when its last rows were deleted.
    qint64 keyCounter(const Table &table);
    // The table's key counter continues after its highest key or after lastGiven, whichever is
    // higher, so that no key it gave before is given again.
    void setKeyCounter(const Table &table, qint64 lastGiven);

    // Table names and the column names of one table as stored.
    QStringList tableNames();
    QStringList columnNames(const QString &table);
    bool hasTable(const QString &table);                            // case-insensitive
    bool hasColumn(const QString &table, const QString &column);  // case-insensitive

    // Transactions: at most one at a time per connection.
    bool inTransaction() const { return m_inTransaction; }
    bool beginIfNeeded();  // BEGIN IMMEDIATE when none is active; true when it started one
    // On the server: starts a read-only transaction that sees every schema of the database as it is
    // at this moment, however long it runs and whatever other workstations write meanwhile, and
    // returns the name of that moment. Given such a name (of a transaction of another connection
    // that is still open), the transaction sees that same moment instead. Ends with rollback().
    QString beginSnapshotRead(const QString &sharedMoment = QString());
    void commit();
    void rollback();

private:
    void inspect(const QString &expectedTable);
    void openServer(bool create, const QString &expectedTable);
    bool engineInTransaction() const;

    QString m_name;
    QString m_filePath;
    bool m_server = false;
    int m_session = -1;
    StoreSettings m_store;
    QString m_schema;
    std::unique_ptr<Connection> m_reader;  // the server's second connection for long reads
    bool m_inTransaction = false;
};

// A multi-statement write that is whole or not at all. Starts a transaction when none is active
// (and commits or rolls it back), or joins the active one through a savepoint, so a failure
// undoes only this write and leaves the caller's transaction usable.
class WriteScope {
public:
    explicit WriteScope(Connection &connection);
    ~WriteScope();  // rolls back unless commit() ran
    void commit();

private:
    Connection &m_connection;
    bool m_own = false;
    bool m_done = false;
};

}  // namespace delvo
