#pragma once
// "Σύγκριση με τον πίνακα": the customer's record against what the panel holds, as the compare of
// any page shows it. Above, the counts (fields differing, equal, not on the panel's model) and, in
// red, every area changed on the panel since this program last read or wrote it. Below, one line
// an area (its counts) with its differing fields under it: page, row, field, the record's value
// and the panel's. From here the person takes the panel's values into the record (the areas or
// fields chosen), sends the record, or sends only the areas that differ.

#include <QDialog>

#include <functional>

#include "core/base/front.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace delvo {

struct FieldChange;
struct PanelComparison;

class TFPanelCompare : public QDialog {
    Q_OBJECT
public:
    using Take = std::function<void(const QString &area, const QList<FieldChange> &fields)>;
    TFPanelCompare(PanelComparison &comparison, Take take, QWidget *parent = nullptr);

    CompareChoice choice() const { return m_choice; }

    // Takes the panel's values of what is chosen in the list: an area line takes the whole area,
    // field lines those fields.
    void btnTakeClick();
    // Shows the comparison as it now stands.
    void fill();

    QLabel *lblCounts = nullptr;
    QLabel *lblChangedOnPanel = nullptr;
    QTreeWidget *lstCompare = nullptr;
    QPushButton *btnTake = nullptr;
    QPushButton *btnSendAll = nullptr;
    QPushButton *btnSendDiffering = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void updateButtons();
    void finish(CompareChoice choice);

    PanelComparison &m_comparison;
    Take m_take;
    CompareChoice m_choice = CompareChoice::Close;
};

}  // namespace delvo
