/*
 * Builds the wireless peripherals page: five grids over one shared peripherals table, each showing
 * only the rows of its own kind, plus a receiver tab whose boxes mirror row 0 of the receiver
 * table. WirelessGridModel filters rows by type, by the receiver row's registration bits and by
 * the panel model's device count. It also locks cells, clamps edited values and keeps the two I/O
 * terminals of magnetic detectors consistent. The page copies receiver values between table and
 * widgets, with m_refreshing stopping the widgets' signals from writing back while they are
 * loaded. Get, Send, delete and factory reset go through the page's confirmation questions, and
 * the enabling the panel reports is applied by afterGet.
 */
#include "ui/pages/wireless_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/programming/packing.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

using Kind = WirelessGridModel::Kind;
namespace C = WirelessColumn;

// Wraps a Latin-1 column name from WirelessColumn as a QString, the form the table and grid calls
// take.
QString col(const char *name)
{
    return QLatin1String(name);
}

// Codes start at 1, so code 1 reads the first text of the list; code must be at least 1.
const QString &typeText(int code)
{
    return WirelessTypeTexts()[code - 1];
}

// The two terminals' columns, and which of them a contact without I/O cannot edit.
const QList<TerminalColumns> &terminals()
{
    // Built once on first call and shared by the grids and the page; index 0 is terminal 1 and
    // index 1 is terminal 2.
    static const QList<TerminalColumns> list{TerminalColumnsOf(1), TerminalColumnsOf(2)};
    return list;
}

// Returns 1 or 2 for a column of that terminal, or 0 for any other column; e.g.
// terminals()[1].number gives 2.
int terminalOf(const QString &column)
{
    // Callers index terminals() with the result minus one, so the 0 case must be checked first.
    for (int t = 0; t < 2; ++t) {
        const TerminalColumns &c = terminals()[t];
        if (column == c.type || column == c.number || column == c.correspondence)
            return t + 1;
    }
    return 0;
}

// The grids' common columns around their own.
QList<Band> withCommonBands(const QList<Band> &own)
{
    // Peripheral number and description open every grid and bypass and delete close it; the four
    // bands of the remotes grid become eight.
    QList<Band> bands{{u("Αριθμός περιφερειακού"), {col(C::PeripheralNumber)}}, {u("Περιγραφή"), {col(C::Description)}}};
    bands += own;
    bands += QList<Band>{{u("Παράκαμψη"), {col(C::OnOff)}}, {u("Διαγραφή"), {col(C::Delete)}}};
    return bands;
}

QStringList partitions(const char *prefix)
{
    // Only partitions 1 and 2 get columns here, though the model's check columns reach partition
    // 4.
    return {PartitionColumn(prefix, 1), PartitionColumn(prefix, 2)};
}

QMap<QString, QString> partitionCaptions(const QList<const char *> &prefixes)
{
    // Each column is captioned by its partition number alone, so each band heads its two columns
    // "1" and "2"; four prefixes give eight entries.
    QMap<QString, QString> captions;
    for (const char *prefix : prefixes)
        for (int p = 1; p <= 2; ++p)
            captions.insert(PartitionColumn(prefix, p), QString::number(p));
    return captions;
}

}  // namespace

// ---- grid rules ----

WirelessGridModel::WirelessGridModel(Kind kind, std::function<int()> panelModel, QObject *parent)
    : DetailGridModel(parent), m_kind(kind), m_panelModel(std::move(panelModel))
{
    // These three columns plus three siren prefixes times four partitions make fifteen check
    // columns.
    QStringList checks{col(C::OnOff), col(C::Delete), col(C::Tamper)};
    for (const char *prefix : {C::SirenPartPrefix, C::SirenSignalPrefix, C::SirenFirePrefix})
        for (int p = 1; p <= 4; ++p)
            checks.append(PartitionColumn(prefix, p));
    setCheckColumns(checks);
    // The type and both correspondences are derived or fixed, so only the rules below write them.
    setReadOnlyColumns({col(C::PeripheralNumber), col(C::Type), terminals()[0].correspondence, terminals()[1].correspondence});
}

bool WirelessGridModel::rowShown(int row, const Row &receiver) const
{
    // A row past the model's device count, or not enrolled in the receiver row, is hidden from
    // every grid before its type is checked.
    if (row >= WirelessDeviceCount(m_panelModel()) || !IsWirelessRegistered(receiver, row))
        return false;
    const QString type = value(row, col(C::Type)).toString();
    switch (m_kind) {
    case Kind::Remotes:
        return type == typeText(WirelessType::Remote);
    case Kind::Sirens:
        return type == typeText(WirelessType::Siren);
    case Kind::Terminals:
        return type == typeText(WirelessType::Terminal);
    case Kind::PanicButtons:
        return type == typeText(WirelessType::PanicButton);
    case Kind::Detectors:
        // Detectors take every type the other four grids do not, including an empty type.
        return type != typeText(WirelessType::Remote) && type != typeText(WirelessType::Siren) &&
               type != typeText(WirelessType::Terminal) && type != typeText(WirelessType::PanicButton);
    }
    // Reached only for a Kind value outside the enum.
    return false;
}

bool WirelessGridModel::cellLocked(int row, const QString &column) const
{
    // The remote's panic PGM can be edited only while the panic button type shows the fourth entry
    // of its list.
    if (m_kind == Kind::Remotes && column == col(C::RemotePanicPgm))
        return value(row, col(C::PanicButtonType)).toString() != RemotePanicTexts()[3];
    // Terminal columns are locked only in the detectors grid; in other grids t stays 0 and nothing
    // else is locked.
    const int t = m_kind == Kind::Detectors ? terminalOf(column) : 0;
    if (t == 0)
        return false;
    // Every terminal column is locked on a row that is not a magnetic I/O detector.
    if (value(row, col(C::Type)).toString() != typeText(WirelessType::MagneticIo))
        return true;
    // The number means nothing for a terminal not in use, and a PGM output's number is the
    // panel's: the page only sets terminals to zone inputs.
    return column == terminals()[t - 1].number &&
           value(row, terminals()[t - 1].type).toString() != TerminalTypeTexts()[1];
}

const CellStyle *WirelessGridModel::cellStyle(int row, const QString &column) const
{
    // The peripheral number takes the panel style before the lock test, so it never shows the
    // disabled style.
    if (column == col(C::PeripheralNumber))
        return &stlPanel();
    if (cellLocked(row, column))
        return &stlMasterFieldDisabled();
    return nullptr;
}

void WirelessGridModel::afterChange(int row, const QString &column)
{
    // Read on every change, so the limits follow a panel model that changed after the grid was
    // built.
    const int model = m_panelModel();
    // Clamping writes the limited value back into the edited cell; the zone column is clamped only
    // for sirens and detectors.
    if (column == col(C::ZonePart) && (m_kind == Kind::Sirens || m_kind == Kind::Detectors))
        setValue(row, column, LimitWirelessZone(model, value(row, column).toInt()));
    else if (m_kind == Kind::Remotes && (column == col(C::Pgm1) || column == col(C::Pgm2)))
        setValue(row, column, LimitRemotePgm(model, value(row, column).toInt()));
    else if (const int t = terminalOf(column); t > 0 && column != terminals()[t - 1].correspondence)
        applyTerminalRule(row, t);
    // A cell's lock and style may follow another cell of the row.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// terminal is 1 or 2, as returned by terminalOf.
void WirelessGridModel::applyTerminalRule(int row, int terminal)
{
    const TerminalColumns &c = terminals()[terminal - 1];
    if (value(row, c.type).toString() == TerminalTypeTexts()[1]) {
        setValue(row, c.correspondence, TerminalCorrespondenceTexts()[0]);
        // The number kept in zone use is limited to the current model's zones; e.g. a number
        // beyond the limit is replaced by what LimitWirelessZone returns.
        setValue(row, c.number, LimitWirelessZone(m_panelModel(), value(row, c.number).toInt()));
    } else {
        setValue(row, c.correspondence, QString());
        // Outside zone use the number is reset to 1 and the correspondence cleared, so stale zone
        // data does not stay on the row.
        setValue(row, c.number, 1);
    }
}

// ---- page ----

TfrmWireless::TfrmWireless(TFMain &main) : AreaPage(main, WirelessArea())
{
    // Object names follow the widget names, and the tab lambda derives each grid's name from them.
    setObjectName(QStringLiteral("frmWireless"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Ασύρματα περιφερειακά"), this));

    pgcWireless = new QTabWidget(this);
    pgcWireless->setObjectName(QStringLiteral("pgcWireless"));
    // Each tab nests sheet, group and grid; the grid is named "grd" plus the tab name after its
    // first three characters, e.g. "tabRemotes" gives "grdRemotes".
    auto tab = [this](const char *name, const char *caption, const char *groupName, const char *groupCaption,
                      BandedGrid **grid) {
        auto *sheet = new QWidget(pgcWireless);
        sheet->setObjectName(QString::fromLatin1(name));
        auto *sheetLayout = new QVBoxLayout(sheet);
        auto *group = new QGroupBox(u(groupCaption), sheet);
        group->setObjectName(QString::fromLatin1(groupName));
        sheetLayout->addWidget(group);
        auto *groupLayout = new QVBoxLayout(group);
        *grid = new BandedGrid(group);
        (*grid)->setObjectName(QStringLiteral("grd") + QString::fromLatin1(name).mid(3));
        groupLayout->addWidget(*grid);
        pgcWireless->addTab(sheet, u(caption));
        registerCustomerEditing(group);
        return group;
    };
    // The order of these calls fixes the tab indexes: remotes 0, sirens 1, WPS terminals 2, panic
    // buttons 3, detectors 4, receiver 5.
    grbRemotes = tab("tabRemotes", "Τηλεχειριστήρια", "grbRemotes", "Προγραμματισμοί τηλεχειριστηρίων", &grdRemotes);
    grbWirelessSirens = tab("tabSirens", "Σειρήνες", "grbWirelessSirens", "Προγραμματισμοί σειρήνων", &grdSirens);
    grbWPSTerminals =
        tab("tabWPSTerminals", "Τερματικά WPS", "grbWPSTerminals", "Προγραμματισμοί τερματικών WPS", &grdWPSTerminals);
    grbPanicButtons =
        tab("tabPanicButtons", "Button πανικού", "grbPanicButtons", "Προγραμματισμοί button πανικού", &grdPanicButtons);
    grbVariousDetectors = tab("tabVariousDetectors", "Διάφοροι ανιχνευτές", "grbVariousDetectors",
                              "Προγραμματισμοί διαφόρων ανιχνευτών", &grdVariousDetectors);
    // Only the tab is hidden; the WPS grid and its model are still built and filtered like the
    // others.
    pgcWireless->setTabVisible(2, false);  // the WPS terminals' tab is not offered
    pgcWireless->addTab(buildReceiverTab(), u("Δέκτης"));
    layout->addWidget(pgcWireless, 1);

    QList<QPushButton *> buttons = addButtonRow(this, layout,
        {{"btnGetWireless", "Λήψη"}, {"btnSendWireless", "Αποστολή"},
         {"btnRestoreWireless", "Επαναφορά αρχικών ρυθμίσεων"}, {"btnDeletePeripherals", "Διαγραφή επιλεγμένων"},
         {"btnComparePanel", "Σύγκριση με τον πίνακα"}});
    btnGetWireless = buttons[0];
    btnSendWireless = buttons[1];
    registerGetSend(btnGetWireless, btnSendWireless);
    btnRestoreWireless = buttons[2];
    btnDeletePeripherals = buttons[3];
    connect(btnGetWireless, &QPushButton::clicked, this, [this] { getClicked(); });
    connect(btnSendWireless, &QPushButton::clicked, this, [this] { sendClicked(); });
    connect(btnRestoreWireless, &QPushButton::clicked, this, [this] { btnRestoreWirelessClick(); });
    connect(btnDeletePeripherals, &QPushButton::clicked, this, [this] { btnDeletePeripheralsClick(); });
    // The compare button is taken off the list first, so only the four area buttons are registered
    // as panel commands.
    wireCompareButton(buttons.takeLast());
    for (QPushButton *button : buttons)
        registerPanelCommand(button);

    // One menu serves every grid; each grid's context request pops it at the cursor.
    mnuDeleteMarks = new QMenu(this);
    mnuDeleteMarks->setObjectName(QStringLiteral("mnuDeleteMarks"));
    mnuSelectAll = mnuDeleteMarks->addAction(u("Επιλογή όλων"));
    mnuSelectAll->setObjectName(QStringLiteral("mnuSelectAll"));
    mnuDeselectAll = mnuDeleteMarks->addAction(u("Καθαρισμός όλων"));
    mnuDeselectAll->setObjectName(QStringLiteral("mnuDeselectAll"));
    connect(mnuSelectAll, &QAction::triggered, this, &TfrmWireless::mnuSelectAllClick);
    connect(mnuDeselectAll, &QAction::triggered, this, &TfrmWireless::mnuDeselectAllClick);

    // The grids need their models before the row filter refreshes connected below can run.
    attachGrids();
    if (ConnectionManager *manager = mainWindow().connectionManager())
        connect(manager, &ConnectionManager::panelModelChanged, this, [this] { applyRowFilters(); });
    if (SchemaTableModel *receiver = table(QLatin1String(kWirelessReceiverTable))) {
        // The receiver row holds the registration bits, so any change of it refreshes both the
        // boxes and the grids' rows.
        connect(receiver, &QAbstractItemModel::modelReset, this, [this] { refreshReceiver(); applyRowFilters(); });
        connect(receiver, &QAbstractItemModel::dataChanged, this, [this] { refreshReceiver(); applyRowFilters(); });
    }
    // Loads the boxes once at build time, before any table signal arrives.
    refreshReceiver();
}

QWidget *TfrmWireless::buildReceiverTab()
{
    auto *sheet = new QWidget(pgcWireless);
    sheet->setObjectName(QStringLiteral("tabWirelessReceiver"));
    auto *sheetLayout = new QVBoxLayout(sheet);
    grbWirelessReceiver = new QGroupBox(u("Προγραμματισμοί δέκτη"), sheet);
    grbWirelessReceiver->setObjectName(QStringLiteral("grbWirelessReceiver"));
    registerCustomerEditing(grbWirelessReceiver);
    sheetLayout->addWidget(grbWirelessReceiver);
    // The stretch keeps the receiver group at the top of the tab.
    sheetLayout->addStretch();

    // A panel centred in its group, whatever the page's width.
    auto *row = new QHBoxLayout(grbWirelessReceiver);
    auto *panel = new QWidget(grbWirelessReceiver);
    panel->setObjectName(QStringLiteral("pnlWirelessReceiver"));
    row->addStretch();
    row->addWidget(panel);
    row->addStretch();
    auto *grid = new QGridLayout(panel);

    // Lists store their chosen text, not an index, so a stored text missing from the items selects
    // nothing.
    auto combo = [panel](const char *name, const QStringList &items) {
        auto *box = new QComboBox(panel);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        return box;
    };
    // The time boxes take any stored byte, so that a value outside the page's range is shown as it
    // is; leaving a box with a new value outside the range puts back what it held.
    auto timeBox = [panel](const char *name, const ReceiverTimeRule &rule) {
        auto *box = new QSpinBox(panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, 255);
        box->setToolTip(QStringLiteral("%1 - %2").arg(rule.minimum).arg(rule.maximum));
        return box;
    };
    cmbJammingOptions = combo("cmbJammingOptions", JammingTexts());
    spnJammingInterval = timeBox("spnJammingInterval", JammingTimeRule());
    cmbPeripheralLossOptions = combo("cmbPeripheralLossOptions", PeripheralLossTexts());
    spnPeripheralLossInterval = timeBox("spnPeripheralLossInterval", LossTimeRule());
    lblJammingInterval = new QLabel(u("Χρόνος παρεμβολής (λεπτά)"), panel);
    lblPeripheralLossInterval = new QLabel(u("Χρόνος απώλειας (ώρες)"), panel);
    chkWirelessTamper = new QCheckBox(u("Tamper"), panel);
    chkWirelessTamper->setObjectName(QStringLiteral("chkWirelessTamper"));
    // Hidden, yet refreshReceiver and shownReceiver still read and write it, so Send carries the
    // stored tamper value.
    chkWirelessTamper->hide();  // not offered; the stored value still travels

    grid->addWidget(new QLabel(u("Ενέργεια σε περίπτωση παρεμβολής"), panel), 0, 0);
    grid->addWidget(cmbJammingOptions, 0, 1);
    grid->addWidget(lblJammingInterval, 1, 0);
    grid->addWidget(spnJammingInterval, 1, 1);
    grid->addWidget(new QLabel(u("Ενέργεια σε περίπτωση απώλειας περιφερειακού"), panel), 2, 0);
    grid->addWidget(cmbPeripheralLossOptions, 2, 1);
    grid->addWidget(lblPeripheralLossInterval, 3, 0);
    grid->addWidget(spnPeripheralLossInterval, 3, 1);
    grid->addWidget(chkWirelessTamper, 4, 1);

    // activated fires only on a user choice, not on setCurrentIndex in refreshReceiver, so loading
    // a list never stores it.
    connect(cmbJammingOptions, &QComboBox::activated, this, [this] {
        storeReceiver(C::JammingOptions, cmbJammingOptions->currentText());
        applyReceiverEnabling();
    });
    connect(cmbPeripheralLossOptions, &QComboBox::activated, this, [this] {
        storeReceiver(C::LossOptions, cmbPeripheralLossOptions->currentText());
        applyReceiverEnabling();
    });
    // The range check runs when editing ends, not on each step, so a partly typed number is not
    // rejected.
    connect(spnJammingInterval, &QSpinBox::editingFinished, this, [this] { receiverTimeLeft(spnJammingInterval); });
    connect(spnPeripheralLossInterval, &QSpinBox::editingFinished, this,
            [this] { receiverTimeLeft(spnPeripheralLossInterval); });
    // toggled also fires when refreshReceiver sets the box; m_refreshing makes that call store
    // nothing.
    connect(chkWirelessTamper, &QCheckBox::toggled, this, [this](bool on) { storeReceiver(C::Tamper, on); });
    return sheet;
}

void TfrmWireless::addGrid(Kind kind, BandedGrid *grid)
{
    // The model is given a getter, not a number, so it always sees the page's current panel model.
    auto *model = new WirelessGridModel(kind, [this] { return panelModel(); }, this);
    m_grids.append({model, grid});
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &at) { mnuDeleteMarks->popup(grid->viewport()->mapToGlobal(at)); });
    // Check boxes, spin boxes and lists post as soon as they change: the editor opens at once.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

// The five grids are added even without a peripherals table, so gridModel and grid still find each
// kind; only their setup is skipped.
void TfrmWireless::attachGrids()
{
    addGrid(Kind::Remotes, grdRemotes);
    addGrid(Kind::Sirens, grdSirens);
    addGrid(Kind::Terminals, grdWPSTerminals);
    addGrid(Kind::PanicButtons, grdPanicButtons);
    addGrid(Kind::Detectors, grdVariousDetectors);
    SchemaTableModel *peripherals = table(QLatin1String(kWirelessPeripheralsTable));
    if (!peripherals)
        return;
    for (const auto &[model, grid] : std::as_const(m_grids))
        model->setTable(peripherals);

    const QString zone = col(C::ZonePart), loss = col(C::LossInterval), tamper = col(C::Tamper);
    const QString lossCaption = u("Χρόνος απώλειας (0-99 ώρες)");

    // Each grid's zone column has its own range and band caption: remotes 0 to 2, sirens 0 to 32,
    // WPS 0 to 18, panic buttons 1 to 2, detectors 0 to 32.
    grdRemotes->setModel(gridModel(Kind::Remotes));
    grdRemotes->setBands(withCommonBands({{u("Τμήμα που ελέγχει"), {zone}},
                                          {u("Λειτουργία button πανικού"), {col(C::PanicButtonType)}},
                                          {u("PGM ελεγχόμενο από το πλήκτρο 1"), {col(C::Pgm1)}},
                                          {u("PGM ελεγχόμενο από το πλήκτρο 2"), {col(C::Pgm2)}}}));
    grdRemotes->setSpinColumn(zone, 0, 2);
    // Only the first three panic texts are offered in the list.
    grdRemotes->setListColumn(col(C::PanicButtonType), RemotePanicTexts().mid(0, 3));
    grdRemotes->setSpinColumn(col(C::Pgm1), 0, 12);
    grdRemotes->setSpinColumn(col(C::Pgm2), 0, 12);
    grdRemotes->setSpinColumn(col(C::RemotePanicPgm), 0, 12);

    grdSirens->setModel(gridModel(Kind::Sirens));
    grdSirens->setBands(withCommonBands(
        {{u("Τμήματα που ελέγχουν τη σειρήνα"), partitions(C::SirenPartPrefix)},
         {u("Ηχητική - οπτική σηματοδότηση από τμήματα"), partitions(C::SirenSignalPrefix)},
         {u("Τμήματα που ελέγχουν τη σειρήνα σε περίπτωση φωτιάς"), partitions(C::SirenFirePrefix)},
         {u("Τύπος ήχου ανά τμήμα"), partitions(C::SoundTypePrefix)},
         {u("Ένταση ήχου"), {col(C::SoundLevel)}},
         {u("Tamper"), {tamper}},
         {u("Αντιστοίχηση tamper σε ζώνη"), {zone}},
         {u("Flash σειρήνας σε κατάσταση ηρεμίας"), {col(C::SirenFlash)}},
         {lossCaption, {loss}}}));
    // Partition columns are captioned "1" and "2" under their band instead of by column name.
    grdSirens->setColumnCaptions(
        partitionCaptions({C::SirenPartPrefix, C::SirenSignalPrefix, C::SirenFirePrefix, C::SoundTypePrefix}));
    for (const QString &sound : partitions(C::SoundTypePrefix))
        grdSirens->setListColumn(sound, SirenSoundTexts());
    grdSirens->setSpinColumn(col(C::SoundLevel), 1, 3);
    grdSirens->setSpinColumn(zone, 0, 32);
    grdSirens->setListColumn(col(C::SirenFlash), SirenFlashTexts());
    grdSirens->setSpinColumn(loss, 0, 99);

    grdWPSTerminals->setModel(gridModel(Kind::Terminals));
    grdWPSTerminals->setBands(withCommonBands({{u("PGM που ελέγχει"), {zone}}, {lossCaption, {loss}}}));
    grdWPSTerminals->setSpinColumn(zone, 0, 18);
    grdWPSTerminals->setSpinColumn(loss, 0, 99);

    grdPanicButtons->setModel(gridModel(Kind::PanicButtons));
    grdPanicButtons->setBands(withCommonBands(
        {{u("Τμήμα που ανήκει"), {zone}}, {u("Τρόπος λειτουργίας"), {col(C::PanicButtonType)}}}));
    grdPanicButtons->setSpinColumn(zone, 1, 2);
    grdPanicButtons->setListColumn(col(C::PanicButtonType), PanicButtonTexts());

    grdVariousDetectors->setModel(gridModel(Kind::Detectors));
    QList<Band> detectorBands{{u("Τύπος"), {col(C::Type)}}, {u("Ζώνη που αντιστοιχεί"), {zone}}, {u("Tamper"), {tamper}}};
    for (int t = 1; t <= 2; ++t) {
        const TerminalColumns &c = terminals()[t - 1];
        detectorBands.append({u("Τύπος Ι/Ο %1").arg(t), {c.type}});
        // The correspondence and the number share one band, so the read-only text and its number
        // sit side by side.
        detectorBands.append({u("Αντιστοίχιση Ι/Ο %1").arg(t), {c.correspondence, c.number}});
        // Only the first two terminal types are offered; the second is the zone-input type the
        // terminal rule tests for.
        grdVariousDetectors->setListColumn(c.type, TerminalTypeTexts().mid(0, 2));
        grdVariousDetectors->setSpinColumn(c.number, 0, 32);
    }
    detectorBands.append({lossCaption, {loss}});
    grdVariousDetectors->setBands(withCommonBands(detectorBands));
    grdVariousDetectors->setSpinColumn(zone, 0, 32);
    grdVariousDetectors->setSpinColumn(loss, 0, 99);

    for (const auto &[model, grid] : std::as_const(m_grids)) {
        // Copied to a plain pointer because the lambda below captures it, and a structured binding
        // cannot be captured before C++20.
        WirelessGridModel *m = model;
        // The receiver row is read anew on each filter pass, so the latest registration bits
        // decide.
        grid->setRowFilter([this, m](int row) { return m->rowShown(row, receiverRow()); });
    }
}

WirelessGridModel *TfrmWireless::gridModel(Kind kind) const
{
    // Linear search over at most five entries; returns nullptr only for a kind never added.
    for (const auto &[model, grid] : m_grids)
        if (model->kind() == kind)
            return model;
    return nullptr;
}

BandedGrid *TfrmWireless::grid(Kind kind) const
{
    for (const auto &[model, grid] : m_grids)
        if (model->kind() == kind)
            return grid;
    return nullptr;
}

Row TfrmWireless::receiverRow() const
{
    Row row;
    SchemaTableModel *receiver = table(QLatin1String(kWirelessReceiverTable));
    // No table or no row gives an empty Row, so every registration test sees no enrolled
    // peripheral.
    if (!receiver || receiver->rowCount() == 0)
        return row;
    for (const char *column : {C::Tamper, C::JammingOptions, C::JammingInterval, C::LossOptions,
                               C::ReceiverLossInterval, C::Registered0To31, C::Registered32To47})
        row.insert(col(column), receiver->value(0, col(column)));
    return row;
}

Row TfrmWireless::shownReceiver() const
{
    Row row = receiverRow();
    // A list with nothing chosen sends 0 and has no text.
    row.insert(col(C::JammingOptions), cmbJammingOptions->currentIndex() < 0 ? QString() : cmbJammingOptions->currentText());
    row.insert(col(C::LossOptions),
               cmbPeripheralLossOptions->currentIndex() < 0 ? QString() : cmbPeripheralLossOptions->currentText());
    row.insert(col(C::JammingInterval), spnJammingInterval->value());
    row.insert(col(C::ReceiverLossInterval), spnPeripheralLossInterval->value());
    row.insert(col(C::Tamper), chkWirelessTamper->isChecked());
    return row;
}

void TfrmWireless::refreshReceiver()
{
    // Raised for the whole refresh and restored on any return, so the box signals below store
    // nothing back.
    const QScopedValueRollback<bool> guard(m_refreshing, true);
    const Row row = receiverRow();
    // findText returns -1 for a text not in the list, which leaves the list with no choice rather
    // than a wrong one.
    cmbJammingOptions->setCurrentIndex(cmbJammingOptions->findText(RowText(row, col(C::JammingOptions))));
    cmbPeripheralLossOptions->setCurrentIndex(cmbPeripheralLossOptions->findText(RowText(row, col(C::LossOptions))));
    spnJammingInterval->setValue(row.value(col(C::JammingInterval)).toInt());
    spnPeripheralLossInterval->setValue(row.value(col(C::ReceiverLossInterval)).toInt());
    chkWirelessTamper->setChecked(row.value(col(C::Tamper)).toBool());
    // Enabling follows the loaded boxes; afterGet may then override it with the panel's answer.
    applyReceiverEnabling();
}

void TfrmWireless::storeReceiver(const char *column, const QVariant &value)
{
    SchemaTableModel *receiver = table(QLatin1String(kWirelessReceiverTable));
    // An unchanged value is not written, so choosing the same entry again leaves the table and its
    // change signals untouched.
    if (m_refreshing || !receiver || receiver->rowCount() == 0 || receiver->value(0, col(column)) == value)
        return;
    receiver->setValue(0, col(column), value);
}

void TfrmWireless::receiverTimeLeft(QSpinBox *box)
{
    // Any box other than the jamming box is taken to be the loss box.
    const ReceiverTimeRule &rule = box == spnJammingInterval ? JammingTimeRule() : LossTimeRule();
    const QVariant stored = receiverRow().value(col(rule.column));
    // Comparing with the stored value keeps an out-of-range byte from the panel, e.g. 200, without
    // a warning while the box still shows 200.
    if (box->value() == stored.toInt())
        return;  // a stored value out of range stays as it is until it is changed
    if (box->value() < rule.minimum || box->value() > rule.maximum) {
        // The stored value is put back before the message, so the box never keeps a rejected
        // number; e.g. if the maximum were 99, typing 150 restores the stored value.
        box->setValue(stored.toInt());
        Front::instance().showMessageAbout(box, rule.caption, rule.text, MessageIcon::Warning);
        return;
    }
    // Only a value inside the rule's range reaches the table.
    storeReceiver(rule.column, box->value());
}

void TfrmWireless::applyReceiverEnabling()
{
    // Uses what the lists show, not the table, so enabling follows a choice at once.
    const Row shown = shownReceiver();
    const bool jamming = ReceiverTimeTravels(shown, JammingTimeRule());
    const bool loss = ReceiverTimeTravels(shown, LossTimeRule());
    lblJammingInterval->setEnabled(jamming);
    spnJammingInterval->setEnabled(jamming);
    lblPeripheralLossInterval->setEnabled(loss);
    spnPeripheralLossInterval->setEnabled(loss);
}

void TfrmWireless::applyRowFilters()
{
    for (const auto &[model, grid] : std::as_const(m_grids))
        grid->applyRowFilter();
}

void TfrmWireless::enterSheet()
{
    // Opening the peripherals table on entry loads the rows the grids filter.
    if (SchemaTableModel *peripherals = table(QLatin1String(kWirelessPeripheralsTable)))
        peripherals->open();
    applyReceiverEnabling();
}

void TfrmWireless::leaveSheet()
{
    // Posts pending grid and box edits so they are in the tables before another page or command
    // reads them.
    postEdits();
}

bool TfrmWireless::confirmTransfer(bool send)
{
    // Get and Send have separate flags, so suppressing one question leaves the other asked.
    bool &skip = send ? m_skipSendQuestion : m_skipGetQuestion;
    if (skip)
        return true;
    const QString content =
        send ? u("Προσοχή! Η αποστολή αφορά όλα τα ασύρματα περιφερειακά (αποστολή όλων των καρτελών).")
             : u("Προσοχή! Η λήψη αφορά όλα τα ασύρματα περιφερειακά (λήψη όλων των καρτελών).");
    bool verified = false;
    const Answer answer = Front::instance().askWithVerification(
        QStringLiteral("Delvo"), u("Προειδοποίηση"), content + QStringLiteral("\r\n") + u("Συνέχεια;"),
        u("Να μην ερωτηθώ ξανά"), verified);
    // Once ticked, later transfers of that direction run without asking, even if this one was
    // cancelled.
    skip = verified;  // also when ticked together with No
    return answer == Answer::Yes;
}

bool TfrmWireless::btnGetWirelessClick()
{
    PanelLink *l = link();
    // No link or an operation in progress stops the Get before any question is shown.
    if (!l || l->OperationInProgress || !confirmTransfer(false))
        return false;
    return runOnRows([this](PanelLink &link, TableSet &tables, int model) {
        WirelessReceiverEnabling enabling;
        Row &receiver = SingleRow(tables, QLatin1String(kWirelessReceiverTable));
        if (!GetWirelessArea(link, model, tables[QLatin1String(kWirelessPeripheralsTable)], receiver, &enabling))
            return false;
        // Kept until afterGet, which applies it once the tables have been reloaded.
        m_received = enabling;
        return true;
    });
}

bool TfrmWireless::btnSendWirelessClick()
{
    PanelLink *l = link();
    if (!l || l->OperationInProgress || !confirmTransfer(true))
        return false;
    return runSend();
}

bool TfrmWireless::runInSequence(const AreaDescription &area, const QString &part, bool send)
{
    // Other areas take the base path; this area goes through the button handlers, so Get all and
    // Send all also ask the page's questions.
    if (&area != &this->area())
        return AreaPage::runInSequence(area, part, send);
    return send ? btnSendWirelessClick() : btnGetWirelessClick();
}

bool TfrmWireless::btnDeletePeripheralsClick()
{
    if (Front::instance().ask(u("Επιβεβαίωση διαγραφής"), u("Είστε βέβαιοι ότι θέλετε διαγράψετε τα επιλεγμένα περιφερειακά;"),
                              Buttons::YesNo, MessageIcon::Warning) != Answer::Yes)
        return false;
    // Delete marks still being edited in a grid are posted first, so the command sees every marked
    // peripheral.
    postEdits();
    return runCommand(&DeleteWirelessPeripherals);
}

bool TfrmWireless::btnRestoreWirelessClick()
{
    if (Front::instance().ask(u("Επιβεβαίωση επαναφοράς"), u("Είστε βέβαιοι ότι θέλετε να επαναφέρετε τις αρχικές ρυθμίσεις;"),
                              Buttons::YesNo, MessageIcon::Warning) != Answer::Yes)
        return false;
    // Unlike deletion, no edits are posted first: the reset does not read the marks.
    return runCommand(&RestoreWirelessSettings);
}

bool TfrmWireless::runCommand(WirelessCommand command)
{
    return runOnRows([this, command](PanelLink &link, TableSet &tables, int model) {
        WirelessReceiverEnabling enabling;
        // The area is read again inside the command's operation, after the Get's own question.
        const bool done = command(link, model, tables[QLatin1String(kWirelessPeripheralsTable)],
                                  SingleRow(tables, QLatin1String(kWirelessReceiverTable)),
                                  [this] { return confirmTransfer(false); }, &enabling);
        if (done)
            m_received = enabling;
        return done;
    });
}

void TfrmWireless::afterGet()
{
    // refreshReceiver sets the enabling from the lists; the block below then replaces it with the
    // panel's answer when one was kept.
    refreshReceiver();
    applyRowFilters();
    // The panel's times decide the time boxes until the lists change again.
    if (m_received) {
        lblJammingInterval->setEnabled(m_received->jammingTime);
        spnJammingInterval->setEnabled(m_received->jammingTime);
        lblPeripheralLossInterval->setEnabled(m_received->lossTime);
        spnPeripheralLossInterval->setEnabled(m_received->lossTime);
        // Cleared so the panel's enabling applies once and later refreshes follow the lists again.
        m_received.reset();
    }
}

void TfrmWireless::sendRows(TableSet &tables)
{
    Row &receiver = SingleRow(tables, QLatin1String(kWirelessReceiverTable));
    const Row shown = shownReceiver();
    // Overlays the shown values on the outgoing receiver row, so Send carries what the boxes show,
    // including a value not yet stored.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        receiver.insert(it.key(), it.value());
}

void TfrmWireless::setAllDeleteMarks(bool marked)
{
    SchemaTableModel *peripherals = table(QLatin1String(kWirelessPeripheralsTable));
    if (!peripherals)
        return;
    // Marks every row of the table, those hidden by the grids' filters included.
    for (int row = 0; row < peripherals->rowCount(); ++row)
        if (peripherals->value(row, col(C::Delete)).toBool() != marked)
            peripherals->setValue(row, col(C::Delete), marked);
}

void TfrmWireless::mnuSelectAllClick()
{
    setAllDeleteMarks(true);
}

void TfrmWireless::mnuDeselectAllClick()
{
    setAllDeleteMarks(false);
}

}  // namespace delvo
