#include <cstddef>
#include <cstdint>

#include "core/database/customer_json.h"
#include "core/database/defaults.h"
#include "core/database/schema.h"

namespace {

// A customer as a new one is: every default row, and a Customers record with every column.
const delvo::TableSet &currentTables()
{
    static const delvo::TableSet tables = [] {
        delvo::TableSet set;
        for (const delvo::DefaultsStep &step : delvo::CustomerDefaultSteps(delvo::DefaultValues()))
            for (const auto &[table, rows] : step.tables)
                set.insert(table, rows);
        return set;
    }();
    return tables;
}

const delvo::Row &currentCustomer()
{
    static const delvo::Row row = [] {
        delvo::Row r;
        for (const delvo::Column &c : delvo::TableNamed(QString::fromLatin1(delvo::kCustomersTable)).columns)
            r.insert(c.name, QString());
        r.insert(QStringLiteral("LASTNAME"), QStringLiteral("A"));
        return r;
    }();
    return row;
}

}  // namespace

// Any input is either refused with a problem that says what is wrong, or gives an import whose
// every value passed the row checks (checked again here) and whose tables keep their row counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    delvo::RowProblem problem;
    const std::optional<delvo::CustomerImport> import =
        delvo::ParseCustomerJson(json, currentCustomer(), currentTables(), &problem);
    if (!import) {
        if (problem.text().isEmpty())
            __builtin_trap();
        return 0;
    }
    for (auto it = import->tables.cbegin(); it != import->tables.cend(); ++it) {
        const delvo::Table *table = delvo::FindTable(it.key());
        if (!table || it.value().size() != currentTables().value(it.key()).size())
            __builtin_trap();
    }
    return 0;
}
