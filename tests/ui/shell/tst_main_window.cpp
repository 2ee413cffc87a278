// The main window as a user sees it: navigation, rights, commands, status bar, messages.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QScreen>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <QTextBrowser>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include "core/base/text.h"
#include "ui/pages/page_table.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/user_guide.h"
#include "ui/shell/gui_front.h"
#include "ui/shell/main_window.h"
#include "ui/shell/shortcuts.h"
#include "ui/widgets/page.h"
#include "support/recording_front.h"
#include "core/base/text.h"

using delvo::u;

using namespace delvo;

namespace {


const char *const kAllGroups[] = {"Πελάτες", "Κατάσταση Συστήματος", "Ρυθμίσεις Πίνακα", "Περιφερειακά",
                                  "Επικοινωνία", "Πρόσβαση", "Κεντρικοί Σταθμοί", "Πρότυπα Ρυθμίσεων", "N O R V A"};

const char *const kRights[] = {"CUSTOMERS", "STATUS", "PARAMETERS", "TIMES", "ZONES", "CODES", "PGM",
                               "PHONES", "ENCODER", "DOWNLOAD", "EVENTS", "USERS", "COMMUNICATION",
                               "STATIONS", "TEMPLATES", "WIRELESS", "TCP", "EVENTSPHONES", "POWERSUPPLIES"};

// Builds a user row holding the user name and one column per entry of kRights. A granted right is
// true and any other is a null QVariant rather than false. Names in granted that are not in
// kRights are ignored, and an empty list leaves every right null.
Row rightsOnly(const QStringList &granted)
{
    Row row{{QStringLiteral("USERNAME"), QStringLiteral("user")}};
    for (const char *right : kRights)
        row.insert(QString::fromLatin1(right), granted.contains(QString::fromLatin1(right)) ? QVariant(true) : QVariant());
    return row;
}

// Answers the next modal message box by pressing the button with the given text, after noting
// the texts of all its buttons.
void answerNextBox(const QString &buttonText, QStringList *seenButtons)
{
    // The zero-delay timer fires inside the event loop that the modal box's exec starts, so this
    // must be armed before the call that opens the box. If the active modal widget is not a
    // QMessageBox, nothing is recorded or pressed and the box stays open. seenButtons must outlive
    // the box.
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // All texts are noted before any click, so the list is whole even though the click ends
        // the box.
        for (QAbstractButton *button : box->buttons())
            seenButtons->append(button->text());
        // Every button whose text matches exactly is clicked. With no match the box is left open.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == buttonText)
                button->click();
    });
}

}  // namespace

// Most slots build their own TFMain with no parent and an empty folder path, so no state is
// carried from one slot to the next. The slots that exercise message boxes construct a front
// object first, and the calls made through Front::instance() go to that front.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheetsInPageControlOrderWithTitles()
    {
        TFMain main(nullptr, QString());
        auto *pages = main.findChild<QStackedWidget *>(QStringLiteral("pagAllPages"));
        QStringList names;
        // Collects the pages' object names in stack index order. The next and previous page
        // commands follow this same order, which is why the shortcut test expects tabZones after
        // tabTimes and tabParameters two steps back.
        for (int i = 0; i < pages->count(); ++i)
            names << pages->widget(i)->objectName();
        QCOMPARE(names, QStringList({"tabCustomers", "tabStatus", "tabParameters", "tabTimes", "tabZones", "tabCodes",
                                     "tabPGM", "tabPhones", "tabEncoder", "tabDownload", "tabEvents", "tabUsers",
                                     "tabCommunication", "tabStations", "tabTemplates", "tabNorva", "tabWireless",
                                     "tabTCPIP", "tabEventsPhones", "tabSystemInfo", "tabPowerSupplies",
                                     "tabHistory"}));
        // The window opens on the customers sheet, and getAllAsksFirst relies on this starting
        // point.
        QCOMPARE(main.currentSheet(), QStringLiteral("tabCustomers"));
        QCOMPARE(main.windowTitle(), QStringLiteral("Delvo Lite v1.6"));
        // The About box shows the same version, and the build beside it.
        TFAbout about(&main);
        // DELVO_VERSION is a build macro turned into a string literal here, so the expected label
        // follows whatever build is tested.
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Έκδοση 1.6 (build %1)").arg(QStringLiteral(DELVO_VERSION)));
        // A sheet without a page of its own shows its title.
        auto *title = main.page(QStringLiteral("tabTemplates"))->findChild<QLabel *>(QStringLiteral("lblPageTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), u("Πρότυπα"));
    }

    void pageTableResolvesToOneWidgetEach()
    {
        TFMain main(nullptr, QString());
        auto *navigation = main.findChild<QTreeWidget *>(QStringLiteral("nvbMain"));
        QVERIFY(navigation);
        const auto countItems = [navigation](const QString &caption) {
            // MatchRecursive searches the group items and their children. Exact, case-sensitive
            // matching means a caption is counted only for items whose text is identical.
            return navigation->findItems(caption, Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive).size();
        };
        for (const NavigationGroup &group : NavigationGroups())
            QCOMPARE(countItems(u(group.caption)), 1);
        for (const PageEntry &entry : PageTable()) {
            const QString sheet = QString::fromLatin1(entry.sheet);
            // Searches the whole window by object name: exactly one widget may carry the sheet's
            // name, so a second widget reusing the name fails here.
            QCOMPARE(main.findChildren<QWidget *>(sheet).size(), 1);
            Page *page = main.page(sheet);
            // The page must sit inside its sheet widget; the failure message names the sheet.
            QVERIFY2(page && main.sheet(sheet)->isAncestorOf(page), entry.sheet);
            QVERIFY2(countItems(u(entry.caption)) == 1, entry.caption);
            // Only entries whose menu command text is non-empty are looked up. Such a command must
            // appear once across the Programming and Communication menus together.
            if (*entry.menuCommand) {
                int commands = 0;
                for (QMenu *menu : {main.menu(QStringLiteral("mnuProgramming")), main.menu(QStringLiteral("mnuCommunication"))})
                    for (QAction *action : menu->actions())
                        commands += action->text() == u(entry.menuCommand);
                QVERIFY2(commands == 1, entry.menuCommand);
            }
            // What a page reports lives on the page itself.
            for (QWidget *control : page->panelCommands() + page->customerEditingControls())
                QVERIFY2(page->isAncestorOf(control), entry.sheet);
        }
        // The pages built so far report their Get, Send and compare with the panel.
        QCOMPARE(main.page(QStringLiteral("tabCodes"))->panelCommands().size(), 3);
        // The access page: its Get and Send, Get all, Send all, Send changes and the compare of all.
        QCOMPARE(main.page(QStringLiteral("tabDownload"))->panelCommands().size(), 6);
    }

    void navigationAndMenuShowSheets()
    {
        TFMain main(nullptr, QString());
        // Navigation items are addressed by their visible caption, and clicking one switches the
        // stacked sheet.
        main.clickNavItem(u("Προγραμματισμός ζωνών"));
        QCOMPARE(main.currentSheet(), QStringLiteral("tabZones"));
        main.clickNavItem(u("Πληροφορίες συστήματος"));
        QCOMPARE(main.currentSheet(), QStringLiteral("tabSystemInfo"));
        // Triggers every Programming menu action with this caption, which must land on the access
        // sheet tabDownload.
        for (QAction *action : main.menu(QStringLiteral("mnuProgramming"))->actions())
            if (action->text() == u("Πρόσβαση"))
                action->trigger();
        QCOMPARE(main.currentSheet(), QStringLiteral("tabDownload"));
        // The settings command opens the communication sheet.
        main.command(QStringLiteral("actSettings"))->trigger();
        QCOMPARE(main.currentSheet(), QStringLiteral("tabCommunication"));
    }

    // Each row gives the granted rights, the administrator flag, the expected visible groups in
    // kAllGroups order, and whether the administrator menus show.
    void rights_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QStringList>("visibleGroups");
        QTest::addColumn<bool>("adminMenus");
        // The administrator row passes no rights at all. Seven groups still show, proving the
        // rights are not read, while the last two entries of kAllGroups stay hidden.
        QTest::newRow("administrator, rights not consulted")
            << QStringList() << true
            << QStringList({u("Πελάτες"), u("Κατάσταση Συστήματος"), u("Ρυθμίσεις Πίνακα"), u("Περιφερειακά"),
                            u("Επικοινωνία"), u("Πρόσβαση"), u("Κεντρικοί Σταθμοί")})
            << true;
        QTest::newRow("communication only") << QStringList({"COMMUNICATION"}) << false
                                            << QStringList({u("Επικοινωνία")}) << false;
        // Two rights from different areas each reveal their own group: ZONES shows the panel
        // settings group and WIRELESS shows the peripherals group.
        QTest::newRow("one programming area shows its group")
            << QStringList({"ZONES", "WIRELESS"}) << false << QStringList({u("Ρυθμίσεις Πίνακα"), u("Περιφερειακά")})
            << false;
    }

    void rights()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, administrator);
        QFETCH(QStringList, visibleGroups);
        QFETCH(bool, adminMenus);
        TFMain main(nullptr, QString());
        main.applyRights(rightsOnly(granted), administrator);
        QStringList visible;
        // Walking kAllGroups in order makes the collected list follow that order, which the
        // expected lists in rights_data must match.
        for (const char *group : kAllGroups)
            if (main.isNavGroupVisible(u(group)))
                visible << u(group);
        QCOMPARE(visible, visibleGroups);
        // The visibility of menuAction is the visibility of the menu's entry in the menu bar. The
        // Programming and Database menus and the settings command show only in the administrator
        // row.
        QCOMPARE(main.menu(QStringLiteral("mnuProgramming"))->menuAction()->isVisible(), adminMenus);
        QCOMPARE(main.menu(QStringLiteral("mnuDatabase"))->menuAction()->isVisible(), adminMenus);
        QCOMPARE(main.command(QStringLiteral("actSettings"))->isVisible(), adminMenus);
        // In the row granting ZONES, only the zones item is shown. The codes item and the bus
        // power supplies item stay hidden even where their group is visible.
        if (!administrator && granted.contains(QStringLiteral("ZONES"))) {
            QVERIFY(main.isNavItemVisible(u("Προγραμματισμός ζωνών")));
            QVERIFY(!main.isNavItemVisible(u("Προγραμματισμός κωδικών")));
            QVERIFY(!main.isNavItemVisible(u("Τροφοδοτικά bus")));
        }
    }

    void panelCommandsFollowTheLink()
    {
        TFMain main(nullptr, QString());
        QAction *getAll = main.command(QStringLiteral("actGetAll"));
        QAction *sendAll = main.command(QStringLiteral("actSendAll"));
        QMenu *database = main.menu(QStringLiteral("mnuDatabase"));
        // At creation: panel commands off, Connect on.
        QVERIFY(!getAll->isEnabled());
        QVERIFY(!sendAll->isEnabled());
        QVERIFY(main.command(QStringLiteral("actConnect"))->isEnabled());
        QVERIFY(database->isEnabled());

        // The link is marked connected before EnablePanelCommands is called. With the flags true
        // and false, the panel commands turn on while the Database menu and Connect turn off.
        main.setLinkConnected(true);
        main.EnablePanelCommands(QString(), true, false);
        QVERIFY(getAll->isEnabled());
        QVERIFY(sendAll->isEnabled());
        QVERIFY(!database->isEnabled());
        QVERIFY(!main.command(QStringLiteral("actConnect"))->isEnabled());

        // After the link drops, even the flags true and true leave Get all off and bring the
        // Database menu back.
        main.setLinkConnected(false);
        main.EnablePanelCommands(QString(), true, true);
        QVERIFY(!getAll->isEnabled());
        QVERIFY(database->isEnabled());
    }

    void getAllAsksFirst()
    {
        test::RecordingFront front;
        TFMain main(nullptr, QString());
        main.setLinkConnected(true);
        main.EnablePanelCommands(QString(), true, false);
        // The recording front hands out these answers in order: the first trigger gets Cancel and
        // the second gets Ok.
        front.answers = {Answer::Cancel, Answer::Ok};
        main.command(QStringLiteral("actGetAll"))->trigger();
        // Checked after the first trigger only. The question is recorded as caption, a bar, then
        // text.
        QCOMPARE(front.questions, QStringList({u("Επιβεβαίωση λήψης όλων") + QLatin1Char('|') +
                                               u("Είστε βέβαιοι ότι θέλετε να κάνετε λήψη όλων των προγραμματισμών;")}));
        // Cancel leaves the window on the sheet it started on.
        QCOMPARE(main.currentSheet(), QStringLiteral("tabCustomers"));
        main.command(QStringLiteral("actGetAll"))->trigger();
        // Ok goes on to the access sheet.
        QCOMPARE(main.currentSheet(), QStringLiteral("tabDownload"));
    }

    void statusBar()
    {
        TFMain main(nullptr, QString());
        QCOMPARE(main.gphOnLineStatus->text(), QStringLiteral("OFF LINE"));
        main.setOnLine(true);
        QCOMPARE(main.gphOnLineStatus->text(), QStringLiteral("ON LINE"));
        // QTRY_VERIFY keeps processing events until the lamp's lit state differs from this sample,
        // up to its default timeout. A lamp that never blinks fails here.
        const bool first = main.gphOnLineStatus->isLit();
        QTRY_VERIFY(main.gphOnLineStatus->isLit() != first);  // it blinks
        main.setOnLine(false);
        // Going off line stops the blinking and leaves the lamp dark.
        QVERIFY(!main.gphOnLineStatus->isLit());

        // Lighting the receive lamp leaves the transmit lamp dark. The receive lamp then goes out
        // on its own, which QTRY_VERIFY waits for.
        main.lightLamp(TFMain::Lamp::Receive);
        QVERIFY(main.gphRXD->isLit());
        QVERIFY(!main.gphTXD->isLit());
        QTRY_VERIFY(!main.gphRXD->isLit());

        // With a WidgetFront tied to this window, status text and progress sent through
        // Front::instance() end up in the status bar label and the progress bar.
        WidgetFront front;
        front.setMainWindow(&main);
        Front::instance().showStatusText(u("Διαγραφή εγγραφών..."));
        QCOMPARE(main.stpInfo->text(), u("Διαγραφή εγγραφών..."));
        Front::instance().setProgress(40);
        QCOMPARE(main.prgActionProgress->value(), 40);
    }

    void missingManualIsNamedWithItsFolder()
    {
        // A fresh empty temporary folder guarantees that the Help manual is absent. The folder is
        // removed when the slot ends.
        QTemporaryDir root;
        test::RecordingFront front;
        TFMain main(nullptr, root.path());
        // Manual number 3 resolves to a fixed file name under the Help subfolder of the root
        // passed to the window.
        QVERIFY(main.manualPath(3).endsWith(QStringLiteral("Help/LUMEN_MANUAL_TECH.pdf")));
        main.command(QStringLiteral("actManual3"))->trigger();
        // A missing file produces exactly one recorded message instead of opening a document.
        QCOMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages[0].caption, u("Οδηγίες τεχνικού"));
        // The expected text embeds the Help folder path in native separators, so on Windows it
        // shows backslashes.
        QCOMPARE(front.messages[0].text,
                 u("Δεν βρέθηκε το αρχείο οδηγιών \"LUMEN_MANUAL_TECH.pdf\".\n\nΑντιγράψτε το στον φάκελο\n%1\n"
                   "και επιλέξτε ξανά την εντολή. Οι σύντομες οδηγίες του προγράμματος βρίσκονται στο "
                   "\"Οδηγός χρήσης\" του ίδιου μενού.")
                     .arg(QDir::toNativeSeparators(QDir(root.path()).filePath(QStringLiteral("Help")))));
        QCOMPARE(front.messages[0].icon, MessageIcon::Warning);
    }

    // Qt's own context menus speak Greek through the program's translator.
    void contextMenusOfEditBoxesAreGreek()
    {
        // The translator stays installed only for this slot and is removed at its end, so the
        // other slots run with the untranslated Qt texts.
        GreekQtTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QLineEdit line;
        line.setText(QStringLiteral("abc"));
        line.selectAll();
        QPlainTextEdit area;
        area.setPlainText(QStringLiteral("abc"));
        // createStandardContextMenu returns a menu owned by the caller, so unique_ptr deletes both
        // menus.
        const std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
        const std::unique_ptr<QMenu> areaMenu(area.createStandardContextMenu());
        QStringList texts;
        // Held in a std::function so the lambda can call itself for submenus. Separators are
        // skipped because they have no text.
        std::function<void(QMenu *)> collect = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                texts.append(action->text().section(QLatin1Char('\t'), 0, 0));  // the shortcut after the tab
                if (action->menu())
                    collect(action->menu());
            }
        };
        collect(lineMenu.get());
        collect(areaMenu.get());
        // The spin box texts are fetched straight from their translation context, so the
        // translator is also checked for the step up text.
        texts << QCoreApplication::translate("QAbstractSpinBox", "&Step up")
              << QCoreApplication::translate("QAbstractSpinBox", "Step &down");
        QVERIFY(texts.contains(u("&Αναίρεση")));
        QVERIFY(texts.contains(u("Επι&κόλληση")));
        QVERIFY(texts.contains(u("Επιλογή όλων")));
        QVERIFY(texts.contains(u("&Αύξηση")));
        // Any lowercase Latin letter counts as untranslated English. An all-capitals text such as
        // OK therefore passes.
        static const QRegularExpression english(QStringLiteral("[a-z]"));
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!text.contains(english), qPrintable(text));
        QCoreApplication::removeTranslator(&translator);
    }

    void userGuideShipsWithTheProgram()
    {
        TFMain main(nullptr, QString());
        QAction *guide = main.command(QStringLiteral("actUserGuide"));
        QVERIFY(guide);
        QVERIFY(main.menu(QStringLiteral("mnuHelp"))->actions().contains(guide));
        QCOMPARE(guide->text(), u("Οδηγός χρήσης"));
        TFUserGuide dialog(&main);
        const QString text = dialog.browser()->toPlainText();
        // The guide's text must contain these numbered headings and the simulator command line.
        for (const char *heading : {"1. Πρώτα βήματα", "2. Σύνδεση με πίνακα", "3. Ο προσομοιωτής πίνακα"})
            QVERIFY2(text.contains(u(heading)), heading);
        QVERIFY(text.contains(QStringLiteral("delvolite-panelsim --pty")));

        // The Help command opens it beside the window, not modal, and once.
        main.setGeometry(10, 10, 500, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Guides that already exist are noted so that the one opened by the trigger can be told
        // apart.
        const QList<TFUserGuide *> before = main.findChildren<TFUserGuide *>();
        guide->trigger();
        QList<TFUserGuide *> open = main.findChildren<TFUserGuide *>();
        QCOMPARE(open.size(), before.size() + 1);
        for (TFUserGuide *g : before)
            open.removeOne(g);
        TFUserGuide *shown = open.first();
        // The guide is visible but not modal, and no modal widget is active, so the main window
        // stays usable.
        QVERIFY(shown->isVisible() && !shown->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(shown->frameGeometry().left() > main.frameGeometry().left());
        // A second trigger reuses the guide that is already open, so the number of guides does not
        // grow.
        guide->trigger();
        QCOMPARE(main.findChildren<TFUserGuide *>().size(), before.size() + 1);
    }

    // Every key of the shortcut table belongs to one command of the window and to nothing else,
    // Esc only while an operation runs; the keys of the current page press its own buttons.
    void shortcutTableResolvesEveryKeyToOneCommand()
    {
        TFMain main(nullptr, QString());
        main.setLinkConnected(true);
        main.EnablePanelCommands(QString(), false, false);  // an operation runs
        QMap<QString, QStringList> owners;
        // Maps each shortcut's text to the object names of every action and button bound to it, so
        // a key with two owners shows up as a list of two.
        for (QAction *action : main.findChildren<QAction *>())
            if (!action->shortcut().isEmpty())
                owners[action->shortcut().toString()].append(action->objectName());
        for (QAbstractButton *button : main.findChildren<QAbstractButton *>())
            if (!button->shortcut().isEmpty())
                owners[button->shortcut().toString()].append(button->objectName());
        QStringList tableKeys;
        for (const CommandShortcut &entry : CommandShortcuts()) {
            const QString keys = entry.keys.toString();
            // Every table key must be non-empty and must appear only once in the table.
            QVERIFY2(!keys.isEmpty() && !tableKeys.contains(keys), entry.command);
            tableKeys.append(keys);
            QVERIFY2(main.command(QString::fromLatin1(entry.command)), entry.command);
            // The key must belong to that single command and to no other action or button.
            QCOMPARE(owners.value(keys), QStringList{QString::fromLatin1(entry.command)});
            // Shown in the menus: the command is in one, and carries its key.
            QCOMPARE(main.command(QString::fromLatin1(entry.command))->shortcut(), entry.keys);
        }
        // Keys of the pages' own (a grid's menu) are no key of the table, and each has one owner too.
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + QLatin1Char(' ') + it.value().join(QLatin1Char(','))));
        // The table is fixed at eleven entries, so adding or removing one must also update this
        // count.
        QCOMPARE(CommandShortcuts().size(), 11);

        // Commands back on: Esc is the grids' and boxes' own again.
        main.EnablePanelCommands(QString(), true, false);
        // With the commands back on, the cancel command gives up its Esc key.
        QVERIFY(main.command(QStringLiteral("actCancel"))->shortcut().isEmpty());

        // F5 and F6 press the current page's Get and Send; next and previous page follow the bar.
        main.showSheet(QStringLiteral("tabTimes"));
        Page *times = main.page(QStringLiteral("tabTimes"));
        // The spies count clicks on the times page's own Get and Send buttons.
        QSignalSpy get(times->getButton(), &QAbstractButton::clicked);
        QSignalSpy send(times->sendButton(), &QAbstractButton::clicked);
        // Clearing the link means the clicked buttons have no panel to talk to.
        main.setPanelLink(nullptr);
        main.setLinkConnected(false);
        main.EnablePanelCommands(QString(), false, true);
        main.command(QStringLiteral("actGetPage"))->trigger();  // commands off: nothing
        QCOMPARE(get.count(), 0);
        QCOMPARE(times->getButton()->objectName(), QStringLiteral("btnGetTimes"));
        QCOMPARE(times->sendButton()->objectName(), QStringLiteral("btnSendTimes"));
        main.EnablePanelCommands(QString(), true, true);  // no link: the buttons run nothing
        main.command(QStringLiteral("actGetPage"))->trigger();
        main.command(QStringLiteral("actSendPage"))->trigger();
        QCOMPARE(get.count(), 1);
        QCOMPARE(send.count(), 1);
        // From tabTimes the next page is tabZones, and two steps back reaches tabParameters,
        // following the stack order.
        main.command(QStringLiteral("actNextPage"))->trigger();
        QCOMPARE(main.currentSheet(), QStringLiteral("tabZones"));
        main.command(QStringLiteral("actPreviousPage"))->trigger();
        main.command(QStringLiteral("actPreviousPage"))->trigger();
        QCOMPARE(main.currentSheet(), QStringLiteral("tabParameters"));
    }

    void placementRoundTrip()
    {
        TFMain main(nullptr, QString());
        // A size that fits the test's screen comes back as saved.
        main.restorePlacement({{"Left", 10}, {"Top", 20}, {"Width", 600}, {"Height", 420}, {"State", 0}});
        auto form = main.placement();
        QCOMPARE(form.value("Width").toInt(), 600);
        QCOMPARE(form.value("Height").toInt(), 420);
        QCOMPARE(form.value("State").toInt(), 0);
        // One saved on a larger screen is made to fit this one, inside it.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The left edge sits 100 pixels from the screen's right side and the size exceeds the
        // screen. Restoring this must shrink the window to the screen and pull its corner back
        // inside.
        main.restorePlacement({{"Left", screen.width() - 100}, {"Top", 20}, {"Width", screen.width() + 500},
                               {"Height", screen.height() + 300}, {"State", 0}});
        form = main.placement();
        QVERIFY(form.value("Width").toInt() <= screen.width() && form.value("Height").toInt() <= screen.height());
        QVERIFY(screen.contains(QPoint(form.value("Left").toInt(), form.value("Top").toInt())));
        // A map holding only State 2 is enough to maximize the window.
        main.restorePlacement({{"State", 2}});
        QVERIFY(main.windowState() & Qt::WindowMaximized);
    }

    void messageBoxesSpeakGreek_data()
    {
        // buttons and answer carry the Buttons and Answer enums as ints in the data table. press
        // is the text of the button that answerNextBox clicks.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no") << int(Buttons::YesNo) << QStringList({u("Ναι"), u("Όχι")}) << u("Όχι") << int(Answer::No);
        QTest::newRow("yes/no/cancel") << int(Buttons::YesNoCancel) << QStringList({u("Ναι"), u("Όχι"), u("Άκυρο")})
                                       << u("Άκυρο") << int(Answer::Cancel);
        // OK is expected in Latin letters even in the Greek box.
        QTest::newRow("ok/cancel") << int(Buttons::OkCancel) << QStringList({u("OK"), u("Άκυρο")}) << u("OK")
                                   << int(Answer::Ok);
    }

    void messageBoxesSpeakGreek()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QFETCH(QString, press);
        QFETCH(int, answer);
        WidgetFront front;
        QStringList seen;
        // Armed before ask, because ask blocks in the box's own event loop until a button is
        // pressed.
        answerNextBox(press, &seen);
        const Answer got = Front::instance().ask(u("Αποθήκευση αλλαγών"), u("Θέλετε να αποθηκευτούν οι αλλαγές που έχετε κάνει;"),
                                                 Buttons(buttons), MessageIcon::Warning);
        QCOMPARE(int(got), answer);
        // Both lists are sorted because the order of the buttons depends on the platform style.
        seen.sort();
        texts.sort();
        QCOMPARE(seen, texts);
    }

    void messageAboutABoxBlinksItsFrame()
    {
        WidgetFront front;
        QWidget form;
        auto *box = new QLabel(QStringLiteral("box"), &form);
        box->setGeometry(20, 20, 100, 24);
        form.show();
        bool framed = false;
        bool blinked = false;
        // Runs while the message box is modal. It checks that a frame named blinkFrame covers the
        // box, waits up to 2000 ms for the frame's visibility to flip, and then clicks the box's
        // first button so that showMessageAbout returns.
        QTimer::singleShot(0, [&] {
            auto *frame = form.findChild<QWidget *>(QStringLiteral("blinkFrame"));
            framed = frame && frame->geometry().contains(box->geometry());
            if (frame) {
                const bool before = frame->isVisible();
                QTest::qWaitFor([&] { return frame->isVisible() != before; }, 2000);
                blinked = frame->isVisible() != before;
            }
            if (auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                modal->buttons().first()->click();
        });
        Front::instance().showMessageAbout(box, u("Σφάλμα ονομασίας"), u("Λανθασμένη ονομασία!"));
        QVERIFY(framed);
        QVERIFY(blinked);
        // Once the box is closed, the blinking frame is gone from the form.
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("blinkFrame")));
    }

    void standardDialogTextsAreGreek()
    {
        GreekQtTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QMessageBox box(QMessageBox::Question, QStringLiteral("x"), QStringLiteral("y"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Ampersands are removed because they mark the mnemonic letter and are not part of the
        // text a user reads.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), u("Ναι"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), u("Όχι"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), u("Άκυρο"));
        QCoreApplication::removeTranslator(&translator);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
