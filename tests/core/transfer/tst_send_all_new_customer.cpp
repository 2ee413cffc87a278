// A new customer's Send all against a fresh simulated panel of each model, with the installation's
// transport key set: every step of the model is done, nothing fails, nothing is asked or refused,
// and the new customer's own values (a wireless loss time outside the page's box range among them)
// reach the panel as they are.

#include <QTest>

#include "core/programming/area.h"
#include "core/programming/station_key.h"
#include "core/transfer/get_all.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"
#include "support/database_fixture.h"

using namespace delvo;
using namespace delvo::test;

class TestSendAllNewCustomer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyStepIsDone_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("simModel");
        QTest::addColumn<QStringList>("done");
        // The outputs travel as the model's part: 2 outputs on Kestra16 and Lumen, 12 on Kestra32 / Tamrin.
        const auto common = [](const char *pgm) {
            return QStringList{"codes", QString::fromLatin1(pgm), "phones", "encoder", "access", "wireless", "power-supplies"};
        };
        QTest::newRow("Kestra16") << int(Kestra16Model) << int(sim::SimModel::Kestra16)
                                  << QStringList{"parameters", "times", "zones/panel", "zone-descriptions/panel"} + common("pgm/2") +
                                         QStringList{"tcp-module", "sms/1", "sms/2"};
        QTest::newRow("Kestra32 / Tamrin")
            << int(Kestra32Model) << int(sim::SimModel::Kestra32)
            << QStringList{"parameters", "times", "zones/panel", "zones/expansion", "zone-descriptions/panel",
                           "zone-descriptions/expansion"} + common("pgm/12") + QStringList{"tcp-module", "sms/1", "sms/2"};
        QTest::newRow("Lumen: no TCP/IP module")
            << int(LumenModel) << int(sim::SimModel::Lumen)
            << QStringList{"parameters", "times", "zones/lumen", "zone-descriptions/lumen"} + common("pgm/2") +
                   QStringList{"sms/1", "sms/2"};
    }

    void everyStepIsDone()
    {
        QFETCH(int, model);
        QFETCH(int, simModel);
        QFETCH(QStringList, done);
        TransferRig t;
        QVERIFY(t.open());
        // The test installation's settings file holds a transport key and vector.
        QCOMPARE(StationKeySettingsProblem(InstalledStationKeySettings()), QString());
        sim::SimIdentity identity;
        identity.model = sim::SimModel(simModel);
        identity.modelByte = sim::DefaultModelByte(identity.model);
        t.panel().setIdentity(identity);
        t.runner.panelModel = model;

        AllSequence sequence(t.link());
        sequence.transfer = [&t](const AreaDescription &area, const QString &part) {
            return t.runner.send(area, t.customer, part);
        };
        const AllOutcome outcome = sequence.run(AllRequest{AllDirection::Send, model, {}, {}});
        QVERIFY2(outcome.ok(), qPrintable(outcome.failed.join(QLatin1Char(','))));
        QCOMPARE(outcome.done, done);
        QVERIFY(t.front.messages.isEmpty());
        // The receiver's four bytes: no action on jamming (time 0), buzzer on a loss (value 1, time
        // 0): the new customer's 5 h of loss time, outside the page's 6..24, stopped nothing.
        QCOMPARE(t.panel().memory(0x3800, 4).toHex(), QByteArray("00000100"));
        QCOMPARE(t.data.readCustomerRows(t.customer)
                     .value(QStringLiteral("WirelessReceiver1"))
                     .value(0)
                     .value(QStringLiteral("PERIPHERAL_LOSS_INTERVAL"))
                     .toInt(),
                 5);
        if (model != LumenModel)  // the module's station keys went enciphered, not as zeros
            QVERIFY(t.panel().memory(0x1580 + 214, 16) != QByteArray(16, '\0'));
    }
};

QTEST_GUILESS_MAIN(TestSendAllNewCustomer)
#include "tst_send_all_new_customer.moc"
