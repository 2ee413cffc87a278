// The live-status refresh and commands against the simulated panel over a pseudo-terminal: what
// each model's refresh asks and reads, the system information once per connection and only above
// the firmware cut-offs, the alarm-cause disconnect, and the panel's state after each command.

#include <QTest>

#include "core/base/text.h"
#include "core/link/connection.h"
#include "core/monitoring/live_status.h"
#include "panelsim/sim_monitor.h"
#include "panelsim/sim_panel.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Stores the argument of every callback in order, so the tests can count how often each part was
// read across refreshes and inspect the first or the last one.
struct CollectingSink : StatusSink {
    QList<quint8> optionBytes;
    QList<SystemInformation> infos;
    QList<ModuleData> modules;
    QList<PanelStatus> statuses;
    QList<WirelessStatus> wireless;
    void optionByteRead(quint8 byte) override { optionBytes.append(byte); }
    void systemInformationRead(const SystemInformation &info) override { infos.append(info); }
    void moduleDataRead(const ModuleData &data) override { modules.append(data); }
    void statusRead(const PanelStatus &status) override { statuses.append(status); }
    void wirelessRead(const WirelessStatus &status) override { wireless.append(status); }
};

// Maps the program's model constant to the simulator's; any value other than Kestra16Model and
// LumenModel becomes SimModel::Kestra32.
sim::SimModel simModel(int model)
{
    return model == Kestra16Model ? sim::SimModel::Kestra16 : model == LumenModel ? sim::SimModel::Lumen
                                                                                  : sim::SimModel::Kestra32;
}

}  // namespace

class TestLiveStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // model, firmware, wireless tab -> the requests of the first and of the second refresh.
    void refreshPerModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // These are the requests as PanelRequests logs them. The option and information requests
        // appear only in a first refresh; the status request and the wireless ones appear in every
        // refresh.
        const QString option = "(6607CB0139AB)", info = "(6A6A6A)", module = "(666000400646)",
            status = "(56005656)";
        // Firmware 0xFF adds no information read on this model; the decoder tests show
        // SystemInformationSupported false for it even at 255.
        QTest::newRow("Kestra16") << int(Kestra16Model) << 0xFF << false << QStringList{option, status}
                                  << QStringList{status};
        // 164 and 165 bracket the 32-zone cut-off. At 165 the information and module requests come
        // between the option byte and the status.
        QTest::newRow("Kestra32 fw 164") << int(Kestra32Model) << 164 << false << QStringList{option, status}
                                         << QStringList{status};
        QTest::newRow("Kestra32 fw 165") << int(Kestra32Model) << 165 << false
                                         << QStringList{option, info, module, status} << QStringList{status};
        // With the wireless tab on, a wireless request follows the status in every refresh. Its
        // bytes differ from the 32-zone form.
        QTest::newRow("Lumen fw 151, wireless") << int(LumenModel) << 151 << true
                                                << QStringList{option, info, module, status, "(66340110AB43)"}
                                                << QStringList{status, "(66340110AB43)"};
        // Firmware 250 adds the signal-level request after the wireless one.
        QTest::newRow("Kestra32 fw 250, wireless levels")
            << int(Kestra32Model) << 250 << true
            << QStringList{option, info, module, status, "(66340130CB63)", "(6B6B6B)"}
            << QStringList{status, "(66340130CB63)", "(6B6B6B)"};
    }
    void refreshPerModel()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, wireless);
        RecordingFront front;
        PanelRig rig;
        QVERIFY(rig.open());
        sim::SimIdentity id = rig.panel().identity();
        id.model = simModel(model);
        rig.panel().setIdentity(id);
        // The option byte is read from address 0x07CB; seeding 0x5A there lets the sink check
        // below prove it was read exactly once.
        rig.panel().setMemory(0x07CB, QByteArray(1, char(0x5A)));
        // Zones are numbered from 1 here and from 0 in PanelStatus, so zones 3 and 18 appear at
        // indexes 2 and 17.
        rig.panel().monitor().applyControl("violate 3");
        rig.panel().monitor().applyControl("violate 18");

        LiveStatus live;
        CollectingSink sink;
        // Model, firmware and wireless tab are set; the last two members are left empty.
        StatusContext context{model, quint8(firmware), wireless, {}, {}};
        QVERIFY(live.refresh(rig.link, context, sink));
        QTEST(PanelRequests(rig.panel()), "first");
        // The request count after the first refresh, so mid(asked) keeps only the second refresh's
        // requests.
        const qsizetype asked = PanelRequests(rig.panel()).size();
        QVERIFY(live.refresh(rig.link, context, sink));
        QTEST(PanelRequests(rig.panel()).mid(asked), "second");

        QCOMPARE(sink.optionBytes, QList<quint8>{0x5A});
        QCOMPARE(sink.statuses.size(), 2);
        const PanelStatus &s = sink.statuses.first();
        // The 32-zone model decodes 32 zones and the others 16. Index 17 is checked only where it
        // exists.
        QCOMPARE(s.zones.size(), model == Kestra32Model ? 32 : 16);
        QVERIFY(s.zones.at(2).violated && s.zones.at(2).inUse && !s.zones.at(3).violated);
        if (model == Kestra32Model)
            QVERIFY(s.zones.at(17).violated);
        // The simulator's battery reading gives 13.5 V; QLocale::c() fixes the decimal point.
        QCOMPARE(BatteryText(BatteryMillivolts(s.batteryRaw), QLocale::c()), QStringLiteral("13.5 V"));
        QCOMPARE(s.keypads, 2);
        QVERIFY(s.tcpModule);
        // The expected counts follow SystemInformationSupported: the information and the module
        // data arrive once per connection or not at all.
        const bool withInfo = SystemInformationSupported(model, quint8(firmware));
        QCOMPARE(sink.infos.size(), withInfo ? 1 : 0);
        QCOMPARE(sink.modules.size(), withInfo ? 1 : 0);
        if (withInfo) {
            QCOMPARE(sink.infos.first().keypads.at(1).modelText, u("Kestra32 KP Λευκό RFID"));
            QCOMPARE(sink.modules.first().ip, QStringLiteral("192.168.1.50"));
        }
        // One wireless status per refresh when the tab is on, none when it is off.
        QCOMPARE(sink.wireless.size(), wireless ? 2 : 0);
        if (wireless) {
            // LumenModel has 16 wireless slots and the others 48. Levels are filled only from
            // firmware 250.
            const int count = model == LumenModel ? 16 : 48;
            QCOMPARE(sink.wireless.first().types.size(), count);
            QCOMPARE(sink.wireless.first().levels.size(), firmware >= 250 ? count : 0);
        }
        // A clean refresh shows no message box.
        QCOMPARE(front.messages.size(), 0);
    }

    // A new connection clears the flags and reads the option byte and information again.
    void flagsClearedReadAgain()
    {
        RecordingFront front;
        PanelRig rig;
        QVERIFY(rig.open());
        LiveStatus live;
        CollectingSink sink;
        // 0xA5 is 165, the 32-zone cut-off, so the information is read.
        const StatusContext context{Kestra32Model, 0xA5, false, {}, {}};
        QVERIFY(live.refresh(rig.link, context, sink));
        QVERIFY(live.refresh(rig.link, context, sink));
        // After this call the next refresh reads the option byte and the information again, hence
        // 2 of each against 3 statuses.
        live.clearPollingFlags();
        QVERIFY(live.refresh(rig.link, context, sink));
        QCOMPARE(sink.optionBytes.size(), 2);
        QCOMPARE(sink.infos.size(), 2);
        QCOMPARE(sink.statuses.size(), 3);
    }

    // A refresh while another operation runs asks nothing.
    void refusedWhileBusy()
    {
        RecordingFront front;
        PanelRig rig;
        QVERIFY(rig.open());
        // Marks another operation as running on the link.
        rig.link.OperationInProgress = true;
        LiveStatus live;
        CollectingSink sink;
        QVERIFY(!live.refresh(rig.link, {}, sink));
        // A command is refused the same way as a refresh.
        QVERIFY(!live.sendArm(rig.link, 1, FullArmMode, {}, sink));
        QCOMPARE(rig.panel().counters().requests, 0);
        // Nothing was read, so the first read is still pending.
        QVERIFY(!live.firstReadDone);
    }

    // A status reply shorter than 49 bytes fails the refresh; nothing is shown from it.
    void shortReplyFailsTheRefresh()
    {
        RecordingFront front;
        PanelRig rig;
        QVERIFY(rig.open());
        // The status area answers with 30 bytes, under the 49 the decoder needs.
        rig.panel().setAreaSource(0x00, [] { return QByteArray(30, '\0'); });
        LiveStatus live;
        // With firstReadDone set the option byte is skipped, so the status read is the first
        // request. Kestra16Model at firmware 0 has no information read either.
        live.firstReadDone = true;
        CollectingSink sink;
        QVERIFY(!live.refresh(rig.link, {Kestra16Model, 0, false, {}, {}}, sink));
        QCOMPARE(sink.statuses.size(), 0);
        // The failed refresh shows exactly one message, the text checked below.
        QCOMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages.first().text, u("Πολλαπλά λάθη επικοινωνίας με τον πίνακα."));
    }

    // cause -> message; every cause disconnects when the disconnect command is enabled.
    void alarmCause_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("text");
        QTest::newRow("14") << 14 << u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συναγερμού από ζώνη πυρανίχνευσης");
        QTest::newRow("15") << 15 << u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συναγερμού");
        QTest::newRow("20") << 20 << u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συμβάντος ληστείας");
        QTest::newRow("21") << 21 << u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συμβάντος ιατρικής βοήθειας");
        QTest::newRow("22") << 22 << u("Η σύνδεση με τον πίνακα τερματίστηκε λόγω συμβάντος πυρκαγιάς");
        QTest::newRow("13 silent") << 13 << QString();
    }
    void alarmCause()
    {
        QFETCH(int, cause);
        QFETCH(QString, text);
        RecordingFront front;
        PanelRig rig;
        QVERIFY(rig.open());
        // Puts the simulator in alarm with the given cause before the refresh.
        rig.panel().monitor().applyControl(QStringLiteral("alarm %1").arg(cause));
        LiveStatus live;
        // Both flags are set so the refresh asks only for the status, matching the single request
        // checked at the end.
        live.firstReadDone = true;
        live.systemInfoDone = true;
        CollectingSink sink;
        int disconnects = 0;
        // The fifth member returns true, which enables the disconnect. The sixth is called to
        // disconnect, and here it also marks the link closed, which the rest of the refresh sees.
        const StatusContext context{Kestra32Model, 0xFA, true, {}, [] { return true; }, [&] {
                                        ++disconnects;
                                        rig.link.LinkConnected = false;
                                    }};
        QVERIFY(live.refresh(rig.link, context, sink));
        // Every cause disconnects, including cause 13, which only shows no message.
        QCOMPARE(disconnects, 1);
        QCOMPARE(sink.statuses.first().alarmCause, cause);
        QVERIFY(sink.statuses.first().partitions[0].alarm);
        if (text.isEmpty()) {
            QCOMPARE(front.messages.size(), 0);
        } else {
            QCOMPARE(front.messages.size(), 1);
            QCOMPARE(front.messages.first().caption, u("Αποσύνδεση"));
            QCOMPARE(front.messages.first().text, text);
            QCOMPARE(front.messages.first().icon, MessageIcon::Warning);
        }
        // The wireless reads are not tried on the closed link.
        QCOMPARE(sink.wireless.size(), 0);
        // Firmware 0xFA with the wireless tab on would add the wireless and level requests, yet
        // only the status request was sent.
        QCOMPARE(PanelRequests(rig.panel()), QStringList{"(56005656)"});
    }

    // Each command: the exact request, the panel's state after it, and the refresh that follows.
    void commands()
    {
        RecordingFront front;
        PanelRig rig;
        QVERIFY(rig.open());
        sim::SimMonitor &monitor = rig.panel().monitor();
        LiveStatus live;
        // The option byte is skipped. Firmware 0x70 is below the cut-off, so there is no
        // information read either, and each command is followed only by the status refresh.
        live.firstReadDone = true;
        CollectingSink sink;
        const StatusContext context{Kestra32Model, 0x70, false, {}, {}};

        // Partitions are 1-based in the call and 0-based in PanelStatus, so partition 2 is
        // partitions[1]. The request begins with ArmBlock(2, StayArmMode), 63 02 02.
        QVERIFY(live.sendArm(rig.link, 2, StayArmMode, context, sink));
        QCOMPARE(PanelRequests(rig.panel()).first(), QStringLiteral("(6302026763)"));
        // The simulator's partition byte becomes 0x04, which DecodePartitionByte reads as stay
        // arm.
        QCOMPARE(monitor.partitionByte(2), quint8(0x04));
        QCOMPARE(sink.statuses.last().partitions[1].mode, int(StayArmMode));
        QVERIFY(front.statusTexts.contains(u("Αποστολή κατάστασης όπλισης...")));
        // Cleared after the command and its refresh.
        QVERIFY(!rig.link.OperationInProgress);

        // One byte per zone in order. Index 4 is zone 5, set to 0x40, the byte BypassZoneByte
        // gives for a zone to be bypassed.
        QByteArray zones(32, '\0');
        zones[4] = char(0x40);
        bool acknowledged = false;
        // The callback runs once the panel acknowledges the bypass.
        QVERIFY(live.sendBypass(rig.link, zones, context, sink, [&acknowledged] { acknowledged = true; }));
        QVERIFY(acknowledged);
        // The panel's byte for zone 5 becomes 0x4A, and the refresh shows zone index 4 as
        // bypassed.
        QCOMPARE(monitor.zoneByte(5), quint8(0x4A));
        QVERIFY(sink.statuses.last().zones.at(4).bypassed);
        QVERIFY(front.statusTexts.contains(u("Αποστολή ζωνών με παράκαμψη...")));

        rig.panel().resetCounters();
        const qsizetype before = sink.statuses.size();
        // Holds the simulated clock so it cannot move between the set and the compare.
        monitor.freezeClock(true);
        // A static call that takes no sink or context, so no status refresh can follow it.
        QVERIFY(LiveStatus::sendClock(rig.link, QDateTime(QDate(2026, 3, 1), QTime(9, 5, 30))));
        // The request starts with SetClockBlock's bytes for this time. The 30 seconds are dropped,
        // so the panel reads 09:05.
        QCOMPARE(PanelRequests(rig.panel()).last(), QStringLiteral("(6109050107031A9472)"));
        QCOMPARE(monitor.clock(), QDateTime(QDate(2026, 3, 1), QTime(9, 5)));
        QCOMPARE(sink.statuses.size(), before);  // no refresh after the clock
        QVERIFY(front.statusTexts.contains(u("Ενημέρωση ώρας - ημερομηνίας...")));
    }
};

QTEST_GUILESS_MAIN(TestLiveStatus)
#include "tst_live_status.moc"
