// The bus power supplies page as a user works with it: the enabling rule of its boxes and its Get
// and Send buttons against the simulated panel over a pseudo-terminal.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "panelsim/sim_memory.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/power_supplies_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

struct PageRig : AreaPageRig<TfrmPowerSupplies> {
    bool open() { return AreaPageRig::open("tabPowerSupplies"); }
};

// Supply 1: delay 5, outputs 1 and 3 with 1500 and 3000 mA; supply 2: check off; supply 3: delay
// 30, no output; supply 4: delay 99, output 5 with 2600 mA; tamper of supplies 1 and 4.
const QByteArray kImage = QByteArray::fromHex("05001E63" "05DC00000BB802BC0001" "006400C8012C019001F4"
                                              "02BC02BC02BC02BC02BC" "00000000000000000A28" "051F0010" "09");

}  // namespace

class TestPowerSuppliesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enablingRule();
    void getShowsThePanelAndSendWritesTheBoxes();
};

void TestPowerSuppliesPage::enablingRule()
{
    PageRig rig;
    QVERIFY(rig.open());
    TfrmPowerSupplies::Supply &s = rig.page->supply[2];
    // A new customer: every output on, every check on.
    QVERIFY(s.spnMaxCurrent[1]->isEnabled());
    QVERIFY(s.spnPowerLossInterval->isEnabled());
    s.chkOutput[1]->click();
    QVERIFY(!s.spnMaxCurrent[1]->isEnabled());
    QVERIFY(!s.lblMaxCurrent[1]->isEnabled());
    QVERIFY(s.spnMaxCurrent[0]->isEnabled());
    s.chkPowerLoss->click();
    QVERIFY(!s.spnPowerLossInterval->isEnabled());
    QVERIFY(!s.lblPowerLossInterval->isEnabled());
    QVERIFY(rig.page->supply[1].spnPowerLossInterval->isEnabled());
    // Each click went into the row at once.
    QCOMPARE(rig.row("PowerSupplies").value("PS_3_OUTPUT_2").toBool(), false);
    QCOMPARE(rig.row("PowerSupplies").value("PS_3_POWER_LOSS").toBool(), false);
    // A current above 3000 cannot be typed.
    QCOMPARE(s.spnMaxCurrent[0]->maximum(), 3000);
    QCOMPARE(s.spnPowerLossInterval->minimum(), 1);
    QCOMPARE(s.spnPowerLossInterval->maximum(), 99);
}

void TestPowerSuppliesPage::getShowsThePanelAndSendWritesTheBoxes()
{
    PageRig rig;
    QVERIFY(rig.open());
    rig.panel.panel().setMemory(0x0D70, kImage);
    rig.page->btnGetPowerSupplies->click();
    QVERIFY(rig.front.messages.isEmpty());
    const TfrmPowerSupplies::Supply *s = rig.page->supply;
    QVERIFY(s[0].chkOutput[0]->isChecked() && !s[0].chkOutput[1]->isChecked() && s[0].chkOutput[2]->isChecked());
    QCOMPARE(s[0].spnMaxCurrent[0]->value(), 1500);
    QCOMPARE(s[0].spnMaxCurrent[0]->text(), QLocale().toString(1500));  // with the thousands separator
    QCOMPARE(s[0].spnPowerLossInterval->value(), 5);
    QVERIFY(!s[1].chkPowerLoss->isChecked());
    QVERIFY(!s[1].spnPowerLossInterval->isEnabled());
    QCOMPARE(s[3].spnPowerLossInterval->value(), 99);
    QVERIFY(s[0].chkTamper->isChecked() && !s[1].chkTamper->isChecked() && s[3].chkTamper->isChecked());
    QVERIFY(!s[2].spnMaxCurrent[0]->isEnabled());  // supply 3 has no output in use

    // Supply 3 output 2 with 1234 mA (typed, not yet confirmed), supply 1 check off.
    s[2].chkOutput[1]->click();
    s[2].spnMaxCurrent[1]->findChild<QLineEdit *>()->setText(QStringLiteral("1234"));
    s[0].chkPowerLoss->click();
    sim::UnprogramPowerSupplies(rig.sim());
    rig.page->btnSendPowerSupplies->click();
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.panel.panel().memory(0x0D70, 49).toHex().toUpper(),
             QByteArray("00001E63" "05DC00000BB802BC0001" "006400C8012C019001F4"
                        "02BC04D202BC02BC02BC" "00000000000000000A28" "051F0210" "09"));
}

QTEST_MAIN(TestPowerSuppliesPage)
#include "tst_power_supplies_page.moc"
