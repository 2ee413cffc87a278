// Send changes against Send all, after Get all and one zone's type edited, with a Kestra32 on the
// simulated panel over a pseudo-terminal, the panel pacing its replies as a 9600 baud 8N1 line
// would, with the link's specified timings, through the sequence and transfer runner the command
// line uses. Each is compared with its protocol floor: the specified pause before every request,
// the finishing wait of every operation and of the sequence, the line time of every request and
// reply character, and the panel's own reply delay.
//
//   bench_send_changes [--quick] [panel delay ms]
//
// The last line is "ratio R" = Send changes / Send all. --quick (the test command): no pacing and
// tiny pauses; no figure means anything then.

#include <QCoreApplication>
#include <QTextStream>

#include "core/transfer/get_all.h"
#include "core/transfer/transfer_runner.h"
#include "paced_bench.h"
#include "paced_panel.h"

using namespace delvo;
using namespace delvo::bench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    PacedAllRig rig;
    if (!rig.open(app.arguments(), out))
        return 1;
    CountingFront &front = rig.front;
    DataModule &data = rig.bench.data;
    const int customer = rig.bench.id;
    sim::SimPanel &panel = rig.paced.panel;
    PanelLink &link = rig.paced.link;
    link.panel.identified(Kestra32Model, 0x72);
    const int panelDelayMs = rig.panelDelayMs;
    const LinkTiming timing = link.timing();
    TransferRunner &runner = *rig.runner;
    AllSequence &sequence = *rig.sequence;
    bool &send = rig.send;

    if (!sequence.run(AllRequest{AllDirection::Get, Kestra32Model, {}, {}, customer}).ok()) {
        out << "get all failed: " << front.messages.join(QStringLiteral("; ")) << "\n";
        return 1;
    }
    // The first zone of the panel's group becomes a 24-hour zone with siren.
    TableSet rows = data.readCustomerRows(customer);
    Rows &zones = rows[QStringLiteral("Zones")];
    if (zones.isEmpty()) {
        out << "no zones after get all\n";
        return 1;
    }
    zones[0].insert(QStringLiteral("TYPE"), QStringLiteral("6. 24ΩΡΗ ΜΕ ΣΕΙΡΗΝΑ"));
    data.writeCustomerRows(customer, TableSet{{QStringLiteral("Zones"), zones}});

    send = true;
    AllSequence::ChangesCalls calls;
    calls.readFirst = [&](const AreaDescription &area, const QString &part) { return runner.readBack(area, customer, part); };
    calls.rowsToSend = [&](const AreaDescription &area) { return runner.rowsToSend(area, customer); };
    ChangesOutcome changed;
    const Measured changes = Measure(panel, front, timing, panelDelayMs, [&] {
        runner.holdRows(true);
        changed = sequence.runChanges(AllRequest{AllDirection::Send, Kestra32Model, {}, {}, customer}, calls);
        runner.holdRows(false);
        return changed.ok();
    });
    for (const QString &line : ChangesSummary(changed))
        out << "  " << line << "\n";
    const Measured sent = Measure(panel, front, timing, panelDelayMs, [&] {
        return !sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}, customer}).incomplete();
    });
    if (!changes.ok || !sent.ok || !front.messages.isEmpty()) {
        out << "a transfer failed: " << front.messages.join(QStringLiteral("; ")) << "\n";
        return 1;
    }
    out << Describe(QStringLiteral("send changes"), changes, timing) << "\n";
    out << Describe(QStringLiteral("send all"), sent, timing) << "\n";
    out << QStringLiteral("ratio %1\n").arg(changes.wallMs / sent.wallMs, 0, 'f', 4);
    return 0;
}
