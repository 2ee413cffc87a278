/*
 * Backs the users and stations pages: each edit first joins its database's pending transaction
 * through DataModule::beginIfNeeded and ends with a commit or rollback, and the page's
 * SchemaTableModel is reopened afterwards so it shows what the database now holds. The login takes
 * the id from DataModule::checkLogin and reads that user's Access row. On the users page, a user
 * without a name or password blocks both the page's save and a Yes when leaving. Both pages leave
 * through one shared handler that asks whether to keep the pending transaction.
 */
#include "core/database/user_records.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/base/front.h"
#include "core/base/text.h"

namespace delvo {

namespace {


// The exit handler of both pages: ask about the pending transaction, then reopen the table. A
// Yes is not kept while `incomplete` names a row that may not be stored: the person is told and
// the changes are rolled back.
void leaveTable(DataModule &data, DatabaseId id, SchemaTableModel *model, const char *question,
                const std::function<std::optional<IncompleteUser>()> &incomplete = {})
{
    // The person is asked only while a transaction is pending; with none, the table is just
    // reopened.
    if (data.inTransaction(id)) {
        const Answer answer =
            Front::instance().ask(u("Προειδοποίηση"), u(question), Buttons::YesNo, MessageIcon::Warning);
        // The check runs only after a Yes and only when a checker was given; the stations page
        // passes none, so its Yes always commits.
        const std::optional<IncompleteUser> refused =
            answer == Answer::Yes && incomplete ? incomplete() : std::nullopt;
        if (refused)
            Front::instance().showMessage(IncompleteUserCaption(),
                                          refused->text + u(" Οι αλλαγές των χρηστών δεν αποθηκεύτηκαν."),
                                          MessageIcon::Warning);
        // A refused Yes rolls back like a No, so every pending edit of that database is dropped,
        // not only the incomplete user.
        if (answer == Answer::Yes && !refused)
            data.commit(id);
        else
            data.rollback(id);
    }
    // closeTable before open drops the rows the model held, so after the commit or rollback it
    // shows the stored rows.
    if (model) {
        model->closeTable();
        model->open();
    }
}

}  // namespace

QString IncompleteUserCaption()
{
    return u("Ελλιπή στοιχεία χρήστη");
}

QString IncompleteUserText(bool nameMissing, const QString &userName)
{
    return nameMissing ? u("Κάθε χρήστης πρέπει να έχει όνομα. Γράψτε το όνομα του χρήστη.")
                       : u("Ο χρήστης \"%1\" δεν έχει κωδικό. Γράψτε έναν κωδικό για τον χρήστη.").arg(userName);
}

std::optional<LoginUser> CheckLogin(DataModule &data, const QString &userName, const QString &password)
{
    bool passwordEmpty = false;
    const int id = data.checkLogin(userName, password, &passwordEmpty);
    if (id < 0)
        return std::nullopt;
    Connection &users = data.connection(DatabaseId::Users);
    // The administrator is the user with the smallest ACCESS_ID, whatever that number is: with ids
    // 3, 7 and 9 stored, user 3 is the administrator.
    QSqlQuery first = users.exec(QStringLiteral("SELECT min(\"ACCESS_ID\") FROM \"Access\""));
    const bool administrator = first.next() && first.value(0).toInt() == id;
    // Field names are upper-cased so the Row's keys match the schema's column names whatever case
    // the engine reports.
    QSqlQuery row = users.exec(QStringLiteral("SELECT * FROM \"Access\" WHERE \"ACCESS_ID\" = ?"), {id});
    Row access;
    if (row.next())
        for (int i = 0; i < row.record().count(); ++i)
            access.insert(row.record().fieldName(i).toUpper(), row.value(i));
    // The stored password is taken out, so the LoginUser never carries it.
    access.remove(QStringLiteral("PASSWORD"));
    return LoginUser{access, administrator, passwordEmpty};
}

bool SetFirstPassword(DataModule &data, int accessId, const QString &password)
{
    // An empty password is refused, because it would leave the user without one again.
    if (password.isEmpty())
        return false;
    if (!data.setUserPassword(accessId, password))
        return false;
    return data.commit(DatabaseId::Users);
}

UserRecords::UserRecords(DataModule &data) : m_data(data)
{
    if (SchemaTableModel *table = model(); table && !table->isOpen())
        table->open();
}

SchemaTableModel *UserRecords::model() const
{
    return m_data.table(QStringLiteral("Access"));
}

int UserRecords::addUser()
{
    Connection &users = m_data.connection(DatabaseId::Users);
    // The row joins the pending users transaction, so leaving with No removes it again.
    m_data.beginIfNeeded(DatabaseId::Users);
    users.exec(QStringLiteral("INSERT INTO \"Access\" (\"USERNAME\", \"PASSWORD\", \"CUSTOMERS\", \"STATUS\") "
                              "VALUES ('', '', 1, 1)"));
    model()->open();
    // The last row of the reopened model is returned as the new user's row.
    return model()->rowCount() - 1;
}

bool UserRecords::removeUser(int row)
{
    SchemaTableModel *access = model();
    // Row 0 is the administrator and is never removed; with rows 0 to 2, both removeUser(0) and
    // removeUser(3) return false.
    if (access->rowCount() < 2 || row <= 0 || row >= access->rowCount())
        return false;
    const int id = access->value(row, QStringLiteral("ACCESS_ID")).toInt();
    m_data.beginIfNeeded(DatabaseId::Users);
    m_data.connection(DatabaseId::Users).exec(QStringLiteral("DELETE FROM \"Access\" WHERE \"ACCESS_ID\" = ?"), {id});
    // The deletion commits at once, and with it any other pending edit of the users page.
    const bool ok = m_data.commit(DatabaseId::Users);
    access->open();
    return ok;
}

std::optional<IncompleteUser> UserRecords::incompleteUser() const
{
    Connection &users = m_data.connection(DatabaseId::Users);
    QSqlQuery q = users.exec(QStringLiteral("SELECT \"USERNAME\", \"PASSWORD\" FROM \"Access\" ORDER BY \"ACCESS_ID\""));
    // Rows count positions in ACCESS_ID order. The name is trimmed, so a name of only spaces
    // counts as missing; the password is tested as stored.
    for (int row = 0; q.next(); ++row) {
        const QString name = q.value(0).toString().trimmed();
        if (name.isEmpty())
            return IncompleteUser{row, QStringLiteral("USERNAME"), IncompleteUserText(true, name)};
        if (q.value(1).toString().isEmpty())
            return IncompleteUser{row, QStringLiteral("PASSWORD"), IncompleteUserText(false, name)};
    }
    return std::nullopt;
}

bool UserRecords::save()
{
    // An incomplete user stops the save before anything is begun or committed; the pending edits
    // stay pending.
    if (incompleteUser())
        return false;
    m_data.beginIfNeeded(DatabaseId::Users);
    const bool ok = m_data.commit(DatabaseId::Users);
    model()->closeTable();
    model()->open();
    return ok;
}

void UserRecords::leave()
{
    leaveTable(m_data, DatabaseId::Users, model(),
               "Θέλετε να αποθηκεύσετε τις αλλαγές στα δικαιώματα των χρηστών που έχετε κάνει;",
               [this] { return incompleteUser(); });
}

bool UserRecords::setPassword(int row, const QString &password)
{
    SchemaTableModel *access = model();
    if (row < 0 || row >= access->rowCount())
        return false;
    const bool ok = m_data.setUserPassword(access->value(row, QStringLiteral("ACCESS_ID")).toInt(), password);
    // Only this row is refreshed, so the model shows the new value without reopening the whole
    // table.
    access->selectRow(row);
    return ok;
}

StationRecords::StationRecords(DataModule &data) : m_data(data)
{
    if (SchemaTableModel *table = model(); table && !table->isOpen())
        table->open();
}

SchemaTableModel *StationRecords::model() const
{
    return m_data.table(QStringLiteral("Station"));
}

int StationRecords::addStation(const QString &name)
{
    Connection &stations = m_data.connection(DatabaseId::Stations);
    m_data.beginIfNeeded(DatabaseId::Stations);
    // The new row is later found by the key the insert returns, not by its position, because the
    // reopened model's order decides where it lands.
    const int id = stations
                       .insertReturningKey(QStringLiteral("INSERT INTO \"Station\" (\"STATION_NAME\") VALUES (?)"),
                                           TableNamed(QStringLiteral("Station")).keyColumn(), {name})
                       .toInt();
    model()->open();
    for (int row = 0; row < model()->rowCount(); ++row)
        if (model()->value(row, QStringLiteral("STATION_ID")).toInt() == id)
            return row;
    return -1;
}

bool StationRecords::removeStation(int row)
{
    SchemaTableModel *station = model();
    if (row < 0 || row >= station->rowCount())
        return false;
    const int id = station->value(row, QStringLiteral("STATION_ID")).toInt();
    m_data.beginIfNeeded(DatabaseId::Stations);
    m_data.connection(DatabaseId::Stations).exec(QStringLiteral("DELETE FROM \"Station\" WHERE \"STATION_ID\" = ?"), {id});
    const bool ok = m_data.commit(DatabaseId::Stations);
    station->open();
    return ok;
}

int StationRecords::save(int row)
{
    m_data.beginIfNeeded(DatabaseId::Stations);
    // The commit's result is ignored; the row is clamped to the reopened table, so row 5 with four
    // rows left gives 3, and an empty table gives -1.
    m_data.commit(DatabaseId::Stations);
    model()->closeTable();
    model()->open();
    return qMin(row, model()->rowCount() - 1);
}

void StationRecords::leave()
{
    // No completeness check is passed, so a Yes here always commits.
    leaveTable(m_data, DatabaseId::Stations, model(),
               "Θέλετε να αποθηκευτούν οι αλλαγές των σταθμών που έχετε κάνει;");
}

}  // namespace delvo
