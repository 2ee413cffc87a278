#pragma once
// A customer as JSON, for moving a customer's programming in and out of the program: the record
// of table Customers and every per-customer table, each as the list of its rows in creation
// order, each row an object keyed by the column names (key columns left out), the values as JSON
// text, whole numbers, numbers and booleans (null where the database holds no value). Secret
// columns are left out unless asked for. Reading it back checks every value with the page rules
// (programming/row_checks) and changes nothing unless all of it passes.

#include <QByteArray>

#include <optional>

#include "core/database/row_checks.h"
#include "core/base/rows.h"

namespace delvo {

class Connection;
class DataModule;
class SecretCipher;

inline constexpr char kCustomersTable[] = "Customers";
// The largest JSON an import reads: a customer's export is a few hundred KiB at most.
inline constexpr int kMaxCustomerJsonBytes = 16 << 20;

// The Customers row of a customer (secrets deciphered); none when there is no such customer.
std::optional<Row> ReadCustomerRecord(Connection &connection, const SecretCipher &cipher, int customerId);

// The JSON text: "Customers" first, then the per-customer tables in declared order, columns in
// stored order, one row per line.
QByteArray CustomerJson(const Row &customer, const TableSet &tables, bool includeSecrets);

// What an import writes: only the columns the JSON names.
struct CustomerImport {
    Row customer;
    TableSet tables;
};

// Reads JSON against the customer's present record and rows: every table named must be a table
// of a customer and hold as many rows as the customer has (rows are never added or removed),
// every column a declared non-key column, every value of the column's type and passing its page
// rule (checked on the row as it would be after the import). The first problem is returned in
// *problem and nothing is read.
std::optional<CustomerImport> ParseCustomerJson(const QByteArray &json, const Row &currentCustomer,
                                                const TableSet &currentTables, RowProblem *problem);

// Writes an import in one transaction: all of it or, on an engine or cipher error (thrown as
// DatabaseError), none of it.
void WriteCustomerImport(DataModule &data, int customerId, const CustomerImport &import);

}  // namespace delvo
