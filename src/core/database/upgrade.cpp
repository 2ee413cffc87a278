#include "core/database/upgrade.h"

#include <QSqlQuery>

#include "core/database/connection.h"
#include "core/database/defaults.h"
#include "core/database/customer_find.h"
#include "core/database/customer_hold.h"
#include "core/database/history_schema.h"
#include "core/database/schema.h"
#include "core/database/table_io.h"

namespace delvo {

namespace {

// Column steps in the order they run: table and the columns added when missing. Types and defaults
// come from the schema.
struct ColumnStep {
    const char *table;
    QList<const char *> columns;
};

// The server's indexes and triggers of the schema by name. Making one waits for every open
// transaction that wrote to its table (another workstation's unsaved edits, up to the lock
// time-out), so a start makes only those that are missing.
QStringList serverObjects(Connection &connection)
{
    QStringList names;
    QSqlQuery q = connection.exec(QStringLiteral(
        "SELECT relname FROM pg_class WHERE relkind = 'i' AND relnamespace = current_schema()::regnamespace "
        "UNION ALL SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
        "WHERE c.relnamespace = current_schema()::regnamespace AND NOT t.tgisinternal"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Whether a statement makes an index or trigger that `existing` names already.
bool makesExisting(const QString &statement, const QStringList &existing)
{
    for (const char *form : {"CREATE INDEX IF NOT EXISTS \"", "CREATE OR REPLACE TRIGGER \""}) {
        const QString prefix = QString::fromLatin1(form);
        if (!statement.startsWith(prefix))
            continue;
        const qsizetype end = statement.indexOf(QLatin1Char('"'), prefix.size());
        return end > 0 && existing.contains(statement.mid(prefix.size(), end - prefix.size()));
    }
    return false;
}

void runServerStatements(Connection &connection, const QStringList &statements)
{
    const QStringList existing = serverObjects(connection);
    for (const QString &statement : statements)
        if (!makesExisting(statement, existing))
            connection.exec(statement);
}

QList<ColumnStep> columnSteps()
{
    QList<ColumnStep> steps{
        {"Parameters", {"AUTO_DAYLIGHT"}},
        {"EncoderParameters", {"TEST_CODE_CONTACT_ID_A", "TEST_CODE_CONTACT_ID_B"}},
        {"Customers", {"IP3", "IP2", "IP1", "IP0", "DYNDNS", "PORT"}},
        {"Zones", {"FOLLOWING"}},
        {"Expansion1", {"FOLLOWING"}},
        {"ZonesLumen", {"FOLLOWING"}},
        {"WirelessPeripherals1",
         {"PANIC_BUTTON_TYPE", "DESCRIPTION", "LOSS_INTERVAL", "SIREN_PART1", "SIREN_PART2", "SIREN_PART3",
          "SIREN_PART4", "SIREN_SIGNAL1", "SIREN_SIGNAL2", "SIREN_SIGNAL3", "SIREN_SIGNAL4", "SIREN_FIRE1",
          "SIREN_FIRE2", "SIREN_FIRE3", "SIREN_FIRE4", "SOUND_TYPE_PART_1", "SOUND_TYPE_PART_2", "SOUND_TYPE_PART_3",
          "SOUND_TYPE_PART_4", "SOUND_LEVEL", "SHOCK_SENSOR_SENSITIVITY", "SIREN_FLASH", "MAGNETIC_IO_1_TYPE",
          "MAGNETIC_IO_1_ZONE_PGM", "MAGNETIC_IO_2_TYPE", "MAGNETIC_IO_2_ZONE_PGM", "MAGNETIC_IO_1_CORRESPONDENCE_TYPE",
          "MAGNETIC_IO_2_CORRESPONDENCE_TYPE", "REMOTE_PANIC_BUTTON_PGM"}},
    };
    return steps;
}

QList<int> customerIds(Connection &c)
{
    QList<int> ids;
    QSqlQuery q = c.exec(QStringLiteral("SELECT \"CUST_ID\" FROM \"Customers\""));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// The rows a table step writes for one customer.
Rows tableStepRows(const QString &table, const DefaultValues &values)
{
    if (table.startsWith(QLatin1String("EventsPhones")))
        return EventsPhonesRows(75);
    if (table.startsWith(QLatin1String("WirelessPeripherals"))) {
        Rows rows;
        for (int n = 1; n <= 48; ++n)
            rows << Row{{QStringLiteral("PERIPHERAL_NUMBER"), n},
                        {QStringLiteral("TYPE"), QString::fromUtf8("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ")},
                        {QStringLiteral("CORRESPONDENCE"), QString::fromUtf8("ΖΩΝΗ")},
                        {QStringLiteral("ON_OFF"), false},
                        {QStringLiteral("TAMPER"), true},
                        {QStringLiteral("ZONE_PART"), 0},
                        {QStringLiteral("DELETE"), false},
                        {QStringLiteral("PGM1"), 0},
                        {QStringLiteral("PGM2"), 0},
                        {QStringLiteral("PANIC_BUTTON"), QString::fromUtf8("ΣΙΩΠΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ")},
                        {QStringLiteral("DESCRIPTION"), QStringLiteral("")}};
        return rows;
    }
    if (table == QLatin1String("ZonesLumen")) {
        Rows rows;
        for (int z = 1; z <= 16; ++z)
            rows << ZoneDefaultRow(z, KestraZoneType(z), z == 1 ? 10 : 0, true);
        return rows;
    }
    // One row holding only CUSTOMER_ID: the columns take their defaults. A default that is a
    // setting (the station key) is written here, enciphered, instead of living in the file.
    Row row;
    for (const Column &c : TableNamed(table).columns)
        if (c.defaultIsEncryptionKey)
            row.insert(c.name, values.encryptionKey);
    return {row};
}

}  // namespace

bool UpgradeCustomerDatabase(Connection &connection, const SecretCipher &cipher, const DefaultValues &values)
{
    WriteScope scope(connection);
    bool changed = false;
    bool created = false;
    QStringList tables = connection.tableNames();

    // The column steps run once more after the table steps when a table was created: a table made
    // with the columns of its first version gets the newer ones in the same start, so pages and a
    // customer added before the next start find every column.
    const auto addMissingColumns = [&] {
        for (const ColumnStep &step : columnSteps()) {
            const Table &table = TableNamed(QString::fromLatin1(step.table));
            if (!tables.contains(table.name, Qt::CaseInsensitive))
                continue;
            const QStringList present = connection.columnNames(table.name);
            for (const char *name : step.columns) {
                if (present.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
                    continue;
                connection.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                    .arg(QuoteName(table.name), ColumnDefinition(*table.column(QString::fromLatin1(name)), connection.dialect())));
                changed = true;
            }
        }
    };
    addMissingColumns();

    static const char *const kTableSteps[] = {"EventsPhones1",     "EventsPhones2",     "SMSLanguage",
                                              "WirelessPeripherals1", "WirelessPeripherals2", "WirelessReceiver1",
                                              "WirelessReceiver2", "PowerSupplies",     "Tcp",
                                              "ZonesLumen"};
    for (const char *name : kTableSteps) {
        const Table &table = TableNamed(QString::fromLatin1(name));
        if (tables.contains(table.name, Qt::CaseInsensitive))
            continue;
        connection.exec(CreateTableSql(table, table.upgradeCreateColumns, connection.dialect()));
        connection.exec(CreateIndexSql(table));
        const Rows rows = tableStepRows(table.name, values);
        for (int customerId : customerIds(connection))
            InsertRows(connection, table, customerId, rows, cipher);
        tables << table.name;
        created = true;
    }
    if (created) {
        addMissingColumns();
        changed = true;
    }
    // The panel's history: empty tables, filled by the transfers from now on.
    for (const Table *table : HistoryTables()) {
        if (tables.contains(table->name, Qt::CaseInsensitive))
            continue;
        connection.exec(CreateTableSql(*table, -1, connection.dialect()));
        connection.exec(CreateIndexSql(*table));
        tables << table->name;
        changed = true;
    }
    // The customer find table: built and filled for every customer when missing; its triggers
    // keep it in step afterwards. The prefix indexes of earlier versions go. Not a change that
    // calls for a compaction.
    if (tables.contains(QStringLiteral("Customers"), Qt::CaseInsensitive)) {
        for (const QString &statement : DropPrefixSearchIndexesSql())
            connection.exec(statement);
        const bool fill = !tables.contains(CustomerFindTable(), Qt::CaseInsensitive);
        if (connection.onServer()) {
            // The customer holds and the notices of the other workstations' changes.
            runServerStatements(connection, CreateCustomerFindSql(connection.dialect()) + SharedWorkSql());
        } else {
            for (const QString &statement : CreateCustomerFindSql(connection.dialect()))
                connection.exec(statement);
        }
        if (fill)
            connection.exec(FillCustomerFindSql(connection.dialect()));
    }
    scope.commit();
    return changed;
}

bool UpgradeUsersDatabase(Connection &connection)
{
    WriteScope scope(connection);
    bool changed = false;
    const Table &access = TableNamed(QStringLiteral("Access"));
    for (const char *name : {"WIRELESS", "TCP", "EVENTSPHONES", "POWERSUPPLIES"}) {
        const QString column = QString::fromLatin1(name);
        if (connection.columnNames(access.name).contains(column, Qt::CaseInsensitive))
            continue;
        connection.exec(QStringLiteral("ALTER TABLE \"Access\" ADD COLUMN %1").arg(ColumnDefinition(*access.column(column), connection.dialect())));
        // POWERSUPPLIES defaults to true for every user; the others are granted to the administrator.
        if (column != QLatin1String("POWERSUPPLIES"))
            connection.exec(QStringLiteral("UPDATE \"Access\" SET %1 = 1 WHERE \"ACCESS_ID\" = 1").arg(QuoteName(column)));
        changed = true;
    }
    scope.commit();
    return changed;
}

QStringList MissingFromDeclaration(Connection &connection, DatabaseId id)
{
    QStringList missing;
    const QStringList tables = connection.tableNames();
    for (const Table &table : TablesOf(id)) {
        if (!tables.contains(table.name, Qt::CaseInsensitive)) {
            missing << table.name;
            continue;
        }
        const QStringList present = connection.columnNames(table.name);
        for (const Column &column : table.columns)
            if (!present.contains(column.name, Qt::CaseInsensitive))
                missing << table.name + QLatin1Char('.') + column.name;
    }
    if (id == DatabaseId::Customer && !tables.contains(CustomerFindTable(), Qt::CaseInsensitive))
        missing << CustomerFindTable();
    return missing;
}

}  // namespace delvo
