/*
 * Ties the data module, the customer records and an optional panel link together for one logged-in
 * run. The constructor forwards the records' counter signal and installs confirmLeavingConnection
 * as the records' mayChangeCustomer hook. Any change of customer therefore first asks the person
 * whenever a panel link is connected. setPanelLink supplies the link and the call that ends it.
 * The maintenance commands refresh the customer counter after they run, whatever their result.
 */
#include "core/session/session.h"

#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"

namespace delvo {

Session::Session(DataModule &data, QObject *parent) : QObject(parent), m_data(data), m_customers(data)
{
    connect(&m_customers, &CustomerRecords::counterChanged, this, &Session::customerCounterChanged);
    // m_customers is a member of this Session, so the captured this outlives every call of the
    // hook.
    m_customers.mayChangeCustomer = [this] { return confirmLeavingConnection(); };
}

void Session::setPanelLink(PanelLink *link, std::function<void()> disconnect)
{
    m_link = link;
    m_disconnect = std::move(disconnect);
}

int Session::customerOnLine() const
{
    // Returns -1 both without a link and with a link that is not connected.
    if (!m_link || !m_link->LinkConnected)
        return -1;
    // A negative panel customerId means the connection named no customer, and the current record's
    // id is returned instead.
    return m_link->panel.customerId >= 0 ? m_link->panel.customerId : m_customers.currentId();
}

QString Session::currentCustomerLabel()
{
    if (m_customers.count() == 0)
        return QString();
    Row record;
    // Only these four columns are copied into the row given to CustomerLabel.
    for (const char *column : {"CUST_ID", "LASTNAME", "FIRSTNAME", "CODE"})
        record.insert(QLatin1String(column), m_customers.field(QLatin1String(column)));
    return CustomerLabel(record);
}

bool Session::confirmLeavingConnection()
{
    const int onLine = customerOnLine();
    // Off line nothing is at stake, so the customer may change without asking.
    if (onLine < 0)
        return true;
    const QString name = CustomerName(m_customers.recordOf(onLine));
    const Answer answer = Front::instance().ask(
        u("Σύνδεση με πίνακα"),
        u("Είστε συνδεδεμένοι με τον πίνακα του πελάτη ") + name + u(". Αποσύνδεση και αλλαγή πελάτη;"),
        Buttons::YesNo, MessageIcon::Warning);
    // Any answer but Yes keeps both the connection and the current customer.
    if (answer != Answer::Yes)
        return false;
    // Without a disconnect call the link stays up, and the check below refuses the change.
    if (m_disconnect)
        m_disconnect();
    // A connection that did not end keeps its customer.
    return !m_link->LinkConnected;
}

void Session::setCurrentUser(const Row &user, bool administrator)
{
    m_user = user;
    m_administrator = administrator;
    // On a server the other workstations see this user's name on the customer held here.
    m_data.setHolderUser(user.value(QStringLiteral("USERNAME")).toString());
}

bool Session::compactCustomerDatabase(MaintenanceMode mode)
{
    const bool ok = RunCompactCommand(m_data, mode);
    // Refreshed even when the command failed, since the database may still have changed.
    m_customers.ShowCustomerCounter();
    return ok;
}

bool Session::repairCustomerDatabase(MaintenanceMode mode)
{
    const bool ok = RunRepairCommand(m_data, mode);
    m_customers.ShowCustomerCounter();
    return ok;
}

}  // namespace delvo
