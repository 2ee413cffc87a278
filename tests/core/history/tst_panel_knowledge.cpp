// What one connection knows the panel holds, as the transfer runner notes it, end to end against
// the simulated panel over a pseudo-terminal: every Get, read-back and Send puts its bytes over
// what was known; a Send that broke off forgets its area; a new connection, a link gone off line
// and an area's own command leave nothing known.

#include <QTest>

#include "core/areas/phones.h"
#include "core/areas/times.h"
#include "core/history/panel_knowledge.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// The phones image (area 0x06, 117 bytes): slot 1 "01" + the second byte's two digits + "234567", every other slot empty (0xFF).
QByteArray phonesImage(char secondDigitPair)
{
    QByteArray image(117, char(0xFF));
    image.replace(0, 6, QByteArray::fromHex("0110234567ff"));
    image[1] = secondDigitPair;
    return image;
}

PanelImage areaImage(quint8 area, const QByteArray &bytes)
{
    return PanelImage::fromRuns({{{area, 0}, bytes}});
}

}  // namespace

class TestPanelKnowledge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTransferNotesWhatThePanelHolds();
    void brokenSendForgetsItsArea();
    void newConnectionOrLinkOffLineForgetsEverything();
};

void TestPanelKnowledge::everyTransferNotesWhatThePanelHolds()
{
    TransferRig t;
    QVERIFY(t.open());
    t.link().panel.identified(Kestra32Model, 0x72);
    t.panel().setArea(kPhonesArea, phonesImage(0x10));
    QVERIFY(!PanelKnowledge::known(t.link(), PhonesArea().name));

    QVERIFY(t.runner.get(PhonesArea(), t.customer));
    QCOMPARE(PanelKnowledge::known(t.link(), QStringLiteral("phones")), areaImage(0x06, phonesImage(0x10)));
    QVERIFY(!PanelKnowledge::known(t.link(), QStringLiteral("times")));

    // Someone changed the panel: what the connection saw stays until it looks again.
    t.panel().setArea(kPhonesArea, phonesImage(0x20));
    QCOMPARE(PanelKnowledge::known(t.link(), QStringLiteral("phones")), areaImage(0x06, phonesImage(0x10)));
    QVERIFY(t.runner.readBack(PhonesArea(), t.customer));
    QCOMPARE(PanelKnowledge::known(t.link(), QStringLiteral("phones")), areaImage(0x06, phonesImage(0x20)));

    // A Send of the rows the Get gave: the panel holds what it acknowledged.
    QVERIFY(t.runner.send(PhonesArea(), t.customer));
    QCOMPARE(t.panel().area(kPhonesArea), phonesImage(0x10));
    QCOMPARE(PanelKnowledge::known(t.link(), QStringLiteral("phones")), areaImage(0x06, phonesImage(0x10)));

    // An area's own command changes the panel beyond the block loops: what it reads afterwards
    // is what is known.
    QVERIFY(t.runner.change(PhonesArea(), t.customer, [](PanelLink &, TableSet &) { return true; }));
    QVERIFY(!PanelKnowledge::known(t.link(), QStringLiteral("phones")));
    t.panel().setArea(kPhonesArea, phonesImage(0x30));
    QVERIFY(t.runner.change(PhonesArea(), t.customer, [](PanelLink &link, TableSet &tables) {
        return PhonesArea().get(link, tables, QString(), Kestra32Model);
    }));
    QCOMPARE(PanelKnowledge::known(t.link(), QStringLiteral("phones")), areaImage(0x06, phonesImage(0x30)));
}

void TestPanelKnowledge::brokenSendForgetsItsArea()
{
    TransferRig t;
    QVERIFY(t.open());
    t.link().panel.identified(Kestra32Model, 0x72);
    t.panel().setArea(kPhonesArea, phonesImage(0x10));
    QVERIFY(t.runner.get(PhonesArea(), t.customer));

    // A Get that fails leaves the panel as it was, and what was known of it.
    const int next = t.panel().counters().requests + 1;
    t.panel().addFault({sim::SimFault::Drop, next, 0});
    QVERIFY(!t.runner.get(PhonesArea(), t.customer));
    QCOMPARE(PanelKnowledge::known(t.link(), QStringLiteral("phones")), areaImage(0x06, phonesImage(0x10)));

    // The second block of a Send is never acknowledged: the first may be in the panel.
    t.panel().clearFaults();
    t.link().LinkConnected = true;
    t.panel().addFault({sim::SimFault::Drop, t.panel().counters().requests + 2, 0});
    QVERIFY(!t.runner.send(PhonesArea(), t.customer));
    QVERIFY(!PanelKnowledge::known(t.link(), QStringLiteral("phones")));
}

void TestPanelKnowledge::newConnectionOrLinkOffLineForgetsEverything()
{
    TransferRig t;
    QVERIFY(t.open());
    t.link().panel.identified(Kestra32Model, 0x72);
    t.panel().setArea(kPhonesArea, phonesImage(0x10));
    QVERIFY(t.runner.get(PhonesArea(), t.customer));
    QVERIFY(PanelKnowledge::known(t.link(), QStringLiteral("phones")));

    t.link().panel.identified(Kestra32Model, 0x72);
    QVERIFY(!PanelKnowledge::known(t.link(), QStringLiteral("phones")));

    QVERIFY(t.runner.get(PhonesArea(), t.customer));
    t.link().LinkConnected = false;
    QVERIFY(!PanelKnowledge::known(t.link(), QStringLiteral("phones")));
    t.link().LinkConnected = true;  // on line again without a new code exchange: still nothing
    QVERIFY(!PanelKnowledge::known(t.link(), QStringLiteral("phones")));

    QVERIFY(t.runner.get(PhonesArea(), t.customer));
    t.link().panel.forgetProgramming();  // a factory restore
    QVERIFY(!PanelKnowledge::known(t.link(), QStringLiteral("phones")));
}

QTEST_GUILESS_MAIN(TestPanelKnowledge)
#include "tst_panel_knowledge.moc"
