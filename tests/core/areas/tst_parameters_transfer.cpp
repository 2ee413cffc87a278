// The parameters area's Get and Send against the simulated panel over a pseudo-terminal: the
// rows a panel image gives per model, the exact bytes a Send leaves, the auto daylight byte only
// where the panel's firmware has it, the option byte written back with bit 1 set (read first when
// this connection has not read it), and the factory restore command.

#include <QTest>

#include "core/areas/parameters.h"
#include "core/areas/registry.h"
#include "core/link/connection.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Requests as they travel (payload, sum, exclusive-or).
const QString kReadParameters = QStringLiteral("(56015757)");
const QString kReadBells = QStringLiteral("(560B615D)");
const QString kReadDaylight = QStringLiteral("(66000901706E)");
const QString kReadOptionByte = QStringLiteral("(6607CB0139AB)");

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Bytes 0 to 10 of an image, then the 16 message bytes.
QByteArray ParametersImage(const char *head, const QByteArray &message)
{
    return Hex(head) + message.leftJustified(16, ' ');
}

// A panel of the model with a rich image and a customer whose row differs from it everywhere
// (the defaults of a new customer).
AreaContractCase Kestra32Case()
{
    AreaContractCase c;
    c.area = &ParametersArea();
    c.panelModel = Kestra32Model;
    c.firmwareVersion = 0x22;  // 2.2: the first Kestra32 firmware with the daylight byte
    // Siren + dialler, intermittent, force arm, auto home; deactivate after 7; tone, buzzer, no
    // wait for dial tone; mains delay 15, line delay 99; message ΓΡΑΦΕΙΟ 2 (Γ and Φ as the
    // display's own codes, the others as their Latin look-alikes).
    c.panel.areas = {{0x01, ParametersImage("7A07050F63000000000000", Hex("0050410645494F") + " 2")},
                     {0x0B, Hex("02")}};
    c.panel.memory = {{0x0009, Hex("01")}, {0x07CB, Hex("8A")}};
    c.expectedRows = {{"Parameters",
                       {Row{{"DEVICE_TYPE", "ΣΕΙΡΗΝΑ + ΤΗΛΕΦΩΝΗΤΗΣ"},
                            {"ALARM_TYPE", "ΔΙΑΚΟΠΤΟΜΕΝΟΣ"},
                            {"ARM_OPEN_ZONES_ACTION", "FORCE ARM"},
                            {"AUTO_HOME", true},
                            {"ZONE_DEACTIVATE_NUMBER", 7},
                            {"DIAL_MODE", "ΤΟΝΙΚΟΣ"},
                            {"LINE_ALARM_TYPE", "ΒΟΜΒΗΤΗΣ"},
                            {"WAIT_DIAL_TONE", false},
                            {"MAINS_CHECK", true},
                            {"MAINS_FAULT_DELAY", 15},
                            {"LINE_CHECK", true},
                            {"LINE_FAULT_DELAY", 99},
                            {"DISPLAY_MESSAGE", "ΓΡΑΦΕΙΟ 2       "},
                            {"BELL_PART1", false},
                            {"BELL_PART2", true},
                            {"AUTO_DAYLIGHT", true}}}}};
    c.edit = [](TableSet &rows) {
        Row &row = rows["Parameters"][0];
        row.insert("MAINS_CHECK", false);
        row.insert("BELL_PART1", true);
        row.insert("AUTO_DAYLIGHT", false);
        row.insert("DISPLAY_MESSAGE", "ΨΩΛ");
    };
    c.expectedAfterEdit.areas = {{0x01, ParametersImage("7A07050063000000000000", Hex("070203"))},
                                 {0x0B, Hex("03")}};
    // The option byte keeps the panel's other bits.
    c.expectedAfterEdit.memory = {{0x0009, Hex("00")}, {0x07CB, Hex("8A")}};
    c.failingRequest = 4;  // the option byte: the last step of the Get
    return c;
}

AreaContractCase Kestra16Case()
{
    AreaContractCase c;
    c.area = &ParametersArea();
    c.panelModel = Kestra16Model;
    c.firmwareVersion = 0x70;  // 7.0: the first Kestra16 firmware with the daylight byte
    // Siren + encoder, continuous, arm with audible bypass; pulse, buzzer, wait; no mains check,
    // line delay 5; message HELLO.
    c.panel.areas = {{0x01, ParametersImage("2100000005000000000000", "HELLO")}, {0x0B, Hex("01")}};
    c.panel.memory = {{0x0009, Hex("00")}, {0x07CB, Hex("02")}};
    c.expectedRows = {{"Parameters",
                       {Row{{"DEVICE_TYPE", "ΣΕΙΡΗΝΑ + ΚΩΔΙΚΟΠΟΙΗΤΗΣ"},
                            {"ALARM_TYPE", "ΣΥΝΕΧΗΣ"},
                            {"ARM_OPEN_ZONES_ACTION", "ΟΠΛΙΣΗ - BYPASS ΗΧΗΡΟ"},
                            {"AUTO_HOME", false},
                            {"ZONE_DEACTIVATE_NUMBER", 0},
                            {"DIAL_MODE", "ΠΑΛΜΙΚΟΣ"},
                            {"LINE_ALARM_TYPE", "ΒΟΜΒΗΤΗΣ"},
                            {"WAIT_DIAL_TONE", true},
                            {"MAINS_CHECK", false},
                            {"MAINS_FAULT_DELAY", 30},  // the new customer's delay, kept
                            {"LINE_CHECK", true},
                            {"LINE_FAULT_DELAY", 5},
                            {"DISPLAY_MESSAGE", "ΗΕLLΟ           "},  // H, E and O come back Greek
                            {"BELL_PART1", true},
                            {"BELL_PART2", false},
                            {"AUTO_DAYLIGHT", false}}}}};
    c.edit = [](TableSet &rows) {
        Row &row = rows["Parameters"][0];
        row.insert("MAINS_CHECK", true);  // the kept delay of 30 minutes goes out
        row.insert("AUTO_DAYLIGHT", true);
    };
    c.expectedAfterEdit.areas = {{0x01, ParametersImage("2100001E05000000000000", "HELLO")}};
    c.expectedAfterEdit.memory = {{0x0009, Hex("01")}, {0x07CB, Hex("02")}};
    return c;
}

AreaContractCase LumenCase()
{
    AreaContractCase c;
    c.area = &ParametersArea();
    c.panelModel = LumenModel;
    c.firmwareVersion = 0x10;  // every Lumen has the daylight byte
    // Siren + dialler + encoder, intermittent, silent bypass; deactivate after 9; tone, buzzer +
    // siren, wait; mains delay 99, no line check; message LUMEN 2.
    c.panel.areas = {{0x01, ParametersImage("1B09036300000000000000", "LUMEN 2")}, {0x0B, Hex("03")}};
    c.panel.memory = {{0x0009, Hex("01")}, {0x07CB, Hex("FF")}};
    c.expectedRows = {{"Parameters",
                       {Row{{"DEVICE_TYPE", "ΣΕΙΡΗΝΑ + ΤΗΛΕΦΩΝΗΤΗΣ + ΚΩΔΙΚΟΠΟΙΗΤΗΣ"},
                            {"ALARM_TYPE", "ΔΙΑΚΟΠΤΟΜΕΝΟΣ"},
                            {"ARM_OPEN_ZONES_ACTION", "ΟΠΛΙΣΗ - BYPASS ΣΙΩΠΗΡΟ"},
                            {"ZONE_DEACTIVATE_NUMBER", 9},
                            {"DIAL_MODE", "ΤΟΝΙΚΟΣ"},
                            {"LINE_ALARM_TYPE", "ΒΟΜΒΗΤΗΣ + ΣΕΙΡΗΝΑ"},
                            {"WAIT_DIAL_TONE", true},
                            {"MAINS_CHECK", true},
                            {"MAINS_FAULT_DELAY", 99},
                            {"LINE_CHECK", false},
                            {"LINE_FAULT_DELAY", 5},
                            {"DISPLAY_MESSAGE", "LUΜΕΝ 2         "},
                            {"BELL_PART1", true},
                            {"BELL_PART2", true},
                            {"AUTO_DAYLIGHT", true}}}}};
    c.edit = [](TableSet &rows) {
        Row &row = rows["Parameters"][0];
        row.insert("WAIT_DIAL_TONE", false);
        row.insert("BELL_PART2", false);
    };
    c.expectedAfterEdit.areas = {{0x01, ParametersImage("1B09076300000000000000", "LUMEN 2")}, {0x0B, Hex("01")}};
    c.expectedAfterEdit.memory = {{0x07CB, Hex("FF")}};
    return c;
}

// Below its cut-off a Kestra16 has no daylight byte: the contract's images leave 0x0009 out.
AreaContractCase OldKestra16Case()
{
    AreaContractCase c = Kestra16Case();
    c.firmwareVersion = 0x69;  // 6.9
    c.panel.memory.remove(0x0009);
    c.expectedRows["Parameters"][0].insert("AUTO_DAYLIGHT", true);  // the new customer's value, kept
    c.expectedAfterEdit.memory.remove(0x0009);
    return c;
}

struct Rig {
    RecordingFront front;
    PanelRig panelRig;
    PanelLink &link = panelRig.link;

    sim::SimPanel &panel() { return panelRig.panel(); }
    // The requests from the n-th on.
    QStringList requests(int from = 0) const { return PanelRequests(panelRig.sim.panel).mid(from); }
};

Row NewCustomerRow()
{
    return Row{{"DEVICE_TYPE", "ΣΕΙΡΗΝΑ"}, {"ALARM_TYPE", "ΣΥΝΕΧΗΣ"}, {"ARM_OPEN_ZONES_ACTION", "ΟΠΛΙΣΗ - ΣΥΝΑΓΕΡΜΟΣ"},
               {"ZONE_DEACTIVATE_NUMBER", 0}, {"DIAL_MODE", "ΤΟΝΙΚΟΣ"}, {"WAIT_DIAL_TONE", true},
               {"LINE_CHECK", false}, {"LINE_FAULT_DELAY", 5}, {"LINE_ALARM_TYPE", "ΒΟΜΒΗΤΗΣ"},
               {"MAINS_CHECK", false}, {"MAINS_FAULT_DELAY", 30}, {"DISPLAY_MESSAGE", "AB"},
               {"BELL_PART1", true}, {"BELL_PART2", false}, {"AUTO_DAYLIGHT", true}, {"AUTO_HOME", false}};
}

}  // namespace

class TestParametersTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void stepsAndDaylightCutOff_data();
    void stepsAndDaylightCutOff();
    void optionByteReadOncePerConnection();
    void failedOptionByteReadWritesNothing();
    void factoryRestore_data();
    void factoryRestore();
};

void TestParametersTransfer::contract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    QTest::newRow("Kestra32 2.2") << Kestra32Case();
    QTest::newRow("Kestra16 7.0") << Kestra16Case();
    QTest::newRow("Lumen") << LumenCase();
    QTest::newRow("Kestra16 6.9") << OldKestra16Case();
}

void TestParametersTransfer::contract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

// The requests of a Get and of the Send that follows it, with the daylight byte only from the
// firmware that has it.
void TestParametersTransfer::stepsAndDaylightCutOff_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("daylight");
    QTest::newRow("Kestra16 6.9") << int(Kestra16Model) << 0x69 << false;
    QTest::newRow("Kestra16 7.0") << int(Kestra16Model) << 0x70 << true;
    QTest::newRow("Kestra32 2.1") << int(Kestra32Model) << 0x21 << false;
    QTest::newRow("Kestra32 2.2") << int(Kestra32Model) << 0x22 << true;
    QTest::newRow("Lumen 1.0") << int(LumenModel) << 0x10 << true;
}

void TestParametersTransfer::stepsAndDaylightCutOff()
{
    QFETCH(int, model);
    QFETCH(int, firmware);
    QFETCH(bool, daylight);
    Rig rig;
    QVERIFY(rig.panelRig.open());
    rig.link.panel.identified(model, quint8(firmware));
    rig.panel().setMemory(0x0009, Hex("00"));
    rig.panel().setMemory(0x07CB, Hex("81"));

    Row row = NewCustomerRow();
    QVERIFY(GetParametersArea(rig.link, row));
    QCOMPARE(row.value("AUTO_DAYLIGHT").toBool(), !daylight);  // read as 0 only where it travels
    QStringList get{kReadParameters, kReadBells};
    if (daylight)
        get << kReadDaylight;
    get << kReadOptionByte;
    QCOMPARE(rig.requests(), get);
    QCOMPARE(rig.link.panel.StoredOptionByte, quint8(0x81));
    for (int percent : {40, 60, 90})
        QVERIFY(rig.front.progress.contains(percent));
    QCOMPARE(rig.front.progress.contains(70), daylight);
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Λήψη προγραμματισμού παραμέτρων...")));
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Λήψη προγραμματισμού κουδουνιών τμημάτων...")));

    const int got = int(rig.requests().size());
    row.insert("AUTO_DAYLIGHT", true);
    QVERIFY(SendParametersArea(rig.link, row));
    const QStringList sent = rig.requests(got);
    QCOMPARE(sent.size(), daylight ? 4 : 3);
    QVERIFY(sent[0].startsWith(QLatin1String("(5801")));
    QCOMPARE(sent[0].size(), 2 + 2 * 31);  // 27 bytes with header and trailer
    QVERIFY(sent[1].startsWith(QLatin1String("(580B00")));  // no bell, as the Get found
    if (daylight)
        QVERIFY(sent[2].startsWith(QLatin1String("(6700090101")));
    QCOMPARE(sent.last(), QStringLiteral("(6707CB0183BD29)"));  // 0x81 with bit 1 set
    QCOMPARE(rig.panel().memory(0x0009, 1), Hex(daylight ? "01" : "00"));
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Αποστολή προγραμματισμού παραμέτρων...")));
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Αποστολή προγραμματισμού κουδουνιών τμημάτων...")));
    QVERIFY(rig.front.messages.isEmpty());
}

// A Send in a connection that has not read the option byte reads it first, so that the panel's
// other option bits survive; a second Send in the same connection does not read it again, a new
// connection does.
void TestParametersTransfer::optionByteReadOncePerConnection()
{
    Rig rig;
    QVERIFY(rig.panelRig.open());
    rig.link.panel.identified(Kestra32Model, 0x21);
    rig.panel().setMemory(0x07CB, Hex("81"));
    const Row row = NewCustomerRow();

    QVERIFY(SendParametersArea(rig.link, row));
    QCOMPARE(rig.requests().first(), kReadOptionByte);
    QCOMPARE(rig.requests().size(), 4);
    QCOMPARE(rig.panel().memory(0x07CB, 1), Hex("83"));

    int before = int(rig.requests().size());
    rig.panel().setMemory(0x07CB, Hex("00"));  // changed behind the program's back: not read again
    QVERIFY(SendParametersArea(rig.link, row));
    QCOMPARE(rig.requests(before).size(), 3);
    QCOMPARE(rig.panel().memory(0x07CB, 1), Hex("83"));

    before = int(rig.requests().size());
    rig.panel().setMemory(0x07CB, Hex("00"));
    rig.link.panel.identified(Kestra32Model, 0x21);  // the next connection
    QVERIFY(SendParametersArea(rig.link, row));
    QCOMPARE(rig.requests(before).first(), kReadOptionByte);
    QCOMPARE(rig.requests(before).last(), QStringLiteral("(6707CB01023CA8)"));  // a panel byte of 0: 0x02
    QCOMPARE(rig.panel().memory(0x07CB, 1), Hex("02"));
}

void TestParametersTransfer::failedOptionByteReadWritesNothing()
{
    Rig rig;
    QVERIFY(rig.panelRig.open());
    const QByteArray before = rig.panel().area(0x01);
    rig.panel().addFault({sim::SimFault::Garble, 1, 0});
    QVERIFY(!SendParametersArea(rig.link, NewCustomerRow()));
    QCOMPARE(rig.panel().area(0x01), before);
    for (const QString &request : rig.requests())
        QCOMPARE(request, kReadOptionByte);  // its attempts, and nothing written
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, PanelLink::failureCaption());
    QVERIFY(!rig.link.OperationInProgress);
}

void TestParametersTransfer::factoryRestore_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("OK") << int(Answer::Ok) << true;
    QTest::newRow("Cancel") << int(Answer::Cancel) << false;
}

void TestParametersTransfer::factoryRestore()
{
    QFETCH(int, answer);
    QFETCH(bool, sent);
    Rig rig;
    QVERIFY(rig.panelRig.open());
    rig.front.answers = {Answer(answer)};
    QCOMPARE(RestoreFactorySettings(rig.link), sent);
    QCOMPARE(rig.front.questions,
             QStringList{QStringLiteral("Επιβεβαίωση επαναφοράς|Είστε βέβαιοι ότι θέλετε να επαναφέρετε τις αρχικές ρυθμίσεις;")});
    QCOMPARE(rig.requests(), sent ? QStringList{QStringLiteral("(646464)")} : QStringList{});
    QCOMPARE(rig.panel().counters().factoryRestores, sent ? 1 : 0);
    QCOMPARE(rig.front.statusTexts.contains(QStringLiteral("Αποστολή προγραμματισμού αρχικών ρυθμίσεων...")), sent);
    QVERIFY(!rig.link.OperationInProgress);
}

QTEST_GUILESS_MAIN(TestParametersTransfer)
#include "tst_parameters_transfer.moc"
