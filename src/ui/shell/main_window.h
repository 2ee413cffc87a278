#pragma once
// TFMain: the frame of the program. Menu bar, toolbar, navigation bar, one sheet per area, status
// bar; creates every page, applies the logged-in user's rights, enables the panel commands of all
// pages and asks about pending changes when it closes.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <memory>

#include "core/base/instance_lock.h"
#include "core/base/rows.h"

class QMenu;
class QProgressBar;
class QStackedWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace delvo {

class TFUserGuide;

class ConnectionManager;
class Page;
class PanelLink;
class Session;

// A status-bar lamp: grey while off, lit in its colour while on.
class StatusLamp : public QLabel {
    Q_OBJECT
public:
    StatusLamp(const QString &text, const QColor &litColour, QWidget *parent = nullptr);
    void setLit(bool lit);
    bool isLit() const { return m_lit; }

private:
    QColor m_colour;
    bool m_lit = false;
};

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    enum class Lamp { Receive, Send };

    // session: the open databases and the logged-in user; may be null (no data: empty pages).
    // dataRoot: the program's folder holding Help/, Reports/ and the settings file.
    explicit TFMain(Session *session, const QString &dataRoot, QWidget *parent = nullptr);
    ~TFMain() override;

    Session *session() const { return m_session; }
    QString dataRoot() const { return m_dataRoot; }

    // Shell operations used by every page.
    void EnablePanelCommands(const QString &senderName, bool enable, bool connectEnable);
    void EnableCustomerEditing(bool enable);
    void ShowStatusText(const QString &text);
    void setProgress(int percent);
    void setCloseAllowed(bool allowed);
    void lightLamp(Lamp lamp);
    void setOnLine(bool onLine);
    bool isOnLine() const { return m_onLine; }
    // The program's panel link: its LinkConnected decides whether Get all / Send all or the
    // Database menu are live; Cancel and the close query set its CancelRequested.
    void setPanelLink(PanelLink *link);
    PanelLink *panelLink() const { return m_link; }
    void setLinkConnected(bool connected);
    bool linkConnected() const;
    // The connection manager of the program's own link (the communication page drives it).
    ConnectionManager *connectionManager() const { return m_connection.get(); }

    // Rights of the current Access row (administrator: everything shown, rights not consulted).
    void applyRights(const Row &access, bool administrator);

    // Sheets and pages by the sheet's object name (tabCustomers, ...).
    QWidget *sheet(const QString &name) const;
    Page *page(const QString &sheetName) const;
    void showSheet(const QString &name);
    QString currentSheet() const;

    // Navigation bar: visibility of a group or item by caption.
    bool isNavGroupVisible(const QString &caption) const;
    bool isNavItemVisible(const QString &caption) const;
    void clickNavItem(const QString &caption);
    // The live status's receiver bit: shows or hides the "Ασύρματα περιφερειακά" item. Showing
    // brings back only an item this hid (an item the user's rights hide stays hidden).
    void setWirelessItemVisible(bool visible);
    // Maintenance: shows the hidden navigation group of the maker's settings page and that page.
    void showMakerPage();

    // Commands of the menus and toolbar, by object name (actSave, actExit, actGetAll, ...).
    QAction *command(const QString &name) const;
    QMenu *menu(const QString &name) const;  // mnuFile, mnuProgramming, mnuCommunication, mnuDatabase, mnuHelp

    // The "Form" section of the settings file: Left, Top, Width, Height, State.
    void restorePlacement(const QMap<QString, QVariant> &form);
    // Keeps the window inside a screen's free area (a saved placement from a larger screen).
    void fitInto(const QRect &available);
    QMap<QString, QVariant> placement() const;

    // Help menu: the manual's path under Help/ and opening it with the system's viewer.
    QString manualPath(int index) const;
    bool openManual(int index);

    // The save question at close; false keeps the window open.
    bool closeQuery();

    // Database menu commands (user mode).
    void mnuDatabaseCompactClick();
    void mnuDatabaseRepairClick();

    QProgressBar *prgActionProgress = nullptr;
    QLabel *stpInfo = nullptr;
    // The current customer's name and code, on every page (also in the window's title).
    QLabel *lblCurrentCustomer = nullptr;
    // Why the current customer cannot be changed here (held by another workstation), on a bar of
    // its own; hidden otherwise.
    QToolBar *m_readOnlyBar = nullptr;
    QLabel *lblReadOnly = nullptr;
    StatusLamp *gphOnLineStatus = nullptr;
    StatusLamp *gphRXD = nullptr;
    StatusLamp *gphTXD = nullptr;

Q_SIGNALS:
    // A connection check button of the Connect command was chosen (0 modem, 1 interface, 2 TCP/IP).
    void connectionKindChosen(int kind);
    // Cancel command and close query: ends the wait of a panel operation (CancelRequested).
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildNavigation();
    void buildSheets();
    void buildMenus();
    void buildStatusBar();
    void actSaveExecute();
    void actConnectExecute();
    void actDisconnectExecute();
    void actGetSendAllExecute(bool send);
    void chooseConnectionKind(int kind);
    void showAbout();
    void showUserGuide();
    void pressPageButton(const QString &sheetName, const QString &buttonName);
    // The keyboard's commands: the current page's Get or Send, the next or previous page of the
    // navigation bar, the customer find; Esc as the key of Cancel while an operation runs.
    void pressGetSend(bool send);
    void showNeighbourPage(int step);
    void findCustomer();
    void setCancelKeyActive(bool active);
    QTreeWidgetItem *navGroup(const QString &caption) const;
    QTreeWidgetItem *navItem(const QString &caption) const;
    void wireConnectionManager();
    void showCurrentCustomer();
    void adaptToPanelModel(int model);

    Session *m_session;
    QString m_dataRoot;
    InstanceLock m_panelLock;  // the lock of the panel connected to (or being connected to)
    QTreeWidget *nvbMain = nullptr;
    QStackedWidget *pagAllPages = nullptr;
    QMap<QString, QWidget *> m_sheets;
    QMap<QString, Page *> m_pages;
    QMap<QString, QAction *> m_commands;
    QMap<QString, QMenu *> m_menus;
    QTimer *m_onLineBlink = nullptr;
    QTimer *m_rxdTimer = nullptr;
    QTimer *m_txdTimer = nullptr;
    PanelLink *m_link = nullptr;
    // The program's link and its connection manager, made before the pages so that every page
    // can reach them; they go before the pages do.
    std::unique_ptr<PanelLink> m_ownLink;
    std::unique_ptr<ConnectionManager> m_connection;
    bool m_tcpItemHiddenByModel = false;
    bool m_wirelessItemHiddenByReceiver = false;
    QString m_previousSheet;
    QString m_titleCustomer;  // the part of the window title that names the customer
    bool m_onLine = false;
    bool m_linkConnected = false;
    bool m_closeAllowed = true;
    bool m_activated = false;
    QPointer<TFUserGuide> m_userGuide;
};

}  // namespace delvo
