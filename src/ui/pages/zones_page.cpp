/*
 * Builds the zone programming page: a tab bar picks one of three zone tables, a banded grid shows
 * it through a ZonesGridModel, buttons get and send the zone data and the descriptions, and two
 * context menus copy and paste. The model applies the zone rules through the DetailGridModel
 * hooks. cellLocked and cellStyle decide each cell from its row position, whether the table is the
 * Lumen one, and the type or termination of the paired row. validate rejects values, and
 * afterChange with applyTypeRules fixes dependent cells. The clipboard lives in the one model, so
 * it stays across tab switches, since a switch only swaps the table through setZoneTable.
 */
#include "ui/pages/zones_page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/areas/zone_descriptions.h"
#include "core/areas/zones.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "core/programming/packing.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

namespace Z = ZonesColumn;

// Turns a column-name constant into a QString, so the keys below compare directly with the model's
// column names.
QString col(const char *name)
{
    return QLatin1String(name);
}

// Column keys used by the model and the page, built once when the program starts.
const QString kType = col(Z::Type);
const QString kDescription = col(Z::Description);
const QString kTermination = col(Z::Termination);
const QString kDialler = col(Z::Dialler);
const QString kRestore = col(Z::Restore);
const QString kCode = col(Z::Code);
const QString kPart1 = col(Z::Part1);
const QString kPart2 = col(Z::Part2);
const QString kFollowing = col(Z::Following);
const QString kZoneNumber = col(Z::ZoneNumber);

// Index of the Lumen table among the tabs (0 panel, 1 expansion, 2 Lumen); isLumen compares m_k
// with it.
constexpr int kLumenTable = 2;
constexpr int kKestraPairs = 8;  // Kestra zone z and z + 8
constexpr int kLumenPairs = 4;   // Lumen zone z and z + 4
// Upper bound for the alarm-code clamp in setData; the lower bound there is 1.
constexpr int kMaxAlarmCode = 10;

// Terminations are stored as their list text, not as an index, so the rules compare and set these
// strings.
QString doubleZone()
{
    return TerminationTexts().at(kDoubleZoneTermination);
}

QString eol()
{
    return TerminationTexts().at(kEolTermination);
}

// ZoneTypeTexts is indexed from 0 while kFireZoneType counts from 1, hence the minus one.
QString fireType()
{
    return ZoneTypeTexts().at(kFireZoneType - 1);
}

const QString kErrorCaption = u("Σφάλμα");
const QString kFireZoneRefused = u("Η συγκεκριμένη ζώνη δεν μπορεί να γίνει ζώνη πυρανίχνευσης.");
const QString kFireCopyRefused =
    u("Η ενέργεια αυτή δεν μπορεί να εκτελεστεί, επειδή ο τύπος της προς αντιγραφή ζώνης, είναι τύπος πυρανίχνευσης.");

// Header bands in display order. The zone number appears three times: the real column and the two
// read-only mirrors from zoneNumberColumns, placed in the middle and at the end. The partitions
// band spans two check columns.
QList<Band> zoneBands()
{
    const QStringList mirrors = ZonesGridModel::zoneNumberColumns();
    return {
        {u("Αριθμός ζώνης"), {kZoneNumber}},
        {u("Τύπος ζώνης"), {kType}},
        {u("Περιγραφή ζώνης"), {kDescription}},
        {u("Ζώνη εντός/εκτός"), {col(Z::OnOff)}},
        // "Ζώνη ακολουθίας" (FOLLOWING) is not shown; it is stored and travels with the zone data.
        {u("Ενεργοποίηση κουδουνιού"), {col(Z::Bell)}},
        {u("Χρόνος εισόδου"), {col(Z::Delay)}},
        {u("Τερματισμός ζώνης"), {kTermination}},
        {u("Αριθμός ζώνης"), {mirrors.at(0)}},
        {u("Κανάλι τηλεφωνητή"), {kDialler}},
        {u("Τμήματα που ανήκει"), {kPart1, kPart2}},
        {u("Ομαδική παράκαμψη"), {col(Z::GroupBypass)}},
        {u("Ζώνες που επηρεάζουν την όπλιση"), {col(Z::AffectArming)}},
        {u("Επαναφορά ζώνης"), {kRestore}},
        {u("Κωδικός συναγερμού"), {kCode}},
        {u("Αριθμός ζώνης"), {mirrors.at(1)}},
    };
}

// The description column: a preset from the list or a free text, typed in capitals, at most 16
// characters (a preset may be longer).
class DescriptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Editable combo of presets. NoInsert keeps typed text out of the list. The textEdited handler
    // leaves an exact preset alone but forces free text to capitals within kZoneDescriptionLength;
    // typing "door" shows "DOOR". textEdited fires only on user edits, so the setText inside it
    // does not call the handler again.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(ZoneDescriptionPresets());
        box->setMaxVisibleItems(20);
        // The column is narrow; its list is as wide as the longest preset, so each can be read.
        int widest = 0;
        for (const QString &preset : ZoneDescriptionPresets())
            widest = std::max(widest, box->view()->fontMetrics().horizontalAdvance(preset));
        // Width = widest preset + frame on both sides + a scroll bar + 16 px of margin.
        box->view()->setMinimumWidth(widest + 2 * box->view()->frameWidth() +
                                     box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
        // Completion would finish a typed text into a preset the user did not choose.
        box->setCompleter(nullptr);
        QLineEdit *line = box->lineEdit();
        QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString &text) {
            if (ZoneDescriptionPresets().contains(text))
                return;
            const QString typed = text.toUpper().left(kZoneDescriptionLength);
            if (typed != text) {
                // setText puts the cursor at the end, so the old position is restored, clamped to
                // the shortened text.
                const int cursor = std::min<int>(line->cursorPosition(), int(typed.size()));
                line->setText(typed);
                line->setCursorPosition(cursor);
            }
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // setEditText rather than selecting an item, so a free text that is not a preset still
        // shows.
        static_cast<QComboBox *>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // In an editable combo currentText is the edit text. The model's setData applies the same
        // capitals and length rule again.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }
};

}  // namespace

// ---- grid rules ----

ZonesGridModel::ZonesGridModel(QObject *parent) : DetailGridModel(parent)
{
    // FOLLOWING is a check column but not in clipboardColumns, so copies never carry it. Edits go
    // to kZoneNumber only through its mirrors, which follow it.
    setCheckColumns({col(Z::OnOff), col(Z::Bell), kPart1, kPart2, col(Z::GroupBypass), col(Z::AffectArming), kFollowing});
    setReadOnlyColumns({kZoneNumber});
    for (const QString &mirror : zoneNumberColumns())
        addMirrorColumn(mirror, kZoneNumber);
    // Each list default takes entry 1 of its list; the header comment describes the resulting
    // zone.
    m_clipboard = {{kType, ZoneTypeTexts().at(1)},
                   {kDescription, QString()},
                   {col(Z::OnOff), true},
                   {col(Z::Bell), true},
                   {col(Z::Delay), 10},
                   {kTermination, eol()},
                   {kDialler, DiallerTexts().at(1)},
                   {kPart1, true},
                   {kPart2, false},
                   {kRestore, RestoreTexts().at(1)},
                   {col(Z::GroupBypass), false},
                   {col(Z::AffectArming), true},
                   {kCode, QString()}};
}

// Built once on first call and shared by the model, zoneBands and menuForCell.
const QStringList &ZonesGridModel::zoneNumberColumns()
{
    static const QStringList names{QStringLiteral("ZONE_NUMBER_MIDDLE"), QStringLiteral("ZONE_NUMBER_END")};
    return names;
}

const QStringList &ZonesGridModel::clipboardColumns()
{
    static const QStringList columns{kType,      kDescription,           kTermination,           kDialler, kRestore,
                                     kCode,      col(Z::OnOff),          col(Z::Bell),           kPart1,   kPart2,
                                     col(Z::GroupBypass), col(Z::AffectArming), col(Z::Delay)};
    return columns;
}

// m_k is set before setTable, so isLumen and the position rules already describe the new table
// once it is attached.
void ZonesGridModel::setZoneTable(int k, SchemaTableModel *table)
{
    m_k = k;
    setTable(table);
}

bool ZonesGridModel::isLumen() const
{
    return m_k == kLumenTable;
}

// Turns the stored type text back into its number in ZoneTypeTexts; the rules compare it with
// kFireZoneType, kKeySwitchZoneType and 1 to 6.
int ZonesGridModel::typeOf(int row) const
{
    return NumberedListValue(ZoneTypeTexts(), value(row, kType));
}

bool ZonesGridModel::isDoubleZone(int row) const
{
    // The row >= 0 check makes a -1 from pairOf read as not a double zone.
    return row >= 0 && value(row, kTermination).toString() == doubleZone();
}

// Rows are 0-based. Kestra (8 pairs): row 10 (zone 11) gives row 2 (zone 3), rows 0-7 and 16 on
// give -1. Lumen (4 pairs): row 5 gives 1, row 8 gives -1.
int ZonesGridModel::pairOf(int row) const
{
    const int pairs = isLumen() ? kLumenPairs : kKestraPairs;
    return row >= pairs && row < 2 * pairs ? row - pairs : -1;
}

// Decided by position only: Kestra rows 0-7, Lumen rows 0-3. It also limits termination pastes.
bool ZonesGridModel::terminationEditable(int row) const
{
    return row < (isLumen() ? kLumenPairs : kKestraPairs);
}

// Used only by pasteZone. Examples: Lumen row 4 and any row 8 or above are refused; Kestra row 7
// is allowed.
bool ZonesGridModel::fireRefused(int row) const
{
    // Zones 9 to 16 of every table, and the Lumen's zones 5 to 8, which cannot be fire zones either.
    return row >= kKestraPairs || (isLumen() && row >= kLumenPairs);
}

bool ZonesGridModel::isZoneNumber(const QString &column) const
{
    return column == kZoneNumber || zoneNumberColumns().contains(column);
}

// Termination is locked on a fire zone, on Lumen rows past 3, and on a row whose pair is a double
// zone. For example, Kestra row 9 is locked when row 1 is double. FOLLOWING is locked unless the
// type number is 1 to 4.
bool ZonesGridModel::cellLocked(int row, const QString &column) const
{
    if (column == kTermination) {
        if (typeOf(row) == kFireZoneType || (isLumen() && !terminationEditable(row)))
            return true;
        if (pairOf(row) >= 0 && isDoubleZone(pairOf(row)))
            return true;  // the second half of a double zone
    }
    // The Lumen's zones 5 to 8 exist only as the second half of a double zone.
    if (isLumen() && pairOf(row) >= 0 && !isDoubleZone(pairOf(row)) && !isZoneNumber(column) && column != kTermination &&
        column != kFollowing)
        return true;
    if (column == kFollowing)
        return typeOf(row) < 1 || typeOf(row) > 4;
    return false;
}

const CellStyle *ZonesGridModel::cellStyle(int row, const QString &column) const
{
    // Zone-number cells: rows within the pair count get the panel style, Lumen rows 8 and on get
    // the wireless style that the page's legend shows, and the rest get the expansion style.
    if (isZoneNumber(column)) {
        if (row < (isLumen() ? kLumenPairs : kKestraPairs))
            return &stlPanel();
        if (isLumen() && row >= kKestraPairs)
            return &stlPGMExpansion();  // the Lumen's wireless zones
        return &stlExpansion();
    }
    if (column == kType) {
        if (typeOf(row) == kFireZoneType)
            return &stlFireZone();
        // The second half of a pair whose first half is a fire zone shows its type as disabled.
        if (pairOf(row) >= 0 && typeOf(pairOf(row)) == kFireZoneType)
            return &stlMasterFieldDisabled();
    }
    // nullptr: no special style for this cell.
    return nullptr;
}

// A false return keeps the old value. Examples: a double zone on Kestra row 12 is rejected. A fire
// type is rejected on Lumen rows 4-7 (pairOf >= 0) and on other tables' rows 8 and on.
bool ZonesGridModel::validate(int row, const QString &column, const QVariant &value)
{
    // The value the cell had stays: no double zone on zones 9 to 16, no fire zone where there is no
    // room for one.
    if (column == kTermination && !isLumen() && row >= kKestraPairs && value.toString() == doubleZone())
        return false;
    if (column == kType && value.toString() == fireType() && (isLumen() ? pairOf(row) >= 0 : row >= kKestraPairs))
        return false;
    return true;
}

// A fire type forces an EOL termination. Types 2, 4, 5, 6 and fire clear FOLLOWING, types 1 and 3
// set it, and any other type leaves it. Fire and key-switch zones keep one partition: if partition
// 1 is ticked, partition 2 is cleared; if only partition 2 is ticked, it stays. Every other type
// must keep at least one partition, so partition 1 is ticked when neither is.
void ZonesGridModel::applyTypeRules(int row)
{
    const int type = typeOf(row);
    if (type == kFireZoneType)
        setValue(row, kTermination, eol());
    if (type == 2 || type == 4 || type == 5 || type == 6 || type == kFireZoneType)
        setValue(row, kFollowing, false);
    else if (type == 1 || type == 3)
        setValue(row, kFollowing, true);
    const bool part1 = value(row, kPart1).toBool();
    if (type == kFireZoneType || type == kKeySwitchZoneType) {
        if (part1)
            setValue(row, kPart2, false);  // one partition only
    } else if (!part1 && !value(row, kPart2).toBool()) {
        setValue(row, kPart1, true);  // at least one partition
    }
}

// Runs after a user change. A type change reapplies the type rules. Unticking the last partition
// ticks the other one back. On a fire or key-switch zone, ticking one partition unticks the other,
// so a fire zone on partition 1 moves to partition 2 when partition 2 is ticked.
void ZonesGridModel::afterChange(int row, const QString &column)
{
    if (column == kType) {
        applyTypeRules(row);
    } else if (column == kPart1 || column == kPart2) {
        const QString other = column == kPart1 ? kPart2 : kPart1;
        const bool ticked = value(row, column).toBool();
        if (!ticked && !value(row, other).toBool())
            setValue(row, other, true);
        else if (ticked && (typeOf(row) == kFireZoneType || typeOf(row) == kKeySwitchZoneType))
            setValue(row, other, false);
    }
}

// Only the display and tooltip of an empty type or restore cell are replaced; every other cell and
// role goes to the base model.
QVariant ZonesGridModel::data(const QModelIndex &index, int role) const
{
    const QString column = columnName(index.column());
    // A type or restore value the panel sent that has no text is stored empty and sent back as 0.
    if ((column == kType || column == kRestore) && (role == Qt::DisplayRole || role == Qt::ToolTipRole) &&
        value(index.row(), column).toString().isEmpty()) {
        if (role == Qt::DisplayRole)
            return column == kType ? u("(άγνωστος τύπος)") : u("(άγνωστη επαναφορά)");
        return u("Ο πίνακας έστειλε τιμή που δεν υπάρχει στη λίστα. Όσο δεν επιλέγετε άλλη, η ζώνη στέλνεται με "
                 "τιμή 0.");
    }
    return DetailGridModel::data(index, role);
}

// Alarm code examples: "0" becomes "01", "7" becomes "07", "25" becomes "10", and an empty text
// stays empty. A free description is put in capitals and cut to kZoneDescriptionLength, like the
// editor does; a preset is stored as chosen.
bool ZonesGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString column = columnName(index.column());
    QVariant typed = value;
    if (role == Qt::EditRole && column == kCode) {
        // An alarm code is 01 to 10: 0 becomes 01, anything above 10 becomes 10.
        const QString text = value.toString();
        if (!text.isEmpty())
            typed = QStringLiteral("%1").arg(qBound(1, text.toInt(), kMaxAlarmCode), 2, 10, QLatin1Char('0'));
    } else if (role == Qt::EditRole && column == kDescription && !ZoneDescriptionPresets().contains(value.toString())) {
        typed = value.toString().toUpper().left(kZoneDescriptionLength);
    }
    return DetailGridModel::setData(index, typed, role);
}

// Overwrites exactly the clipboard columns of the clipboard; FOLLOWING and the zone numbers are
// not copied.
void ZonesGridModel::copyZone(int row)
{
    for (const QString &column : clipboardColumns())
        m_clipboard.insert(column, value(row, column));
}

bool ZonesGridModel::pasteZone(int row)
{
    // A fire type in the clipboard is refused on the rows fireRefused names, with a message and
    // nothing pasted.
    if (m_clipboard.value(kType).toString() == fireType() && fireRefused(row)) {
        Front::instance().showMessage(kErrorCaption, kFireZoneRefused, MessageIcon::Error);
        return false;
    }
    // Termination is skipped where position forbids editing it; every other clipboard value is
    // written.
    for (const QString &column : clipboardColumns())
        if (column != kTermination || terminationEditable(row))
            setValue(row, column, m_clipboard.value(column));
    return true;
}

void ZonesGridModel::copyValue(int row, const QString &column)
{
    // Columns outside clipboardColumns, such as the zone numbers or FOLLOWING, are ignored.
    if (clipboardColumns().contains(column))
        m_clipboard.insert(column, value(row, column));
}

bool ZonesGridModel::pasteColumn(const QString &column)
{
    if (!clipboardColumns().contains(column))
        return false;
    // A fire type is never pasted down a whole column.
    if (column == kType && m_clipboard.value(kType).toString() == fireType()) {
        Front::instance().showMessage(kErrorCaption, kFireCopyRefused, MessageIcon::Error);
        return false;
    }
    for (int row = 0; row < rowCount(); ++row) {
        // Rows whose termination is not editable by position keep their own termination.
        if (column == kTermination && !terminationEditable(row))
            continue;
        setValue(row, column, m_clipboard.value(column));
        // A pasted type must bring its dependent cells along in each row, so the rules run row by
        // row.
        if (column == kType)
            applyTypeRules(row);
    }
    return true;
}

bool ZonesGridModel::pasteToAll()
{
    // Not offered for the Lumen table; returns false there with no message.
    if (isLumen())
        return false;
    if (m_clipboard.value(kType).toString() == fireType()) {
        Front::instance().showMessage(kErrorCaption, kFireCopyRefused, MessageIcon::Error);
        return false;
    }
    for (int row = 0; row < rowCount(); ++row) {
        for (const QString &column : clipboardColumns())
            setValue(row, column, m_clipboard.value(column));
        // Every row first gets the clipboard's termination; rows past the editable ones are then
        // reset to EOL.
        if (!terminationEditable(row))
            setValue(row, kTermination, eol());
    }
    return true;
}

// ---- page ----

TfrmZones::TfrmZones(TFMain &main) : AreaPage(main, ZonesArea())
{
    // ZoneDescriptionsArea is added as a second area, so the description buttons transfer it
    // through runGetOf and runSendOf.
    setObjectName(QStringLiteral("frmZones"));
    addArea(ZoneDescriptionsArea());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Προγραμματισμός ζωνών"), this));

    grbZones = new QGroupBox(this);
    grbZones->setObjectName(QStringLiteral("grbZones"));
    auto *zonesLayout = new QVBoxLayout(grbZones);
    tabZones = new QTabBar(grbZones);
    // The sheet of the page is "tabZones" already: the tab control's object name says what it switches.
    tabZones->setObjectName(QStringLiteral("tabZoneTables"));
    // Tab order gives k: 0 panel, 1 expansion, 2 Lumen, matching kLumenTable and ZoneGroupNames.
    for (const char *caption : {"Ζώνες πίνακα Tamrin-Kestra", "Επέκταση ζωνών", "Ζώνες πίνακα Lumen"})
        tabZones->addTab(u(caption));
    tabZones->setExpanding(false);
    zonesLayout->addWidget(tabZones);
    grdZones = new BandedGrid(grbZones);
    grdZones->setObjectName(QStringLiteral("grdZones"));
    zonesLayout->addWidget(grdZones, 1);

    pnlWirelessLegend = new QWidget(grbZones);
    pnlWirelessLegend->setObjectName(QStringLiteral("pnlWirelessLegend"));
    auto *legend = new QHBoxLayout(pnlWirelessLegend);
    legend->setContentsMargins(0, 0, 0, 0);
    auto *swatch = new QLabel(pnlWirelessLegend);
    swatch->setFixedSize(16, 16);
    // The swatch uses the same colour as stlPGMExpansion, the style cellStyle gives the Lumen's
    // wireless rows.
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid grey;").arg(stlPGMExpansion().background.name()));
    legend->addWidget(swatch);
    legend->addWidget(new QLabel(u("Ασύρματες ζώνες"), pnlWirelessLegend));
    legend->addStretch();
    zonesLayout->addWidget(pnlWirelessLegend);
    layout->addWidget(grbZones, 1);
    registerCustomerEditing(grbZones);

    auto *buttons = new QHBoxLayout;
    std::tie(btnGetZonesData, btnSendZonesData) = addGetSendButtons(buttons, "btnGetZonesData", "btnSendZonesData");
    const QList<QPushButton *> descriptionButtons =
        addButtonRow(this, buttons, {{"btnGetZonesDescriptions", "Λήψη περιγραφών"}, {"btnSendZonesDescriptions", "Αποστολή περιγραφών"}});
    btnGetZonesDescriptions = descriptionButtons.at(0);
    btnSendZonesDescriptions = descriptionButtons.at(1);
    for (QPushButton *button : descriptionButtons)
        registerPanelCommand(button);
    connect(btnGetZonesDescriptions, &QPushButton::clicked, this, &TfrmZones::btnGetZonesDescriptionsClick);
    connect(btnSendZonesDescriptions, &QPushButton::clicked, this, &TfrmZones::btnSendZonesDescriptionsClick);
    buttons->addStretch();
    layout->addLayout(buttons);

    // The model exists before buildMenus, whose lambdas use m_grid. A single description delegate
    // is created here, and attachTable moves it to the description column of each table.
    m_grid = new ZonesGridModel(this);
    grdZones->setModel(m_grid);
    m_descriptionDelegate = new DescriptionDelegate(grdZones);
    buildMenus();
    // The first tab was current before this connection, so table 0 is attached directly.
    connect(tabZones, &QTabBar::currentChanged, this, &TfrmZones::tabZonesChange);
    attachTable(0);
    // Without a connection manager every tab stays visible.
    if (ConnectionManager *manager = mainWindow().connectionManager()) {
        connect(manager, &ConnectionManager::panelModelChanged, this, &TfrmZones::adaptToPanelModel);
        adaptToPanelModel(manager->PanelModel);
    }
}

void TfrmZones::buildMenus()
{
    pmnZone = new QMenu(this);
    pmnZone->setObjectName(QStringLiteral("pmnZone"));
    mnuCopyZone = pmnZone->addAction(u("Αντιγραφή προγραμματισμών ζώνης"));
    mnuPasteZone = pmnZone->addAction(u("Επικόλληση προγραμματισμών ζώνης"));
    mnuPasteToAll = pmnZone->addAction(u("Επικόλληση σε όλες"));
    // Paste to all exists but is hidden.
    mnuPasteToAll->setVisible(false);
    pmnColumn = new QMenu(this);
    pmnColumn->setObjectName(QStringLiteral("pmnColumn"));
    mnuCopyValue = pmnColumn->addAction(u("Αντιγραφή τρέχοντος προγραμματισμού"));
    mnuPasteColumn = pmnColumn->addAction(u("Επικόλληση σε όλη τη στήλη"));

    // Each action reads the focused row when triggered, not when the menu was built.
    connect(mnuCopyZone, &QAction::triggered, this, [this] { m_grid->copyZone(grdZones->focusedRow()); });
    connect(mnuPasteZone, &QAction::triggered, this, [this] { m_grid->pasteZone(grdZones->focusedRow()); });
    connect(mnuPasteToAll, &QAction::triggered, this, [this] {
        const int row = grdZones->focusedRow();
        // After a paste to all, the cursor returns to the zone-number cell of the row it was on.
        if (m_grid->pasteToAll() && row >= 0)
            grdZones->setCurrentIndex(m_grid->index(row, m_grid->columnOf(QLatin1String(Z::ZoneNumber))));
    });
    connect(mnuCopyValue, &QAction::triggered, this, [this] { m_grid->copyValue(grdZones->focusedRow(), m_menuColumn); });
    connect(mnuPasteColumn, &QAction::triggered, this, [this] { m_grid->pasteColumn(m_menuColumn); });

    grdZones->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdZones, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = menuForCell(grdZones->indexAt(pos)))
            menu->popup(grdZones->viewport()->mapToGlobal(pos));
    });
}

QMenu *TfrmZones::menuForCell(const QModelIndex &cell)
{
    // A click outside any cell opens no menu.
    if (!cell.isValid())
        return nullptr;
    // Makes the clicked cell current before the menu opens; the actions then read the focused row
    // and m_menuColumn.
    grdZones->setCurrentIndex(cell);
    m_menuColumn = m_grid->columnName(cell.column());
    const bool zoneNumber = m_menuColumn == QLatin1String(Z::ZoneNumber) || ZonesGridModel::zoneNumberColumns().contains(m_menuColumn);
    return zoneNumber ? pmnZone : pmnColumn;
}

QString TfrmZones::shownGroup() const
{
    // QStringList::value gives an empty string when no tab is current.
    return ZoneGroupNames().value(tabZones->currentIndex());
}

void TfrmZones::showPart(const QString &group)
{
    // An unknown group leaves the shown tab as it is.
    if (const int k = ZoneGroupIndex(group); k >= 0)
        tabZones->setCurrentIndex(k);
}

QString TfrmZones::transferCaption(const AreaDescription &area, const QString &group, const QString &pageCaption) const
{
    // The descriptions area has its own caption; a known group adds its tab text in brackets, for
    // example "caption (tab 1 text)".
    const QString what = &area == &ZoneDescriptionsArea() ? u("Περιγραφές ζωνών") : pageCaption;
    const int k = ZoneGroupIndex(group);
    return k < 0 ? what : what + QStringLiteral(" (") + tabZones->tabText(k) + QLatin1Char(')');
}

void TfrmZones::btnGetZonesDescriptionsClick()
{
    runGetOf(ZoneDescriptionsArea(), shownGroup());
}

void TfrmZones::btnSendZonesDescriptionsClick()
{
    runSendOf(ZoneDescriptionsArea(), shownGroup());
}

void TfrmZones::attachTable(int k)
{
    // With no such table nothing changes and the previous table stays attached.
    SchemaTableModel *zones = table(ZoneTableName(k));
    if (!zones)
        return;
    m_grid->setZoneTable(k, zones);
    // Column positions may differ between the tables: bands and editors follow the table.
    grdZones->setBands(zoneBands());
    grdZones->setListColumn(kType, ZoneTypeTexts());
    grdZones->setListColumn(kTermination, TerminationTexts());
    grdZones->setListColumn(kDialler, DiallerTexts());
    grdZones->setListColumn(kRestore, RestoreTexts());
    grdZones->setSpinColumn(col(Z::Delay), 0, 99);
    grdZones->setCodeColumn(kCode, QRegularExpression(QStringLiteral("\\d{0,2}")), 2);
    // Column positions may differ between tables, so the delegate is taken off its old column
    // before it goes on the new one.
    if (m_descriptionColumn >= 0)
        grdZones->setItemDelegateForColumn(m_descriptionColumn, nullptr);
    m_descriptionColumn = m_grid->columnOf(kDescription);
    grdZones->setItemDelegateForColumn(m_descriptionColumn, m_descriptionDelegate);
    pnlWirelessLegend->setVisible(k == kLumenTable);
}

void TfrmZones::tabZonesChange(int k)
{
    // Posts any open edit into the current table before the next one is attached.
    grdZones->postEdits();
    attachTable(k);
}

void TfrmZones::adaptToPanelModel(int model)
{
    // Kestra16: the panel's zones; Kestra32 / Tamrin: with the expansion; Lumen: its own.
    const QStringList groups = ZoneGroupsFor(model);
    // A model with no groups leaves the tabs as they are.
    if (groups.isEmpty())
        return;
    for (int k = 0; k < kZoneTableCount; ++k)
        tabZones->setTabVisible(k, groups.contains(ZoneGroupNames().at(k)));
    // If the shown tab was hidden, the first group of the model becomes current.
    if (!tabZones->isTabVisible(tabZones->currentIndex()))
        tabZones->setCurrentIndex(ZoneGroupIndex(groups.first()));
}

}  // namespace delvo
