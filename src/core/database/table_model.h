#pragma once
// A table of a database file as a Qt model, for the pages and dialogs. Values come out as the
// declared types with secret columns deciphered, and go in enciphered (or, for a password,
// hashed). Every change is posted at once; the first change of a row of the database starts its
// transaction (BEGIN IMMEDIATE), which the Save command or the question at leaving ends. A save of
// several rows runs inside one transaction or savepoint, so a failure leaves nothing half written.

#include <QHash>
#include <QSqlTableModel>

#include "core/database/schema.h"

namespace delvo {

class Connection;
class SecretCipher;

class SchemaTableModel : public QSqlTableModel {
    Q_OBJECT
public:
    SchemaTableModel(const Table &table, Connection &connection, const SecretCipher &cipher, QObject *parent = nullptr);

    const Table &schemaTable() const { return m_table; }
    // A per-customer table shows only the rows of this customer (-1: none).
    void setCustomer(int customerId);
    int customer() const { return m_customerId; }

    // Opens the table again (select) or closes it (clears the model).
    bool open();
    void closeTable();
    bool isOpen() const { return m_open; }

    // The plain value of `column` (by name) in `row`.
    QVariant value(int row, const QString &column) const;
    bool setValue(int row, const QString &column, const QVariant &value);

    // A table whose rows this workstation may not change now (another one holds the customer): every
    // change is refused with `reason` shown; empty: changes allowed.
    void setReadOnly(const QString &reason) { m_readOnly = reason; }
    bool isReadOnly() const { return !m_readOnly.isEmpty(); }

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A change the file refuses (an engine error, the file busy) is shown as a database error and
    // not kept: the row shows the stored values again.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool submitAll();

protected:
    bool updateRowInTable(int row, const QSqlRecord &values) override;
    bool insertRowIntoTable(const QSqlRecord &values) override;
    bool deleteRowFromTable(int row) override;

private:
    QSqlRecord storedRecord(const QSqlRecord &values) const;
    bool startTransaction();
    bool refuseReadOnly();
    // On a server, where other workstations write too: the row is written only where it still holds
    // what this one read; otherwise the person chooses between the stored value and theirs.
    bool updateCheckedRow(int row, const QSqlRecord &values);
    enum class Overwrite { Written, Kept };
    Overwrite askOverwrite(const QString &column, const QVariant &stored, const QVariant &mine);

    const Table &m_table;
    Connection &m_connection;
    const SecretCipher &m_cipher;
    int m_customerId = -1;
    bool m_open = false;
    QString m_readOnly;
    // The stored values of the columns being changed, as read (by row), for the check above.
    QHash<int, QHash<QString, QVariant>> m_read;
    bool m_keptStored = false;  // the person kept the other workstation's value
};

}  // namespace delvo
