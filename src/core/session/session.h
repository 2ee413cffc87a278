#pragma once
// One run of the program after the login: the open databases, the logged-in user and the
// customer records that every page follows.

#include <QObject>

#include "core/database/customer_records.h"
#include "core/database/maintenance.h"
#include "core/base/rows.h"

namespace delvo {

class DataModule;

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(DataModule &data, QObject *parent = nullptr);

    DataModule &data() const { return m_data; }
    CustomerRecords &customers() { return m_customers; }

    // The logged-in user's Access row and whether it is the administrator (ACCESS_ID 1).
    Row currentUser() const { return m_user; }
    bool isAdministrator() const { return m_administrator; }
    void setCurrentUser(const Row &user, bool administrator);

    // What the main window asks of the customer database.
    int customerCount() const { return m_customers.count(); }
    bool customerTransactionActive() const { return m_customers.transactionActive(); }
    void saveCustomerChanges() { m_customers.save(); }
    void discardCustomerChanges() { m_customers.discard(); }
    void ShowCustomerCounter() { m_customers.ShowCustomerCounter(); }
    bool compactCustomerDatabase(MaintenanceMode mode);
    bool repairCustomerDatabase(MaintenanceMode mode);

Q_SIGNALS:
    void customerCounterChanged(int position, int count);

private:
    DataModule &m_data;
    CustomerRecords m_customers;
    Row m_user;
    bool m_administrator = false;
};

}  // namespace delvo
