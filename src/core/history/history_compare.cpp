/*
 * Turns stored snapshots back into rows of their area and compares them field by field. Each entry
 * point goes through SnapshotRows, which looks the area up, fetches the snapshot's image from the
 * history and decodes it over the given rows. It then hands the rows to CompareAreaRows. Any
 * failure returns nullopt, with the reason in *problem when the caller gives one.
 */
#include "core/history/history_compare.h"

#include "core/areas/registry.h"
#include "core/history/image_decode.h"
#include "core/programming/area.h"

namespace delvo {

namespace {

// Writes the reason only when the caller asked for one, so every caller may pass a null problem.
bool fail(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

// Packs a dotted firmware text into one byte, the first number in the high nibble and the second
// in the low. For example, "2.5" gives 0x25, and "3" gives 0x30 because the missing part reads as
// 0. Each number keeps only its low four bits, so "18.1" gives 0x21.
quint8 firmwareByte(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    return quint8(((parts.value(0).toInt() & 0x0F) << 4) | (parts.value(1).toInt() & 0x0F));
}

}  // namespace

std::optional<TableSet> SnapshotImageRows(const Snapshot &snapshot, const PanelImage &image, const TableSet &base)
{
    const AreaDescription *area = FindArea(snapshot.area);
    // No reason is given here; SnapshotRows looks the area up itself to word one.
    if (!area)
        return std::nullopt;
    return DecodeImage(*area, snapshot.part, snapshot.panelModel, firmwareByte(snapshot.firmware), image, base);
}

std::optional<TableSet> SnapshotRows(PanelHistory &history, const Snapshot &snapshot, const TableSet &base,
                                     QString *problem)
{
    const AreaDescription *area = FindArea(snapshot.area);
    if (!area) {
        fail(problem, QStringLiteral("άγνωστη περιοχή \"%1\"").arg(snapshot.area));
        return std::nullopt;
    }
    std::optional<TableSet> rows = SnapshotImageRows(snapshot, history.image(snapshot), base);
    if (!rows)
        fail(problem, QStringLiteral("η εικόνα του στιγμιότυπου %1 (%2) δεν αποκωδικοποιείται: δεν περιέχει όσα "
                                     "διαβάζει η λήψη της περιοχής")
                          .arg(snapshot.id)
                          .arg(snapshot.what()));
    return rows;
}

std::optional<AreaDifference> CompareSnapshots(PanelHistory &history, const Snapshot &from, const Snapshot &to,
                                               const TableSet &record, QString *problem)
{
    if (from.area != to.area || from.part != to.part) {
        fail(problem, QStringLiteral("τα στιγμιότυπα %1 (%2) και %3 (%4) δεν είναι της ίδιας περιοχής")
                          .arg(from.id)
                          .arg(from.what())
                          .arg(to.id)
                          .arg(to.what()));
        return std::nullopt;
    }
    const std::optional<TableSet> before = SnapshotRows(history, from, record, problem);
    if (!before)
        return std::nullopt;
    const std::optional<TableSet> after = SnapshotRows(history, to, record, problem);
    if (!after)
        return std::nullopt;
    // SnapshotRows already found this area for both snapshots, so FindArea gives it again here.
    return CompareAreaRows(*FindArea(from.area), *before, *after);
}

std::optional<AreaDifference> CompareWithRecord(PanelHistory &history, const Snapshot &snapshot,
                                                const TableSet &record, QString *problem)
{
    const std::optional<TableSet> before = SnapshotRows(history, snapshot, record, problem);
    if (!before)
        return std::nullopt;
    return CompareAreaRows(*FindArea(snapshot.area), *before, record);
}

std::optional<RestorePlan> PlanRestore(PanelHistory &history, const Snapshot &snapshot, const TableSet &record,
                                       QString *problem)
{
    // The difference runs record → snapshot, the reverse of CompareWithRecord, so each change
    // reads as what restoring would write.
    const std::optional<TableSet> rows = SnapshotRows(history, snapshot, record, problem);
    if (!rows)
        return std::nullopt;
    // The decoded rows are those of the area's own tables, and only those.
    return RestorePlan{CompareAreaRows(*FindArea(snapshot.area), record, *rows), *rows};
}

}  // namespace delvo
