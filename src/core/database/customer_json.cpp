/*
 * Writes a customer's Customers row and per-customer tables as hand-built JSON text, and reads
 * such text back into a CustomerImport once every part of it passes the checks. Export runs from
 * CustomerJson through jsonTable and jsonRow down to jsonValue and jsonString, and it leaves out
 * key columns and, unless asked for, secret columns. Import runs from ParseCustomerJson through
 * readTable to plainValue. readTable lays each JSON value over a copy of the present rows, so
 * CheckRows judges every row as it would look after the import. WriteCustomerImport then stores
 * the result in one WriteScope.
 */
#include "core/database/customer_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

#include "core/database/connection.h"
#include "core/database/data_module.h"
#include "core/database/schema.h"
#include "core/database/table_io.h"

namespace delvo {

namespace {

// A key column is any AutoIncrement column, plus CUSTOMER_ID in per-customer tables; key columns
// are never exported, and readTable rejects them on import.
bool isKey(const Table &table, const Column &column)
{
    return column.type == ColumnType::AutoIncrement
           || (table.perCustomer && column.name == QLatin1String("CUSTOMER_ID"));
}

bool exported(const Table &table, const Column &column, bool includeSecrets)
{
    return !isKey(table, column) && (includeSecrets || column.secret == Secret::None);
}

QByteArray jsonString(const QString &text)
{
    QByteArray out = "\"";
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')).toLatin1();
            else
                out += QString(ch).toUtf8();
        }
    }
    return out + '"';
}

// A value as JSON by its column's type.
QByteArray jsonValue(const Column &column, const QVariant &value)
{
    // A null value is written as null whatever the column type.
    if (value.isNull())
        return "null";
    switch (column.type) {
    case ColumnType::Logical:
        return value.toBool() ? "true" : "false";
    case ColumnType::AutoIncrement:
    case ColumnType::Integer:
    case ColumnType::Word:
    case ColumnType::LargeInteger:
        return QByteArray::number(value.toLongLong());
    case ColumnType::Float: {
        const double d = value.toDouble();
        // JSON has no NaN or infinity, so these become null; finite values use the shortest text
        // that reads back to the same double.
        return std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
    }
    case ColumnType::String:
    case ColumnType::Memo:
        break;
    }
    // String and Memo columns leave the switch and are written as JSON strings.
    return jsonString(value.toString());
}

QByteArray jsonRow(const Table &table, const Row &row, bool includeSecrets)
{
    QByteArrayList fields;
    // Columns follow the table's declared order, and a column is skipped when the row does not
    // hold it, so a row never shows a key that was never read.
    for (const Column &column : table.columns)
        if (exported(table, column, includeSecrets) && row.contains(column.name))
            fields << jsonString(column.name) + ": " + jsonValue(column, row.value(column.name));
    return "{" + fields.join(", ") + "}";
}

QByteArray jsonTable(const Table &table, const Rows &rows, bool includeSecrets)
{
    QByteArrayList lines;
    for (const Row &row : rows)
        lines << "    " + jsonRow(table, row, includeSecrets);
    // A table without rows is written as [] on the same line as its name.
    if (lines.isEmpty())
        return "  " + jsonString(table.name) + ": []";
    return "  " + jsonString(table.name) + ": [\n" + lines.join(",\n") + "\n  ]";
}

// A JSON value as the plain value of a row: text, a whole number (qint64), a number, a boolean
// or null. Arrays and objects have no column to go to.
std::optional<QVariant> plainValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QVariant();
    case QJsonValue::Bool:
        return QVariant(value.toBool());
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        constexpr double kExact = 9007199254740992.0;  // 2^53: every whole number below is exact
        // Whole numbers below 2^53 become qint64, so 3.0 is read as 3. Both 2.5 and 2^53 itself
        // stay doubles.
        if (std::floor(d) == d && std::fabs(d) < kExact)
            return QVariant(qint64(d));
        return QVariant(d);
    }
    default:
        return std::nullopt;
    }
}

// One table of the import: values of the JSON rows over the present rows, checked.
std::optional<RowProblem> readTable(const Table &table, const QJsonValue &value, const Rows &present, Rows &imported)
{
    auto problem = [&](int row, const QString &column, const QString &message) {
        return RowProblem{table.name, row, column, message};
    };
    if (!value.isArray())
        return problem(0, QString(), QStringLiteral("must be a list of rows"));
    const QJsonArray rows = value.toArray();
    // Rows are matched to the present rows by position, so the counts must be equal; importing
    // cannot add or remove a row.
    if (rows.size() != present.size())
        return problem(0, QString(), QStringLiteral("holds %1 rows; the customer has %2 (rows are never added or removed)")
                                         .arg(rows.size())
                                         .arg(present.size()));
    // merged starts as the present rows and takes each JSON value as well, so the check sees
    // complete rows, including columns the JSON leaves out.
    Rows merged = present;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject())
            return problem(i + 1, QString(), QStringLiteral("must be an object of columns"));
        const QJsonObject object = rows.at(i).toObject();
        Row row;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const Column *column = table.column(it.key());
            // The key must equal the declared name exactly; a column that table.column finds under
            // a different spelling is still rejected.
            if (!column || column->name != it.key())
                return problem(i + 1, it.key(), QStringLiteral("no such column"));
            if (isKey(table, *column))
                return problem(i + 1, it.key(), QStringLiteral("a key column cannot be imported"));
            const std::optional<QVariant> plain = plainValue(it.value());
            if (!plain)
                return problem(i + 1, it.key(), QStringLiteral("must be text, a number, true, false or null"));
            // row keeps only the columns the JSON names, so the write later changes nothing else.
            row.insert(column->name, *plain);
            merged[i].insert(column->name, *plain);
        }
        imported << row;
    }
    // What a Get can have stored comes back: the panel's rules, not the page's.
    return CheckRows(table, merged, RuleSet::Panel);
}

}  // namespace

std::optional<Row> ReadCustomerRecord(Connection &connection, const SecretCipher &cipher, int customerId)
{
    const Table &customers = TableNamed(QLatin1String(kCustomersTable));
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QuoteName(customers.name), QuoteName(customers.keyColumn())),
        {customerId});
    // No row with that key gives no record.
    if (!query.next())
        return std::nullopt;
    return RecordToRow(customers, query.record(), cipher);
}

QByteArray CustomerJson(const Row &customer, const TableSet &tables, bool includeSecrets)
{
    QByteArrayList parts;
    // Customers always comes first, as a one-row table.
    parts << jsonTable(TableNamed(QLatin1String(kCustomersTable)), {customer}, includeSecrets);
    // Per-customer tables follow in the order PerCustomerTables gives, and only those present in
    // tables are written.
    for (const Table *table : PerCustomerTables())
        if (tables.contains(table->name))
            parts << jsonTable(*table, tables.value(table->name), includeSecrets);
    return "{\n" + parts.join(",\n") + "\n}\n";
}

std::optional<CustomerImport> ParseCustomerJson(const QByteArray &json, const Row &currentCustomer,
                                                const TableSet &currentTables, RowProblem *problem)
{
    auto fail = [problem](const RowProblem &p) -> std::optional<CustomerImport> {
        if (problem)
            *problem = p;
        return std::nullopt;
    };
    // The size is checked before parsing. The message gives the limit in MiB: 16 << 20 bytes
    // shifted right by 20 gives 16.
    if (json.size() > kMaxCustomerJsonBytes)
        return fail({QString(), 0, QString(),
                     QStringLiteral("larger than %1 MiB, far more than any customer export").arg(kMaxCustomerJsonBytes >> 20)});
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return fail({QString(), 0, QString(),
                     QStringLiteral("not JSON at offset %1: %2").arg(error.offset).arg(error.errorString())});
    if (!document.isObject())
        return fail({QString(), 0, QString(), QStringLiteral("the document must be an object of tables")});
    const QJsonObject object = document.object();
    CustomerImport import;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const Table *table = FindTable(it.key());
        const bool isCustomers = it.key() == QLatin1String(kCustomersTable);
        // The key must name the table exactly and must be Customers or a per-customer table.
        if (!table || table->name != it.key() || !(isCustomers || table->perCustomer))
            return fail({it.key(), 0, QString(), QStringLiteral("no such table of a customer")});
        if (!isCustomers && !currentTables.contains(table->name))
            return fail({it.key(), 0, QString(), QStringLiteral("the customer database has no such table")});
        // For Customers the present rows are just the current record, so the JSON Customers list
        // must hold exactly one row.
        const Rows present = isCustomers ? Rows{currentCustomer} : currentTables.value(table->name);
        Rows rows;
        // The first problem ends the parse, and no partial import is returned.
        if (const std::optional<RowProblem> p = readTable(*table, it.value(), present, rows))
            return fail(*p);
        if (isCustomers)
            import.customer = rows.value(0);
        else
            import.tables.insert(table->name, rows);
    }
    return import;
}

void WriteCustomerImport(DataModule &data, int customerId, const CustomerImport &import)
{
    Connection &connection = data.connection(DatabaseId::Customer);
    const Table &customers = TableNamed(QLatin1String(kCustomersTable));
    // The scope is committed only at the end. A DatabaseError from StoredValue, exec or
    // writeCustomerRows skips the commit, so none of the import stays.
    WriteScope scope(connection);
    QStringList sets;
    QVariantList values;
    for (auto it = import.customer.cbegin(); it != import.customer.cend(); ++it) {
        const Column *column = customers.column(it.key());
        // Unknown and key columns are skipped here rather than rejected, because callers such as
        // an add may pass rows that did not come through ParseCustomerJson.
        if (!column || isKey(customers, *column))
            continue;
        sets << QuoteName(column->name) + QStringLiteral(" = ?");
        // StoredValue turns each value into its stored form, using the data module's cipher.
        values << StoredValue(customers, *column, it.value(), data.cipher());
    }
    // An empty customer row issues no UPDATE. The id goes last in values so that it binds to the
    // WHERE placeholder after the SET placeholders.
    if (!sets.isEmpty()) {
        values << customerId;
        connection.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(QuoteName(customers.name), sets.join(QStringLiteral(", ")),
                                 QuoteName(customers.keyColumn())),
                        values);
    }
    // The per-customer tables are written inside the same scope, before it commits.
    data.writeCustomerRows(customerId, import.tables);
    scope.commit();
}

}  // namespace delvo
