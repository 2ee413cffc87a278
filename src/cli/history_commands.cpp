// The panel's history on the command line: the snapshots of a customer, their differences field
// by field (with each other, with the customer's record or with the panel), pruning and pins.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli.h"
#include "core/areas/registry.h"
#include "core/history/history_compare.h"
#include "core/history/panel_compare.h"
#include "core/history/snapshot_store.h"
#include "core/programming/area.h"
#include "core/transfer/transfer_runner.h"

namespace delvo::cli {

namespace {

// diff(1)'s exit statuses.
constexpr int kDiffEqual = 0;
// Usage and data errors in RunDiff also return kDiffTrouble, so scripts see 2 for anything that is
// not a finished comparison.
constexpr int kDiffDifferent = 1;
constexpr int kDiffTrouble = 2;

// A model without a name here is printed as its number, so an unlisted model still shows up in the
// list.
QString modelText(int model)
{
    switch (model) {
    case Kestra16Model:
        return QStringLiteral("Kestra16");
    case Kestra32Model:
        return QStringLiteral("Kestra32/Tamrin");
    case LumenModel:
        return QStringLiteral("Lumen");
    default:
        return QString::number(model);
    }
}

// The negative field widths in arg pad on the right. Direction is left-aligned in 5 characters and
// what() in 20, so the columns line up. The time gets a literal " UTC" suffix, an empty way prints
// as "-", and a pinned snapshot ends with "  pinned".
QString snapshotLine(const Snapshot &s)
{
    return QStringLiteral("%1  %2  %3  %4  %5@%6  %7  %8 %9%10")
        .arg(s.id)
        .arg(s.takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC"))
        .arg(DirectionText(s.direction), -5)
        .arg(s.what(), -20)
        .arg(s.origin.user, s.origin.host)
        .arg(s.origin.way.isEmpty() ? QStringLiteral("-") : s.origin.way)
        .arg(modelText(s.panelModel), s.firmware)
        .arg(s.pinned ? QStringLiteral("  pinned") : QString());
}

// Unlike snapshotLine, the JSON keeps the raw values: the model as a number, an empty way as an
// empty string, and the time in ISO form.
QJsonObject snapshotJson(const Snapshot &s)
{
    return QJsonObject{{QStringLiteral("id"), s.id},
                       {QStringLiteral("taken_at"), s.takenAt.toString(Qt::ISODate)},
                       {QStringLiteral("direction"), DirectionText(s.direction)},
                       {QStringLiteral("area"), s.area},
                       {QStringLiteral("part"), s.part},
                       {QStringLiteral("user"), s.origin.user},
                       {QStringLiteral("host"), s.origin.host},
                       {QStringLiteral("way"), s.origin.way},
                       {QStringLiteral("visit"), s.origin.visit},
                       {QStringLiteral("panel_model"), s.panelModel},
                       {QStringLiteral("firmware"), s.firmware},
                       {QStringLiteral("image"), s.imageId},
                       {QStringLiteral("pinned"), s.pinned}};
}

// A missing --customer prints a message and returns none. Otherwise the result is whatever
// parser.number gives. Callers print nothing further when this returns none.
std::optional<int> customerOf(const CommandParser &parser, const QCommandLineOption &customer)
{
    if (!parser.isSet(customer)) {
        PrintError(QStringLiteral("--customer ID is required"));
        return std::nullopt;
    }
    return parser.number(customer);
}

// The customer's snapshot of that id, or none with a message.
std::optional<Snapshot> customerSnapshot(PanelHistory &history, int customerId, int snapshotId)
{
    // Checking customerId means a snapshot id that exists but belongs to another customer is
    // treated as missing. One customer's command cannot pin or compare another's snapshot.
    const std::optional<Snapshot> s = history.snapshot(snapshotId);
    if (!s || s->customerId != customerId) {
        PrintError(QStringLiteral("the customer %1 has no snapshot %2").arg(customerId).arg(snapshotId));
        return std::nullopt;
    }
    return s;
}

// No difference means the comparison could not be made, so the problem is printed and the result
// is 2. Otherwise each change gets a line, then a count line. For example, 3 changes and 40 equal
// fields give three lines, the counts, and exit 1. No changes give exit 0.
int printDifference(const std::optional<AreaDifference> &difference, const QString &problem)
{
    if (!difference) {
        PrintError(problem);
        return kDiffTrouble;
    }
    for (const FieldChange &change : difference->changes)
        PrintOut(change.describe());
    PrintOut(QString::fromUtf8("%1 διαφορές, %2 ίδια πεδία").arg(difference->changes.size()).arg(difference->equal));
    return difference->changes.isEmpty() ? kDiffEqual : kDiffDifferent;
}

// The record against the panel: each area's changes (record → panel), the areas changed on the
// panel since their last snapshot, and the counts.
int printComparison(const PanelComparison &comparison)
{
    // A comparison that stopped part way counts as trouble even when no area reported a problem.
    // Trouble outranks differences: one area problem gives 2 even if other areas differ.
    bool trouble = comparison.stopped;
    for (const AreaComparison &a : comparison.areas) {
        const QString &page = a.caption;
        if (!a.problem.isEmpty()) {
            PrintError(page + QStringLiteral(": ") + a.problem);
            trouble = true;
        }
        // Lines starting "! " name areas changed on the panel since their last snapshot, set apart
        // from the field changes.
        for (const QString &line : a.changedSinceTexts())
            PrintOut(QStringLiteral("! ") + page + QStringLiteral(": ") + line);
        for (const FieldChange &change : a.difference.changes)
            PrintOut(change.describe());
    }
    PrintOut(comparison.countsText());
    if (trouble)
        return kDiffTrouble;
    // Only a run without trouble reaches this point. It gives 0 when no area differs and 1
    // otherwise.
    return comparison.differing() == 0 ? kDiffEqual : kDiffDifferent;
}

}  // namespace

// Validates the option combinations first, then does exactly one of three things: prune,
// pin/unpin, or list the snapshots. Validation failures return kExitUsage; an unknown customer or
// a database error returns kExitFailed.
int RunHistory(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli history [prune | pin | unpin] --customer ID [options]"),
                         QStringLiteral(
                             "The panel's history of a customer: every area read from or written to the panel, when\n"
                             "(UTC), by whom, from which workstation, by which way, with the panel's model and\n"
                             "firmware, oldest first.\n"
                             "  history --customer ID [--area A] [--json]   the snapshots\n"
                             "  history prune --customer ID --keep N         keep the last N of each area (and part)\n"
                             "                                               and every pinned one\n"
                             "  history pin|unpin --customer ID --snapshot S a snapshot that prune never removes"));
    const QCommandLineOption customer = CustomerOption();
    const QCommandLineOption area(QStringLiteral("area"), QStringLiteral("Only this area: %1.").arg(AreaNames()),
                                  QStringLiteral("A"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("The snapshots as a JSON array."));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("With prune: how many of each area stay."),
                                  QStringLiteral("N"));
    const QCommandLineOption snapshot(QStringLiteral("snapshot"), QStringLiteral("With pin and unpin: the snapshot."),
                                      QStringLiteral("S"));
    for (const QCommandLineOption &o : {customer, area, json, keep, snapshot})
        parser.addOption(o);
    if (const int status = parser.parse(arguments, 0, 1); status >= 0)
        return status;
    // With no action word, value(0) is an empty string, which selects the listing.
    const QString action = parser.positional().value(0);
    if (!action.isEmpty() && action != QLatin1String("prune") && action != QLatin1String("pin")
        && action != QLatin1String("unpin")) {
        PrintError(QStringLiteral("history takes prune, pin or unpin, not \"%1\" (see --help)").arg(action));
        return kExitUsage;
    }
    const std::optional<int> id = customerOf(parser, customer);
    if (!id)
        return kExitUsage;
    if (parser.isSet(area) && !FindArea(parser.value(area))) {
        PrintError(QStringLiteral("no area \"%1\"; the areas are: %2").arg(parser.value(area), AreaNames()));
        return kExitUsage;
    }
    // Comparing the two booleans with != acts as an exclusive or. Prune without --keep fails (true
    // != false), and --keep without prune fails too.
    if ((action == QLatin1String("prune")) != parser.isSet(keep)) {
        PrintError(QStringLiteral("--keep N goes with prune, and prune needs it"));
        return kExitUsage;
    }
    const bool pinning = action == QLatin1String("pin") || action == QLatin1String("unpin");
    if (pinning != parser.isSet(snapshot)) {
        PrintError(QStringLiteral("--snapshot S goes with pin and unpin, and they need it"));
        return kExitUsage;
    }
    // When number yields none, nothing more is printed here. A parsed negative value gets its own
    // message.
    std::optional<int> keepCount;
    if (parser.isSet(keep)) {
        keepCount = parser.number(keep);
        if (!keepCount || *keepCount < 0) {
            if (keepCount)
                PrintError(QStringLiteral("--keep takes 0 or more"));
            return kExitUsage;
        }
    }
    std::optional<int> snapshotId;
    // The assignment inside the condition sets snapshotId only for pin and unpin. It stays empty
    // for listing and prune.
    if (pinning && !(snapshotId = parser.number(snapshot)))
        return kExitUsage;

    // The customer's record must exist before the history is touched. An unknown id ends with
    // kExitFailed.
    OpenData open(globals);
    if (!open.ok() || !open.customerRecord(*id))
        return kExitFailed;
    PanelHistory &history = PanelHistory::of(open.data());
    try {
        // The checks above make keepCount and snapshotId mutually exclusive and tie each to its
        // action. Testing them in turn therefore picks the action.
        if (keepCount) {
            const int removed = history.prune(*id, *keepCount);
            PrintOut(QString::fromUtf8("%1 στιγμιότυπα διαγράφηκαν").arg(removed));
            return kExitOk;
        }
        if (snapshotId) {
            // The snapshot must belong to this customer before its pin changes.
            if (!customerSnapshot(history, *id, *snapshotId))
                return kExitFailed;
            // Pin sets the flag and unpin clears it. Either way the exit is kExitOk.
            history.setPinned(*snapshotId, action == QLatin1String("pin"));
            return kExitOk;
        }
        // Without --area, an empty string is passed as the area.
        const QList<Snapshot> list = history.snapshots(*id, parser.value(area));
        if (parser.isSet(json)) {
            QJsonArray array;
            for (const Snapshot &s : list)
                array.append(snapshotJson(s));
            // A failed write to standard output turns into kExitFailed even though the list was
            // read.
            return WriteStandardOutput(QJsonDocument(array).toJson()) ? kExitOk : kExitFailed;
        }
        for (const Snapshot &s : list)
            PrintOut(snapshotLine(s));
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    return kExitOk;
}

// Four modes: a snapshot against the record (the default), against another snapshot, or against
// the panel read now, and the record against the panel area by area. Every error path returns
// kDiffTrouble, as diff(1) does.
int RunDiff(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli diff --customer ID --from S [--to T | record | panel "
                                        "CONNECTION]\n       delvolite-cli diff --customer ID --from record --to panel "
                                        "[--area A] CONNECTION"),
                         QStringLiteral(
                             "The differences, field by field, between a snapshot of the panel's history and another\n"
                             "snapshot of the same area, the customer's record (the default), or what the panel holds\n"
                             "now (--to panel, with a connection: the area is read back, which records a snapshot).\n"
                             "One line a field: page, row, column, old value → new value; codes and keys masked.\n"
                             "--from record --to panel: the customer's record against the panel, area by area (every\n"
                             "area, or --area A), with the counts of fields differing, equal and not on the panel's\n"
                             "model, and a line for each area changed on the panel since this program last read or\n"
                             "wrote it.\n"
                             "Exit status as diff(1): 0 no differences, 1 differences, 2 trouble."));
    PanelOptions panelOptions;
    panelOptions.addTo(parser);
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("The snapshot to compare, or \"record\" (with --to panel)."),
                                  QStringLiteral("S"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("Another snapshot, \"record\" (default) or \"panel\"."),
                                QStringLiteral("T"));
    const QCommandLineOption area(QStringLiteral("area"),
                                  QStringLiteral("With --from record: only this area: %1.").arg(AreaNames()),
                                  QStringLiteral("A"));
    parser.addOption(from);
    parser.addOption(to);
    parser.addOption(area);
    if (const int status = parser.parse(arguments, 0, 0); status >= 0)
        return status == kExitOk ? kExitOk : kDiffTrouble;
    const std::optional<int> id = customerOf(parser, panelOptions.customer);
    if (!id || !parser.isSet(from)) {
        if (id)
            PrintError(QStringLiteral("--from SNAPSHOT is required"));
        return kDiffTrouble;
    }
    // A snapshot, or the record itself (compared with the panel, area by area).
    std::optional<int> fromId;
    // "record" leaves fromId empty. Anything else must parse as a number, or the command ends with
    // 2.
    if (parser.value(from) != QLatin1String("record") && !(fromId = parser.number(from)))
        return kDiffTrouble;
    // The record-against-panel comparison covers every area unless --area narrows it. --area is
    // refused with a snapshot, because a snapshot already names its own area.
    QList<const AreaDescription *> onlyAreas = Areas();
    if (parser.isSet(area)) {
        const AreaDescription *named = FindArea(parser.value(area));
        if (!named || fromId) {
            PrintError(named ? QStringLiteral("--area goes with --from record")
                             : QStringLiteral("no area \"%1\"; the areas are: %2").arg(parser.value(area), AreaNames()));
            return kDiffTrouble;
        }
        onlyAreas = {named};
    }
    // Without --to the target is "record". Any other word than "record" or "panel" must be a
    // snapshot id.
    const QString target = parser.isSet(to) ? parser.value(to) : QStringLiteral("record");
    std::optional<int> toId;
    if (target != QLatin1String("record") && target != QLatin1String("panel")) {
        bool ok = false;
        toId = target.toInt(&ok);
        if (!ok) {
            PrintError(QStringLiteral("--to takes a snapshot, record or panel, not \"%1\"").arg(target));
            return kDiffTrouble;
        }
    }

    // result starts as trouble, so a connection that fails before compare runs still gives 2.
    if (target == QLatin1String("panel")) {
        int result = kDiffTrouble;
        // The record against the panel area by area, or one snapshot against its area read back
        // (which records a snapshot) and decoded over it.
        const auto compare = [&](ConnectedPanel &panel) {
            TransferRunner runner(panel.data, panel.link, WriteBack::Commit);
            runner.panelModel = panel.manager.PanelModel;
            // Without fromId this is --from record --to panel: every chosen area is read and
            // compared with the record.
            if (!fromId) {
                result = printComparison(ComparePanel(runner, panel.link, panel.data, *id, onlyAreas));
                return result != kDiffTrouble;
            }
            PanelHistory &history = PanelHistory::of(panel.data);
            const std::optional<Snapshot> base = customerSnapshot(history, *id, *fromId);
            // An unknown snapshot or an area name not found in the registry both end here.
            // customerSnapshot has already printed a message in the first case.
            const AreaDescription *snapshotArea = base ? FindArea(base->area) : nullptr;
            if (!snapshotArea)
                return false;
            // Reading the snapshot's area (and part) back records a new snapshot. The customer's
            // current rows are passed along with the read.
            const PanelRead read =
                ReadPanelArea(runner, panel.link, history, *snapshotArea, *id, panel.data.readCustomerRows(*id), base->part);
            if (!read.ok) {
                if (!read.problem.isEmpty())
                    PrintError(read.problem);
                return false;
            }
            QString problem;
            // The old snapshot is decoded over the rows just read. If that fails, difference stays
            // empty and printDifference reports the problem with 2.
            const std::optional<TableSet> then = SnapshotRows(history, *base, read.rows, &problem);
            std::optional<AreaDifference> difference;
            if (then)
                difference = CompareAreaRows(*snapshotArea, *then, read.rows);
            result = printDifference(difference, problem);
            // Differences count as success for RunConnected. Only trouble makes the callback fail.
            return result != kDiffTrouble;
        };
        const int status = RunConnected(arguments, globals, parser, panelOptions, [&](ConnectedPanel &panel) {
            try {
                return compare(panel);
            } catch (const DatabaseError &e) {
                PrintError(e.message());
                return false;
            }
        });
        // If the connected run did not end with kExitOk, the exit is 2 whatever compare set.
        // Otherwise compare's 0, 1 or 2 stands.
        return status == kExitOk ? result : kDiffTrouble;
    }
    // Every panel case returned above, so an empty fromId here means --from record was used
    // without --to panel.
    if (!fromId) {
        PrintError(QStringLiteral("--from record goes with --to panel"));
        return kDiffTrouble;
    }

    OpenData open(globals);
    if (!open.ok() || !open.customerRecord(*id))
        return kDiffTrouble;
    PanelHistory &history = PanelHistory::of(open.data());
    try {
        const std::optional<Snapshot> base = customerSnapshot(history, *id, *fromId);
        if (!base)
            return kDiffTrouble;
        // The record is read once and serves both the record and the snapshot comparisons.
        const TableSet record = open.data().readCustomerRows(*id);
        QString problem;
        // No toId here means the target is "record", the default.
        if (!toId)
            return printDifference(CompareWithRecord(history, *base, record, &problem), problem);
        const std::optional<Snapshot> other = customerSnapshot(history, *id, *toId);
        if (!other)
            return kDiffTrouble;
        return printDifference(CompareSnapshots(history, *base, *other, record, &problem), problem);
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kDiffTrouble;
    }
}

}  // namespace delvo::cli
