// The telephone numbers area's Get and Send against the simulated panel over a pseudo-terminal:
// the row a panel image gives, the exact bytes a Send leaves, and what a block that fails does.

#include <QTest>

#include "core/areas/phones.h"
#include "core/link/exchange.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

constexpr quint8 kArea = 0x06;

// Thirteen numbers, nine bytes each, in the order channel A, channel B, station A, station B,
// call-back; the call-back number lies in the second block (offsets 108 to 116).
const QByteArray kPanelImage = QByteArray::fromHex(
    "2101234567FFFFFFFF"   // channel A 1: ten digits
    "A210FFFFFFFFFFFFFF"   // channel A 2: slow, three digits
    "123456789012345678"   // channel A 3: eighteen digits
    "2B10FFFFFFFFFFFFFF"   // channel B 1: a comma
    "FFFFFFFFFFFFFFFFFF"   // channel B 2: empty
    "A12345678901234567"   // channel B 3: slow, seventeen digits
    "6944556677FFFFFFFF"   // station A 1
    "A231B1FFFFFFFFFFFF"   // station A 2: slow with a comma
    "FFFFFFFFFFFFFFFFFF"   // station A 3
    "80012345FFFFFFFFFF"   // station B 1
    "FFFFFFFFFFFFFFFFFF"   // station B 2
    "0030210FFFFFFFFFFF"   // station B 3
    "A2105551234FFFFFFF"); // call-back: slow

Row ExpectedRow()
{
    return Row{{"CHANNEL_A_PHONE_1", "2101234567"}, {"CHANNEL_A_SLOW_1", false},
               {"CHANNEL_A_PHONE_2", "210"}, {"CHANNEL_A_SLOW_2", true},
               {"CHANNEL_A_PHONE_3", "123456789012345678"}, {"CHANNEL_A_SLOW_3", false},
               {"CHANNEL_B_PHONE_1", "2,10"}, {"CHANNEL_B_SLOW_1", false},
               {"CHANNEL_B_PHONE_2", ""}, {"CHANNEL_B_SLOW_2", false},
               {"CHANNEL_B_PHONE_3", "12345678901234567"}, {"CHANNEL_B_SLOW_3", true},
               {"STATION_A_PHONE_1", "6944556677"}, {"STATION_A_SLOW_1", false},
               {"STATION_A_PHONE_2", "231,1"}, {"STATION_A_SLOW_2", true},
               {"STATION_A_PHONE_3", ""}, {"STATION_A_SLOW_3", false},
               {"STATION_B_PHONE_1", "80012345"}, {"STATION_B_SLOW_1", false},
               {"STATION_B_PHONE_2", ""}, {"STATION_B_SLOW_2", false},
               {"STATION_B_PHONE_3", "0030210"}, {"STATION_B_SLOW_3", false},
               {"CALLBACK_PHONE", "2105551234"}, {"CALLBACK_SLOW", true}};
}

AreaContractCase PhonesCase()
{
    AreaContractCase c;
    c.area = &PhonesArea();
    c.panel.areas.insert(kArea, kPanelImage);
    c.expectedRows.insert(QStringLiteral("Phones"), {ExpectedRow()});
    c.edit = [](TableSet &rows) {
        Row &phones = rows[QStringLiteral("Phones")][0];
        phones["CHANNEL_A_SLOW_1"] = true;
        phones["STATION_B_PHONE_2"] = QStringLiteral("2310,5");
        phones["CALLBACK_PHONE"] = QStringLiteral("697");
        phones["CALLBACK_SLOW"] = false;
    };
    QByteArray edited = kPanelImage;
    edited.replace(0, 9, QByteArray::fromHex("A2101234567FFFFFFF"));
    edited.replace(90, 9, QByteArray::fromHex("2310B5FFFFFFFFFFFF"));
    edited.replace(108, 9, QByteArray::fromHex("697FFFFFFFFFFFFFFF"));
    c.expectedAfterEdit.areas.insert(kArea, edited);
    c.failingRequest = 2;
    return c;
}

}  // namespace

class TestPhonesTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void blocksAndTexts();
    void failedSecondBlockKeepsTheFirst();
};

void TestPhonesTransfer::contract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    QTest::newRow("every model") << PhonesCase();
}

void TestPhonesTransfer::contract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

void TestPhonesTransfer::blocksAndTexts()
{
    TransferRig t;
    QVERIFY(t.open());
    t.panel().setArea(kArea, kPanelImage);
    QVERIFY(t.runner.get(PhonesArea(), t.customer));
    QVERIFY(t.runner.send(PhonesArea(), t.customer));
    const QStringList requests = PanelRequests(t.panel());
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0], QStringLiteral("(56065C50)"));
    QCOMPARE(requests[1], QStringLiteral("(575757)"));
    // 58 06 with offsets 0..69, then 59 01 with offsets 70..116.
    QVERIFY(requests[2].startsWith(QLatin1String("(5806")));
    QCOMPARE(requests[2].size(), 2 + 2 * (2 + 70 + 2));
    QVERIFY(requests[3].startsWith(QLatin1String("(5901")));
    QCOMPARE(requests[3].size(), 2 + 2 * (2 + 47 + 2));
    for (int percent : {35, 70})
        QVERIFY(t.front.progress.contains(percent));
    QVERIFY(t.front.statusTexts.contains(QStringLiteral("Λήψη τηλεφώνων...")));
    QVERIFY(t.front.statusTexts.contains(QStringLiteral("Αποστολή τηλεφώνων...")));
    QVERIFY(t.front.messages.isEmpty());
}

void TestPhonesTransfer::failedSecondBlockKeepsTheFirst()
{
    TransferRig t;
    QVERIFY(t.open());
    const QByteArray before(117, char(0x44));
    t.panel().setArea(kArea, before);
    t.panel().addFault({sim::SimFault::Garble, 2, 0});
    QVERIFY(!t.runner.send(PhonesArea(), t.customer));
    // A new customer's numbers are empty: the first 70 bytes FF, the rest as the panel had them.
    QCOMPARE(t.panel().area(kArea).toHex(' '), QByteArray(QByteArray(70, char(0xFF)) + before.mid(70)).toHex(' '));
    QCOMPARE(t.front.messages.size(), 1);
    QCOMPARE(t.front.messages[0].caption, PanelLink::failureCaption());
    QVERIFY(!t.link().OperationInProgress);
}

QTEST_MAIN(TestPhonesTransfer)
#include "tst_phones_transfer.moc"
