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
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/base/front.h"
#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "core/programming/station_key.h"
#include "core/transfer/get_all.h"
#include "core/transfer/transfer_runner.h"
#include "paced_panel.h"

using namespace delvo;

namespace {

constexpr int kBaud = 9600;
constexpr int kBitsPerCharacter = 10;  // 8N1

// Counts the operations (each ends by restarting the status timer) and keeps the messages.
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

struct Measured {
    double wallMs = 0;
    int requests = 0;
    qint64 characters = 0;
    int operations = 0;
    double floorMs = 0;
};

// Runs and measures run(), which says whether it succeeded.
Measured Measure(sim::SimPanel &panel, CountingFront &front, const LinkTiming &timing, int panelDelayMs,
                 const std::function<void()> &run)
{
    panel.resetCounters();
    front.operations = 0;
    qint64 characters = 0;
    const QMetaObject::Connection counting = QObject::connect(&panel, &sim::SimPanel::logged, [&characters](const QString &line) {
        // The characters of a request or reply frame put on the line ("#3 <- (575757)").
        const qsizetype arrow = qMax(line.indexOf(QLatin1String(" <- (")), line.indexOf(QLatin1String(" -> (")));
        if (arrow >= 0 && !line.endsWith(QLatin1String("[drop]")))
            characters += line.indexOf(QLatin1Char(')'), arrow) - (arrow + 4) + 1;
    });
    QElapsedTimer clock;
    clock.start();
    run();
    Measured m;
    m.wallMs = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(counting);
    m.requests = panel.counters().requests;
    m.characters = characters;
    m.operations = front.operations;
    m.floorMs = double(m.requests) * (timing.blockPauseMs + panelDelayMs) + double(m.operations + 1) * timing.finishPauseMs
                + double(m.characters) * kBitsPerCharacter * 1000.0 / kBaud;
    return m;
}

QString Describe(const QString &what, const Measured &m, const LinkTiming &timing)
{
    return QStringLiteral("%1: measured %2 ms, floor %3 ms (%4 requests x %5 ms pause, %6 finishing waits x %7 ms, "
                          "%8 characters on the line, panel reply time), measured/floor %9")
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

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool quick = args.removeAll(QStringLiteral("--quick")) > 0;
    const int panelDelayMs = args.size() > 1 ? args[1].toInt() : quick ? 0 : 10;
    QTextStream out(stdout);
    CountingFront front;

    QTemporaryDir root;
    DataModule data;
    DataModuleOptions options;
    options.dataRoot = root.path();
    options.askAdministrator = [] { return std::optional<AdministratorAccount>({QStringLiteral("bench"), QStringLiteral("bench")}); };
    if (!root.isValid() || !data.DataModuleCreate(options)) {
        out << "cannot create the databases\n";
        return 1;
    }
    InstallStationKeySettings({QStringLiteral("00112233445566778899AABBCCDDEEFF"),
                               QStringLiteral("0F0E0D0C0B0A09080706050403020100")});
    CustomerRecords customers(data);
    QString error;
    const int customer = customers.add({}, &error);
    if (customer < 0) {
        out << "cannot add a customer: " << error << "\n";
        return 1;
    }
    bench::PacedPanel paced;
    if (!paced.open(kBaud, panelDelayMs, &error)) {
        out << error << "\n";
        return 1;
    }
    sim::SimPanel &panel = paced.panel;
    PanelLink &link = paced.link;
    link.LinkConnected = true;
    link.panel.identified(Kestra32Model, 0x72);
    if (quick) {
        panel.setPacing({});
        LinkTiming shortened;
        shortened.blockPauseMs = 2;
        shortened.finishPauseMs = 2;
        link.setTiming(shortened);
    }
    const LinkTiming timing = link.timing();

    TransferRunner runner(data, link, WriteBack::Commit);
    runner.panelModel = Kestra32Model;
    AllSequence sequence(link);
    bool send = false;
    sequence.transfer = [&](const AreaDescription &area, const QString &part) {
        return send ? runner.send(area, customer, part) : runner.get(area, customer, part);
    };
    out << "Kestra32, " << kBaud << " baud 8N1 over a pseudo-terminal, block pause " << timing.blockPauseMs
        << " ms, finishing wait " << timing.finishPauseMs << " ms, panel delay " << panelDelayMs << " ms\n";
    out.flush();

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
    });
    for (const QString &line : ChangesSummary(changed))
        out << "  " << line << "\n";
    AllOutcome all;
    const Measured sent = Measure(panel, front, timing, panelDelayMs, [&] {
        all = sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}, customer});
    });
    if (!changed.ok() || all.incomplete() || !front.messages.isEmpty()) {
        out << "a transfer failed: " << front.messages.join(QStringLiteral("; ")) << "\n";
        return 1;
    }
    out << Describe(QStringLiteral("send changes"), changes, timing) << "\n";
    out << Describe(QStringLiteral("send all"), sent, timing) << "\n";
    out << QStringLiteral("ratio %1\n").arg(changes.wallMs / sent.wallMs, 0, 'f', 4);
    data.DataModuleDestroy();
    return 0;
}
