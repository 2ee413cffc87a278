/*
 * Shows the result of comparing the record with the panel's contents, one area at a time, and lets
 * the user copy panel values into the record or pick a kind of send. `fill` builds the tree from
 * `m_comparison`: a bold line per area with its summary, red notes for changes made on the panel
 * since it was last read or written, and a line per differing field. Each line stores its area
 * name and change index in item data roles. `btnTakeClick` turns the selection into calls of the
 * take callback and then rebuilds the tree from `m_comparison`. `finish` stores the chosen send
 * and accepts, after a warning when the panel has changed.
 */
#include "ui/shell/panel_compare_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/text.h"
#include "core/history/panel_compare.h"
#include "core/programming/area.h"

namespace delvo {

namespace {

// Holds the area's name; it is set on area lines and field lines but not on notes.
constexpr int kAreaRole = Qt::UserRole + 1;
constexpr int kChangeRole = Qt::UserRole + 2;  // position in the area's changes; -1 the area's line
// `kAreaLine` marks an area's own line, and `kNoteLine` marks a red note. `btnTakeClick` ignores
// notes because they are neither area lines nor indices of 0 or more.
constexpr int kAreaLine = -1;
constexpr int kNoteLine = -2;

// Checks three cases in order: the area is not on this panel model, the area was not read, and
// otherwise the counts. For example, 3 changes, 40 equal fields and 2 fields missing from the
// model give "διαφορές: 3 · ίδια: 40 · δεν υπάρχουν στο μοντέλο: 2".
QString areaSummary(const AreaComparison &a)
{
    if (!a.onModel)
        return u("δεν υπάρχει σε αυτό το μοντέλο πίνακα (%1 πεδία)").arg(a.notOnModel);
    if (!a.read)
        return a.problem.isEmpty() ? u("δεν συγκρίθηκε") : u("δεν συγκρίθηκε: ") + a.problem;
    QString text = u("διαφορές: %1 · ίδια: %2").arg(a.difference.changes.size()).arg(a.difference.equal);
    if (a.notOnModel > 0)
        text += u(" · δεν υπάρχουν στο μοντέλο: %1").arg(a.notOnModel);
    return text;
}

}  // namespace

// `take` is called once for each area the user takes values from; an empty field list means the
// whole area.
TFPanelCompare::TFPanelCompare(PanelComparison &comparison, Take take, QWidget *parent)
    : QDialog(parent), m_comparison(comparison), m_take(std::move(take))
{
    setObjectName(QStringLiteral("FPanelCompare"));
    setWindowTitle(u("Σύγκριση με τον πίνακα"));
    auto *layout = new QVBoxLayout(this);

    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    QFont bold = lblCounts->font();
    bold.setBold(true);
    lblCounts->setFont(bold);
    layout->addWidget(lblCounts);

    lblChangedOnPanel = new QLabel(this);
    lblChangedOnPanel->setObjectName(QStringLiteral("lblChangedOnPanel"));
    lblChangedOnPanel->setWordWrap(true);
    lblChangedOnPanel->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblChangedOnPanel->setFont(bold);
    layout->addWidget(lblChangedOnPanel);

    lstCompare = new QTreeWidget(this);
    lstCompare->setObjectName(QStringLiteral("lstCompare"));
    lstCompare->setHeaderLabels({u("Γραμμή"), u("Πεδίο"), u("Στην εγγραφή"), u("Στον πίνακα")});
    lstCompare->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lstCompare, 1);

    auto *hint = new QLabel(u("Επιλέξτε μια περιοχή ή πεδία και πιέστε «Λήψη τιμών του πίνακα» για να περάσουν "
                              "οι τιμές του πίνακα στην εγγραφή (ως αλλαγή που αποθηκεύεται με την Αποθήκευση)."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    btnTake = new QPushButton(u("Λήψη τιμών του πίνακα"), this);
    btnTake->setObjectName(QStringLiteral("btnTake"));
    btnSendAll = new QPushButton(u("Αποστολή της εγγραφής"), this);
    btnSendAll->setObjectName(QStringLiteral("btnSendAll"));
    btnSendDiffering = new QPushButton(u("Αποστολή μόνο όσων διαφέρουν"), this);
    btnSendDiffering->setObjectName(QStringLiteral("btnSendDiffering"));
    btnClose = new QPushButton(u("Κλείσιμο"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnTake);
    buttons->addStretch();
    buttons->addWidget(btnSendAll);
    buttons->addWidget(btnSendDiffering);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // Both send buttons go through `finish`, so the warning about panel changes applies to each of
    // them. Close rejects without setting `m_choice`.
    connect(btnTake, &QPushButton::clicked, this, &TFPanelCompare::btnTakeClick);
    connect(btnSendAll, &QPushButton::clicked, this, [this] { finish(CompareChoice::SendAll); });
    connect(btnSendDiffering, &QPushButton::clicked, this, [this] { finish(CompareChoice::SendDiffering); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstCompare, &QTreeWidget::itemSelectionChanged, this, &TFPanelCompare::updateButtons);
    // `fill` also sets the button states, so the buttons are correct from the first showing.
    fill();
    resize(900, 560);
}

void TFPanelCompare::fill()
{
    lblCounts->setText(m_comparison.countsText());
    // Each note is prefixed with its area's caption so that the notes of several areas can be told
    // apart in one label.
    QStringList changed;
    for (const AreaComparison &a : std::as_const(m_comparison.areas))
        for (const QString &line : a.changedSinceTexts())
            changed << a.caption + QStringLiteral(": ") + line;
    if (m_comparison.stopped)
        changed << u("Η σύγκριση σταμάτησε: οι περιοχές που ακολουθούν δεν συγκρίθηκαν.");
    // The overwrite warning is added only when the panel changed since its last read or write. A
    // stopped comparison on its own does not add it.
    if (!changed.isEmpty() && m_comparison.changedSince())
        changed << u("Μια αποστολή θα γράψει την εγγραφή πάνω σε αυτές τις αλλαγές.");
    lblChangedOnPanel->setText(changed.join(QLatin1Char('\n')));
    lblChangedOnPanel->setVisible(!changed.isEmpty());

    // Clearing drops the old items and their selection, so after a take the Take button is
    // disabled again until something new is selected.
    lstCompare->clear();
    for (const AreaComparison &a : std::as_const(m_comparison.areas)) {
        auto *areaItem = new QTreeWidgetItem(lstCompare, {a.caption + QStringLiteral(" — ") + areaSummary(a)});
        areaItem->setFirstColumnSpanned(true);
        areaItem->setData(0, kAreaRole, a.area->name);
        areaItem->setData(0, kChangeRole, kAreaLine);
        QFont font = areaItem->font(0);
        font.setBold(true);
        areaItem->setFont(0, font);
        // An area without differences can be neither selected nor taken as a whole; notes are
        // handled the same way.
        if (!a.differs())
            areaItem->setFlags(Qt::ItemIsEnabled);
        for (const QString &line : a.changedSinceTexts()) {
            auto *note = new QTreeWidgetItem(areaItem, {line});
            note->setFirstColumnSpanned(true);
            note->setData(0, kChangeRole, kNoteLine);
            note->setForeground(0, QColor(0xb0, 0, 0));
            note->setFlags(Qt::ItemIsEnabled);
        }
        for (int i = 0; i < a.difference.changes.size(); ++i) {
            const FieldChange &c = a.difference.changes.at(i);
            auto *item = new QTreeWidgetItem(areaItem, {c.rowLabel, c.caption, c.before, c.after});
            item->setData(0, kAreaRole, a.area->name);
            // `btnTakeClick` uses this index to find the `FieldChange` again and checks it against
            // the size of the change list.
            item->setData(0, kChangeRole, i);
        }
        areaItem->setExpanded(true);
    }
    // The area lines span the columns; the field lines' columns fit their texts.
    int rowWidth = lstCompare->header()->sectionSizeHint(0);
    for (int a = 0; a < lstCompare->topLevelItemCount(); ++a)
        for (int i = 0; i < lstCompare->topLevelItem(a)->childCount(); ++i)
            if (lstCompare->topLevelItem(a)->child(i)->data(0, kChangeRole).toInt() >= 0)
                rowWidth = qMax(rowWidth, lstCompare->fontMetrics().horizontalAdvance(lstCompare->topLevelItem(a)->child(i)->text(0)));
    lstCompare->setColumnWidth(0, rowWidth + 3 * lstCompare->indentation());
    for (int c = 1; c < lstCompare->columnCount(); ++c)
        lstCompare->resizeColumnToContents(c);
    updateButtons();
}

void TFPanelCompare::updateButtons()
{
    // Take needs a selection, Send all needs at least one compared area, and Send differing needs
    // at least one differing area.
    btnTake->setEnabled(!lstCompare->selectedItems().isEmpty());
    btnSendAll->setEnabled(!m_comparison.comparedAreas().isEmpty());
    btnSendDiffering->setEnabled(!m_comparison.differingAreas().isEmpty());
}

void TFPanelCompare::btnTakeClick()
{
    // Whole areas first, then the fields of the other areas chosen.
    QStringList wholeAreas;
    // This is keyed by area name, so field takes are applied in the order of the area names.
    QMap<QString, QList<FieldChange>> fields;
    for (QTreeWidgetItem *item : lstCompare->selectedItems()) {
        const QString area = item->data(0, kAreaRole).toString();
        const int change = item->data(0, kChangeRole).toInt();
        if (change == kAreaLine)
            wholeAreas << area;
        else if (const AreaComparison *a = m_comparison.find(area); a && change >= 0 && change < a->difference.changes.size())
            fields[area] << a->difference.changes.at(change);
    }
    // Whole areas are taken first. Field picks inside an area that is also taken whole are
    // dropped, so that no area is taken twice.
    for (const QString &area : std::as_const(wholeAreas))
        m_take(area, {});
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (!wholeAreas.contains(it.key()))
            m_take(it.key(), it.value());
    // The tree is rebuilt so that it shows what `m_comparison` holds after the takes.
    fill();
}

// Any answer other than Yes leaves the dialog open and stores no choice.
void TFPanelCompare::finish(CompareChoice choice)
{
    // Changes made on the panel since it was last read or written are not overwritten unseen.
    if (m_comparison.changedSince()
        && Front::instance().ask(windowTitle(),
                                 u("Ο πίνακας άλλαξε μετά την τελευταία λήψη ή αποστολή (δείτε την κόκκινη "
                                   "σημείωση). Η αποστολή θα γράψει την εγγραφή πάνω σε αυτές τις αλλαγές. Να γίνει "
                                   "η αποστολή;"),
                                 Buttons::YesNo, MessageIcon::Warning)
               != Answer::Yes)
        return;
    // The choice is stored before `accept()` so that it is already set when `exec` returns to the
    // caller.
    m_choice = choice;
    accept();
}

}  // namespace delvo
