// Renders the login, the main window on the customers page, the users, codes, maker's, SMS, TCP/IP and
// power supplies pages. With DELVO_SCREENSHOT_DIR set (run under xvfb-run with QT_QPA_PLATFORM=xcb) the pictures are saved
// there for the documentation.

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "ui/admin/customers_page.h"
#include "ui/shell/login_dialog.h"
#include "support/recording_front.h"
#include "support/shell_fixture.h"

using namespace delvo;
using namespace delvo::test;

class TestScreenshots : public QObject {
    Q_OBJECT

private:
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
        TFLogin login([](const QString &, const QString &) { return false; });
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
            page->navigatorButton(TfrmCustomers::Insert)->click();
            fx.customers().setField(QStringLiteral("LASTNAME"), p[0]);
            fx.customers().setField(QStringLiteral("FIRSTNAME"), p[1]);
            fx.customers().setField(QStringLiteral("TOWN"), p[2]);
            fx.customers().setField(QStringLiteral("PANELPHONE"), QStringLiteral("2101234567"));
            fx.customers().save();
        }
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
        main.showSheet(QStringLiteral("tabEventsPhones"));
        keep(main, QStringLiteral("sms_page.png"));
        main.showSheet(QStringLiteral("tabTCPIP"));
        keep(main, QStringLiteral("tcp_page.png"));
        main.showSheet(QStringLiteral("tabPowerSupplies"));
        keep(main, QStringLiteral("power_supplies_page.png"));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
