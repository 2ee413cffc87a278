#pragma once
// What the paced benchmarks share: a customer in fresh databases, a front that counts operations,
// and each run's figures against the protocol's floor (the specified pause before every request,
// the finishing wait of every operation and one more at the end, the line time of every request
// and reply character at 8N1, and the panel's own reply delay).

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "core/base/front.h"
#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "core/programming/station_key.h"
#include "core/transfer/get_all.h"
#include "core/transfer/transfer_runner.h"
#include "paced_panel.h"
#include "panelsim/sim_panel.h"

namespace delvo::bench {

constexpr int kBaud = 9600;
constexpr int kBitsPerCharacter = 10;  // 8N1

// Counts the operations (each ends by restarting the status timer) and stays silent otherwise.
class CountingFront : public Front {
public:
    CountingFront() { Front::install(this); }
    ~CountingFront() override { Front::install(nullptr); }
    void restartStatusTimer() override { ++operations; }
    void showMessage(const QString &caption, const QString &text, MessageIcon, bool) override
    {
        messages.append(caption + QStringLiteral(": ") + text);
    }
    int operations = 0;
    QStringList messages;
};

// A new customer in fresh databases, with the installation's transport key set (the simulated
// module takes any key).
struct BenchCustomer {
    QTemporaryDir root;
    DataModule data;
    int id = -1;

    ~BenchCustomer()
    {
        if (m_created)
            data.DataModuleDestroy();
    }
    bool open(QString *error)
    {
        DataModuleOptions options;
        options.dataRoot = root.path();
        options.askAdministrator = [] {
            return std::optional<AdministratorAccount>({QStringLiteral("bench"), QStringLiteral("bench")});
        };
        if (!root.isValid() || !data.DataModuleCreate(options)) {
            *error = QStringLiteral("cannot create the databases");
            return false;
        }
        m_created = true;
        InstallStationKeySettings({QStringLiteral("00112233445566778899AABBCCDDEEFF"),
                                   QStringLiteral("0F0E0D0C0B0A09080706050403020100")});
        CustomerRecords customers(data);
        id = customers.add({}, error);
        if (id < 0)
            *error = QStringLiteral("cannot add a customer: ") + *error;
        return id >= 0;
    }

private:
    bool m_created = false;
};

struct Measured {
    bool ok = false;
    double wallMs = 0;
    int requests = 0;
    qint64 characters = 0;
    int operations = 0;
    double floorMs = 0;
};

// The characters of a request or reply frame in a line of the panel's log ("#3 <- (575757)"); 0 for
// other lines and for replies that were never put on the line.
inline qint64 FrameCharacters(const QString &line)
{
    const qsizetype arrow = qMax(line.indexOf(QLatin1String(" <- (")), line.indexOf(QLatin1String(" -> (")));
    if (arrow < 0 || line.endsWith(QLatin1String("[drop]")))
        return 0;
    return line.indexOf(QLatin1Char(')'), arrow) - (arrow + 4) + 1;
}

// Runs run (which says whether it succeeded) and measures it against its floor.
inline Measured Measure(sim::SimPanel &panel, CountingFront &front, const LinkTiming &timing, int panelDelayMs,
                        const std::function<bool()> &run)
{
    panel.resetCounters();
    front.operations = 0;
    qint64 characters = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &panel, &sim::SimPanel::logged, [&characters](const QString &line) { characters += FrameCharacters(line); });
    QElapsedTimer clock;
    clock.start();
    Measured m;
    m.ok = run();
    m.wallMs = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(counting);
    m.requests = panel.counters().requests;
    m.characters = characters;
    m.operations = front.operations;
    m.floorMs = double(m.requests) * (timing.blockPauseMs + panelDelayMs)
                + double(m.operations + 1) * timing.finishPauseMs
                + double(m.characters) * kBitsPerCharacter * 1000.0 / kBaud;
    return m;
}

inline QString Describe(const QString &what, const Measured &m, const LinkTiming &timing)
{
    return QStringLiteral("%1: measured %2 ms, floor %3 ms (%4 requests x %5 ms pause, %6 finishing waits x %7 ms, "
                          "%8 characters on the line, panel reply time), ratio %9")
        .arg(what)
        .arg(m.wallMs, 0, 'f', 1)
        .arg(m.floorMs, 0, 'f', 1)
        .arg(m.requests)
        .arg(timing.blockPauseMs)
        .arg(m.operations + 1)
        .arg(timing.finishPauseMs)
        .arg(m.characters)
        .arg(m.wallMs / m.floorMs, 0, 'f', 4);
}

// A Kestra32 customer, the paced panel and the sequence of Get all / Send all through the transfer
// runner the command line uses, set up from the benchmark's arguments ([--quick] [panel delay ms]):
// --quick takes away the pacing and shortens the pauses (the test command; no figure means anything
// then). The header line is written to out.
struct PacedAllRig {
    bool quick = false;
    int panelDelayMs = 10;
    CountingFront front;
    BenchCustomer bench;
    PacedPanel paced;
    std::optional<TransferRunner> runner;
    std::optional<AllSequence> sequence;
    bool send = false;  // what the sequence's steps do: Send when set, else Get

    bool open(QStringList arguments, QTextStream &out)
    {
        quick = arguments.removeAll(QStringLiteral("--quick")) > 0;
        panelDelayMs = arguments.size() > 1 ? arguments[1].toInt() : quick ? 0 : 10;
        QString error;
        if (!bench.open(&error) || !paced.open(kBaud, panelDelayMs, &error)) {
            out << error << "\n";
            return false;
        }
        PanelLink &link = paced.link;
        link.LinkConnected = true;
        if (quick) {
            paced.panel.setPacing({});  // the pseudo-terminal's own speed
            LinkTiming shortened;
            shortened.blockPauseMs = 2;
            shortened.finishPauseMs = 2;
            link.setTiming(shortened);
        }
        runner.emplace(bench.data, link, WriteBack::Commit);
        runner->panelModel = Kestra32Model;
        sequence.emplace(link);
        sequence->transfer = [this](const AreaDescription &area, const QString &part) {
            return send ? runner->send(area, bench.id, part) : runner->get(area, bench.id, part);
        };
        const LinkTiming timing = link.timing();
        out << "Kestra32, " << kBaud << " baud 8N1 over a pseudo-terminal, block pause " << timing.blockPauseMs
            << " ms, finishing wait " << timing.finishPauseMs << " ms, panel delay " << panelDelayMs << " ms\n";
        out.flush();
        return true;
    }
};

}  // namespace delvo::bench
