/*
 * Keeps the customer holds and listens for other workstations' changes through one server
 * Connection of its own. take() and release() pair a session-level advisory lock with a row in the
 * holders' table, and ownerOf() trusts that row only while its session holds the matching lock.
 * open() subscribes the driver to the notice channel. onNotice() collects customer IDs, and a
 * single-shot timer emits them as one customersChanged. SharedWorkSql creates the table, function
 * and triggers these queries rely on.
 */
#include "core/database/customer_hold.h"

#include <QDateTime>
#include <QHostInfo>
#include <QSqlDriver>
#include <QSqlQuery>

#include <pwd.h>
#include <unistd.h>

#include "core/base/text.h"
#include "core/database/connection.h"
#include "core/database/schema.h"
#include "core/database/secrets.h"

namespace delvo {

namespace {

// The advisory locks of the holds: this number and the customer's ID (the server's two-number
// lock space, apart from any lock another program on the same database may take).
constexpr int kHoldLockClass = 0x44564c48;  // "DVLH"
// This must match both the channel pg_notify uses in SharedWorkSql and the one open() subscribes
// to.
const char kNoticeChannel[] = "delvolite_customers";
const char kHoldersTable[] = "CustomerHolds";

QString noticeFunction()
{
    return QStringLiteral("delvo_customer_changed");
}

}  // namespace

QString HeldElsewhereText(const HoldOwner &owner)
{
    return u("Ο πελάτης είναι ανοιχτός από τον χρήστη %1 στον σταθμό %2").arg(owner.user, owner.station);
}

QString WorkstationName()
{
    const QString host = QHostInfo::localHostName();
    return host.isEmpty() ? QStringLiteral("?") : host;
}

QString SystemAccountName()
{
    // Tried in this order; the first non-empty value wins.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"})
        if (const QString user = qEnvironmentVariable(name); !user.isEmpty())
            return user;
    // A timer's or a service's process has none of these: the account it runs as.
    if (const passwd *account = ::getpwuid(::geteuid()); account && account->pw_name && *account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
    return QStringLiteral("?");
}

QStringList SharedWorkSql()
{
    QStringList sql;
    // The primary key allows at most one holder row per customer. SESSION_PID lets ownerOf join
    // the row to the server's lock list.
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"CUSTOMER_ID\" INTEGER PRIMARY KEY, "
                          "\"USER_NAME\" TEXT NOT NULL, \"STATION\" TEXT NOT NULL, \"SESSION_PID\" INTEGER NOT NULL, "
                          "\"SINCE\" TIMESTAMP WITH TIME ZONE NOT NULL DEFAULT now())")
               .arg(QuoteName(QString::fromLatin1(kHoldersTable)));
    // One notice per customer and transaction: the server delivers equal notices of one
    // transaction once, at its commit, and none for a transaction rolled back.
    sql << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ "
                          "DECLARE id integer; "
                          "BEGIN "
                          "IF TG_TABLE_NAME = 'Customers' THEN "
                          "id := CASE WHEN TG_OP = 'DELETE' THEN OLD.\"CUST_ID\" ELSE NEW.\"CUST_ID\" END; "
                          "ELSE "
                          "id := CASE WHEN TG_OP = 'DELETE' THEN OLD.\"CUSTOMER_ID\" ELSE NEW.\"CUSTOMER_ID\" END; "
                          "END IF; "
                          "PERFORM pg_notify('%2', id::text || ':' || pg_backend_pid()::text); "
                          "RETURN NULL; "
                          "END $f$")
               .arg(noticeFunction(), QString::fromLatin1(kNoticeChannel));
    for (const Table &table : AllTables()) {
        // Only tables of the customer database get a trigger, and only per-customer tables or
        // Customers itself. CREATE OR REPLACE keeps the statement rerunnable.
        if (table.database != DatabaseId::Customer || (!table.perCustomer && table.name != QLatin1String("Customers")))
            continue;
        sql << QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON %2 "
                              "FOR EACH ROW EXECUTE FUNCTION %3()")
                   .arg(QuoteName(QStringLiteral("Notice_") + table.name), QuoteName(table.name), noticeFunction());
    }
    return sql;
}

bool IsCustomerHoldsTable(const QString &name)
{
    return name.compare(QLatin1String(kHoldersTable), Qt::CaseInsensitive) == 0;
}

CustomerHolds::CustomerHolds(const QString &connectionName, const StoreSettings &store, const QString &schema,
                             QObject *parent)
    : QObject(parent),
      m_session(std::make_unique<Connection>(connectionName, store, schema)),
      m_user(SystemAccountName()),
      m_station(WorkstationName())
{
    // A save writes many rows: their notices arrive together and are answered once.
    m_gather.setSingleShot(true);
    // Every notice within 150 ms of the first one goes into the same customersChanged.
    m_gather.setInterval(150);
    connect(&m_gather, &QTimer::timeout, this, [this] {
        // Emptying the pending set here makes notices that arrive after this point start a new
        // batch.
        const QSet<int> ids = std::exchange(m_pending, {});
        if (!ids.isEmpty())
            Q_EMIT customersChanged(ids);
    });
}

CustomerHolds::~CustomerHolds()
{
    close();
}

void CustomerHolds::open()
{
    if (m_open)
        return;
    m_session->open();
    // This is set before subscribing, so if subscribing throws, close() still disconnects and
    // closes the session.
    m_open = true;
    QSqlDriver *driver = m_session->database().driver();
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
                onNotice(name, payload);
            });
    if (!driver->subscribeToNotification(QString::fromLatin1(kNoticeChannel)))
        throw DatabaseError(u("Ο σταθμός δεν μπορεί να παρακολουθεί τις αλλαγές των άλλων σταθμών στη βάση %1.")
                                .arg(m_session->location()));
}

void CustomerHolds::close()
{
    if (!m_open)
        return;
    try {
        release();
    } catch (const DatabaseError &) {
        // The session ends below, and its locks with it.
    }
    // Disconnecting before the session closes means no notice reaches onNotice afterwards.
    m_session->database().driver()->disconnect(this);
    m_session->close();
    m_open = false;
}

void CustomerHolds::setHolder(const QString &user)
{
    m_user = user.isEmpty() ? SystemAccountName() : user;
    if (!m_open || m_held < 0)
        return;
    // Matching on this session's process number renames only a row this session owns.
    m_session->exec(QStringLiteral("UPDATE %1 SET \"USER_NAME\" = ? WHERE \"CUSTOMER_ID\" = ? AND \"SESSION_PID\" = "
                                   "pg_backend_pid()")
                        .arg(QuoteName(QString::fromLatin1(kHoldersTable))),
                    {m_user, m_held});
}

std::optional<HoldOwner> CustomerHolds::take(int customerId)
{
    // Taking the customer already held does nothing. The server's session advisory locks stack, so
    // locking again would take two unlocks to free.
    if (!m_open || customerId == m_held)
        return std::nullopt;
    // The previous hold is let go first, even when the new customer turns out to be held by
    // someone else. With -1, the call ends here.
    release();
    if (customerId < 0)
        return std::nullopt;
    // The try form never waits; it returns false when another session holds the lock.
    QSqlQuery q = m_session->exec(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {kHoldLockClass, customerId});
    if (!q.next() || !q.value(0).toBool())
        return ownerOf(customerId);
    // m_held is set before the row is written, so if the insert throws, a later release() still
    // unlocks.
    m_held = customerId;
    // The holder's row: who and where, for the others. A row a dead session left behind is taken over.
    m_session->exec(QStringLiteral("INSERT INTO %1 (\"CUSTOMER_ID\", \"USER_NAME\", \"STATION\", \"SESSION_PID\") "
                                   "VALUES (?, ?, ?, pg_backend_pid()) ON CONFLICT (\"CUSTOMER_ID\") DO UPDATE SET "
                                   "\"USER_NAME\" = EXCLUDED.\"USER_NAME\", \"STATION\" = EXCLUDED.\"STATION\", "
                                   "\"SESSION_PID\" = EXCLUDED.\"SESSION_PID\", \"SINCE\" = now()")
                        .arg(QuoteName(QString::fromLatin1(kHoldersTable))),
                    {customerId, m_user, m_station});
    return std::nullopt;
}

void CustomerHolds::release()
{
    if (!m_open || m_held < 0)
        return;
    // m_held is already -1 before the statements run, so a failure here never leaves this object
    // claiming the hold.
    const int customerId = std::exchange(m_held, -1);
    m_session->exec(QStringLiteral("DELETE FROM %1 WHERE \"CUSTOMER_ID\" = ? AND \"SESSION_PID\" = pg_backend_pid()")
                        .arg(QuoteName(QString::fromLatin1(kHoldersTable))),
                    {customerId});
    // The row goes first, while the lock is still held, so the next holder never sees this
    // session's row beside its own lock.
    m_session->exec(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {kHoldLockClass, customerId});
}

std::optional<HoldOwner> CustomerHolds::heldElsewhere(int customerId)
{
    if (!m_open || customerId < 0 || customerId == m_held)
        return std::nullopt;
    // The probe takes the lock and, when that succeeds, drops it again at once.
    QSqlQuery q = m_session->exec(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {kHoldLockClass, customerId});
    if (!q.next() || !q.value(0).toBool())
        return ownerOf(customerId);
    m_session->exec(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {kHoldLockClass, customerId});
    return std::nullopt;
}

std::optional<HoldOwner> CustomerHolds::ownerOf(int customerId)
{
    // The lock says that someone holds it; the row says who, when its session is the lock's.
    QSqlQuery q = m_session->exec(
        QStringLiteral("SELECT h.\"USER_NAME\", h.\"STATION\" FROM %1 h JOIN pg_locks l ON l.pid = h.\"SESSION_PID\" "
                       "AND l.locktype = 'advisory' AND l.classid::bigint = ? AND l.objid::bigint = ? "
                       "AND l.objsubid = 2 AND l.granted WHERE h.\"CUSTOMER_ID\" = ?")
            .arg(QuoteName(QString::fromLatin1(kHoldersTable))),
        {kHoldLockClass, customerId, customerId});
    if (q.next())
        return HoldOwner{q.value(0).toString(), q.value(1).toString()};
    // A held lock without a matching row, for example before its holder has written it, is
    // reported as an unknown owner.
    return HoldOwner{u("(άγνωστος)"), u("(άγνωστος)")};
}

void CustomerHolds::onNotice(const QString &name, const QVariant &payload)
{
    if (name != QLatin1String(kNoticeChannel))
        return;
    // The payload is "id:pid", so "42:1234" means customer 42 was written by server process 1234.
    const QStringList parts = payload.toString().split(QLatin1Char(':'));
    bool ok = false;
    const int customerId = parts.value(0).toInt(&ok);
    // A payload whose ID is not a number is dropped. When isOwnSession is unset, every notice is
    // counted.
    if (!ok || (isOwnSession && isOwnSession(parts.value(1).toInt())))
        return;
    m_pending.insert(customerId);
    // Starting only when the timer is idle counts the 150 ms from the first notice of a batch.
    // Later notices do not push it back.
    if (!m_gather.isActive())
        m_gather.start();
}

}  // namespace delvo
