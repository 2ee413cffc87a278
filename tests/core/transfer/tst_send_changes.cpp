// Send changes end to end against the simulated Kestra32 over a pseudo-terminal: after Get all and
// an edit, only the pieces that differ are written (an area image whole, a memory block alone),
// then exactly those are read back; a part not known in this connection is read first; nothing
// changed writes nothing; what the panel did not keep is named by area and byte; a cancel leaves
// the rest unsent and says what went.

#include <QTest>

#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/transfer/get_all.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// The panel's whole programming: every area image and the whole memory.
struct PanelState {
    QMap<int, QByteArray> areas;
    QByteArray memory;
    bool operator==(const PanelState &other) const = default;
};

PanelState stateOf(const sim::SimPanel &panel)
{
    PanelState s;
    for (int a = 0; a < 0x40; ++a)
        if (panel.hasArea(quint8(a)))
            s.areas.insert(a, panel.area(quint8(a)));
    s.memory = panel.memory(0, 0x10000);
    return s;
}

// The payloads (hex, upper case, without the two trailer bytes) of the requests from the
// from-th on.
QStringList payloadsFrom(const sim::SimPanel &panel, qsizetype from)
{
    QStringList out;
    for (const QString &frame : PanelRequests(panel).mid(from))
        out.append(frame.mid(1, frame.size() - 2 - 4).toUpper());
    return out;
}

// A Kestra32 programmed by the program (a new customer's Send all: every phone slot empty), then a
// new connection to it and Get all.
struct Fixture {
    TransferRig t;
    AllSequence sequence{t.link()};
    bool ready = false;

    Fixture()
    {
        if (!t.open())
            return;
        const auto send = [this](const AreaDescription &area, const QString &part) {
            return t.runner.send(area, t.customer, part);
        };
        sequence.transfer = send;
        if (!sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}}).ok())
            return;
        t.link().panel.identified(Kestra32Model, 0x72);
        sequence.transfer = [this](const AreaDescription &area, const QString &part) {
            return t.runner.get(area, t.customer, part);
        };
        ready = sequence.run(AllRequest{AllDirection::Get, Kestra32Model, {}, {}}).ok();
        sequence.transfer = send;
    }

    ChangesOutcome sendChanges(const QStringList &only = {})
    {
        AllSequence::ChangesCalls calls;
        calls.readFirst = [this](const AreaDescription &area, const QString &part) {
            return t.runner.readBack(area, t.customer, part);
        };
        calls.rowsToSend = [this](const AreaDescription &area) { return t.runner.rowsToSend(area, t.customer); };
        return sequence.runChanges(AllRequest{AllDirection::Send, Kestra32Model, {}, only, t.customer}, calls);
    }

    // Slot 1 of the phones: "2101234567"; the type of the expansion's first zone: 24-hour with siren (6).
    void edit(bool phones, bool zone)
    {
        TableSet rows = t.data.readCustomerRows(t.customer);
        TableSet edited;
        if (phones) {
            rows[QStringLiteral("Phones")][0].insert(QStringLiteral("CHANNEL_A_PHONE_1"), QStringLiteral("2101234567"));
            edited.insert(QStringLiteral("Phones"), rows.value(QStringLiteral("Phones")));
        }
        if (zone) {
            rows[QStringLiteral("Expansion1")][0].insert(QStringLiteral("TYPE"), QStringLiteral("6. 24ΩΡΗ ΜΕ ΣΕΙΡΗΝΑ"));
            edited.insert(QStringLiteral("Expansion1"), rows.value(QStringLiteral("Expansion1")));
        }
        t.data.writeCustomerRows(t.customer, edited);
    }
};

// The phones image after the edit, as the layout has it: slot 1 "21 01 23 45 67" and pad nibbles.
QByteArray editedPhones()
{
    QByteArray image(117, char(0xFF));
    image.replace(0, 5, QByteArray::fromHex("2101234567"));
    return image;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

}  // namespace

class TestSendChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyWhatDiffersGoesAndIsReadBack();
    void partNotKnownInThisConnectionIsReadFirst();
    void nothingChangedWritesNothing();
    void whatThePanelDidNotKeepIsNamed();
    void lostAcknowledgementIsSettledByTheReadBack();
    void cancelLeavesTheRestUnsent();
};

void TestSendChanges::onlyWhatDiffersGoesAndIsReadBack()
{
    Fixture f;
    QVERIFY(f.ready);
    f.edit(true, true);
    // The expansion's zone data at 0x0100, 64 bytes: zone 1's type in the low nibble of byte 0.
    QByteArray zoneData = f.t.panel().memory(0x0100, 64);
    zoneData[0] = char((quint8(zoneData.at(0)) & 0xF0) | 0x06);
    const qsizetype from = PanelRequests(f.t.panel()).size();

    const ChangesOutcome outcome = f.sendChanges();
    QVERIFY2(outcome.ok(), qPrintable(ChangesSummary(outcome).join(QLatin1Char('\n'))));
    const QStringList expected{
        // The outputs' area 0x05 bytes 6-8, written by their Send but not read by their Get: read alone.
        QStringLiteral("5605"),
        // zones/expansion: write memory 0x0100, 64 bytes; its alarm codes and follower bits stay.
        QStringLiteral("67010040") + hex(zoneData),
        // phones (area 0x06): written whole, write area + 70 bytes, write next block 1 + 47 bytes.
        QStringLiteral("5806") + hex(editedPhones().left(70)),
        QStringLiteral("5901") + hex(editedPhones().mid(70)),
        // The read-back of exactly those: read memory 0x0100 x 64, read area 0x06 and its next block.
        QStringLiteral("66010040"),
        QStringLiteral("5606"),
        QStringLiteral("57"),
    };
    QCOMPARE(payloadsFrom(f.t.panel(), from), expected);
    QCOMPARE(outcome.sent, (QStringList{"zones/expansion", "phones"}));
    QCOMPARE(outcome.blocks.value(QStringLiteral("zones/expansion")), 1);
    QCOMPARE(outcome.blocks.value(QStringLiteral("phones")), 2);
    QCOMPARE(outcome.compared, 16);
    QVERIFY(ChangesSummary(outcome).contains(QStringLiteral("Στάλθηκαν: zones/expansion (1 μπλοκ), phones")));
    QVERIFY(ChangesSummary(outcome).contains(QStringLiteral("Έλεγχος με ανάγνωση: ο πίνακας κρατά ό,τι στάλθηκε.")));

    // A Send all of the same rows leaves the panel exactly as it is.
    const PanelState afterChanges = stateOf(f.t.panel());
    QVERIFY(f.sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}}).ok());
    QVERIFY(stateOf(f.t.panel()) == afterChanges);
}

void TestSendChanges::partNotKnownInThisConnectionIsReadFirst()
{
    Fixture f;
    QVERIFY(f.ready);
    f.edit(true, false);
    // A new connection: what the Get all showed is no longer taken for what the panel holds.
    f.t.link().panel.identified(Kestra32Model, 0x72);
    const qsizetype from = PanelRequests(f.t.panel()).size();
    QStringList told;
    AllSequence::ChangesCalls calls;
    calls.readFirst = [&f](const AreaDescription &area, const QString &part) { return f.t.runner.readBack(area, f.t.customer, part); };
    calls.rowsToSend = [&f](const AreaDescription &area) { return f.t.runner.rowsToSend(area, f.t.customer); };
    calls.aboutToRead = [&told](const QStringList &whats) { told = whats; };
    const ChangesOutcome outcome =
        f.sequence.runChanges(AllRequest{AllDirection::Send, Kestra32Model, {}, {"phones", "times"}, f.t.customer}, calls);
    QVERIFY2(outcome.ok(), qPrintable(ChangesSummary(outcome).join(QLatin1Char('\n'))));
    QCOMPARE(told, (QStringList{"times", "phones"}));
    QCOMPARE(outcome.readFirst, (QStringList{"times", "phones"}));
    // times (area 0x02) and phones (0x06) read, then only phones written and read back.
    const QStringList requests = payloadsFrom(f.t.panel(), from);
    QCOMPARE(requests.value(0), QStringLiteral("5602"));
    QCOMPARE(requests.mid(requests.size() - 6), (QStringList{"5606", "57", "5806" + hex(editedPhones().left(70)),
                                                             "5901" + hex(editedPhones().mid(70)), "5606", "57"}));
    for (const QString &request : requests.mid(0, requests.size() - 6))
        QVERIFY2(request.startsWith(QLatin1String("56")) || request == QLatin1String("57"), qPrintable(request));
    QVERIFY(ChangesSummary(outcome).contains(
        QStringLiteral("Διαβάστηκαν πρώτα, γιατί δεν ήταν γνωστά σε αυτή τη σύνδεση: times, phones")));
    QCOMPARE(f.t.panel().area(0x06), editedPhones());
}

void TestSendChanges::nothingChangedWritesNothing()
{
    Fixture f;
    QVERIFY(f.ready);
    const qsizetype from = PanelRequests(f.t.panel()).size();
    const ChangesOutcome outcome = f.sendChanges();
    QVERIFY(outcome.ok());
    // The outputs' Send writes area 0x05 bytes 0-8, of which their Get reads 0-5: those 9 bytes are
    // read once (read area 0x05), and nothing is written.
    QCOMPARE(payloadsFrom(f.t.panel(), from), QStringList{"5605"});
    QCOMPARE(outcome.readFirst, QStringList{"pgm/12"});
    QVERIFY(outcome.sent.isEmpty());
    // Now everything is known: again nothing at all travels.
    const qsizetype again = PanelRequests(f.t.panel()).size();
    QVERIFY(f.sendChanges().ok());
    QCOMPARE(payloadsFrom(f.t.panel(), again), QStringList());
    QVERIFY2(ChangesSummary(outcome).contains(QStringLiteral(
                 "Καμία αλλαγή: οι 16 περιοχές που συγκρίθηκαν είναι ίδιες με τον πίνακα· δεν στάλθηκε τίποτα.")),
             qPrintable(ChangesSummary(outcome).join(QLatin1Char('\n'))));
}

void TestSendChanges::whatThePanelDidNotKeepIsNamed()
{
    Fixture f;
    QVERIFY(f.ready);
    f.edit(true, false);
    // The panel acknowledges "write next block" but keeps the bytes of the block before.
    const int next = f.t.panel().counters().requests + 1;
    f.t.panel().addFault({sim::SimFault::Repeat, next + 1, next + 1});
    const ChangesOutcome outcome = f.sendChanges({"phones"});
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.sent, QStringList{"phones"});
    QCOMPARE(outcome.check.describe(), (QStringList{"phones: περιοχή 0x06 byte 70: στάλθηκε 0xff, διαβάστηκε 0x21",
                                                    "phones: περιοχή 0x06 byte 71: στάλθηκε 0xff, διαβάστηκε 0x01",
                                                    "phones: περιοχή 0x06 byte 72: στάλθηκε 0xff, διαβάστηκε 0x23",
                                                    "phones: περιοχή 0x06 byte 73: στάλθηκε 0xff, διαβάστηκε 0x45",
                                                    "phones: περιοχή 0x06 byte 74: στάλθηκε 0xff, διαβάστηκε 0x67"}));
    QVERIFY(ChangesSummary(outcome).contains(QStringLiteral("Ο πίνακας δεν κρατά ό,τι στάλθηκε:")));
}

void TestSendChanges::lostAcknowledgementIsSettledByTheReadBack()
{
    Fixture f;
    QVERIFY(f.ready);
    f.edit(true, false);
    // The panel takes "write area" every time but no acknowledgement reaches the program: the Send
    // fails, and the read-back finds the block in the panel.
    const int next = f.t.panel().counters().requests + 1;
    f.t.panel().addFault({sim::SimFault::Drop, next, next + f.t.link().timing().serialRetryLimit - 1});
    const ChangesOutcome outcome = f.sendChanges({"phones"});
    QCOMPARE(outcome.sending.failed, QStringList{"phones"});
    QCOMPARE(outcome.check.reading.done, QStringList{"phones"});
    QVERIFY(outcome.check.differences.isEmpty());
    QVERIFY(ChangesSummary(outcome).contains(QStringLiteral("Έλεγχος με ανάγνωση: ο πίνακας κρατά ό,τι στάλθηκε.")));
    // What the read-back found is what the connection now knows: nothing is left to send.
    f.t.panel().clearFaults();
    const qsizetype from = PanelRequests(f.t.panel()).size();
    QVERIFY(f.sendChanges({"phones"}).ok());
    QCOMPARE(payloadsFrom(f.t.panel(), from), QStringList());
}

void TestSendChanges::cancelLeavesTheRestUnsent()
{
    Fixture f;
    QVERIFY(f.ready);
    f.edit(true, true);
    const QByteArray phonesBefore = f.t.panel().area(0x06);
    f.sequence.transfer = [&f](const AreaDescription &area, const QString &part) {
        const bool done = f.t.runner.send(area, f.t.customer, part);
        f.t.link().CancelRequested = true;  // the person cancels during the first Send
        return done;
    };
    const ChangesOutcome outcome = f.sendChanges();
    QVERIFY(outcome.sending.cancelled);
    QCOMPARE(outcome.sent, QStringList{"zones/expansion"});
    QCOMPARE(outcome.sending.notRun, QStringList{"phones"});
    QCOMPARE(f.t.panel().area(0x06), phonesBefore);
    const QStringList summary = ChangesSummary(outcome);
    QCOMPARE(summary.value(0), QStringLiteral("Η αποστολή αλλαγών διακόπηκε από τον χρήστη."));
    QVERIFY(summary.contains(QStringLiteral("Στάλθηκαν: zones/expansion (1 μπλοκ)")));
    QVERIFY(summary.contains(QStringLiteral("Δεν στάλθηκαν (1): phones")));
}

QTEST_GUILESS_MAIN(TestSendChanges)
#include "tst_send_changes.moc"
