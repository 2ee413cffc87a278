// The bus power supplies area against the simulated panel: the row a hand-written image gives,
// the exact bytes a Send leaves at 0x0D70, and a block that never gets through.

#include <QTest>

#include "core/areas/power_supplies.h"
#include "support/area_contract.h"

using namespace delvo;

class TestPowerSuppliesTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void requestsAsTheyTravel();
};

void TestPowerSuppliesTransfer::contract_data()
{
    QTest::addColumn<test::AreaContractCase>("c");
    test::AreaContractCase c;
    c.area = &PowerSuppliesArea();
    // Delays 5, off, 30, 99; currents of supplies 1..4; outputs 0x05, 0x1F, 0x00, 0x10; tamper 1 and 4.
    c.panel.memory.insert(0x0D70, QByteArray::fromHex("05001E63"
                                                      "05DC00000BB802BC0001"
                                                      "006400C8012C019001F4"
                                                      "02BC02BC02BC02BC02BC"
                                                      "00000000000000000A28"
                                                      "051F0010"
                                                      "09"));
    // The expected row for that image: supply 1's 05DC 0000 0BB8 02BC 0001 are 1500, 0, 3000, 700
    // and 1. Mask 0x05 turns on outputs 1 and 3 only. Tamper 0x09 is bits 0 and 3.
    Row row{{"PS_1_POWER_LOSS", true}, {"PS_1_POWER_LOSS_INTERVAL", 5},
            {"PS_2_POWER_LOSS", false}, {"PS_2_POWER_LOSS_INTERVAL", 30},  // off: the stored delay stays
            {"PS_3_POWER_LOSS", true}, {"PS_3_POWER_LOSS_INTERVAL", 30},
            {"PS_4_POWER_LOSS", true}, {"PS_4_POWER_LOSS_INTERVAL", 99},
            {"PS_1_OUTPUT_1", true}, {"PS_1_OUTPUT_2", false}, {"PS_1_OUTPUT_3", true}, {"PS_1_OUTPUT_5", false},
            {"PS_2_OUTPUT_1", true}, {"PS_2_OUTPUT_5", true},
            {"PS_3_OUTPUT_1", false}, {"PS_3_OUTPUT_5", false},
            {"PS_4_OUTPUT_4", false}, {"PS_4_OUTPUT_5", true},
            {"PS_1_MAX_CURRENT_1", 1500.0}, {"PS_1_MAX_CURRENT_3", 3000.0}, {"PS_1_MAX_CURRENT_5", 1.0},
            {"PS_2_MAX_CURRENT_5", 500.0}, {"PS_4_MAX_CURRENT_1", 0.0}, {"PS_4_MAX_CURRENT_5", 2600.0},
            {"PS_1_TAMPER", true}, {"PS_2_TAMPER", false}, {"PS_3_TAMPER", false}, {"PS_4_TAMPER", true}};
    c.expectedRows.insert(QStringLiteral("PowerSupplies"), {row});
    // Each change below lands in a different kind of byte: a delay, a mask and a current.
    c.edit = [](TableSet &rows) {
        Row &r = rows[QStringLiteral("PowerSupplies")][0];
        r["PS_2_POWER_LOSS"] = true;
        r["PS_4_OUTPUT_1"] = true;
        r["PS_3_MAX_CURRENT_2"] = 1234.0;
        r["PS_1_POWER_LOSS"] = false;  // check off: delay 0 whatever is stored
    };
    // In the edited image, supply 1 with its check off gets delay 00. Supply 2, with its check now
    // on, writes its stored 30 as 0x1E. 1234 becomes 0x04D2 at supply 3 output 2, which is offset
    // 4 + 20 + 2 = 26. Supply 4's mask 0x10 gains bit 0 and becomes 0x11.
    c.expectedAfterEdit.memory.insert(0x0D70, QByteArray::fromHex("001E1E63"
                                                                  "05DC00000BB802BC0001"
                                                                  "006400C8012C019001F4"
                                                                  "02BC04D202BC02BC02BC"
                                                                  "00000000000000000A28"
                                                                  "051F0011"
                                                                  "09"));
    // The area moves as one block each way, as requestsAsTheyTravel shows, so request 1 is the one
    // picked to fail.
    c.failingRequest = 1;
    QTest::newRow("four supplies") << c;
}

void TestPowerSuppliesTransfer::contract()
{
    QFETCH(test::AreaContractCase, c);
    test::RunAreaContract(c);
}

void TestPowerSuppliesTransfer::requestsAsTheyTravel()
{
    test::TransferRig t;
    QVERIFY(t.open());
    // No memory is set on the fresh panel, so only the shape of the requests is checked here.
    QVERIFY(t.runner.get(PowerSuppliesArea(), t.customer));
    QVERIFY(t.runner.send(PowerSuppliesArea(), t.customer));
    const QStringList requests = test::PanelRequests(t.panel());
    QCOMPARE(requests.size(), 2);
    // 66 0D 70 31, then their sum 14 and exclusive-or 2A.
    QCOMPARE(requests.at(0), QStringLiteral("(660D7031142A)"));
    QVERIFY(requests.at(1).startsWith(QStringLiteral("(670D7031")));
    // 55 bytes: command, address and count (4), the 0x31 = 49 data bytes, and two check bytes.
    // Each byte is two hex characters, plus the two parentheses.
    QCOMPARE(requests.at(1).size(), 2 + 2 * 55);
    QVERIFY(t.front.progress.contains(90));
    // One status text is for the Get and one for the Send.
    QVERIFY(t.front.statusTexts.contains(QStringLiteral("Λήψη προγραμματισμού τροφοδοτικών bus...")));
    QVERIFY(t.front.statusTexts.contains(QStringLiteral("Αποστολή προγραμματισμού τροφοδοτικών bus...")));
}

// Nothing here needs a GUI application.
QTEST_GUILESS_MAIN(TestPowerSuppliesTransfer)
#include "tst_power_supplies_transfer.moc"
