#pragma once
// "Ιστορικό πίνακα": the panel's history of the current customer. The snapshots by visit (when,
// who, workstation, way, areas, read or write); two chosen → their differences field by field as
// the pages name them; one chosen → "Επαναφορά στην εγγραφή" shows first what it would change,
// then puts the snapshot's rows into the customer's rows inside the customer's transaction (Save or
// the leave question ends it, as for any edit).

#include <QList>

#include "core/history/field_difference.h"
#include "core/history/snapshot_store.h"
#include "ui/widgets/page.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace delvo {

class DataModule;

class TfrmHistory : public Page {
    Q_OBJECT
public:
    explicit TfrmHistory(TFMain &main);
    ~TfrmHistory() override;

    void enterSheet() override;

    // Reads the current customer's snapshots again.
    void refresh();
    // The snapshots chosen in the list, oldest first.
    QList<Snapshot> chosen() const;
    // Shows the differences of the two chosen snapshots (older → newer).
    void btnCompareClick();
    // Shows what the chosen snapshot would change in the record and, when the person agrees, puts
    // it there.
    void btnRestoreClick();

    QTreeWidget *lstSnapshots = nullptr;
    QTreeWidget *lstDifferences = nullptr;
    QLabel *lblSummary = nullptr;
    QPushButton *btnCompare = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnRefresh = nullptr;

    static const QString &restoreCaption();

private:
    DataModule *data() const;
    void showDifference(const AreaDifference &difference);
    void updateButtons();

    // Who transfers, and how: the logged-in user and the connection made on the communication page.
    SnapshotOrigin origin() const;

    QList<Snapshot> m_snapshots;
    QString m_visit;  // when the connection in use came up (UTC)
};

}  // namespace delvo
