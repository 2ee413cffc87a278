/*
 * Edits the Modem table of the modems database for the modem settings dialog through the shared
 * DataModule: the table model shows the rows, while add and remove write SQL straight to the
 * modems connection inside the dialog's transaction. Add, remove and save each commit, close and
 * reopen the table so the model shows the committed rows, then start the next transaction. Finish
 * commits or rolls back and reopens, but starts no new transaction. After a reopen, add finds its
 * new record again by MODEM_ID.
 */
#include "core/database/modem_templates.h"

#include <QSqlQuery>

#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/base/front.h"

namespace delvo {

namespace {

const QString kModem = QStringLiteral("Modem");

void showDatabaseError(const DatabaseError &e)
{
    Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error, true);
}

}  // namespace

ModemTemplates::ModemTemplates(DataModule &data) : m_data(data)
{
    // Opens the table only when it is closed, so an already open model keeps its state.
    if (SchemaTableModel *table = model(); table && !table->isOpen())
        table->open();
}

SchemaTableModel *ModemTemplates::model() const
{
    return m_data.table(kModem);
}

int ModemTemplates::count() const
{
    SchemaTableModel *table = model();
    // A missing table counts as zero rows, so the range checks in remove and at reject every row.
    return table ? table->rowCount() : 0;
}

void ModemTemplates::begin()
{
    m_data.beginIfNeeded(DatabaseId::Modems);
}

void ModemTemplates::reopen()
{
    if (SchemaTableModel *table = model()) {
        table->closeTable();
        table->open();
    }
}

int ModemTemplates::add(const QString &name)
{
    int id = -1;
    try {
        m_data.beginIfNeeded(DatabaseId::Modems);
        // The new record's key comes back from the insert; on a DatabaseError the transaction is
        // rolled back and id stays -1.
        id = m_data.connection(DatabaseId::Modems)
                 .insertReturningKey(QStringLiteral("INSERT INTO \"Modem\" (\"NAME\") VALUES (?)"), TableNamed(QStringLiteral("Modem")).keyColumn(),
                                     {name})
                 .toInt();
    } catch (const DatabaseError &e) {
        showDatabaseError(e);
        m_data.rollback(DatabaseId::Modems);
    }
    m_data.commit(DatabaseId::Modems);
    // The table must be reopened after the commit so the model sees the new row, and begin then
    // starts the dialog's next transaction.
    reopen();
    begin();
    // Scans the reopened rows for the new key; with id -1 the loop never runs and the result is
    // -1.
    for (int row = 0; id >= 0 && row < count(); ++row)
        if (model()->value(row, QStringLiteral("MODEM_ID")).toInt() == id)
            return row;
    return -1;
}

bool ModemTemplates::remove(int row)
{
    if (row < 0 || row >= count())
        return false;
    const int id = model()->value(row, QStringLiteral("MODEM_ID")).toInt();
    bool ok = true;
    try {
        m_data.beginIfNeeded(DatabaseId::Modems);
        m_data.connection(DatabaseId::Modems).exec(QStringLiteral("DELETE FROM \"Modem\" WHERE \"MODEM_ID\" = ?"), {id});
    } catch (const DatabaseError &e) {
        showDatabaseError(e);
        m_data.rollback(DatabaseId::Modems);
        ok = false;
    }
    // False when either the delete or the commit failed.
    ok = m_data.commit(DatabaseId::Modems) && ok;
    reopen();
    begin();
    return ok;
}

int ModemTemplates::save(int row)
{
    if (SchemaTableModel *table = model())
        table->submitAll();
    m_data.commit(DatabaseId::Modems);
    reopen();
    begin();
    // Keeps the row in range after the reopen: row 5 with 3 rows left gives 2, and an empty table
    // gives -1.
    return qMin(row, count() - 1);
}

void ModemTemplates::finish(bool keep)
{
    if (keep) {
        if (SchemaTableModel *table = model())
            table->submitAll();
        m_data.commit(DatabaseId::Modems);
    } else {
        // Discards everything since the last commit; the reopen below then drops the model's
        // unsaved edits.
        m_data.rollback(DatabaseId::Modems);
    }
    reopen();
}

std::optional<ModemTemplate> ModemTemplates::at(int row) const
{
    if (row < 0 || row >= count())
        return std::nullopt;
    SchemaTableModel *table = model();
    return ModemTemplate{table->value(row, QStringLiteral("NAME")).toString(),
                         table->value(row, QStringLiteral("INIT_STRING")).toString(),
                         table->value(row, QStringLiteral("S_REGISTERS")).toString()};
}

}  // namespace delvo
