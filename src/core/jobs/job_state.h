#pragma once
// What the unattended jobs last did with each customer's panel (table PanelJobState of the
// customer database, one row per customer, deleted with the customer), and the events they
// collected from the panels (table PanelEvents), each event kept once however often it is read.
//
// A panel's attempt is marked as started before its jobs begin and closed when they end; a run
// that is killed in between leaves a state that says its attempt did not finish.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/rows.h"

namespace delvo {

class Connection;

// How a panel's jobs ended.
enum class JobResult { Done, Failed, Skipped };
QString JobResultName(JobResult result);  // "done", "failed", "skipped"

struct JobState {
    int customerId = -1;
    QDateTime lastAttempt;  // UTC; invalid before the first
    QDateTime lastSuccess;  // UTC; invalid before the first
    int failuresInRow = 0;
    QString lastError;      // empty after a success
    bool running = false;   // an attempt started and has not been closed (still running, or killed)
    QString lastResult;     // JobResultName of the last closed attempt, or empty
    QStringList lastJobs;   // the jobs of the last attempt
    bool differsFromRecord = false;  // the last backup found the panel different from the record
    QString lastStatus;     // the status summary of the last status job

    // The state in words, one line each, as the customer page shows it.
    QStringList describe() const;
};

// The customer's state; none before its first attempt. Throws DatabaseError.
std::optional<JobState> ReadJobState(Connection &customers, int customerId);
// The customer's state in words as the customer page shows it: JobState::describe, or a line
// saying no job has run yet. Throws DatabaseError.
QStringList JobStateText(Connection &customers, int customerId);
// Every customer's state, by customer ID. Throws DatabaseError.
QList<JobState> ReadJobStates(Connection &customers);

// Before a panel's jobs begin: its attempt starts now (the row is made on the first). Committed
// at once. Throws DatabaseError.
void MarkAttemptStarted(Connection &customers, int customerId, const QStringList &jobs, const QDateTime &now);

struct JobOutcome {
    JobResult result = JobResult::Failed;
    QString error;              // why it failed or was skipped
    bool differsFromRecord = false;
    bool backupDone = false;    // a backup compared the panel with the record (differs is then current)
    QString status;             // the status summary, when the status job ran
};

// Closes the attempt: a success clears the failures and the error and sets the last success; a
// failure counts one more in a row. A skipped panel keeps its counts and only says why. Committed
// at once. Throws DatabaseError.
void RecordJobOutcome(Connection &customers, int customerId, const JobOutcome &outcome, const QDateTime &now);

// Stores the events of one read of the panel (newest first, as read: rows of the Event table's
// columns) for the customer; those already kept are not stored again. One transaction. Returns
// how many were new. Throws DatabaseError.
int StorePanelEvents(Connection &customers, int customerId, const Rows &events, const QDateTime &readAt);
// The customer's kept events, oldest first (EVENT_DATE, EVENT_TIME, DESCRIPTION, SOURCE,
// OCCURRENCE, READ_AT). Throws DatabaseError.
Rows ReadPanelEvents(Connection &customers, int customerId);

}  // namespace delvo
