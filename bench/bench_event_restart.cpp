// What one bad reply costs an event download: a full event memory (30 blocks, 292 events) is read
// from the simulated panel over a pseudo-terminal paced as a 9600 baud 8N1 line, with the link's
// specified timings, once without a fault and once with one reply's trailer spoilt at block k. A
// later block read again starts the read from its first request, so the cost grows with k: the
// extra time and the extra requests are printed against the clean read.
//
//   bench_event_restart [runs] [panel delay ms]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "core/monitoring/event_log.h"
#include "panelsim/sim_monitor.h"
#include "paced_panel.h"

using namespace delvo;

namespace {
constexpr int kBaud = 9600;

struct Run {
    qint64 ms = 0;
    int requests = 0;
    int rows = 0;
    bool complete = false;
};

Run download(bench::PacedPanel &paced, int faultAtBlock)
{
    sim::SimPanel &panel = paced.panel;
    panel.clearFaults();
    const int first = panel.counters().requests;
    if (faultAtBlock > 0)
        panel.addFault({sim::SimFault::CorruptTrailer, first + faultAtBlock, first + faultAtBlock});
    Run run;
    QElapsedTimer clock;
    clock.start();
    run.complete = ReadPanelEvents(paced.link, EventRange(), {{}, [&run](const Row &) { ++run.rows; }})
                   == EventReadResult::Complete;
    run.ms = clock.elapsed();
    run.requests = panel.counters().requests - first;
    return run;
}
}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args[1].toInt() : 1;
    const int panelDelayMs = args.size() > 2 ? args[2].toInt() : 10;
    QTextStream out(stdout);

    bench::PacedPanel paced;
    paced.panel.monitor().generateEvents(kMaxEvents + 20);
    QString error;
    if (!paced.open(kBaud, panelDelayMs, &error)) {
        out << error << "\n";
        return 1;
    }
    out << "event download, " << kLastEventBlock << " blocks, " << kBaud << " baud 8N1, block pause "
        << paced.link.timing().blockPauseMs << " ms, panel delay " << panelDelayMs << " ms\n";
    for (int r = 1; r <= runs; ++r) {
        const Run clean = download(paced, 0);
        out << "clean: " << clean.ms << " ms, " << clean.requests << " requests, " << clean.rows << " events"
            << (clean.complete ? "" : " (INCOMPLETE)") << "\n";
        for (const int k : {2, 10, 20, kLastEventBlock}) {
            const Run faulty = download(paced, k);
            out << "bad reply at block " << k << ": " << faulty.ms << " ms (+" << faulty.ms - clean.ms << " ms, x"
                << QString::number(double(faulty.ms) / double(qMax<qint64>(clean.ms, 1)), 'f', 2) << "), "
                << faulty.requests << " requests (+" << faulty.requests - clean.requests << "), " << faulty.rows
                << " events" << (faulty.complete ? "" : " (INCOMPLETE)") << "\n";
        }
    }
    out.flush();
    return 0;
}
