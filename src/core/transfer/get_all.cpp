/*
 * Drives Get all and Send all over a fixed step table. plan() filters the table by the request's
 * area list, the user's rights, the panel model and, for a Send, a missing setting, then expands
 * each kept area into its parts. walk() runs every part through a caller's function and watches
 * the link for a cancel, a lost link or a halt. run() wraps one walk with a block recorder and an
 * ending that resets the progress bars. After a Send it keeps the plan and the recorded written
 * bytes, which verify() walks again as a Get and compares byte for byte with what was read.
 */
#include "core/transfer/get_all.h"

#include <QThread>

#include <optional>

#include "core/areas/registry.h"
#include "core/base/front.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/programming/station_key.h"
#include "core/transfer/transfer_runner.h"

namespace delvo {

namespace {

// The module's station keys travel enciphered with this installation's transport key and vector.
QString TransportSettingMissing()
{
    // Send all leaves the TCP module step out while either setting is empty or malformed. The
    // reason names the first such setting.
    return StationKeySettingsProblem(InstalledStationKeySettings());
}

}  // namespace

QString TransferName(const QString &area, const QString &part)
{
    // For example, ("zones", "panel") gives "zones/panel", while an empty part gives "zones".
    return part.isEmpty() ? area : area + QLatin1Char('/') + part;
}

// Percents rise by 7 per step, from 7 to 91, and end() then shows 100. Only the tcp-module step
// has a setting check.
const QList<AllStep> &AllSteps()
{
    // The zones and their descriptions go by the same right: the zone data of every group of the
    // model first, then the descriptions of the same groups.
    static const QList<AllStep> steps = {
        {"parameters", "PARAMETERS", 7, nullptr},
        {"times", "TIMES", 14, nullptr},
        {"zones", "ZONES", 21, nullptr},
        {"zone-descriptions", "ZONES", 28, nullptr},
        {"codes", "CODES", 35, nullptr},
        {"pgm", "PGM", 42, nullptr},
        {"phones", "PHONES", 49, nullptr},
        {"encoder", "ENCODER", 56, nullptr},
        {"access", "DOWNLOAD", 63, nullptr},
        {"wireless", "WIRELESS", 70, nullptr},
        {"power-supplies", "POWERSUPPLIES", 77, nullptr},
        {"tcp-module", "TCP", 84, &TransportSettingMissing},
        {"sms", "EVENTSPHONES", 91, nullptr},
    };
    return steps;
}

const AllStep *FindAllStep(const QString &area)
{
    // A linear search by name. Returns null for an area the table does not list.
    for (const AllStep &step : AllSteps())
        if (area == QLatin1String(step.area))
            return &step;
    return nullptr;
}

// Defaults to the registry's areas. A test may replace them before calling run().
AllSequence::AllSequence(PanelLink &link) : areas(Areas()), m_link(link)
{
}

QList<AllSequence::Planned> AllSequence::plan(const AllRequest &request, QList<AllSkip> *skipped) const
{
    QList<Planned> planned;
    for (const AllStep &step : AllSteps()) {
        const QString name = QLatin1String(step.area);
        const AreaDescription *area = nullptr;
        // No break, so if two registered areas share a name, the later one is used.
        for (const AreaDescription *a : areas)
            if (a->name == name)
                area = a;
        // An area that is not registered, or not in a non-empty request.only, is dropped without
        // an AllSkip entry.
        if (!area || (!request.only.isEmpty() && !request.only.contains(name)))
            continue;
        std::optional<AllSkip> skip;
        // The reasons are tried in order (right, model, setting), and a step records only the
        // first that applies. An unset granted allows every right.
        if (request.granted && !request.granted(QLatin1String(step.right)))
            skip = AllSkip{name, SkipReason::Right, {}};
        else if (!area->hasModel(request.panelModel))
            skip = AllSkip{name, SkipReason::Model, {}};
        else if (request.direction == AllDirection::Send && step.missingForSend) {
            // The setting check runs only for a Send. A Get of the same area goes ahead.
            if (const QString missing = step.missingForSend(); !missing.isEmpty())
                skip = AllSkip{name, SkipReason::MissingSetting, missing};
        }
        if (skip) {
            if (skipped)
                skipped->append(*skip);
            continue;
        }
        // A model with none of an area's parts still sees the bar move through the step.
        Planned p{area, &step, {QString()}};
        if (!area->parts.isEmpty())
            p.parts = area->partsFor ? area->partsFor(request.panelModel) : area->parts;
        planned.append(p);
    }
    return planned;
}

QString AllSequence::failureReason(int errorsBefore, bool busyBefore) const
{
    // A busy link before the call outranks a lost link, which outranks a link error counted during
    // the call.
    if (busyBefore)
        return QStringLiteral("άλλη λειτουργία με τον πίνακα ήταν σε εξέλιξη");
    if (!m_link.LinkConnected)
        return QStringLiteral("η σύνδεση με τον πίνακα χάθηκε");
    if (m_link.ErrorTotal > errorsBefore)
        return PanelLink::failureText();
    // The transfer failed without a link error, and its own message has told the cause.
    return QStringLiteral("δεν ολοκληρώθηκε (η αιτία εμφανίστηκε σε μήνυμα)");
}

AllOutcome AllSequence::walk(const QList<Planned> &plan, AllDirection direction,
                             const std::function<bool(const AreaDescription &, const QString &)> &call)
{
    AllOutcome outcome;
    // One command: a cancel left over from before is forgotten, one during any step ends the walk.
    LinkCommand command(m_link);
    // Reset so that a halt from an earlier walk cannot end this one.
    m_halted = false;
    const auto stopped = [this] { return m_link.stopRequested() || m_link.CancelRequested || !m_link.LinkConnected; };
    for (qsizetype i = 0; i < plan.size() && !outcome.cancelled; ++i) {
        const Planned &p = plan.at(i);
        if (progress)
            progress(p.step->percent);
        // Send all looks once more before each step, after the bar moved (nothing can have
        // cancelled in between but a step that did not run).
        if (direction == AllDirection::Send && stopped()) {
            // Cancelled before the step starts: all its parts are recorded as not run and
            // stoppedAt stays empty.
            outcome.cancelled = true;
            for (const QString &part : p.parts)
                outcome.notRun.append(TransferName(p.area->name, part));
        }
        for (qsizetype k = 0; k < p.parts.size() && !outcome.cancelled && !outcome.halted; ++k) {
            const QString what = TransferName(p.area->name, p.parts.at(k));
            const int errorsBefore = m_link.ErrorTotal;
            const bool busyBefore = m_link.OperationInProgress;
            const bool done = call(*p.area, p.parts.at(k));
            // Checked after every call, so a cancel or lost link during the transfer ends the walk
            // right after it.
            if (stopped()) {
                // The transfer the cancel (or the lost link) ended is where the run stopped; one
                // that still finished counts as done.
                outcome.cancelled = true;
                outcome.stoppedAt = what;
                if (done)
                    outcome.done.append(what);
                for (qsizetype rest = k + 1; rest < p.parts.size(); ++rest)
                    outcome.notRun.append(TransferName(p.area->name, p.parts.at(rest)));
            } else if (done) {
                outcome.done.append(what);
            } else {
                outcome.failed.append(what);
                // failureReason compares against the counters taken before this call.
                outcome.reasons.insert(what, failureReason(errorsBefore, busyBefore));
            }
            // A halt is acted on only after the current transfer is recorded, and a cancel takes
            // precedence over it.
            if (m_halted && !outcome.cancelled) {
                outcome.halted = true;
                outcome.stoppedAt = what;
                for (qsizetype rest = k + 1; rest < p.parts.size(); ++rest)
                    outcome.notRun.append(TransferName(p.area->name, p.parts.at(rest)));
            }
        }
        if (outcome.cancelled || outcome.halted) {
            // Every part of every later step is recorded as not run. With three steps and a cancel
            // during part 1 of step 2's two parts, notRun is step 2's part 2, then all of step 3.
            for (qsizetype later = i + 1; later < plan.size(); ++later)
                for (const QString &part : plan.at(later).parts)
                    outcome.notRun.append(TransferName(plan.at(later).area->name, part));
            break;
        }
    }
    // linkLost is set only alongside cancelled, when the link is down at the end of the walk.
    outcome.linkLost = outcome.cancelled && !m_link.LinkConnected;
    return outcome;
}

AllOutcome AllSequence::run(const AllRequest &request)
{
    QList<AllSkip> skipped;
    const QList<Planned> planned = plan(request, &skipped);
    m_sent.clear();
    m_written.clear();
    AllOutcome outcome;
    // One message for the whole run, not one for every step the transfer runner would refuse.
    if (request.customerId >= 0 && !LinkServesCustomer(m_link, request.customerId)) {
        outcome.refused = true;
        return outcome;
    }
    {
        // The ending runs however the steps end (an error of the database included).
        struct Ending {
            AllSequence &sequence;
            ~Ending() { sequence.end(); }
        } ending{*this};
        BlockRecorder recorder(m_link);
        const auto call = [this, &recorder](const AreaDescription &area, const QString &part) {
            // Set before each transfer so the recorded bytes are attributed to the area that moved
            // them.
            recorder.label = area.name;
            // An unset transfer makes every step fail instead of calling an empty function.
            return transfer && transfer(area, part);
        };
        outcome = walk(planned, request.direction, call);
        outcome.skipped = skipped;
        // Only a Send keeps the plan and the written bytes. After a Get both stay cleared, so
        // verify() then has nothing to walk.
        if (request.direction == AllDirection::Send) {
            m_written = recorder.written;
            m_sent = planned;
        }
    }
    return outcome;
}

void AllSequence::end()
{
    if (progress)
        progress(100);
    // A plain wait: the bar stays at 100 % for a moment, whatever else happens.
    QThread::msleep(qMax(0, m_link.timing().finishPauseMs));
    if (progress)
        progress(0);
    // The status bar is reset too, since a cancelled transfer may have left it part way.
    Front::instance().setProgress(0);
}

VerifyOutcome AllSequence::verify(const std::function<bool(const AreaDescription &, const QString &)> &readBack)
{
    VerifyOutcome result;
    BlockRecorder recorder(m_link);
    const auto call = [&recorder, &readBack](const AreaDescription &area, const QString &part) {
        recorder.label = area.name;
        return readBack(area, part);
    };
    // verify() does not call end(). It only zeroes the bar before and after the read-back.
    if (progress)
        progress(0);
    // Walked as a Get, so there is no cancel check before each step, though one after each
    // transfer still ends the walk.
    result.reading = walk(m_sent, AllDirection::Get, call);
    if (progress)
        progress(0);
    // An area whose read-back failed or did not run says so in reading; its bytes are not "not read
    // back by its get".
    const auto readWhole = [&result](const QString &area) {
        // Matches "zones" and "zones/panel" but not an area whose name merely starts with "zones".
        const auto of = [&area](const QString &what) { return what == area || what.startsWith(area + QLatin1Char('/')); };
        // An area counts as read whole when at least one of its transfers was done and none
        // failed.
        return std::any_of(result.reading.done.cbegin(), result.reading.done.cend(), of)
               && std::none_of(result.reading.failed.cbegin(), result.reading.failed.cend(), of);
    };
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
        const auto read = recorder.read.constFind(it.key());
        if (read == recorder.read.cend()) {
            // A sent byte missing from the read-back is counted against its area only if that area
            // read back whole. Otherwise reading.failed or notRun already tells it.
            if (readWhole(it.value().label))
                ++result.notReadBack[it.value().label];
        }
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
        // Every difference is counted, but only the first limit per area are shown. With limit 8
        // and 11 differences, 8 lines appear and then a line for the other 3.
        if (++shown[d.area] > limit)
            continue;
        // A memory place shows its offset as four hex digits. An area place shows the area as two
        // hex digits and the byte in decimal.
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
    // Failed read-backs are listed after all the differences.
    for (const QString &failed : reading.failed)
        lines.append(QStringLiteral("%1: δεν διαβάστηκε").arg(failed));
    return lines;
}

bool AllOutcome::incomplete() const
{
    // A skip for want of a setting makes the run incomplete, while skips for a right or the model
    // do not.
    if (!ok())
        return true;
    for (const AllSkip &skip : skipped)
        if (skip.why == SkipReason::MissingSetting)
            return true;
    return false;
}

QStringList Summary(const AllOutcome &outcome, AllDirection direction,
                    const std::function<QString(const QString &what)> &name)
{
    // Without a name function, transfers appear under their registry names.
    const auto named = [&name](const QString &what) { return name ? name(what) : what; };
    const auto list = [&named](const QStringList &whats) {
        QStringList names;
        for (const QString &what : whats)
            names.append(named(what));
        return names.join(QStringLiteral(", "));
    };
    const QString run = direction == AllDirection::Send ? QStringLiteral("Η αποστολή όλων")
                                                        : QStringLiteral("Η λήψη όλων");
    QStringList lines;
    if (outcome.refused) {
        // A refused run gets only this line, because nothing ran.
        lines.append(run + QStringLiteral(" δεν έγινε: η σύνδεση είναι με τον πίνακα άλλου πελάτη."));
        return lines;
    }
    // Tested before cancelled, because a lost link sets both.
    if (outcome.linkLost)
        lines.append(run + QStringLiteral(" σταμάτησε: η σύνδεση με τον πίνακα χάθηκε."));
    else if (outcome.cancelled)
        lines.append(run + QStringLiteral(" διακόπηκε από τον χρήστη."));
    else if (outcome.incomplete())
        lines.append(run + QStringLiteral(" ολοκληρώθηκε με προβλήματα."));
    else
        lines.append(run + QStringLiteral(" ολοκληρώθηκε επιτυχώς."));

    if (outcome.done.isEmpty())
        lines.append(QStringLiteral("Δεν ολοκληρώθηκε καμία μεταφορά."));
    else
        lines.append(QStringLiteral("Ολοκληρώθηκαν (%1): %2").arg(outcome.done.size()).arg(list(outcome.done)));
    if (!outcome.failed.isEmpty()) {
        lines.append(QStringLiteral("Απέτυχαν (%1):").arg(outcome.failed.size()));
        for (const QString &what : outcome.failed)
            lines.append(QStringLiteral("  • %1: %2").arg(named(what), outcome.reasons.value(what)));
    }
    if (!outcome.skipped.isEmpty()) {
        lines.append(QStringLiteral("Παραλείφθηκαν (%1):").arg(outcome.skipped.size()));
        for (const AllSkip &skip : outcome.skipped) {
            QString why;
            switch (skip.why) {
            case SkipReason::Right:
                why = QStringLiteral("ο χρήστης δεν έχει δικαίωμα στη σελίδα");
                break;
            case SkipReason::Model:
                why = QStringLiteral("δεν υπάρχει στο μοντέλο του πίνακα");
                break;
            case SkipReason::MissingSetting:
                why = QStringLiteral("λείπει η ρύθμιση %1").arg(skip.setting);
                break;
            }
            lines.append(QStringLiteral("  • %1: %2").arg(named(skip.area), why));
        }
    }
    // Where the run stopped is told only after a cancel or a halt.
    if (outcome.cancelled || outcome.halted) {
        if (!outcome.stoppedAt.isEmpty())
            lines.append(QStringLiteral("Σταμάτησε στο: %1.").arg(named(outcome.stoppedAt)));
        if (!outcome.notRun.isEmpty())
            lines.append(QStringLiteral("Δεν έγιναν (%1): %2").arg(outcome.notRun.size()).arg(list(outcome.notRun)));
    }
    return lines;
}

}  // namespace delvo
