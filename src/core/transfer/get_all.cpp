#include "core/transfer/get_all.h"

#include <QThread>

#include "core/areas/registry.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"

namespace delvo {

const QList<AllStep> &AllSteps()
{
    // The zones and their descriptions go by the same right: the zone data of every group of the
    // model first, then the descriptions of the same groups.
    static const QList<AllStep> steps = {
        {"parameters", "PARAMETERS", 7},
        {"times", "TIMES", 14},
        {"zones", "ZONES", 21},
        {"zone-descriptions", "ZONES", 28},
        {"codes", "CODES", 35},
        {"pgm", "PGM", 42},
        {"phones", "PHONES", 49},
        {"encoder", "ENCODER", 56},
        {"access", "DOWNLOAD", 63},
        {"wireless", "WIRELESS", 70},
        {"power-supplies", "POWERSUPPLIES", 77},
        {"tcp-module", "TCP", 84},
        {"sms", "EVENTSPHONES", 91},
    };
    return steps;
}

const AllStep *FindAllStep(const QString &area)
{
    for (const AllStep &step : AllSteps())
        if (area == QLatin1String(step.area))
            return &step;
    return nullptr;
}

AllSequence::AllSequence(PanelLink &link) : areas(Areas()), m_link(link)
{
}

QList<AllSequence::Planned> AllSequence::plan(const AllRequest &request) const
{
    QList<Planned> planned;
    for (const AllStep &step : AllSteps()) {
        const QString name = QLatin1String(step.area);
        const AreaDescription *area = nullptr;
        for (const AreaDescription *a : areas)
            if (a->name == name)
                area = a;
        if (!area || (!request.only.isEmpty() && !request.only.contains(name)))
            continue;
        if ((request.granted && !request.granted(QLatin1String(step.right))) || !area->hasModel(request.panelModel))
            continue;
        // A model with none of an area's parts still sees the bar move through the step.
        Planned p{area, &step, {QString()}};
        if (!area->parts.isEmpty())
            p.parts = area->partsFor ? area->partsFor(request.panelModel) : area->parts;
        planned.append(p);
    }
    return planned;
}

AllOutcome AllSequence::walk(const QList<Planned> &plan, AllDirection direction,
                             const std::function<bool(const AreaDescription &, const QString &)> &call)
{
    AllOutcome outcome;
    // One command: a cancel left over from before is forgotten, one during any step ends the walk.
    LinkCommand command(m_link);
    const auto stopped = [this] { return m_link.stopRequested() || m_link.CancelRequested || !m_link.LinkConnected; };
    for (const Planned &p : plan) {
        if (progress)
            progress(p.step->percent);
        // Send all looks once more before each step, after the bar moved (nothing can have
        // cancelled in between but a step that did not run).
        if (direction == AllDirection::Send && stopped()) {
            outcome.cancelled = true;
            break;
        }
        for (const QString &part : p.parts) {
            const QString what = part.isEmpty() ? p.area->name : p.area->name + QLatin1Char('/') + part;
            (call(*p.area, part) ? outcome.done : outcome.failed).append(what);
            if (stopped()) {
                outcome.cancelled = true;
                break;
            }
        }
        if (outcome.cancelled)
            break;
    }
    return outcome;
}

AllOutcome AllSequence::run(const AllRequest &request)
{
    const QList<Planned> planned = plan(request);
    m_sent.clear();
    m_written.clear();
    AllOutcome outcome;
    {
        // The ending runs however the steps end (an error of the database included).
        struct Ending {
            AllSequence &sequence;
            ~Ending()
            {
                if (sequence.progress)
                    sequence.progress(100);
                // A plain wait: the bar stays at 100 % for a moment, whatever else happens.
                QThread::msleep(qMax(0, sequence.m_link.timing().finishPauseMs));
                if (sequence.progress)
                    sequence.progress(0);
            }
        } ending{*this};
        BlockRecorder recorder(m_link);
        const auto call = [this, &recorder](const AreaDescription &area, const QString &part) {
            recorder.label = area.name;
            return transfer && transfer(area, part);
        };
        outcome = walk(planned, request.direction, call);
        if (request.direction == AllDirection::Send) {
            m_written = recorder.written;
            m_sent = planned;
        }
    }
    return outcome;
}

VerifyOutcome AllSequence::verify(const std::function<bool(const AreaDescription &, const QString &)> &readBack)
{
    VerifyOutcome result;
    BlockRecorder recorder(m_link);
    const auto call = [&recorder, &readBack](const AreaDescription &area, const QString &part) {
        recorder.label = area.name;
        return readBack(area, part);
    };
    if (progress)
        progress(0);
    result.reading = walk(m_sent, AllDirection::Get, call);
    if (progress)
        progress(0);
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
        const auto read = recorder.read.constFind(it.key());
        if (read == recorder.read.cend())
            ++result.notReadBack[it.value().label];
        else if (read.value().value != it.value().value)
            result.differences.append({it.value().label, it.key(), it.value().value, read.value().value});
    }
    return result;
}

QStringList VerifyOutcome::describe(int limit) const
{
    QStringList lines;
    QMap<QString, int> shown;
    for (const ByteDifference &d : differences) {
        if (++shown[d.area] > limit)
            continue;
        const QString place = d.place.area == PanelPlace::kMemoryPlace
                                  ? QStringLiteral("μνήμη 0x%1").arg(d.place.offset, 4, 16, QLatin1Char('0'))
                                  : QStringLiteral("περιοχή 0x%1 byte %2")
                                        .arg(d.place.area, 2, 16, QLatin1Char('0'))
                                        .arg(d.place.offset);
        lines.append(QStringLiteral("%1: %2: στάλθηκε 0x%3, διαβάστηκε 0x%4")
                         .arg(d.area, place)
                         .arg(d.sent, 2, 16, QLatin1Char('0'))
                         .arg(d.read, 2, 16, QLatin1Char('0')));
    }
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (it.value() > limit)
            lines.append(QStringLiteral("%1: και %2 ακόμη διαφορές").arg(it.key()).arg(it.value() - limit));
    for (const QString &failed : reading.failed)
        lines.append(QStringLiteral("%1: δεν διαβάστηκε").arg(failed));
    return lines;
}

}  // namespace delvo
