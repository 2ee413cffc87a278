#include "core/database/store_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>
#include <vector>

#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "core/base/instance_lock.h"
#include "core/base/safe_file.h"
#include "core/base/text.h"
#include "core/database/connection.h"
#include "core/database/customer_find.h"
#include "core/database/customer_hold.h"
#include "core/database/key_check.h"
#include "core/database/secrets.h"

namespace delvo {

QString StoreLocation::describe() const
{
    if (store.isServer())
        return store.describe();
    return u("αρχεία στον φάκελο %1").arg(QDir::toNativeSeparators(DatabasesDir(dataRoot)));
}

namespace {

// The tables copied from one database, in creation order: the declared ones, then the key's
// check value in the customer database. The find table is built from Customers, never copied.
struct CopyTable {
    QString name;
    QStringList columns;
    QString orderBy;  // the key column; empty where there is none
    qint64 rows = 0;
    const Table *counted = nullptr;  // the declared table, when its key comes from a counter
    qint64 lastKey = 0;              // the last key the source's counter gave
};

class Copier {
public:
    Copier(const StoreLocation &from, const StoreLocation &to,
           const std::function<void(const QString &, int)> &progress)
        : m_from(from), m_to(to), m_progress(progress)
    {
    }

    StoreCopyResult run();

private:
    std::unique_ptr<Connection> open(const StoreLocation &at, DatabaseId id, const QString &side);
    QList<CopyTable> plan(Connection &source, DatabaseId id);
    bool targetEmpty(QString *where);
    void create(Connection &target, DatabaseId id, const QList<CopyTable> &tables);
    void copy(Connection &source, Connection &target, const CopyTable &table);
    void finishEmbeddedTarget();
    void removeTarget();

    const StoreLocation &m_from;
    const StoreLocation &m_to;
    const std::function<void(const QString &, int)> &m_progress;
    std::vector<std::unique_ptr<Connection>> m_sources;
    std::vector<std::unique_ptr<Connection>> m_targets;
    bool m_madeTargetRoot = false;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

std::unique_ptr<Connection> Copier::open(const StoreLocation &at, DatabaseId id, const QString &side)
{
    const QString name = QStringLiteral("store-copy-%1-%2").arg(side).arg(int(id));
    if (at.store.isServer())
        return std::make_unique<Connection>(name, at.store, DatabaseFileOf(id).schema);
    const QDir dir(DatabasesDir(at.dataRoot));
    QString file = DatabaseFileOf(id).fileName;
    if (id == DatabaseId::Customer && !dir.exists(file) && dir.exists(LegacyCustomerDatabaseFile().fileName))
        file = LegacyCustomerDatabaseFile().fileName;
    return std::make_unique<Connection>(name, dir.filePath(file));
}

QList<CopyTable> Copier::plan(Connection &source, DatabaseId id)
{
    const QStringList present = source.tableNames();
    // A table this version does not know would be lost in the copy: refuse rather than drop it.
    for (const QString &name : present) {
        const Table *declared = FindTable(name);
        const bool known = (declared && declared->database == id) || IsCustomerFindObject(name) ||
                           (id == DatabaseId::Customer && IsCustomerHoldsTable(name)) ||
                           (id == DatabaseId::Customer && name.compare(KeyCheckTable(), Qt::CaseInsensitive) == 0);
        if (!known)
            throw DatabaseError(u("Η βάση δεδομένων %1 έχει τον πίνακα %2, που αυτή η έκδοση του προγράμματος δεν "
                                  "γνωρίζει. Δεν αντιγράφηκε τίποτα.")
                                    .arg(source.location(), name));
    }
    QList<CopyTable> tables;
    for (const Table &t : AllTables()) {
        if (t.database != id)
            continue;
        const QStringList columns = present.contains(t.name, Qt::CaseInsensitive) ? source.columnNames(t.name) : QStringList();
        for (const QString &column : t.columnNames())
            if (!columns.contains(column, Qt::CaseInsensitive))
                throw DatabaseError(u("Η βάση δεδομένων %1 είναι παλαιότερης έκδοσης (λείπει ο πίνακας ή η στήλη "
                                      "%2.%3). Ξεκινήστε μία φορά το πρόγραμμα πάνω της, ώστε να αναβαθμιστεί, και "
                                      "δοκιμάστε ξανά. Δεν αντιγράφηκε τίποτα.")
                                        .arg(source.location(), t.name, column));
        CopyTable copied{t.name, t.columnNames(), t.keyColumn(), 0};
        if (t.columns.first().type == ColumnType::AutoIncrement) {
            copied.counted = &t;
            copied.lastKey = source.keyCounter(t);
        }
        tables.append(copied);
    }
    if (id == DatabaseId::Customer && present.contains(KeyCheckTable(), Qt::CaseInsensitive))
        tables.append({KeyCheckTable(), source.columnNames(KeyCheckTable()), QString(), 0});
    for (CopyTable &t : tables) {
        QSqlQuery q = source.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(t.name)));
        t.rows = q.next() ? q.value(0).toLongLong() : 0;
        m_total += t.rows;
    }
    return tables;
}

bool Copier::targetEmpty(QString *where)
{
    if (m_to.store.isServer()) {
        // A server database: none of the five schemas holds a table.
        for (const DatabaseFile &f : DatabaseFiles()) {
            std::unique_ptr<Connection> c = open(m_to, f.id, QStringLiteral("look"));
            c->open();
            const bool empty = c->tableNames().isEmpty();
            c->close();
            if (!empty) {
                *where = c->location();
                return false;
            }
        }
        return true;
    }
    // Embedded: a folder that holds nothing yet (or does not exist).
    const QDir root(m_to.dataRoot);
    if (root.exists() && !root.isEmpty()) {
        *where = QDir::toNativeSeparators(m_to.dataRoot);
        return false;
    }
    return true;
}

void Copier::create(Connection &target, DatabaseId id, const QList<CopyTable> &tables)
{
    WriteScope scope(target);
    for (const CopyTable &t : tables) {
        if (const Table *declared = FindTable(t.name); declared && declared->database == id) {
            target.exec(CreateTableSql(*declared, -1, target.dialect()));
            if (const QString index = CreateIndexSql(*declared); !index.isEmpty())
                target.exec(index);
        } else {
            target.exec(CreateKeyCheckTableSql());
        }
    }
    scope.commit();
}

void Copier::copy(Connection &source, Connection &target, const CopyTable &table)
{
    QStringList quoted;
    for (const QString &c : table.columns)
        quoted << QuoteName(c);
    QString select = QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), QuoteName(table.name));
    if (!table.orderBy.isEmpty())
        select += QStringLiteral(" ORDER BY %1").arg(QuoteName(table.orderBy));
    QSqlQuery rows = source.exec(select);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(QuoteName(table.name), quoted.join(QStringLiteral(", ")),
                                    QStringList(table.columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    qint64 copied = 0;
    bool more = rows.next();
    while (more) {
        // One transaction per batch: a large table neither holds one huge transaction nor commits
        // every row.
        WriteScope batch(target);
        QSqlQuery into = target.prepare(insert);
        int inBatch = 0;
        for (; inBatch < kCopyBatchRows && more; ++inBatch, more = rows.next()) {
            for (int i = 0; i < table.columns.size(); ++i)
                into.bindValue(i, rows.value(i));
            Connection::run(into);
        }
        batch.commit();
        copied += inBatch;
        m_done += inBatch;
        if (m_progress)
            m_progress(QStringLiteral("%1: %2 / %3").arg(table.name).arg(copied).arg(table.rows),
                       m_total > 0 ? int(m_done * 100 / m_total) : 100);
    }
}

void Copier::finishEmbeddedTarget()
{
    // The folder becomes a data folder of its own: the same key, the same settings, on its files.
    QFile key(KeyFilePath(m_from.dataRoot));
    QString error;
    if (key.exists()) {
        if (!key.open(QIODevice::ReadOnly) ||
            !WriteFileSafely(KeyFilePath(m_to.dataRoot), key.readAll(), &error, FileAccess::OwnerOnly))
            throw DatabaseError(error.isEmpty() ? key.errorString() : error);
    }
    IniFile settings;
    if (QFile::exists(SettingsFilePath(m_from.dataRoot)) && !settings.load(SettingsFilePath(m_from.dataRoot)))
        throw DatabaseError(u("Δεν στάθηκε δυνατόν να διαβαστεί το αρχείο ρυθμίσεων %1.")
                                .arg(QDir::toNativeSeparators(SettingsFilePath(m_from.dataRoot))));
    StoreSettings().toIni(settings);
    if (!settings.save(SettingsFilePath(m_to.dataRoot)))
        throw DatabaseError(settings.saveError());
}

void Copier::removeTarget()
{
    for (const auto &c : m_targets) {
        // The schemas held no table before the copy: whatever they hold now is the copy's.
        if (c->onServer() && c->isOpen()) {
            try {
                c->rollback();
                c->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QuoteName(c->schema())));
            } catch (const DatabaseError &) {
                // The connection failed itself: the tables of a batch that did not commit are not there.
            }
        }
        c->close();
    }
    m_targets.clear();
    if (m_to.store.isServer())
        return;
    // The folder was empty: everything in it is this copy's.
    QDir root(m_to.dataRoot);
    if (m_madeTargetRoot)
        root.removeRecursively();
    else
        for (const QFileInfo &entry : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
}

StoreCopyResult Copier::run()
{
    StoreCopyResult result;
    // The program keeps its databases open while it runs: the files are copied while no copy of it
    // uses them.
    InstanceLock lock;
    if (!m_from.store.isServer()) {
        if (const QString held = HoldProgramOff(m_from.dataRoot, lock); !held.isEmpty()) {
            result.message = held + QLatin1Char(' ') + u("Δεν αντιγράφηκε τίποτα.");
            return result;
        }
    }
    QList<QList<CopyTable>> plans;
    try {
        for (const DatabaseFile &f : DatabaseFiles()) {
            m_sources.push_back(open(m_from, f.id, QStringLiteral("from")));
            if (!m_sources.back()->exists(TablesOf(f.id).first().name))
                throw DatabaseError(u("Η βάση δεδομένων %1 δεν υπάρχει. Δεν αντιγράφηκε τίποτα.")
                                        .arg(QDir::toNativeSeparators(m_sources.back()->location())));
            m_sources.back()->open(false, TablesOf(f.id).first().name);
        }
        // Other workstations may go on working on a server: every schema is read as it is at one
        // moment, counts and rows alike, so the copy is the installation as it was then, whole.
        if (m_from.store.isServer()) {
            QString moment;
            for (const auto &source : m_sources)
                moment = source->beginSnapshotRead(moment);
        }
        for (size_t i = 0; i < m_sources.size(); ++i)
            plans.append(plan(*m_sources[i], DatabaseFiles().at(qsizetype(i)).id));
        QString where;
        if (!targetEmpty(&where)) {
            result.message = u("Ο προορισμός %1 δεν είναι κενός: η αντιγραφή γίνεται μόνο σε κενή βάση δεδομένων ή "
                               "κενό φάκελο, ώστε να μη χαθεί τίποτα από όσα έχει. Δεν αντιγράφηκε τίποτα.")
                                 .arg(where);
            return result;
        }
    } catch (const DatabaseError &e) {
        result.message = e.message();
        return result;
    }

    try {
        if (!m_to.store.isServer()) {
            m_madeTargetRoot = !QFileInfo::exists(m_to.dataRoot);
            if (!QDir().mkpath(DatabasesDir(m_to.dataRoot)))
                throw DatabaseError(u("Δεν στάθηκε δυνατόν να δημιουργηθεί ο φάκελος %1.")
                                        .arg(QDir::toNativeSeparators(DatabasesDir(m_to.dataRoot))));
        }
        int index = 0;
        for (const DatabaseFile &f : DatabaseFiles()) {
            m_targets.push_back(open(m_to, f.id, QStringLiteral("to")));
            Connection &target = *m_targets.back();
            target.open(true);
            create(target, f.id, plans.at(index));
            for (const CopyTable &t : plans.at(index))
                copy(*m_sources[size_t(index)], target, t);
            WriteScope scope(target);
            if (f.id == DatabaseId::Customer) {
                for (const QString &statement : CreateCustomerFindSql(target.dialect()))
                    target.exec(statement);
                target.exec(FillCustomerFindSql(target.dialect()));
            }
            // The key counters go on where the source's were: after the copied keys, and after keys
            // the source gave to rows deleted since, which are never given again.
            for (const CopyTable &t : plans.at(index))
                if (t.counted)
                    target.setKeyCounter(*t.counted, t.lastKey);
            scope.commit();
            ++index;
        }
        // Counted afresh on both sides: the figures say what each side holds, not what was sent.
        index = 0;
        for (const DatabaseFile &f : DatabaseFiles()) {
            for (const CopyTable &t : plans.at(index)) {
                QSqlQuery q = m_targets[size_t(index)]->exec(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(t.name)));
                result.counts.append({f.id, t.name, t.rows, q.next() ? q.value(0).toLongLong() : -1});
            }
            ++index;
        }
        for (const TableCount &c : std::as_const(result.counts))
            if (c.source != c.target)
                throw DatabaseError(u("Ο πίνακας %1 έχει %2 γραμμές στην πηγή και %3 στον προορισμό.")
                                        .arg(c.table)
                                        .arg(c.source)
                                        .arg(c.target));
        if (!m_to.store.isServer())
            finishEmbeddedTarget();
        else
            // The server plans its reads (the customer find's above all) from statistics it would
            // otherwise gather only a while after the copy: all five schemas at once.
            m_targets.front()->exec(QStringLiteral("ANALYZE"));
    } catch (const DatabaseError &e) {
        removeTarget();
        result.counts.clear();
        result.message = e.message() + QLatin1Char('\n') +
                         u("Η αντιγραφή διακόπηκε και ό,τι είχε γραφτεί στον προορισμό (%1) αφαιρέθηκε· η πηγή δεν "
                           "άλλαξε.")
                             .arg(m_to.describe());
        return result;
    }
    for (const auto &c : m_targets)
        c->close();
    result.ok = true;
    result.message = u("Αντιγράφηκαν %1 γραμμές από %2 σε %3· η πηγή δεν άλλαξε.")
                         .arg(m_total)
                         .arg(m_from.describe(), m_to.describe());
    return result;
}

}  // namespace

StoreCopyResult CopyStore(const StoreLocation &from, const StoreLocation &to,
                          const std::function<void(const QString &line, int percent)> &progress)
{
    Copier copier(from, to, progress);
    return copier.run();
}

}  // namespace delvo
