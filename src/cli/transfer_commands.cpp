// The panel commands: get and send of one programming area over the interface cable or a modem.

#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

#include "cli/cli.h"
#include "core/database/connection.h"
#include "core/database/customer_json.h"
#include "core/database/schema.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/modem.h"
#include "core/areas/access.h"
#include "core/areas/registry.h"
#include "core/transfer/transfer_runner.h"

namespace delvo::cli {

namespace {

enum class Direction { Get, Send };

// Ctrl-C (SIGINT) or SIGTERM during a transfer is the program's Cancel command: the wait in
// progress ends, and the connection is ended as usual, so the panel hears that it is over and the
// port is closed. A second signal ends the program at once.
class CancelOnSignal {
public:
    explicit CancelOnSignal(PanelLink &link)
    {
        if (::pipe(s_pipe) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, &link] {
            char c = 0;
            if (::read(s_pipe[0], &c, 1) == 1) {
                m_cancelled = true;
                link.requestCancel();
            }
        });
        struct sigaction action {};
        action.sa_handler = &CancelOnSignal::onSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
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
    static void onSignal(int)
    {
        const char c = 1;
        [[maybe_unused]] const auto written = ::write(s_pipe[1], &c, 1);
    }

    static inline int s_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    bool m_cancelled = false;
};

QString description(Direction direction)
{
    const QString what = direction == Direction::Get
                             ? QStringLiteral("Reads one programming area from the panel into the customer's rows.")
                             : QStringLiteral("Writes one programming area of the customer to the panel.");
    return what
           + QStringLiteral(
               "\nThe connection is the program's: the code exchange with the panel code, access code and\n"
               "call-back code of the customer's access settings, then the area's blocks, then the end of\n"
               "the connection. The link's messages go to standard error; the exit status is 0 only when\n"
               "the transfer succeeded.");
}

// What the connection manager asks of the customer's record.
void wireCustomer(ConnectionManager &manager, DataModule &data, int customerId, const Row &access, bool callBack)
{
    manager.accessCodes = [access, callBack] {
        const AccessValues values = AccessValuesOf(access);
        return AccessCodes{values.panelCode, values.accessCode, callBack ? values.callBackCode : QString()};
    };
    manager.writePanelVersion = [&data, customerId](const QString &version) {
        try {
            Row record{{QStringLiteral("PANEL_VERSION"), version}};
            WriteCustomerImport(data, customerId, CustomerImport{record, {}});
        } catch (const DatabaseError &e) {
            PrintError(e.message());
        }
    };
}

int transfer(const QStringList &arguments, const Globals &globals, Direction direction)
{
    const QString command = direction == Direction::Get ? QStringLiteral("get") : QStringLiteral("send");
    CommandParser parser(QStringLiteral("delvolite-cli %1 --customer ID --area NAME %2 [--group NAME | --partition N]")
                             .arg(command, PanelOptions::usage()),
                         description(direction));
    const PanelOptions o;
    const QCommandLineOption area{QStringLiteral("area"), QStringLiteral("The area to transfer: %1.").arg(AreaNames()),
                                  QStringLiteral("NAME")};
    const QCommandLineOption group{
        QStringLiteral("group"),
        QStringLiteral("For an area sent in groups (zones): only this group; without it, every group of the connected "
                       "panel's model in turn."),
        QStringLiteral("NAME")};
    const QCommandLineOption partition{QStringLiteral("partition"),
                                       QStringLiteral("For an area sent per partition: only this partition; without "
                                                      "it, both in turn."),
                                       QStringLiteral("N")};
    o.addTo(parser);
    for (const QCommandLineOption &option : {area, group, partition})
        parser.addOption(option);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;

    // The command line first, so that nothing is opened for a wrong one.
    if (!parser.isSet(area)) {
        PrintError(QStringLiteral("--customer ID and --area NAME are required"));
        return kExitUsage;
    }
    const AreaDescription *areaDescription = FindArea(parser.value(area));
    if (!areaDescription) {
        PrintError(QStringLiteral("no area \"%1\"; the areas are: %2").arg(parser.value(area), AreaNames()));
        return kExitUsage;
    }
    if (parser.isSet(group) && parser.isSet(partition)) {
        PrintError(QStringLiteral("--group and --partition exclude each other"));
        return kExitUsage;
    }
    const QString part = parser.isSet(group) ? parser.value(group) : parser.value(partition);
    if (!part.isEmpty() && !areaDescription->hasPart(part)) {
        PrintError(areaDescription->parts.isEmpty()
                       ? QStringLiteral("the area \"%1\" travels whole: no --group or --partition").arg(areaDescription->name)
                       : QStringLiteral("the area \"%1\" has no part \"%2\"; its parts are: %3")
                             .arg(areaDescription->name, part, areaDescription->parts.join(QStringLiteral(", "))));
        return kExitUsage;
    }
    return RunConnected(arguments, globals, parser, o, [&](ConnectedPanel &panel) {
        // The rows of a Get are committed at once, and only those of the area's own tables.
        TransferRunner runner(panel.data, panel.link, WriteBack::Commit);
        runner.panelModel = panel.manager.PanelModel;
        return direction == Direction::Get ? runner.get(*areaDescription, panel.customerId, part)
                                           : runner.send(*areaDescription, panel.customerId, part);
    });
}

}  // namespace

PanelOptions::PanelOptions()
    : customer(CustomerOption()),
      serial{QStringLiteral("serial"), QStringLiteral("Connect over the interface cable on DEVICE."), QStringLiteral("DEVICE")},
      modem{QStringLiteral("modem"), QStringLiteral("Connect through the modem on DEVICE."), QStringLiteral("DEVICE")},
      baud{QStringLiteral("baud"),
           QStringLiteral("Line speed: one of %1 (default 9600 on the cable, 1200 with a modem).")
               .arg(BaudRateTexts().join(QStringLiteral(", "))),
           QStringLiteral("N")},
      phone{QStringLiteral("phone"), QStringLiteral("The panel's telephone number (with --modem)."), QStringLiteral("NUMBER")},
      callBack{QStringLiteral("callback"),
               QStringLiteral("With --modem: give the customer's call-back code, so that the panel hangs up and calls "
                              "back, and wait for its call.")},
      trace{QStringLiteral("trace"), QStringLiteral("Append the protocol trace to FILE (secrets masked)."),
            QStringLiteral("FILE")}
{
}

QString PanelOptions::usage()
{
    return QStringLiteral("(--serial DEVICE [--baud N] | --modem DEVICE --phone NUMBER [--baud N] [--callback]) "
                          "[--trace FILE]");
}

void PanelOptions::addTo(CommandParser &parser) const
{
    for (const QCommandLineOption &option : {customer, serial, modem, baud, phone, callBack, trace})
        parser.addOption(option);
}

int RunConnected(const QStringList &arguments, const Globals &globals, const CommandParser &parser,
                 const PanelOptions &o, const std::function<bool(ConnectedPanel &)> &run)
{
    if (!parser.isSet(o.customer)) {
        PrintError(QStringLiteral("--customer ID is required"));
        return kExitUsage;
    }
    const std::optional<int> id = parser.number(o.customer);
    if (!id)
        return kExitUsage;
    const bool byModem = parser.isSet(o.modem);
    if (byModem == parser.isSet(o.serial)) {
        PrintError(QStringLiteral("give one of --serial DEVICE and --modem DEVICE"));
        return kExitUsage;
    }
    if (byModem != parser.isSet(o.phone) || (parser.isSet(o.callBack) && !byModem)) {
        PrintError(QStringLiteral("--phone NUMBER is needed with --modem, and --phone and --callback only with it"));
        return kExitUsage;
    }
    int baudIndex = byModem ? kDefaultBaudIndex : kInterfaceBaudIndex;
    if (parser.isSet(o.baud)) {
        baudIndex = int(BaudRateTexts().indexOf(parser.value(o.baud)));
        if (baudIndex < 0) {
            PrintError(QStringLiteral("--baud takes one of %1").arg(BaudRateTexts().join(QStringLiteral(", "))));
            return kExitUsage;
        }
    }

    OpenData open(globals);
    if (!open.ok() || !open.selectCustomer(*id))
        return kExitFailed;
    DataModule &data = open.data();
    TableSet rows;
    try {
        rows = data.readCustomerRows(*id);
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    const Row access = rows.value(QLatin1String(kAccessTable)).value(0);
    const bool callBack = parser.isSet(o.callBack);
    if (callBack && AccessValuesOf(access).callBackCode.isEmpty()) {
        PrintError(QStringLiteral("the customer has no call-back code (%1 CALLBACK_CODE)").arg(QLatin1String(kAccessTable)));
        return kExitFailed;
    }

    PanelLink link;
    link.trace().setSecrets(AreaSecrets());
    const QString traceFile = ProtocolTrace::fileFromArguments(arguments);
    if (!traceFile.isEmpty()) {
        QString error;
        if (!link.trace().open(traceFile, &error)) {
            PrintError(QStringLiteral("%1: %2").arg(traceFile, error));
            return kExitFailed;
        }
    }
    ConnectionManager manager(link);
    wireCustomer(manager, data, *id, access, callBack);
    LinkSettings &settings = manager.modem().settings;
    settings.connectionKind = byModem ? ModemConnection : DirectConnection;
    settings.baudrate = baudIndex;
    settings.panelPhone = parser.value(o.phone);
    manager.modem().portText = byModem ? parser.value(o.modem) : parser.value(o.serial);

    const CancelOnSignal cancel(link);
    const auto failed = [&cancel] {
        if (cancel.cancelled())
            PrintError(QStringLiteral("cancelled"));
        return kExitFailed;
    };
    if (!(byModem ? manager.ConnectByModem() : manager.ConnectDirect()))
        return failed();
    ConnectedPanel panel{open, data, *id, link, manager};
    const bool done = run(panel);
    if (link.LinkConnected) {
        // After a cancel the pauses between the end-of-connection frames would end at once and the
        // port close before the frames are out.
        link.CancelRequested = false;
        manager.DisconnectPanel();
    }
    if (!done || cancel.cancelled())
        return failed();
    return kExitOk;
}

int RunGet(const QStringList &arguments, const Globals &globals)
{
    return transfer(arguments, globals, Direction::Get);
}

int RunSend(const QStringList &arguments, const Globals &globals)
{
    return transfer(arguments, globals, Direction::Send);
}

}  // namespace delvo::cli
