#include "core/areas/registry.h"

#include "core/areas/access.h"
#include "core/programming/block_loops.h"
#include "core/areas/codes.h"

namespace delvo {

namespace {

QList<AreaTransfer> makeAreas()
{
    QList<AreaTransfer> areas;
    // Each area adds its row here.
    areas.append({QStringLiteral("codes"),
                  [](PanelLink &link, TableSet &tables) {
                      // Both tables change together, and only when the whole area has arrived.
                      Rows codes = tables.value(QLatin1String(kCodesTable));
                      Row technician = tables.value(QLatin1String(kTechnicianTable)).value(0);
                      if (!GetCodesArea(link, codes, technician))
                          return false;
                      tables[QLatin1String(kCodesTable)] = codes;
                      SingleRow(tables, QLatin1String(kTechnicianTable)) = technician;
                      return true;
                  },
                  [](PanelLink &link, const TableSet &tables) {
                      return SendCodesArea(link, tables.value(QLatin1String(kCodesTable)),
                                           tables.value(QLatin1String(kTechnicianTable)).value(0));
                  },
                  {QLatin1String(kCodesTable), QLatin1String(kTechnicianTable)}});
    areas.append({QStringLiteral("access"),
                  [](PanelLink &link, TableSet &tables) {
                      return GetAccessArea(link, SingleRow(tables, QLatin1String(kAccessTable)));
                  },
                  [](PanelLink &link, const TableSet &tables) {
                      const Rows rows = tables.value(QLatin1String(kAccessTable));
                      return SendAccessArea(link, AccessValuesOf(rows.value(0)));
                  },
                  {QLatin1String(kAccessTable)}});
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
