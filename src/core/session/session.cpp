#include "core/session/session.h"

#include "core/database/data_module.h"

namespace delvo {

Session::Session(DataModule &data, QObject *parent) : QObject(parent), m_data(data), m_customers(data)
{
    connect(&m_customers, &CustomerRecords::counterChanged, this, &Session::customerCounterChanged);
}

void Session::setCurrentUser(const Row &user, bool administrator)
{
    m_user = user;
    m_administrator = administrator;
}

bool Session::compactCustomerDatabase(MaintenanceMode mode)
{
    const bool ok = RunCompactCommand(m_data, mode);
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
