/*
 * Layers the schema's value rules onto QSqlTableModel. data() shows PlainValue. The row writes Qt
 * calls (update, insert, delete) first open the connection's transaction through beginIfNeeded,
 * and update and insert also convert each record with StoredValue. With OnFieldChange each setData
 * posts at once, which is why m_read can be filled and cleared within one call. On a server
 * connection, setData records the value it read, and updateCheckedRow writes only where the column
 * still holds that value; otherwise askOverwrite lets the person choose. A read-only reason blocks
 * every edit, insert and delete with a message.
 */
#include "core/database/table_model.h"

#include "core/base/text.h"

#include "core/database/row_checks.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/table_io.h"
#include "core/base/front.h"

namespace delvo {

SchemaTableModel::SchemaTableModel(const Table &table, Connection &connection, const SecretCipher &cipher,
                                   QObject *parent)
    : QSqlTableModel(parent, connection.database()), m_table(table), m_connection(connection), m_cipher(cipher)
{
    setEditStrategy(QSqlTableModel::OnFieldChange);
}

void SchemaTableModel::setCustomer(int customerId)
{
    // The table is reloaded only if it is already open, so a closed table stays closed.
    m_customerId = customerId;
    if (m_open)
        open();
}

bool SchemaTableModel::open()
{
    setTable(m_table.name);
    setSort(0, Qt::AscendingOrder);
    if (m_table.perCustomer)
        setFilter(QStringLiteral("\"CUSTOMER_ID\" = %1").arg(m_customerId));
    m_open = select();
    return m_open;
}

void SchemaTableModel::closeTable()
{
    clear();
    m_open = false;
}

QVariant SchemaTableModel::value(int row, const QString &column) const
{
    return data(index(row, fieldIndex(column)), Qt::EditRole);
}

bool SchemaTableModel::setValue(int row, const QString &column, const QVariant &value)
{
    return setData(index(row, fieldIndex(column)), value, Qt::EditRole);
}

QVariant SchemaTableModel::data(const QModelIndex &index, int role) const
{
    const QVariant stored = QSqlTableModel::data(index, role);
    // Only Display and Edit roles are converted. Other roles, and columns the schema does not
    // declare, pass through raw.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return stored;
    const Column *column = m_table.column(record().fieldName(index.column()));
    if (!column)
        return stored;
    try {
        return PlainValue(m_table, *column, stored, m_cipher);
    } catch (const DatabaseError &) {
        return QVariant();  // never the enciphered text
    }
}

Qt::ItemFlags SchemaTableModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QSqlTableModel::flags(index);
    // Removing the editable flag keeps views from opening editors. setData still checks read-only
    // for edits made in code.
    return isReadOnly() ? flags & ~Qt::ItemIsEditable : flags;
}

bool SchemaTableModel::refuseReadOnly()
{
    if (!isReadOnly())
        return false;
    Front::instance().showMessage(DatabaseErrorCaption(), m_readOnly, MessageIcon::Warning);
    return true;
}

bool SchemaTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Clearing the last error first keeps a stale error from an earlier call from triggering the
    // revert and message below.
    setLastError(QSqlError());
    if (role == Qt::EditRole && refuseReadOnly())
        return false;
    // Texts follow the same rules here as in an import: no control characters, no more than fits.
    const Column *column = m_table.column(record().fieldName(index.column()));
    // A number column takes the text of a number as before (the database stores its value).
    const bool textColumn = column && (column->type == ColumnType::String || column->type == ColumnType::Memo);
    // Only a string value going into a String or Memo column is checked. A number column or a
    // non-string value goes straight through.
    if (role == Qt::EditRole && textColumn && value.metaType().id() == QMetaType::QString &&
        !CheckColumnType(*column, value).isEmpty()) {
        Front::instance().showMessage(DatabaseErrorCaption(),
                                      u("Η τιμή δεν αποθηκεύτηκε: περιέχει χαρακτήρες ελέγχου ή δεν χωράει στο "
                                        "πεδίο %1.")
                                          .arg(column->name),
                                      MessageIcon::Error);
        return false;
    }
    // The base class's raw EditRole value is recorded, in stored form, because updateCheckedRow
    // compares it in SQL with the column as stored.
    if (role == Qt::EditRole && m_connection.onServer() && index.isValid()) {
        // What this workstation read, before the change replaces it in the model.
        auto &read = m_read[index.row()];
        const QString name = record().fieldName(index.column());
        if (!read.contains(name))
            read.insert(name, QSqlTableModel::data(index, Qt::EditRole));
    }
    // This is reset before posting because updateCheckedRow sets it when the person kept the other
    // value. This call then returns false without the revert and error message.
    m_keptStored = false;
    const bool written = QSqlTableModel::setData(index, value, role);
    m_read.remove(index.row());  // the change is posted at once: read and written in this call
    if (written || m_keptStored)
        return written;
    // The revert happens only under OnFieldChange, where the failed value would otherwise remain
    // in the model.
    if (lastError().isValid() && editStrategy() == OnFieldChange) {
        // The file refused the change: the row shows again what is stored, and the person is told.
        revertRow(index.row());
        Front::instance().showMessage(DatabaseErrorCaption(), lastError().text().trimmed(), MessageIcon::Error);
    }
    return false;
}

// The base submitAll runs inside one WriteScope, which is committed only when every row was
// written. A DatabaseError is reported through lastError as a transaction error.
bool SchemaTableModel::submitAll()
{
    try {
        WriteScope scope(m_connection);
        if (!QSqlTableModel::submitAll())
            return false;
        scope.commit();
        return true;
    } catch (const DatabaseError &e) {
        setLastError(QSqlError(e.message(), QString(), QSqlError::TransactionError));
        return false;
    }
}

QSqlRecord SchemaTableModel::storedRecord(const QSqlRecord &values) const
{
    QSqlRecord out = values;
    for (int i = 0; i < out.count(); ++i) {
        // Only generated fields (those the base class will write) are converted. The rest keep
        // their model values.
        if (!out.isGenerated(i))
            continue;
        if (const Column *column = m_table.column(out.fieldName(i)))
            out.setValue(i, StoredValue(m_table, *column, out.value(i), m_cipher));
    }
    return out;
}

bool SchemaTableModel::startTransaction()
{
    try {
        m_connection.beginIfNeeded();
        return true;
    } catch (const DatabaseError &e) {
        // Returning false with lastError set stops the base write before any statement runs.
        setLastError(QSqlError(e.message(), QString(), QSqlError::TransactionError));
        return false;
    }
}

bool SchemaTableModel::updateRowInTable(int row, const QSqlRecord &values)
{
    if (!startTransaction())
        return false;
    try {
        // On a server the checked update is used. The embedded store writes the converted record
        // through the base class.
        if (m_connection.onServer())
            return updateCheckedRow(row, storedRecord(values));
        return QSqlTableModel::updateRowInTable(row, storedRecord(values));
    } catch (const DatabaseError &e) {
        setLastError(QSqlError(e.message(), QString(), QSqlError::StatementError));
        return false;
    }
}

// Every generated field gets a SET, and each field with a recorded read value also gets a check.
// IS NOT DISTINCT FROM lets a NULL read value match a stored NULL, which = would not. Example:
// NAME read as "A" gives UPDATE t SET "NAME" = ? WHERE "ID" = ? AND "NAME" IS NOT DISTINCT FROM ?,
// bound [new, key, "A"].
bool SchemaTableModel::updateCheckedRow(int row, const QSqlRecord &values)
{
    const QString key = m_table.keyColumn();
    const QVariant keyValue = primaryValues(row).value(key);
    const QHash<QString, QVariant> read = m_read.value(row);
    QStringList sets;
    QStringList checks;
    QVariantList setValues;
    QVariantList checkValues;
    QString changed;
    for (int i = 0; i < values.count(); ++i) {
        if (!values.isGenerated(i))
            continue;
        const QString name = values.fieldName(i);
        sets << QuoteName(name) + QStringLiteral(" = ?");
        setValues << values.value(i);
        if (read.contains(name)) {
            checks << QuoteName(name) + QStringLiteral(" IS NOT DISTINCT FROM ?");
            checkValues << read.value(name);
            // Only the first checked column is compared and asked about on a conflict.
            if (changed.isEmpty())
                changed = name;
        }
    }
    // A record with no field to write counts as written.
    if (sets.isEmpty())
        return true;
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(QuoteName(m_table.name), sets.join(QStringLiteral(", ")), QuoteName(key));
    // Inside a savepoint: a refused write (a row another workstation is writing, past the lock
    // time-out) undoes this write only, never the changes made before it.
    WriteScope scope(m_connection);
    QSqlQuery q = m_connection.exec(
        checks.isEmpty() ? update : update + QStringLiteral(" AND ") + checks.join(QStringLiteral(" AND ")),
        setValues + QVariantList{keyValue} + checkValues);
    // Without checks, success does not depend on the affected count. With checks, zero affected
    // rows means a conflict or a deleted row.
    if (q.numRowsAffected() > 0 || checks.isEmpty()) {
        scope.commit();
        return true;
    }
    // Nothing written: another workstation changed the value since it was read (or removed the row).
    QSqlQuery now = m_connection.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                          .arg(QuoteName(changed), QuoteName(m_table.name), QuoteName(key)),
                                      {keyValue});
    if (!now.next()) {
        setLastError(QSqlError(u("Την εγγραφή τη διέγραψε στο μεταξύ άλλος σταθμός· η αλλαγή δεν γράφτηκε."),
                               QString(), QSqlError::StatementError));
        return false;
    }
    switch (askOverwrite(changed, now.value(0), values.value(changed))) {
    case Overwrite::Written:
        // The same update runs again without the checks, inside the same savepoint.
        m_connection.exec(update, setValues + QVariantList{keyValue});
        scope.commit();
        return true;
    case Overwrite::Kept:
        // The other workstation's value stays, and the row shows it.
        scope.commit();
        // selectRow reloads this row from the database, so it shows the other workstation's value.
        // The false return is then not treated as a refused write.
        m_keptStored = true;
        selectRow(row);
        return false;
    }
    return false;
}

SchemaTableModel::Overwrite SchemaTableModel::askOverwrite(const QString &columnName, const QVariant &stored,
                                                           const QVariant &mine)
{
    const Column *column = m_table.column(columnName);
    // A secret is not put on the screen, not even to compare it.
    const auto shown = [&](const QVariant &value) -> QString {
        if (!column || column->secret != Secret::None)
            return u("(κρυφή τιμή)");
        QVariant plain;
        try {
            plain = PlainValue(m_table, *column, value, m_cipher);
        } catch (const DatabaseError &) {
            return u("(κρυφή τιμή)");
        }
        const QString text = plain.toString();
        return text.isEmpty() ? u("(κενό)") : QStringLiteral("«%1»").arg(text);
    };
    const Answer answer = Front::instance().ask(
        u("Αλλαγή από άλλο σταθμό"),
        u("Το πεδίο %1 (%2) το άλλαξε άλλος σταθμός αφού το διαβάσατε.\n\nΑποθηκευμένη τώρα: %3\nΗ δική σας: "
          "%4\n\nΝα γραφτεί η δική σας τιμή στη θέση της αποθηκευμένης; Με «Όχι» μένει η αποθηκευμένη.")
            .arg(columnName, m_table.name, shown(stored), shown(mine)),
        Buttons::YesNo, MessageIcon::Warning);
    // Any answer other than Yes keeps the stored value.
    return answer == Answer::Yes ? Overwrite::Written : Overwrite::Kept;
}

bool SchemaTableModel::insertRowIntoTable(const QSqlRecord &values)
{
    // The read-only check comes first, so a refused insert never opens a transaction.
    if (refuseReadOnly() || !startTransaction())
        return false;
    try {
        return QSqlTableModel::insertRowIntoTable(storedRecord(values));
    } catch (const DatabaseError &e) {
        setLastError(QSqlError(e.message(), QString(), QSqlError::StatementError));
        return false;
    }
}

bool SchemaTableModel::deleteRowFromTable(int row)
{
    // Short-circuit order: read-only refusal, then the transaction, then the delete, each only if
    // the step before allowed it.
    return !refuseReadOnly() && startTransaction() && QSqlTableModel::deleteRowFromTable(row);
}

}  // namespace delvo
