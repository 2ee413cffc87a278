// Get all and Send all of a new customer with a Kestra32 on the simulated panel over a
// pseudo-terminal, the panel pacing its replies as a 9600 baud 8N1 line would, with the link's
// specified timings, through the same sequence and transfer runner the command line uses. Each is
// compared with the protocol's floor: the specified pauses (one before every request) and
// finishing waits (one after every transfer, one at the end of the sequence), the line time of
// every request and reply character, and the panel's own reply delay.
//
//   bench_get_all [--quick] [panel delay ms]
//
// The last line is "ratio R" for Get all. --quick (the test command): no pacing, no panel delay and
// tiny pauses, so that the whole run takes seconds; no figure means anything then.
//
// The simulated module takes any transport key; the benchmark installs one of its own so that the
// module's step runs as it does at an installation that has set its key.

#include <QCoreApplication>
#include <QTextStream>

#include "core/transfer/get_all.h"
#include "core/transfer/transfer_runner.h"
#include "paced_bench.h"
#include "paced_panel.h"

using namespace delvo;
using namespace delvo::bench;

namespace {

Measured Run(AllSequence &sequence, AllDirection direction, sim::SimPanel &panel, CountingFront &front,
             const LinkTiming &timing, int panelDelayMs, QTextStream &out)
{
    return Measure(panel, front, timing, panelDelayMs, [&] {
        AllRequest request;
        request.direction = direction;
        request.panelModel = Kestra32Model;
        const AllOutcome outcome = sequence.run(request);
        for (const QString &line : Summary(outcome, direction))
            out << "  " << line << "\n";
        return !outcome.incomplete() && front.messages.isEmpty();
    });
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    PacedAllRig rig;
    if (!rig.open(app.arguments(), out))
        return 1;
    CountingFront &front = rig.front;
    sim::SimPanel &panel = rig.paced.panel;
    const int panelDelayMs = rig.panelDelayMs;
    const LinkTiming timing = rig.paced.link.timing();
    AllSequence &sequence = *rig.sequence;
    bool &send = rig.send;
    const Measured get = Run(sequence, AllDirection::Get, panel, front, timing, panelDelayMs, out);
    send = true;
    const Measured sent = Run(sequence, AllDirection::Send, panel, front, timing, panelDelayMs, out);
    if (!get.ok || !sent.ok) {
        out << "a transfer failed: " << front.messages.join(QStringLiteral("; ")) << "\n";
        return 1;
    }
    out << Describe(QStringLiteral("send all"), sent, timing) << "\n";
    out << Describe(QStringLiteral("get all"), get, timing) << "\n";
    out << QStringLiteral("ratio %1\n").arg(get.wallMs / get.floorMs, 0, 'f', 4);
    return 0;
}
