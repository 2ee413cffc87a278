/*
 * Keeps a customer's panel history in two customer-database tables: one row per snapshot in
 * PanelSnapshots, each pointing at a row in PanelImages. record() first flushes any waiting
 * snapshots, then either writes at once or queues the snapshot in m_pending. The queue is retried
 * by a one-second timer and by every listing. write() stores or reuses the image through
 * storedImage(), then inserts the snapshot row. Queued snapshots take negative ids (-1 for the
 * first waiting), which snapshot() and image() resolve against m_pending before querying the
 * database.
 */
#include "core/history/snapshot_store.h"

#include "core/database/customer_hold.h"

#include <QCryptographicHash>
#include <QHostInfo>
#include <QSqlQuery>
#include <QSqlRecord>


#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/schema.h"
#include "core/database/secrets.h"
#include "core/database/table_io.h"

namespace delvo {

namespace {

const QString kSnapshots = QStringLiteral("PanelSnapshots");
const QString kImages = QStringLiteral("PanelImages");
const char kTimeFormat[] = "yyyy-MM-ddTHH:mm:ssZ";

std::function<SnapshotOrigin()> &originProvider()
{
    // Empty until SetSnapshotOrigin is called; CurrentSnapshotOrigin checks for that.
    static std::function<SnapshotOrigin()> provider;
    return provider;
}

// The operating-system account: as the session names it, or else (a service, a timer's jobs run,
// which have no login session) the account the process runs as.
const QString &processVisit()
{
    // Holds the UTC time of the first call, formatted once, and returns the same text for the rest
    // of the process.
    static const QString visit = QDateTime::currentDateTimeUtc().toString(QLatin1String(kTimeFormat));
    return visit;
}

Snapshot snapshotOf(const Row &row)
{
    Snapshot s;
    s.id = row.value(QStringLiteral("SNAPSHOT_ID")).toInt();
    s.customerId = row.value(QStringLiteral("CUSTOMER_ID")).toInt();
    s.takenAt = QDateTime::fromString(row.value(QStringLiteral("TAKEN_AT")).toString(), QLatin1String(kTimeFormat));
    // fromString gives a local time; setTimeSpec keeps the same wall-clock fields and marks them
    // UTC, matching how write() stored them.
    s.takenAt.setTimeSpec(Qt::UTC);
    s.origin = {row.value(QStringLiteral("USER_NAME")).toString(), row.value(QStringLiteral("HOST_NAME")).toString(),
                row.value(QStringLiteral("CONNECTION_WAY")).toString(), row.value(QStringLiteral("VISIT")).toString()};
    s.panelModel = row.value(QStringLiteral("PANEL_MODEL")).toInt();
    s.firmware = row.value(QStringLiteral("FIRMWARE")).toString();
    // Any stored text other than the Write text reads back as Read.
    s.direction = row.value(QStringLiteral("DIRECTION")).toString() == DirectionText(SnapshotDirection::Write)
                      ? SnapshotDirection::Write
                      : SnapshotDirection::Read;
    s.area = row.value(QStringLiteral("AREA")).toString();
    s.part = row.value(QStringLiteral("PART")).toString();
    s.imageId = row.value(QStringLiteral("IMAGE_ID")).toInt();
    s.pinned = row.value(QStringLiteral("PINNED")).toBool();
    return s;
}

}  // namespace

QString DirectionText(SnapshotDirection direction)
{
    return direction == SnapshotDirection::Write ? QStringLiteral("write") : QStringLiteral("read");
}

void SetSnapshotOrigin(const std::function<SnapshotOrigin()> &origin)
{
    originProvider() = origin;
}

SnapshotOrigin CurrentSnapshotOrigin()
{
    // Each empty field is filled separately, so a provider may set only the user and still get the
    // host and visit.
    SnapshotOrigin origin = originProvider() ? originProvider()() : SnapshotOrigin();
    if (origin.user.isEmpty())
        origin.user = SystemAccountName();
    if (origin.host.isEmpty())
        origin.host = QHostInfo::localHostName();
    if (origin.visit.isEmpty())
        origin.visit = processVisit();
    return origin;
}

PanelHistory &PanelHistory::of(DataModule &data)
{
    // One history per data module: it is found as a direct child, or made with the module as its
    // QObject parent.
    if (auto *history = data.findChild<PanelHistory *>(QString(), Qt::FindDirectChildrenOnly))
        return *history;
    return *new PanelHistory(data);
}

PanelHistory::PanelHistory(DataModule &data) : QObject(&data), m_data(data)
{
    m_flushTimer.setInterval(1000);
    connect(&m_flushTimer, &QTimer::timeout, this, &PanelHistory::flush);
}

void PanelHistory::record(Snapshot snapshot, const PanelImage &image, bool secret)
{
    snapshot.takenAt = QDateTime::currentDateTimeUtc();
    // Drops milliseconds so the stored text round-trips: 12:30:05.874 becomes 12:30:05.
    snapshot.takenAt.setTime(QTime(snapshot.takenAt.time().hour(), snapshot.takenAt.time().minute(),
                                   snapshot.takenAt.time().second()));
    // Writing the waiting ones first, and queueing whenever any remain, keeps snapshots in the
    // order they were recorded.
    flush();
    if (!m_pending.isEmpty() || m_data.inTransaction(DatabaseId::Customer)) {
        m_pending.append({snapshot, image, secret});
        m_flushTimer.start();
        return;
    }
    write(snapshot, image, secret);
}

void PanelHistory::flush()
{
    // A failed write keeps the rest waiting for the next end of a transaction.
    while (!m_pending.isEmpty() && !m_data.inTransaction(DatabaseId::Customer)) {
        // Copied and removed only after a successful write, so a write that throws stays first in
        // the queue for the next try.
        const Pending next = m_pending.first();
        try {
            write(next.snapshot, next.image, next.secret);
        } catch (const DatabaseError &) {
            return;
        }
        m_pending.removeFirst();
    }
    if (m_pending.isEmpty())
        m_flushTimer.stop();
}

void PanelHistory::write(const Snapshot &snapshot, const PanelImage &image, bool secret)
{
    Connection &c = m_data.connection(DatabaseId::Customer);
    const SecretCipher &cipher = m_data.cipher();
    // The image insert and the snapshot insert run under one WriteScope, committed only after
    // both; a throw from either skips the commit.
    WriteScope scope(c);
    const int imageId = storedImage(snapshot, image, secret);
    const Row row{{QStringLiteral("TAKEN_AT"), snapshot.takenAt.toString(QLatin1String(kTimeFormat))},
                  {QStringLiteral("USER_NAME"), snapshot.origin.user},
                  {QStringLiteral("HOST_NAME"), snapshot.origin.host},
                  {QStringLiteral("CONNECTION_WAY"), snapshot.origin.way},
                  {QStringLiteral("VISIT"), snapshot.origin.visit},
                  {QStringLiteral("PANEL_MODEL"), snapshot.panelModel},
                  {QStringLiteral("FIRMWARE"), snapshot.firmware},
                  {QStringLiteral("DIRECTION"), DirectionText(snapshot.direction)},
                  {QStringLiteral("AREA"), snapshot.area},
                  {QStringLiteral("PART"), snapshot.part},
                  {QStringLiteral("IMAGE_ID"), imageId},
                  {QStringLiteral("PINNED"), false}};
    InsertRows(c, TableNamed(kSnapshots), snapshot.customerId, {row}, cipher);
    scope.commit();
}

// The image's key in PanelImages, stored now unless the customer has it for the area already.
int PanelHistory::storedImage(const Snapshot &snapshot, const PanelImage &image, bool secret)
{
    Connection &c = m_data.connection(DatabaseId::Customer);
    const QString text = image.toText();
    // A hash of a secret image would let its few digits be guessed: those are found by content.
    const QString hash =
        secret ? QStringLiteral("enciphered") : QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha256).toHex());
    // Candidates must match area, hash and byte count. Every secret image shares the same hash
    // text, so for those this only narrows by area and size.
    QSqlQuery found = c.exec(QStringLiteral("SELECT * FROM \"PanelImages\" WHERE \"CUSTOMER_ID\" = ? AND \"AREA\" = ? "
                                            "AND \"CONTENT_HASH\" = ? AND \"IMAGE_BYTES\" = ? ORDER BY \"IMAGE_ID\""),
                             {snapshot.customerId, snapshot.area, hash, image.byteCount()});
    const Table &table = TableNamed(kImages);
    while (found.next()) {
        const int id = found.value(table.keyColumn()).toInt();
        // A plain image is taken on the first hash match; a secret one only when its deciphered
        // text equals this image's text.
        if (!secret)
            return id;
        const Row row = RecordToRow(table, found.record(), m_data.cipher());
        if (row.value(QStringLiteral("SECRET_IMAGE")).toString() == text)
            return id;
    }
    Row row{{QStringLiteral("AREA"), snapshot.area},
            {QStringLiteral("CONTENT_HASH"), hash},
            {QStringLiteral("IMAGE_BYTES"), image.byteCount()}};
    // The text goes to exactly one of the two columns; image() reads it back from whichever is not
    // empty.
    row.insert(secret ? QStringLiteral("SECRET_IMAGE") : QStringLiteral("IMAGE"), text);
    // InsertRows yields the new keys; an empty result becomes -1 and is thrown as a failure.
    const int id = InsertRows(c, table, snapshot.customerId, {row}, m_data.cipher()).value(0, -1);
    if (id < 0)
        throw DatabaseError(QStringLiteral("Η εικόνα του στιγμιότυπου δεν γράφτηκε."));
    return id;
}

QList<Snapshot> PanelHistory::snapshots(int customerId, const QString &area)
{
    // Flushing first lets snapshots that no longer need to wait appear with their real ids, not
    // negative ones.
    flush();
    QList<Snapshot> list;
    for (const Row &row : SelectRows(m_data.connection(DatabaseId::Customer), TableNamed(kSnapshots), customerId,
                                     m_data.cipher()))
        if (area.isEmpty() || row.value(QStringLiteral("AREA")).toString() == area)
            list << snapshotOf(row);
    for (int i = 0; i < m_pending.size(); ++i) {
        Snapshot s = m_pending.at(i).snapshot;
        // A queue position i maps to id -(i+1): the third waiting snapshot is listed as -3.
        s.id = -(i + 1);
        if (s.customerId == customerId && (area.isEmpty() || s.area == area))
            list << s;
    }
    return list;
}

std::optional<int> PanelHistory::lastPanelModel(int customerId)
{
    const QList<Snapshot> all = snapshots(customerId);
    if (all.isEmpty())
        return std::nullopt;
    // The last listed snapshot: a waiting one when any exist for the customer.
    return all.constLast().panelModel;
}

std::optional<Snapshot> PanelHistory::snapshot(int snapshotId)
{
    if (snapshotId < 0) {
        if (-snapshotId > m_pending.size())
            return std::nullopt;
        // Reverses the numbering used in snapshots(): id -3 reads m_pending index 2.
        Snapshot s = m_pending.at(-snapshotId - 1).snapshot;
        s.id = snapshotId;
        return s;
    }
    const Table &table = TableNamed(kSnapshots);
    QSqlQuery q = m_data.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT * FROM \"PanelSnapshots\" WHERE \"SNAPSHOT_ID\" = ?"), {snapshotId});
    if (!q.next())
        return std::nullopt;
    return snapshotOf(RecordToRow(table, q.record(), m_data.cipher()));
}

PanelImage PanelHistory::image(const Snapshot &snapshot)
{
    // A negative id outside the queue falls through to the database query, which then throws.
    if (snapshot.id < 0 && -snapshot.id <= m_pending.size())
        return m_pending.at(-snapshot.id - 1).image;
    const Table &table = TableNamed(kImages);
    QSqlQuery q = m_data.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT * FROM \"PanelImages\" WHERE \"IMAGE_ID\" = ? AND \"CUSTOMER_ID\" = ?"),
                            {snapshot.imageId, snapshot.customerId});
    if (!q.next())
        throw DatabaseError(QStringLiteral("Η εικόνα του στιγμιότυπου %1 λείπει από τη βάση δεδομένων.").arg(snapshot.id));
    const Row row = RecordToRow(table, q.record(), m_data.cipher());
    const QString secret = row.value(QStringLiteral("SECRET_IMAGE")).toString();
    const std::optional<PanelImage> image =
        PanelImage::fromText(secret.isEmpty() ? row.value(QStringLiteral("IMAGE")).toString() : secret);
    if (!image)
        throw DatabaseError(QStringLiteral("Η εικόνα του στιγμιότυπου %1 δεν διαβάζεται.").arg(snapshot.id));
    return *image;
}

int PanelHistory::imageCount(int customerId)
{
    QSqlQuery q = m_data.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT count(*) FROM \"PanelImages\" WHERE \"CUSTOMER_ID\" = ?"), {customerId});
    // An empty result counts as zero images.
    return q.next() ? q.value(0).toInt() : 0;
}

int PanelHistory::prune(int customerId, int keep)
{
    Connection &c = m_data.connection(DatabaseId::Customer);
    QMap<QString, QList<Snapshot>> byArea;
    for (const Snapshot &s : snapshots(customerId))
        byArea[s.what()].append(s);
    WriteScope scope(c);
    int removed = 0;
    for (const QList<Snapshot> &list : std::as_const(byArea)) {
        // A negative keep counts as 0. With 5 snapshots and keep 2, the first 3 are candidates,
        // and pinned ones among them are skipped.
        for (int i = 0; i < list.size() - qMax(0, keep); ++i) {
            if (list.at(i).pinned)
                continue;
            c.exec(QStringLiteral("DELETE FROM \"PanelSnapshots\" WHERE \"SNAPSHOT_ID\" = ?"), {list.at(i).id});
            ++removed;
        }
    }
    // Deletes the customer's images no remaining snapshot row refers to, in the same scope as the
    // deletions above.
    c.exec(QStringLiteral("DELETE FROM \"PanelImages\" WHERE \"CUSTOMER_ID\" = ? AND \"IMAGE_ID\" NOT IN "
                          "(SELECT \"IMAGE_ID\" FROM \"PanelSnapshots\" WHERE \"CUSTOMER_ID\" = ?)"),
           {customerId, customerId});
    scope.commit();
    return removed;
}

void PanelHistory::setPinned(int snapshotId, bool pinned)
{
    Connection &c = m_data.connection(DatabaseId::Customer);
    WriteScope scope(c);
    // Stored as 1 or 0. An id that matches no row changes nothing.
    c.exec(QStringLiteral("UPDATE \"PanelSnapshots\" SET \"PINNED\" = ? WHERE \"SNAPSHOT_ID\" = ?"), {pinned ? 1 : 0, snapshotId});
    scope.commit();
}

}  // namespace delvo
