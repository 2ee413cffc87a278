// Renders the login, the main window on the customers page, the users, codes, maker's, SMS, TCP/IP and
// power supplies pages. With DELVO_SCREENSHOT_DIR set (run under xvfb-run with QT_QPA_PLATFORM=xcb) the pictures are saved
// there for the documentation.

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "ui/admin/customer_find_dialog.h"
#include "ui/admin/customers_page.h"
#include "ui/pages/page_table.h"
#include "ui/reports/preview_window.h"
#include "report/report_document.h"
#include "ui/reports/reports.h"
#include "ui/widgets/screen_fit.h"
#include "ui/admin/users_page.h"
#include "ui/pages/codes_page.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/shell/login_dialog.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"
#include "support/widget_recording_front.h"
#include "ui/pages/wireless_page.h"
#include "support/shell_fixture.h"

using namespace delvo;
using namespace delvo::test;

// Each slot renders a window or page and passes it to keep. keep checks that the picture is real
// and saves it only when DELVO_SCREENSHOT_DIR names a folder, so without that variable the slots
// still run as plain layout tests.
class TestScreenshots : public QObject {
    Q_OBJECT

private:
    // Waits until the window is exposed and then lets pending layout run. It grabs the window,
    // requires a non-null picture at least 200 pixels wide, and saves it under the given name in
    // the folder named by the variable.
    static void keep(QWidget &window, const QString &name)
    {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);  // let the last layout settle before the picture is taken
        const QPixmap picture = window.grab();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() >= 200);
        const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(picture.save(QDir(dir).filePath(name)));
    }

private Q_SLOTS:
    void login()
    {
        // The checker refuses every user name and password, so the dialog is only shown and never
        // accepts a login.
        TFLogin login([](const QString &, const QString &) { return TFLogin::Verdict::Refused; });
        login.edtUserName->setText(QStringLiteral("Admin"));
        login.edtPassword->setText(QStringLiteral("secret"));
        login.show();
        keep(login, QStringLiteral("login.png"));
    }

    void mainWindowWithCustomers()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        auto *page = qobject_cast<TfrmCustomers *>(main.page(QStringLiteral("tabCustomers")));
        const QList<QStringList> people = {
            {QString::fromUtf8("Παπαδόπουλος"), QString::fromUtf8("Γιώργος"), QString::fromUtf8("Αθήνα")},
            {QString::fromUtf8("Αλεξίου"), QString::fromUtf8("Μαρία"), QString::fromUtf8("Πάτρα")}};
        for (const QStringList &p : people) {
            // Each person is entered the way a user would do it: the Insert navigator button
            // starts a record, the fixture sets its fields, and save stores it.
            page->navigatorButton(TfrmCustomers::Insert)->click();
            fx.customers().setField(QStringLiteral("LASTNAME"), p[0]);
            fx.customers().setField(QStringLiteral("FIRSTNAME"), p[1]);
            fx.customers().setField(QStringLiteral("TOWN"), p[2]);
            fx.customers().setField(QStringLiteral("PANELPHONE"), QStringLiteral("2101234567"));
            fx.customers().save();
        }
        // After moving to the first record, the form shows the first person inserted. That
        // person's last name is not the alphabetically first, so the records keep their insertion
        // order.
        fx.customers().first();
        main.resize(1200, 760);
        main.show();
        QCOMPARE(page->edit(QStringLiteral("LASTNAME"))->text(), people[0][0]);
        keep(main, QStringLiteral("main_window.png"));
        main.showSheet(QStringLiteral("tabUsers"));
        keep(main, QStringLiteral("users_page.png"));
        main.showSheet(QStringLiteral("tabCodes"));
        keep(main, QStringLiteral("codes_page.png"));
        main.showMakerPage();
        keep(main, QStringLiteral("maker_page.png"));
    }

    // At 1280 x 800 nothing a person reads is cut: the navigation captions, the users grid's
    // captions (each also whole in its hint) with the user name kept in view, the codes grid's
    // levels.
    void nothingCutAt1280x800()
    {
        RecordingFront front;
        ShellFixture fx;
        // Adds one customer to the data set before the main window is taken from the fixture.
        fx.customers().add();
        TFMain &main = fx.mainWindow();
        main.resize(1280, 800);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        auto *navigation = main.findChild<QTreeWidget *>(QStringLiteral("nvbMain"));
        QVERIFY(navigation);
        // Hidden groups and hidden items are skipped, since only the captions a person can see
        // must fit.
        for (int g = 0; g < navigation->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = navigation->topLevelItem(g);
            if (group->isHidden())
                continue;
            QList<QTreeWidgetItem *> items{group};
            for (int i = 0; i < group->childCount(); ++i)
                items.append(group->child(i));
            for (QTreeWidgetItem *item : std::as_const(items)) {
                if (item->isHidden())
                    continue;
                // The room from the item's left edge to the viewport's right side must hold the
                // caption's width plus 4 pixels.
                const QRect rect = navigation->visualItemRect(item);
                const int needed = QFontMetrics(item->font(0)).horizontalAdvance(item->text(0));
                QVERIFY2(navigation->viewport()->width() - rect.left() >= needed + 4, qPrintable(item->text(0)));
            }
        }
        // The progress bar is as wide as the navigation tree beside it.
        QCOMPARE(main.prgActionProgress->width(), navigation->width());

        main.showSheet(QStringLiteral("tabUsers"));
        auto *users = qobject_cast<TfrmUsers *>(main.page(QStringLiteral("tabUsers")));
        QVERIFY(users);
        // A new user is added before the grid's header and columns are measured.
        users->btnNewUser->click();
        QHeaderView *header = users->grdUsers->horizontalHeader();
        QFont bold = header->font();  // the style may draw the captions in bold
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (int column = 0; column < users->gridModel()->columnCount(); ++column) {
            if (users->grdUsers->isColumnHidden(column))
                continue;
            const QString caption = users->gridModel()->headerData(column, Qt::Horizontal).toString();
            QCOMPARE(users->gridModel()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), caption);
            // Every word of the caption fits, on two lines at most.
            for (const QString &word : caption.split(QLatin1Char(' ')))
                QVERIFY2(header->sectionSize(column) >= metrics.horizontalAdvance(word) + 4, qPrintable(caption));
            QVERIFY2(2 * header->sectionSize(column) >= metrics.horizontalAdvance(caption), qPrintable(caption));
        }
        // The header must be tall enough for two lines of the bold font.
        QVERIFY(header->height() >= 2 * metrics.lineSpacing());
        // Scrolled to the last right, the user name is still in view.
        users->grdUsers->horizontalScrollBar()->setValue(users->grdUsers->horizontalScrollBar()->maximum());
        QVERIFY(users->grdUsers->horizontalScrollBar()->maximum() > 0);
        // nameColumn is a separate view placed at the grid's inner left edge. Exactly one column
        // is shown there, the last unhidden one, which must be USERNAME and as wide as the grid's
        // own column.
        QTableView *name = users->nameColumn();
        QVERIFY(name->isVisible());
        QCOMPARE(name->geometry().left(), users->grdUsers->frameWidth());
        int shown = -1;
        for (int column = 0; column < users->gridModel()->columnCount(); ++column)
            if (!name->isColumnHidden(column))
                shown = column;
        QCOMPARE(users->gridModel()->columnName(shown), QStringLiteral("USERNAME"));
        QCOMPARE(name->width(), users->grdUsers->columnWidth(shown));
        keep(main, QStringLiteral("users_page_1280x800.png"));

        main.showSheet(QStringLiteral("tabCodes"));
        auto *codes = qobject_cast<TfrmCodes *>(main.page(QStringLiteral("tabCodes")));
        QVERIFY(codes);
        const int level = codes->gridModel()->columnOf(QStringLiteral("CODE_LEVEL"));
        // The level column must hold its widest text plus 16 pixels of margin.
        const int widest = codes->grdCodes->fontMetrics().horizontalAdvance(QString::fromUtf8("2ος ΒΟΗΘΗΤΙΚΟΣ"));
        QVERIFY(codes->grdCodes->columnWidth(level) >= widest + 16);
        QCOMPARE(codes->grdCodes->bandHeader()->captionOf(level).isEmpty(), false);
        keep(main, QStringLiteral("codes_page_1280x800.png"));
    }

    // The main window opens inside a 1280 x 800 and a 1024 x 768 screen, its status bar in view,
    // even with a placement saved on a larger screen, and no page makes it grow (a page larger
    // than the window scrolls); the print preview and the find dialog fit as well.
    void fitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

    void fitsTheScreen()
    {
        QFETCH(QSize, screen);
        // The screen is modelled as an available rectangle starting at the origin.
        const QRect available(QPoint(0, 0), screen);
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        RecordingFront front;
        ShellFixture fx;
        fx.customers().add();
        TFMain &main = fx.mainWindow();
        // This saved geometry is larger than both test screens.
        const QRect saved(40, 30, 1372, 900);  // as left on a larger screen
        main.setGeometry(saved);
        main.fitInto(available);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // FittedGeometry is computed again from the same inputs. Adding the window frame, its
        // width must fit the screen and its bottom must stay above the screen's lower edge.
        const QRect fitted = FittedGeometry(saved, available);
        QVERIFY(fitted.width() + kWindowFrameWidth <= screen.width());
        QVERIFY(fitted.bottom() + kWindowFrameHeight < screen.height());
        QCOMPARE(main.size(), fitted.size());
        // The status bar's rectangle must lie inside the window in the window's own coordinates,
        // so it is in view.
        QVERIFY(QRect(QPoint(0, 0), main.size()).contains(main.statusBar()->geometry()));
        for (const PageEntry &entry : PageTable()) {
            main.showSheet(QString::fromLatin1(entry.sheet));
            // qWait(0) processes posted layout events, so a page that would grow the window has
            // done so before the size is checked.
            QTest::qWait(0);
            QVERIFY2(main.size() == fitted.size(), entry.sheet);
        }
        for (const char *sheet : {"tabCustomers", "tabZones", "tabCodes", "tabWireless"}) {
            main.showSheet(QString::fromLatin1(sheet));
            // The file name drops the tab prefix and lowercases the rest, so tabZones becomes
            // zones_1280x800.png.
            keep(main, QString::fromLatin1(sheet).mid(3).toLower() + QStringLiteral("_%1.png").arg(size));
        }

        // The preview opens larger than both screens; it can be made as small as they need.
        QString error;
        ReportRequest request;
        request.kind = ReportKind::Customer;
        request.customerId = fx.data().currentCustomerId();
        // On failure MakeReport leaves its reason in error, which becomes the test's failure
        // message.
        std::unique_ptr<ReportDocument> report = MakeReport(fx.data(), request, &error);
        QVERIFY2(report, qPrintable(error));
        // The preview takes ownership of the report document.
        TFPreview preview(std::move(report));
        // Applying the fitted geometry and then comparing sizes proves that the preview can shrink
        // as far as the screen needs.
        const QRect previewFitted = FittedGeometry(preview.geometry(), available);
        preview.setGeometry(previewFitted);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.size(), previewFitted.size());
        keep(preview, QStringLiteral("preview_%1.png").arg(size));
        preview.close();

        // The find dialog as it opens (its size is known once it is laid out) fits both screens.
        TFFindCustomer find(fx.customers(), &main);
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        const QRect findFitted = FittedGeometry(find.geometry(), available);
        QCOMPARE(find.size(), findFitted.size());
        find.close();
    }

    void communicationAndAccessPages()
    {
        RecordingFront front;
        ShellFixture fx;
        fx.customers().add();
        TFMain &main = fx.mainWindow();
        main.resize(1200, 760);
        main.show();
        main.showSheet(QStringLiteral("tabCommunication"));
        keep(main, QStringLiteral("communication_page.png"));
        main.showSheet(QStringLiteral("tabDownload"));
        keep(main, QStringLiteral("access_page.png"));
        main.showSheet(QStringLiteral("tabParameters"));
        keep(main, QStringLiteral("parameters_page.png"));
        main.showSheet(QStringLiteral("tabTimes"));
        keep(main, QStringLiteral("times_page.png"));
        main.showSheet(QStringLiteral("tabZones"));
        keep(main, QStringLiteral("zones_page.png"));
        main.showSheet(QStringLiteral("tabEventsPhones"));
        keep(main, QStringLiteral("sms_page.png"));
        main.showSheet(QStringLiteral("tabTCPIP"));
        keep(main, QStringLiteral("tcp_page.png"));
        main.showSheet(QStringLiteral("tabPowerSupplies"));
        keep(main, QStringLiteral("power_supplies_page.png"));
    }

    void outputsPhonesAndEncoderPages()
    {
        RecordingFront front;
        ShellFixture fx;
        fx.customers().add();
        TFMain &main = fx.mainWindow();
        main.resize(1200, 760);
        main.show();
        for (const char *sheet : {"tabPGM", "tabPhones", "tabEncoder"}) {
            main.showSheet(QString::fromLatin1(sheet));
            // Names follow the sheet, so tabPGM is saved as pgm_page.png.
            keep(main, QString::fromLatin1(sheet).mid(3).toLower() + QStringLiteral("_page.png"));
        }
    }

    // The wireless page after a Get from the simulated panel: remotes at 1 and 3, a siren at 5,
    // a contact with I/O at 7; then its receiver tab.
    void wirelessPage()
    {
        WidgetRecordingFront front;
        ShellFixture fx;
        fx.customers().add();
        PanelRig rig;
        QVERIFY(rig.open());
        // The simulated panel's memory is set before the window is linked, so the Get below reads
        // these bytes back.
        rig.panel().setMemory(0x3401, QByteArray::fromHex("21 00 F1 00 07 00 0A"));
        rig.panel().setMemory(0x5C0C, QByteArray::fromHex("0583"));
        TFMain &main = fx.mainWindow();
        front.setMainWindow(&main);
        // The window is given the rig's link and its panel commands are enabled before the Get is
        // run.
        main.setPanelLink(&rig.link);
        main.EnablePanelCommands(QString(), true, false);
        main.resize(1200, 760);
        main.show();
        main.showSheet(QStringLiteral("tabWireless"));
        // Queued so that a question asked during the Get is answered Yes.
        front.answers = {Answer::Yes};
        auto *page = qobject_cast<TfrmWireless *>(main.page(QStringLiteral("tabWireless")));
        // The Get must report success before the page is photographed.
        QVERIFY(page->btnGetWirelessClick());
        keep(main, QStringLiteral("wireless_page.png"));
        // Tab indices 1, 4 and 5 are saved as the sirens, detectors and receiver pictures.
        page->pgcWireless->setCurrentIndex(1);
        keep(main, QStringLiteral("wireless_sirens.png"));
        page->pgcWireless->setCurrentIndex(4);
        keep(main, QStringLiteral("wireless_detectors.png"));
        page->pgcWireless->setCurrentIndex(5);
        keep(main, QStringLiteral("wireless_receiver.png"));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
