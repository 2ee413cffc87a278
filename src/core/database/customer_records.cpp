#include "core/database/customer_records.h"

#include "core/database/customer_json.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/defaults.h"
#include "core/database/schema.h"
#include "core/database/table_model.h"
#include "core/base/front.h"
#include "core/base/text.h"

namespace delvo {

namespace {

const QString kCustomers = QStringLiteral("Customers");


}  // namespace

CustomerRecords::CustomerRecords(DataModule &data, QObject *parent) : QObject(parent), m_data(data)
{
    connect(&m_data, &DataModule::currentCustomerChanged, this, &CustomerRecords::currentChanged);
}

int CustomerRecords::count() const
{
    return m_data.customerCount();
}

int CustomerRecords::position() const
{
    return m_data.currentCustomerRow() + 1;
}

int CustomerRecords::currentId() const
{
    return m_data.currentCustomerId();
}

QVariant CustomerRecords::field(const QString &column) const
{
    SchemaTableModel *customers = m_data.table(kCustomers);
    const int row = m_data.currentCustomerRow();
    if (!customers || row < 0)
        return {};
    return customers->value(row, column);
}

bool CustomerRecords::setField(const QString &column, const QVariant &value)
{
    SchemaTableModel *customers = m_data.table(kCustomers);
    const int row = m_data.currentCustomerRow();
    if (!customers || row < 0)
        return false;
    if (customers->value(row, column) == value)
        return true;
    return customers->setValue(row, column, value);
}

bool CustomerRecords::transactionActive() const
{
    return m_data.inTransaction(DatabaseId::Customer);
}

void CustomerRecords::commitTransaction()
{
    if (transactionActive())
        m_data.commit(DatabaseId::Customer);
}

void CustomerRecords::askSaveQuestion()
{
    if (!transactionActive())
        return;
    const Answer answer = Front::instance().ask(u("Αποθήκευση αλλαγών"),
                                                u("Θέλετε να αποθηκευτούν οι αλλαγές που έχετε κάνει;"),
                                                Buttons::YesNo, MessageIcon::Warning);
    if (answer == Answer::Yes)
        commitTransaction();
    else
        m_data.rollback(DatabaseId::Customer);
    m_data.ReopenDetailTables(false);
}

void CustomerRecords::store()
{
    commitAndSay();
}

void CustomerRecords::save()
{
    commitAndSay();
}

void CustomerRecords::commitAndSay()
{
    // The person sees that the command did something, also when there was nothing to store.
    if (!transactionActive())
        Front::instance().showStatusText(u("Δεν υπάρχουν αλλαγές για αποθήκευση."));
    else if (m_data.commit(DatabaseId::Customer))
        Front::instance().showStatusText(u("Οι αλλαγές αποθηκεύτηκαν."));
}

void CustomerRecords::discard()
{
    if (transactionActive())
        m_data.rollback(DatabaseId::Customer);
    m_data.ReopenDetailTables(false);
}

void CustomerRecords::afterMove()
{
    ShowCustomerCounter();
}

bool CustomerRecords::moveToRow(int row)
{
    const int total = count();
    if (total == 0)
        return false;
    row = qBound(0, row, total - 1);
    askSaveQuestion();
    // A rollback may have reopened the tables; the customer list is read afresh.
    if (SchemaTableModel *customers = m_data.table(kCustomers))
        customers->open();
    const bool ok = m_data.setCurrentCustomerRow(row);
    afterMove();
    return ok;
}

bool CustomerRecords::moveToId(int customerId)
{
    askSaveQuestion();
    if (SchemaTableModel *customers = m_data.table(kCustomers))
        customers->open();
    const bool ok = m_data.setCurrentCustomerId(customerId);
    afterMove();
    return ok;
}

void CustomerRecords::first()
{
    moveToRow(0);
}

void CustomerRecords::prior()
{
    if (position() > 1)
        moveToRow(position() - 2);
}

void CustomerRecords::next()
{
    if (position() < count())
        moveToRow(position());
}

void CustomerRecords::last()
{
    moveToRow(count() - 1);
}

int CustomerRecords::add(const Row &fields, QString *error)
{
    Connection &connection = m_data.connection(DatabaseId::Customer);
    // The creation date as a Greek reader writes it, in local time, whatever the system's language.
    const QString created = QDateTime::currentDateTime().toString(CreateDateFormat());
    int id = -1;
    try {
        WriteScope scope(connection);
        QSqlQuery insert =
            connection.exec(QStringLiteral("INSERT INTO \"Customers\" (\"CREATE_DATE\") VALUES (?)"), {created.left(32)});
        id = insert.lastInsertId().toInt();
        // The fields first: the defaults end by committing the whole addition.
        if (!fields.isEmpty())
            WriteCustomerImport(m_data, id, CustomerImport{fields, {}});
        QString why;
        if (!WriteCustomerDefaults(connection, m_data.cipher(), m_data.defaultValues(), id, &why))
            throw DatabaseError(why);
        scope.commit();
    } catch (const DatabaseError &e) {
        id = -1;  // nothing of the addition stays; the page shows the customers as they are
        if (error)
            *error = e.message();
    }
    Front::instance().setProgress(0);
    Front::instance().showStatusText(QString());
    if (SchemaTableModel *customers = m_data.table(kCustomers))
        customers->open();
    m_data.setCurrentCustomerRow(count() - 1);
    m_data.ReopenDetailTables(false);
    ShowCustomerCounter();
    return id;
}

const QList<QPair<QString, int>> &CustomerRecords::deletionOrder()
{
    static const QList<QPair<QString, int>> order = {
        {"Codes", 16},         {"Downloading", 24},   {"Encoder", 32},
        {"EncoderParameters", 40}, {"Parameters", 48}, {"PGM", 56},
        {"Phones", 64},        {"Technician", 72},    {"TimesPart1", 0},
        {"TimesPart2", 80},    {"Zones", 0},          {"Expansion1", 0},
        {"ZonesLumen", 88},    {"WirelessPeripherals1", 0}, {"WirelessReceiver1", 90},
        {"Tcp", 93},           {"PowerSupplies", 95}, {"EventsPhones1", 0},
        {"EventsPhones2", 0},  {"SMSLanguage", 0},
        // The panel's history goes with its customer.
        {"PanelSnapshots", 0}, {"PanelImages", 0},
    };
    return order;
}

bool CustomerRecords::remove()
{
    if (count() == 0)
        return false;
    const Answer answer = Front::instance().ask(u("Επιβεβαίωση διαγραφής"),
                                                u("Είστε βέβαιοι ότι θέλετε να διαγράψετε την τρέχουσα εγγραφή;"),
                                                Buttons::OkCancel, MessageIcon::Warning);
    if (answer != Answer::Ok)
        return false;
    Front &front = Front::instance();
    front.showStatusText(u("Διαγραφή εγγραφών..."));
    save();
    const int id = currentId();
    const int row = m_data.currentCustomerRow();
    Connection &connection = m_data.connection(DatabaseId::Customer);
    bool ok = true;
    try {
        // The customer's rows and the customer go together or not at all.
        WriteScope scope(connection);
        front.setProgress(8);
        for (const auto &[table, progress] : deletionOrder()) {
            if (connection.hasTable(table))
                connection.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"CUSTOMER_ID\" = ?").arg(table), {id});
            if (progress)
                front.setProgress(progress);
        }
        connection.exec(QStringLiteral("DELETE FROM \"Customers\" WHERE \"CUST_ID\" = ?"), {id});
        front.setProgress(100);
        front.showStatusText(u("Ανανέωση βάσης δεδομένων..."));
        scope.commit();
    } catch (const DatabaseError &) {
        ok = false;
    }
    front.showStatusText(QString());
    front.setProgress(0);
    if (SchemaTableModel *customers = m_data.table(kCustomers))
        customers->open();
    const int remaining = count();
    m_data.setCurrentCustomerRow(remaining == 0 ? -1 : qMin(row, remaining - 1));
    m_data.ReopenDetailTables(false);
    ShowCustomerCounter();
    return ok;
}

QString CustomerRecords::counterText(int position, int count)
{
    return u("Εγγραφή ") + QString::number(position) + u(" από ") + QString::number(count);
}

void CustomerRecords::ShowCustomerCounter()
{
    const int total = count();
    if (total == 0) {
        m_data.EmptyCustomerDatabase();
        Q_EMIT counterChanged(0, 0);
        return;
    }
    Q_EMIT counterChanged(position(), total);
}

QString CustomerRecords::CreateDateFormat()
{
    return QStringLiteral("dd/MM/yyyy HH:mm:ss");
}

const QStringList &CustomerRecords::searchColumns()
{
    return CustomerSearchColumns();
}

QList<CustomerRecords::Match> CustomerRecords::search(const QString &column, const QString &text) const
{
    QList<Match> matches;
    if (!searchColumns().contains(column))
        return matches;  // only the listed columns are ever named in the query
    Connection &connection = m_data.connection(DatabaseId::Customer);
    QString sql = QStringLiteral("SELECT \"CUST_ID\", \"LASTNAME\", \"FIRSTNAME\" FROM \"Customers\"");
    QVariantList values;
    // A prefix of the search key is a range of the column's search index: from the prefix's key up
    // to the first key past every key that begins with it.
    const QString key = SearchKey(text);
    if (!key.isEmpty()) {
        const QString expression = SearchKeyExpression(column);
        sql += QStringLiteral(" WHERE %1 >= ?").arg(expression);
        values << key;
        if (const QString end = SearchKeyEnd(key); !end.isEmpty()) {
            sql += QStringLiteral(" AND %1 < ?").arg(expression);
            values << end;
        }
    }
    QSqlQuery query = connection.exec(sql, values);
    while (query.next())
        matches.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    // In key order from the index; listed in the order the customers were created.
    std::sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) { return a.id < b.id; });
    return matches;
}

}  // namespace delvo
