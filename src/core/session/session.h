#pragma once
// One run of the program after the login: the open databases, the logged-in user and the
// customer records that every page follows.

#include <QObject>

#include <functional>

#include "core/database/customer_records.h"
#include "core/database/maintenance.h"
#include "core/base/rows.h"

namespace delvo {

class DataModule;
class PanelLink;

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
    // The program's panel link and how its connection is ended. While the link is up, another
    // customer is not made current, added or deleted before the person agrees to end the
    // connection (which then ends first): the panel on the line is the connection's customer's.
    void setPanelLink(PanelLink *link, std::function<void()> disconnect);
    // The customer whose panel is on the line (the connection's, else the current one); -1 off line.
    int customerOnLine() const;
    // The current customer as the title and status bars name it (empty without customers).
    QString currentCustomerLabel();

    bool compactCustomerDatabase(MaintenanceMode mode);
    bool repairCustomerDatabase(MaintenanceMode mode);

Q_SIGNALS:
    void customerCounterChanged(int position, int count);

private:
    bool confirmLeavingConnection();

    DataModule &m_data;
    PanelLink *m_link = nullptr;
    std::function<void()> m_disconnect;
    CustomerRecords m_customers;
    Row m_user;
    bool m_administrator = false;
};

}  // namespace delvo
