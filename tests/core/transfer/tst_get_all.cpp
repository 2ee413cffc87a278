// Get all and Send all: the order, the conditions (rights, model, zone groups), the progress bar,
// the cancel after every transfer and the ending, with scripted areas; and against the simulated
// panel over a pseudo-terminal, a Send all read back byte for byte.

#include <QTest>

#include "core/areas/codes.h"
#include "core/areas/registry.h"
#include "core/areas/zones.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/programming/station_key.h"
#include "core/transfer/get_all.h"
#include "core/transfer/transfer_runner.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"
#include "support/database_fixture.h"
#include "support/link_timing.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Scripted areas under the registry's names: one piece, or the parts the real ones have.
struct ScriptedAreas {
    // Owns the scripted descriptions. The sequence is handed pointers into this list, so a
    // ScriptedAreas must outlive the run, and its list must stay unchanged after construction.
    QList<AreaDescription> list;
    // Holds one pointer per entry of list, in the same order, which is the order of AllSteps().
    QList<const AreaDescription *> pointers;

    // leftOut names steps that get no area. The sequence then skips them as unregistered, so
    // leaving out pgm and wireless drops their calls along with their 42 and 70 marks.
    explicit ScriptedAreas(const QStringList &leftOut = {})
    {
        for (const AllStep &step : AllSteps()) {
            const QString name = QLatin1String(step.area);
            if (leftOut.contains(name))
                continue;
            AreaDescription a;
            a.name = name;
            // Both zone areas get three groups, but ZoneGroupsFor chooses among them per model.
            // The test data shows panel and expansion for Kestra32, panel for Kestra16, lumen for
            // Lumen, and none for an unknown model.
            if (name == QLatin1String("zones") || name == QLatin1String("zone-descriptions")) {
                a.parts = {QStringLiteral("panel"), QStringLiteral("expansion"), QStringLiteral("lumen")};
                a.partsFor = &ZoneGroupsFor;
            } else if (name == QLatin1String("sms")) {
                // Two SMS parts let a cancel during sms/1 stop the run before sms/2.
                a.parts = {QStringLiteral("1"), QStringLiteral("2")};
            } else if (name == QLatin1String("tcp-module")) {
                // Only these two models have the module, so Lumen and an unknown model leave it
                // out, along with its 84 mark.
                a.models = {Kestra16Model, Kestra32Model};
            }
            list.append(a);
        }
        // The pointers are taken only once list is complete, because appending to a QList can move
        // its elements and would leave earlier pointers invalid.
        for (const AreaDescription &a : list)
            pointers.append(&a);
    }
};

// Drives an AllSequence without a panel. The transfer callback records each call as area or
// area/part and simulates a cancel, a failure or communication errors at chosen calls. Meanwhile,
// progress records every percentage the bar receives.
struct ScriptedRun {
    PanelLink link;
    ScriptedAreas areas;
    // Declared after link and areas because members are built in declaration order and the
    // sequence is constructed with the link.
    AllSequence sequence{link};
    QStringList calls;
    QList<int> bar;
    QString cancelAt;   // the transfer during which the user cancels
    QString failAt;     // a transfer that fails (its message shown, no cancel)
    bool failWithErrors = false;  // the failing transfer met communication errors

    explicit ScriptedRun(const QStringList &leftOut = {}) : areas(leftOut)
    {
        // The installation has its transport key: the module's step is sent.
        InstallStationKeySettings({QString::fromLatin1(kTestTransportKey), QString::fromLatin1(kTestTransportIv)});
        link.setTiming(ShortLinkTiming());
        // A link that is not connected ends the run the way a cancel does, so the scripted link
        // must start connected.
        link.LinkConnected = true;
        sequence.areas = areas.pointers;
        sequence.progress = [this](int percent) { bar.append(percent); };
        sequence.transfer = [this](const AreaDescription &area, const QString &part) {
            // An area without parts records just its name, so calls read like "codes" or
            // "zones/panel".
            const QString what = part.isEmpty() ? area.name : area.name + QLatin1Char('/') + part;
            calls.append(what);
            // The cancel is requested during the transfer, so a transfer that returns true still
            // counts as done, and the sequence stops before the next call.
            if (what == cancelAt)
                link.CancelRequested = true;
            // Raising ErrorTotal during the failing transfer makes the summary give the
            // communication-errors reason in place of the generic one.
            if (what == failAt && failWithErrors)
                link.ErrorTotal += 3;
            // Every call except failAt succeeds.
            return what != failAt;
        };
    }
};

// Every call of a Kestra32 run, 16 in step order. Zone data for both groups comes before the
// descriptions of both groups, and each SMS partition is a call of its own.
const QStringList kKestra32Calls = {
    "parameters",     "times",           "zones/panel", "zones/expansion", "zone-descriptions/panel",
    "zone-descriptions/expansion",       "codes",       "pgm",             "phones",
    "encoder",        "access",          "wireless",    "power-supplies",  "tcp-module",
    "sms/1",          "sms/2"};
// The sequence's transfers through the rig's runner, as the command line runs them.
void runThrough(AllSequence &sequence, TransferRig &t, AllDirection direction)
{
    // direction picks the runner method. The same sequence can thus be switched from Get to Send
    // between runs, as sendAllReadsBackAsSent does.
    sequence.transfer = [&t, direction](const AreaDescription &area, const QString &part) {
        return direction == AllDirection::Get ? t.runner.get(area, t.customer, part)
                                              : t.runner.send(area, t.customer, part);
    };
}

VerifyOutcome readBack(AllSequence &sequence, TransferRig &t)
{
    // The outcome collects the byte differences found for each area and part, each naming the area
    // and its place.
    return sequence.verify(
        [&t](const AreaDescription &area, const QString &part) { return t.runner.readBack(area, t.customer, part); });
}

// The bar's marks for a full run. Step k of 13 reports 7*k as it starts, and a step with several
// parts reports only once. The run ends with 100, then 0 to reset the status bar. Steps left out
// by right, model or registration report nothing, so their marks go missing rather than being
// renumbered.
const QList<int> kEveryStep = {7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 100, 0};

}  // namespace

class TestGetAll : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sequence_data();
    void sequence();
    void cancelStopsAfterTheTransferInProgress_data();
    void cancelStopsAfterTheTransferInProgress();
    void failedTransferGoesOn();
    void everyRegisteredAreaIsAStep();
    void summarySaysWhatTheRunDid_data();
    void summarySaysWhatTheRunDid();
    void cancelledTransferIsWhereItStopped();
    void anotherCustomersConnectionIsRefused();
    void sendAllReadsBackAsSent();
    void repeatedBlockIsNamedByAreaAndByte();
};

void TestGetAll::sequence_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("withoutRights");
    QTest::addColumn<QStringList>("only");
    QTest::addColumn<QStringList>("leftOut");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QList<int>>("bar");

    const int get = int(AllDirection::Get);
    const int send = int(AllDirection::Send);
    QTest::newRow("Kestra32: zone data on both groups, then descriptions")
        << get << int(Kestra32Model) << QStringList() << QStringList() << QStringList() << kKestra32Calls << kEveryStep;
    QTest::newRow("Send all runs the same steps") << send << int(Kestra32Model) << QStringList() << QStringList()
                                                  << QStringList() << kKestra32Calls << kEveryStep;
    QTest::newRow("Lumen: the Lumen zone group, no TCP/IP module")
        << get << int(LumenModel) << QStringList() << QStringList() << QStringList()
        << QStringList{"parameters", "times", "zones/lumen", "zone-descriptions/lumen", "codes", "pgm", "phones",
                       "encoder", "access", "wireless", "power-supplies", "sms/1", "sms/2"}
        << QList<int>{7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 91, 100, 0};
    QTest::newRow("Kestra16: the panel's zones only")
        << get << int(Kestra16Model) << QStringList() << QStringList() << QStringList()
        << QStringList{"parameters", "times", "zones/panel", "zone-descriptions/panel", "codes", "pgm", "phones",
                       "encoder", "access", "wireless", "power-supplies", "tcp-module", "sms/1", "sms/2"}
        << kEveryStep;
    // 7 matches none of the known models, so ZoneGroupsFor gives no groups and no zone calls run.
    // The zone steps still report their marks, while the module step is left out along with its
    // 84.
    QTest::newRow("an unknown model: no zones, the bar still passes 21 and 28")
        << get << 7 << QStringList() << QStringList() << QStringList()
        << QStringList{"parameters", "times", "codes", "pgm", "phones", "encoder", "access", "wireless",
                       "power-supplies", "sms/1", "sms/2"}
        << QList<int>{7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 91, 100, 0};
    // Without the ZONES right, both zone steps are left out, so neither 21 nor 28 appears.
    QTest::newRow("no ZONES right: from 14 % straight to 35 %")
        << get << int(Kestra32Model) << QStringList{"ZONES"} << QStringList() << QStringList()
        << QStringList{"parameters", "times", "codes", "pgm", "phones", "encoder", "access", "wireless",
                       "power-supplies", "tcp-module", "sms/1", "sms/2"}
        << QList<int>{7, 14, 35, 42, 49, 56, 63, 70, 77, 84, 91, 100, 0};
    // These two rights leave out access and both SMS partitions, and with them the 63 and 91
    // marks.
    QTest::newRow("no DOWNLOAD and no EVENTSPHONES right")
        << get << int(Kestra32Model) << QStringList{"DOWNLOAD", "EVENTSPHONES"} << QStringList() << QStringList()
        << QStringList{"parameters", "times", "zones/panel", "zones/expansion", "zone-descriptions/panel",
                       "zone-descriptions/expansion", "codes", "pgm", "phones", "encoder", "wireless",
                       "power-supplies", "tcp-module"}
        << QList<int>{7, 14, 21, 28, 35, 42, 49, 56, 70, 77, 84, 100, 0};
    // The calls follow the order of the steps, not the order of only. Each chosen step reports its
    // usual mark, 35 and 63, before the 100 and 0.
    QTest::newRow("chosen areas, in the order of the steps")
        << send << int(Kestra32Model) << QStringList() << QStringList{"access", "codes"} << QStringList()
        << QStringList{"codes", "access"} << QList<int>{35, 63, 100, 0};
    QTest::newRow("an area not registered yet is skipped")
        << get << int(Kestra32Model) << QStringList() << QStringList() << QStringList{"pgm", "wireless"}
        << QStringList{"parameters", "times", "zones/panel", "zones/expansion", "zone-descriptions/panel",
                       "zone-descriptions/expansion", "codes", "phones", "encoder", "access", "power-supplies",
                       "tcp-module", "sms/1", "sms/2"}
        << QList<int>{7, 14, 21, 28, 35, 49, 56, 63, 77, 84, 91, 100, 0};
}

void TestGetAll::sequence()
{
    QFETCH(int, direction);
    QFETCH(int, model);
    QFETCH(QStringList, withoutRights);
    QFETCH(QStringList, only);
    QFETCH(QStringList, leftOut);
    QFETCH(QStringList, calls);
    QFETCH(QList<int>, bar);

    ScriptedRun r(leftOut);
    // A cancel of an operation before this one does not stop the sequence.
    r.link.CancelRequested = true;
    AllRequest request;
    request.direction = AllDirection(direction);
    request.panelModel = model;
    // Any right not named in withoutRights is granted.
    request.granted = [&withoutRights](const QString &right) { return !withoutRights.contains(right); };
    request.only = only;
    const AllOutcome outcome = r.sequence.run(request);
    QCOMPARE(r.calls, calls);
    QCOMPARE(r.bar, bar);
    // Every call succeeded, so done lists exactly the calls, in order.
    QCOMPARE(outcome.done, calls);
    QVERIFY(outcome.ok());
}

void TestGetAll::cancelStopsAfterTheTransferInProgress_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QList<int>>("bar");
    // Cancelling during phones still counts phones as done, but nothing after it runs, and the bar
    // goes from 49 straight to 100 and back to 0.
    QTest::newRow("during the phones step")
        << int(AllDirection::Get) << QStringLiteral("phones")
        << QStringList{"parameters", "times", "zones/panel", "zones/expansion", "zone-descriptions/panel",
                       "zone-descriptions/expansion", "codes", "pgm", "phones"}
        << QList<int>{7, 14, 21, 28, 35, 42, 49, 100, 0};
    // A cancel during zones/panel stops before zones/expansion of the same step, so the bar stops
    // at 21 before 100.
    QTest::newRow("between the two zone groups") << int(AllDirection::Send) << QStringLiteral("zones/panel")
                                                 << QStringList{"parameters", "times", "zones/panel"}
                                                 << QList<int>{7, 14, 21, 100, 0};
    // Only sms/2 is left undone. The bar is still the full one, because the SMS step reported 91
    // before its first partition.
    QTest::newRow("between the two SMS partitions")
        << int(AllDirection::Get) << QStringLiteral("sms/1") << (kKestra32Calls.mid(0, kKestra32Calls.size() - 1))
        << kEveryStep;
}

void TestGetAll::cancelStopsAfterTheTransferInProgress()
{
    QFETCH(int, direction);
    QFETCH(QString, cancelAt);
    QFETCH(QStringList, calls);
    QFETCH(QList<int>, bar);
    ScriptedRun r;
    r.cancelAt = cancelAt;
    AllRequest request;
    request.direction = AllDirection(direction);
    const AllOutcome outcome = r.sequence.run(request);
    QCOMPARE(r.calls, calls);
    QCOMPARE(r.bar, bar);
    QVERIFY(outcome.cancelled);
}

void TestGetAll::failedTransferGoesOn()
{
    ScriptedRun r;
    r.failAt = QStringLiteral("codes");
    const AllOutcome outcome = r.sequence.run(AllRequest{});
    QCOMPARE(r.calls, kKestra32Calls);
    // The failure at codes stops nothing: all 16 calls run, codes alone is failed, and the run is
    // neither cancelled nor ok.
    QCOMPARE(outcome.failed, QStringList{"codes"});
    QVERIFY(!outcome.cancelled);
    QVERIFY(!outcome.ok());

    // A link that went away ends the sequence as a cancel does.
    ScriptedRun dropped;
    // This callback disconnects the link when times runs, so the sequence must stop right after
    // times and report the run as cancelled.
    dropped.sequence.transfer = [&dropped](const AreaDescription &area, const QString &) {
        dropped.calls.append(area.name);
        dropped.link.LinkConnected = area.name != QLatin1String("times");
        return true;
    };
    QVERIFY(dropped.sequence.run(AllRequest{}).cancelled);
    QCOMPARE(dropped.calls, (QStringList{"parameters", "times"}));
}

void TestGetAll::everyRegisteredAreaIsAStep()
{
    // Each registered area must have a step, or no Get all or Send all would ever include it.
    for (const AreaDescription *area : Areas())
        QVERIFY2(FindAllStep(area->name), qPrintable(area->name));
}

// How a run ends, as the person reads it: the heading, the transfers done, failed with the reason,
// left out with the reason, and where a cancelled run stopped.
void TestGetAll::summarySaysWhatTheRunDid_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("withoutRights");
    QTest::addColumn<bool>("transportKey");
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("failWithErrors");
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<bool>("incomplete");
    QTest::addColumn<QStringList>("lines");

    const int get = int(AllDirection::Get);
    const int send = int(AllDirection::Send);
    const QString everything = QStringLiteral(
        "parameters, times, zones/panel, zones/expansion, zone-descriptions/panel, zone-descriptions/expansion, codes, "
        "pgm, phones, encoder, access, wireless, power-supplies, tcp-module, sms/1, sms/2");
    // With everything done, the summary is just the heading and one line naming all 16 calls.
    QTest::newRow("everything done") << get << int(Kestra32Model) << QStringList() << true << QString() << false
                                     << QString() << false
                                     << QStringList{"Η λήψη όλων ολοκληρώθηκε επιτυχώς.", "Ολοκληρώθηκαν (16): " + everything};
    // The failing transfer raised ErrorTotal, so its reason line speaks of repeated communication
    // errors, and the run counts as incomplete.
    QTest::newRow("a transfer that met communication errors")
        << send << int(Kestra32Model) << QStringList() << true << QStringLiteral("codes") << true << QString() << true
        << QStringList{"Η αποστολή όλων ολοκληρώθηκε με προβλήματα.",
                       "Ολοκληρώθηκαν (15): " + QString(everything).remove(QStringLiteral("codes, ")), "Απέτυχαν (1):",
                       "  • codes: Πολλαπλά λάθη επικοινωνίας με τον πίνακα."};
    // A failure without communication errors gets the generic reason, which points to the message
    // already shown.
    QTest::newRow("a transfer refused for a reason of its own")
        << get << int(Kestra32Model) << QStringList() << true << QStringLiteral("sms/2") << false << QString() << true
        << QStringList{"Η λήψη όλων ολοκληρώθηκε με προβλήματα.",
                       "Ολοκληρώθηκαν (15): " + QString(everything).remove(QStringLiteral(", sms/2")), "Απέτυχαν (1):",
                       "  • sms/2: δεν ολοκληρώθηκε (η αιτία εμφανίστηκε σε μήνυμα)"};
    // Steps left out by right or by model are listed with their reasons but keep the run complete.
    QTest::newRow("left out by right and model: complete")
        << get << int(LumenModel) << QStringList{"PGM", "TIMES"} << true << QString() << false << QString() << false
        << QStringList{"Η λήψη όλων ολοκληρώθηκε επιτυχώς.",
                       "Ολοκληρώθηκαν (11): parameters, zones/lumen, zone-descriptions/lumen, codes, phones, encoder, "
                       "access, wireless, power-supplies, sms/1, sms/2",
                       "Παραλείφθηκαν (3):", "  • times: ο χρήστης δεν έχει δικαίωμα στη σελίδα",
                       "  • pgm: ο χρήστης δεν έχει δικαίωμα στη σελίδα", "  • tcp-module: δεν υπάρχει στο μοντέλο του πίνακα"};
    // A missing transport key makes the run incomplete, unlike a missing right or an absent model.
    QTest::newRow("Send all without the transport key leaves the module out: incomplete")
        << send << int(Kestra16Model) << QStringList() << false << QString() << false << QString() << true
        << QStringList{"Η αποστολή όλων ολοκληρώθηκε με προβλήματα.",
                       "Ολοκληρώθηκαν (13): parameters, times, zones/panel, zone-descriptions/panel, codes, pgm, phones, "
                       "encoder, access, wireless, power-supplies, sms/1, sms/2",
                       "Παραλείφθηκαν (1):", "  • tcp-module: λείπει η ρύθμιση TransportKey"};
    // Reading the module needs no transport key, so all 14 Kestra16 steps run and the run is
    // complete.
    QTest::newRow("Get all needs no transport key to read the module")
        << get << int(Kestra16Model) << QStringList() << false << QString() << false << QString() << false
        << QStringList{"Η λήψη όλων ολοκληρώθηκε επιτυχώς.",
                       "Ολοκληρώθηκαν (14): parameters, times, zones/panel, zone-descriptions/panel, codes, pgm, phones, "
                       "encoder, access, wireless, power-supplies, tcp-module, sms/1, sms/2"};
    // A cancelled run names the call where it stopped and lists the 7 calls never made.
    QTest::newRow("cancelled during the phones")
        << get << int(Kestra32Model) << QStringList() << true << QString() << false << QStringLiteral("phones") << true
        << QStringList{"Η λήψη όλων διακόπηκε από τον χρήστη.",
                       "Ολοκληρώθηκαν (9): parameters, times, zones/panel, zones/expansion, zone-descriptions/panel, "
                       "zone-descriptions/expansion, codes, pgm, phones",
                       "Σταμάτησε στο: phones.",
                       "Δεν έγιναν (7): encoder, access, wireless, power-supplies, tcp-module, sms/1, sms/2"};
    // times is left out by right, so it is listed under left out and not among the 13 calls never
    // made.
    QTest::newRow("cancelled between the zone groups of a Send")
        << send << int(Kestra32Model) << QStringList{"TIMES"} << true << QString() << false
        << QStringLiteral("zones/panel") << true
        << QStringList{"Η αποστολή όλων διακόπηκε από τον χρήστη.", "Ολοκληρώθηκαν (2): parameters, zones/panel",
                       "Παραλείφθηκαν (1):", "  • times: ο χρήστης δεν έχει δικαίωμα στη σελίδα",
                       "Σταμάτησε στο: zones/panel.",
                       "Δεν έγιναν (13): zones/expansion, zone-descriptions/panel, zone-descriptions/expansion, codes, "
                       "pgm, phones, encoder, access, wireless, power-supplies, tcp-module, sms/1"
                       ", sms/2"};
}

void TestGetAll::summarySaysWhatTheRunDid()
{
    QFETCH(int, direction);
    QFETCH(int, model);
    QFETCH(QStringList, withoutRights);
    QFETCH(bool, transportKey);
    QFETCH(QString, failAt);
    QFETCH(bool, failWithErrors);
    QFETCH(QString, cancelAt);
    QFETCH(bool, incomplete);
    QFETCH(QStringList, lines);

    // Built before the run so it collects the status-bar progress that the run shows.
    RecordingFront front;
    ScriptedRun r;
    // ScriptedRun's constructor has just installed the key, so clearing it has to come after r is
    // built.
    if (!transportKey)
        InstallStationKeySettings({});
    r.failAt = failAt;
    r.failWithErrors = failWithErrors;
    r.cancelAt = cancelAt;
    AllRequest request;
    request.direction = AllDirection(direction);
    request.panelModel = model;
    request.granted = [&withoutRights](const QString &right) { return !withoutRights.contains(right); };
    const AllOutcome outcome = r.sequence.run(request);
    QCOMPARE(Summary(outcome, AllDirection(direction)), lines);
    QCOMPARE(outcome.incomplete(), incomplete);
    // However the run ended, the status bar's progress is back at 0.
    QVERIFY(!front.progress.isEmpty());
    QCOMPARE(front.progress.last(), 0);
    // Clears the key again, so later tests do not inherit it.
    InstallStationKeySettings({});
}

// A transfer the cancel ended returns false: the run stopped there, it did not fail; with the
// names a person reads.
void TestGetAll::cancelledTransferIsWhereItStopped()
{
    ScriptedRun r;
    r.cancelAt = QStringLiteral("encoder");
    // Both are set, so the transfer returns false while a cancel is pending. The outcome must
    // treat this as the stop point, not as a failure.
    r.failAt = QStringLiteral("encoder");
    const AllOutcome outcome = r.sequence.run(AllRequest{});
    // The cancelled transfer is neither failed nor done, and stoppedAt names it.
    QVERIFY(outcome.failed.isEmpty());
    QCOMPARE(outcome.stoppedAt, QStringLiteral("encoder"));
    QVERIFY(!outcome.done.contains(QStringLiteral("encoder")));
    // The third argument maps each name for display. Here it uppercases, which gives ENCODER in
    // the stopped-at line.
    const QStringList lines = Summary(outcome, AllDirection::Get, [](const QString &what) { return what.toUpper(); });
    QVERIFY2(lines.contains(QStringLiteral("Σταμάτησε στο: ENCODER.")), qPrintable(lines.join(QLatin1Char('\n'))));

    // The link that went away.
    ScriptedRun dropped;
    dropped.sequence.transfer = [&dropped](const AreaDescription &area, const QString &) {
        // Returning the link state makes times fail exactly as the link drops. That counts as a
        // lost link, with times as the stop point and only parameters done.
        dropped.link.LinkConnected = area.name != QLatin1String("times");
        return dropped.link.LinkConnected;
    };
    const AllOutcome lost = dropped.sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}});
    QVERIFY(lost.linkLost);
    QCOMPARE(Summary(lost, AllDirection::Send).mid(0, 3),
             (QStringList{"Η αποστολή όλων σταμάτησε: η σύνδεση με τον πίνακα χάθηκε.", "Ολοκληρώθηκαν (1): parameters",
                          "Σταμάτησε στο: times."}));
}

// A connection opened with one customer's codes carries no other customer's programming: the
// transfer runner refuses the transfer before a byte goes out, and Get all / Send all refuse the
// whole run with one message.
void TestGetAll::anotherCustomersConnectionIsRefused()
{
    TransferRig t;
    QVERIFY(t.open());
    const AreaDescription &codes = *FindArea(QStringLiteral("codes"));
    // Identifies the link's panel as another customer's, while the send and get below are asked
    // for the rig's own customer.
    t.link().panel.identified(Kestra32Model, 0x70, t.customer + 1);
    QVERIFY(!t.runner.send(codes, t.customer));
    QVERIFY(!t.runner.get(codes, t.customer));
    // Both refusals come before any request reaches the simulated panel, and each shows its
    // message once.
    QVERIFY(PanelRequests(t.panel()).isEmpty());
    QCOMPARE(t.front.messages.size(), 2);
    for (const ShownMessage &m : t.front.messages) {
        QCOMPARE(m.caption, QStringLiteral("Σύνδεση άλλου πελάτη"));
        QCOMPARE(m.text, QStringLiteral("Η σύνδεση με τον πίνακα έγινε με τους κωδικούς άλλου πελάτη. Η λήψη ή η "
                                        "αποστολή δεν έγινε, ώστε ο προγραμματισμός ενός πελάτη να μη φτάσει στον "
                                        "πίνακα άλλου. Αποσυνδεθείτε και συνδεθείτε με τον πίνακα του πελάτη αυτού."));
    }

    t.front.messages.clear();
    AllSequence sequence(t.link());
    runThrough(sequence, t, AllDirection::Send);
    AllRequest request{AllDirection::Send, Kestra32Model, {}, {}};
    // With customerId set, the whole run is refused before any transfer. It shows a single
    // message, and the summary is a single line.
    request.customerId = t.customer;
    const AllOutcome refused = sequence.run(request);
    QVERIFY(refused.refused);
    QVERIFY(refused.done.isEmpty() && refused.failed.isEmpty());
    QVERIFY(PanelRequests(t.panel()).isEmpty());
    QCOMPARE(t.front.messages.size(), 1);
    QCOMPARE(Summary(refused, AllDirection::Send),
             QStringList{"Η αποστολή όλων δεν έγινε: η σύνδεση είναι με τον πίνακα άλλου πελάτη."});

    // The connection's own customer.
    t.link().panel.identified(Kestra32Model, 0x70, t.customer);
    // Once the link is identified with the rig's own customer, the same get goes through.
    QVERIFY(t.runner.get(codes, t.customer));
}

void TestGetAll::sendAllReadsBackAsSent()
{
    TransferRig t;
    QVERIFY(t.open());
    // Taken before the Get all, to compare with the panel after the Send all.
    const QJsonObject before = t.panel().stateJson();
    AllSequence sequence(t.link());
    runThrough(sequence, t, AllDirection::Get);
    // Get all copies the panel into the customer's data. The Send all that follows therefore sends
    // the panel its own bytes, so the panel's state must be unchanged and the read-back clean.
    QVERIFY(sequence.run(AllRequest{}).ok());
    runThrough(sequence, t, AllDirection::Send);
    QVERIFY(sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}}).ok());
    QVERIFY(t.panel().stateJson() == before);
    const VerifyOutcome checked = readBack(sequence, t);
    QVERIFY2(checked.ok(), qPrintable(checked.describe().join(QLatin1Char('\n'))));
    QVERIFY(t.front.messages.isEmpty());
}

void TestGetAll::repeatedBlockIsNamedByAreaAndByte()
{
    // Where the codes area's first block goes out in a Send all of a new customer.
    int firstCodesBlock = 0;
    {
        TransferRig t;
        QVERIFY(t.open());
        AllSequence sequence(t.link());
        runThrough(sequence, t, AllDirection::Send);
        QVERIFY(sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}}).ok());
        // indexOf gives the 0-based position of the first request with the codes block's prefix,
        // or -1 if there is none. Adding 1 gives the numbering passed to addFault below, and
        // leaves 0 for "not found".
        firstCodesBlock = int(PanelRequests(t.panel()).indexOf(QRegularExpression(QStringLiteral("^\\(5804.*")))) + 1;
        QVERIFY(firstCodesBlock > 0);
    }
    // The acknowledgement of that block is lost; the block is sent again, and the panel then stores
    // the first block once more in place of the second (bytes 70 to 139 of area 0x04).
    TransferRig t;
    QVERIFY(t.open());
    // Drop applies to that one request, and Repeat to the request two later. Each is given as a
    // first and a last number.
    t.panel().addFault({sim::SimFault::Drop, firstCodesBlock, firstCodesBlock});
    t.panel().addFault({sim::SimFault::Repeat, firstCodesBlock + 2, firstCodesBlock + 2});
    AllSequence sequence(t.link());
    runThrough(sequence, t, AllDirection::Send);
    // The resent block lets the Send all finish ok, so only the read-back shows the damage.
    QVERIFY(sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}}).ok());
    const VerifyOutcome checked = readBack(sequence, t);
    QVERIFY(!checked.ok());
    QVERIFY(!checked.differences.isEmpty());
    // Every difference must lie in the codes area 0x04, inside the second 70-byte block.
    for (const ByteDifference &d : checked.differences) {
        QCOMPARE(d.area, QStringLiteral("codes"));
        QCOMPARE(d.place.area, 0x04);
        QVERIFY2(d.place.offset >= 70 && d.place.offset < 140, qPrintable(QString::number(d.place.offset)));
    }
    // describe starts each line with the area's name, then the panel area and the byte.
    QVERIFY(checked.describe().first().startsWith(QStringLiteral("codes: περιοχή 0x04 byte ")));
}

QTEST_GUILESS_MAIN(TestGetAll)
#include "tst_get_all.moc"
