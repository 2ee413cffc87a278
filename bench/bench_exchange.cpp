// Reads the 490-byte codes area (7 blocks of 70 bytes) from the simulated panel over a
// pseudo-terminal, the panel pacing its replies as a 9600 baud 8N1 line would, with the link's
// specified timings, and compares the wall time with the protocol's floor: 7 block pauses, the line
// time of every request and reply character, and the panel's own reply delay.
//
//   bench_exchange [--quick] [runs] [panel delay ms]
//
// --quick (the test command): one run, no panel delay and tiny pauses; no figure means anything.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "paced_panel.h"

using namespace delvo;

namespace {
constexpr int kBaud = 9600;
constexpr int kBitsPerCharacter = 10;  // 8N1
constexpr quint8 kCodesArea = 0x04;
constexpr int kBlocks = 7;
}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool quick = args.removeAll(QStringLiteral("--quick")) > 0;
    const int runs = args.size() > 1 ? args[1].toInt() : quick ? 1 : 5;
    const int panelDelayMs = args.size() > 2 ? args[2].toInt() : quick ? 0 : 10;
    QTextStream out(stdout);

    bench::PacedPanel paced;
    sim::SimPanel &panel = paced.panel;
    QByteArray image(kBlocks * kBlockDataBytes, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13);
    panel.setArea(kCodesArea, image);
    QString error;
    if (!paced.open(kBaud, panelDelayMs, &error)) {
        out << error << "\n";
        return 1;
    }
    PanelLink &link = paced.link;
    link.ReceiveMode = FrameMode;
    if (quick) {
        LinkTiming shortened;
        shortened.blockPauseMs = 2;
        link.setTiming(shortened);
    }
    const LinkTiming timing = link.timing();

    out << "codes area, " << kBlocks << " blocks of " << kBlockDataBytes << " bytes, " << kBaud
        << " baud 8N1 over a pseudo-terminal, block pause " << timing.blockPauseMs << " ms, panel delay "
        << panelDelayMs << " ms\n";
    QList<double> ratios;
    for (int run = 1; run <= runs; ++run) {
        qint64 characters = 0;
        QByteArray read;
        QElapsedTimer clock;
        clock.start();
        bool ok = true;
        for (int block = 1; ok && block <= kBlocks; ++block) {
            const QStringList request = block == 1 ? MakeRequest(QByteArray(1, char(Cmd::ReadArea)) + char(kCodesArea))
                                                   : MakeRequest(QByteArray(1, char(Cmd::ReadNext)));
            ok = link.ReadPanelBlock(timing.programmingTimeoutMs, 10 * block, QString(), request, block, true);
            characters += RequestText(request).size() + 2 * link.ReceivedData.size() + 2;
            read += link.ReceivedData.left(kBlockDataBytes);
        }
        const double wallMs = double(clock.nsecsElapsed()) / 1e6;
        if (!ok || read != image || link.ErrorTotal != 0) {
            out << "run " << run << ": the read failed (errors " << link.ErrorTotal << ")\n";
            return 1;
        }
        const double pauseMs = kBlocks * timing.blockPauseMs;
        const double lineMs = double(characters) * kBitsPerCharacter * 1000.0 / kBaud;
        const double panelMs = kBlocks * panelDelayMs;
        const double floorMs = pauseMs + lineMs + panelMs;
        ratios.append(wallMs / floorMs);
        out << QStringLiteral("run %1: wall %2 ms, floor %3 ms (pauses %4 + line %5 for %6 characters + panel %7), "
                              "ratio %8\n")
                   .arg(run)
                   .arg(wallMs, 0, 'f', 1)
                   .arg(floorMs, 0, 'f', 1)
                   .arg(pauseMs, 0, 'f', 0)
                   .arg(lineMs, 0, 'f', 1)
                   .arg(characters)
                   .arg(panelMs, 0, 'f', 0)
                   .arg(wallMs / floorMs, 0, 'f', 4);
        out.flush();
    }
    std::sort(ratios.begin(), ratios.end());
    out << QStringLiteral("median ratio %1 (goal at most 1.05)\n").arg(ratios[ratios.size() / 2], 0, 'f', 4);
    return 0;
}
