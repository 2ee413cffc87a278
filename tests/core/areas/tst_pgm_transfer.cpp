// The outputs area's Get and Send against the simulated panel over a pseudo-terminal, for each
// model: the rows a panel image gives, the exact bytes a Send leaves in the area and the memory,
// and what a request that never gets through does.

#include <QTest>

#include "core/areas/pgm.h"
#include "core/base/text.h"
#include "core/link/exchange.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

constexpr quint8 kArea = 0x05;
constexpr int kMemory = 0x0506;

Row Output(const char *type, const char *output, const char *reason, int number, int interval)
{
    return Row{{"TYPE", u(type)}, {"OUTPUT", QString::fromLatin1(output)}, {"REASON", u(reason)},
               {"REASON_NUMBER", number}, {"INTERVAL", interval}};
}

// Twelve outputs as a Kestra32 holds them. Output 3 stands in the area and in the memory alike;
// outputs 4 and 12 hold numbers the grid's rules would change, which travel back unchanged.
const QByteArray kKestra32Area = QByteArray::fromHex("8B0500" "186107" "A60800");
const QByteArray kKestra32Memory = QByteArray::fromHex("A60800" "250500" "9B0200" "05010A" "A90263" "000000"
                                                       "8A0105" "14021E" "A10001" "0B2100");

Rows Kestra32Rows()
{
    return {
        Output("11. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ - ΖΩΝΕΣ", "+12V", "ΖΩΝΗ", 5, 0),
        Output("24. ΟΤΑΝ ΟΠΛΙΖΕΙ Ή ΑΦΟΠΛΙΖΕΙ ΜΕ ΚΩΔΙΚΟ", "0V", "ΚΩΔΙΚΟΣ", 97, 7),
        Output("38. ΕΞΟΔΟΣ ΘΕΡΜΟΣΤΑΤΗ", "+12V", "ΠΛΗΚΤΡΟΛΟΓΙΟ", 8, 0),
        Output("37. ΕΞΟΔΟΣ DTMF REMOTE", "0V", "", 5, 0),
        Output("27. ΤΡΕΙΣ ΠΑΛΜΟΙ ΣΤΗΝ ΟΠΛΙΣΗ - ΕΝΑΣ ΣΤΗΝ ΑΦΟΠΛΙΣΗ", "+12V", "ΤΜΗΜΑ", 2, 0),
        Output("5. ΟΤΑΝ ΜΑΣ ΑΠΕΙΛΟΥΝ ΝΑ ΑΦΟΠΛΙΣΟΥΜΕ ΤΟ ΣΥΝΑΓΕΡΜΟ", "0V", "ΤΜΗΜΑ", 1, 10),
        Output("41. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ", "+12V", "ΤΜΗΜΑ", 2, 99),
        Output("0. ΕΞΟΔΟΣ ΑΝΕΝΕΡΓΗ", "0V", "ΤΜΗΜΑ", 0, 0),
        Output("10. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ PARTITION 1 Ή 2", "+12V", "ΤΜΗΜΑ", 1, 5),
        Output("20. ΟΤΑΝ ΟΛΟΚΛΗΡΩΘΕΙ Η ΕΠΙΚΟΙΝΩΝΙΑ ΜΕ ΤΟΝ C.S.", "0V", "ΤΜΗΜΑ", 2, 30),
        Output("33. ΓΙΑ ΤΟ RESET ΤΩΝ ΠΥΡΑΝΙΧΝΕΥΤΩΝ (+SENS)", "+12V", "ΤΜΗΜΑ", 0, 1),
        Output("11. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ - ΖΩΝΕΣ", "0V", "ΖΩΝΗ", 33, 0),
    };
}

// Output 3 as a new customer has it (type 0 at 0V, partition 1, time 0): a Kestra16 Send writes
// it with outputs 1 and 2.
const QByteArray kSmallPanelArea = QByteArray::fromHex("990C00" "9A0203" "000100");

AreaContractCase Kestra32Case()
{
    AreaContractCase c;
    c.area = &PgmArea();
    c.panelModel = Kestra32Model;
    c.panel.areas.insert(kArea, kKestra32Area);
    c.panel.memory.insert(kMemory, kKestra32Memory);
    c.expectedRows.insert(QStringLiteral("PGM"), Kestra32Rows());
    c.edit = [](TableSet &rows) {
        Rows &pgm = rows[QStringLiteral("PGM")];
        pgm[2]["OUTPUT"] = QStringLiteral("0V");          // output 3: in the area and the memory
        pgm[11]["TYPE"] = u("0. ΕΞΟΔΟΣ ΑΝΕΝΕΡΓΗ");         // output 12: the last bytes
        pgm[11]["REASON_NUMBER"] = 2;
        pgm[0]["INTERVAL"] = 45;
    };
    c.expectedAfterEdit.areas.insert(kArea, QByteArray::fromHex("8B052D" "186107" "260800"));
    c.expectedAfterEdit.memory.insert(kMemory, QByteArray::fromHex("260800" "250500" "9B0200" "05010A" "A90263"
                                                                   "000000" "8A0105" "14021E" "A10001" "000200"));
    c.failingRequest = 2;  // the memory read after the area
    return c;
}

AreaContractCase SmallPanelCase(int model)
{
    AreaContractCase c;
    c.area = &PgmArea();
    c.panelModel = model;
    c.panel.areas.insert(kArea, kSmallPanelArea);
    c.expectedRows.insert(QStringLiteral("PGM"),
                          {Output("25. ΟΤΑΝ Ο ΠΙΝΑΚΑΣ ΕΙΝΑΙ ΑΦΟΠΛΙΣΜΕΝΟΣ (TC)", "+12V", "ΤΜΗΜΑ", 12, 0),
                           Output("26. ΟΤΑΝ Ο ΠΙΝΑΚΑΣ ΕΙΝΑΙ ΟΠΛΙΣΜΕΝΟΣ (ΠΑΛΜΙΚΟ)", "+12V", "ΤΜΗΜΑ", 2, 3)});
    c.edit = [](TableSet &rows) {
        Rows &pgm = rows[QStringLiteral("PGM")];
        pgm[1]["TYPE"] = u("11. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ - ΖΩΝΕΣ");
        pgm[1]["OUTPUT"] = QStringLiteral("0V");
        pgm[1]["REASON_NUMBER"] = 16;
        pgm[2]["TYPE"] = u("1. ΟΠΛΙΣΗ ΜΕ ΔΙΑΔΙΚΑΣΙΑ ΑΥΤΟΜΑΤΟ HOME");  // hidden on this panel, sent all the same
    };
    c.expectedAfterEdit.areas.insert(kArea, QByteArray::fromHex("990C00" "0B1003" "010100"));
    c.failingRequest = 1;
    return c;
}

}  // namespace

class TestPgmTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void requestsPerModel_data();
    void requestsPerModel();
    void failedMemoryWriteKeepsTheArea();
};

void TestPgmTransfer::contract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    QTest::newRow("Kestra32 / Tamrin: twelve outputs") << Kestra32Case();
    QTest::newRow("Kestra16: two outputs") << SmallPanelCase(Kestra16Model);
    QTest::newRow("Lumen: two outputs") << SmallPanelCase(LumenModel);
}

void TestPgmTransfer::contract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

// What goes over the line for each model; a small panel never touches the memory of outputs 3 to 12.
void TestPgmTransfer::requestsPerModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("getRequests");
    QTest::addColumn<QStringList>("sendHeads");
    QTest::addColumn<QList<int>>("percents");
    QTest::newRow("Kestra32") << int(Kestra32Model) << QStringList{"(56055B53)", "(6605061E8F7B)"}
                              << QStringList{"(5805", "(6705061E"} << QList<int>{50, 90};
    QTest::newRow("Kestra16") << int(Kestra16Model) << QStringList{"(56055B53)"} << QStringList{"(5805"}
                              << QList<int>{50};
    QTest::newRow("Lumen") << int(LumenModel) << QStringList{"(56055B53)"} << QStringList{"(5805"} << QList<int>{50};
}

void TestPgmTransfer::requestsPerModel()
{
    QFETCH(int, model);
    QFETCH(QStringList, getRequests);
    QFETCH(QStringList, sendHeads);
    QFETCH(QList<int>, percents);
    TransferRig t;
    QVERIFY(t.open());
    const QByteArray memory(30, char(0x77));
    t.panel().setArea(kArea, kKestra32Area);
    t.panel().setMemory(kMemory, memory);
    t.runner.panelModel = model;

    QVERIFY(t.runner.get(PgmArea(), t.customer));
    QCOMPARE(PanelRequests(t.panel()), getRequests);
    QVERIFY(t.front.statusTexts.contains(u("Λήψη προγραμματισμού PGMs...")));
    for (int percent : percents)
        QVERIFY2(t.front.progress.contains(percent), qPrintable(QString::number(percent)));

    t.front.statusTexts.clear();
    QVERIFY(t.runner.send(PgmArea(), t.customer));
    const QStringList sent = PanelRequests(t.panel()).mid(int(getRequests.size()));
    QCOMPARE(sent.size(), sendHeads.size());
    for (int i = 0; i < sent.size(); ++i)
        QVERIFY2(sent[i].startsWith(sendHeads[i]), qPrintable(sent[i]));
    // Area block: 58 05 and outputs 1 to 3 (9 bytes); memory block: 67 05 06 1E and 30 bytes.
    QCOMPARE(sent[0].size(), 2 + 2 * (2 + 9 + 2));
    if (model == Kestra32Model)
        QCOMPARE(sent[1].size(), 2 + 2 * (4 + 30 + 2));
    else
        QCOMPARE(t.panel().memory(kMemory, 30), memory);
    QVERIFY(t.front.statusTexts.contains(u("Αποστολή προγραμματισμού PGMs...")));
    QVERIFY(t.front.messages.isEmpty());
}

// The memory block of a Kestra32 Send fails: the area block stays written, the engine's message is
// shown once, and the finishing steps run.
void TestPgmTransfer::failedMemoryWriteKeepsTheArea()
{
    TransferRig t;
    QVERIFY(t.open());
    const QByteArray memory(30, char(0x77));
    t.panel().setArea(kArea, QByteArray(9, char(0x66)));
    t.panel().setMemory(kMemory, memory);
    t.runner.panelModel = Kestra32Model;
    t.panel().addFault({sim::SimFault::Garble, 2, 0});
    QVERIFY(!t.runner.send(PgmArea(), t.customer));
    // A new customer: output 1 type 25 at +12V, output 2 type 33 at +12V, partition 1, time 0.
    QCOMPARE(t.panel().area(kArea).toHex(' '), QByteArray::fromHex("990100" "A10100" "000100").toHex(' '));
    QCOMPARE(t.panel().memory(kMemory, 30), memory);
    QCOMPARE(t.front.messages.size(), 1);
    QCOMPARE(t.front.messages[0].caption, PanelLink::failureCaption());
    QCOMPARE(t.front.progress.last(), 0);
    QVERIFY(!t.link().OperationInProgress);
}

QTEST_MAIN(TestPgmTransfer)
#include "tst_pgm_transfer.moc"
