/*
 * Maps fault names to SimFault values in both directions and parses rule text such as "drop@3-5"
 * into a SimFaultRule. Every lookup scans the one name table, so AllFaults() lists faults in its
 * row order.
 */
#include "panelsim/sim_faults.h"

#include <QStringList>

namespace delvo::sim {

namespace {
struct FaultNameRow {
    SimFault fault;
    const char *name;
};
constexpr FaultNameRow kFaultNames[] = {
    {SimFault::Drop, "drop"},   {SimFault::CorruptTrailer, "corrupt"}, {SimFault::Echo, "echo"},
    {SimFault::Delay, "delay"}, {SimFault::Split, "split"},            {SimFault::HangUp, "hangup"},
    {SimFault::Garble, "garble"}, {SimFault::Repeat, "repeat"},
};
}  // namespace

QString FaultName(SimFault fault)
{
    for (const auto &row : kFaultNames) {
        if (row.fault == fault)
            return QString::fromLatin1(row.name);
    }
    return QString();
}

std::optional<SimFault> FaultFromName(const QString &name)
{
    for (const auto &row : kFaultNames) {
        // Matching ignores case, so "DROP" and "Drop" both give SimFault::Drop.
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.fault;
    }
    return std::nullopt;
}

QList<SimFault> AllFaults()
{
    QList<SimFault> list;
    for (const auto &row : kFaultNames)
        list.append(row.fault);
    return list;
}

std::optional<SimFaultRule> ParseFaultRule(const QString &text)
{
    // Worked case: "split@3-5" gives at=5, name "split", range "3-5", first 3, last 5. "split@3-"
    // keeps last at 0, meaning the 3rd request on. "split@0" and "split@5-3" are rejected.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const auto fault = FaultFromName(at < 0 ? text : text.left(at));
    if (!fault)
        return std::nullopt;
    SimFaultRule rule;
    rule.fault = *fault;
    if (at < 0)
        return rule;
    const QString range = text.mid(at + 1);
    const qsizetype dash = range.indexOf(QLatin1Char('-'));
    bool ok = false;
    // toInt fails on an empty string, so "drop@" and "drop@-5" return nothing.
    rule.first = (dash < 0 ? range : range.left(dash)).toInt(&ok);
    if (!ok || rule.first < 1)
        return std::nullopt;
    if (dash < 0) {
        rule.last = rule.first;
    } else if (dash + 1 < range.size()) {
        rule.last = range.mid(dash + 1).toInt(&ok);
        if (!ok || rule.last < rule.first)
            return std::nullopt;
    }
    return rule;
}

}  // namespace delvo::sim
