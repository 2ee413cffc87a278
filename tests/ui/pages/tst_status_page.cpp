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

    // The wireless tab shows with the receiver bit, for a user with the wireless right.
    void wirelessTab()
    {
        StatusRig rig;
        QVERIFY(rig.open());
        rig.page->liveStatus().firstReadDone = true;
        rig.page->liveStatus().systemInfoDone = true;
        QVERIFY(!rig.page->wirelessTabShown());
        rig.monitor().applyControl("receiver on");
        rig.page->btnGetStatus->click();
        QVERIFY(rig.page->wirelessTabShown());
        // The next refresh reads the 48 type bytes; none enrolled here.
        rig.page->btnGetStatus->click();
        QVERIFY(PanelRequests(rig.panel.panel()).last().startsWith(QStringLiteral("(66340130")));
        QCOMPARE(rig.page->wirelessLamps.at(0)->toolTip(), u("ΜΗ ΚΑΤΑΧΩΡΗΜΕΝΟ"));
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
