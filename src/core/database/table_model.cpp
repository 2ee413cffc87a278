#include "core/database/table_model.h"

#include "core/base/text.h"

#include "core/database/row_checks.h"

#include <QSqlError>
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

bool SchemaTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    setLastError(QSqlError());
    // Texts follow the same rules here as in an import: no control characters, no more than fits.
    const Column *column = m_table.column(record().fieldName(index.column()));
    // A number column takes the text of a number as before (the database stores its value).
    const bool textColumn = column && (column->type == ColumnType::String || column->type == ColumnType::Memo);
    if (role == Qt::EditRole && textColumn && value.metaType().id() == QMetaType::QString &&
        !CheckColumnType(*column, value).isEmpty()) {
        Front::instance().showMessage(DatabaseErrorCaption(),
                                      u("Η τιμή δεν αποθηκεύτηκε: περιέχει χαρακτήρες ελέγχου ή δεν χωράει στο "
                                        "πεδίο %1.")
                                          .arg(column->name),
                                      MessageIcon::Error);
        return false;
    }
    if (QSqlTableModel::setData(index, value, role))
        return true;
    if (lastError().isValid() && editStrategy() == OnFieldChange) {
        // The file refused the change: the row shows again what is stored, and the person is told.
        revertRow(index.row());
        Front::instance().showMessage(DatabaseErrorCaption(), lastError().text().trimmed(), MessageIcon::Error);
    }
    return false;
}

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
        setLastError(QSqlError(e.message(), QString(), QSqlError::TransactionError));
        return false;
    }
}

bool SchemaTableModel::updateRowInTable(int row, const QSqlRecord &values)
{
    if (!startTransaction())
        return false;
    try {
        return QSqlTableModel::updateRowInTable(row, storedRecord(values));
    } catch (const DatabaseError &e) {
        setLastError(QSqlError(e.message(), QString(), QSqlError::StatementError));
        return false;
    }
}

bool SchemaTableModel::insertRowIntoTable(const QSqlRecord &values)
{
    if (!startTransaction())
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
    return startTransaction() && QSqlTableModel::deleteRowFromTable(row);
}

}  // namespace delvo
