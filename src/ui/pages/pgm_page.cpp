/*
 * Wraps table PGM for a banded grid and places it on the outputs page, with the Get and Send
 * buttons. PgmGridModel locks the number and reason columns and marks panel values that the rules
 * would change. It shows the allowed parameter range as a tooltip. After an edit of type,
 * parameter or time it applies the rules again and writes the result back. TfrmPGM attaches the
 * model and follows the connection manager's panel model. Each change of model restyles every cell
 * and hides the rows past that model's output count. The row filter also runs again after every
 * model reset.
 */
#include "ui/pages/pgm_page.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/areas/pgm.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

const QString kNumber = QLatin1String(PgmColumn::Number);
const QString kType = QLatin1String(PgmColumn::Type);
const QString kOutput = QLatin1String(PgmColumn::Output);
const QString kReason = QLatin1String(PgmColumn::Reason);
const QString kReasonNumber = QLatin1String(PgmColumn::ReasonNumber);
const QString kInterval = QLatin1String(PgmColumn::Interval);

// Top of the parameter and time spin columns, and the high probe that parameterRange clamps.
constexpr int kMaxNumber = 99;

// A number the panel gave that the grid's rules would change: kept, and shown marked.
const CellStyle &stlOutsideRules()
{
    // Built once on first call and shared by every marked cell.
    static const CellStyle style{Qt::darkRed, QColor(0xFF, 0xE0, 0xB0)};
    return style;
}

QList<Band> pgmBands()
{
    return {
        {u("Αριθμός PGM"), {kNumber}},
        {u("Τύπος"), {kType}},
        {u("Έξοδος σε ηρεμία"), {kOutput}},
        {u("Παράμετρος"), {kReason, kReasonNumber}},
        {u("Χρόνος"), {kInterval}},
    };
}

}  // namespace

// ---- grid rules ----

PgmGridModel::PgmGridModel(QObject *parent) : DetailGridModel(parent), m_panelModel(Kestra32Model)
{
    // The reason cell is set by the rules in afterChange, never typed.
    setReadOnlyColumns({kNumber, kReason});
}

void PgmGridModel::setPanelModel(int panelModel)
{
    m_panelModel = panelModel;
    // Zone limits and number-cell styles depend on the panel model, so every cell is repainted.
    // The guard avoids building an index at row -1 on an empty table.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int PgmGridModel::zoneLimit() const
{
    return PgmZoneLimitForModel(m_panelModel);
}

Row PgmGridModel::rowValues(int row) const
{
    Row values;
    // The rules read and write only these four columns.
    for (const QString &column : {kType, kReason, kReasonNumber, kInterval})
        values.insert(column, value(row, column));
    return values;
}

bool PgmGridModel::outsideRules(int row, const QString &column) const
{
    if (column == kReasonNumber)
        return PgmParameterOutsideRules(rowValues(row), zoneLimit());
    if (column == kInterval)
        return PgmTimeOutsideRules(rowValues(row));
    return false;
}

QPair<int, int> PgmGridModel::parameterRange(int row) const
{
    // The rules clamp a number into the type's range: its ends are where 0 and 99 end up.
    Row low = rowValues(row), high = low;
    // Two copies of the row with the extreme numbers are run through the rules. For example, if
    // the type allowed 1 to 8, then 0 would become 1 and 99 would become 8, giving {1, 8}.
    low.insert(kReasonNumber, 0);
    high.insert(kReasonNumber, kMaxNumber);
    ApplyPgmRules(low, zoneLimit());
    ApplyPgmRules(high, zoneLimit());
    return {low.value(kReasonNumber).toInt(), high.value(kReasonNumber).toInt()};
}

QVariant PgmGridModel::data(const QModelIndex &index, int role) const
{
    const QString column = columnName(index.column());
    // Tested before the range tooltip, so a marked parameter cell explains the mark instead of the
    // range.
    if (role == Qt::ToolTipRole && outsideRules(index.row(), column))
        return u("Η τιμή είναι αυτή που έχει ο πίνακας, εκτός των ορίων του τύπου. "
                 "Αλλάξτε τη για να ισχύσουν τα όρια.");
    if (role == Qt::ToolTipRole && column == kReasonNumber) {
        const auto [low, high] = parameterRange(index.row());
        return u("Από %1 έως %2").arg(low).arg(high);
    }
    return DetailGridModel::data(index, role);
}

const CellStyle *PgmGridModel::cellStyle(int row, const QString &column) const
{
    if (column == kNumber) {
        // Rows below kPgmOutputsSmallPanel always take the panel style. On a Kestra32, later rows
        // up to 3 take the expansion style and the rest take the PGM-expansion style. Other models
        // leave those number cells unstyled.
        if (row < kPgmOutputsSmallPanel)
            return &stlPanel();
        if (m_panelModel == Kestra32Model)
            return row < 4 ? &stlExpansion() : &stlPGMExpansion();
        return nullptr;
    }
    if (outsideRules(row, column))
        return &stlOutsideRules();
    return nullptr;
}

void PgmGridModel::afterChange(int row, const QString &column)
{
    Row values = rowValues(row);
    // Only type or number edits run the parameter rules, and interval edits run the time rules.
    // Any other column, such as the rest level, leaves the row as edited.
    if (column == kType || column == kReasonNumber)
        ApplyPgmRules(values, zoneLimit());
    else if (column == kInterval)
        ApplyPgmTimeRules(values);
    else
        return;
    // A number the rules changed is named in the status bar, with the reason.
    const int output = value(row, kNumber).toInt();
    // Read before the write-back below, so these still hold the edited values that the message
    // compares with the rules' result.
    const int parameter = value(row, kReasonNumber).toInt();
    const int time = value(row, kInterval).toInt();
    // At most one message: a changed parameter takes precedence over a changed time.
    if (values.value(kReasonNumber).toInt() != parameter) {
        const auto [low, high] = parameterRange(row);
        Front::instance().showStatusText(u("PGM %1: η παράμετρος %2 έγινε %3 (όρια του τύπου: από %4 έως %5).")
                                             .arg(output)
                                             .arg(parameter)
                                             .arg(values.value(kReasonNumber).toInt())
                                             .arg(low)
                                             .arg(high));
    } else if (values.value(kInterval).toInt() != time) {
        Front::instance().showStatusText(u("PGM %1: ο χρόνος %2 έγινε %3, όπως ορίζει ο τύπος της εξόδου.")
                                             .arg(output)
                                             .arg(time)
                                             .arg(values.value(kInterval).toInt()));
    }
    // The reason is written too, since the rules may set it. The type is never rewritten.
    for (const QString &changed : {kReason, kReasonNumber, kInterval})
        setValue(row, changed, values.value(changed));
}

// ---- page ----

TfrmPGM::TfrmPGM(TFMain &main) : AreaPage(main, PgmArea()), m_panelModel(Kestra32Model)
{
    setObjectName(QStringLiteral("frmPGM"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(QStringLiteral("PGM"), this));

    grbPGM = new QGroupBox(QStringLiteral("PGM's"), this);
    grbPGM->setObjectName(QStringLiteral("grbPGM"));
    auto *groupLayout = new QVBoxLayout(grbPGM);
    grdPGM = new BandedGrid(grbPGM);
    grdPGM->setObjectName(QStringLiteral("grdPGM"));
    groupLayout->addWidget(grdPGM);
    layout->addWidget(grbPGM, 1);
    std::tie(btnGetPGM, btnSendPGM) = addGetSendButtons(layout, "btnGetPGM", "btnSendPGM");
    registerCustomerEditing(grbPGM);

    m_grid = new PgmGridModel(this);
    attachGrid();
    // Without a connection manager the page keeps the Kestra32 default. Otherwise it adopts the
    // current model and follows each later identification.
    if (ConnectionManager *manager = mainWindow().connectionManager()) {
        adaptToPanelModel(manager->PanelModel);
        connect(manager, &ConnectionManager::panelModelChanged, this, &TfrmPGM::adaptToPanelModel);
    }
}

void TfrmPGM::attachGrid()
{
    SchemaTableModel *pgm = table(QLatin1String(kPgmTable));
    // Without the table the grid gets no model, no bands and no reset hook.
    if (!pgm)
        return;
    m_grid->setTable(pgm);
    grdPGM->setModel(m_grid);
    grdPGM->setBands(pgmBands());
    grdPGM->setListColumn(kType, PgmTypeTexts());
    grdPGM->setListColumn(kOutput, PgmOutputTexts());
    grdPGM->setSpinColumn(kReasonNumber, 0, kMaxNumber);
    grdPGM->setSpinColumn(kInterval, 0, kMaxNumber);
    // The table read again (another customer, a Get) shows every row: the filter goes on again.
    connect(m_grid, &QAbstractItemModel::modelReset, this, &TfrmPGM::applyRowFilter);
    applyRowFilter();
}

void TfrmPGM::adaptToPanelModel(int panelModel)
{
    m_panelModel = panelModel;
    // The model comes first so that styles and limits are current before rows are hidden or shown.
    m_grid->setPanelModel(panelModel);
    applyRowFilter();
}

void TfrmPGM::applyRowFilter()
{
    const int shown = PgmOutputCountForModel(m_panelModel);
    // Rows at index shown and beyond are hidden. With shown = 2, only rows 0 and 1 stay visible.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        grdPGM->setRowHidden(row, row >= shown);
}

}  // namespace delvo
