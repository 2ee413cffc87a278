#include "core/database/customer_records.h"

#include "core/database/customer_json.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/defaults.h"
#include "core/database/customer_find.h"
#include "core/database/history_schema.h"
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

QString CustomerName(const Row &customer)
{
    const QString name = QString(customer.value(QStringLiteral("LASTNAME")).toString().trimmed() + QLatin1Char(' ')
                                 + customer.value(QStringLiteral("FIRSTNAME")).toString().trimmed())
                             .trimmed();
    return name.isEmpty() ? u("αρ. ") + customer.value(QStringLiteral("CUST_ID")).toString() : name;
}

QString CustomerLabel(const Row &customer)
{
    const QString code = customer.value(QStringLiteral("CODE")).toString().trimmed();
    return code.isEmpty() ? CustomerName(customer) : CustomerName(customer) + QStringLiteral(" (") + code + QLatin1Char(')');
}

Row CustomerRecords::recordOf(int customerId) const
{
    if (customerId < 0)
        return {};
    try {
        return ReadCustomerRecord(m_data.connection(DatabaseId::Customer), m_data.cipher(), customerId).value_or(Row());
    } catch (const DatabaseError &) {
        return {};
    }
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
    if (row != m_data.currentCustomerRow() && !mayChange())
        return false;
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
    if (customerId != currentId() && !mayChange())
        return false;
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
    if (!mayChange())
        return -1;
    Connection &connection = m_data.connection(DatabaseId::Customer);
    // The creation date as a Greek reader writes it, in local time, whatever the system's language.
    const QString created = QDateTime::currentDateTime().toString(CreateDateFormat());
    int id = -1;
    try {
        WriteScope scope(connection);
        id = connection
                 .insertReturningKey(QStringLiteral("INSERT INTO \"Customers\" (\"CREATE_DATE\") VALUES (?)"),
                                     TableNamed(kCustomers).keyColumn(), {created.left(32)})
                 .toInt();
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
    };
    return order;
}

QString CustomerRecords::deleteQuestion() const
{
    // The question names the customer and what goes with it, so that nobody deletes the wrong
    // one or a whole programming unawares.
    QString name = QString(field(QStringLiteral("LASTNAME")).toString() + QLatin1Char(' ') +
                           field(QStringLiteral("FIRSTNAME")).toString())
                       .simplified();
    if (name.isEmpty())
        name = u("(χωρίς όνομα)");
    return u("Είστε βέβαιοι ότι θέλετε να διαγράψετε την τρέχουσα εγγραφή;") + QStringLiteral("\n\n") + u("Πελάτης: ") +
           name + QLatin1Char('\n') + u("Μαζί με τον πελάτη διαγράφεται και όλος ο προγραμματισμός του πίνακά του.");
}

bool CustomerRecords::remove()
{
    if (count() == 0 || !mayChange())
        return false;
    if (m_data.currentReadOnly()) {
        Front::instance().showMessage(u("Διαγραφή πελάτη"), m_data.readOnlyReason(), MessageIcon::Warning);
        return false;
    }
    const Answer answer = Front::instance().ask(u("Επιβεβαίωση διαγραφής"), deleteQuestion(), Buttons::OkCancel,
                                                MessageIcon::Warning);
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
        // The panel's history and the jobs' state and events go with their customer.
        for (const QString &table : HistoryTableNames())
            if (connection.hasTable(table))
                connection.exec(QStringLiteral("DELETE FROM %1 WHERE \"CUSTOMER_ID\" = ?").arg(QuoteName(table)), {id});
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

QList<CustomerRecords::Match> CustomerRecords::search(const QString &column, const QString &text, int afterId,
                                                     int limit) const
{
    QList<Match> matches;
    if (!searchColumns().contains(column))
        return matches;
    // Only the listed columns are ever named in the query; the text is always a value (bound, or on
    // the server written as the driver writes literals), never statement text.
    Connection &connection = m_data.connection(DatabaseId::Customer);
    const bool server = connection.dialect() == SqlDialect::PostgreSql;
    // A page is chosen by key, never by offset: it starts where the one before ended, whatever was
    // added or removed meanwhile, and reads nothing before it.
    // The first page names no key at all: the full-text index's seek to a key costs more than the
    // page itself when it is done for a phrase the first time.
    const QString page = limit > 0 ? QStringLiteral(" LIMIT ?") : QString();
    const auto startAfter = [afterId](const QString &joiner, const QString &keyColumn) {
        return afterId > 0 ? QStringLiteral(" %1 %2 > ?").arg(joiner, keyColumn) : QString();
    };
    QString sql;
    QVariantList values;
    const QString key = SearchKey(text);
    if (key.isEmpty()) {
        sql = QStringLiteral("SELECT \"CUST_ID\", \"LASTNAME\", \"FIRSTNAME\" FROM \"Customers\"%1 ORDER BY \"CUST_ID\"%2")
                  .arg(startAfter(QStringLiteral("WHERE"), QStringLiteral("\"CUST_ID\"")), page);
    } else {
        // Three letters or more: the trigram index finds the keys that hold the text as a phrase;
        // a frequent text is rather read in key order up to the page's end, which the server's
        // planner chooses by itself. One or two letters are too short for the index: the keys are
        // looked through in key order, which stops at the page's end.
        // The matching keys are picked and limited first and only that page is joined to its
        // customers: the names are never read for matches past the page.
        const bool indexed = key.size() >= kTrigramLetters;
        const CustomerFindScan from =
            indexed ? CustomerFindScan{QuoteName(CustomerFindTable()), CustomerFindKey(connection.dialect()), QuoteName(column)}
                    : CustomerFindScanOf(connection.dialect(), column);
        const QString where = (!indexed ? (server ? QStringLiteral("strpos(%1, ?) > 0") : QStringLiteral("instr(%1, ?) > 0"))
                               : server ? QStringLiteral("%1 LIKE ?")
                                        : QStringLiteral("%1 MATCH ?"))
                                  .arg(from.column);
        sql = QStringLiteral("SELECT c.\"CUST_ID\", c.\"LASTNAME\", c.\"FIRSTNAME\" FROM (SELECT %3 AS id FROM %1 WHERE %2%4 "
                             "ORDER BY %3%5) f JOIN \"Customers\" c ON c.\"CUST_ID\" = f.id ORDER BY c.\"CUST_ID\"")
                  .arg(from.table, where, from.key, startAfter(QStringLiteral("AND"), from.key), page);
        if (!indexed) {
            values << key;
        } else if (server) {
            // A pattern that holds the text anywhere, its own wildcards and escapes taken literally.
            QString literal = key;
            literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                .replace(QLatin1Char('_'), QStringLiteral("\\_"));
            values << QString(QLatin1Char('%') + literal + QLatin1Char('%'));
        } else {
            // The text as one phrase of the index's query language: its own quotes doubled,
            // nothing in it read as an operator.
            values << QString(QLatin1Char('"') + QString(key).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                              QLatin1Char('"'));
        }
    }
    if (afterId > 0)
        values << afterId;
    if (limit > 0)
        values << limit;
    // Read whole and finished: on the server the reader connection streams a query's rows, and the
    // next search (the next keystroke) would first have to wait for the rest of this one.
    QSqlQuery query = connection.execLongRead(sql, values);
    while (query.next())
        matches.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    query.finish();
    return matches;
}

}  // namespace delvo
