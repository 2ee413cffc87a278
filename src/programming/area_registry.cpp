#include "programming/area_registry.h"

#include "programming/access.h"

namespace delvo {

namespace {

// The first row of a customer's one-row table (created empty when the table has none yet).
Row &singleRow(TableSet &tables, const QString &table)
{
    Rows &rows = tables[table];
    if (rows.isEmpty())
        rows.append(Row());
    return rows.first();
}

QList<AreaTransfer> makeAreas()
{
    QList<AreaTransfer> areas;
    // Each area adds its row here.
    areas.append({QStringLiteral("access"),
                  [](PanelLink &link, TableSet &tables) {
                      return GetAccessArea(link, singleRow(tables, QLatin1String(kAccessTable)));
                  },
                  [](PanelLink &link, const TableSet &tables) {
                      const Rows rows = tables.value(QLatin1String(kAccessTable));
                      return SendAccessArea(link, AccessValuesOf(rows.value(0)));
                  }});
    return areas;
}

}  // namespace

const QList<AreaTransfer> &Areas()
{
    static const QList<AreaTransfer> areas = makeAreas();
    return areas;
}

const AreaTransfer *FindArea(const QString &name)
{
    for (const AreaTransfer &a : Areas()) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

}  // namespace delvo
