/*
 * Gives every programming page's grid its shared parts: cell styles built once, a proxy model over
 * one customer table, a header that draws captions across groups of columns, per-column editors,
 * and line edits bound to the first row of a table. DetailGridModel passes the table's own columns
 * through unchanged and adds its mirror columns after them, mapping each mirror back to its source
 * column. Every edit goes through setData: flags, then the check-box conversion, then the page's
 * validate, then setValue, then afterChange. BandedGrid::applyBands turns band definitions into
 * hidden columns, a visual column order and the header's spans, and re-runs on every model reset.
 * FieldBinding keeps a QLineEdit in step with row 0 of its table and writes the box back when the
 * box is left.
 */
#include "ui/widgets/grid_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSqlRecord>
#include <QStyle>
#include <QToolTip>

#include "core/database/table_model.h"

namespace delvo {

namespace {

constexpr QChar kMaskDot(0x25CF);  // a filled circle, as the masked code boxes show
// Header height in text lines. applyBands spreads a caption over kHeaderLines - 1 of them and
// keeps the last line for wrapping or a column's second caption.
constexpr int kHeaderLines = 4;
// Set as the header's minimum section size, so resizeColumnsToContents and the band widening never
// leave a section narrower than this.
constexpr int kMinColumnWidth = 80;

}  // namespace

// ---- Cell styles ----

const CellStyle &stlPanel()
{
    // Each style is a function-local static built on the first call, so the references and
    // pointers handed out stay valid for the rest of the program.
    static const CellStyle style{Qt::blue, QColor(0xE0, 0xE0, 0xE0)};
    return style;
}

const CellStyle &stlExpansion()
{
    static const CellStyle style{Qt::blue, QColor(0xFF, 0xFF, 0xC0)};
    return style;
}

const CellStyle &stlPGMExpansion()
{
    static const CellStyle style{QColor(), QColor(0xC0, 0xFF, 0xC0)};
    return style;
}

const CellStyle &stlFireZone()
{
    static const CellStyle style{Qt::red, QColor()};
    return style;
}

const CellStyle &stlMasterFieldDisabled()
{
    // The button colour is read from the application palette on the first call and kept from then
    // on.
    static const CellStyle style{Qt::gray, QApplication::palette().color(QPalette::Button)};
    return style;
}

const CellStyle &stlEvenRow()
{
    static const CellStyle style{QColor(), QColor(0xF0, 0xF5, 0xFF)};
    return style;
}

const CellStyle &stlReadOnly()
{
    static const CellStyle style{QColor(), QColor(0xD8, 0xD8, 0xD8)};
    return style;
}

// ---- Row model ----

DetailGridModel::DetailGridModel(QObject *parent) : QIdentityProxyModel(parent) {}

// m_table is kept beside the source model so that name-based access (value, setValue, columnOf)
// goes straight to the table. With a null table every method answers empty or -1.
void DetailGridModel::setTable(SchemaTableModel *table)
{
    m_table = table;
    setSourceModel(table);
}

// Wrapped in a model reset because the column count changes. The mirror's name joins m_readOnly,
// so data() draws it in stlReadOnly and flags() never makes it editable.
void DetailGridModel::addMirrorColumn(const QString &name, const QString &source)
{
    beginResetModel();
    m_mirrors.append({name, source});
    m_readOnly.insert(name);
    endResetModel();
}

int DetailGridModel::tableColumns() const
{
    return m_table ? m_table->columnCount() : 0;
}

// The first mirror with that name wins. Any other name passes through unchanged, so value() and
// setValue() accept table column names as well.
QString DetailGridModel::mirroredName(const QString &name) const
{
    for (const auto &[mirror, source] : m_mirrors)
        if (mirror == name)
            return source;
    return name;
}

// Mirror columns come after the table's columns. With 10 table columns and 2 mirrors, column 10 is
// the first mirror, 11 the second and 12 gives an empty name. Table names are upper-cased, as the
// check and read-only sets expect.
QString DetailGridModel::columnName(int column) const
{
    if (!m_table)
        return QString();
    if (column >= tableColumns())
        return column - tableColumns() < m_mirrors.size() ? m_mirrors.at(column - tableColumns()).first : QString();
    return m_table->record().fieldName(column).toUpper();
}

// Mirrors are searched first, so a mirror name hides a table column of the same name. Other names
// go to the table's fieldIndex.
int DetailGridModel::columnOf(const QString &name) const
{
    if (!m_table)
        return -1;
    for (int i = 0; i < m_mirrors.size(); ++i)
        if (m_mirrors.at(i).first == name)
            return tableColumns() + i;
    return m_table->fieldIndex(name);
}

QVariant DetailGridModel::value(int row, const QString &column) const
{
    return m_table ? m_table->value(row, mirroredName(column)) : QVariant();
}

int DetailGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : tableColumns() + int(m_mirrors.size());
}

// The identity proxy has no source column for a mirror, so mirror indices are created here
// directly. Every other index is left to the proxy.
QModelIndex DetailGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_table && !parent.isValid() && column >= tableColumns() && column < columnCount() && row >= 0 && row < rowCount())
        return createIndex(row, column);
    return QIdentityProxyModel::index(row, column, parent);
}

// A mirror's proxy index maps to the same row of its source column. For example, a mirror at proxy
// column 11 whose source is column 3 reads its display and edit data from source (row, 3).
QModelIndex DetailGridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (m_table && proxyIndex.isValid() && proxyIndex.column() >= tableColumns())
        return m_table->index(proxyIndex.row(), m_table->fieldIndex(mirroredName(columnName(proxyIndex.column()))));
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

// Returns true without writing when there is no table or the value is unchanged. dataChanged is
// emitted on this model's index of the named column whether or not the table accepted the write.
bool DetailGridModel::setValue(int row, const QString &column, const QVariant &value)
{
    if (!m_table || m_table->value(row, column) == value)
        return true;
    const bool ok = m_table->setValue(row, column, value);
    const QModelIndex cell = index(row, columnOf(column));
    Q_EMIT dataChanged(cell, cell);
    return ok;
}

// The defaults lock no cell, set no style, accept every value and do nothing after a change. Pages
// override them with their own rules.
bool DetailGridModel::cellLocked(int, const QString &) const
{
    return false;
}

const CellStyle *DetailGridModel::cellStyle(int, const QString &) const
{
    return nullptr;
}

bool DetailGridModel::validate(int, const QString &, const QVariant &)
{
    return true;
}

void DetailGridModel::afterChange(int, const QString &) {}

// A check column shows only a box: its check state comes from the value as a bool, and its display
// and edit text are empty.
QVariant DetailGridModel::data(const QModelIndex &index, int role) const
{
    const QString column = columnName(index.column());
    const bool check = m_checks.contains(column);
    if (check) {
        if (role == Qt::CheckStateRole)
            return value(index.row(), column).toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
    }
    // Exactly one style is picked, in this order: the page's cellStyle, then locked, then
    // read-only, then odd model rows (1, 3, 5 …). Styles are never combined, so stlFireZone's
    // invalid background leaves the grid's own background even on odd rows.
    if (role == Qt::ForegroundRole || role == Qt::BackgroundRole) {
        const CellStyle *style = cellStyle(index.row(), column);
        if (!style && cellLocked(index.row(), column))
            style = &stlMasterFieldDisabled();
        if (!style && m_readOnly.contains(column))
            style = &stlReadOnly();
        if (!style && index.row() % 2 == 1)
            style = &stlEvenRow();
        // An invalid colour becomes an empty QVariant, so the view falls back to its own colour.
        const QColor colour = style ? (role == Qt::ForegroundRole ? style->text : style->background) : QColor();
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

// The order matters. Locked and read-only cells are refused first. Check columns then take only
// CheckStateRole, converted to a bool (Qt::Checked becomes true), and other columns take only
// EditRole. The page's validate may still refuse, and afterChange runs only after the write has
// succeeded. An unchanged value still reaches afterChange, because setValue reports true for it.
bool DetailGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString column = columnName(index.column());
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QVariant plain = value;
    if (m_checks.contains(column)) {
        if (role != Qt::CheckStateRole)
            return false;
        plain = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    if (!validate(index.row(), column, plain))
        return false;
    if (!setValue(index.row(), column, plain))
        return false;
    afterChange(index.row(), column);
    return true;
}

Qt::ItemFlags DetailGridModel::flags(const QModelIndex &index) const
{
    // Locked and read-only cells stay enabled and selectable, so they can be drawn, styled and
    // selected, just not edited.
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QString column = columnName(index.column());
    if (m_readOnly.contains(column) || cellLocked(index.row(), column))
        return base;
    return base | (m_checks.contains(column) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

// ---- Band header ----

BandHeader::BandHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Columns cannot be moved or clicked here, so the visual order is set only by
    // BandedGrid::applyBands.
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
}

// Each span is (logical first column, count), and the count runs over visual positions starting at
// the first column. updateGeometry makes the view ask for sizeHint again.
void BandHeader::setBands(const QList<QPair<int, int>> &spans, const QStringList &captions)
{
    m_spans = spans;
    m_captions = captions;
    updateGeometry();
    viewport()->update();
}

// Walks the visual positions of each band's span and answers -1 for a column that is in no band (a
// hidden one).
int BandHeader::bandOf(int logicalColumn) const
{
    for (int b = 0; b < m_spans.size(); ++b) {
        const auto &[first, count] = m_spans.at(b);
        for (int i = 0; i < count; ++i)
            if (logicalIndex(visualIndex(first) + i) == logicalColumn)
                return b;
    }
    return -1;
}

QString BandHeader::captionOf(int logicalColumn) const
{
    const int band = bandOf(logicalColumn);
    return band >= 0 ? m_captions.at(band) : QString();
}

bool BandHeader::viewportEvent(QEvent *event)
{
    // Over any section of a band the tooltip shows that band's caption, and it hides where there
    // is none. The event is consumed in both cases.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString caption = captionOf(logicalIndexAt(help->pos()));
        if (caption.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), caption, this);
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

void BandHeader::setColumnCaption(int logicalColumn, const QString &caption)
{
    m_columnCaptions.insert(logicalColumn, caption);
    viewport()->update();
}

QSize BandHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The height is fixed at four text lines plus 8 px whatever the captions hold, so every band
    // gets the same caption area.
    size.setHeight(fontMetrics().height() * kHeaderLines + 8);
    return size;
}

void BandHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int band = bandOf(logicalIndex);
    // A column outside every band paints nothing.
    if (band < 0)
        return;
    // The band's whole width: from its first section to the end of its last.
    const auto &[first, count] = m_spans.at(band);
    const int left = sectionViewportPosition(first);
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += sectionSize(this->logicalIndex(visualIndex(first) + i));
    const QRect whole(left, rect.top(), width, rect.height());

    // Each section paints the whole band's rectangle, clipped to its own rect. Side by side, the
    // band's sections therefore draw one continuous header cell and one caption. option.section is
    // set to the band's first column.
    painter->save();
    painter->setClipRect(rect);
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = whole;
    option.section = first;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    painter->setPen(palette().color(QPalette::ButtonText));
    const QString second = m_columnCaptions.value(logicalIndex);
    if (second.isEmpty()) {
        painter->drawText(whole.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap, m_captions.at(band));
    } else {
        // The band's caption above, this column's own line below it.
        const int line = fontMetrics().height() + 4;
        const QRect top = whole.adjusted(3, 2, -3, -line);
        painter->drawText(top, Qt::AlignCenter | Qt::TextWordWrap, m_captions.at(band));
        // The second line belongs to this section alone, under a separating line. Band captions
        // stay on the band's full width above it.
        const QRect own(rect.left(), rect.bottom() - line, rect.width(), line);
        painter->drawLine(own.topLeft(), own.topRight());
        painter->drawText(own, Qt::AlignCenter, second);
    }
    painter->restore();
}

// ---- Editors ----

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // A masked code column shows one dot per character, so only the length of the code can be
    // seen. Editors are looked up by logical column.
    QStyledItemDelegate::initStyleOption(option, index);
    const auto editor = m_editors.constFind(index.column());
    if (m_masked && editor != m_editors.constEnd() && editor->kind == Editor::Code)
        option->text = QString(option->text.size(), kMaskDot);
}

// A column with no editor spec gets the default editor. Code and Text share a QLineEdit, and Code
// adds the validator and the masked echo mode. The validator is parented to the line edit and dies
// with it.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto found = m_editors.constFind(index.column());
    if (found == m_editors.constEnd())
        return QStyledItemDelegate::createEditor(parent, option, index);
    const Editor &spec = *found;
    switch (spec.kind) {
    case Editor::List: {
        auto *box = new QComboBox(parent);
        box->addItems(spec.items);
        box->setEditable(false);
        return box;
    }
    case Editor::Spin: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(spec.minimum, spec.maximum);
        return spin;
    }
    case Editor::Code:
    case Editor::Text: {
        auto *line = new QLineEdit(parent);
        line->setMaxLength(spec.maxLength);
        if (spec.kind == Editor::Code) {
            line->setValidator(new QRegularExpressionValidator(spec.mask, line));
            SetCodeBoxMasked(line, m_masked);
        }
        return line;
    }
    }
    return nullptr;
}

// If the stored text is not one of the combo box's items, findText gives -1 and no item is
// selected. A spin box takes toInt of the value, which is 0 for a non-number, clamped to the box's
// range.
void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentIndex(box->findText(value.toString()));
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(value.toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

// A combo box with no selection writes nothing, so the cell keeps its value. interpretText makes
// typed but unconfirmed spin text count. The model's setData still applies the page's validate.
void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentText(), Qt::EditRole);
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        spin->interpretText();
        model->setData(index, spin->value(), Qt::EditRole);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, line->text(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

// ---- Banded grid ----

BandedGrid::BandedGrid(QWidget *parent)
    : QTableView(parent), m_header(new BandHeader(this)), m_delegate(new GridDelegate(this))
{
    setHorizontalHeader(m_header);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    m_header->setMinimumSectionSize(kMinColumnWidth);
    setWordWrap(false);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed starts editing as soon as the person types in a selected cell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

DetailGridModel *BandedGrid::detailModel() const
{
    return qobject_cast<DetailGridModel *>(model());
}

// The earlier reset connection is dropped first, so repeated calls do not stack handlers. Without
// a model nothing is connected and applyBands returns at once.
void BandedGrid::setBands(const QList<Band> &bands)
{
    m_bands = bands;
    disconnect(m_resetConnection);
    // A reset of the model (the table read again) resets the header's sections with it.
    if (model())
        m_resetConnection = connect(model(), &QAbstractItemModel::modelReset, this, &BandedGrid::applyBands);
    applyBands();
}

void BandedGrid::applyBands()
{
    DetailGridModel *m = detailModel();
    if (!m)
        return;
    QList<int> order;
    QList<QPair<int, int>> spans;
    QStringList captions;
    // order gathers logical columns in band order, skipping names the model lacks. A band with no
    // column found drops out together with its caption, which keeps spans and captions
    // index-aligned.
    for (const Band &band : std::as_const(m_bands)) {
        int count = 0;
        int first = -1;
        for (const QString &name : band.columns) {
            const int column = m->columnOf(name);
            if (column < 0)
                continue;
            if (first < 0)
                first = column;
            order.append(column);
            ++count;
        }
        if (count > 0) {
            spans.append({first, count});
            captions.append(band.caption);
        }
    }
    // Worked example: bands A = [X, Y] and B = [Z] with X = 3, Y = 1, Z = 5 give order [3, 1, 5]
    // and spans (3,2) and (5,1). Column 3 moves to visual 0, 1 to visual 1 and 5 to visual 2, and
    // every other column is hidden.
    for (int column = 0; column < m->columnCount(); ++column)
        setColumnHidden(column, !order.contains(column));
    for (int visual = 0; visual < order.size(); ++visual)
        m_header->moveSection(m_header->visualIndex(order.at(visual)), visual);
    m_header->setBands(spans, captions);
    // Second-line captions are stored by name and resolved again here, since logical indices
    // belong to the current model.
    for (auto it = m_columnCaptions.cbegin(); it != m_columnCaptions.cend(); ++it)
        if (m->columnOf(it.key()) >= 0)
            m_header->setColumnCaption(m->columnOf(it.key()), it.value());
    resizeColumnsToContents();
    // Each band wide enough for its caption on the header's lines (one line kept for wrapping).
    for (int b = 0; b < spans.size(); ++b) {
        const auto &[first, count] = spans.at(b);
        const int needed = m_header->fontMetrics().horizontalAdvance(captions.at(b)) / (kHeaderLines - 1) + 16;
        const int each = (needed + count - 1) / count;
        for (int i = 0; i < count; ++i) {
            const int column = m_header->logicalIndex(m_header->visualIndex(first) + i);
            if (m_header->sectionSize(column) < each)
                m_header->resizeSection(column, each);
        }
    }
}

// The editor is stored under the column's logical index in the current model, so it has to be set
// after setModel.
void BandedGrid::setColumnEditor(const QString &column, const GridDelegate::Editor &editor)
{
    if (DetailGridModel *m = detailModel())
        m_delegate->setEditor(m->columnOf(column), editor);
}

void BandedGrid::setListColumn(const QString &column, const QStringList &items)
{
    setColumnEditor(column, {.kind = GridDelegate::Editor::List, .items = items});
    // Wide enough for the longest choice in its drop-down box, whatever the rows hold now.
    DetailGridModel *m = detailModel();
    const int logical = m ? m->columnOf(column) : -1;
    if (logical < 0)
        return;
    int widest = 0;
    for (const QString &item : items)
        widest = qMax(widest, fontMetrics().horizontalAdvance(item));
    // The longest item plus a scroll-bar width and 24 px for the arrow. The column is only
    // widened, never narrowed.
    const int needed = widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;  // the drop-down arrow
    if (m_header->sectionSize(logical) < needed)
        m_header->resizeSection(logical, needed);
}

void BandedGrid::setSpinColumn(const QString &column, int minimum, int maximum)
{
    setColumnEditor(column, {.kind = GridDelegate::Editor::Spin, .minimum = minimum, .maximum = maximum});
}

void BandedGrid::setCodeColumn(const QString &column, const QRegularExpression &mask, int maxLength)
{
    setColumnEditor(column, {.kind = GridDelegate::Editor::Code, .mask = mask, .maxLength = maxLength});
}

void BandedGrid::setCodesMasked(bool masked)
{
    // The viewport repaint switches the cells between dots and clear text at once. An editor that
    // is already open keeps its echo mode.
    m_delegate->setMasked(masked);
    viewport()->update();
}

void BandedGrid::setColumnCaptions(const QMap<QString, QString> &captions)
{
    m_columnCaptions = captions;
    applyBands();
}

// Connections to the previous model are dropped, and the filter re-runs on reset, layout, row and
// data changes. An empty filter shows every row.
void BandedGrid::setRowFilter(const std::function<bool(int row)> &filter)
{
    m_rowFilter = filter;
    for (const QMetaObject::Connection &c : std::as_const(m_filterConnections))
        disconnect(c);
    m_filterConnections.clear();
    if (QAbstractItemModel *m = model()) {
        m_filterConnections.append(connect(m, &QAbstractItemModel::modelReset, this, &BandedGrid::applyRowFilter));
        m_filterConnections.append(connect(m, &QAbstractItemModel::layoutChanged, this, &BandedGrid::applyRowFilter));
        m_filterConnections.append(connect(m, &QAbstractItemModel::rowsInserted, this, &BandedGrid::applyRowFilter));
        m_filterConnections.append(connect(m, &QAbstractItemModel::rowsRemoved, this, &BandedGrid::applyRowFilter));
        m_filterConnections.append(connect(m, &QAbstractItemModel::dataChanged, this, &BandedGrid::applyRowFilter));
    }
    applyRowFilter();
}

void BandedGrid::applyRowFilter()
{
    if (!model())
        return;
    for (int row = 0; row < model()->rowCount(); ++row)
        setRowHidden(row, m_rowFilter && !m_rowFilter(row));
}

QList<int> BandedGrid::shownRows() const
{
    QList<int> rows;
    if (model())
        for (int row = 0; row < model()->rowCount(); ++row)
            if (!isRowHidden(row))
                rows.append(row);
    return rows;
}

void BandedGrid::postEdits()
{
    // Outside EditingState no editor is open, so there is nothing to post.
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is a child of the viewport (the grids have no persistent editors).
    for (QWidget *editor : viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!editor->isHidden()) {
            // commitData runs the delegate's setModelData, so the edit goes through the model's
            // validate and posting before the editor closes.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

int BandedGrid::focusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

// ---- Bound boxes ----

FieldBinding::FieldBinding(QLineEdit *box, SchemaTableModel *table, const QString &column)
    : QObject(box), m_box(box), m_table(table), m_column(column)
{
    if (m_table) {
        connect(m_table, &QAbstractItemModel::modelReset, this, &FieldBinding::refresh);
        connect(m_table, &QAbstractItemModel::dataChanged, this, &FieldBinding::refreshUnlessEdited);
        connect(m_table, &QAbstractItemModel::rowsInserted, this, &FieldBinding::refresh);
        connect(m_table, &QAbstractItemModel::rowsRemoved, this, &FieldBinding::refresh);
    }
    // Posted when the box is left, as a data-aware box does.
    connect(m_box, &QLineEdit::editingFinished, this, &FieldBinding::post);
    refresh();
}

QVariant FieldBinding::stored() const
{
    // Only row 0 is read. An empty table, or no table at all, gives an invalid value, which shows
    // as empty text.
    return m_table && m_table->rowCount() > 0 ? m_table->value(0, m_column) : QVariant();
}

bool FieldBinding::post()
{
    // The modified flag is cleared before anything else, so even after a failed post the box
    // follows later data changes again.
    m_box->setModified(false);
    if (!m_table || m_table->rowCount() == 0)
        return false;
    // The comparison is made as text: a stored 5 and a box showing "5" write nothing and report
    // true.
    if (stored().toString() == m_box->text())
        return true;
    return m_table->setValue(0, m_column, m_box->text());
}

void FieldBinding::refresh()
{
    m_box->setText(stored().toString());  // also clears the box's modified flag
}

void FieldBinding::refreshUnlessEdited()
{
    if (!m_box->isModified())
        refresh();
}

QGroupBox *CentredGroup(QWidget *parent, const char *name, const QString &caption, const QList<QWidget *> &widgets)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(group);
    row->addStretch();
    for (QWidget *widget : widgets) {
        // Each widget is reparented into the group. The stretches on both sides keep the row
        // centred as the group widens.
        widget->setParent(group);
        row->addWidget(widget);
    }
    row->addStretch();
    return group;
}

void SetCodeBoxMasked(QLineEdit *box, bool masked)
{
    // Password echo mode shows the style's mask character for each character. Only clear mode
    // switches the font family, so a masked box keeps its font.
    box->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (!masked) {
        QFont font = box->font();
        font.setFamily(QStringLiteral("Tahoma"));
        box->setFont(font);
    }
}

}  // namespace delvo
