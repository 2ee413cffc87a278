/*
 * Keeps each customer's scheduled-job state in PanelJobState and the events read from the panel in
 * PanelEvents. A run calls MarkAttemptStarted before its jobs and RecordJobOutcome after them.
 * Together they set the attempt time, the running flag, the failure streak and the last result.
 * ReadJobState, ReadJobStates and JobStateText read that state back. StorePanelEvents appends only
 * events not already stored, numbering repeats of the same event within one read so that real
 * duplicates survive.
 */
#include "core/jobs/job_state.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include "core/base/text.h"
#include "core/database/connection.h"
#include "core/monitoring/event_log.h"

namespace delvo {

namespace {

// stateOf reads these by position, so the order here must match its indexes 0 to 9.
const QString kStateColumns = QStringLiteral(
    "\"CUSTOMER_ID\", \"LAST_ATTEMPT\", \"LAST_SUCCESS\", \"FAILURES_IN_ROW\", \"LAST_ERROR\", \"RUNNING\", "
    "\"LAST_RESULT\", \"LAST_JOBS\", \"DIFFERS_FROM_RECORD\", \"LAST_STATUS\"");

QString stamp(const QDateTime &when)
{
    // Stored as ISO text in UTC, so rows sort and compare the same on every workstation.
    return when.toUTC().toString(Qt::ISODate);
}

QDateTime fromStamp(const QVariant &value)
{
    QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODate);
    when.setTimeSpec(Qt::UTC);
    return when;
}

JobState stateOf(const QSqlQuery &q)
{
    JobState s;
    s.customerId = q.value(0).toInt();
    s.lastAttempt = fromStamp(q.value(1));
    s.lastSuccess = fromStamp(q.value(2));
    s.failuresInRow = q.value(3).toInt();
    s.lastError = q.value(4).toString();
    s.running = q.value(5).toBool();
    s.lastResult = q.value(6).toString();
    // An empty or missing list reads back as no jobs, not as one empty name.
    s.lastJobs = q.value(7).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    s.differsFromRecord = q.value(8).toBool();
    s.lastStatus = q.value(9).toString();
    return s;
}

QString localText(const QDateTime &when)
{
    // An invalid time, from a null or unparsable column, shows a fixed text instead of a date.
    return when.isValid() ? QLocale().toString(when.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")) : u("ποτέ");
}

}  // namespace

QString JobResultName(JobResult result)
{
    switch (result) {
    case JobResult::Done:
        return QStringLiteral("done");
    case JobResult::Failed:
        return QStringLiteral("failed");
    case JobResult::Skipped:
        return QStringLiteral("skipped");
    }
    // Reached only for a value outside the three listed; returns an empty name.
    return {};
}

QStringList JobState::describe() const
{
    // The attempt line carries a suffix while RUNNING is still set, that is, when no outcome
    // followed the last start.
    QStringList lines{u("Τελευταία προσπάθεια: %1").arg(localText(lastAttempt)) +
                          (running ? u(" (δεν ολοκληρώθηκε)") : QString()),
                      u("Τελευταία επιτυχία: %1").arg(localText(lastSuccess)),
                      u("Αποτυχίες στη σειρά: %1").arg(failuresInRow)};
    if (!lastError.isEmpty())
        lines << u("Τελευταίο σφάλμα: %1").arg(lastError);
    if (differsFromRecord)
        lines << u("Ο πίνακας διαφέρει από την καρτέλα του πελάτη.");
    return lines;
}

std::optional<JobState> ReadJobState(Connection &customers, int customerId)
{
    // Should a customer have several rows, the one with the lowest JOB_STATE_ID is used.
    QSqlQuery q = customers.exec(
        QStringLiteral("SELECT %1 FROM \"PanelJobState\" WHERE \"CUSTOMER_ID\" = ? ORDER BY \"JOB_STATE_ID\"").arg(kStateColumns),
        {customerId});
    if (!q.next())
        return std::nullopt;
    return stateOf(q);
}

QStringList JobStateText(Connection &customers, int customerId)
{
    const std::optional<JobState> state = ReadJobState(customers, customerId);
    return state ? state->describe() : QStringList{u("Δεν έχουν εκτελεστεί ακόμη εργασίες για τον πίνακα.")};
}

QList<JobState> ReadJobStates(Connection &customers)
{
    QList<JobState> states;
    QSqlQuery q = customers.exec(
        QStringLiteral("SELECT %1 FROM \"PanelJobState\" ORDER BY \"CUSTOMER_ID\"").arg(kStateColumns));
    while (q.next())
        states << stateOf(q);
    return states;
}

void MarkAttemptStarted(Connection &customers, int customerId, const QStringList &jobs, const QDateTime &now)
{
    WriteScope scope(customers);
    QSqlQuery q = customers.exec(QStringLiteral("UPDATE \"PanelJobState\" SET \"LAST_ATTEMPT\" = ?, \"RUNNING\" = 1, "
                                                "\"LAST_JOBS\" = ? WHERE \"CUSTOMER_ID\" = ?"),
                                 {stamp(now), jobs.join(QLatin1Char(',')), customerId});
    // No row was updated, so this is the customer's first attempt: a row is inserted with the
    // failure streak at zero.
    if (q.numRowsAffected() == 0)
        customers.exec(QStringLiteral("INSERT INTO \"PanelJobState\" (\"CUSTOMER_ID\", \"LAST_ATTEMPT\", \"RUNNING\", "
                                      "\"LAST_JOBS\", \"FAILURES_IN_ROW\") VALUES (?, ?, 1, ?, 0)"),
                       {customerId, stamp(now), jobs.join(QLatin1Char(','))});
    scope.commit();
}

void RecordJobOutcome(Connection &customers, int customerId, const JobOutcome &outcome, const QDateTime &now)
{
    WriteScope scope(customers);
    // Makes sure a row exists, so the updates below have a target even when no attempt was marked
    // first.
    if (!ReadJobState(customers, customerId))
        customers.exec(QStringLiteral("INSERT INTO \"PanelJobState\" (\"CUSTOMER_ID\", \"FAILURES_IN_ROW\", \"RUNNING\") "
                                      "VALUES (?, 0, 0)"),
                       {customerId});
    const QString result = JobResultName(outcome.result);
    switch (outcome.result) {
    case JobResult::Done:
        // A success clears the error text and the failure streak.
        customers.exec(QStringLiteral("UPDATE \"PanelJobState\" SET \"RUNNING\" = 0, \"LAST_RESULT\" = ?, "
                                      "\"LAST_SUCCESS\" = ?, \"FAILURES_IN_ROW\" = 0, \"LAST_ERROR\" = '' "
                                      "WHERE \"CUSTOMER_ID\" = ?"),
                       {result, stamp(now), customerId});
        break;
    case JobResult::Failed:
        // A failure adds one to the streak and keeps the last success time: after three failures
        // in a row the count reads 3.
        customers.exec(QStringLiteral("UPDATE \"PanelJobState\" SET \"RUNNING\" = 0, \"LAST_RESULT\" = ?, "
                                      "\"FAILURES_IN_ROW\" = \"FAILURES_IN_ROW\" + 1, \"LAST_ERROR\" = ? "
                                      "WHERE \"CUSTOMER_ID\" = ?"),
                       {result, outcome.error, customerId});
        break;
    case JobResult::Skipped:
        // A skip changes neither the streak nor the last success time.
        customers.exec(QStringLiteral("UPDATE \"PanelJobState\" SET \"RUNNING\" = 0, \"LAST_RESULT\" = ?, "
                                      "\"LAST_ERROR\" = ? WHERE \"CUSTOMER_ID\" = ?"),
                       {result, outcome.error, customerId});
        break;
    }
    // The differs flag is only replaced when a backup ran, so other runs keep the last known
    // value.
    if (outcome.backupDone)
        customers.exec(QStringLiteral("UPDATE \"PanelJobState\" SET \"DIFFERS_FROM_RECORD\" = ? WHERE \"CUSTOMER_ID\" = ?"),
                       {outcome.differsFromRecord, customerId});
    // An empty status leaves the previous one in place.
    if (!outcome.status.isEmpty())
        customers.exec(QStringLiteral("UPDATE \"PanelJobState\" SET \"LAST_STATUS\" = ? WHERE \"CUSTOMER_ID\" = ?"),
                       {outcome.status, customerId});
    scope.commit();
}

int StorePanelEvents(Connection &customers, int customerId, const Rows &events, const QDateTime &readAt)
{
    WriteScope scope(customers);
    QHash<QString, int> seen;  // equal events of this read so far, from the oldest
    int stored = 0;
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        const QVariantList key{it->value(EventColumn::Date).toString(), it->value(EventColumn::Time).toString(),
                               it->value(EventColumn::Description).toString(), it->value(EventColumn::Source).toString()};
        // Fields are joined with a control character, so "ab"+"c" and "a"+"bc" give different
        // keys. The count gives this event's occurrence within the read, from 1.
        const int occurrence =
            ++seen[key.at(0).toString() + QChar(0x1F) + key.at(1).toString() + QChar(0x1F) + key.at(2).toString() +
                   QChar(0x1F) + key.at(3).toString()];
        // IS NOT DISTINCT FROM treats two NULLs as equal, so events with missing fields still
        // match their stored copy.
        QSqlQuery q = customers.exec(QStringLiteral("SELECT 1 FROM \"PanelEvents\" WHERE \"CUSTOMER_ID\" = ? AND "
                                                    "\"EVENT_DATE\" IS NOT DISTINCT FROM ? AND \"EVENT_TIME\" IS NOT DISTINCT FROM ? "
                                                    "AND \"DESCRIPTION\" IS NOT DISTINCT FROM ? "
                                                    "AND \"SOURCE\" IS NOT DISTINCT FROM ? AND \"OCCURRENCE\" = ?"),
                                     QVariantList{customerId} + key + QVariantList{occurrence});
        // Example: a read holding two identical events gives occurrences 1 and 2. A later read
        // holding three of them skips 1 and 2 and stores only 3.
        if (q.next())
            continue;
        customers.exec(QStringLiteral("INSERT INTO \"PanelEvents\" (\"CUSTOMER_ID\", \"EVENT_DATE\", \"EVENT_TIME\", "
                                      "\"DESCRIPTION\", \"SOURCE\", \"OCCURRENCE\", \"READ_AT\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList{customerId} + key + QVariantList{occurrence, stamp(readAt)});
        ++stored;
    }
    scope.commit();
    // The count of newly inserted events, 0 when every event was already stored.
    return stored;
}

Rows ReadPanelEvents(Connection &customers, int customerId)
{
    Rows rows;
    QSqlQuery q = customers.exec(QStringLiteral("SELECT \"EVENT_DATE\", \"EVENT_TIME\", \"DESCRIPTION\", \"SOURCE\", "
                                                "\"OCCURRENCE\", \"READ_AT\" FROM \"PanelEvents\" WHERE \"CUSTOMER_ID\" = ? "
                                                "ORDER BY \"PANEL_EVENT_ID\""),
                                 {customerId});
    while (q.next()) {
        Row row;
        int i = 0;
        // The names follow the SELECT's column order, so index i always pairs the right value with
        // its name.
        for (const char *name : {"EVENT_DATE", "EVENT_TIME", "DESCRIPTION", "SOURCE", "OCCURRENCE", "READ_AT"})
            row.insert(QString::fromLatin1(name), q.value(i++));
        rows << row;
    }
    return rows;
}

}  // namespace delvo
