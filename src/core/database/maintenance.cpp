/*
 * Compacts and repairs the customer database, whether it is a local SQLite file or on a server.
 * For a file, compacting writes a VACUUM INTO copy, and repair rebuilds the schema and every
 * readable row into a fresh file. Each copy passes an integrity check in its own connection before
 * it is renamed over the original, and repair first keeps the damaged file aside. On a server,
 * VACUUM (ANALYZE) or a full read of every table runs instead. The Run commands take the jobs
 * lock, wrap the step in runMaintenance (commit, disconnect, step, reconnect, reopen detail
 * tables), then report by mode.
 */
#include "core/database/maintenance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QHash>

#include <cstdio>
#include <functional>

#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/customer_find.h"
#include "core/database/schema.h"
#include "core/database/table_model.h"
#include "core/base/data_root.h"
#include "core/base/front.h"
#include "core/base/instance_lock.h"
#include "core/base/text.h"

namespace delvo {

namespace {


// Numbers the scratch connections so that each one gets a name not used earlier in this process.
int g_scratch = 0;

QString integrityOf(Connection &c)
{
    QSqlQuery q = c.exec(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    // SQLite returns a single row reading ok when it finds nothing wrong. Any other result,
    // including several rows, is joined with one problem per line.
    return problems == QStringList{QStringLiteral("ok")} ? QString() : problems.join(QLatin1Char('\n'));
}

// Checks a finished copy in its own connection.
QString checkCopy(const QString &path)
{
    Connection copy(QStringLiteral("check#%1").arg(++g_scratch), path);
    try {
        copy.open();
        const QString problems = integrityOf(copy);
        copy.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));  // one self-contained file
        copy.close();
        return problems;
    } catch (const DatabaseError &e) {
        return e.message();
    }
}

void removeFileSet(const QString &path)
{
    // The empty suffix removes the main file itself, along with its WAL, shared-memory and
    // rollback journal files.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

// Puts `replacement` in the place of `target` in one step (rename over the old file).
bool replaceFile(const QString &replacement, const QString &target, QString *error)
{
    // The target's old side files are removed first so that a stale WAL cannot be applied to the
    // file that replaces it.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    if (std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QStringLiteral("The file %1 cannot be replaced.").arg(target);
        return false;
    }
    return true;
}

QString scratchPath(const QString &path, const char *what)
{
    // A path ending in .db gives the same path plus .compact-<milliseconds>.tmp, so runs at
    // different times get different names.
    return path + QStringLiteral(".%1-%2.tmp").arg(QString::fromLatin1(what)).arg(QDateTime::currentMSecsSinceEpoch());
}

// On the server the files are the server's: it reclaims space with VACUUM, gets fresh planner
// figures with ANALYZE, and keeps its own backups. The program does these in place of the file
// operations.
void vacuumServer(Connection &connection)
{
    connection.open();
    for (const QString &table : connection.tableNames())
        connection.exec(QStringLiteral("VACUUM (ANALYZE) %1").arg(QuoteName(table)));
}

// Reads every value of every table (the stored text of each row, so long values are read too);
// empty when all can be read, else what failed.
QString checkServer(Connection &connection)
{
    QStringList problems;
    try {
        connection.open();
        for (const QString &table : connection.tableNames()) {
            try {
                // Casting each row to text reads every column of every row, long values included.
                // Only the sum is asked for, so no rows come back.
                connection.exec(QStringLiteral("SELECT sum(length(t::text)) FROM %1 t").arg(QuoteName(table)));
            } catch (const DatabaseError &e) {
                problems << QStringLiteral("%1: %2").arg(table, e.message());
            }
        }
    } catch (const DatabaseError &e) {
        problems << e.message();
    }
    if (problems.isEmpty())
        return {};
    return u("Η βάση δεδομένων %1 δεν διαβάζεται ολόκληρη (%2). Τα δεδομένα του διακομιστή δεν επισκευάζονται από το "
             "πρόγραμμα: επαναφέρετε τη βάση από το αντίγραφο ασφαλείας του διακομιστή.")
        .arg(connection.location(), problems.join(QStringLiteral("; ")));
}

}  // namespace

bool CompactDatabaseFile(Connection &connection, QString *error)
{
    if (connection.onServer()) {
        try {
            vacuumServer(connection);
            return true;
        } catch (const DatabaseError &e) {
            *error = e.message();
            return false;
        }
    }
    const QString path = connection.filePath();
    const QString copy = scratchPath(path, "compact");
    // A left-over file of that name is cleared first, since VACUUM INTO refuses a target that
    // already exists and is not empty.
    removeFileSet(copy);
    bool ok = true;
    try {
        connection.open();
        connection.exec(QStringLiteral("VACUUM INTO ?"), {copy});
        *error = checkCopy(copy);
        // The original is replaced only when the copy passes its check; ok then also depends on
        // the rename.
        ok = error->isEmpty();
        connection.close();  // a clean close folds the journal into the file
        ok = ok && replaceFile(copy, path, error);
    } catch (const DatabaseError &e) {
        *error = e.message();
        ok = false;
    }
    // On any failure, the copy and its side files are removed and the original stays as it was.
    if (!ok)
        removeFileSet(copy);
    try {
        // The connection is closed and opened again whatever happened, so it is left open on
        // whichever file now sits at the path. A reopen error is reported only when nothing failed
        // before it.
        connection.close();
        connection.open();
    } catch (const DatabaseError &e) {
        if (ok)
            *error = e.message();
        ok = false;
    }
    return ok;
}

QString RepairDatabaseFile(Connection &connection, QString *damagedCopy)
{
    // On a server nothing is rebuilt; the text from the read check is the result.
    if (connection.onServer())
        return checkServer(connection);
    const QString path = connection.filePath();
    QString problems;
    try {
        connection.open();
        problems = integrityOf(connection);
    } catch (const DatabaseError &e) {
        problems = e.message();
    }
    if (problems.isEmpty())
        return {};

    // Rebuild: the same tables and indexes, then every row that can still be read.
    const QString fresh = scratchPath(path, "repair");
    removeFileSet(fresh);
    QString error;
    try {
        // The customer find table and its triggers are not copied: they are built again from the
        // customers once those are in.
        QStringList schema;
        // Only entries with SQL text are taken, which leaves out automatic indexes, and names
        // starting with sqlite_ are skipped as well.
        QSqlQuery q = connection.exec(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY type DESC"));
        while (q.next())
            if (!IsCustomerFindObject(q.value(0).toString()))
                schema << q.value(1).toString();
        QStringList tables = connection.tableNames();
        // This is checked before the find objects are dropped from the list, to know whether the
        // find table must be built again at the end.
        const bool customers = tables.contains(QStringLiteral("Customers"), Qt::CaseInsensitive);
        tables.removeIf([](const QString &table) { return IsCustomerFindObject(table); });
        Connection target(QStringLiteral("repair#%1").arg(++g_scratch), fresh);
        target.open(true);
        // All rebuilding happens in one write scope, committed only after the rows, the find table
        // and the counters are all in.
        WriteScope scope(target);
        for (const QString &sql : schema)
            target.exec(sql);
        for (const QString &table : tables) {
            QSqlQuery rows(connection.database());
            // Forward-only reading keeps only the current row while each table is read once, front
            // to back.
            rows.setForwardOnly(true);
            if (!rows.exec(QStringLiteral("SELECT * FROM %1").arg(QuoteName(table))))
                continue;  // an unreadable table stays empty
            QSqlQuery insert;
            bool prepared = false;
            while (rows.next()) {
                const QSqlRecord record = rows.record();
                // The insert is prepared from the first row's field names, so a table with no rows
                // gets no insert at all.
                if (!prepared) {
                    QStringList names, marks;
                    for (int i = 0; i < record.count(); ++i) {
                        names << QuoteName(record.fieldName(i));
                        marks << QStringLiteral("?");
                    }
                    // OR IGNORE drops a row that breaks a unique key or constraint, such as a
                    // duplicate a damaged index let in, instead of failing the whole rebuild.
                    insert = target.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                                .arg(QuoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
                    prepared = true;
                }
                for (int i = 0; i < record.count(); ++i)
                    insert.bindValue(i, record.value(i));
                Connection::run(insert);
            }
        }
        if (customers) {
            for (const QString &statement : CreateCustomerFindSql())
                target.exec(statement);
            target.exec(FillCustomerFindSql());
        }
        // Auto-increment counters never go back: the old counter where it can be read, else the
        // highest key copied.
        QHash<QString, qint64> counters;
        QSqlQuery old(connection.database());
        // A sqlite_sequence that cannot be read leaves the map empty, so the highest copied key
        // alone decides each counter.
        if (old.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
            while (old.next())
                counters.insert(old.value(0).toString(), old.value(1).toLongLong());
        target.exec(QStringLiteral("DELETE FROM sqlite_sequence"));
        for (const QString &table : tables) {
            QSqlQuery highest = target.exec(QStringLiteral("SELECT max(rowid) FROM %1").arg(QuoteName(table)));
            // An old counter of 120 with a highest copied rowid of 97 gives 120. With no readable
            // counter it gives 97. An empty table with no counter gives 0, and no row is written.
            const qint64 seq = qMax(counters.value(table), highest.next() ? highest.value(0).toLongLong() : 0);
            if (seq > 0)
                target.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, seq});
        }
        scope.commit();
        // This is set after the commit so the finished file has no WAL side files when checkCopy
        // opens it.
        target.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        target.close();
        error = checkCopy(fresh);
    } catch (const DatabaseError &e) {
        error = e.message();
    }
    // The original is closed before it is copied aside and replaced, whether or not the rebuild
    // worked.
    connection.close();
    if (error.isEmpty()) {
        // The aside copy is named by the UTC time to the second. The replace runs only after this
        // copy succeeds, so the damaged file is never overwritten without a copy.
        const QString aside = path + QStringLiteral(".damaged-%1")
                                         .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
        if (!QFile::copy(path, aside))
            error = QStringLiteral("The damaged file cannot be kept aside as %1.").arg(aside);
        else if (damagedCopy)
            *damagedCopy = aside;
    }
    if (error.isEmpty())
        replaceFile(fresh, path, &error);
    if (!error.isEmpty())
        removeFileSet(fresh);
    try {
        // The connection is reopened in every case, on the repaired file or on the original, so
        // the caller gets it back open.
        connection.open();
    } catch (const DatabaseError &e) {
        if (error.isEmpty())
            error = e.message();
    }
    return error;
}

namespace {

// Steps 1-3 and 5 of both commands around the command's own step.
bool runMaintenance(DataModule &module, const std::function<bool(Connection &)> &operation)
{
    Connection &c = module.connection(DatabaseId::Customer);
    bool ok = false;
    try {
        // A pending transaction is committed so that its changes are written before the database
        // is disconnected and its file replaced.
        if (c.inTransaction())
            c.commit();
        module.disconnectCustomerDatabase();
        // A DatabaseError from the disconnect or from the step only makes the result false;
        // reconnecting is still tried below.
        ok = operation(c);
    } catch (const DatabaseError &) {
        ok = false;
    }
    try {
        module.reconnectCustomerDatabase();
    } catch (const DatabaseError &e) {
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        ok = false;
    }
    // Detail tables are reopened whether or not the step or the reconnection worked.
    module.ReopenDetailTables(true);
    return ok;
}

void show(bool ok, const char *success, const char *failure)
{
    // A null success text shows nothing on success. A null failure text is passed only where ok is
    // already known to be true.
    if (ok && success)
        Front::instance().showMessage(u("Πληροφορία"), u(success), MessageIcon::Information);
    else if (!ok)
        Front::instance().showMessage(u("Σφάλμα"), u(failure), MessageIcon::Error);
}

const char *const kServerCompacted =
    "Η συντήρηση της βάσης δεδομένων στον διακομιστή (VACUUM και ANALYZE) ήταν επιτυχής. Στον διακομιστή δεν "
    "υπάρχουν αρχεία να συμπιεστούν: τα αντίγραφα ασφαλείας τα κρατά ο ίδιος ο διακομιστής.";
const char *const kServerChecked =
    "Ο έλεγχος της βάσης δεδομένων στον διακομιστή βρήκε όλους τους πίνακες αναγνώσιμους. Στον διακομιστή δεν "
    "υπάρχουν αρχεία να επισκευαστούν: τα αντίγραφα ασφαλείας τα κρατά ο ίδιος ο διακομιστής.";
const char *const kServerCheckFailed = "Παρουσιάστηκε σφάλμα κατά τον έλεγχο της βάσης δεδομένων στον διακομιστή.";
const char *const kUpgradeFailed = "Παρουσιάστηκε κάποιο σφάλμα κατά τη διάρκεια αναβάθμισης της βάσης δεδομένων.";

bool compact(Connection &c)
{
    QString error;
    // The error text is dropped; callers report only success or failure.
    return CompactDatabaseFile(c, &error);
}

}  // namespace

bool HoldJobsOff(const QString &dataRoot, InstanceLock &lock)
{
    // The lock is taken on the jobs lock path, so neither command replaces files while jobs hold
    // it. False makes both commands stop before touching the database.
    return lock.acquireOrTell(
        JobsLockPath(dataRoot), u("Σφάλμα"),
        u("Εκτελούνται εργασίες σε πίνακες (delvolite-cli jobs) με αυτόν τον φάκελο δεδομένων. Η συντήρηση της βάσης "
          "δεδομένων αντικαθιστά τα αρχεία της και δεν μπορεί να γίνει όσο αυτές εκτελούνται· δοκιμάστε ξανά όταν "
          "τελειώσουν."));
}

bool RunCompactCommand(DataModule &module, MaintenanceMode mode)
{
    InstanceLock jobsOff;
    if (!HoldJobsOff(module.dataRoot(), jobsOff))
        return false;
    const bool ok = runMaintenance(module, compact);
    // In User mode, the message speaks of server maintenance or of file compaction. Any other mode
    // shows nothing on success and the upgrade failure text on failure.
    if (mode == MaintenanceMode::User && module.connection(DatabaseId::Customer).onServer())
        show(ok, kServerCompacted, "Παρουσιάστηκε σφάλμα κατά τη συντήρηση της βάσης δεδομένων στον διακομιστή.");
    else if (mode == MaintenanceMode::User)
        show(ok, "Η συμπίεση της βάσης δεδομένων ήταν επιτυχής.",
             "Παρουσιάστηκε σφάλμα κατά την συμπίεση της βάσης δεδομένων.");
    else
        show(ok, nullptr, kUpgradeFailed);
    return ok;
}

bool RunRepairCommand(DataModule &module, MaintenanceMode mode)
{
    InstanceLock jobsOff;
    if (!HoldJobsOff(module.dataRoot(), jobsOff))
        return false;
    // At start-up, the repair command compacts instead and reports with the upgrade texts.
    if (mode == MaintenanceMode::StartUp) {
        const bool ok = runMaintenance(module, compact);
        show(ok, "Η αναβάθμιση της βάσης δεδομένων πραγματοποιήθηκε με επιτυχία.", kUpgradeFailed);
        return ok;
    }
    if (module.connection(DatabaseId::Customer).onServer()) {
        QString problems;
        // The lambda keeps the read check's text so its details can be shown. When that text is
        // empty on failure, as when disconnecting or reconnecting failed, the generic text is
        // shown.
        const bool ok = runMaintenance(module, [&](Connection &c) { return (problems = RepairDatabaseFile(c)).isEmpty(); });
        if (ok)
            show(ok, kServerChecked, nullptr);
        else
            Front::instance().showMessage(u("Σφάλμα"), problems.isEmpty() ? u(kServerCheckFailed) : problems,
                                          MessageIcon::Error);
        return ok;
    }
    // For a file, the repair's error text is not shown, only the generic failure message.
    const bool ok = runMaintenance(module, [](Connection &c) { return RepairDatabaseFile(c).isEmpty(); });
    show(ok, "Η επισκευή της βάσης δεδομένων ήταν επιτυχής",
         "Παρουσιάστηκε σφάλμα κατά την επισκευή της βάσης δεδομένων.");
    return ok;
}

}  // namespace delvo
