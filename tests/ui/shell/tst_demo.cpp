// Demonstration mode as the program starts it: the simulated panel's own program on a
// pseudo-terminal, a throw-away data root with one sample customer, the communication page on the
// panel, the title bar saying so; a person connects and reads the whole panel. With
// DELVO_SCREENSHOT_DIR set (xvfb-run, QT_QPA_PLATFORM=xcb) the main window is saved as demo.png
// for the README.

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "core/session/session.h"
#include "support/link_timing.h"
#include "support/widget_recording_front.h"
#include "ui/admin/customers_page.h"
#include "ui/admin/modem_page.h"
#include "ui/pages/access_page.h"
#include "ui/shell/demo.h"
#include "ui/shell/main_window.h"

using namespace delvo;
using namespace delvo::test;

class TestDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demonstrationReadsTheSimulatedPanel();
};

void TestDemo::demonstrationReadsTheSimulatedPanel()
{
    QString root;
    {
        WidgetRecordingFront front;
        DemoMode demo;
        QString error;
        QVERIFY2(demo.start(&error), qPrintable(error));
        root = demo.dataRoot();
        QVERIFY(demo.devicePath().startsWith(QStringLiteral("/dev/")));
        DataModule data;
        QVERIFY(data.DataModuleCreate(demo.dataOptions()));
        QCOMPARE(data.dataRoot(), root);
        Session session(data);
        QVERIFY2(demo.open(data, session, &error), qPrintable(error));
        QCOMPARE(session.customerCount(), 1);
        QVERIFY(session.isAdministrator());
        {
            TFMain main(&session, data.dataRoot());
            front.setMainWindow(&main);
            demo.prepare(main);
            QVERIFY(main.windowTitle().contains(QStringLiteral("Επίδειξη")));
            QVERIFY(main.windowTitle().contains(demo.devicePath()));
            auto *communication = qobject_cast<TfrmModem *>(main.page(QStringLiteral("tabCommunication")));
            QVERIFY(communication->rdbDirectConnection->isChecked());
            QCOMPARE(communication->cmbComPort->currentText(), demo.devicePath());

            LinkTiming timing = ShortConnectTiming();
            timing.programmingTimeoutMs = 10000;
            main.panelLink()->setTiming(timing);
            main.resize(1280, 860);
            main.show();
            communication->btnConnect->click();
            QVERIFY2(main.linkConnected(), qPrintable(front.captions().join(QLatin1Char(','))));
            auto *access = qobject_cast<TfrmDownload *>(main.page(QStringLiteral("tabDownload")));
            // Get all, then Yes to the wireless page's own question inside it: the whole panel.
            front.answers = {Answer::Ok, Answer::Yes};
            main.command(QStringLiteral("actGetAll"))->trigger();
            QVERIFY2(front.messages.isEmpty(), qPrintable(front.captions().join(QLatin1Char(',')) + QLatin1Char('|')
                                                          + access->memAllSummary->toPlainText()));
            QCOMPARE(access->prgSendGetAll->value(), 0);
            QCOMPARE(main.currentSheet(), QStringLiteral("tabDownload"));
            // The customer's record carries the version the simulated panel reported.
            QVERIFY(!session.customers().field(QStringLiteral("PANEL_VERSION")).toString().isEmpty());

            main.showSheet(QStringLiteral("tabDownload"));
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QTest::qWait(50);
            const QPixmap picture = main.grab();
            QVERIFY(!picture.isNull());
            const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                QVERIFY(picture.save(QDir(dir).filePath(QStringLiteral("demo.png"))));
            session.saveCustomerChanges();
            main.setCloseAllowed(true);
            QVERIFY(main.close());
            front.setMainWindow(nullptr);
        }
        data.DataModuleDestroy();
        QVERIFY(QDir(root).exists(QStringLiteral("Databases")));
    }
    // Nothing of the demonstration stays behind.
    QVERIFY(!QDir(root).exists());
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
