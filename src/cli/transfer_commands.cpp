// The panel commands: get and send of one programming area over the interface cable, a modem, or
// TCP/IP (to a module with a fixed address, or listening for a module that connects back).

#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

#include "cli/cli.h"
#include "core/database/connection.h"
#include "core/database/customer_json.h"
#include "core/database/schema.h"
#include "core/history/snapshot_store.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/external_address.h"
#include "core/link/modem.h"
#include "core/areas/access.h"
#include "core/areas/registry.h"
#include "core/transfer/get_all.h"
#include "core/transfer/transfer_runner.h"

namespace delvo::cli {

namespace {

// Chooses between the two commands throughout: the usage text, which options are registered
// (--verify and --changes-only only for Send) and which runner call moves a single area.
enum class Direction { Get, Send };

// Ctrl-C (SIGINT) or SIGTERM during a transfer is the program's Cancel command: the wait in
// progress ends, and the connection is ended as usual, so the panel hears that it is over and the
// port is closed. A second signal ends the program at once.
class CancelOnSignal {
public:
    // Uses the self-pipe pattern. The signal handler may only do async-signal-safe work, so it
    // writes one byte to a pipe. The QSocketNotifier on the read end turns that byte into a call
    // on the event loop, where cancelling the link is allowed. The link is captured by reference
    // and must outlive this object; in ConnectAndRun it is declared first, so it is destroyed
    // last.
    explicit CancelOnSignal(PanelLink &link)
    {
        // If the pipe cannot be made, nothing is installed: no notifier and no handlers. Signals
        // keep their previous action, and the destructor, seeing no notifier, undoes nothing.
        if (::pipe(s_pipe) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, &link] {
            char c = 0;
            // A failed or empty read leaves the state as it was.
            if (::read(s_pipe[0], &c, 1) == 1) {
                m_cancelled = true;
                // m_cancelled is set before the link is asked to stop. Whatever the wait in
                // progress returns, cancelled() already answers true when ConnectAndRun builds its
                // failure report.
                link.requestCancel();
            }
        });
        struct sigaction action {};
        action.sa_handler = &CancelOnSignal::onSignal;
        // SA_RESETHAND puts the default action back as the handler is entered. That is how a
        // second Ctrl-C or SIGTERM kills the process instead of writing another byte.
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        // The previous actions are kept so that the destructor can restore them exactly.
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    // The handlers are restored before the notifier and the pipe go, so a late signal can no
    // longer reach onSignal and write into a closed descriptor.
    ~CancelOnSignal()
    {
        if (!m_notifier)
            return;
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        m_notifier.reset();
        ::close(s_pipe[0]);
        ::close(s_pipe[1]);
    }
    CancelOnSignal(const CancelOnSignal &) = delete;
    CancelOnSignal &operator=(const CancelOnSignal &) = delete;

    bool cancelled() const { return m_cancelled; }

private:
    // Runs in signal context. write() is async-signal-safe, and its result is ignored because
    // nothing useful can be done here if it fails.
    static void onSignal(int)
    {
        const char c = 1;
        [[maybe_unused]] const auto written = ::write(s_pipe[1], &c, 1);
    }

    // Static because a signal handler receives no object; each constructor overwrites it with the
    // descriptors of its own pipe.
    static inline int s_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    // Stays true once set: nothing clears it.
    bool m_cancelled = false;
};

// The options of get and send beside the connection's.
struct TransferOptions {
    // The NAME is looked up with FindArea, except for the literal text all (kAllAreas), which runs
    // the whole sequence.
    QCommandLineOption area{QStringLiteral("area"),
                            QStringLiteral("The area to transfer: %1; or all, every area the panel's model has, in "
                                           "the order of Get all.")
                                .arg(AreaNames()),
                            QStringLiteral("NAME")};
    QCommandLineOption areas{QStringLiteral("areas"),
                             QStringLiteral("With --area all: only these areas (comma separated), still in the order "
                                            "of Get all."),
                             QStringLiteral("A,B,C")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("After a send, read every area sent back and compare it byte for byte "
                                             "with what was sent; a difference fails the command.")};
    // Registered only for send. transfer rejects it without --area all, and also rejects it
    // together with --verify.
    QCommandLineOption changesOnly{QStringLiteral("changes-only"),
                                   QStringLiteral("With --area all: write only what differs from what the panel holds "
                                                  "(an area not read in this connection is read first), then read "
                                                  "back exactly what was written and compare it.")};
    // --group and --partition feed one value, part, in transfer. They are refused together, with
    // --area all and with --verify.
    QCommandLineOption group{QStringLiteral("group"),
                             QStringLiteral("For an area sent in groups (zones): only this group; without it, every "
                                            "group of the connected panel's model in turn."),
                             QStringLiteral("NAME")};
    QCommandLineOption partition{QStringLiteral("partition"),
                                 QStringLiteral("For an area sent per partition: only this partition; without it, "
                                                "both in turn."),
                                 QStringLiteral("N")};
};

// Builds the help text: the paragraph for the direction first, then the part about the connection
// that both commands share.
QString description(Direction direction)
{
    const QString what = direction == Direction::Get
                             ? QStringLiteral("Reads one programming area from the panel into the customer's rows; "
                                              "with --area all, every area\nthe panel's model has, in the order of "
                                              "Get all, one line each on standard output.")
                             : QStringLiteral("Writes one programming area of the customer to the panel; with --area "
                                              "all, every area\nthe panel's model has, in the order of Send all, one "
                                              "line each on standard output.");
    return what
           + QStringLiteral(
               "\nThe connection is the program's: the code exchange with the panel code, access code and\n"
               "call-back code of the customer's access settings, then the area's blocks, then the end of\n"
               "the connection. The link's messages go to standard error; the exit status is 0 only when\n"
               "the transfer succeeded.");
}

// Compared by exact text with the --area value. The dispatch in transfer tests all before using
// the looked-up area, so all takes precedence even if FindArea also knows the text.
constexpr char kAllAreas[] = "all";

// --areas: names of registered areas, only with --area all; empty: every area.
std::optional<QStringList> chosenAreas(const CommandParser &parser, const TransferOptions &o, bool all)
{
    // There are three outcomes. An empty list means every area of the model, a filled list holds
    // checked names, and nullopt means an error was already printed and the caller exits with
    // kExitUsage.
    if (!parser.isSet(o.areas))
        return QStringList();
    if (!all) {
        PrintError(QStringLiteral("--areas goes with --area all"));
        return std::nullopt;
    }
    // Empty entries are dropped by the split and the rest are trimmed, so --areas "codes, pgm,"
    // yields codes and pgm. Each name is checked before the empty-list test, so an unknown name is
    // reported first.
    const QStringList names = parser.value(o.areas).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (!FindArea(name.trimmed())) {
            PrintError(QStringLiteral("no area \"%1\"; the areas are: %2").arg(name.trimmed(), AreaNames()));
            return std::nullopt;
        }
    }
    // Reached for a value made only of commas, such as --areas ",,", which the split leaves empty.
    if (names.isEmpty()) {
        PrintError(QStringLiteral("--areas takes area names, comma separated"));
        return std::nullopt;
    }
    // The names are trimmed again here because the check above kept no trimmed copies.
    QStringList trimmed;
    for (const QString &name : names)
        trimmed.append(name.trimmed());
    return trimmed;
}

// Get all / Send all with every right: one line a transfer on standard output ("codes: ok",
// "pgm: failed: <why>", "tcp-module: skipped: <why>"), with summary the run's summary as the
// program shows it, and after a verified send one line a difference. True when everything was done (and read back
// as sent); a step left out for want of a setting is not everything.
bool runAll(TransferRunner &runner, PanelLink &link, int customerId, Direction direction, const QStringList &only,
            bool verify, bool summary)
{
    // The sequence drives the order of the areas and their parts. This function only supplies the
    // callback that moves one area or part, and it turns the outcome into output lines.
    AllSequence sequence(link);
    const bool send = direction == Direction::Send;
    // Captures the sequence by reference so that the callback can halt the run it is called from.
    sequence.transfer = [&runner, &sequence, customerId, send](const AreaDescription &area, const QString &part) {
        const bool ok = send ? runner.send(area, customerId, part) : runner.get(area, customerId, part);
        // A database that cannot be written (a full disk) would fail every next area the same way.
        if (!ok && runner.databaseFailed())
            sequence.halt();
        return ok;
    };
    AllRequest request;
    request.direction = send ? AllDirection::Send : AllDirection::Get;
    request.panelModel = runner.panelModel;
    request.only = only;
    request.customerId = customerId;
    const AllOutcome outcome = sequence.run(request);
    // Lines come grouped: all done first, then failures, then skips. They are not printed in the
    // order the areas ran.
    for (const QString &done : outcome.done)
        PrintOut(done + QStringLiteral(": ok"));
    for (const QString &failed : outcome.failed)
        PrintOut(failed + QStringLiteral(": failed: ") + outcome.reasons.value(failed));
    // The skip's reason picks the text. Any reason other than a missing setting or the model
    // prints as no right.
    for (const AllSkip &skip : outcome.skipped)
        PrintOut(skip.area + QStringLiteral(": skipped: ")
                 + (skip.why == SkipReason::MissingSetting ? QStringLiteral("missing setting ") + skip.setting
                    : skip.why == SkipReason::Model        ? QStringLiteral("not on this panel model")
                                                           : QStringLiteral("no right")));
    // transfer passes all as summary, so a single area verified through this function prints no
    // summary.
    if (summary)
        for (const QString &line : Summary(outcome, request.direction))
            PrintOut(line);
    // The name printed is the last entry of failed, taken as the area after which the run stopped.
    if (outcome.halted)
        PrintError(QStringLiteral("stopped after %1: the areas after it were not transferred").arg(outcome.failed.constLast()));
    // Reading back happens only after a complete transfer. An incomplete run returns false without
    // reading anything, and without --verify the result is simply whether the run was complete.
    if (outcome.incomplete() || !verify)
        return !outcome.incomplete();
    // readBack is the callback for each area and part; the sequence decides what is read back and
    // how it is compared.
    const VerifyOutcome checked = sequence.verify([&runner, customerId](const AreaDescription &area, const QString &part) {
        return runner.readBack(area, customerId, part);
    });
    for (const QString &line : checked.describe())
        PrintOut(QStringLiteral("verify: ") + line);
    // Each entry is an area name with a byte count. For example, a key pgm with value 12 prints
    // "verify: pgm: 12 bytes sent are not read back by its get".
    for (auto it = checked.notReadBack.cbegin(); it != checked.notReadBack.cend(); ++it)
        PrintOut(QStringLiteral("verify: %1: %2 bytes sent are not read back by its get").arg(it.key()).arg(it.value()));
    if (checked.ok())
        PrintOut(QStringLiteral("verify: ok"));
    return checked.ok();
}

// Send changes with every right: "read first: <what>" for each part not known in this
// connection, "<what>: sent N blocks" for each part written, "<what>: failed: <why>", then the
// summary as the program shows it, with a line for each byte that did not read back. True when everything
// that differed was written and read back as sent.
bool runChanges(TransferRunner &runner, PanelLink &link, int customerId, const QStringList &only)
{
    // Writes go through the same halting callback as in runAll. Reading first and working out
    // which rows to send are separate callbacks in ChangesCalls.
    AllSequence sequence(link);
    sequence.transfer = [&runner, &sequence, customerId](const AreaDescription &area, const QString &part) {
        const bool ok = runner.send(area, customerId, part);
        if (!ok && runner.databaseFailed())
            sequence.halt();
        return ok;
    };
    AllSequence::ChangesCalls calls;
    // readFirst uses readBack, so a part not yet known in this connection is read from the panel
    // before the differences are worked out.
    calls.readFirst = [&runner, customerId](const AreaDescription &area, const QString &part) {
        return runner.readBack(area, customerId, part);
    };
    calls.rowsToSend = [&runner, customerId](const AreaDescription &area) { return runner.rowsToSend(area, customerId); };
    // Printed to standard error before the extra reads, so standard output keeps one line per
    // result.
    calls.aboutToRead = [](const QStringList &whats) {
        PrintError(QStringLiteral("not known in this connection, read first (this costs a read): ")
                   + whats.join(QStringLiteral(", ")));
    };
    AllRequest request;
    request.panelModel = runner.panelModel;
    request.only = only;
    request.customerId = customerId;
    // holdRows is switched on only for the span of runChanges, and off again before any line is
    // printed.
    runner.holdRows(true);
    const ChangesOutcome outcome = sequence.runChanges(request, calls);
    runner.holdRows(false);
    for (const QString &what : outcome.reading.done)
        PrintOut(QStringLiteral("read first: ") + what);
    for (const QString &what : outcome.sent)
        PrintOut(QStringLiteral("%1: sent %2 blocks").arg(what).arg(outcome.blocks.value(what)));
    // Failures of the reading phase are printed before those of the sending phase, each with its
    // reason.
    for (const AllOutcome *o : {&outcome.reading, &outcome.sending})
        for (const QString &failed : o->failed)
            PrintOut(failed + QStringLiteral(": failed: ") + o->reasons.value(failed));
    for (const QString &line : ChangesSummary(outcome))
        PrintOut(line);
    // The summary lines are printed whatever the result; the return value alone decides the exit
    // status.
    return outcome.ok();
}

// What the connection manager asks of the customer's record.
void wireCustomer(ConnectionManager &manager, DataModule &data, int customerId, const Row &access, bool callBack)
{
    // The access row, the call-back flag and the customer id are copied into the lambda. The codes
    // therefore come from the row as read before connecting, not from the database at the time of
    // the exchange.
    manager.accessCodes = [access, callBack, customerId] {
        const AccessValues values = AccessValuesOf(access);
        // Without --callback the call-back code is passed empty even when the customer has one, so
        // no call back is asked for.
        return AccessCodes{values.panelCode, values.accessCode, callBack ? values.callBackCode : QString(), customerId};
    };
    // data is captured by reference and must outlive the manager. A database error is printed and
    // swallowed, so storing the version cannot end the connection.
    manager.writePanelVersion = [&data, customerId](const QString &version) {
        try {
            // Only the PANEL_VERSION column is written, through a customer import with no other
            // tables.
            Row record{{QStringLiteral("PANEL_VERSION"), version}};
            WriteCustomerImport(data, customerId, CustomerImport{record, {}});
        } catch (const DatabaseError &e) {
            PrintError(e.message());
        }
    };
}

// Shared body of get and send. The direction decides the usage text, which options exist and which
// runner call moves a single area.
int transfer(const QStringList &arguments, const Globals &globals, Direction direction)
{
    const QString command = direction == Direction::Get ? QStringLiteral("get") : QStringLiteral("send");
    CommandParser parser(QStringLiteral("delvolite-cli %1 --customer ID --area NAME|all [--areas A,B,C] %2 "
                                        "[--group NAME | --partition N]%3")
                             .arg(command, PanelOptions::usage(),
                                  direction == Direction::Send ? QStringLiteral(" [--verify | --changes-only]") : QString()),
                         description(direction));
    const PanelOptions p;
    const TransferOptions o;
    p.addTo(parser);
    for (const QCommandLineOption &option : {o.area, o.areas, o.group, o.partition})
        parser.addOption(option);
    if (direction == Direction::Send) {
        parser.addOption(o.verify);
        parser.addOption(o.changesOnly);
    }
    // A non-negative result is returned as the exit status at once; only a negative one lets the
    // command go on.
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;

    // The command line first, so that nothing is opened for a wrong one.
    if (!parser.isSet(p.customer) || !parser.isSet(o.area)) {
        PrintError(QStringLiteral("--customer ID and --area NAME are required"));
        return kExitUsage;
    }
    // all is tested by exact text. The area pointer stays null for it unless an area of that name
    // is registered.
    const bool all = parser.value(o.area) == QLatin1String(kAllAreas);
    const AreaDescription *area = FindArea(parser.value(o.area));
    if (!area && !all) {
        PrintError(QStringLiteral("no area \"%1\"; the areas are: %2, or all").arg(parser.value(o.area), AreaNames()));
        return kExitUsage;
    }
    const std::optional<QStringList> only = chosenAreas(parser, o, all);
    if (!only)
        return kExitUsage;
    if (parser.isSet(o.group) && parser.isSet(o.partition)) {
        PrintError(QStringLiteral("--group and --partition exclude each other"));
        return kExitUsage;
    }
    // With neither option set, both values are empty, so part is empty; the option texts describe
    // that as every group or both partitions in turn.
    const QString part = parser.isSet(o.group) ? parser.value(o.group) : parser.value(o.partition);
    const bool verify = direction == Direction::Send && parser.isSet(o.verify);
    // For example, send --area all --partition 1 stops here, while send --area pgm --partition 1
    // goes on to the check of the area's parts.
    if ((all || verify) && !part.isEmpty()) {
        PrintError(QStringLiteral("--area all and --verify run every part of each area: no --group or --partition"));
        return kExitUsage;
    }
    const bool changesOnly = direction == Direction::Send && parser.isSet(o.changesOnly);
    // --changes-only needs --area all and refuses --verify. For get it is never set, because the
    // option is not registered.
    if (changesOnly && (!all || verify)) {
        PrintError(QStringLiteral("--changes-only goes with --area all and reads back what it wrote itself: no --verify"));
        return kExitUsage;
    }
    // area is not null here. A non-empty part passed the check above, so all is false, and without
    // all an unknown area has already returned.
    if (!part.isEmpty() && !area->hasPart(part)) {
        PrintError(area->parts.isEmpty()
                       ? QStringLiteral("the area \"%1\" travels whole: no --group or --partition").arg(area->name)
                       : QStringLiteral("the area \"%1\" has no part \"%2\"; its parts are: %3")
                             .arg(area->name, part, area->parts.join(QStringLiteral(", "))));
        return kExitUsage;
    }
    return RunConnected(arguments, globals, parser, p, [&](ConnectedPanel &panel) {
        // The rows of a Get are committed at once, and only those of the area's own tables.
        TransferRunner runner(panel.data, panel.link, WriteBack::Commit);
        // The panel model learned from the connection goes into every request built from this
        // runner.
        runner.panelModel = panel.manager.PanelModel;
        if (changesOnly)
            return runChanges(runner, panel.link, panel.customerId, *only);
        // There are three routes. --changes-only goes to runChanges. --area all or --verify goes
        // through the sequence, where a verified single area is a one-name list printed without a
        // summary. Otherwise a single runner call moves the area and part.
        return all || verify ? runAll(runner, panel.link, panel.customerId, direction,
                                      all ? *only : QStringList{area->name}, verify, all)
               : direction == Direction::Get ? runner.get(*area, panel.customerId, part)
                                             : runner.send(*area, panel.customerId, part);
    });
}

}  // namespace

// Only builds the options. The default baud speeds named in the help are chosen in RunConnected,
// which also checks which options go together.
PanelOptions::PanelOptions()
    : customer(CustomerOption()),
      serial{QStringLiteral("serial"), QStringLiteral("Connect over the interface cable on DEVICE."),
                              QStringLiteral("DEVICE")},
      modem{QStringLiteral("modem"), QStringLiteral("Connect through the modem on DEVICE."),
                             QStringLiteral("DEVICE")},
      baud{QStringLiteral("baud"),
                            QStringLiteral("Line speed: one of %1 (default 9600 on the cable, 1200 with a modem).")
                                .arg(BaudRateTexts().join(QStringLiteral(", "))),
                            QStringLiteral("N")},
      phone{QStringLiteral("phone"), QStringLiteral("The panel's telephone number (with --modem)."),
                             QStringLiteral("NUMBER")},
      callBack{QStringLiteral("callback"),
                                QStringLiteral("With --modem: give the customer's call-back code, so that the panel "
                                               "hangs up and calls back, and wait for its call.")},
      tcp{QStringLiteral("tcp"),
                           QStringLiteral("Connect over TCP/IP to the module with a fixed address HOST (a name or an "
                                          "IPv4 address) on PORT."),
                           QStringLiteral("HOST:PORT")},
      listen{QStringLiteral("listen"),
                              QStringLiteral("Listen on PORT for the module with a changing address: prints the SMS "
                                             "text that asks it to connect back, and waits for it (Ctrl-C cancels)."),
                              QStringLiteral("PORT")},
      externalAddress{QStringLiteral("external-address"),
                                       QStringLiteral("With --listen: this workstation's external IPv4 address, "
                                                      "instead of asking the external-address services."),
                                       QStringLiteral("A")},
      trace{QStringLiteral("trace"),
                             QStringLiteral("Append the protocol trace to FILE (secrets masked)."),
                             QStringLiteral("FILE")}
{
}

QString PanelOptions::usage()
{
    // Mirrors the checks of RunConnected: exactly one way, --phone with --modem (optional with
    // --listen), --callback only with --modem, and --external-address only with --listen.
    return QStringLiteral("(--serial DEVICE [--baud N] | --modem DEVICE --phone NUMBER [--baud N] [--callback] | "
                          "--tcp HOST:PORT | --listen PORT [--external-address A] [--phone NUMBER]) [--trace FILE]");
}

void PanelOptions::addTo(CommandParser &parser) const
{
    // --customer is among these, which is why transfer can test p.customer on its own parser.
    for (const QCommandLineOption &option :
         {customer, serial, modem, baud, phone, callBack, tcp, listen, externalAddress, trace})
        parser.addOption(option);
}

// Checks the connection options, turns them into a PanelWay, opens the data and selects the
// customer, then hands the connection and the run callback to ConnectAndRun. Misuse returns
// kExitUsage before anything is opened; a failure to open or to select the customer returns
// kExitFailed.
int RunConnected(const QStringList &arguments, const Globals &globals, const CommandParser &parser,
                 const PanelOptions &o, const std::function<bool(ConnectedPanel &)> &run, bool besideOwner,
                 ConnectReport *report)
{
    if (!parser.isSet(o.customer)) {
        PrintError(QStringLiteral("--customer ID is required"));
        return kExitUsage;
    }
    // A value that parser.number cannot take returns kExitUsage; no message is printed at this
    // point.
    const std::optional<int> id = parser.number(o.customer);
    if (!id)
        return kExitUsage;
    const bool byModem = parser.isSet(o.modem);
    const bool byTcp = parser.isSet(o.tcp);
    const bool byListen = parser.isSet(o.listen);
    // Counting the set options as ints makes both none and two or more of them an error.
    if (int(byModem) + int(parser.isSet(o.serial)) + int(byTcp) + int(byListen) != 1) {
        PrintError(QStringLiteral("give one of --serial DEVICE, --modem DEVICE, --tcp HOST:PORT and --listen PORT"));
        return kExitUsage;
    }
    // Case by case: --modem without --phone fails the first test, as does --serial or --tcp with
    // --phone. --listen may have a phone or not. --callback fails without --modem.
    if ((byModem != parser.isSet(o.phone) && !byListen) || (parser.isSet(o.callBack) && !byModem)) {
        PrintError(QStringLiteral("--phone NUMBER is needed with --modem, and --callback only with it"));
        return kExitUsage;
    }
    if (parser.isSet(o.externalAddress) && !byListen) {
        PrintError(QStringLiteral("--external-address only with --listen"));
        return kExitUsage;
    }
    if (parser.isSet(o.externalAddress) && !IsDottedIPv4(parser.value(o.externalAddress))) {
        // The panel is asked to connect to this address: a typing error would have it wait for nothing.
        PrintError(QStringLiteral("--external-address takes an IPv4 address such as 203.0.113.5, not \"%1\"")
                       .arg(parser.value(o.externalAddress)));
        return kExitUsage;
    }
    QString tcpHost;
    QString tcpPort;
    if (byTcp) {
        const QString value = parser.value(o.tcp);
        // The last colon splits the value, so name:4001 gives the host name and the port text
        // 4001. With no colon, colon is -1 and colon <= 0 rejects it, just as it rejects the empty
        // host in :4001.
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        tcpHost = value.left(colon);
        tcpPort = value.mid(colon + 1);
        bool ok = false;
        // The port is checked as a number but kept as text for the settings.
        const uint port = tcpPort.toUInt(&ok);
        if (colon <= 0 || !ok || port == 0 || port > 65535) {
            PrintError(QStringLiteral("--tcp takes HOST:PORT, PORT 1 to 65535"));
            return kExitUsage;
        }
    }
    if (byListen) {
        bool ok = false;
        const uint port = parser.value(o.listen).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            PrintError(QStringLiteral("--listen takes a PORT from 1 to 65535"));
            return kExitUsage;
        }
    }
    PanelWay way;
    way.kind = byTcp ? PanelWay::Kind::Tcp : byListen ? PanelWay::Kind::Listen : byModem ? PanelWay::Kind::Modem
                                                                                         : PanelWay::Kind::Serial;
    // Without --baud, the modem starts at kDefaultBaudIndex and every other way at
    // kInterfaceBaudIndex. A --baud value must match one of BaudRateTexts exactly, and its
    // position in that list becomes the index.
    way.baudIndex = byModem ? kDefaultBaudIndex : kInterfaceBaudIndex;
    if (parser.isSet(o.baud)) {
        way.baudIndex = int(BaudRateTexts().indexOf(parser.value(o.baud)));
        if (way.baudIndex < 0) {
            PrintError(QStringLiteral("--baud takes one of %1").arg(BaudRateTexts().join(QStringLiteral(", "))));
            return kExitUsage;
        }
    }
    // Fields that belong to other ways stay empty strings, since an unset option's value is empty.
    way.device = byModem ? parser.value(o.modem) : parser.value(o.serial);
    way.phone = parser.value(o.phone);
    way.callBack = parser.isSet(o.callBack);
    way.tcpHost = tcpHost;
    way.tcpPort = tcpPort;
    way.listenPort = parser.value(o.listen);
    way.externalAddress = parser.value(o.externalAddress);

    // besideOwner is handed to OpenData unchanged.
    OpenData open(globals, {}, besideOwner);
    if (!open.ok() || !open.selectCustomer(*id))
        return kExitFailed;
    return ConnectAndRun(open, *id, way, ProtocolTrace::fileFromArguments(arguments), run, report);
}

// Names the way for the transfer history. Serial, and any kind the switch does not list, falls
// through to the serial text.
QString PanelWay::text() const
{
    switch (kind) {
    case Kind::Tcp:
        return QStringLiteral("TCP/IP %1:%2").arg(tcpHost, tcpPort);
    case Kind::Listen:
        return QStringLiteral("TCP/IP callback :%1").arg(listenPort);
    case Kind::Modem:
        return QStringLiteral("modem %1 %2").arg(device, phone);
    case Kind::Serial:
        break;
    }
    return QStringLiteral("serial %1").arg(device);
}

// Reads the customer's rows, then prepares the link, the trace and the connection manager for the
// way. It connects, runs the callback and ends the connection. Every failure from the connect
// attempt on goes through the failed lambda, which fills the report and prints the reason.
int ConnectAndRun(OpenData &open, int customerId, const PanelWay &way, const QString &traceFile,
                  const std::function<bool(ConnectedPanel &)> &run, ConnectReport *report)
{
    ConnectReport ignored;
    // Callers that pass no report take the same code path, writing into a local report.
    ConnectReport &told = report ? *report : ignored;
    // Reset first, so no field carries over from an earlier call with the same report.
    told = {};
    DataModule &data = open.data();
    TableSet rows;
    try {
        rows = data.readCustomerRows(customerId);
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    // Takes the first row of the access table. A missing table or row gives a default-constructed
    // Row rather than an error.
    const Row access = rows.value(QLatin1String(kAccessTable)).value(0);
    if (way.callBack && AccessValuesOf(access).callBackCode.isEmpty()) {
        PrintError(QStringLiteral("the customer has no call-back code (%1 CALLBACK_CODE)").arg(QLatin1String(kAccessTable)));
        return kExitFailed;
    }

    PanelLink link;
    // Secrets are set before the trace file is opened, so masking applies from its first line.
    link.trace().setSecrets(AreaSecrets());
    if (!traceFile.isEmpty()) {
        QString error;
        if (!link.trace().open(traceFile, &error)) {
            PrintError(error);
            return kExitFailed;
        }
    }
    const bool byTcp = way.kind == PanelWay::Kind::Tcp;
    const bool byListen = way.kind == PanelWay::Kind::Listen;
    const bool byModem = way.kind == PanelWay::Kind::Modem;
    ConnectionManager manager(link);
    wireCustomer(manager, data, customerId, access, way.callBack);
    LinkSettings &settings = manager.modem().settings;
    // --listen uses the TCP connection kind too; the tcpKind set in each branch below is what
    // differs between the two TCP ways.
    settings.connectionKind = byTcp || byListen ? TcpConnection : byModem ? ModemConnection : DirectConnection;
    if (byTcp) {
        // A name or an address: both go through the resolver, which takes an address as it is.
        settings.tcpKind = 0;
        settings.addressKind = 0;
        settings.panelAddress = way.tcpHost;
        settings.panelPort = way.tcpPort;
    }
    if (byListen) {
        settings.tcpKind = 1;
        settings.smsTrigger = 1;  // the SMS text is shown (printed) and sent by a person
        settings.dynamicIPPort = way.listenPort;
        settings.dynamicIPPhone = way.phone.isEmpty() ? QStringLiteral("NEXOR-G") : way.phone;
        manager.externalAddress = way.externalAddress;
        // The services are read from the stored settings only when the manager calls this lambda;
        // data must outlive the manager.
        manager.externalAddressServices = [&data] { return ExternalAddressServices(data.settings()); };
    }
    settings.baudrate = way.baudIndex;
    settings.panelPhone = way.phone;
    manager.modem().portText = way.device;
    // The panel's history notes the way of every transfer of this connection.
    SetSnapshotOrigin([text = way.text()] { return SnapshotOrigin{QString(), QString(), text, QString()}; });

    // Declared after link, so it is destroyed before the link its notifier refers to. It is made
    // before the connect, so the connect's own waits can be cancelled as well.
    const CancelOnSignal cancel(link);
    // A line that drops ends the waits without a message of the engine's: say it here. The end of
    // the connection that this program makes itself is no drop.
    bool lineDropped = false;
    bool ending = false;
    // lineDropped only ever turns true, and only while ending is false, that is, before this
    // function starts its own disconnect.
    const auto dropped = [&lineDropped, &ending] { lineDropped = lineDropped || !ending; };
    QObject::connect(&manager.modem(), &SerialModem::portDropped, dropped);
    QObject::connect(&manager.tcpClient(), &Transport::disconnected, dropped);
    // Messages are chosen in this order: a cancel first, then a TCP connection closed from the
    // other end, then any other drop, counting a NO CARRIER in the last reply. A trace error is
    // added in every case, and the result is always kExitFailed.
    const auto failed = [&cancel, &link, &lineDropped, &told, byTcp] {
        told.cancelled = cancel.cancelled();
        told.lineDropped = lineDropped || link.LastReplyText.contains(QLatin1String("NO CARRIER"));
        if (cancel.cancelled())
            PrintError(QStringLiteral("cancelled"));
        else if (lineDropped && byTcp)
            PrintError(QStringLiteral("the connection to the panel was lost: the module at the other end closed it "
                                      "before the transfer was done"));
        else if (told.lineDropped)
            PrintError(QStringLiteral("the connection to the panel was lost: the panel or the line hung up before "
                                      "the transfer was done"));
        if (!link.trace().error().isEmpty())
            PrintError(link.trace().error());
        return kExitFailed;
    };
    const bool up = byTcp || byListen ? manager.ConnectByTcp()
                    : byModem        ? manager.ConnectByModem()
                                     : manager.ConnectDirect();
    // Recorded whether or not the connect succeeded.
    told.accessRefused = manager.AccessRefused;
    if (!up)
        return failed();
    told.connected = true;
    ConnectedPanel panel{open, data, customerId, link, manager};
    // This is the callback's own result; a cancel during the run is checked separately below.
    const bool done = run(panel);
    // Set before DisconnectPanel, so the port closing that follows is not reported as a drop.
    ending = true;
    if (link.LinkConnected) {
        // After a cancel the pauses between the end-of-connection frames would end at once and the
        // port close before the frames are out.
        link.CancelRequested = false;
        manager.DisconnectPanel();
    }
    // A run that returned true still fails when a cancel came in meanwhile.
    if (!done || cancel.cancelled())
        return failed();
    // A trace cut off by a full disk is a failure of what was asked, though the panel is done.
    return link.trace().error().isEmpty() ? kExitOk : failed();
}


// Entry point of the get command; all the work is done in transfer.
int RunGet(const QStringList &arguments, const Globals &globals)
{
    return transfer(arguments, globals, Direction::Get);
}

// Entry point of the send command; only this direction registers --verify and --changes-only.
int RunSend(const QStringList &arguments, const Globals &globals)
{
    return transfer(arguments, globals, Direction::Send);
}

}  // namespace delvo::cli
