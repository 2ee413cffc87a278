/*
 * Keeps the one ordered list of area descriptions and answers lookups on it. kAreas holds one
 * describe function per area; Areas() calls each once, on first use, and keeps the addresses they
 * return. FindArea, AreaNames and AreaSecrets each walk that kept list, so their order and content
 * follow kAreas.
 */
#include "core/areas/registry.h"

#include "core/areas/access.h"
#include "core/areas/codes.h"
#include "core/areas/parameters.h"
#include "core/areas/times.h"
#include "core/areas/zone_descriptions.h"
#include "core/areas/zones.h"
#include "core/areas/encoder.h"
#include "core/areas/pgm.h"
#include "core/areas/phones.h"
#include "core/areas/wireless.h"
#include "core/areas/events_phones.h"
#include "core/areas/power_supplies.h"
#include "core/areas/tcp_module.h"

namespace delvo {

namespace {

using Describe = const AreaDescription &(*)();

// One line per area, in the order of Get all (whose steps, with their rights and progress, are the
// table in core/transfer/get_all.cpp).
const Describe kAreas[] = {
    &ParametersArea,
    &TimesArea,
    &ZonesArea,
    &ZoneDescriptionsArea,
    &CodesArea,
    &PgmArea,
    &PhonesArea,
    &EncoderArea,
    &AccessArea,
    &WirelessArea,
    &PowerSuppliesArea,
    &TcpModuleArea,
    &SmsArea,
};

}  // namespace

const QList<const AreaDescription *> &Areas()
{
    // The lambda runs only on the first call, so each describe function is called once and every
    // later call returns the same list.
    static const QList<const AreaDescription *> areas = [] {
        QList<const AreaDescription *> list;
        for (Describe describe : kAreas)
            list.append(&describe());
        return list;
    }();
    return areas;
}

const AreaDescription *FindArea(const QString &name)
{
    // A linear search where the first match wins; names are compared with QString equality, so
    // case must match.
    for (const AreaDescription *a : Areas())
        if (a->name == name)
            return a;
    return nullptr;
}

QString AreaNames()
{
    QStringList names;
    for (const AreaDescription *a : Areas())
        names.append(a->name);
    return names.join(QStringLiteral(", "));
}

TraceSecrets AreaSecrets()
{
    TraceSecrets secrets;
    for (const AreaDescription *a : Areas()) {
        // Only areas marked secret contribute. For each one, every image area number and every
        // memory range (first..last) is added; for example, tcp-module adds 0x1580..0x1675.
        if (!a->secret)
            continue;
        for (const AreaImage &image : a->images)
            secrets.areas.insert(image.area);
        for (const MemoryRange &range : a->memory)
            secrets.memory.append({range.first, range.last});
    }
    return secrets;
}

}  // namespace delvo
