#include "core/database/connection.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sys/statvfs.h>

#include <cerrno>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "core/base/text.h"
#include "core/database/schema.h"

namespace delvo {

namespace {

// A yes/no value as the logical columns keep it on both stores: 1 or 0 (the server's columns are
// numbers, which take no boolean).
QVariant Bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool && !value.isNull())
        return value.toBool() ? 1 : 0;
    return value;
}

QString errorText(const QSqlError &error)
{
    return error.text().trimmed();
}

bool isServer(const QSqlDriver *driver)
{
    return driver && driver->dbmsType() == QSqlDriver::PostgreSQL;
}

// The server's condition code (SQLSTATE) of a failed statement.
QString sqlState(const QSqlError &error)
{
    return error.nativeErrorCode();
}

// SQLITE_BUSY and SQLITE_LOCKED (with their extended codes): another process holds the file's
// write lock beyond the busy time-out, for example a second program or the sqlite3 tool. On the
// server: a lock not granted within the lock time-out (55P03), a serialization failure (40001) or
// a deadlock (40P01), all caused by another workstation's write.
bool isBusy(const QSqlError &error)
{
    const QString state = sqlState(error);
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return true;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == 5 || code == 6);
}

// The engine's connection under a Qt one, or null.
PGconn *serverHandle(const QSqlDriver *driver)
{
    // The driver's handle is the libpq connection, by its structure's name.
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// How the error texts name each open server connection (its store and schema), by its driver.
QHash<const QSqlDriver *, QString> &serverLocations()
{
    static QHash<const QSqlDriver *, QString> locations;
    return locations;
}

// The server's statements prepared inside a connection's open transaction, by its driver. A
// statement is freed on the server when its last query goes; after a failed statement the server
// refuses everything but the rollback, freeing included, so a query that went then (while the
// error unwinds) would leave its statement behind and the driver would complain. These copies keep
// every such statement until the transaction has ended, when they are let go.
QHash<const QSqlDriver *, QList<QSqlQuery>> &heldStatements()
{
    static QHash<const QSqlDriver *, QList<QSqlQuery>> held;
    return held;
}

// Lets go of the connection's held statements: those no one else uses any more are freed now.
void releaseHeldStatements(const QSqlDatabase &db)
{
    if (const auto it = heldStatements().find(db.driver()); it != heldStatements().end()) {
        const QList<QSqlQuery> statements = std::move(it.value());
        heldStatements().erase(it);
    }
}

// The database a query runs on (for the error text): its file, or its server and schema.
QString fileOf(const QSqlQuery &query)
{
    if (isServer(query.driver()))
        return serverLocations().value(query.driver());
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() == query.driver())
            return db.databaseName();
    }
    return {};
}

// The engine's connection under a Qt one, or null.
sqlite3 *rawHandle(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// SQLITE_FULL, or an I/O error for want of room: the engine calls the second one "disk I/O error",
// which tells a person nothing. The system's own error of the failed call says "no space" (also on
// a disk that still has a few blocks left, too few for the write); without it, a disk with no
// block left is taken as the cause.
bool isDiskFull(const QSqlError &error, const QString &filePath, sqlite3 *raw)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    if (!ok || (code != SQLITE_FULL && code != SQLITE_IOERR))
        return false;
    if (code == SQLITE_FULL)
        return true;
    if (raw) {
        const int systemError = sqlite3_system_errno(raw);
        if (systemError == ENOSPC || systemError == EDQUOT)
            return true;
    }
    struct statvfs fs {};
    return !filePath.isEmpty() &&
           ::statvfs(QFile::encodeName(QFileInfo(filePath).absolutePath()).constData(), &fs) == 0 &&
           fs.f_bavail == 0;
}

// The server's transaction state. While a query's rows are still being read (a forward-only query
// someone keeps), libpq only says that a command is active: a trivial statement, before which the
// driver puts the pending rows aside, settles it.
PGTransactionStatusType serverStatus(const QSqlDatabase &db, PGconn *server)
{
    if (PQtransactionStatus(server) == PQTRANS_ACTIVE) {
        QSqlQuery settle(db);
        settle.exec(QStringLiteral("SELECT 1"));  // fails in a failed transaction, which is what it is
    }
    return PQtransactionStatus(server);
}

// Whether the engine itself holds a usable transaction open on the connection. The server keeps
// a transaction open after a failed statement but refuses everything in it except a rollback:
// that is no usable transaction.
bool transactionUsable(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    if (PGconn *server = serverHandle(db.driver()))
        return serverStatus(db, server) == PQTRANS_INTRANS;
    sqlite3 *raw = rawHandle(db.driver());
    return raw && sqlite3_get_autocommit(raw) == 0;
}

// Whether the engine holds any transaction, usable or failed (a failed one still needs its rollback).
bool engineHoldsTransaction(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    if (PGconn *server = serverHandle(db.driver())) {
        const PGTransactionStatusType status = serverStatus(db, server);
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    }
    return transactionUsable(db);
}

// SQLITE_CORRUPT and SQLITE_NOTADB: the engine found the file's structures broken.
bool isDamage(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
}

DatabaseError failure(const QSqlError &error, const QString &statement, const QString &location,
                      const QSqlDriver *driver)
{
    if (isServer(driver)) {
        const QString state = sqlState(error);
        if (state == QLatin1String("53100"))
            return DatabaseError(QString::fromUtf8("Ο δίσκος του διακομιστή βάσης δεδομένων %1 είναι γεμάτος: η ενέργεια δεν "
                                                   "ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από αυτήν. Ζητήστε από τον "
                                                   "διαχειριστή του διακομιστή να ελευθερώσει χώρο και δοκιμάστε ξανά.")
                                     .arg(location),
                                 DatabaseProblem::DiskFull);
        if (isBusy(error))
            return DatabaseError(QString::fromUtf8("Η βάση δεδομένων %1 χρησιμοποιείται αυτή τη στιγμή από άλλο σταθμό "
                                                   "εργασίας. Η ενέργεια δεν ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από "
                                                   "αυτήν. Δοκιμάστε ξανά σε λίγο.")
                                     .arg(location),
                                 true);
        if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01"))
            return DatabaseError(QString::fromUtf8("Η σύνδεση με τον διακομιστή βάσης δεδομένων %1 διακόπηκε: η ενέργεια "
                                                   "δεν ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από αυτήν (%2).")
                                     .arg(location, errorText(error)));
        return DatabaseError(QStringLiteral("%1 (%2)").arg(errorText(error), statement),
                             state.startsWith(QLatin1String("XX")) ? DatabaseProblem::Damaged : DatabaseProblem::Other);
    }
    sqlite3 *raw = rawHandle(driver);
    const QString &filePath = location;
    if (isDiskFull(error, filePath, raw))
        return DatabaseError(QString::fromUtf8("Ο δίσκος του αρχείου %1 είναι γεμάτος: η ενέργεια δεν ολοκληρώθηκε και δεν "
                                               "αποθηκεύτηκε τίποτα από αυτήν. Ελευθερώστε χώρο στον δίσκο και "
                                               "δοκιμάστε ξανά.")
                                 .arg(QDir::toNativeSeparators(filePath)),
                             DatabaseProblem::DiskFull);
    if (isBusy(error))
        return DatabaseError(QString::fromUtf8("Η βάση δεδομένων %1 χρησιμοποιείται αυτή τη στιγμή από άλλο πρόγραμμα. "
                                               "Η ενέργεια δεν ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από αυτήν. "
                                               "Κλείστε το άλλο πρόγραμμα και δοκιμάστε ξανά.")
                                 .arg(QDir::toNativeSeparators(filePath)),
                             true);
    return DatabaseError(QStringLiteral("%1 (%2)").arg(errorText(error), statement),
                         isDamage(error) ? DatabaseProblem::Damaged : DatabaseProblem::Other);
}

// delvo_search_key(text): SearchKey of the text. Every connection has it, because the indexes of
// the customer search are built on it and every write of Customers updates them.
void searchKeyFunction(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const void *data = sqlite3_value_text16(args[0]);
    const int bytes = sqlite3_value_bytes16(args[0]);
    const QString key = SearchKey(data ? QString(static_cast<const QChar *>(data), bytes / 2) : QString());
    sqlite3_result_text16(context, key.utf16(), int(key.size() * 2), SQLITE_TRANSIENT);
}

void registerFunctions(const QSqlDatabase &db)
{
    sqlite3 *raw = rawHandle(db.driver());
    if (!raw)
        throw DatabaseError(QStringLiteral("%1 is not an SQLite connection.").arg(db.databaseName()));
    const int rc = sqlite3_create_function_v2(raw, "delvo_search_key", 1,
                                              SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              &searchKeyFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(raw)));
}

}  // namespace

Connection::Connection(const QString &connectionName, const QString &filePath)
    : m_name(connectionName), m_filePath(filePath)
{
}

Connection::Connection(const QString &connectionName, const StoreSettings &store, const QString &schema)
    : m_name(connectionName), m_server(true), m_store(store), m_schema(schema)
{
}

QString Connection::location() const
{
    if (m_server)
        return QString::fromUtf8("%1, σχήμα %2").arg(m_store.describe(), m_schema);
    return m_filePath;
}

bool Connection::exists(const QString &table)
{
    if (!m_server)
        return QFile::exists(m_filePath);
    if (!isOpen())
        open();  // looking creates nothing
    QSqlQuery q = exec(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = ? AND "
                                      "lower(table_name) = lower(?)"),
                       {m_schema, table});
    return q.next() && q.value(0).toInt() > 0;
}

void Connection::openServer(bool create, const QString &expectedTable)
{
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                      : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    // Everything in libpq's own connection string; no password: libpq reads its password file.
    db.setConnectOptions(m_store.connectOptions());
    if (!db.open())
        throw DatabaseError(QString::fromUtf8("Δεν στάθηκε δυνατή η σύνδεση με τη βάση δεδομένων (%1): %2")
                                .arg(m_store.describe(), errorText(db.lastError())));
    serverLocations().insert(db.driver(), location());
    try {
        const QString schema = QuoteName(m_schema);
        exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
        // The server's notes ("already exists, skipping") are no news to a person.
        exec(QStringLiteral("SET client_min_messages TO warning"));
        exec(QStringLiteral("SET lock_timeout TO %1").arg(kBusyTimeoutMs));
        // A workstation that vanishes from the network is noticed within half a minute, and its
        // session ends (with the customer it held).
        exec(QStringLiteral("SET tcp_keepalives_idle TO 10"));
        exec(QStringLiteral("SET tcp_keepalives_interval TO 5"));
        exec(QStringLiteral("SET tcp_keepalives_count TO 3"));
        {
            QSqlQuery pid = exec(QStringLiteral("SELECT pg_backend_pid()"));
            m_session = pid.next() ? pid.value(0).toInt() : -1;
        }
        if (create)
            exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
        // The schema first; public after it, for what the server's administrator installed there.
        exec(QStringLiteral("SET search_path TO %1, public").arg(schema));
        if (!expectedTable.isEmpty() && !tableNames().contains(expectedTable, Qt::CaseInsensitive))
            throw DatabaseError(QString::fromUtf8("Η βάση δεδομένων %1 του διακομιστή δεν έχει τους πίνακες του Delvo Lite. "
                                                  "Δεν άλλαξε τίποτα σε αυτήν.")
                                    .arg(location()),
                                DatabaseProblem::NotOurs);
    } catch (const DatabaseError &) {
        db.close();
        throw;
    }
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::inspect(const QString &expectedTable)
{
    const QString name = QDir::toNativeSeparators(m_filePath);
    const auto notOurs = [&](const char *what) {
        return DatabaseError(QString::fromUtf8("Το αρχείο %1 δεν είναι βάση δεδομένων του Delvo Lite: %2. Το αρχείο "
                                               "δεν άλλαξε. Βάλτε στη θέση του το σωστό αρχείο (για παράδειγμα από "
                                               "αντίγραφο ασφαλείας).")
                                 .arg(name, QString::fromUtf8(what)),
                             DatabaseProblem::NotOurs);
    };
    QFile raw(m_filePath);
    if (!raw.open(QIODevice::ReadOnly))
        throw DatabaseError(QString::fromUtf8("Το αρχείο βάσης δεδομένων %1 δεν μπορεί να διαβαστεί (%2).")
                                .arg(name, raw.errorString()));
    const QByteArray header = raw.read(16);
    if (header.isEmpty())
        throw notOurs("είναι άδειο");
    if (header != QByteArray("SQLite format 3", 16))
        throw notOurs("δεν είναι καν αρχείο βάσης δεδομένων");
    raw.close();
    QStringList tables;
    QString problems;
    try {
        tables = tableNames();
        QSqlQuery q = exec(QStringLiteral("PRAGMA quick_check"));
        QStringList lines;
        while (q.next())
            lines << q.value(0).toString();
        if (lines != QStringList{QStringLiteral("ok")})
            problems = lines.mid(0, 3).join(QStringLiteral("; "));
    } catch (const DatabaseError &e) {
        // Only the engine's own finding is damage: a full disk, a lock or an I/O error is not,
        // and a repair (which writes a whole new file) would not help there.
        if (e.problem() != DatabaseProblem::Damaged)
            throw;
        problems = e.message();
    }
    if (problems.isEmpty() && !tables.contains(expectedTable, Qt::CaseInsensitive))
        throw notOurs("είναι βάση δεδομένων άλλου προγράμματος");
    if (!problems.isEmpty())
        throw DatabaseError(QString::fromUtf8("Η βάση δεδομένων %1 είναι κατεστραμμένη (%2). Το πρόγραμμα δεν γράφει σε "
                                              "αυτήν όσο δεν έχει επισκευαστεί.")
                                .arg(name, problems),
                            DatabaseProblem::Damaged);
}

void Connection::open(bool create, const QString &expectedTable)
{
    if (isOpen())
        return;
    if (m_server) {
        openServer(create, expectedTable);
        return;
    }
    if (!create && !QFile::exists(m_filePath))
        throw DatabaseError(QString::fromUtf8("Το αρχείο βάσης δεδομένων %1 δεν υπάρχει.").arg(QDir::toNativeSeparators(m_filePath)));
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                      : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(m_filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        throw DatabaseError(QString::fromUtf8("Το αρχείο βάσης δεδομένων %1 δεν μπορεί να ανοίξει (%2).")
                                .arg(QDir::toNativeSeparators(m_filePath), errorText(db.lastError())));
    if (!expectedTable.isEmpty()) {
        try {
            inspect(expectedTable);  // nothing has been written to the file yet
        } catch (const DatabaseError &) {
            db.close();
            throw;
        }
    }
    try {
        registerFunctions(db);
        // A file that is not a database fails here, at its first read.
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = FULL"));
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DatabaseError &e) {
        db.close();
        if (e.busy() || e.problem() == DatabaseProblem::DiskFull)
            throw;
        throw DatabaseError(QString::fromUtf8("Το αρχείο %1 δεν μπορεί να διαβαστεί ως βάση δεδομένων του προγράμματος (%2).")
                                .arg(QDir::toNativeSeparators(m_filePath), e.message()));
    }
}

void Connection::close()
{
    if (m_reader)
        m_reader->close();
    if (!QSqlDatabase::contains(m_name))
        return;
    if (m_inTransaction && isOpen()) {
        QSqlQuery q(database());
        q.exec(QStringLiteral("ROLLBACK"));
    }
    m_inTransaction = false;
    m_session = -1;
    releaseHeldStatements(database());
    QSqlDatabase db = database();
    serverLocations().remove(db.driver());
    db.close();
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &values)
{
    if (m_server && values.isEmpty()) {
        // The server prepares only queries and row changes, not the definitions, transactions and
        // settings that come here without values: those run as they are.
        QSqlDatabase db = database();
        if (!db.isOpen())
            throw DatabaseError(QStringLiteral("The database %1 is not open.").arg(location()));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            throw failure(query.lastError(), sql, location(), db.driver());
        return query;
    }
    QSqlQuery query = prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(Bindable(v));
    run(query);
    return query;
}

QSqlQuery Connection::prepare(const QString &sql)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The database %1 is not open.").arg(location()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw failure(query.lastError(), sql, location(), db.driver());
    if (m_server && m_inTransaction)
        heldStatements()[db.driver()].append(query);
    return query;
}

void Connection::run(QSqlQuery &query)
{
    if (!query.exec())
        throw failure(query.lastError(), query.lastQuery(), fileOf(query), query.driver());
}

QVariant Connection::insertReturningKey(const QString &sql, const QString &keyColumn, const QVariantList &values)
{
    QSqlQuery q = prepareInsert(sql, keyColumn);
    for (const QVariant &v : values)
        q.addBindValue(Bindable(v));
    run(q);
    const QVariant key = insertedKey(q);
    if (!key.isValid())
        throw DatabaseError(QStringLiteral("The database gave no key for the new row (%1).").arg(sql));
    return key;
}

QSqlQuery Connection::prepareInsert(const QString &sql, const QString &keyColumn)
{
    return prepare(m_server ? sql + QStringLiteral(" RETURNING ") + QuoteName(keyColumn) : sql);
}

QVariant Connection::insertedKey(QSqlQuery &query)
{
    if (!query.isSelect())
        return query.lastInsertId();
    const QVariant key = query.next() ? query.value(0) : QVariant();
    query.finish();  // the statement is done: nothing of it may hold the transaction open
    return key;
}

void Connection::resetKeyCounter(const Table &table)
{
    setKeyCounter(table, 0);
}

qint64 Connection::keyCounter(const Table &table)
{
    QSqlQuery q = m_server ? exec(QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence(?, ?)::regclass)"),
                                  {QuoteName(table.name), table.keyColumn()})
                           : exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table.name});
    return q.next() ? q.value(0).toLongLong() : 0;  // a null: the counter has given no key yet
}

void Connection::setKeyCounter(const Table &table, qint64 lastGiven)
{
    const QString key = QuoteName(table.keyColumn());
    if (m_server) {
        // The next key is one past the higher of the two: the counter stands on it as the last
        // key given (and keyCounter() reads it so); with none, it starts again at 1.
        exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), greatest(n, 1), n > 0) FROM "
                            "(SELECT greatest(coalesce(max(%1), 0), ?) AS n FROM %2) highest")
                 .arg(key, QuoteName(table.name)),
             {QuoteName(table.name), table.keyColumn(), lastGiven});
        return;
    }
    // Without its row in the counter table, the engine continues after the highest key.
    exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table.name});
    if (lastGiven > 0)
        exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, max(coalesce(max(%1), 0), ?) FROM %2")
                 .arg(key, QuoteName(table.name)),
             {table.name, lastGiven});
}

QSqlQuery Connection::execLongRead(const QString &sql, const QVariantList &values)
{
    if (!m_server)
        return exec(sql, values);
    if (!m_reader)
        m_reader = std::make_unique<Connection>(m_name + QStringLiteral("#reader"), m_store, m_schema);
    m_reader->open();
    QSqlDatabase db = m_reader->database();
    // Each "?" of the statement (the code's own text: no "?" stands in its literals) becomes its value.
    QString text;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c != QLatin1Char('?')) {
            text += c;
            continue;
        }
        if (next >= values.size())
            throw DatabaseError(QStringLiteral("A value is missing for %1").arg(sql));
        const QVariant value = Bindable(values.at(next++));
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        text += db.driver()->formatValue(field);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(text))
        throw failure(query.lastError(), sql, m_reader->location(), db.driver());
    return query;
}

QStringList Connection::tableNames()
{
    QStringList names;
    if (m_server) {
        QSqlQuery q = exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ? AND "
                                          "table_type = 'BASE TABLE'"),
                           {m_schema});
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Connection::columnNames(const QString &table)
{
    QStringList names;
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuoteName(table)));
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

bool Connection::hasTable(const QString &table)
{
    return tableNames().contains(table, Qt::CaseInsensitive);
}

bool Connection::hasColumn(const QString &table, const QString &column)
{
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

bool Connection::engineInTransaction() const
{
    return transactionUsable(database());
}

bool Connection::beginIfNeeded()
{
    if (m_inTransaction && engineInTransaction())
        return false;
    if (m_server && engineHoldsTransaction(database()))
        exec(QStringLiteral("ROLLBACK"));  // a failed transaction of an earlier error: already lost
    releaseHeldStatements(database());
    // The server has no write lock to take at the start: rows are locked as they are written and a
    // second writer waits for them up to the lock time-out.
    exec(m_server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
    return true;
}

QString Connection::beginSnapshotRead(const QString &sharedMoment)
{
    if (!m_server)
        throw DatabaseError(QStringLiteral("A snapshot read is for the server's connections (%1).").arg(location()));
    if (m_inTransaction)
        throw DatabaseError(QStringLiteral("A snapshot read starts no transaction inside another (%1).").arg(location()));
    // The name is the server's own (hexadecimal digits and dashes); anything else is not put into a statement.
    static const QRegularExpression momentName(QStringLiteral("^[0-9A-Fa-f-]+$"));
    if (!sharedMoment.isEmpty() && !momentName.match(sharedMoment).hasMatch())
        throw DatabaseError(QStringLiteral("Not a snapshot name: %1").arg(sharedMoment));
    exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    m_inTransaction = true;
    try {
        if (!sharedMoment.isEmpty()) {
            exec(QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(sharedMoment));
            return sharedMoment;
        }
        QSqlQuery q = exec(QStringLiteral("SELECT pg_export_snapshot()"));
        if (!q.next())
            throw DatabaseError(QStringLiteral("The server named no snapshot (%1).").arg(location()));
        return q.value(0).toString();
    } catch (const DatabaseError &) {
        rollback();
        throw;
    }
}

void Connection::commit()
{
    if (!m_inTransaction)
        return;
    if (!engineInTransaction()) {
        // On a full disk or an I/O error the engine may end a transaction itself (the server keeps
        // a failed one open until its rollback): what it held is gone, and that is no success to
        // report.
        m_inTransaction = false;
        if (engineHoldsTransaction(database()))
            exec(QStringLiteral("ROLLBACK"));
        releaseHeldStatements(database());
        throw DatabaseError(QString::fromUtf8("Οι αλλαγές δεν αποθηκεύτηκαν: μετά το προηγούμενο σφάλμα της βάσης "
                                              "δεδομένων %1 χάθηκαν. Τα αποθηκευμένα στοιχεία δεν άλλαξαν.")
                                .arg(m_server ? location() : QDir::toNativeSeparators(m_filePath)));
    }
    exec(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    releaseHeldStatements(database());
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (engineHoldsTransaction(database()))
        exec(QStringLiteral("ROLLBACK"));
    releaseHeldStatements(database());
}


WriteScope::WriteScope(Connection &connection) : m_connection(connection)
{
    m_own = m_connection.beginIfNeeded();
    if (!m_own)
        m_connection.exec(QStringLiteral("SAVEPOINT write_scope"));
}

WriteScope::~WriteScope()
{
    if (m_done)
        return;
    try {
        if (m_own) {
            m_connection.rollback();
        } else {
            m_connection.exec(QStringLiteral("ROLLBACK TO write_scope"));
            m_connection.exec(QStringLiteral("RELEASE write_scope"));
        }
    } catch (const DatabaseError &) {
        // Already failing; the caller reports the first error.
    }
}

void WriteScope::commit()
{
    if (m_own)
        m_connection.commit();
    else
        m_connection.exec(QStringLiteral("RELEASE write_scope"));
    m_done = true;
}

}  // namespace delvo
