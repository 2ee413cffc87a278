/*
 * Builds the status page: tabs for panel control, zones, zone bypass, PGM outputs and wireless
 * peripherals, all drawn with lamps that share one BlinkClock. A status read starts from the Get
 * button, the interval timer or a connection-manager request; btnGetStatusClick passes a Sink to
 * m_live.refresh, and the Sink sends each result to ShowPanelStatus, ShowWirelessStatus, the
 * connection manager or the system-information page. The arm, bypass and clock buttons send
 * commands over the same panel link. The panel model shows or hides the widgets collected in
 * m_wideOnly, and the wireless tab appears only when a receiver is reported and the user holds the
 * wireless right.
 */
#include "ui/pages/status_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/front.h"
#include "core/base/text.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/database/data_module.h"
#include "core/database/customer_records.h"
#include "core/session/session.h"
#include "ui/pages/status_indicators.h"
#include "ui/pages/system_info_page.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

// Zone lamps, tamper lamps and bypass cells are always built for 32 zones; the upper 16 of each go
// into m_wideOnly and are hidden for models without 32 zones.
constexpr int kZones = 32;
// Equals the PGM lamps built in buildPgmTab (2 + 2 + 8 = 12); ShowPanelStatus ignores any output
// index at or above this.
constexpr int kOutputs = 12;
// 48 lamps in a 12-column grid give 4 rows.
constexpr int kWirelessLamps = 48;
// Must equal the six rows added to lstPeripherals in buildControlTab and the quantities array in
// ShowPanelStatus, which writes each row by its index.
constexpr int kPeripheralRows = 6;

QGroupBox *group(const QString &caption, QWidget *parent)
{
    return new QGroupBox(caption, parent);
}

// Lamps captioned 1..count in a grid of `columns`.
QList<IndicatorLamp *> lampGrid(QGroupBox *box, int count, int columns, BlinkClock &clock)
{
    auto *grid = new QGridLayout(box);
    QList<IndicatorLamp *> lamps;
    for (int i = 0; i < count; ++i) {
        auto *lamp = new IndicatorLamp(QString::number(i + 1), clock, box);
        // Fills rows left to right: with 16 columns, index 17 (caption "18") lands in row 1,
        // column 1.
        grid->addWidget(lamp, i / columns, i % columns);
        lamps.append(lamp);
    }
    return lamps;
}

// The family text of the floating zone note.
QString familyText(int model)
{
    // Two model values get their own family text; every other model, including an unknown one,
    // falls to the third text.
    return model == Kestra16Model ? QStringLiteral("Kestra") : model == LumenModel ? QStringLiteral("Lumen")
                                                                                   : QStringLiteral("Kestra32 - Tamrin");
}

LampImage lampImageOf(WirelessImage image)
{
    switch (image) {
    case WirelessImage::Enrolled:
        return LampImage::Enrolled;
    case WirelessImage::Bypassed:
        return LampImage::Bypassed;
    case WirelessImage::None:
        return LampImage::None;
    default:
        // Maps a level by its offset from WirelessImage::Level0 onto LampImage::Level0, so an
        // image two past WirelessImage::Level0 becomes LampImage::Level2. This relies on both
        // enums listing their levels in the same order without gaps.
        return LampImage(int(LampImage::Level0) + int(image) - int(WirelessImage::Level0));
    }
}

}  // namespace

// What a refresh read goes straight to the page and the system-information page.
class TfrmStatus::Sink : public StatusSink {
public:
    // Made on the stack for a single refresh or command call and bound to the page by reference.
    explicit Sink(TfrmStatus &page) : m_page(page) {}
    void optionByteRead(quint8 byte) override
    {
        // With no connection manager the option byte is dropped.
        if (ConnectionManager *manager = m_page.mainWindow().connectionManager())
            manager->setStoredOptionByte(byte);
    }
    void systemInformationRead(const SystemInformation &info) override
    {
        ConnectionManager *manager = m_page.mainWindow().connectionManager();
        // The system-information page is looked up by name; if it is missing or of another type
        // the read data is dropped, and the firmware text is empty when there is no connection
        // manager.
        if (auto *sheet = qobject_cast<TfrmSystemInfo *>(m_page.mainWindow().page(QStringLiteral("tabSystemInfo"))))
            sheet->showSystemInformation(info, manager ? manager->FirmwareVersionText : QString());
    }
    void systemInformationNotOffered() override
    {
        if (auto *sheet = qobject_cast<TfrmSystemInfo *>(m_page.mainWindow().page(QStringLiteral("tabSystemInfo"))))
            sheet->showNoSystemInformation();
    }
    void moduleDataRead(const ModuleData &data) override
    {
        if (auto *sheet = qobject_cast<TfrmSystemInfo *>(m_page.mainWindow().page(QStringLiteral("tabSystemInfo"))))
            sheet->showModuleData(data);
    }
    // Panel and wireless status go to the page's own show methods, which redraw lamps and rebuild
    // the notes.
    void statusRead(const PanelStatus &status) override { m_page.ShowPanelStatus(status); }
    void wirelessRead(const WirelessStatus &status) override { m_page.ShowWirelessStatus(status); }

private:
    TfrmStatus &m_page;
};

TfrmStatus::TfrmStatus(TFMain &main) : Page(main)
{
    setObjectName(QStringLiteral("frmStatus"));
    // Created before the tabs, since every lamp built below takes a reference to this clock.
    m_blink = new BlinkClock(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    lblStatusTitle = makeTitleLabel(u("Κατάσταση συστήματος"), this);
    lblStatusTitle->setObjectName(QStringLiteral("lblStatusTitle"));
    layout->addWidget(lblStatusTitle);

    tabStatus = new QTabWidget(this);
    tabStatus->setObjectName(QStringLiteral("tabStatusPages"));
    tabStatus->addTab(buildControlTab(), u("Χειρισμός πίνακα"));
    tabStatus->addTab(buildZonesTab(), u("Κατάσταση ζωνών"));
    tabStatus->addTab(buildBypassTab(), u("Παράκαμψη ζωνών"));
    tabStatus->addTab(buildPgmTab(), u("Κατάσταση PGM"));
    tabWiPer = buildWirelessTab();
    tabStatus->addTab(tabWiPer, u("Κατάσταση ασύρματων περιφερειακών"));
    // The wireless tab starts hidden; showReceiver shows it once a status reports a receiver and
    // the user has the right.
    tabStatus->setTabVisible(tabStatus->indexOf(tabWiPer), false);
    layout->addWidget(tabStatus, 1);
    layout->addWidget(buildLampLegend());

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(u("Ώρα-ημερομηνία"), this));
    // Shows the no-clock text until the first status or a clock update fills it.
    lblDateTime = new QLabel(NoClockText(), this);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    lblDateTime->setFrameShape(QFrame::StyledPanel);
    lblDateTime->setMinimumWidth(200);
    bottom->addWidget(lblDateTime);
    btnUpdateDateTime = new QPushButton(u("Ενημέρωση"), this);
    btnUpdateDateTime->setObjectName(QStringLiteral("btnUpdateDateTime"));
    bottom->addWidget(btnUpdateDateTime);
    bottom->addStretch();
    bottom->addWidget(new QLabel(u("Χρόνος ενημέρωσης (sec)"), this));
    spnUpdateInterval = new QSpinBox(this);
    spnUpdateInterval->setObjectName(QStringLiteral("spnUpdateInterval"));
    spnUpdateInterval->setRange(1, 60);
    bottom->addWidget(spnUpdateInterval);
    btnGetStatus = new QPushButton(u("Λήψη"), this);
    btnGetStatus->setObjectName(QStringLiteral("btnGetStatus"));
    bottom->addWidget(btnGetStatus);
    registerGetSend(btnGetStatus, nullptr);
    layout->addLayout(bottom);

    // armButtons and btnSendBypass are created by buildControlTab and buildBypassTab above, so
    // this registration has to come after the tabs are built.
    for (QPushButton *b : armButtons)
        registerPanelCommand(b);
    for (QPushButton *b : {btnSendBypass, btnUpdateDateTime, btnGetStatus})
        registerPanelCommand(b);

    int seconds = kDefaultIntervalSeconds;
    if (Session *session = mainWindow().session())
        seconds = session->data().settings().intValue(QLatin1String(kSettingsSection), QLatin1String(kIntervalKey),
                                                      kDefaultIntervalSeconds);
    // A stored value outside 1..60 is clamped, e.g. 0 becomes 1 second (1000 ms). setValue runs
    // before the valueChanged connection below, so loading the value does not restart the timer.
    spnUpdateInterval->setValue(qBound(1, seconds, 60));
    tmrStatusTimer.setInterval(spnUpdateInterval->value() * 1000);
    connect(spnUpdateInterval, &QSpinBox::valueChanged, this, [this](int value) {
        tmrStatusTimer.setInterval(value * 1000);
        RestartStatusTimer();
    });
    // A tick is skipped without a link, while the link is down, or while an operation is in
    // progress; a skipped tick does not call RestartStatusTimer.
    connect(&tmrStatusTimer, &QTimer::timeout, this, [this] {
        PanelLink *link = mainWindow().panelLink();
        if (!link || !link->LinkConnected || link->OperationInProgress)
            return;
        btnGetStatusClick();
        RestartStatusTimer();
    });
    connect(btnGetStatus, &QPushButton::clicked, this, &TfrmStatus::btnGetStatusClick);
    connect(btnSendBypass, &QPushButton::clicked, this, &TfrmStatus::btnSendBypassClick);
    connect(btnUpdateDateTime, &QPushButton::clicked, this, &TfrmStatus::btnUpdateDateTimeClick);
    for (int i = 0; i < armButtons.size(); ++i) {
        // Buttons come three per partition in full, stay, disarm order, so i = 4 gives partition 2
        // with StayArmMode.
        const int partition = i / 3 + 1;
        const int mode = QList<int>{FullArmMode, StayArmMode, DisarmMode}.at(i % 3);
        connect(armButtons.at(i), &QPushButton::clicked, this,
                [this, partition, mode] { btnFullArm1Click(partition, mode); });
    }

    if (ConnectionManager *manager = mainWindow().connectionManager()) {
        connect(manager, &ConnectionManager::liveStatusGetRequested, this, &TfrmStatus::btnGetStatusClick);
        connect(manager, &ConnectionManager::livePollingStopRequested, this, [this] { m_live.clearPollingFlags(); });
        connect(manager, &ConnectionManager::panelModelChanged, this, &TfrmStatus::adaptToPanelModel);
        // Applied at once with the current model so m_wideOnly visibility and the notes match
        // before any panelModelChanged signal arrives.
        adaptToPanelModel(manager->PanelModel);
    }
}

TfrmStatus::~TfrmStatus() = default;

QWidget *TfrmStatus::buildControlTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    const char *const hints[] = {"Πλήρης όπλιση συστήματος", "Περιμετρική όπλιση συστήματος", "Αφόπλιση συστήματος"};
    const char *const names[] = {"btnFullArm", "btnStayArm", "btnDisarm"};
    for (int p = 0; p < 2; ++p) {
        QGroupBox *box = group(u(p == 0 ? "Τμήμα Νο 1" : "Τμήμα Νο 2"), tab);
        auto *v = new QVBoxLayout(box);
        // The state lamp starts with the first partition-state text as caption; ShowPanelStatus
        // replaces it from each read. The alarm lamp starts greyed.
        auto *state = new IndicatorLamp(PartitionStateTexts().first(), *m_blink, box);
        auto *alarm = new IndicatorLamp(u("Συναγερμός"), *m_blink, box);
        alarm->setEnabled(false);
        partitionLamps.append(state);
        alarmLamps.append(alarm);
        v->addWidget(state);
        v->addWidget(alarm);
        auto *buttons = new QHBoxLayout;
        for (int b = 0; b < 3; ++b) {
            auto *button = new QPushButton(QStringList{u("Όπλιση"), u("Περιμετρική"), u("Αφόπλιση")}.at(b), box);
            // Object names join the base name and partition number, e.g. "btnStayArm2".
            button->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(names[b])).arg(p + 1));
            button->setToolTip(u(hints[b]));
            buttons->addWidget(button);
            // Appended partition by partition in full, stay, disarm order; the constructor's i / 3
            // and i % 3 mapping depends on this order.
            armButtons.append(button);
        }
        v->addLayout(buttons);
        grid->addWidget(box, 0, p);
    }
    QGroupBox *siren = group(u("Σειρήνα"), tab);
    auto *sv = new QVBoxLayout(siren);
    lmpSiren = new IndicatorLamp(u("Σειρήνα σιωπηλή"), *m_blink, siren);
    lmpSiren->setImage(LampImage::SirenSilent);
    lmpSirenTrouble = new IndicatorLamp(u("Βλάβη σειρήνας"), *m_blink, siren);
    lmpSirenTrouble->setEnabled(false);
    sv->addWidget(lmpSiren);
    sv->addWidget(lmpSirenTrouble);
    grid->addWidget(siren, 1, 0);

    QGroupBox *power = group(u("Τροφοδοσία - ασφάλειες"), tab);
    auto *pv = new QVBoxLayout(power);
    lmpMains = new IndicatorLamp(u("Παροχή 220V"), *m_blink, power);
    lmpFuse = new IndicatorLamp(u("Ασφάλειες"), *m_blink, power);
    lmpFuse->setEnabled(false);
    pv->addWidget(lmpMains);
    pv->addWidget(lmpFuse);
    grid->addWidget(power, 1, 1);

    QGroupBox *battery = group(u("Συσσωρευτής"), tab);
    auto *bv = new QHBoxLayout(battery);
    auto *texts = new QVBoxLayout;
    lblBatteryCaption = new QLabel(u("Τάση"), battery);
    lblBattery = new QLabel(QStringLiteral("----"), battery);
    lblBattery->setObjectName(QStringLiteral("lblBattery"));
    texts->addWidget(lblBatteryCaption);
    texts->addWidget(lblBattery);
    texts->addStretch();
    bv->addLayout(texts);
    prgBattery = new QProgressBar(battery);
    prgBattery->setObjectName(QStringLiteral("prgBattery"));
    prgBattery->setOrientation(Qt::Vertical);
    // ShowPanelStatus caps the value at this maximum, so a higher voltage shows a full bar.
    prgBattery->setRange(0, kBatteryBarMaximumMv);
    prgBattery->setValue(0);
    prgBattery->setTextVisible(false);
    bv->addWidget(prgBattery);
    // The battery box spans rows 0 and 1 in column 2, beside the partition, siren and power boxes.
    grid->addWidget(battery, 0, 2, 2, 1);

    QGroupBox *peripherals = group(u("Περιφερειακά"), tab);
    auto *lv = new QVBoxLayout(peripherals);
    lstPeripherals = new QTreeWidget(peripherals);
    lstPeripherals->setObjectName(QStringLiteral("lstPeripherals"));
    lstPeripherals->setRootIsDecorated(false);
    lstPeripherals->setHeaderLabels({u("Τύπος"), u("Ποσότητα")});
    for (const char *row : {"Πληκτρολόγια", "Επέκταση 16 ζωνών", "Επέκταση PGM", "Ασύρματος δέκτης",
                            "Περιφερειακό TCP/IP", "Περιφερειακό GPRS"}) {
        // Every row starts at quantity 0; ShowPanelStatus rewrites column 1 by row index, so the
        // order of these six rows must match its quantities array.
        auto *item = new QTreeWidgetItem(lstPeripherals, {u(row), QStringLiteral("0")});
        item->setForeground(0, QColor(Qt::blue));
        QFont bold = item->font(1);
        bold.setBold(true);
        item->setFont(1, bold);
    }
    lstPeripherals->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lv->addWidget(lstPeripherals);
    grid->addWidget(peripherals, 2, 0, 1, 3);
    return tab;
}

QWidget *TfrmStatus::buildLampLegend()
{
    pnlLampLegend = new QWidget(this);
    pnlLampLegend->setObjectName(QStringLiteral("pnlLampLegend"));
    auto *row = new QHBoxLayout(pnlLampLegend);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(u("Υπόμνημα:"), pnlLampLegend));
    const struct {
        LampImage image;
        bool enabled;
        const char *caption;
    } entries[] = {{LampImage::Idle, true, "Σε χρήση, σε ηρεμία"},
                   {LampImage::Active, true, "Διέγερση, συναγερμός, βλάβη ή παράκαμψη"},
                   {LampImage::Idle, false, "Εκτός χρήσης"},
                   {LampImage::PgmOff, true, "PGM ανενεργό, σειρήνα σιωπηλή"},
                   {LampImage::Level3, true, "Στάθμη σήματος ασύρματου (1 έως 5)"}};
    // The legend lamps use the same images as the live lamps; the greyed Idle entry shows how an
    // out-of-use zone looks.
    for (const auto &entry : entries) {
        auto *lamp = new IndicatorLamp(u(entry.caption), *m_blink, pnlLampLegend);
        lamp->setImage(entry.image);
        lamp->setEnabled(entry.enabled);
        row->addWidget(lamp);
        legendLamps.append(lamp);
    }
    row->addStretch();
    return pnlLampLegend;
}

QWidget *TfrmStatus::buildZonesTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    QGroupBox *zones = group(u("Ζώνες"), tab);
    QGroupBox *tampers = group(QStringLiteral("Tamper"), tab);
    // 32 lamps in 16 columns give two rows; the second row (z >= 16) is wide-only.
    zoneLamps = lampGrid(zones, kZones, 16, *m_blink);
    tamperLamps = lampGrid(tampers, kZones, 16, *m_blink);
    for (int z = 0; z < kZones; ++z) {
        // All zone and tamper lamps start greyed until a status marks the zone in use.
        zoneLamps.at(z)->setEnabled(false);
        tamperLamps.at(z)->setEnabled(false);
        if (z >= 16)
            m_wideOnly << zoneLamps.at(z) << tamperLamps.at(z);
    }
    v->addWidget(zones);
    v->addWidget(tampers);
    v->addStretch();
    return tab;
}

QWidget *TfrmStatus::buildBypassTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    auto *grid = new QGridLayout;
    for (int z = 0; z < kZones; ++z) {
        auto *cell = new QWidget(tab);
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(2, 0, 2, 0);
        auto *number = new QLabel(QString::number(z + 1), cell);
        number->setMinimumWidth(20);
        // "on" bypasses a zone now in use, "off" takes a bypass away.
        auto *on = new QCheckBox(u("Παράκαμψη"), cell);
        auto *off = new QCheckBox(u("Άρση"), cell);
        on->setToolTip(u("Παράκαμψη της ζώνης %1").arg(z + 1));
        off->setToolTip(u("Άρση της παράκαμψης της ζώνης %1").arg(z + 1));
        on->setObjectName(QStringLiteral("chkBypassOn%1").arg(z + 1));
        off->setObjectName(QStringLiteral("chkBypassOff%1").arg(z + 1));
        on->setStyleSheet(QStringLiteral("QCheckBox { color: green; }"));
        off->setStyleSheet(QStringLiteral("QCheckBox { color: red; }"));
        off->setEnabled(false);
        h->addWidget(number);
        h->addWidget(on);
        h->addWidget(off);
        // Fills column by column, 8 rows by 4 columns: zone 17 (z = 16) sits at row 0, column 2,
        // so columns 2 and 3 hold the wide-only cells.
        grid->addWidget(cell, z % 8, z / 8);
        bypassOn.append(on);
        bypassOff.append(off);
        if (z >= 16)
            m_wideOnly << cell;
    }
    v->addLayout(grid);
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(u("<span style=\"color: green\">Πράσινο:</span> Ζώνη χωρίς παράκαμψη"), tab));
    legend->addWidget(new QLabel(u("<span style=\"color: red\">Κόκκινο:</span> Ζώνη με παράκαμψη"), tab));
    legend->addStretch();
    btnSendBypass = new QPushButton(u("Αποστολή"), tab);
    btnSendBypass->setObjectName(QStringLiteral("btnSendBypass"));
    legend->addWidget(btnSendBypass);
    v->addLayout(legend);
    v->addStretch();
    return tab;
}

QWidget *TfrmStatus::buildPgmTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    const struct {
        const char *caption;
        const char *name;
        int first;
        int count;
    } groups[] = {{"PGM πίνακα", "grbPGMPanel", 1, 2},
                  {"PGM επέκτασης ζωνών", "grbPGMExpansion", 3, 2},
                  {"Περιφερειακό PGM", "grbPGMExpansion1", 5, 8}};
    for (const auto &g : groups) {
        QGroupBox *box = group(u(g.caption), tab);
        box->setObjectName(QString::fromLatin1(g.name));
        auto *h = new QHBoxLayout(box);
        for (int n = g.first; n < g.first + g.count; ++n) {
            auto *lamp = new IndicatorLamp(QStringLiteral("PGM %1").arg(n), *m_blink, box);
            lamp->setImage(LampImage::PgmOff);
            h->addWidget(lamp);
            pgmLamps.append(lamp);
        }
        h->addStretch();
        v->addWidget(box);
        // Only the first group (outputs 1–2) stays on models without 32 zones; the other two are
        // wide-only.
        if (g.first > 2)
            m_wideOnly << box;
    }
    v->addStretch();
    return tab;
}

QWidget *TfrmStatus::buildWirelessTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    QGroupBox *box = group(u("Ασύρματα περιφερειακά"), tab);
    wirelessLamps = lampGrid(box, kWirelessLamps, 12, *m_blink);
    for (IndicatorLamp *lamp : std::as_const(wirelessLamps))
        lamp->setImage(LampImage::None);
    v->addWidget(box);
    v->addStretch();
    return tab;
}

void TfrmStatus::adaptToPanelModel(int model)
{
    // Kept for BuildBypassBlock, the family text of the notes and the navigation rule in
    // followReceiverInNavigation.
    m_model = model;
    for (QWidget *w : std::as_const(m_wideOnly))
        w->setVisible(HasThirtyTwoZones(model));
    updateZoneNotes();
}

void TfrmStatus::updateZoneNotes()
{
    // Each note is built from the lamp's current tooltip, so it has to run after the tooltips are
    // set; both show methods call it last. For zone 5 the note holds the family text in bold, two
    // line breaks, then "ΖΩΝΗ 5:" with the tooltip in blue.
    for (int z = 0; z < kZones; ++z)
        zoneLamps.at(z)->setNote(QStringLiteral("<B>%1</B><BR><BR>%2 %3:  <FONT color=\"#0000FF\">%4</FONT>")
                                     .arg(familyText(m_model), u("ΖΩΝΗ"))
                                     .arg(z + 1)
                                     .arg(zoneLamps.at(z)->toolTip()));
    for (int i = 0; i < kWirelessLamps; ++i)
        wirelessLamps.at(i)->setNote(QStringLiteral("<B>%1</B><BR><BR>%2 %3:  <FONT color=\"#0000FF\">%4</FONT>")
                                         .arg(familyText(m_model), u("ΠΕΡΙΦΕΡΕΙΑΚΟ"))
                                         .arg(i + 1)
                                         .arg(wirelessLamps.at(i)->toolTip()));
}

StatusContext TfrmStatus::context() const
{
    StatusContext c;
    ConnectionManager *manager = mainWindow().connectionManager();
    if (manager) {
        c.panelModel = manager->PanelModel;
        c.firmwareVersion = manager->FirmwareVersion;
        // Both callbacks are evaluated later by the refresh code, not when the context is built.
        c.disconnectEnabled = [this] { return mainWindow().linkConnected(); };
        c.disconnect = [manager] { manager->btnDisconnectClick(); };
    }
    // A snapshot taken now, while the callback below reads the tab's visibility at the moment it
    // is asked, after ShowPanelStatus may have changed it.
    c.wirelessTabShown = wirelessTabShown();
    // The first status of a connection shows the tab for the receiver it reports: the
    // peripherals are read in that same refresh, not only at the next poll.
    c.wirelessTabShownNow = [this] { return wirelessTabShown(); };
    return c;
}

bool TfrmStatus::wirelessTabShown() const
{
    return tabStatus->isTabVisible(tabStatus->indexOf(tabWiPer));
}

void TfrmStatus::btnGetStatusClick()
{
    PanelLink *link = mainWindow().panelLink();
    if (!link)
        return;
    // A fresh Sink is made for each refresh and lives only for this call.
    Sink sink(*this);
    m_live.refresh(*link, context(), sink);
}

QByteArray TfrmStatus::BuildBypassBlock() const
{
    // One byte per zone: 16 bytes for models without 32 zones, 32 otherwise; the hidden boxes of
    // zones 17–32 are not read on the smaller models.
    const int zones = HasThirtyTwoZones(m_model) ? 32 : 16;
    QByteArray bytes;
    for (int z = 0; z < zones; ++z)
        bytes.append(char(BypassZoneByte(bypassOn.at(z)->isChecked(), bypassOn.at(z)->isEnabled(),
                                         bypassOff.at(z)->isChecked())));
    return bytes;
}

void TfrmStatus::btnSendBypassClick()
{
    PanelLink *link = mainWindow().panelLink();
    if (!link)
        return;
    Sink sink(*this);
    m_live.sendBypass(*link, BuildBypassBlock(), context(), sink, [this] {
        // Clears the ticks of all 32 zones, hidden ones included.
        for (int z = 0; z < kZones; ++z) {
            bypassOn.at(z)->setChecked(false);
            bypassOff.at(z)->setChecked(false);
        }
    });
}

bool TfrmStatus::confirmArm(int partition, int mode) const
{
    QString customer;
    if (Session *session = mainWindow().session()) {
        const CustomerRecords &records = session->customers();
        // Joined and simplified, so a missing first or last name leaves no stray space; the
        // customer code is added only when it is not blank.
        customer = QStringLiteral("%1 %2").arg(records.field(QStringLiteral("LASTNAME")).toString(),
                                               records.field(QStringLiteral("FIRSTNAME")).toString())
                       .simplified();
        const QString code = records.field(QStringLiteral("CODE")).toString().trimmed();
        if (!code.isEmpty())
            customer += u(" (κωδικός %1)").arg(code);
    }
    // Both arrays are indexed by mode directly, in disarm, full arm, stay arm order, so mode must
    // be 0, 1 or 2 in that meaning.
    const char *const captions[] = {"Επιβεβαίωση αφόπλισης", "Επιβεβαίωση όπλισης", "Επιβεβαίωση περιμετρικής όπλισης"};
    const char *const actions[] = {"Αφόπλιση", "Πλήρης όπλιση", "Περιμετρική όπλιση"};
    const QString text = u("%1 του τμήματος %2 στον πίνακα του πελάτη %3;\nΗ εντολή εκτελείται αμέσως από τον πίνακα.")
                             .arg(u(actions[mode]))
                             .arg(partition)
                             .arg(customer.isEmpty() ? u("(χωρίς όνομα)") : customer);
    // Only an explicit Yes allows the command; No or a closed dialog cancels it.
    return Front::instance().ask(u(captions[mode]), text, Buttons::YesNo, MessageIcon::Warning) == Answer::Yes;
}

void TfrmStatus::btnFullArm1Click(int partition, int mode)
{
    PanelLink *link = mainWindow().panelLink();
    // Nothing is asked while there is no link or another operation is running.
    if (!link || link->OperationInProgress)
        return;
    // A command to a live alarm is not undone by a click: it is asked first.
    if (!confirmArm(partition, mode))
        return;
    Sink sink(*this);
    m_live.sendArm(*link, partition, mode, context(), sink);
}

void TfrmStatus::btnUpdateDateTimeClick()
{
    PanelLink *link = mainWindow().panelLink();
    if (!link || link->OperationInProgress)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // The label shows the computer's time at once, and the same moment is sent to the panel.
    lblDateTime->setText(ComputerClockText(now));
    LiveStatus::sendClock(*link, now);
}

void TfrmStatus::RestartStatusTimer()
{
    // Stopping first makes the countdown start again from the full interval.
    tmrStatusTimer.stop();
    tmrStatusTimer.start();
}

void TfrmStatus::ShowPanelStatus(const PanelStatus &s)
{
    // Loops only over the zones the status reports, indexing the 32-entry lamp and bypass lists.
    for (int z = 0; z < s.zones.size(); ++z) {
        const ZoneState &zone = s.zones.at(z);
        IndicatorLamp *lamp = zoneLamps.at(z);
        IndicatorLamp *tamper = tamperLamps.at(z);
        // A zone not in use is greyed and shown Idle, normal type and steady, even if the read
        // marks it violated or tampered.
        lamp->setEnabled(zone.inUse);
        tamper->setEnabled(zone.inUse);
        lamp->setImage(zone.inUse && zone.violated ? LampImage::Active : LampImage::Idle);
        lamp->setBold(zone.inUse && zone.violated);
        lamp->setBlinking(zone.inUse && zone.violated);
        tamper->setImage(zone.inUse && zone.tamper ? LampImage::Active : LampImage::Idle);
        tamper->setBold(zone.inUse && zone.tamper);
        tamper->setBlinking(zone.inUse && zone.tamper);
        // lineState indexes the zone line-state texts; the tooltip also feeds the zone note.
        lamp->setToolTip(ZoneLineStateTexts().at(zone.lineState));
        bypassOn.at(z)->setEnabled(!zone.bypassed);
        bypassOff.at(z)->setEnabled(zone.bypassed);
        (zone.bypassed ? bypassOn : bypassOff).at(z)->setChecked(false);
    }
    for (int p = 0; p < 2; ++p) {
        const PartitionState &partition = s.partitions[p];
        alarmLamps.at(p)->setEnabled(partition.alarm);
        alarmLamps.at(p)->setImage(partition.alarm ? LampImage::Active : LampImage::Idle);
        alarmLamps.at(p)->setBold(partition.alarm);
        alarmLamps.at(p)->setBlinking(partition.alarm);
        // Mode 0 shows Idle in normal type; any other mode shows Active in bold. The partition
        // state lamp never blinks.
        partitionLamps.at(p)->setCaption(PartitionStateTexts().at(partition.mode));
        partitionLamps.at(p)->setImage(partition.mode == 0 ? LampImage::Idle : LampImage::Active);
        partitionLamps.at(p)->setBold(partition.mode != 0);
    }
    lmpMains->setCaption(s.mainsFailure ? u("Διακοπή 220V") : u("Παροχή 220V"));
    lmpMains->setImage(s.mainsFailure ? LampImage::Active : LampImage::Idle);
    lmpMains->setBold(s.mainsFailure);
    lmpMains->setBlinking(s.mainsFailure);
    // Fuse and siren-trouble lamps stay greyed while fine and are enabled, red, bold and blinking
    // only while their fault is set.
    for (const auto &[lamp, on] : {std::pair{lmpFuse, s.fuseBlown}, std::pair{lmpSirenTrouble, s.sirenTrouble}}) {
        lamp->setEnabled(on);
        lamp->setImage(on ? LampImage::Active : LampImage::Idle);
        lamp->setBold(on);
        lamp->setBlinking(on);
    }
    lmpSiren->setCaption(s.sirenSounding ? u("Σειρήνα ηχηρή") : u("Σειρήνα σιωπηλή"));
    lmpSiren->setImage(s.sirenSounding ? LampImage::SirenSounding : LampImage::SirenSilent);
    lmpSiren->setBold(s.sirenSounding);
    lmpSiren->setBlinking(s.sirenSounding);
    // Outputs past 12 are ignored; if fewer are reported, the remaining lamps keep their last
    // state.
    for (int n = 0; n < s.outputs.size() && n < kOutputs; ++n) {
        pgmLamps.at(n)->setImage(s.outputs.at(n) ? LampImage::PgmOn : LampImage::PgmOff);
        pgmLamps.at(n)->setBold(s.outputs.at(n));
    }
    const int quantities[kPeripheralRows] = {s.keypads, s.zoneExpansion, s.pgmExpansion, s.wirelessReceiver,
                                             s.tcpModule, s.gprsModule};
    for (int r = 0; r < kPeripheralRows; ++r)
        lstPeripherals->topLevelItem(r)->setText(1, QString::number(quantities[r]));
    // One receiver flag drives both the wireless tab and the navigation item.
    showReceiver(s.wirelessReceiver);
    followReceiverInNavigation(s.wirelessReceiver);
    lblDateTime->setText(PanelClockText(s.clock));
    const int mv = BatteryMillivolts(s.batteryRaw);
    lblBattery->setText(BatteryText(mv));
    prgBattery->setValue(qMin(mv, kBatteryBarMaximumMv));
    // A reading of 0 mV never counts as low, so an absent value does not bold or blink the battery
    // text.
    const bool low = BatteryLow(mv) && mv != 0;
    for (QLabel *label : {lblBattery, lblBatteryCaption}) {
        QFont f = label->font();
        f.setBold(low);
        label->setFont(f);
    }
    // The battery text blinks with the lamps while it is low.
    disconnect(m_blink, &BlinkClock::ticked, lblBattery, nullptr);
    lblBattery->setVisible(true);
    lblBatteryCaption->setVisible(true);
    if (low)
        connect(m_blink, &BlinkClock::ticked, lblBattery, [this] {
            lblBattery->setVisible(m_blink->phase());
            lblBatteryCaption->setVisible(m_blink->phase());
        });
    updateZoneNotes();
}

void TfrmStatus::showReceiver(bool present)
{
    m_receiverPresent = present;
    // Remembers the flag so applyUserRights can recompute the tab; the tab shows only when both
    // the receiver and the right are present.
    tabStatus->setTabVisible(tabStatus->indexOf(tabWiPer), present && m_wirelessRight);
}

void TfrmStatus::followReceiverInNavigation(bool present)
{
    TFMain &main = mainWindow();
    // Nothing changes unless the peripherals navigation group is visible.
    if (!main.isNavGroupVisible(u("Περιφερειακά")))
        return;
    if (present) {
        main.setWirelessItemVisible(true);
        return;
    }
    // Without a receiver the 32-zone models leave the wireless page out of the navigation; a
    // wireless page on show gives way to the status page (its item stays, as it is the one shown).
    const bool wide = HasThirtyTwoZones(m_model);
    // For example, a 32-zone model away from the wireless page hides the item, any model on the
    // wireless page switches to the status page and keeps the item, and a smaller model elsewhere
    // changes nothing.
    const bool onWireless = main.currentSheet() == QLatin1String("tabWireless");
    if (wide && !onWireless)
        main.setWirelessItemVisible(false);
    if (onWireless)
        main.showSheet(QStringLiteral("tabStatus"));
}

void TfrmStatus::ShowWirelessStatus(const WirelessStatus &wireless)
{
    // The number of type bytes sets how many lamps show; lamps past it are hidden.
    const int count = int(wireless.types.size());
    for (int i = 0; i < kWirelessLamps; ++i)
        wirelessLamps.at(i)->setVisible(i < count);
    for (int i = 0; i < count; ++i) {
        // A device with no level byte passes -1 to the decoder.
        const int level = i < wireless.levels.size() ? quint8(wireless.levels.at(i)) : -1;
        const WirelessIndicator w = DecodeWirelessIndicator(quint8(wireless.types.at(i)), level);
        IndicatorLamp *lamp = wirelessLamps.at(i);
        lamp->setToolTip(w.hint);
        lamp->setBold(w.enrolled);
        // Keep leaves the lamp's previous image while tooltip and bold type still update.
        if (w.image != WirelessImage::Keep)
            lamp->setImage(lampImageOf(w.image));
    }
    updateZoneNotes();
}

void TfrmStatus::applyUserRights(const Row &access)
{
    // Recomputes tab visibility with the last receiver flag, so a change of rights takes effect
    // without a new read.
    m_wirelessRight = RightGranted(access, QStringLiteral("WIRELESS"));
    showReceiver(m_receiverPresent);
}

void TfrmStatus::formClose()
{
    // Stored under the same section and key the constructor reads, so the next page opens with
    // this interval.
    if (Session *session = mainWindow().session())
        session->data().settings().setValue(QLatin1String(kSettingsSection), QLatin1String(kIntervalKey),
                                            spnUpdateInterval->value());
}

}  // namespace delvo
