// The status page as a person sees it after a refresh from the simulated panel: lamps, captions,
// bypass boxes, battery and clock, the arm and bypass buttons changing the panel, the system
// information page filled once per connection, the poll timer and the wireless tab.

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "core/base/text.h"
#include "core/link/connection.h"
#include "panelsim/sim_monitor.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/status_indicators.h"
#include "ui/pages/status_page.h"
#include "ui/pages/system_info_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

struct StatusRig : PagePanelRig {
    TfrmStatus *page = nullptr;
    TfrmSystemInfo *info = nullptr;

    bool open()
    {
        if (!PagePanelRig::open())
            return false;
        ConnectionManager *manager = main->connectionManager();
        manager->PanelModel = Kestra32Model;
        manager->FirmwareVersion = 0xA5;
        manager->FirmwareVersionText = QStringLiteral("10.5");
        page = PagePanelRig::page<TfrmStatus>("tabStatus");
        info = PagePanelRig::page<TfrmSystemInfo>("tabSystemInfo");
        return page && info;
    }
    sim::SimMonitor &monitor() { return panel.panel().monitor(); }
};

}  // namespace

class TestStatusPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void refreshShowsThePanel()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        rig.monitor().setZoneByte(3, 0x1A);
        rig.monitor().setZoneByte(5, 0x48);
        rig.monitor().setZoneByte(9, 0x00);
        rig.monitor().setPartitionByte(1, 0x22);
        rig.monitor().setBattery(0x200);
        rig.monitor().applyControl("mains fail");
        rig.monitor().freezeClock(true);
        rig.monitor().setClock(QDateTime(QDate(2026, 3, 1), QTime(9, 5)));
        rig.panel.panel().setMemory(0x07CB, QByteArray(1, char(0x42)));
        rig.page->btnGetStatus->click();
        TfrmStatus &p = *rig.page;

        // Zone 3: active, bold, blinking, hint 2K2; its tamper lamp enabled and idle.
        QVERIFY(p.zoneLamps.at(2)->isEnabled());
        QCOMPARE(p.zoneLamps.at(2)->image(), LampImage::Active);
        QVERIFY(p.zoneLamps.at(2)->isBold() && p.zoneLamps.at(2)->isBlinking());
        QCOMPARE(p.zoneLamps.at(2)->toolTip(), QStringLiteral("2K2"));
        QVERIFY(p.tamperLamps.at(2)->isEnabled());
        QCOMPARE(p.tamperLamps.at(2)->image(), LampImage::Idle);
        QVERIFY(!p.tamperLamps.at(2)->isBlinking());
        // Zone 9 not in use: both lamps greyed.
        QVERIFY(!p.zoneLamps.at(8)->isEnabled() && !p.tamperLamps.at(8)->isEnabled());
        // Zone 5 bypassed: "on" disabled, "off" enabled; untouched it stays bypassed, "off" clears it.
        QVERIFY(!p.bypassOn.at(4)->isEnabled() && p.bypassOff.at(4)->isEnabled());
        QCOMPARE(p.BuildBypassBlock().size(), 32);
        QCOMPARE(quint8(p.BuildBypassBlock().at(4)), quint8(0x40));
        QCOMPARE(quint8(p.BuildBypassBlock().at(2)), quint8(0x00));
        p.bypassOff.at(4)->setChecked(true);
        QCOMPARE(quint8(p.BuildBypassBlock().at(4)), quint8(0x00));
        // Partition 1: "ΟΠΛΙΣΗ" in bold, its alarm lamp blinking.
        QCOMPARE(p.partitionLamps.at(0)->caption(), u("ΟΠΛΙΣΗ"));
        QVERIFY(p.partitionLamps.at(0)->isBold());
        QVERIFY(p.alarmLamps.at(0)->isEnabled() && p.alarmLamps.at(0)->isBlinking());
        QVERIFY(!p.alarmLamps.at(1)->isEnabled());
        QCOMPARE(p.lmpMains->caption(), u("Διακοπή 220V"));
        QVERIFY(p.lmpMains->isBlinking());
        // Battery 0x0200: 10.2 V, bold; the bar shows the millivolts.
        QCOMPARE(p.lblBattery->text(), QStringLiteral("10.2 V"));
        QVERIFY(p.lblBattery->font().bold());
        QCOMPARE(p.prgBattery->value(), 10210);
        QCOMPARE(p.lblDateTime->text(), u("ΚΥΡ 01 ΜΑΡ 2026  09:05"));
        QCOMPARE(p.lstPeripherals->topLevelItem(0)->text(1), QStringLiteral("2"));
        QCOMPARE(p.lstPeripherals->topLevelItem(4)->text(1), QStringLiteral("1"));

        // The first refresh of the connection: option byte and system information.
        QCOMPARE(rig.main->connectionManager()->StoredOptionByte, quint8(0x42));
        QCOMPARE(rig.info->lblPanelType->text(), QStringLiteral("KESTRA32"));
        QCOMPARE(rig.info->lblPanelFirmware->text(), QStringLiteral("10.5"));
        QCOMPARE(rig.info->lstKeypads->topLevelItemCount(), 2);
        QCOMPARE(rig.info->lstKeypads->topLevelItem(1)->text(1), u("Kestra32 KP Λευκό RFID"));
        QCOMPARE(rig.info->lstKeypads->topLevelItem(1)->text(2), QStringLiteral("2.10"));
        QCOMPARE(rig.info->lblNexorIP->text(), QStringLiteral("192.168.1.50"));
        QCOMPARE(rig.info->lblNexorType->text(), QStringLiteral("Nexor IP/C"));
        const QStringList first = PanelRequests(rig.panel.panel());
        QCOMPARE(first.size(), 4);

        // The second refresh reads the status alone; a disconnect makes the next one read all again.
        rig.monitor().setBattery(0x2A5);
        rig.page->btnGetStatus->click();
        QCOMPARE(PanelRequests(rig.panel.panel()).size(), 5);
        QCOMPARE(p.lblBattery->text(), QStringLiteral("13.5 V"));
        QVERIFY(!p.lblBattery->font().bold());
        Q_EMIT rig.main->connectionManager()->livePollingStopRequested();
        rig.page->btnGetStatus->click();
        QCOMPARE(PanelRequests(rig.panel.panel()).size(), 9);
        QCOMPARE(rig.front.messages.size(), 0);
    }

    void buttonsChangeThePanel()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        rig.page->liveStatus().firstReadDone = true;
        rig.page->liveStatus().systemInfoDone = true;
        TfrmStatus &p = *rig.page;
        p.btnGetStatus->click();

        QCOMPARE(p.armButtons.size(), 6);
        rig.front.answers = {Answer::Yes, Answer::Yes};  // each arm command is asked first
        p.armButtons.at(4)->click();  // partition 2, stay
        QCOMPARE(rig.monitor().partitionByte(2), quint8(0x04));
        QCOMPARE(p.partitionLamps.at(1)->caption(), u("ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ"));
        p.armButtons.at(5)->click();  // partition 2, disarm
        QCOMPARE(rig.monitor().partitionByte(2), quint8(0x00));

        p.bypassOn.at(1)->setChecked(true);
        p.btnSendBypass->click();
        QCOMPARE(rig.monitor().zoneByte(2), quint8(0x4A));
        QVERIFY(!p.bypassOn.at(1)->isChecked() && !p.bypassOn.at(1)->isEnabled());
        QVERIFY(p.bypassOff.at(1)->isEnabled() && !p.bypassOff.at(1)->isChecked());

        // Every operation restarts the poll timer; the interval follows the spin box.
        QVERIFY(p.tmrStatusTimer.isActive());
        QCOMPARE(p.tmrStatusTimer.interval(), 15000);
        p.spnUpdateInterval->setValue(3);
        QCOMPARE(p.tmrStatusTimer.interval(), 3000);

        rig.monitor().freezeClock(true);
        p.btnUpdateDateTime->click();
        QCOMPARE(rig.monitor().clock().date(), QDate::currentDate());
        QCOMPARE(rig.front.messages.size(), 0);
    }

    void armAsksFirstNamingCustomerAndPartition_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("action");
        QTest::addColumn<quint8>("armedByte");
        QTest::newRow("partition 1, full") << 0 << u("Επιβεβαίωση όπλισης") << u("Πλήρης όπλιση του τμήματος 1")
                                           << quint8(0x02);
        QTest::newRow("partition 2, stay") << 4 << u("Επιβεβαίωση περιμετρικής όπλισης")
                                           << u("Περιμετρική όπλιση του τμήματος 2") << quint8(0x04);
    }

    void armAsksFirstNamingCustomerAndPartition()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(QString, action);
        QFETCH(quint8, armedByte);
        StatusRig rig;
        QVERIFY(rig.open());
        rig.fx.customers().setField(QStringLiteral("LASTNAME"), u("ΠΑΠΑΔΑΚΗΣ"));
        rig.fx.customers().setField(QStringLiteral("FIRSTNAME"), u("ΝΙΚΟΣ"));
        rig.fx.customers().setField(QStringLiteral("CODE"), QStringLiteral("K-117"));
        rig.page->liveStatus().firstReadDone = true;
        const int partition = button / 3 + 1;
        const int requests = rig.panel.panel().counters().requests;
        // No: nothing goes to the panel.
        rig.page->armButtons.at(button)->click();
        QCOMPARE(rig.front.questions.size(), 1);
        QCOMPARE(rig.front.questions.first(),
                 caption + QLatin1Char('|') + action + u(" στον πίνακα του πελάτη ΠΑΠΑΔΑΚΗΣ ΝΙΚΟΣ (κωδικός K-117);") +
                     u("\nΗ εντολή εκτελείται αμέσως από τον πίνακα."));
        QCOMPARE(rig.panel.panel().counters().requests, requests);
        QCOMPARE(rig.monitor().partitionByte(partition), quint8(0x00));
        // Yes: the command goes and the refresh shows it.
        rig.front.answers = {Answer::Yes};
        rig.page->armButtons.at(button)->click();
        QCOMPARE(rig.monitor().partitionByte(partition), armedByte);
        // Disarming asks too.
        rig.front.answers = {Answer::Yes};
        rig.page->armButtons.at(button / 3 * 3 + 2)->click();
        QCOMPARE(rig.front.questions.last().section(QLatin1Char('|'), 0, 0), u("Επιβεβαίωση αφόπλισης"));
        QCOMPARE(rig.monitor().partitionByte(partition), quint8(0x00));
    }

    void lampLegendAndBypassCaptions()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        TfrmStatus &p = *rig.page;
        QStringList legend;
        for (IndicatorLamp *lamp : std::as_const(p.legendLamps))
            legend << lamp->caption();
        QCOMPARE(legend, QStringList({u("Σε χρήση, σε ηρεμία"), u("Διέγερση, συναγερμός, βλάβη ή παράκαμψη"),
                                      u("Εκτός χρήσης"), u("PGM ανενεργό, σειρήνα σιωπηλή"),
                                      u("Στάθμη σήματος ασύρματου (1 έως 5)")}));
        // Each legend lamp looks as the lamps it explains.
        QCOMPARE(p.legendLamps.at(0)->image(), LampImage::Idle);
        QCOMPARE(p.legendLamps.at(1)->image(), LampImage::Active);
        QVERIFY(!p.legendLamps.at(2)->isEnabled());
        QVERIFY(p.pnlLampLegend->isVisibleTo(&p));
        QCOMPARE(p.bypassOn.at(0)->text(), u("Παράκαμψη"));
        QCOMPARE(p.bypassOff.at(31)->text(), u("Άρση"));
        QCOMPARE(p.bypassOff.at(6)->toolTip(), u("Άρση της παράκαμψης της ζώνης 7"));
    }

    void alarmCauseShowsItsMessage()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        rig.page->liveStatus().firstReadDone = true;
        rig.page->liveStatus().systemInfoDone = true;
        rig.monitor().applyControl("alarm 15");
        rig.page->btnGetStatus->click();
        QCOMPARE(rig.front.captions(), QStringList{u("Αποσύνδεση")});
        QCOMPARE(rig.front.messages.first().text, u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συναγερμού"));
    }

    // A page that shows nothing says why: before the first refresh, and for a firmware without it.
    void systemInformationNotOffered()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        QVERIFY(rig.info->lblNoInformation->isVisibleTo(rig.info));
        QCOMPARE(rig.info->lblNoInformation->text(),
                 u("Οι πληροφορίες συστήματος διαβάζονται από τον πίνακα με την πρώτη ανανέωση της κατάστασης μετά "
                   "τη σύνδεση."));
        rig.page->btnGetStatus->click();  // firmware 165: the information arrives
        QVERIFY(!rig.info->lblNoInformation->isVisibleTo(rig.info));
        QCOMPARE(rig.info->lstKeypads->topLevelItemCount(), 2);

        // The next connection, to a panel whose firmware (164) tells nothing of itself.
        Q_EMIT rig.main->connectionManager()->livePollingStopRequested();
        rig.main->connectionManager()->FirmwareVersion = 0xA4;
        rig.page->btnGetStatus->click();
        for (const QString &request : PanelRequests(rig.panel.panel()).mid(4))
            QVERIFY2(!request.startsWith(QStringLiteral("(6A")), qPrintable(request));
        QVERIFY(rig.info->lblNoInformation->isVisibleTo(rig.info));
        QCOMPARE(rig.info->lblNoInformation->text(), u("Ο πίνακας αυτός δεν δίνει πληροφορίες συστήματος."));
        // What the earlier panel said is not left to pass for this one's.
        QCOMPARE(rig.info->lstKeypads->topLevelItemCount(), 0);
        QCOMPARE(rig.info->lblNexorIP->text(), QString());
        QCOMPARE(rig.front.messages.size(), 0);
    }

    // The wireless tab shows with the receiver bit, for a user with the wireless right.
    void wirelessTab()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        rig.page->liveStatus().firstReadDone = true;
        rig.page->liveStatus().systemInfoDone = true;
        QVERIFY(!rig.page->wirelessTabShown());
        const QString wirelessItem = u("Ασύρματα περιφερειακά");
        // Without a receiver a Kestra32 / Tamrin leaves the wireless page out of the navigation.
        rig.page->btnGetStatus->click();
        QVERIFY(!rig.main->isNavItemVisible(wirelessItem));
        rig.monitor().applyControl("receiver on");
        rig.page->btnGetStatus->click();
        QVERIFY(rig.page->wirelessTabShown());
        QVERIFY(rig.main->isNavItemVisible(wirelessItem));
        // The refresh that first shows the tab fills it too: the 48 type bytes; none enrolled here.
        QVERIFY(PanelRequests(rig.panel.panel()).last().startsWith(QStringLiteral("(66340130")));
        QCOMPARE(rig.page->wirelessLamps.at(0)->toolTip(), u("ΜΗ ΚΑΤΑΧΩΡΗΜΕΝΟ"));
        QCOMPARE(rig.page->wirelessLamps.at(0)->image(), LampImage::None);
        // The receiver gone while its page is shown: the status page takes its place.
        rig.main->showSheet(QStringLiteral("tabWireless"));
        rig.monitor().applyControl("receiver off");
        rig.page->btnGetStatus->click();
        QVERIFY(!rig.page->wirelessTabShown());
        QCOMPARE(rig.main->currentSheet(), QStringLiteral("tabStatus"));
        rig.page->applyUserRights(Row{{QStringLiteral("WIRELESS"), false}});
        QVERIFY(!rig.page->wirelessTabShown());
    }

    // A 16-zone panel hides zones 17..32 and the expansion outputs, and sends 16 bypass bytes.
    void sixteenZoneModel()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        rig.main->show();
        Q_EMIT rig.main->connectionManager()->panelModelChanged(Kestra16Model);
        rig.main->showSheet(QStringLiteral("tabStatus"));
        QCOMPARE(rig.page->BuildBypassBlock().size(), 16);
        rig.page->tabStatus->setCurrentIndex(1);
        QVERIFY(rig.page->zoneLamps.at(15)->isVisible());
        QVERIFY(!rig.page->zoneLamps.at(16)->isVisible());
    }
};

QTEST_MAIN(TestStatusPage)
#include "tst_status_page.moc"
