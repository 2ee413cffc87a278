#pragma once
// Snapshots of the panel's history read back as rows and compared, field by field, with each other
// or with the customer's record; and a snapshot put back into the record.

#include <QString>

#include <optional>

#include "core/base/rows.h"
#include "core/history/field_difference.h"
#include "core/history/snapshot_store.h"

namespace delvo {

class DataModule;

// The rows of the snapshot's area as its image gives them, over base (the customer's rows). None,
// with the reason in *problem, when the area is unknown or the image cannot be decoded. Database
// errors are thrown.
std::optional<TableSet> SnapshotRows(PanelHistory &history, const Snapshot &snapshot, const TableSet &base,
                                     QString *problem = nullptr);

// The same for an image of the snapshot already at hand.
std::optional<TableSet> SnapshotImageRows(const Snapshot &snapshot, const PanelImage &image, const TableSet &base);

// from → to, over the customer's rows. None, with the reason, when either cannot be decoded or they
// are not of the same area and part.
std::optional<AreaDifference> CompareSnapshots(PanelHistory &history, const Snapshot &from, const Snapshot &to,
                                               const TableSet &record, QString *problem = nullptr);
// The snapshot → the customer's record as it is now.
std::optional<AreaDifference> CompareWithRecord(PanelHistory &history, const Snapshot &snapshot,
                                                const TableSet &record, QString *problem = nullptr);

// What restoring the snapshot into the customer's record would change (its difference record →
// snapshot), and the rows the record's tables of the area would then hold.
struct RestorePlan {
    AreaDifference changes;
    TableSet rows;  // the area's tables only
};
std::optional<RestorePlan> PlanRestore(PanelHistory &history, const Snapshot &snapshot, const TableSet &record,
                                       QString *problem = nullptr);

}  // namespace delvo
