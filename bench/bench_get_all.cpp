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
    QStringList args = app.arguments();
    const bool quick = args.removeAll(QStringLiteral("--quick")) > 0;
    const int panelDelayMs = args.size() > 1 ? args[1].toInt() : quick ? 0 : 10;
    QTextStream out(stdout);
    CountingFront front;

    QString error;
    BenchCustomer bench;
    if (!bench.open(&error)) {
        out << error << "\n";
        return 1;
    }
    const int customer = bench.id;
    bench::PacedPanel paced;
    if (!paced.open(kBaud, panelDelayMs, &error)) {
        out << error << "\n";
        return 1;
    }
    sim::SimPanel &panel = paced.panel;
    PanelLink &link = paced.link;
    link.LinkConnected = true;
    if (quick) {
        panel.setPacing({});  // the pseudo-terminal's own speed
        LinkTiming shortened;
        shortened.blockPauseMs = 2;
        shortened.finishPauseMs = 2;
        link.setTiming(shortened);
    }
    const LinkTiming timing = link.timing();

    TransferRunner runner(bench.data, link, WriteBack::Commit);
    runner.panelModel = Kestra32Model;
    AllSequence sequence(link);
    bool send = false;
    sequence.transfer = [&](const AreaDescription &area, const QString &part) {
        return send ? runner.send(area, customer, part) : runner.get(area, customer, part);
    };

    out << "Kestra32, " << kBaud << " baud 8N1 over a pseudo-terminal, block pause " << timing.blockPauseMs
        << " ms, finishing wait " << timing.finishPauseMs << " ms, panel delay " << panelDelayMs << " ms\n";
    out.flush();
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
