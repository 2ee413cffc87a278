// The customer side of the data module: the current customer with the per-customer tables that
// follow it, reopening and emptying the tables, new-customer defaults, and a customer's
// programming as plain rows.

#include <QSqlQuery>

#include "core/database/data_module.h"

#include "core/base/text.h"
#include "core/database/table_io.h"
#include "core/database/table_model.h"
#include "core/base/front.h"

namespace delvo {

// Keeps track of the current customer by its position in CUST_ID order (m_currentRow) and its key
// (m_currentId), and makes every page table model follow that customer. Every change of customer
// goes through setCurrentCustomerRow. It reads the list again when that customer was marked stale,
// tries to take this workstation's hold on the customer, and then gives the new key to each page
// model. setCurrentCustomerId first turns a key into its row. ReopenDetailTables closes and
// reopens the models so they read fresh rows, and emptying the database and writing defaults both
// end with it. readCustomerRows and writeCustomerRows move a customer's per-customer tables as
// plain row sets.
int DataModule::customerCount()
{
    QSqlQuery q = connection(DatabaseId::Customer).exec(QStringLiteral("SELECT count(*) FROM \"Customers\""));
    // Returns 0 when the query gives no row, the same as an empty table.
    return q.next() ? q.value(0).toInt() : 0;
}

bool DataModule::setCurrentCustomerRow(int row)
{
    // qMax keeps OFFSET non-negative; a negative row still runs the query, but its result is
    // ignored by the check below. Row 2 selects the third customer in key order.
    QSqlQuery q = connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT \"CUST_ID\" FROM \"Customers\" ORDER BY \"CUST_ID\" LIMIT 1 OFFSET ?"),
                            {qMax(row, 0)});  // no customer before the first
    // A row past the end, such as row 5 with five customers, returns no row, so no customer is
    // current and both fields become -1.
    if (row < 0 || !q.next()) {
        m_currentRow = -1;
        m_currentId = -1;
    } else {
        m_currentRow = row;
        m_currentId = q.value(0).toInt();
    }
    // A customer another workstation changed since the list was read shows what it saved.
    if (m_currentId >= 0 && m_staleCustomers.contains(m_currentId))
        readCustomersAgain();
    // The hold is taken only after m_currentId is set, so it is the new customer that is held or
    // made read only.
    takeCurrentHold();
    // Each page model gets the new key, including -1 when no customer is current.
    for (const Table *t : PageTables())
        if (SchemaTableModel *model = table(t->name))
            model->setCustomer(m_currentId);
    Q_EMIT currentCustomerChanged(m_currentId);
    return m_currentId >= 0;
}

bool DataModule::setCurrentCustomerId(int customerId)
{
    // The first column counts the customers with a smaller key, which is the row in key order; the
    // second says whether the key exists. With keys 3, 7 and 9 and id 7 this gives 1 and 1, so row
    // 1 becomes current.
    QSqlQuery q = connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT count(*), (SELECT count(*) FROM \"Customers\" WHERE \"CUST_ID\" = ?) "
                                           "FROM \"Customers\" WHERE \"CUST_ID\" < ?"),
                            {customerId, customerId});
    // An unknown key leaves the current customer unchanged and returns false.
    if (!q.next() || q.value(1).toInt() == 0)
        return false;
    return setCurrentCustomerRow(q.value(0).toInt());
}

void DataModule::ReopenDetailTables(bool withCustomers)
{
    // The page models are closed before Customers is reopened, so none of them reads while the
    // current customer changes.
    for (const Table *t : PageTables())
        if (SchemaTableModel *model = table(t->name))
            model->closeTable();
    if (withCustomers) {
        if (SchemaTableModel *customers = table(QStringLiteral("Customers"))) {
            customers->closeTable();
            customers->open();
        }
        // Reopening Customers makes the first customer current.
        m_currentRow = customerCount() > 0 ? 0 : -1;
        setCurrentCustomerRow(m_currentRow);
    }
    // setCustomer comes before open, so each model opens on the customer that is current now.
    for (const Table *t : PageTables())
        if (SchemaTableModel *model = table(t->name)) {
            model->setCustomer(m_currentId);
            model->open();
        }
    Q_EMIT tablesReopened();
}

void DataModule::EmptyCustomerDatabase()
{
    // The customer list is closed before its rows are deleted.
    if (SchemaTableModel *customers = table(QStringLiteral("Customers")))
        customers->closeTable();
    Connection &c = connection(DatabaseId::Customer);
    try {
        // All deletions go through one write scope; commit is reached only after every table has
        // been emptied. Tables missing from the file are skipped.
        WriteScope scope(c);
        for (const Table &t : AllTables()) {
            if (t.database != DatabaseId::Customer || !c.hasTable(t.name))
                continue;
            c.exec(QStringLiteral("DELETE FROM %1").arg(QuoteName(t.name)));
            // The key counter is reset, so new rows start numbering again.
            c.resetKeyCounter(t);
        }
        scope.commit();
    } catch (const DatabaseError &e) {
        showError(e.message());
    }
    // Runs even after an error, so the models show whatever rows are left and the first customer,
    // if any, becomes current.
    ReopenDetailTables(true);
}

bool DataModule::CreateCustomerDefaults(int customerId)
{
    const bool ok = WriteCustomerDefaults(connection(DatabaseId::Customer), m_cipher, m_defaults, customerId);
    // false reopens only the page tables, so the customer list and the current customer stay as
    // they were.
    ReopenDetailTables(false);
    return ok;
}

TableSet DataModule::readCustomerRows(int customerId)
{
    Connection &c = connection(DatabaseId::Customer);
    const QStringList present = c.tableNames();
    TableSet set;
    // Only tables present in the file are read, with names compared without regard to case; a
    // missing table is absent from the returned set.
    for (const Table *t : PerCustomerTables())
        if (present.contains(t->name, Qt::CaseInsensitive))
            set.insert(t->name, SelectRows(c, *t, customerId, m_cipher));
    return set;
}

void DataModule::writeCustomerRows(int customerId, const TableSet &tables)
{
    // On a server only the workstation that holds a customer changes its programming.
    std::optional<HoldOwner> elsewhere = customerId == m_currentId && m_holdCurrent ? m_heldElsewhere
                                                                                    : customerHeldElsewhere(customerId);
    if (elsewhere)
        throw DatabaseError(HeldElsewhereText(*elsewhere) + u(". Δεν άλλαξε τίποτα στον πελάτη."));
    if (customerId == m_currentId && currentReadOnly())
        throw DatabaseError(m_readOnlyReason + u(" Δεν άλλαξε τίποτα στον πελάτη."));
    Connection &c = connection(DatabaseId::Customer);
    WriteScope scope(c);
    // Each key must name a per-customer table. An unknown name throws before scope.commit(), so
    // nothing written for earlier tables is committed.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const Table *t = FindTable(it.key());
        if (!t || !t->perCustomer)
            throw DatabaseError(QStringLiteral("%1 is not a table of a customer.").arg(it.key()));
        ReplaceCustomerRows(c, *t, customerId, it.value(), m_cipher);
    }
    scope.commit();
}

void DataModule::disconnectCustomerDatabase()
{
    // Every model is closed before the connection, so none still uses it.
    if (SchemaTableModel *customers = table(QStringLiteral("Customers")))
        customers->closeTable();
    for (const Table *t : PageTables())
        if (SchemaTableModel *model = table(t->name))
            model->closeTable();
    connection(DatabaseId::Customer).close();
}

void DataModule::reconnectCustomerDatabase()
{
    // Only the connection opens again; the models stay closed until they are reopened, for example
    // by ReopenDetailTables.
    connection(DatabaseId::Customer).open();
}

}  // namespace delvo
