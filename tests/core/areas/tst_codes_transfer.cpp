// The codes area's Get and Send against the simulated panel over a pseudo-terminal: the rows a
// panel image gives, the exact bytes a Send leaves, and what a block that fails half way does.

#include <QTest>

#include "core/link/connection.h"
#include "core/link/frame.h"
#include "panelsim/sim_panel.h"
#include "core/areas/registry.h"
#include "core/areas/codes.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// One code as the panel holds it and as its row reads. Bit 7 of the level byte and bits 2 to 7 of
// the control byte are noise a Get ignores and a Send writes as 0.
struct CodeCase {
    int number;
    const char *code;
    int level;
    int part;
    bool control1;
    bool control2;
    const char *rights;  // TIME_DATE CHANGE_CODE CHANGE_PART BYPASS_ZONES as decoded
    const char *digits;  // the three digit bytes
    quint8 levelByte;
    quint8 controlByte;
};

const CodeCase kCases[] = {
    {1, "1234", 0, 0, true, true, "1111", "1234FF", 0x00, 0x03},
    {2, "12345", 1, 1, true, false, "0111", "12345F", 0x11, 0x01},
    {3, "987654", 2, 2, false, true, "0011", "987654", 0x22, 0x02},
    {4, "", 3, 1, true, false, "0001", "FFFFFF", 0x31, 0x01},
    {5, "0000", 4, 2, true, true, "0000", "0000FF", 0x42, 0x03},
    {6, "5555", 5, 1, true, false, "0000", "5555FF", 0x51, 0x01},
    {7, "4321", 6, 2, false, true, "0000", "4321FF", 0x62, 0x02},   // duress: no rights from the panel
    {96, "102938", 6, 1, true, false, "0000", "102938", 0xE1, 0xFD},
    {97, "24680", 1, 2, false, true, "0111", "24680F", 0x92, 0xFE},
};
// Every other code: empty, 2nd auxiliary of partition 1.
const CodeCase kOther = {0, "", 3, 1, true, false, "0001", "FFFFFF", 0x31, 0x01};

const CodeCase &caseOf(int number)
{
    for (const CodeCase &c : kCases)
        if (c.number == number)
            return c;
    return kOther;
}

// The image a panel holding the cases sends; `clean` gives the one a Send must write.
QByteArray PanelImage(bool clean)
{
    QByteArray image(kCodesImageSize, '\0');
    for (int n = 1; n <= kCodeCount; ++n) {
        const CodeCase &c = caseOf(n);
        image.replace(3 * (n - 1), 3, QByteArray::fromHex(c.digits));
        image[kCodeLevelOffset + n - 1] = char(clean ? c.levelByte & 0x7F : c.levelByte);
        image[kCodeControlOffset + n - 1] = char(clean ? c.controlByte & 0x03 : c.controlByte);
    }
    image.replace(kQuickArmOffset, 5, QByteArray::fromHex("0712345678"));
    return image;
}

Rows CaseRows()
{
    Rows rows;
    for (int n = 1; n <= kCodeCount; ++n) {
        const CodeCase &c = caseOf(n);
        rows.append({{"CODE_NUMBER", n},
                     {"CODE", QString::fromLatin1(c.code)},
                     {"CODE_LEVEL", CodeLevelTexts().at(c.level)},
                     {"BELONG_PART", c.part},
                     {"CONTROL_PART1", c.control1},
                     {"CONTROL_PART2", c.control2}});
    }
    return rows;
}

const Row kTechnician{{"TECHNICIAN_CODE", "1234"}, {"QUICK_ARM_DIGIT", "7"}, {"DEFAULT_CODE", "5678"}};

// 97 rows a customer might hold before a Get: every value different from the panel's.
TableSet StoredTables()
{
    Rows codes;
    for (int n = 1; n <= kCodeCount; ++n)
        codes.append({{"CODE_NUMBER", n}, {"CODE", "1111"}, {"CODE_LEVEL", CodeLevelTexts().at(5)},
                      {"TIME_DATE", true}, {"CHANGE_CODE", true}, {"CHANGE_PART", true}, {"BYPASS_ZONES", true},
                      {"BELONG_PART", 2}, {"CONTROL_PART1", false}, {"CONTROL_PART2", false}});
    return {{kCodesTable, codes},
            {kTechnicianTable, {Row{{"TECHNICIAN_CODE", "9999"}, {"QUICK_ARM_DIGIT", ""}, {"DEFAULT_CODE", "0000"}}}}};
}

QString RightsText(const Row &row)
{
    QString text;
    for (const char *column : {"TIME_DATE", "CHANGE_CODE", "CHANGE_PART", "BYPASS_ZONES"})
        text += row.value(QLatin1String(column)).toBool() ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

const AreaDescription &codesArea()
{
    return CodesArea();
}

}  // namespace

class TestCodesTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getGivesTheRows();
    void sendLeavesTheExactImage();
    void failedBlocks_data();
    void failedBlocks();
    void droppedFifthBlockStartsTheAreaAgain();
    void everyFaultPosition_data();
    void everyFaultPosition();
    void randomFaults();
    void unsendableCodeSendsNothing();
};

void TestCodesTransfer::getGivesTheRows()
{
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    rig.panel().setArea(kCodesArea, PanelImage(false));
    TableSet tables = StoredTables();
    QVERIFY(codesArea().get(rig.link, tables, QString(), Kestra32Model));

    const Rows codes = tables.value(kCodesTable);
    QCOMPARE(codes.size(), kCodeCount);
    for (int n = 1; n <= kCodeCount; ++n) {
        const CodeCase &c = caseOf(n);
        const Row &row = codes.at(n - 1);
        const QByteArray at = "code " + QByteArray::number(n);
        QVERIFY2(row.value("CODE_NUMBER").toInt() == n, at);
        QVERIFY2(row.value("CODE").toString() == QLatin1String(c.code), at);
        QVERIFY2(row.value("CODE_LEVEL").toString() == CodeLevelTexts().at(c.level), at);
        QVERIFY2(row.value("BELONG_PART").toInt() == c.part, at);
        QVERIFY2(RightsText(row) == QLatin1String(c.rights), at);
        QVERIFY2(row.value("CONTROL_PART1").toBool() == c.control1, at);
        QVERIFY2(row.value("CONTROL_PART2").toBool() == c.control2, at);
    }
    const Row technician = tables.value(kTechnicianTable).value(0);
    QCOMPARE(technician.value("TECHNICIAN_CODE").toString(), QStringLiteral("1234"));
    QCOMPARE(technician.value("QUICK_ARM_DIGIT").toString(), QStringLiteral("7"));
    QCOMPARE(technician.value("DEFAULT_CODE").toString(), QStringLiteral("5678"));

    // 56 04 then six 57, each at its progress, with the area's status text.
    QCOMPARE(PanelRequests(rig.panel()), QStringList({"(56045A52)", "(575757)", "(575757)", "(575757)", "(575757)",
                                                 "(575757)", "(575757)"}));
    for (int percent : {10, 40, 50, 60, 70, 80, 90})
        QVERIFY2(front.progress.contains(percent), qPrintable(QString::number(percent)));
    QVERIFY(front.statusTexts.contains(QStringLiteral("Λήψη κωδικών πίνακα...")));
    QVERIFY(front.messages.isEmpty());
    QCOMPARE(front.progress.last(), 0);
    QVERIFY(!rig.link.OperationInProgress);
}

void TestCodesTransfer::sendLeavesTheExactImage()
{
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    rig.panel().setArea(kCodesArea, QByteArray(kCodesImageSize, char(0xAA)));
    const TableSet tables{{kCodesTable, CaseRows()}, {kTechnicianTable, {kTechnician}}};
    QVERIFY(codesArea().send(rig.link, tables, QString()));
    QCOMPARE(rig.panel().area(kCodesArea).toHex(' '), PanelImage(true).toHex(' '));

    // 58 04 with bytes 0..69, then 59 k with bytes 70k.., k = 1..6.
    const QStringList requests = PanelRequests(rig.panel());
    QCOMPARE(requests.size(), 7);
    QVERIFY(requests[0].startsWith(QLatin1String("(5804")));
    for (int k = 1; k <= 6; ++k)
        QVERIFY2(requests[k].startsWith(QStringLiteral("(59%1").arg(k, 2, 10, QLatin1Char('0'))), qPrintable(requests[k]));
    for (const QString &request : requests)
        QCOMPARE(request.size(), 2 + 2 * (2 + kBlockDataBytes + 2));
    for (int percent : {20, 30, 40, 50, 60, 70, 80})
        QVERIFY(front.progress.contains(percent));
    QVERIFY(front.statusTexts.contains(QStringLiteral("Αποστολή κωδικών πίνακα...")));
    QVERIFY(front.messages.isEmpty());
}

// A block that never gets through: a Get changes no row, a Send stops with the blocks before it
// written; either way the engine's message is shown once, and the finishing steps run.
void TestCodesTransfer::failedBlocks_data()
{
    QTest::addColumn<bool>("send");
    QTest::addColumn<int>("failingBlock");
    QTest::newRow("Get, fourth block") << false << 4;
    QTest::newRow("Send, third block") << true << 3;
}

void TestCodesTransfer::failedBlocks()
{
    QFETCH(bool, send);
    QFETCH(int, failingBlock);
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    const QByteArray before(kCodesImageSize, char(0xAA));
    rig.panel().setArea(kCodesArea, send ? before : PanelImage(false));
    // From that block on nothing reaches the panel, retries and repeat requests included.
    rig.panel().addFault({sim::SimFault::Garble, failingBlock, 0});

    if (send) {
        const TableSet tables{{kCodesTable, CaseRows()}, {kTechnicianTable, {kTechnician}}};
        QVERIFY(!codesArea().send(rig.link, tables, QString()));
        const QByteArray written = PanelImage(true).left(2 * kBlockDataBytes);
        QCOMPARE(rig.panel().area(kCodesArea).toHex(' '), QByteArray(written + before.mid(written.size())).toHex(' '));
    } else {
        TableSet tables = StoredTables();
        const TableSet stored = tables;
        QVERIFY(!codesArea().get(rig.link, tables, QString(), Kestra32Model));
        QCOMPARE(tables, stored);
    }
    // Two attempts of the failing block (the second of a later Get block starts the area again).
    QCOMPARE(rig.panel().counters().requests, failingBlock + 1);
    const QStringList requests = PanelRequests(rig.panel());
    QCOMPARE(requests.last(), send ? requests.at(failingBlock - 1) : QStringLiteral("(56045A52)"));
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages[0].caption, PanelLink::failureCaption());
    QCOMPARE(front.progress.last(), 0);
    QCOMPARE(front.commandStates.first(), qMakePair(false, false));
    QCOMPARE(front.commandStates.last(), qMakePair(true, false));  // still connected
    QVERIFY(!rig.link.OperationInProgress);
}

void TestCodesTransfer::droppedFifthBlockStartsTheAreaAgain()
{
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    rig.panel().setArea(kCodesArea, PanelImage(false));
    rig.panel().addFault({sim::SimFault::Drop, 5, 5});
    TableSet tables = StoredTables();
    QVERIFY(codesArea().get(rig.link, tables, QString(), Kestra32Model));
    // Five blocks, the area from its first request again (blocks 1 to 4 once more), block 5, 6, 7.
    const QStringList requests = PanelRequests(rig.panel());
    QCOMPARE(requests.size(), 12);
    QCOMPARE(requests.at(5), QStringLiteral("(56045A52)"));
    QCOMPARE(requests.count(QStringLiteral("(575757)")), 10);
    QCOMPARE(rig.panel().counters().repeats, 0);
    QVERIFY(front.messages.isEmpty());
    // Every block landed at its own offset: the last code and the technician row are right.
    QCOMPARE(tables.value(kCodesTable).at(kCodeCount - 1).value("CODE").toString(), QStringLiteral("24680"));
    QCOMPARE(tables.value(kCodesTable).at(70 / 3).value("CODE").toString(), QString());
    QCOMPARE(tables.value(kTechnicianTable).value(0).value("DEFAULT_CODE").toString(), QStringLiteral("5678"));
    QCOMPARE(rig.link.ErrorTotal, 1);
}

// One request of the seven lost (garbled on the way: the panel neither acts nor answers) or its
// reply lost (the panel has moved on): both look like a time-out, and both must end with the
// panel's own image, Get and Send alike.
void TestCodesTransfer::everyFaultPosition_data()
{
    QTest::addColumn<bool>("send");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("request");
    for (const bool send : {false, true}) {
        for (const sim::SimFault fault : {sim::SimFault::Garble, sim::SimFault::Drop}) {
            for (int k = 1; k <= 7; ++k)
                QTest::addRow("%s, %s request %d", send ? "Send" : "Get", qPrintable(sim::FaultName(fault)), k)
                    << send << int(fault) << k;
        }
    }
}

void TestCodesTransfer::everyFaultPosition()
{
    QFETCH(bool, send);
    QFETCH(int, fault);
    QFETCH(int, request);
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    rig.panel().setArea(kCodesArea, send ? QByteArray(kCodesImageSize, char(0xAA)) : PanelImage(false));
    rig.panel().addFault({sim::SimFault(fault), request, request});
    if (send) {
        const TableSet tables{{kCodesTable, CaseRows()}, {kTechnicianTable, {kTechnician}}};
        QVERIFY(codesArea().send(rig.link, tables, QString()));
        QCOMPARE(rig.panel().area(kCodesArea).toHex(' '), PanelImage(true).toHex(' '));
    } else {
        TableSet tables = StoredTables();
        QVERIFY(codesArea().get(rig.link, tables, QString(), Kestra32Model));
        TableSet expected = StoredTables();
        QVERIFY(DecodeCodesArea(PanelImage(false), expected[kCodesTable], expected[kTechnicianTable][0]));
        QCOMPARE(tables, expected);
    }
    QCOMPARE(rig.link.ErrorTotal, 1);
    QCOMPARE(rig.panel().counters().repeats, 0);
    QVERIFY(front.messages.isEmpty());
}

// Many runs with faults drawn at random on every request: each Get ends with the panel's image in
// the rows or fails with the message and leaves the rows as they were; each Send ends with the
// exact image in the panel or fails with the message.
void TestCodesTransfer::randomFaults()
{
    constexpr int kSeeds = 40;
    int counts[2][2] = {};  // [send][ok]
    for (const bool send : {false, true}) {
        for (int seed = 1; seed <= kSeeds; ++seed) {
            RecordingFront front;
            PanelRig rig;
            LinkTiming timing = ShortLinkTiming();
            timing.programmingTimeoutMs = 150;
            timing.serialRetryLimit = 4;
            rig.link.setTiming(timing);
            QVERIFY(rig.open());
            sim::SimFaultTiming faultTiming;
            faultTiming.delayMs = 40;
            faultTiming.splitGapMs = 20;
            faultTiming.echoGapMs = 20;
            rig.panel().setFaultTiming(faultTiming);
            sim::SimRandomFaults random;
            random.enabled = true;
            random.seed = quint32(seed);
            random.percent = 25;
            random.faults = {sim::SimFault::Drop,  sim::SimFault::Garble, sim::SimFault::CorruptTrailer,
                             sim::SimFault::Echo,  sim::SimFault::Split,  sim::SimFault::Delay};
            rig.panel().setRandomFaults(random);
            const QByteArray seedText = "seed " + QByteArray::number(seed);
            bool ok;
            if (send) {
                rig.panel().setArea(kCodesArea, QByteArray(kCodesImageSize, char(0xAA)));
                const TableSet tables{{kCodesTable, CaseRows()}, {kTechnicianTable, {kTechnician}}};
                ok = codesArea().send(rig.link, tables, QString());
                if (ok)
                    QVERIFY2(rig.panel().area(kCodesArea) == PanelImage(true), seedText);
            } else {
                rig.panel().setArea(kCodesArea, PanelImage(false));
                TableSet tables = StoredTables();
                ok = codesArea().get(rig.link, tables, QString(), Kestra32Model);
                TableSet expected = StoredTables();
                if (ok)
                    QVERIFY(DecodeCodesArea(PanelImage(false), expected[kCodesTable], expected[kTechnicianTable][0]));
                QVERIFY2(tables == expected, seedText);
            }
            QCOMPARE(front.messages.size(), ok ? 0 : 1);
            if (!ok)
                QVERIFY2(front.messages[0].text == PanelLink::failureText(), seedText);
            ++counts[send][ok];
        }
    }
    qInfo("random faults over %d seeds: Get %d byte-exact, %d failed cleanly; Send %d byte-exact, %d failed cleanly",
          kSeeds, counts[0][1], counts[0][0], counts[1][1], counts[1][0]);
    // The loop must exercise both outcomes of both directions to show anything.
    QVERIFY(counts[0][1] > 0 && counts[1][1] > 0);
}

void TestCodesTransfer::unsendableCodeSendsNothing()
{
    RecordingFront front;
    PanelRig rig;
    QVERIFY(rig.open());
    const TableSet tables{{kCodesTable, CaseRows()},
                          {kTechnicianTable, {Row{{"TECHNICIAN_CODE", "12x4"}, {"DEFAULT_CODE", "0000"}}}}};
    QVERIFY(!codesArea().send(rig.link, tables, QString()));
    QCOMPARE(rig.panel().counters().requests, 0);
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages[0].caption, CodesEncodeErrorCaption());
    QCOMPARE(front.progress.last(), 0);
    QVERIFY(!rig.link.OperationInProgress);
}

QTEST_MAIN(TestCodesTransfer)
#include "tst_codes_transfer.moc"
