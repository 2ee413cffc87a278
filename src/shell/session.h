#pragma once
// One run of the program after the login: the open databases, the logged-in user and the
// customer-database operations the main window calls (save, discard, counter, maintenance).

#include <QObject>

#include "programming/rows.h"

namespace delvo {

enum class MaintenanceMode { User, StartUp };

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr) : QObject(parent) {}

    // The logged-in user's Access row and whether it is the administrator (ACCESS_ID 1).
    Row currentUser() const { return m_user; }
    bool isAdministrator() const { return m_administrator; }
    void setCurrentUser(const Row &user, bool administrator)
    {
        m_user = user;
        m_administrator = administrator;
    }

    // Customer database.
    virtual int customerCount() const { return 0; }
    virtual int customerPosition() const { return 0; }  // 1-based, 0 when none
    virtual bool customerTransactionActive() const { return false; }
    // The Save command: store the current customer row and commit an open transaction.
    virtual void saveCustomerChanges() {}
    virtual void discardCustomerChanges() {}
    // ShowCustomerCounter: emits customerCounterChanged (position, count); with no customer left
    // it empties the customer database first.
    virtual void ShowCustomerCounter() { Q_EMIT customerCounterChanged(0, 0); }

    // Database maintenance on the customer database.
    virtual bool compactCustomerDatabase(MaintenanceMode) { return false; }
    virtual bool repairCustomerDatabase(MaintenanceMode) { return false; }

Q_SIGNALS:
    void customerCounterChanged(int position, int count);
    // The current customer changed (another row, or the same row reopened).
    void currentCustomerChanged();

private:
    Row m_user;
    bool m_administrator = true;
};

}  // namespace delvo
