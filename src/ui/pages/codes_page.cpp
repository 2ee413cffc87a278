/*
 * Builds the codes page: a banded grid over table Codes and two boxes bound to the technician
 * table. The grid's model, CodesGridModel, locks the master row's partition cells, refuses a code
 * that is not 4 to 6 digits (or an emptied master code) and refills the four rights from the
 * level. The technician box is checked when the focus leaves it: the page's event filter remembers
 * its text on entry and hands every leave to edtTechnicianCodeExit. On Send, sendRows overwrites
 * the technician row with the boxes as shown and with the default code from the maker's settings
 * page.
 */
#include "ui/pages/codes_page.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include "core/database/table_model.h"
#include "core/programming/block_loops.h"
#include "core/areas/codes.h"
#include "ui/pages/norva_page.h"
#include "core/base/front.h"
#include "ui/shell/main_window.h"
#include "core/base/text.h"

namespace delvo {

namespace {


// Column names of table Codes as QStrings, compared with the column name each grid callback
// receives.
const QString kCode = QLatin1String(CodesColumn::Code);
const QString kLevel = QLatin1String(CodesColumn::Level);
const QString kBelongPart = QLatin1String(CodesColumn::BelongPart);
const QString kControl1 = QLatin1String(CodesColumn::ControlPart1);
const QString kControl2 = QLatin1String(CodesColumn::ControlPart2);
// The four rights columns in band order; indices 0 to 3 feed the bands below, and together they
// are the cells only the level rule may set.
const QStringList kRights = {QLatin1String(CodesColumn::TimeDate), QLatin1String(CodesColumn::ChangeCode), QLatin1String(CodesColumn::ChangePart), QLatin1String(CodesColumn::BypassZones)};

// A code has 4 to 6 digits; only digits can be typed, at most six.
constexpr int kMinCodeDigits = 4;
// Also caps the grid's code column, so a seventh digit cannot be typed there.
constexpr int kMaxCodeDigits = 6;
// The technician code must have exactly this many digits; edtTechnicianCodeExit refuses three as
// well as none.
constexpr int kTechnicianDigits = 4;

// Band captions over the grid and the columns under each; the last band spans both
// controlled-partition columns, so two check cells share one caption.
QList<Band> codeBands()
{
    return {
        {u("Αριθμός κωδικού"), {QLatin1String(CodesColumn::CodeNumber)}},
        {u("Κωδικός"), {kCode}},
        {u("Επίπεδο κωδικού"), {kLevel}},
        {u("Αλλαγή ώρας-ημερομηνίας Αυτόματη όπλιση-αφόπλιση"), {kRights[0]}},
        {u("Αλλαγή κωδικών"), {kRights[1]}},
        {u("Αλλαγή τμήματος"), {kRights[2]}},
        {u("Παράκαμψη ζωνών"), {kRights[3]}},
        {u("Τμήμα που ανήκει"), {kBelongPart}},
        {u("Τμήματα που ελέγχει"), {kControl1, kControl2}},
    };
}

}  // namespace

// ---- grid rules ----

CodesGridModel::CodesGridModel(QObject *parent) : DetailGridModel(parent)
{
    // Rights and controlled partitions show as check cells; the rights are also read-only, so they
    // change only through applyLevelRights, and the code number is never editable.
    setCheckColumns(kRights + QStringList{kControl1, kControl2});
    setReadOnlyColumns(kRights + QStringList{QLatin1String(CodesColumn::CodeNumber)});
}

// Row 0 is the master code; its code, number and rights are governed by the other rules, not by
// this lock.
bool CodesGridModel::cellLocked(int row, const QString &column) const
{
    // The master code: only its digits can be changed.
    return row == 0 && (column == kLevel || column == kBelongPart || column == kControl1 || column == kControl2);
}

// Only the code column is checked. Empty passes on any row but 0 and clears that code; otherwise
// the length must lie in 4..6, so "123" is refused with a message and "1234" passes.
bool CodesGridModel::validate(int row, const QString &column, const QVariant &value)
{
    if (column != kCode)
        return true;
    const QString code = value.toString();
    if (code.isEmpty() && row == 0) {
        Front::instance().showMessage(u("Σφάλμα κύριου κωδικού"), u("Δεν μπορείτε να διαγράψετε τον κύριο κωδικό."),
                                      MessageIcon::Error);
        return false;
    }
    if (!code.isEmpty() && (code.size() < kMinCodeDigits || code.size() > kMaxCodeDigits)) {
        Front::instance().showMessage(u("Σφάλμα κωδικού"),
                                      u("Το πλήθος των ψηφίων του κωδικού πρέπει να είναι μεταξύ 4 και 6."),
                                      MessageIcon::Error);
        return false;
    }
    return true;
}

void CodesGridModel::applyLevelRights(int row)
{
    // Level and current rights gathered into one row; ApplyGridLevelRights sets the rights for
    // that level and all four are written back, unchanged ones included.
    Row code{{kLevel, value(row, kLevel)}};
    for (const QString &right : kRights)
        code.insert(right, value(row, right));
    ApplyGridLevelRights(code);
    for (const QString &right : kRights)
        setValue(row, right, code.value(right));
}

void CodesGridModel::afterChange(int row, const QString &column)
{
    // A level change refills the rights; a partition or control change re-ticks the partition the
    // code belongs to, so unticking partition 2 on a code that belongs to 2 is undone at once.
    if (column == kLevel) {
        applyLevelRights(row);
    } else if (column == kBelongPart || column == kControl1 || column == kControl2) {
        // A code always controls the partition it belongs to.
        const int part = value(row, kBelongPart).toInt();
        // Values other than 1 or 2 force nothing; the grid's spin column keeps the partition in
        // 1..2.
        if (part == 1)
            setValue(row, kControl1, true);
        else if (part == 2)
            setValue(row, kControl2, true);
    }
}

// ---- page ----

QStringList TfrmCodes::levelChoices()
{
    // mid(1) drops the first level text, so position 0 of the list is the second text of
    // CodeLevelTexts.
    return CodeLevelTexts().mid(1);
}

TfrmCodes::TfrmCodes(TFMain &main) : AreaPage(main, CodesArea())
{
    setObjectName(QStringLiteral("frmCodes"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Κωδικοί"), this));

    grbCodes = new QGroupBox(u("Κωδικοί χρηστών"), this);
    grbCodes->setObjectName(QStringLiteral("grbCodes"));
    auto *codesLayout = new QVBoxLayout(grbCodes);
    grdCodes = new BandedGrid(grbCodes);
    grdCodes->setObjectName(QStringLiteral("grdCodes"));
    codesLayout->addWidget(grdCodes);
    layout->addWidget(grbCodes, 1);

    edtQuickArmDigit = new QLineEdit(this);
    edtQuickArmDigit->setObjectName(QStringLiteral("edtQuickArmDigit"));
    edtQuickArmDigit->setMaxLength(1);
    // One digit or nothing.
    edtQuickArmDigit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d?")), edtQuickArmDigit));
    edtQuickArmDigit->setMaximumWidth(40);
    edtTechnicianCode = new QLineEdit(this);
    edtTechnicianCode->setObjectName(QStringLiteral("edtTechnicianCode"));
    edtTechnicianCode->setMaxLength(kTechnicianDigits);
    edtTechnicianCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edtTechnicianCode));
    edtTechnicianCode->setMaximumWidth(80);
    // Focus entering and leaving this box reaches eventFilter.
    edtTechnicianCode->installEventFilter(this);

    auto *boxes = new QHBoxLayout;
    grbQuickArmDigit = CentredGroup(this, "grbQuickArmDigit", u("Ψηφίο γρήγορης όπλισης"),
                                    {new QLabel(u("Ψηφίο"), this), edtQuickArmDigit});
    grbQuickArmDigit->hide();  // the digit still travels with the area
    grbTechnicianCode = CentredGroup(this, "grbTechnicianCode", u("Κωδικός τεχνικού"),
                                     {new QLabel(u("Κωδικός"), this), edtTechnicianCode});
    boxes->addWidget(grbQuickArmDigit);
    boxes->addWidget(grbTechnicianCode);
    boxes->addStretch();
    layout->addLayout(boxes);
    std::tie(btnGetCodes, btnSendCodes) = addGetSendButtons(layout, "btnGetCodes", "btnSendCodes");
    for (QWidget *group : std::initializer_list<QWidget *>{grbCodes, grbQuickArmDigit, grbTechnicianCode})
        registerCustomerEditing(group);

    // Created before attachGrid, which installs it on the grid.
    m_grid = new CodesGridModel(this);
    attachGrid();
    bindBox(edtTechnicianCode, QLatin1String(kTechnicianTable), QLatin1String(CodesColumn::TechnicianCode));
    bindBox(edtQuickArmDigit, QLatin1String(kTechnicianTable), QLatin1String(CodesColumn::QuickArmDigit));
    // The page starts with the codes masked.
    ApplyCodeVisibility(false);
}

void TfrmCodes::attachGrid()
{
    SchemaTableModel *codes = table(QLatin1String(kCodesTable));
    // Without table Codes the grid gets no model, bands or column editors.
    if (!codes)
        return;
    m_grid->setTable(codes);
    grdCodes->setModel(m_grid);
    grdCodes->setBands(codeBands());
    grdCodes->setCodeColumn(kCode, QRegularExpression(QStringLiteral("\\d{0,6}")), kMaxCodeDigits);
    grdCodes->setListColumn(kLevel, levelChoices());
    grdCodes->setSpinColumn(kBelongPart, 1, 2);
}

void TfrmCodes::ApplyCodeVisibility(bool inClear)
{
    m_masked = !inClear;
    grdCodes->setCodesMasked(m_masked);
    SetCodeBoxMasked(edtTechnicianCode, m_masked);
}

// focusedRow below zero falls to row 0 through qMax.
void TfrmCodes::enterSheet()
{
    // The level rule once for the focused row (the master row keeps its rights).
    if (m_grid->table() && m_grid->rowCount() > 0)
        m_grid->applyLevelRights(qMax(0, grdCodes->focusedRow()));
}

bool TfrmCodes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtTechnicianCode) {
        // Remembered on entry so that a refused leave can restore it.
        if (event->type() == QEvent::FocusIn)
            m_rememberedTechnician = edtTechnicianCode->text();
        else if (event->type() == QEvent::FocusOut)
            edtTechnicianCodeExit();
    }
    return AreaPage::eventFilter(watched, event);
}

void TfrmCodes::edtTechnicianCodeExit()
{
    // The message box below takes the focus once more; that leave is not checked again.
    if (m_inTechnicianExit)
        return;
    // The rollback clears the flag on every return path below.
    const QScopedValueRollback<bool> guard(m_inTechnicianExit, true);
    const QString text = edtTechnicianCode->text();
    // Only the length is checked; the validator already allows digits alone.
    const bool valid = text.size() == kTechnicianDigits;
    if (!valid)
        edtTechnicianCode->setText(m_rememberedTechnician);
    // The direct-child bindings store the box's text, restored or not, into the table.
    for (FieldBinding *binding : edtTechnicianCode->findChildren<FieldBinding *>(Qt::FindDirectChildrenOnly))
        binding->post();
    if (valid)
        return;
    // An emptied box gets a message; a short one such as "12" is put back without one.
    if (text.isEmpty())
        Front::instance().showMessage(u("Σφάλμα κωδικού τεχνικού"), u("Δεν μπορείτε να διαγράψετε τον κωδικό τεχνικού."),
                                      MessageIcon::Error);
    QLineEdit *box = edtTechnicianCode;
    // Focus comes back on the next turn of the event loop, after the focus change that caused this
    // leave has finished.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

void TfrmCodes::sendRows(TableSet &tables)
{
    // The boxes as shown, the default code as the maker's settings page shows it.
    Row &technician = SingleRow(tables, QLatin1String(kTechnicianTable));
    // The boxes as shown, not as stored.
    technician.insert(QLatin1String(CodesColumn::TechnicianCode), edtTechnicianCode->text());
    technician.insert(QLatin1String(CodesColumn::QuickArmDigit), edtQuickArmDigit->text());
    // With no such page the cast yields null and the row keeps the default code as read.
    if (auto *norva = qobject_cast<TfrmNorva *>(mainWindow().page(QStringLiteral("tabNorva"))))
        technician.insert(QLatin1String(CodesColumn::DefaultCode), norva->edtDefaultCode->text());
}

}  // namespace delvo
