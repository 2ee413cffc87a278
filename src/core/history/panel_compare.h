#pragma once
// The customer's record compared with what the panel holds now, area by area and field by field.
// Each area is read back from the panel (which records a snapshot, as every read does) into a copy
// of the record's rows, and the copy compared with the record: the fields that differ (record →
// panel), those that are equal, and those the connected panel's model does not have (an area its
// model lacks, or fields its read leaves untouched while it gives the same column elsewhere: the
// rows past the model's count). Columns an area never reads from any panel are not counted. For each area (and part) the read is also held
// against the last snapshot this program recorded of it before the compare: when the panel's
// bytes differ from it, someone changed the panel since (at the keypad, or another workstation),
// and the comparison says so before the record is sent over it.
//
// The comparison keeps the panel's rows, so that the panel's values can be taken into the record
// afterwards (an area whole or single fields) without reading the panel again.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/rows.h"
#include "core/history/field_difference.h"
#include "core/history/panel_image.h"
#include "core/history/snapshot_store.h"

namespace delvo {

class DataModule;
class PanelLink;
class TransferRunner;
struct AreaDescription;

// One part of an area as it was read.
struct PartRead {
    QString part;                   // empty for an area of one piece
    PanelImage image;               // the bytes the panel sent
    std::optional<Snapshot> last;   // the last snapshot of the area and part recorded before the read
    // The panel's bytes differ from those of `last` (where both hold a place).
    bool changedSince = false;
    // Those changes field by field (last → now), when the last snapshot can be decoded; empty
    // otherwise even when changedSince is set.
    QList<FieldChange> changesSince;
};

// The area read back from the panel over a copy of the record's rows of its tables.
struct PanelRead {
    bool ok = false;        // every part was read and decoded
    QString problem;        // why not, when the person has not been told already ("" otherwise)
    TableSet rows;          // the area's tables as the panel holds them (the record's where not read)
    int unread = 0;         // fields the read left untouched (the record's value stands)
    // Of those, the fields of a column the read gave elsewhere in the area: the connected panel's
    // model does not have them (the rest are columns the area never reads from a panel).
    int notOnModel = 0;
    QList<PartRead> parts;  // in the order read
};

// Reads the area (the part, or every part of the runner's model) back from the panel through the
// runner, into a copy of record's rows of the area's tables; nothing of the customer changes but
// the snapshots the reads record. A failed or cancelled read has told the person through the front.
PanelRead ReadPanelArea(TransferRunner &runner, PanelLink &link, PanelHistory &history, const AreaDescription &area,
                        int customerId, const TableSet &record, const QString &part = QString());

struct AreaComparison {
    const AreaDescription *area = nullptr;
    QString caption;            // as the person knows the area: its page's caption by default
    bool onModel = true;        // the connected panel's model has the area (else nothing was read)
    bool read = false;          // read and decoded whole
    QString problem;            // why it could not be compared
    AreaDifference difference;  // record (before) → panel (after); equal excludes the unread fields
    int unread = 0;             // fields the read did not give: neither equal nor differing
    int notOnModel = 0;         // of the record's fields, those the panel's model does not have
    TableSet panelRows;         // the area's tables as the panel holds them
    QList<PartRead> parts;

    bool differs() const { return !difference.changes.isEmpty(); }
    bool changedSince() const;
    // "Άλλαξε στον πίνακα μετά την τελευταία λήψη της 17/12/2026 09:41 (χρήστης, σταθμός)", one
    // line for each part changed since its last snapshot (local time).
    QStringList changedSinceTexts() const;
};

struct PanelComparison {
    int customerId = -1;
    QList<AreaComparison> areas;  // in the order compared
    bool stopped = false;         // a read failed or was cancelled: the later areas were not compared

    int differing() const;   // fields
    int equal() const;
    int notOnModel() const;
    // The areas with a difference, and those the panel was read for, by the registry's name.
    QStringList differingAreas() const;
    QStringList comparedAreas() const;
    bool changedSince() const;
    // "Διαφορές: 3 πεδία σε 2 περιοχές · ίδια: 1200 · δεν υπάρχουν στο μοντέλο: 40": the counts,
    // always all three, even when nothing differs.
    QString countsText() const;
    AreaComparison *find(const QString &area);
};

// Compares the customer's record with the panel for each area in turn (the runner's model decides
// which areas and parts the panel has). Stops at the first read that fails or is cancelled; the
// areas compared until then are kept. Database errors are thrown.
PanelComparison ComparePanel(TransferRunner &runner, PanelLink &link, DataModule &data, int customerId,
                             const QList<const AreaDescription *> &areas);

// The record's rows of the area's tables with the panel's values put in: of every field when
// fields is empty, else of those fields only (by table, row and column).
TableSet TakenFromPanel(const AreaComparison &compared, const TableSet &record, const QList<FieldChange> &fields = {});

// Takes the panel's values into the customer's record (an area whole, or the fields) as any edit:
// inside the customer's transaction, which Save or the leave question ends. The area's difference
// is then worked out again against the record. Database errors are thrown.
void TakeFromPanel(DataModule &data, PanelComparison &comparison, const QString &area,
                   const QList<FieldChange> &fields = {});

}  // namespace delvo
