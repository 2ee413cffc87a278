#pragma once
// Several workstations on one database server share the customers. One of them at a time edits or
// programs a customer: it holds the customer. The hold is a session-level advisory lock of the
// server, so it ends when the workstation leaves the customer, closes, or dies (the server drops
// a lost session's locks); a row of CustomerHolds names the user and the workstation for the
// others' message, and is only ever read beside the lock, never trusted alone.
//
// The holds have a server session of their own, which also listens for the changes the other
// workstations commit: triggers on Customers and on every per-customer table send the customer's
// ID and the writing session's process number on one channel, once per customer and transaction.
// The embedded files need none of this: one program holds the data folder.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/database/store_settings.h"

class QSqlDatabase;

namespace delvo {

class Connection;

struct HoldOwner {
    QString user;
    QString station;
};

// "Ο πελάτης είναι ανοιχτός από τον χρήστη Χ στον σταθμό Υ"
QString HeldElsewhereText(const HoldOwner &owner);
// The name this workstation goes by in the holds: the computer's host name.
QString WorkstationName();
// The operating system's account, for whoever has no logged-in user (a command, a job, their
// snapshots).
QString SystemAccountName();

// What the customer schema of the server needs for the holds and the notices, each statement
// safe to run again: the holders' table, the notice function and its trigger on Customers and on
// every per-customer table.
QStringList SharedWorkSql();
// Whether a table is the holders' table: the state of the sessions of the moment, never copied.
bool IsCustomerHoldsTable(const QString &name);

class CustomerHolds : public QObject {
    Q_OBJECT
public:
    // The connection name must be unique in the process.
    CustomerHolds(const QString &connectionName, const StoreSettings &store, const QString &schema,
                  QObject *parent = nullptr);
    ~CustomerHolds() override;

    // Opens the session and starts listening. Throws DatabaseError.
    void open();
    void close();

    // Who this workstation says it is in its holds (the current one is renamed at once).
    void setHolder(const QString &user);
    QString holderUser() const { return m_user; }

    // Takes the hold of `customerId` and lets go the one held before (-1 only lets go). nullopt:
    // this workstation holds it now; otherwise who holds it. A session that fails is reported as
    // a DatabaseError.
    std::optional<HoldOwner> take(int customerId);
    void release();
    int held() const { return m_held; }
    // Who holds `customerId`, when it is another session (nothing is taken).
    std::optional<HoldOwner> heldElsewhere(int customerId);

    // Whether a server process is one of this workstation's own sessions, whose changes are no
    // news to it.
    std::function<bool(int serverSession)> isOwnSession;

Q_SIGNALS:
    // Customers that other workstations changed (inserted, changed, deleted), gathered for a moment
    // so that one save is one notice.
    void customersChanged(const QSet<int> &customerIds);

private:
    std::optional<HoldOwner> ownerOf(int customerId);
    void onNotice(const QString &name, const QVariant &payload);

    std::unique_ptr<Connection> m_session;
    QString m_user;
    QString m_station;
    int m_held = -1;
    bool m_open = false;
    QSet<int> m_pending;
    QTimer m_gather;
};

}  // namespace delvo
