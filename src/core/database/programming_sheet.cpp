#include "core/database/programming_sheet.h"

#include <QHash>
#include <QSet>

#include "core/areas/codes.h"
#include "core/areas/events_phones.h"
#include "core/areas/pgm.h"
#include "core/areas/registry.h"
#include "core/areas/wireless.h"
#include "core/areas/zones.h"
#include "core/database/schema.h"
#include "core/link/connection.h"
#include "core/programming/captions.h"

namespace delvo {

namespace {

// Columns no page shows: the receiver's registration bits decide which peripherals are listed
// (its data-transfer column is kept for the record only);
// the zones' follower bit is stored and travels with the zone data unseen; the encoder's arming
// delay and early disarm are kept for the record only.
const QSet<QString> &hiddenColumns()
{
    static const QSet<QString> columns{
        QStringLiteral("WirelessReceiver1.REGISTERED_0_31"),
        QStringLiteral("WirelessReceiver1.REGISTERED_32_47"),
        QStringLiteral("WirelessReceiver1.DATA_TRANSFER"),
        QStringLiteral("Zones.FOLLOWING"),
        QStringLiteral("Expansion1.FOLLOWING"),
        QStringLiteral("ZonesLumen.FOLLOWING"),
        QStringLiteral("EncoderParameters.DELAY_ARM"),
        QStringLiteral("EncoderParameters.EARLY_DISARM"),
        QStringLiteral("EncoderParameters.ENABLE_DELAY_ARM"),
        QStringLiteral("EncoderParameters.ENABLE_EARLY_DISARM"),
    };
    return columns;
}

// A table whose page shows a different set of columns for each kind of row (the wireless tabs):
// the sheet lists the columns every kind shares and the ones that tell the kinds' settings.
const QHash<QString, QStringList> &sharedColumns()
{
    static const QHash<QString, QStringList> columns{
        {QLatin1String(kWirelessPeripheralsTable),
         {QStringLiteral("PERIPHERAL_NUMBER"), QStringLiteral("TYPE"), QStringLiteral("DESCRIPTION"),
          QStringLiteral("ON_OFF"), QStringLiteral("TAMPER"), QStringLiteral("ZONE_PART"), QStringLiteral("PGM1"),
          QStringLiteral("PGM2"), QStringLiteral("PANIC_BUTTON_TYPE"), QStringLiteral("SOUND_LEVEL"),
          QStringLiteral("SIREN_FLASH"), QStringLiteral("LOSS_INTERVAL")}},
    };
    return columns;
}

bool isShown(const Table &table, const Column &column)
{
    if (const auto it = sharedColumns().constFind(table.name); it != sharedColumns().cend())
        return it->contains(column.name);
    return column.type != ColumnType::AutoIncrement && column.name != QLatin1String("CUSTOMER_ID") &&
           !hiddenColumns().contains(table.name + QLatin1Char('.') + column.name);
}

// Which rows of a grid the sheet lists, by table: the rows a panel of the model has, and of
// those the ones that hold programming. All rows of any other table.
struct RowFilter {
    const char *table;
    bool (*keep)(const TableSet &tables, const Row &row, int index, int panelModel);
};

bool hasAnyTrue(const Row &row, const char *prefix)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().startsWith(QLatin1String(prefix)) && it.value().toBool())
            return true;
    return false;
}

const RowFilter kRowFilters[] = {
    // Codes that are set; the note counts them.
    {kCodesTable, [](const TableSet &, const Row &row, int, int) {
         return !row.value(QLatin1String(CodesColumn::Code)).toString().isEmpty();
     }},
    {kPgmTable, [](const TableSet &, const Row &, int index, int panelModel) {
         return index < (panelModel < 0 ? kPgmOutputCount : PgmOutputCountForModel(panelModel));
     }},
    {kWirelessPeripheralsTable, [](const TableSet &tables, const Row &, int index, int panelModel) {
         const Row receiver = tables.value(QLatin1String(kWirelessReceiverTable)).value(0);
         return index < WirelessDeviceCount(panelModel) && IsWirelessRegistered(receiver, index);
     }},
    {kEventsPhonesTable1, [](const TableSet &, const Row &row, int, int) { return hasAnyTrue(row, "PHONE_"); }},
    {kEventsPhonesTable2, [](const TableSet &, const Row &row, int, int) { return hasAnyTrue(row, "PHONE_"); }},
};

const RowFilter *rowFilter(const QString &table)
{
    for (const RowFilter &f : kRowFilters)
        if (table == QLatin1String(f.table))
            return &f;
    return nullptr;
}

// The tables of an area a panel of the model has: a zone area only the tables of the model's zone
// groups (every group when the model is not known).
QStringList tablesFor(const AreaDescription &area, int panelModel)
{
    if (area.tables.size() != ZoneGroupNames().size() || area.parts != ZoneGroupNames())
        return area.tables;
    const QStringList groups = panelModel < 0 ? ZoneGroupNames() : ZoneGroupsFor(panelModel);
    QStringList tables;
    for (const QString &group : groups)
        tables << ZoneTableName(ZoneGroupIndex(group));
    return tables;
}

QString cellText(const Column &column, const QVariant &value)
{
    const QString shown = ShownValue(value);
    if (column.secret != Secret::None)
        return shown.isEmpty() ? QString() : SecretMask();
    return shown;
}

SheetTable sheetTable(const TableSet &tables, const Table &table, int panelModel)
{
    SheetTable sheet;
    sheet.caption = TableCaption(table.name);
    QList<const Column *> columns;
    for (const Column &c : table.columns)
        if (isShown(table, c)) {
            columns << &c;
            sheet.columns << FieldCaption(table.name, c.name);
        }
    const Rows rows = tables.value(table.name);
    const RowFilter *filter = rowFilter(table.name);
    sheet.card = rows.size() == 1 && !filter;
    for (int index = 0; index < rows.size(); ++index) {
        const Row &row = rows.at(index);
        if (filter && !filter->keep(tables, row, index, panelModel))
            continue;
        QStringList cells;
        for (const Column *c : std::as_const(columns))
            cells << cellText(*c, row.value(c->name));
        sheet.rows << cells;
    }
    if (table.name == QLatin1String(kCodesTable))
        sheet.note = QStringLiteral("Ορισμένοι κωδικοί: %1 από %2").arg(sheet.rows.size()).arg(rows.size());
    return sheet;
}

}  // namespace

QList<SheetSection> BuildProgrammingSheet(const TableSet &tables, int panelModel)
{
    QList<SheetSection> sheet;
    QSet<QString> printed;
    for (const AreaDescription *area : Areas()) {
        if (panelModel >= 0 && !area->hasModel(panelModel))
            continue;
        SheetSection section{area->name, AreaPageCaption(area->name), {}};
        // An area whose tables another area printed already (the zone descriptions are a column of
        // the zone tables) adds nothing.
        for (const QString &name : tablesFor(*area, panelModel)) {
            if (printed.contains(name))
                continue;
            printed.insert(name);
            section.tables << sheetTable(tables, TableNamed(name), panelModel);
        }
        if (!section.tables.isEmpty())
            sheet << section;
    }
    return sheet;
}

}  // namespace delvo
