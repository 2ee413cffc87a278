/*
 * Builds and runs the program's main window: a status bar with a progress pane, a customer label
 * and three lamps; menus and a toolbar whose actions are kept by object name; a stack of sheets
 * that each wrap one page in a scroll area; and a navigation tree whose items carry the sheet name
 * they show. The constructor builds these in a fixed order (status bar, menus, sheets,
 * navigation), because later steps use widgets made by earlier ones: the navigation sizes the
 * progress pane, and showCurrentCustomer needs the read-only bar made with the menus. Session and
 * connection-manager signals drive the customer label, the read-only bar, the ON LINE lamp, the
 * progress pane and the panel lock. Most menu commands click a page's own button by name, so that
 * page's handler does the work. Closing asks about unsaved changes, ends any connection and lets
 * the port go.
 */
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/base/data_root.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "core/link/transport.h"
#include "core/link/exchange.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/database_store_dialog.h"
#include "ui/shell/transport_key_dialog.h"
#include "core/base/data_root.h"
#include "ui/shell/shortcuts.h"
#include "ui/shell/user_guide.h"
#include "ui/admin/customers_page.h"
#include "core/base/front.h"
#include "ui/admin/modem_page.h"
#include "ui/pages/access_page.h"
#include "ui/pages/page_table.h"
#include "ui/widgets/page.h"
#include "ui/widgets/screen_fit.h"
#include "ui/reports/reports.h"
#include "core/session/session.h"
#include "core/base/text.h"
#include "core/base/version.h"

namespace delvo {

namespace {


// Help files that openManual opens by index; the order matches manualCaptions in buildMenus, so
// the Help menu's item i opens entry i, and that loop runs i from 0 to 3.
const char *const kManuals[] = {
    "KESTRA_LCD_MANUAL_TECH.pdf",
    "KESTRA_PLUS_MANUAL_TECH.pdf",
    "TAMRIN_MANUAL_TECH.pdf",
    "LUMEN_MANUAL_TECH.pdf",
};

// How long the RXD or TXD lamp stays lit after lightLamp; each call restarts the single-shot
// timer, so steady traffic keeps the lamp lit.
constexpr int kLampMs = 50;
// Period of each flip of the ON LINE lamp while on line: lit for 500 ms, dark for 500 ms.
constexpr int kOnLineBlinkMs = 500;
// Starting size of the window, the fallback size in restorePlacement, and the total width the
// splitter divides in buildNavigation.
const QSize kDesignedSize(1024, 720);

}  // namespace

// Starts unlit, so the grey style applies before the first setLit(true).
StatusLamp::StatusLamp(const QString &text, const QColor &litColour, QWidget *parent)
    : QLabel(text, parent), m_colour(litColour)
{
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(60);
    setLit(false);
}

void StatusLamp::setLit(bool lit)
{
    m_lit = lit;
    // Lit: white bold text on the lamp's colour by name (Qt::red gives #ff0000). Unlit: grey text
    // and no background. The blink timer reads isLit, so m_lit must change together with the
    // style.
    setStyleSheet(lit ? QStringLiteral("color: white; background: %1; font-weight: bold;").arg(m_colour.name())
                      : QStringLiteral("color: grey;"));
}

TFMain::TFMain(Session *session, const QString &dataRoot, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_dataRoot(dataRoot)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(ProgramTitle());
    // The lambda reads m_link when the signal fires, so Cancel reaches whatever link setPanelLink
    // has put in place since construction.
    connect(this, &TFMain::cancelRequested, this, [this] {
        if (m_link)
            m_link->requestCancel();
    });
    // The window owns one PanelLink, and m_link points at it until setPanelLink replaces it; the
    // ConnectionManager is always built on this owned link, whatever m_link later points at.
    m_ownLink = std::make_unique<PanelLink>();
    m_link = m_ownLink.get();
    m_connection = std::make_unique<ConnectionManager>(*m_ownLink);
    // Order matters: buildNavigation uses pagAllPages from buildSheets and prgActionProgress from
    // buildStatusBar.
    buildStatusBar();
    buildMenus();
    buildSheets();
    buildNavigation();
    resize(kDesignedSize);

    if (m_session) {
        // When the count falls to zero, every page's customer-editing controls are disabled.
        connect(m_session, &Session::customerCounterChanged, this, [this](int, int count) {
            EnableCustomerEditing(count > 0);
            showCurrentCustomer();
        });
        connect(&m_session->data(), &DataModule::currentCustomerChanged, this, &TFMain::showCurrentCustomer);
        // On a server: the customer held by another workstation, and what the others changed.
        connect(&m_session->data(), &DataModule::holdChanged, this, &TFMain::showCurrentCustomer);
        connect(&m_session->data(), &DataModule::customersChangedElsewhere, this, [this] {
            m_session->ShowCustomerCounter();
            showCurrentCustomer();
        });
        // Without a Customers table these two connections are skipped.
        if (SchemaTableModel *customers = m_session->data().table(QStringLiteral("Customers"))) {
            // A name or code typed on the customers page shows at once.
            connect(customers, &QAbstractItemModel::dataChanged, this, &TFMain::showCurrentCustomer);
            connect(customers, &QAbstractItemModel::modelReset, this, &TFMain::showCurrentCustomer);
        }
        // Another customer is chosen, added or deleted only after the connection to this one's
        // panel has ended.
        m_session->setPanelLink(m_link, [this] { actDisconnectExecute(); });
        m_session->ShowCustomerCounter();
        // Runs after buildNavigation, because it hides navigation items and pages; an
        // administrator skips it entirely.
        applyRights(m_session->currentUser(), m_session->isAdministrator());
    }
    // Without a session this sets only the signals, the status title and pageVisible; the customer
    // callbacks stay unset.
    wireConnectionManager();
    // Starting state: no sender, panel commands off, Connect on.
    EnablePanelCommands(QString(), false, true);
    showCurrentCustomer();

    // On a small screen the tall groups stop filling their space.
    if (QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->size().height() < 1024) {
        // Each pair is a sheet name and the object name of a group on it; a sheet or group that is
        // not found is skipped. The test is for a primary screen less than 1024 pixels tall.
        for (const auto &[sheetName, groupName] : {QPair<const char *, const char *>{"tabEncoder", "grbReportCodes"},
                                                  QPair<const char *, const char *>{"tabCustomers", "grbCustomerNotes"}}) {
            if (QWidget *s = sheet(QString::fromLatin1(sheetName)))
                if (auto *group = s->findChild<QWidget *>(QString::fromLatin1(groupName)))
                    group->setSizePolicy(group->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        }
    }
}

TFMain::~TFMain() = default;

// Refreshes the status-bar customer label, the read-only bar and the window title from the
// session; with no session it shows no customer.
void TFMain::showCurrentCustomer()
{
    const QString label = m_session ? m_session->currentCustomerLabel() : QString();
    lblCurrentCustomer->setText(label.isEmpty() ? u("Κανένας πελάτης") : u("Πελάτης: ") + label);
    const QString readOnly = m_session ? m_session->data().readOnlyReason() : QString();
    lblReadOnly->setText(readOnly);
    // The read-only label and its toolbar row show only while a reason exists.
    lblReadOnly->setVisible(!readOnly.isEmpty());
    m_readOnlyBar->setVisible(!readOnly.isEmpty());
    // The title keeps whatever else it says (the demonstration's note) and names the customer last.
    QString title = windowTitle();
    if (!m_titleCustomer.isEmpty() && title.endsWith(m_titleCustomer))
        title.chop(m_titleCustomer.size());
    m_titleCustomer = label.isEmpty() ? QString() : QStringLiteral(" — ") + u("Πελάτης: ") + label;
    setWindowTitle(title + m_titleCustomer);
}

void TFMain::wireConnectionManager()
{
    ConnectionManager &manager = *m_connection;
    connect(&manager, &ConnectionManager::linkStatusChanged, this, [this](bool onLine) { setOnLine(onLine); });
    connect(&manager, &ConnectionManager::panelModelChanged, this, &TFMain::adaptToPanelModel);
    // While a connection is being made the progress pane moves on its own (its attempts and
    // time-outs take a while); Cancel ends it.
    connect(&manager, &ConnectionManager::busyChanged, this,
            [this](bool busy) {
                // A range of 0 to 0 makes QProgressBar show a moving busy bar; 0 to 100 brings
                // back normal percentages when idle.
                prgActionProgress->setRange(0, busy ? 0 : 100);
                // Esc is bound to Cancel only while a connection attempt is busy.
                setCancelKeyActive(busy);
            });
    connect(&manager, &ConnectionManager::statusTitleChanged, this, [this](const QString &title) {
        // The live-status page's title; until that page exists, its sheet's title.
        if (Page *status = page(QStringLiteral("tabStatus"))) {
            auto *label = status->findChild<QLabel *>(QStringLiteral("lblStatusTitle"));
            if (!label)
                label = status->findChild<QLabel *>(QStringLiteral("lblPageTitle"));
            if (label)
                label->setText(title);
        }
    });
    // True only when the communication page is visible inside its sheet; applyRights hides that
    // page for a user without its right, and then this reports false.
    manager.pageVisible = [this] {
        Page *communication = page(QStringLiteral("tabCommunication"));
        return communication && communication->isVisibleTo(communication->parentWidget());
    };
    // Without a session, the customer and lock callbacks are never set.
    if (!m_session)
        return;
    manager.hasCustomer = [this] { return m_session->customerCount() > 0; };
    manager.customerPanelPhone = [this] {
        return m_session->customers().field(QStringLiteral("PANELPHONE")).toString();
    };
    manager.writePanelVersion = [this](const QString &version) {
        m_session->customers().setField(QStringLiteral("PANEL_VERSION"), version);
    };
    // While connected to a customer's panel the program holds its lock, so that a jobs run beside
    // it leaves that panel alone; a panel whose jobs run now is not connected to.
    manager.claimPanel = [this] {
        // On a server one workstation at a time programs a customer: the one that holds it.
        if (m_session->data().currentReadOnly()) {
            // When the current customer is read-only, the reason is shown and the claim fails
            // without touching the lock.
            Front::instance().showMessage(u("Ο πίνακας είναι σε χρήση"), m_session->data().readOnlyReason(),
                                          MessageIcon::Warning);
            return false;
        }
        // The lock path is built from the data root and the current customer's id; the result is
        // acquireOrTell's, with the message to show when the lock is taken.
        return m_panelLock.acquireOrTell(PanelLockPath(m_session->data().dataRoot(), m_session->data().currentCustomerId()),
                                         u("Ο πίνακας είναι σε χρήση"),
                                         u("Με τον πίνακα αυτού του πελάτη μιλά αυτή τη στιγμή μια εργασία "
                                           "(delvolite-cli jobs). Δοκιμάστε ξανά όταν τελειώσει."));
    };
    // Lets the lock go only when the link is neither on line nor busy, so the lock covers the
    // whole attempt and the session that follows it. It is connected to both signals because
    // either one may be the last to settle.
    const auto letGo = [this] {
        if (!m_connection->isOnLine() && !m_connection->busy())
            m_panelLock.release();
    };
    connect(&manager, &ConnectionManager::linkStatusChanged, this, letGo);
    connect(&manager, &ConnectionManager::busyChanged, this, letGo);
}

// Hides the TCP/IP item for a Lumen panel and shows it again for another model.
// m_tcpItemHiddenByModel is true only when this method did the hiding, so an item that was already
// hidden (by rights, for example) keeps the flag false and stays hidden. With no such item,
// nothing happens.
void TFMain::adaptToPanelModel(int model)
{
    // The TCP/IP module does not fit a Lumen panel.
    QTreeWidgetItem *tcp = navItem(u("Ρυθμίσεις TCP/IP"));
    if (!tcp)
        return;
    if (model == LumenModel) {
        m_tcpItemHiddenByModel = m_tcpItemHiddenByModel || !tcp->isHidden();
        tcp->setHidden(true);
    } else if (m_tcpItemHiddenByModel) {
        m_tcpItemHiddenByModel = false;
        tcp->setHidden(false);
    }
}

void TFMain::buildStatusBar()
{
    auto *bar = statusBar();
    bar->setObjectName(QStringLiteral("stbInfo"));
    prgActionProgress = new QProgressBar(bar);
    prgActionProgress->setObjectName(QStringLiteral("prgActionProgress"));
    prgActionProgress->setRange(0, 100);
    prgActionProgress->setValue(0);
    prgActionProgress->setTextVisible(false);
    prgActionProgress->setStyleSheet(
        QStringLiteral("QProgressBar { background: white; border: 1px solid grey; } QProgressBar::chunk { background: lime; }"));
    stpInfo = new QLabel(bar);
    stpInfo->setObjectName(QStringLiteral("stpInfo"));
    lblCurrentCustomer = new QLabel(bar);
    lblCurrentCustomer->setObjectName(QStringLiteral("lblCurrentCustomer"));
    lblCurrentCustomer->setStyleSheet(QStringLiteral("font-weight: bold; padding: 0 6px;"));
    gphOnLineStatus = new StatusLamp(QStringLiteral("OFF LINE"), Qt::red, bar);
    gphOnLineStatus->setObjectName(QStringLiteral("gphOnLineStatus"));
    gphOnLineStatus->setMinimumWidth(80);
    gphRXD = new StatusLamp(QStringLiteral("RXD"), QColor(0, 160, 0), bar);
    gphRXD->setObjectName(QStringLiteral("gphRXD"));
    gphTXD = new StatusLamp(QStringLiteral("TXD"), QColor(200, 120, 0), bar);
    gphTXD->setObjectName(QStringLiteral("gphTXD"));
    // Left side: progress pane, then stpInfo, which takes all the free width (stretch 1). The
    // permanent widgets sit on the right.
    bar->addWidget(prgActionProgress);
    bar->addWidget(stpInfo, 1);
    bar->addPermanentWidget(lblCurrentCustomer);
    bar->addPermanentWidget(gphOnLineStatus);
    bar->addPermanentWidget(gphRXD);
    bar->addPermanentWidget(gphTXD);

    m_onLineBlink = new QTimer(this);
    m_onLineBlink->setInterval(kOnLineBlinkMs);
    connect(m_onLineBlink, &QTimer::timeout, this, [this] { gphOnLineStatus->setLit(!gphOnLineStatus->isLit()); });
    // Both lamp timers are single-shot with the same interval; the loop goes through pointers to
    // the members, so both get the same setup.
    for (QTimer **timer : {&m_rxdTimer, &m_txdTimer}) {
        *timer = new QTimer(this);
        (*timer)->setSingleShot(true);
        (*timer)->setInterval(kLampMs);
    }
    connect(m_rxdTimer, &QTimer::timeout, this, [this] { gphRXD->setLit(false); });
    connect(m_txdTimer, &QTimer::timeout, this, [this] { gphTXD->setLit(false); });
}

QAction *TFMain::command(const QString &name) const
{
    // nullptr when no command has that name.
    return m_commands.value(name);
}

QMenu *TFMain::menu(const QString &name) const
{
    return m_menus.value(name);
}

void TFMain::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("Main Menu"));
    // Every menu is registered under its object name, which is where menu() finds it.
    auto addMenu = [this](const char *name, const char *caption) {
        QMenu *m = menuBar()->addMenu(u(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setStatusTip(u(caption));
        m_menus.insert(m->objectName(), m);
        return m;
    };
    // The hint falls back to the caption for both tips. Every action is registered under its
    // object name, so one made with an empty name lands under the empty key until the caller
    // renames it.
    auto addCommand = [this](QMenu *m, const char *name, const char *caption, const char *hint = nullptr) {
        auto *action = new QAction(u(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        const QString tip = hint ? u(hint) : u(caption);
        action->setToolTip(tip);
        action->setStatusTip(tip);
        if (m)
            m->addAction(action);
        m_commands.insert(action->objectName(), action);
        return action;
    };

    QMenu *file = addMenu("mnuFile", "Αρχείο");
    connect(addCommand(file, "actSave", "Αποθήκευση", "Αποθήκευση όλων των αλλαγών"), &QAction::triggered, this,
            &TFMain::actSaveExecute);
    connect(addCommand(file, "actFindCustomer", "Εύρεση πελάτη...", "Εύρεση πελάτη με μέρος ενός στοιχείου του"),
            &QAction::triggered, this, &TFMain::findCustomer);
    connect(addCommand(file, "actPrintProgramming", "Φύλλο προγραμματισμού...",
                       "Εκτύπωση όλου του προγραμματισμού του τρέχοντος πελάτη"),
            &QAction::triggered, this, [this] { ShowProgrammingReport(*this); });
    file->addSeparator();
    connect(addCommand(file, "actExit", "Έξοδος", "Έξοδος από το πρόγραμμα"), &QAction::triggered, this,
            &QWidget::close);

    QMenu *programming = addMenu("mnuProgramming", "Προγραμματισμοί");
    QMenu *communication = addMenu("mnuCommunication", "Επικοινωνία");
    int index = 0;
    for (const NavigationGroup &group : NavigationGroups()) {
        for (const PageEntry *entry : GroupPages(group.id)) {
            const PageEntry &item = *entry;
            // Entries with an empty menu caption get no menu item.
            if (!*item.menuCommand)
                continue;
            const QString sheetName = QString::fromLatin1(item.sheet);
            // The communication settings page goes to the Communication menu as actSettings; every
            // other page goes to Programming as actShow0, actShow1 and so on, and index counts
            // only those pages.
            const bool settings = sheetName == QLatin1String("tabCommunication");
            QAction *action = addCommand(settings ? communication : programming, "", item.menuCommand);
            action->setObjectName(settings ? QStringLiteral("actSettings") : QStringLiteral("actShow%1").arg(index++));
            m_commands.remove(QString());
            m_commands.insert(action->objectName(), action);
            connect(action, &QAction::triggered, this, [this, sheetName] { showSheet(sheetName); });
        }
    }

    programming->addSeparator();
    connect(addCommand(programming, "actNextPage", "Επόμενη σελίδα"), &QAction::triggered, this,
            [this] { showNeighbourPage(1); });
    connect(addCommand(programming, "actPreviousPage", "Προηγούμενη σελίδα"), &QAction::triggered, this,
            [this] { showNeighbourPage(-1); });

    connect(addCommand(communication, "actTransportKey", "Κλειδί μεταφοράς TCP/IP...",
                       "Κλειδί μεταφοράς και διάνυσμα των μονάδων NEXOR"),
            &QAction::triggered, this,
            [this] { ShowTransportKeyDialog(m_session ? &m_session->data() : nullptr, this); });
    communication->addSeparator();
    QAction *connectCmd = addCommand(communication, "actConnect", "Σύνδεση", "Σύνδεση με πίνακα");
    auto *connectionKinds = new QMenu(this);
    connectionKinds->setObjectName(QStringLiteral("mnuConnectionKind"));
    const char *const kinds[] = {"Σύνδεση μέσω modem", "Απευθείας σύνδεση (μέσω interface)", "Σύνδεση μέσω TCP/IP - GPRS"};
    auto *kindGroup = new QActionGroup(this);
    // Three connection kinds; the QActionGroup makes them exclusive, and the first starts checked.
    for (int kind = 0; kind < 3; ++kind) {
        QAction *action = addCommand(connectionKinds, "", kinds[kind]);
        action->setObjectName(QStringLiteral("actConnectionKind%1").arg(kind));
        m_commands.remove(QString());
        m_commands.insert(action->objectName(), action);
        action->setCheckable(true);
        action->setChecked(kind == 0);
        kindGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, kind] { chooseConnectionKind(kind); });
    }
    // With the kinds as its menu and MenuButtonPopup on the toolbar button, the button itself runs
    // Connect and its arrow opens the choice of kind.
    connectCmd->setMenu(connectionKinds);
    connect(connectCmd, &QAction::triggered, this, &TFMain::actConnectExecute);
    connect(addCommand(communication, "actDisconnect", "Αποσύνδεση", "Αποσύνδεση από πίνακα"), &QAction::triggered,
            this, &TFMain::actDisconnectExecute);
    connect(addCommand(communication, "actGetPage", "Λήψη σελίδας", "Λήψη του προγραμματισμού της τρέχουσας σελίδας"),
            &QAction::triggered, this, [this] { pressGetSend(false); });
    connect(addCommand(communication, "actSendPage", "Αποστολή σελίδας",
                       "Αποστολή του προγραμματισμού της τρέχουσας σελίδας"),
            &QAction::triggered, this, [this] { pressGetSend(true); });
    connect(addCommand(communication, "actGetAll", "Λήψη όλων"), &QAction::triggered, this,
            [this] { actGetSendAllExecute(false); });
    connect(addCommand(communication, "actSendAll", "Αποστολή όλων"), &QAction::triggered, this,
            [this] { actGetSendAllExecute(true); });
    connect(addCommand(communication, "actSendChanges", "Αποστολή αλλαγών",
                       "Αποστολή μόνο όσων διαφέρουν από ό,τι κρατά ο πίνακας, με έλεγχο ανάγνωσης"),
            &QAction::triggered, this, [this] {
                // Shows the download page before its send-changes handler runs, so its progress is
                // in view.
                showSheet(QStringLiteral("tabDownload"));
                if (auto *access = qobject_cast<TfrmDownload *>(page(QStringLiteral("tabDownload"))))
                    access->btnSendChangesClick();
            });
    // The signal reaches the link's requestCancel through the connection made in the constructor.
    connect(addCommand(communication, "actCancel", "Ακύρωση"), &QAction::triggered, this, &TFMain::cancelRequested);

    QMenu *database = addMenu("mnuDatabase", "Βάση Δεδομένων");
    connect(addCommand(database, "mnuDatabaseCompact", "Συμπίεση", "Συμπίεση βάσης δεδομένων"), &QAction::triggered,
            this, &TFMain::mnuDatabaseCompactClick);
    connect(addCommand(database, "mnuDatabaseRepair", "Επισκευή", "Επισκευή βάσης δεδομένων"), &QAction::triggered,
            this, &TFMain::mnuDatabaseRepairClick);
    database->addSeparator();
    connect(addCommand(database, "mnuDatabaseStore", "Ρυθμίσεις βάσης δεδομένων...",
                       "Πού φυλάγεται η βάση δεδομένων: αρχεία σε αυτόν τον υπολογιστή ή διακομιστής PostgreSQL"),
            &QAction::triggered, this,
            [this] { ShowDatabaseStoreDialog(m_session ? &m_session->data().settings() : nullptr, this); });

    QMenu *help = addMenu("mnuHelp", "Βοήθεια");
    const char *const manualCaptions[] = {"Οδηγίες Kestra Lcd", "Οδηγίες Kestra Plus", "Οδηγίες Tamrin", "Οδηγίες Lumen"};
    // Index i opens kManuals[i] through openManual.
    for (int i = 0; i < 4; ++i) {
        QAction *action = addCommand(help, "", manualCaptions[i]);
        action->setObjectName(QStringLiteral("actManual%1").arg(i));
        m_commands.remove(QString());
        m_commands.insert(action->objectName(), action);
        connect(action, &QAction::triggered, this, [this, i] { openManual(i); });
    }
    help->addSeparator();
    connect(addCommand(help, "actUserGuide", "Οδηγός χρήσης", "Οδηγίες για τα πρώτα βήματα, τη σύνδεση και τον προσομοιωτή πίνακα"),
            &QAction::triggered, this, &TFMain::showUserGuide);
    connect(addCommand(help, "actAbout", "Περί..."), &QAction::triggered, this, &TFMain::showAbout);

    QToolBar *toolbar = addToolBar(QStringLiteral("Main Toolbar"));
    toolbar->setObjectName(QStringLiteral("Main Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // On a server: a row of its own below the commands, the whole width of the window, while the
    // current customer is held by another workstation.
    addToolBarBreak(Qt::TopToolBarArea);
    m_readOnlyBar = addToolBar(QStringLiteral("Read Only"));
    m_readOnlyBar->setObjectName(QStringLiteral("tbrReadOnly"));
    m_readOnlyBar->setMovable(false);
    m_readOnlyBar->setFloatable(false);
    m_readOnlyBar->setStyleSheet(QStringLiteral("QToolBar { background: #fff3b0; border: none; }"));
    lblReadOnly = new QLabel(m_readOnlyBar);
    lblReadOnly->setObjectName(QStringLiteral("lblReadOnly"));
    lblReadOnly->setStyleSheet(QStringLiteral("color: black; font-weight: bold; padding: 3px 6px;"));
    m_readOnlyBar->addWidget(lblReadOnly);
    // Hidden until showCurrentCustomer finds a read-only reason.
    m_readOnlyBar->setVisible(false);
    lblReadOnly->setVisible(false);
    toolbar->addAction(command(QStringLiteral("actSave")));
    toolbar->addSeparator();
    toolbar->addAction(command(QStringLiteral("actCancel")));
    toolbar->addSeparator();
    toolbar->addAction(command(QStringLiteral("actGetAll")));
    toolbar->addAction(command(QStringLiteral("actSendAll")));
    toolbar->addSeparator();
    toolbar->addAction(connectCmd);
    if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(connectCmd)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    toolbar->addAction(command(QStringLiteral("actDisconnect")));
    // These start disabled; EnablePanelCommands turns them on only while the link is connected.
    command(QStringLiteral("actGetAll"))->setEnabled(false);
    command(QStringLiteral("actSendAll"))->setEnabled(false);
    command(QStringLiteral("actSendChanges"))->setEnabled(false);

    // The keys work with every menu, even one the user's rights hide, as long as the window is active.
    for (const CommandShortcut &shortcut : CommandShortcuts()) {
        QAction *action = command(QString::fromLatin1(shortcut.command));
        // Each shortcut must name a command registered above.
        Q_ASSERT(action);
        // An action added to the window fires its shortcut even when its menu is hidden.
        addAction(action);
        // The cancel key is left off here; setCancelKeyActive binds it only while an operation
        // runs.
        if (shortcut.keys != CancelKey())
            action->setShortcut(shortcut.keys);
    }
}

void TFMain::setCancelKeyActive(bool active)
{
    // An empty QKeySequence removes the shortcut.
    command(QStringLiteral("actCancel"))->setShortcut(active ? CancelKey() : QKeySequence());
}

// Clicks the current page's own Get or Send button only when it is visible and enabled, so the
// menu command obeys the same conditions as the button.
void TFMain::pressGetSend(bool send)
{
    Page *current = page(currentSheet());
    QPushButton *button = current ? (send ? current->sendButton() : current->getButton()) : nullptr;
    if (button && button->isVisibleTo(this) && button->isEnabled())
        button->click();
}

// Moves step pages (+1 or -1) through the visible navigation items, wrapping at the ends. With 5
// pages, from index 4 step 1 gives (4+1+5)%5 = 0, and from 0 step -1 gives 4. Adding the size
// keeps the sum non-negative. A current sheet missing from the list leads to the first page.
void TFMain::showNeighbourPage(int step)
{
    // The pages in the order of the navigation bar, as far as the user sees them.
    QStringList sheets;
    for (int g = 0; g < nvbMain->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = nvbMain->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (!group->isHidden() && !group->child(i)->isHidden())
                sheets.append(group->child(i)->data(0, Qt::UserRole).toString());
    }
    if (sheets.isEmpty())
        return;
    const int at = int(sheets.indexOf(currentSheet()));
    const int next = at < 0 ? 0 : int((at + step + sheets.size()) % sheets.size());
    showSheet(sheets.at(next));
}

void TFMain::findCustomer()
{
    auto *customers = qobject_cast<TfrmCustomers *>(page(QStringLiteral("tabCustomers")));
    // Nothing happens when the customers page is absent, hidden by rights, or its search is
    // disabled.
    if (!customers || !customers->isVisibleTo(this) || !customers->btnSearch->isEnabled())
        return;
    showSheet(QStringLiteral("tabCustomers"));
    customers->btnSearch->click();
}

// Each PageTable entry gets a sheet named after it, with a zero-margin layout holding a scroll
// area around its page. An entry without a create function gets a placeholder page showing its
// caption. m_sheets and m_pages share the same keys.
void TFMain::buildSheets()
{
    pagAllPages = new QStackedWidget(this);
    pagAllPages->setObjectName(QStringLiteral("pagAllPages"));
    for (const PageEntry &entry : PageTable()) {
        const QString name = QString::fromLatin1(entry.sheet);
        auto *sheet = new QWidget(pagAllPages);
        sheet->setObjectName(name);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        pagAllPages->addWidget(sheet);
        m_sheets.insert(name, sheet);
        Page *page = entry.create ? entry.create(*this) : new PlaceholderPage(*this, u(entry.caption));
        // A page larger than the window scrolls, so the window fits a small screen.
        auto *scroll = new QScrollArea(sheet);
        scroll->setObjectName(name + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        layout->addWidget(scroll);
        m_pages.insert(name, page);
    }

    // m_previousSheet holds the sheet shown before; its page's leaveSheet runs before the new
    // page's enterSheet.
    connect(pagAllPages, &QStackedWidget::currentChanged, this, [this](int index) {
        // Leaving a page runs its exit handler; showing a sheet runs its page's show handler.
        if (Page *left = page(m_previousSheet))
            left->leaveSheet();
        m_previousSheet = pagAllPages->widget(index)->objectName();
        if (Page *entered = page(m_previousSheet))
            entered->enterSheet();
    });
    // The first sheet added is current at the start. Its enterSheet runs once, from showEvent,
    // because no currentChanged fires for it. PageTable must not be empty.
    m_previousSheet = pagAllPages->widget(0)->objectName();
}

// Top-level items are the groups, each holding its object name under UserRole+1. Their children
// hold the sheet name under UserRole, which the click handler and showSheet read.
void TFMain::buildNavigation()
{
    nvbMain = new QTreeWidget(this);
    nvbMain->setObjectName(QStringLiteral("nvbMain"));
    nvbMain->setHeaderHidden(true);
    nvbMain->setRootIsDecorated(false);
    nvbMain->setIndentation(12);
    for (const NavigationGroup &group : NavigationGroups()) {
        auto *groupItem = new QTreeWidgetItem(nvbMain, {u(group.caption)});
        groupItem->setData(0, Qt::UserRole + 1, QString::fromLatin1(group.objectName));
        QFont bold = groupItem->font(0);
        bold.setBold(true);
        groupItem->setFont(0, bold);
        // Groups are enabled but not selectable; a click on one finds no sheet name and does
        // nothing.
        groupItem->setFlags(Qt::ItemIsEnabled);
        for (const PageEntry *item : GroupPages(group.id)) {
            auto *child = new QTreeWidgetItem(groupItem, {u(item->caption)});
            child->setData(0, Qt::UserRole, QString::fromLatin1(item->sheet));
        }
        groupItem->setExpanded(true);
        // A group hidden at the start stays hidden until applyRights or showMakerPage shows it.
        groupItem->setHidden(group.hiddenAtStart);
    }
    connect(nvbMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString sheetName = item->data(0, Qt::UserRole).toString();
        if (!sheetName.isEmpty())
            showSheet(sheetName);
    });

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splNavigation"));
    splitter->addWidget(nvbMain);
    splitter->addWidget(pagAllPages);
    splitter->setStretchFactor(1, 1);
    // The navigation bar as wide as its longest caption (bold group captions included).
    int widestCaption = 0;
    for (int g = 0; g < nvbMain->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = nvbMain->topLevelItem(g);
        widestCaption = qMax(widestCaption, QFontMetrics(group->font(0)).horizontalAdvance(group->text(0)));
        for (int i = 0; i < group->childCount(); ++i)
            widestCaption = qMax(widestCaption, nvbMain->indentation() + QFontMetrics(group->child(i)->font(0))
                                                                              .horizontalAdvance(group->child(i)->text(0)));
    }
    // Widest caption plus both frames, the scroll-bar width and 24. For example, a 150-pixel
    // caption, 1-pixel frames and a 16-pixel scroll bar give 192, and the splitter then splits
    // 1024 into 192 and 832.
    const int navigationWidth = widestCaption + 2 * nvbMain->frameWidth() +
                                style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
    nvbMain->setMinimumWidth(navigationWidth);
    splitter->setSizes({navigationWidth, kDesignedSize.width() - navigationWidth});
    setCentralWidget(splitter);
    // The progress pane is as wide as the navigation bar.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { prgActionProgress->setFixedWidth(nvbMain->width()); });
    prgActionProgress->setFixedWidth(navigationWidth);
}

// The first group whose shown caption matches, or nullptr.
QTreeWidgetItem *TFMain::navGroup(const QString &caption) const
{
    for (int i = 0; i < nvbMain->topLevelItemCount(); ++i)
        if (nvbMain->topLevelItem(i)->text(0) == caption)
            return nvbMain->topLevelItem(i);
    return nullptr;
}

// The first child under any group whose shown caption matches, or nullptr.
QTreeWidgetItem *TFMain::navItem(const QString &caption) const
{
    for (int i = 0; i < nvbMain->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = nvbMain->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j)
            if (group->child(j)->text(0) == caption)
                return group->child(j);
    }
    return nullptr;
}

bool TFMain::isNavGroupVisible(const QString &caption) const
{
    QTreeWidgetItem *group = navGroup(caption);
    return group && !group->isHidden();
}

bool TFMain::isNavItemVisible(const QString &caption) const
{
    QTreeWidgetItem *item = navItem(caption);
    // True only when both the item and its group are shown.
    return item && !item->isHidden() && !item->parent()->isHidden();
}

void TFMain::clickNavItem(const QString &caption)
{
    // Emitting itemClicked runs the same handler as a real click. A hidden item is not clicked,
    // but its group's state is not checked.
    if (QTreeWidgetItem *item = navItem(caption); item && !item->isHidden())
        Q_EMIT nvbMain->itemClicked(item, 0);
}

// Same pattern as adaptToPanelModel: it unhides the wireless item only if it hid the item itself.
void TFMain::setWirelessItemVisible(bool visible)
{
    QTreeWidgetItem *wireless = navItem(u("Ασύρματα περιφερειακά"));
    if (!wireless)
        return;
    if (!visible) {
        m_wirelessItemHiddenByReceiver = m_wirelessItemHiddenByReceiver || !wireless->isHidden();
        wireless->setHidden(true);
    } else if (m_wirelessItemHiddenByReceiver) {
        m_wirelessItemHiddenByReceiver = false;
        wireless->setHidden(false);
    }
}

void TFMain::showMakerPage()
{
    // The group may be hidden at the start; it is shown before its sheet.
    if (QTreeWidgetItem *group = navGroup(QStringLiteral("N O R V A")))
        group->setHidden(false);
    showSheet(QStringLiteral("tabNorva"));
}

QWidget *TFMain::sheet(const QString &name) const
{
    return m_sheets.value(name);
}

Page *TFMain::page(const QString &sheetName) const
{
    return m_pages.value(sheetName);
}

void TFMain::showSheet(const QString &name)
{
    QWidget *s = sheet(name);
    // An unknown name does nothing.
    if (!s)
        return;
    pagAllPages->setCurrentWidget(s);
    // The navigation bar marks the page shown, however it came to be shown (a menu command, a run).
    if (!nvbMain)
        return;
    for (int i = 0; i < nvbMain->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = nvbMain->topLevelItem(i);
        // Every child holding that sheet name becomes current in turn; the last one wins.
        for (int j = 0; j < group->childCount(); ++j)
            if (group->child(j)->data(0, Qt::UserRole).toString() == name)
                nvbMain->setCurrentItem(group->child(j));
    }
}

QString TFMain::currentSheet() const
{
    // The current sheet's object name, the same key that m_pages uses.
    return pagAllPages->currentWidget()->objectName();
}

void TFMain::applyRights(const Row &access, bool administrator)
{
    if (administrator)
        return;  // the administrator sees everything
    const auto granted = [&access](const char *right) { return RightGranted(access, QString::fromLatin1(right)); };
    // Relies on the tree matching NavigationGroups and GroupPages order item by item, as
    // buildNavigation built it.
    for (int i = 0; i < nvbMain->topLevelItemCount(); ++i) {
        QTreeWidgetItem *groupItem = nvbMain->topLevelItem(i);
        const NavigationGroup &group = NavigationGroups().at(i);
        const QList<const PageEntry *> pages = GroupPages(group.id);
        bool anyItem = false;
        for (int j = 0; j < groupItem->childCount(); ++j) {
            const PageEntry &item = *pages.at(j);
            // An item with an empty right is always shown. anyItem turns true only for a granted
            // item that needs a right.
            const bool visible = !*item.right || granted(item.right);
            groupItem->child(j)->setHidden(!visible);
            anyItem = anyItem || (visible && *item.right);
            if (*item.right)
                page(QString::fromLatin1(item.sheet))->setVisible(visible);
        }
        // A group with its own right follows that right. Otherwise it follows anyItem, except the
        // Norva group, which stays as it was.
        if (*group.right)
            groupItem->setHidden(!granted(group.right));
        else if (QString::fromLatin1(group.objectName) != QLatin1String("nvbGroupNorva"))
            groupItem->setHidden(!anyItem);  // "Ρυθμίσεις Πίνακα" and "Περιφερειακά": hidden when all items are
    }
    for (Page *p : std::as_const(m_pages))
        p->applyUserRights(access);
    // For every non-administrator these stay hidden, whatever the rights.
    menu(QStringLiteral("mnuProgramming"))->menuAction()->setVisible(false);
    menu(QStringLiteral("mnuDatabase"))->menuAction()->setVisible(false);
    command(QStringLiteral("actSettings"))->setVisible(false);
}

// Each page gets the sender name and both flags. Get all, Send all and Send changes need both a
// connected link and enable. The database menu is off while connected.
void TFMain::EnablePanelCommands(const QString &senderName, bool enable, bool connectEnable)
{
    for (Page *p : std::as_const(m_pages))
        p->applyPanelCommands(senderName, enable, connectEnable);
    command(QStringLiteral("actConnect"))->setEnabled(connectEnable);
    command(QStringLiteral("actGetAll"))->setEnabled(linkConnected() && enable);
    command(QStringLiteral("actSendAll"))->setEnabled(linkConnected() && enable);
    command(QStringLiteral("actSendChanges"))->setEnabled(linkConnected() && enable);
    menu(QStringLiteral("mnuDatabase"))->setEnabled(!linkConnected());
    // Commands off while the link is up: an operation runs, and Esc cancels it.
    setCancelKeyActive(linkConnected() && !enable);
}

void TFMain::EnableCustomerEditing(bool enable)
{
    // Turns on or off every control each page lists as customer editing.
    for (Page *p : std::as_const(m_pages))
        for (QWidget *control : p->customerEditingControls())
            control->setEnabled(enable);
}

void TFMain::ShowStatusText(const QString &text)
{
    stpInfo->setText(text);
    // repaint paints at once, so the text shows even while a long operation keeps the event loop
    // busy.
    stpInfo->repaint();
}

void TFMain::setProgress(int percent)
{
    // Clamped to 0..100 (120 becomes 100, -5 becomes 0), then painted at once, as in
    // ShowStatusText.
    prgActionProgress->setValue(qBound(0, percent, 100));
    prgActionProgress->repaint();
}

void TFMain::setCloseAllowed(bool allowed)
{
    // closeEvent reads this flag; Exit is disabled with it.
    m_closeAllowed = allowed;
    command(QStringLiteral("actExit"))->setEnabled(allowed);
}

void TFMain::lightLamp(Lamp lamp)
{
    StatusLamp *target = lamp == Lamp::Receive ? gphRXD : gphTXD;
    // Lights the lamp and restarts its timer, so it goes dark kLampMs after the last call.
    target->setLit(true);
    (lamp == Lamp::Receive ? m_rxdTimer : m_txdTimer)->start();
}

void TFMain::setOnLine(bool onLine)
{
    m_onLine = onLine;
    gphOnLineStatus->setText(onLine ? QStringLiteral("ON LINE") : QStringLiteral("OFF LINE"));
    // The blink starts from lit. Stopping sets the lamp unlit explicitly, because the timer may
    // stop during a lit phase.
    if (onLine) {
        gphOnLineStatus->setLit(true);
        m_onLineBlink->start();
    } else {
        m_onLineBlink->stop();
        gphOnLineStatus->setLit(false);
    }
}

// m_link may become null; each user of it checks. The session gets the new link with the same
// disconnect callback. The ConnectionManager keeps the owned link.
void TFMain::setPanelLink(PanelLink *link)
{
    m_link = link;
    if (m_session)
        m_session->setPanelLink(link, [this] { actDisconnectExecute(); });
}

void TFMain::setLinkConnected(bool connected)
{
    // Written to both places; linkConnected reads the link's flag when a link exists and this
    // member only when none does.
    m_linkConnected = connected;
    if (m_link)
        m_link->LinkConnected = connected;
}

bool TFMain::linkConnected() const
{
    return m_link ? m_link->LinkConnected : m_linkConnected;
}

void TFMain::actSaveExecute()
{
    if (m_session)
        m_session->saveCustomerChanges();
}

// Finds the button by object name under the page; nothing happens when the page or the button is
// not found.
void TFMain::pressPageButton(const QString &sheetName, const QString &buttonName)
{
    if (Page *p = page(sheetName))
        if (auto *button = p->findChild<QAbstractButton *>(buttonName))
            button->click();
}

// The page takes the current customer's data first, so its missing-data check judges this
// customer.
void TFMain::actConnectExecute()
{
    auto *communication = qobject_cast<TfrmModem *>(page(QStringLiteral("tabCommunication")));
    if (communication)
        communication->updateFromCustomer();
    // With no customers there is nothing to call; a warning names the page to create one on.
    if (m_session && m_session->customerCount() == 0) {
        Front::instance().showMessage(u("Σφάλμα πελατών"),
                                      u("Για να μπορέσετε να κάνετε κλήση δημιουργήστε καινούργιο πελάτη στη σελίδα \"Πελάτες\"."),
                                      MessageIcon::Warning);
        return;
    }
    // The page comes first when the chosen way lacks its data, so the person sees what to fill in.
    if (communication && communication->connectDataMissing())
        showSheet(QStringLiteral("tabCommunication"));
    pressPageButton(QStringLiteral("tabCommunication"), QStringLiteral("btnConnect"));
}

// Disconnecting goes through the communication page's own button, like Connect.
void TFMain::actDisconnectExecute()
{
    pressPageButton(QStringLiteral("tabCommunication"), QStringLiteral("btnDisconnect"));
}

// The Connect command's tips take the chosen kind's text; the chosen index is emitted for whoever
// handles the kind.
void TFMain::chooseConnectionKind(int kind)
{
    command(QStringLiteral("actConnect"))->setToolTip(command(QStringLiteral("actConnectionKind%1").arg(kind))->text());
    command(QStringLiteral("actConnect"))->setStatusTip(command(QStringLiteral("actConnectionKind%1").arg(kind))->text());
    Q_EMIT connectionKindChosen(kind);
}

void TFMain::actGetSendAllExecute(bool send)
{
    // One confirmation, asked through the static check; a refusal stops here.
    if (!TfrmDownload::confirmAll(send ? AllDirection::Send : AllDirection::Get))
        return;
    showSheet(QStringLiteral("tabDownload"));
    // The question has been asked: the page's handler runs without asking again.
    if (auto *access = qobject_cast<TfrmDownload *>(page(QStringLiteral("tabDownload")))) {
        if (send)
            access->btnSendAllClick(false);
        else
            access->btnGetAllClick(false);
    }
}

// index must be 0..3, the range of kManuals.
QString TFMain::manualPath(int index) const
{
    return FindProgramFile(m_dataRoot, QStringLiteral("Help/") + QString::fromLatin1(kManuals[index]));
}

// Returns false after the message when the file does not exist; otherwise returns what openUrl
// returns.
bool TFMain::openManual(int index)
{
    const QString path = manualPath(index);
    if (!QFileInfo::exists(path)) {
        // Which file is missing and where it goes, so the person can put it there.
        const QFileInfo file(path);
        Front::instance().showMessage(u("Οδηγίες τεχνικού"),
                                      u("Δεν βρέθηκε το αρχείο οδηγιών \"%1\".\n\nΑντιγράψτε το στον φάκελο\n%2\n"
                                        "και επιλέξτε ξανά την εντολή. Οι σύντομες οδηγίες του προγράμματος "
                                        "βρίσκονται στο \"Οδηγός χρήσης\" του ίδιου μενού.")
                                          .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                                      MessageIcon::Warning);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Opens the user guide without blocking, creating and placing it only the first time; later calls
// just bring it forward.
void TFMain::showUserGuide()
{
    // One guide, beside the window and not in its way: the person reads and works at once.
    if (!m_userGuide) {
        m_userGuide = new TFUserGuide(this);
        m_userGuide->setAttribute(Qt::WA_DeleteOnClose);
        m_userGuide->setModal(false);
        const QRect screen = AvailableArea(this);
        const QRect window = frameGeometry();
        const int width = m_userGuide->width() + kWindowFrameWidth;
        // Placed right of the window; if it does not fit, left of the window when there is room,
        // else flush with the screen's right edge. For example, on a 0..1919 screen a window
        // spanning 477..1500 and a 610-wide guide: 1501+610 > 1920 and 477-610 < 0, so left =
        // 1920-610 = 1310.
        int left = window.right() + 1;  // right of the window
        if (left + width > screen.right() + 1)
            left = window.left() - width >= screen.left() ? window.left() - width : screen.right() + 1 - width;
        // FittedGeometry keeps the guide inside the available area.
        m_userGuide->setGeometry(FittedGeometry(QRect(QPoint(left, window.top()), m_userGuide->size()), screen));
    }
    m_userGuide->show();
    m_userGuide->raise();
    m_userGuide->activateWindow();
}

void TFMain::showAbout()
{
    // Modal: the main window waits until About closes.
    TFAbout about(this);
    about.exec();
}

void TFMain::mnuDatabaseCompactClick()
{
    // Compaction started from the menu, in user mode; without a session nothing happens.
    if (m_session)
        m_session->compactCustomerDatabase(MaintenanceMode::User);
}

void TFMain::mnuDatabaseRepairClick()
{
    if (m_session)
        m_session->repairCustomerDatabase(MaintenanceMode::User);
}

// Returns false only when the person cancels the save question.
bool TFMain::closeQuery()
{
    // Any running operation is cancelled before questions are asked.
    Q_EMIT cancelRequested();
    if (m_session && m_session->customerTransactionActive()) {
        const Answer answer = Front::instance().ask(u("Αποθήκευση αλλαγών"),
                                                    u("Θέλετε να αποθηκευτούν οι αλλαγές που έχετε κάνει;"),
                                                    Buttons::YesNoCancel, MessageIcon::Warning);
        // Cancel keeps the window open with nothing saved or discarded; Yes saves and No discards.
        if (answer == Answer::Cancel)
            return false;
        if (answer == Answer::Yes)
            m_session->saveCustomerChanges();
        else
            m_session->discardCustomerChanges();
    }
    // The users page's exit handler first, then the stations page's.
    for (const char *name : {"tabUsers", "tabStations"})
        if (Page *p = page(QString::fromLatin1(name)))
            p->leaveSheet();
    // The panel is told that the connection ends, and the port is let go.
    if (linkConnected())
        m_connection->DisconnectPanel();
    // The port is closed whether or not a panel was connected.
    m_connection->modem().CloseComPort();
    return true;
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // A close that is not allowed, or that closeQuery refuses, is ignored and the window stays
    // open.
    if (!m_closeAllowed || !closeQuery()) {
        event->ignore();
        return;
    }
    // Each page's formClose runs only after the close is settled.
    for (Page *p : std::as_const(m_pages))
        p->formClose();
    event->accept();
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs the first page's enterSheet once, at the first show; later shows do not repeat it.
    if (!m_activated) {
        m_activated = true;
        if (Page *first = page(currentSheet()))
            first->enterSheet();
    }
}

void TFMain::fitInto(const QRect &available)
{
    // Keeps the current geometry where possible, moved or shrunk into the given area by
    // FittedGeometry.
    setGeometry(FittedGeometry(geometry(), available));
}

void TFMain::restorePlacement(const QMap<QString, QVariant> &form)
{
    // With no primary screen, a 1280×1024 area at the origin stands in.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 1024);
    const int width = form.value(QStringLiteral("Width"), kDesignedSize.width()).toInt();
    const int height = form.value(QStringLiteral("Height"), kDesignedSize.height()).toInt();
    // Unsaved values default to the designed size centred on the area. For example, on 1920×1040
    // at the origin: left (1920-1024)/2 = 448, top (1040-720)/2 = 160.
    const int left = form.value(QStringLiteral("Left"), screen.x() + (screen.width() - width) / 2).toInt();
    const int top = form.value(QStringLiteral("Top"), screen.y() + (screen.height() - height) / 2).toInt();
    resize(width, height);
    move(left, top);
    // Inside the screen the saved place is on (or the primary one), whatever size was saved.
    QScreen *target = QGuiApplication::screenAt(QPoint(left + width / 2, top + kWindowFrameHeight / 2));
    fitInto(target ? target->availableGeometry() : screen);
    // Codes match placement(): 1 minimized, 2 maximized, anything else normal.
    switch (form.value(QStringLiteral("State"), 0).toInt()) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        setWindowState(Qt::WindowNoState);
        break;
    }
}

QMap<QString, QVariant> TFMain::placement() const
{
    // normalGeometry keeps a maximized or minimized window's restored size and place; geometry is
    // used when that is not valid.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    return {{QStringLiteral("Width"), normal.width()},
            {QStringLiteral("Height"), normal.height()},
            {QStringLiteral("Left"), normal.x()},
            {QStringLiteral("Top"), normal.y()},
            {QStringLiteral("State"), state}};
}

}  // namespace delvo
