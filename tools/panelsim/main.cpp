// delvolite-panelsim: a simulated alarm panel on a pseudo-terminal or a TCP socket.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTime>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "panelsim/sim_areas.h"
#include "panelsim/sim_memory.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "panelsim/sim_monitor.h"
#include "panelsim/sim_panel.h"

using namespace delvo::sim;

namespace {

// Both ends of the socket pair that carries SIGINT and SIGTERM into the event loop. They stay -1
// unless socketpair succeeds. The handler writes to index 1 and a QSocketNotifier watches index 0.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it does nothing but write one byte with write(), which is
// async-signal-safe. The notifier on the other end quits the loop, and all shutdown work happens
// after app.exec() returns. The write result is ignored because a handler has nowhere to report
// it.
void OnSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
}

// One --help row per simulated area: the number as two zero-padded hex digits, the size
// right-aligned in four columns, then the name. Example: area 8 of 490 bytes prints "  08   490
// bytes  " followed by the name.
QString AreaList()
{
    QStringList rows;
    for (const SimArea &a : SimAreas())
        rows.append(QStringLiteral("  %1  %2 bytes  %3").arg(a.number, 2, 16, QLatin1Char('0')).arg(a.size, 4).arg(QLatin1String(a.name)));
    return rows.join(QLatin1Char('\n'));
}

// Same layout for the memory ranges, with the address as four zero-padded hex digits (0x100 prints
// "0100") and the size right-aligned in five columns.
QString MemoryList()
{
    QStringList rows;
    for (const SimMemoryRange &r : SimMemoryRanges())
        rows.append(QStringLiteral("  %1  %2 bytes  %3").arg(r.address, 4, 16, QLatin1Char('0')).arg(r.size, 5).arg(QLatin1String(r.name)));
    return rows.join(QLatin1Char('\n'));
}

// The help text is fixed prose with two tables spliced in. The tables come from SimAreas() and
// SimMemoryRanges(), so they list whatever those return.
QString Description()
{
    return QStringLiteral(
               "A simulated alarm panel for Delvo Lite. It answers the panel protocol on one line:\n"
               "  --pty                 a pseudo-terminal; its device path is printed on the first line of\n"
               "                        standard output; open it as the serial port (9600 8N1, raw).\n"
               "  --listen [HOST:]PORT  a TCP/IP module with a fixed address: one frame per line, CR LF\n"
               "                        (HOST defaults to 127.0.0.1; PORT 0 picks a free port, printed).\n"
               "  --connect HOST:PORT   call-back: connects to the program's listening port and answers\n"
               "                        the request lines it sends.\n"
               "\n"
               "Answers: code exchange 0x50/0x51 (0x52 granted: 12 bytes with the model byte at index 9,\n"
               "11 bytes for a Kestra16; 0x54 wrong access code; 0x51 carrying the programmed call-back code\n"
               "answers 0x53), area read 0x56 + area and 0x57 for each next block of 70 bytes (replies carry\n"
               "image bytes only, the last block what is left), repeat of the last reply on (555555),\n"
               "area write 0x58 + area + data and 0x59 + sequence k + data at offset 70k, each acknowledged\n"
               "with (5A5A5A), memory read 0x66 addr-hi addr-lo count and write 0x67 addr-hi addr-lo count\n"
               "data over a flat 64 KiB memory, factory restore (646464) acknowledged with (5A5A5A) (every\n"
               "area but 08 and every memory range below back to zeros), end of connection (5F5F5F). Frames with a bad trailer and\n"
               "requests it cannot serve are not answered (see the log). The panel code, access code and\n"
               "call-back code live in the access area 08, so writing that area changes them.\n"
               "\n"
               "Areas:\n")
        + AreaList()
        + QStringLiteral("\n\nMemory ranges (a fresh panel holds the wireless factory state, unprogrammed FF\n"
                         "power supplies, the option byte 82 and a factory parameters and times programming;\n"
                         "0x68 00 + six mask bytes deletes wireless peripherals, 0x69 restores\n"
                         "the wireless factory state, both acknowledged with (5A5A5A)):\n")
        + MemoryList()
        + QStringLiteral(
               "\n\n"
               "Live status and events: read area 00 is the live status (49 bytes); arm 0x63, bypass 0x62,\n"
               "set clock 0x61, system information 0x6A, wireless levels 0x6B, the event memory 0x5C / 0x5E /\n"
               "0x5D and its clear 0x60 are answered; the Nexor module data sits at memory 6000. The state\n"
               "follows the commands and the clock runs. --control FILE applies lines appended to FILE:\n"
               "  violate N, restore N, tamper N, untamper N, inuse N, unused N (zone N), mains fail|ok,\n"
               "  fuse blown|ok, siren sound|silent|trouble|ok, pgm N on|off, alarm CAUSE, battery RAW,\n"
               "  receiver on|off, keypads N, event SOURCE CODE DETAIL, events N, clear-events\n"
               "\n"
               "Faults (--fault may be given several times): MODE, MODE@N, MODE@N-M or MODE@N- where N\n"
               "counts the valid request frames received (1 = the first) and MODE is one of\n"
               "  drop     the reply is not sent (a repeat request still gets it)\n"
               "  corrupt  the exclusive-or byte of the reply is inverted\n"
               "  echo     the request comes back first, the reply --echo-gap-ms after it was read\n"
               "  delay    the reply waits --delay-ms\n"
               "  split    the reply is written in two pieces, the second --split-gap-ms after the\n"
               "           first was read (on a pseudo-terminal; on TCP after it was written)\n"
               "  hangup   the request is not answered and the line is dropped\n"
               "  garble   the request arrives garbled: it is neither acted on nor answered\n"
               "  repeat   a write stores the data of the write before it, and is acknowledged\n"
               "Example: --fault drop@2 --fault corrupt@5-  drops the 2nd reply and corrupts from the 5th on.\n"
               "\n"
               "State file (--state, --dump), every key optional on load, bytes as upper-case hex:\n"
               "  {\"identity\": {\"model\": \"kestra32\", \"modelByte\": \"20\", \"firmwareVersion\": \"70\",\n"
               "                \"firmwareDate\": \"0F0315\", \"panelCode\": \"1111\", \"accessCode\": \"1234\",\n"
               "                \"callBackCode\": \"\"},\n"
               "   \"areas\": {\"04\": \"<490 bytes>\", ...},\n"
               "   \"memory\": [{\"address\": \"0100\", \"data\": \"<bytes>\"}, ...]}\n"
               "Options given on the command line override the file.\n"
               "\n"
               "The program ends, writing its state (--state, --dump) and, with --log, a count of requests,\n"
               "repeats, replies, acknowledgements, bad frames and faults, on SIGINT or SIGTERM, when the\n"
               "pseudo-terminal is hung up (fault hangup) or when the call-back connection closes.\n"
               "\n"
               "Modem (--modem, with --pty): a Hayes-style modem sits in front of the panel. It answers AT\n"
               "commands with OK (--modem-at error or silent to refuse), dials on ATD with CONNECT 9600\n"
               "(--modem-dial no-carrier, busy, no-dialtone or silent) and carries frames once connected;\n"
               "when the panel ends the connection (5F5F5F) it reports NO CARRIER. Call-back: with\n"
               "--callback-code, a 0x51 exchange carrying that code is answered 0x53; the modem then hangs up\n"
               "(NO CARRIER), rings (RING every --ring-interval-ms) until it receives ATA, and answers\n"
               "CONNECT 9600; the exchange that follows is granted.\n"
               "\n"
               "Type a code exchange by hand, e.g. for the default access code 1234: (5012349676)\n"
               "(with --log -, a frame with a wrong trailer is logged together with the good one).");
}

// Accepts exactly four hex digits in either case, read as hex: "1234" becomes 0x1234. Anything
// else returns nullopt and the caller prints a usage error, including "123", "0x12" or five
// digits.
std::optional<quint16> CodeOption(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return quint16(text.toUInt(nullptr, 16));
}

// "7.0" (major.minor in decimal, each 0-15) or two hex digits "70".
std::optional<quint8> FirmwareOption(const QString &text)
{
    // The dotted form puts major in the high nibble and minor in the low one, so "7.0" gives 0x70
    // and "1.12" gives 0x1C. A part above 15 would not fit a nibble, so it is rejected. Any
    // two-digit text without a dot is read as hex, so "70" and "7.0" give the same byte.
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    if (const auto m = dotted.match(text); m.hasMatch()) {
        const int major = m.captured(1).toInt();
        const int minor = m.captured(2).toInt();
        if (major > 15 || minor > 15)
            return std::nullopt;
        return quint8((major << 4) | minor);
    }
    if (hex.match(text).hasMatch())
        return quint8(text.toUInt(nullptr, 16));
    return std::nullopt;
}

std::optional<QByteArray> DateOption(const QString &text)
{
    // Three decimal groups of one or two digits are stored as three raw bytes in the order
    // written: "15/03/21" gives bytes 15, 3, 21. Values are not range-checked, so "99/99/99" is
    // accepted. Each group is at most 99, so it fits in a char.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QByteArray date;
    for (int i = 1; i <= 3; ++i)
        date.append(char(m.captured(i).toInt()));
    return date;
}

bool HostPort(const QString &text, const QString &defaultHost, QString *host, quint16 *port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    *host = colon < 0 ? defaultHost : text.left(colon);
    bool ok = false;
    // *port receives the value truncated to 16 bits even when it is out of range; the false return
    // is what tells the caller.
    const uint p = text.mid(colon + 1).toUInt(&ok);
    *port = quint16(p);
    return ok && p <= 65535 && !host->isEmpty();
}

}  // namespace

// Builds a SimPanel from the options and attaches it to exactly one endpoint, with an optional
// modem in between. It then runs the event loop, and on the way out logs the counters and saves
// the state. Any option error returns 2 before the loop starts, so no state is written. A failed
// save after the loop returns 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("delvolite-panelsim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(Description());
    parser.addHelpOption();
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Answer on a new pseudo-terminal."));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Listen for one TCP connection at a time."),
                                    QStringLiteral("[HOST:]PORT"));
    const QCommandLineOption connectTo(QStringLiteral("connect"), QStringLiteral("Connect to the program (call-back)."),
                                       QStringLiteral("HOST:PORT"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("kestra16, kestra32 (default), tamrin or lumen."),
                                   QStringLiteral("MODEL"));
    const QCommandLineOption modelByte(QStringLiteral("model-byte"),
                                       QStringLiteral("Model byte of the 12-byte reply (default 20, lumen 10)."),
                                       QStringLiteral("HH"));
    const QCommandLineOption panelCode(QStringLiteral("panel-code"), QStringLiteral("Panel code (default 1111)."),
                                       QStringLiteral("HHHH"));
    const QCommandLineOption accessCode(QStringLiteral("access-code"), QStringLiteral("Access code (default 1234)."),
                                        QStringLiteral("HHHH"));
    const QCommandLineOption callBackCode(QStringLiteral("callback-code"),
                                          QStringLiteral("Call-back code (default none: 0x51 is granted like 0x50)."),
                                          QStringLiteral("HHHH"));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware version, 7.0 or hex 70 (default 7.0)."),
                                      QStringLiteral("VERSION"));
    const QCommandLineOption firmwareDate(QStringLiteral("firmware-date"),
                                          QStringLiteral("Firmware date (default 15/03/21)."), QStringLiteral("DD/MM/YY"));
    const QCommandLineOption requireLogin(QStringLiteral("require-login"),
                                          QStringLiteral("Answer nothing but the code exchange until access is granted."));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Load identity, areas and memory from this JSON file at start and "
                                                  "write them back at exit (unless --dump is given)."),
                                   QStringLiteral("FILE.json"));
    const QCommandLineOption dump(QStringLiteral("dump"),
                                  QStringLiteral("Write the state to this JSON file at exit (end of input, hang-up, "
                                                 "SIGINT, SIGTERM)."),
                                  QStringLiteral("FILE.json"));
    const QCommandLineOption fault(QStringLiteral("fault"), QStringLiteral("Inject a fault (see above)."),
                                   QStringLiteral("RULE"));
    const QCommandLineOption randomSeed(QStringLiteral("random-faults"),
                                        QStringLiteral("Inject faults at random, drawn from this seed."),
                                        QStringLiteral("SEED"));
    const QCommandLineOption randomPercent(QStringLiteral("random-percent"),
                                           QStringLiteral("Chance of a random fault per request (default 20)."),
                                           QStringLiteral("PERCENT"));
    const QCommandLineOption randomModes(QStringLiteral("random-modes"),
                                         QStringLiteral("Faults to draw from (default drop,corrupt,echo,delay,split)."),
                                         QStringLiteral("LIST"));
    const QCommandLineOption delayMs(QStringLiteral("delay-ms"), QStringLiteral("Delay of the delay fault (default 200)."),
                                     QStringLiteral("MS"));
    const QCommandLineOption splitGapMs(QStringLiteral("split-gap-ms"),
                                        QStringLiteral("Gap between the pieces of a split reply (default 50)."),
                                        QStringLiteral("MS"));
    const QCommandLineOption echoGapMs(QStringLiteral("echo-gap-ms"),
                                       QStringLiteral("Gap between an echo and the reply (default 50)."), QStringLiteral("MS"));
    const QCommandLineOption replyDelayMs(QStringLiteral("reply-delay-ms"),
                                          QStringLiteral("Think time before every reply (default 0)."), QStringLiteral("MS"));
    const QCommandLineOption lineRate(QStringLiteral("line-rate"),
                                      QStringLiteral("Hold every reply for the time the request and the reply take on a "
                                                     "serial line of BAUD, 8N1 (default off)."),
                                      QStringLiteral("BAUD"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Write every request, reply and fault to FILE (- for standard error)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption modem(QStringLiteral("modem"), QStringLiteral("Put a modem in front of the panel (with --pty)."));
    const QCommandLineOption modemDial(QStringLiteral("modem-dial"),
                                       QStringLiteral("Result of dialling: connect (default), no-carrier, busy, no-dialtone, silent."),
                                       QStringLiteral("RESULT"));
    const QCommandLineOption modemAt(QStringLiteral("modem-at"),
                                     QStringLiteral("Answer to other AT commands: ok (default), error, silent."),
                                     QStringLiteral("ANSWER"));
    const QCommandLineOption dialDelayMs(QStringLiteral("dial-delay-ms"),
                                         QStringLiteral("From dialling to its result (default 200)."), QStringLiteral("MS"));
    const QCommandLineOption ringDelayMs(QStringLiteral("ring-delay-ms"),
                                         QStringLiteral("From the call-back hang-up to the first RING (default 300)."),
                                         QStringLiteral("MS"));
    const QCommandLineOption ringIntervalMs(QStringLiteral("ring-interval-ms"),
                                            QStringLiteral("Between rings (default 500)."), QStringLiteral("MS"));
    // Options are registered in three addOptions calls; registration order only affects the order
    // of the --help listing.
    parser.addOptions({modem, modemDial, modemAt, dialDelayMs, ringDelayMs, ringIntervalMs});
    const QCommandLineOption control(QStringLiteral("control"),
                                     QStringLiteral("Apply the live-status control lines appended to FILE while running."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption events(QStringLiteral("events"),
                                    QStringLiteral("Events in the event memory at start (default 25; 300 fills it)."),
                                    QStringLiteral("N"));
    const QCommandLineOption unprogrammedSupplies(
        QStringLiteral("unprogrammed-power-supplies"),
        QStringLiteral("Start with the bus power supplies never programmed (all FF at 0D70)."));
    parser.addOptions({control, events, unprogrammedSupplies});
    parser.addOptions({pty, listen, connectTo, model, modelByte, panelCode, accessCode, callBackCode, firmware,
                       firmwareDate, requireLogin, state, dump, fault, randomSeed, randomPercent, randomModes, delayMs,
                       splitGapMs, echoGapMs, replyDelayMs, lineRate, log});
    parser.process(app);

    // Every validation failure below goes through this lambda: message on stderr, exit status 2.
    auto usage = [&](const QString &message) {
        err << "delvolite-panelsim: " << message << "\n";
        return 2;
    };
    // Counts the transport flags so that none, or two or more, are rejected alike.
    if (int(parser.isSet(pty)) + int(parser.isSet(listen)) + int(parser.isSet(connectTo)) != 1)
        return usage(QStringLiteral("give exactly one of --pty, --listen, --connect (see --help)"));

    SimPanel panel;
    QString error;
    // A state path that does not exist yet is not an error: the panel starts from its defaults,
    // and the same path is used for saving at exit. Only a file that exists but fails to load
    // stops the program.
    if (parser.isSet(state) && QFile::exists(parser.value(state)) && !panel.loadState(parser.value(state), &error))
        return usage(error);

    // Identity options are applied on top of the loaded state, so the command line overrides the
    // file. --model also resets the model byte to that model's default. --model-byte is checked
    // afterwards, so an explicit value wins. It is read as hex and only needs to be at most FF, so
    // "020" is accepted.
    SimIdentity id = panel.identity();
    if (parser.isSet(model)) {
        const auto m = ModelFromName(parser.value(model));
        if (!m)
            return usage(QStringLiteral("unknown model ") + parser.value(model));
        id.model = *m;
        id.modelByte = DefaultModelByte(*m);
    }
    if (parser.isSet(modelByte)) {
        bool ok = false;
        const uint b = parser.value(modelByte).toUInt(&ok, 16);
        if (!ok || b > 0xFF)
            return usage(QStringLiteral("--model-byte takes two hex digits"));
        id.modelByte = quint8(b);
    }
    if (parser.isSet(firmware)) {
        const auto v = FirmwareOption(parser.value(firmware));
        if (!v)
            return usage(QStringLiteral("--firmware takes 7.0 or two hex digits"));
        id.firmwareVersion = *v;
    }
    if (parser.isSet(firmwareDate)) {
        const auto d = DateOption(parser.value(firmwareDate));
        if (!d)
            return usage(QStringLiteral("--firmware-date takes DD/MM/YY"));
        id.firmwareDate = *d;
    }
    panel.setIdentity(id);
    // Pairs each code option with its SimPanel setter through a member-function pointer, so both
    // codes share one validation path. The error names the option by its first name, for example
    // "--panel-code takes four hex digits".
    const struct {
        const QCommandLineOption &option;
        void (SimPanel::*set)(quint16);
    } codeOptions[] = {{panelCode, &SimPanel::setPanelCode}, {accessCode, &SimPanel::setAccessCode}};
    for (const auto &c : codeOptions) {
        if (!parser.isSet(c.option))
            continue;
        const auto code = CodeOption(parser.value(c.option));
        if (!code)
            return usage(QStringLiteral("--%1 takes four hex digits").arg(c.option.names().constFirst()));
        (panel.*c.set)(*code);
    }
    if (parser.isSet(callBackCode)) {
        const auto code = CodeOption(parser.value(callBackCode));
        if (!code)
            return usage(QStringLiteral("--callback-code takes four hex digits"));
        // Only called when the option is given; otherwise the panel keeps whatever call-back code
        // the loaded state or its defaults hold.
        panel.setCallBackCode(code);
    }
    // Set on every run from the flag alone, whether or not it is present.
    panel.setRequireLogin(parser.isSet(requireLogin));
    if (parser.isSet(unprogrammedSupplies))
        UnprogramPowerSupplies(panel);

    // Each --fault rule is parsed and added in the order given. The first bad rule stops the
    // program.
    for (const QString &text : parser.values(fault)) {
        const auto rule = ParseFaultRule(text);
        if (!rule)
            return usage(QStringLiteral("bad --fault ") + text);
        panel.addFault(*rule);
    }
    // Random faults exist only when a seed is given. --random-percent and --random-modes are
    // ignored without --random-faults. Unset percent and modes keep their SimRandomFaults
    // defaults.
    if (parser.isSet(randomSeed)) {
        SimRandomFaults random;
        random.enabled = true;
        bool ok = false;
        random.seed = parser.value(randomSeed).toUInt(&ok);
        if (!ok)
            return usage(QStringLiteral("--random-faults takes a number"));
        if (parser.isSet(randomPercent)) {
            random.percent = parser.value(randomPercent).toInt(&ok);
            if (!ok || random.percent < 0 || random.percent > 100)
                return usage(QStringLiteral("--random-percent takes 0 to 100"));
        }
        if (parser.isSet(randomModes)) {
            // A given mode list replaces the default list entirely. Empty entries are skipped, so
            // "drop,,corrupt" yields two faults. Names are trimmed before lookup, but the error
            // message shows the name untrimmed.
            random.faults.clear();
            for (const QString &name : parser.value(randomModes).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const auto f = FaultFromName(name.trimmed());
                if (!f)
                    return usage(QStringLiteral("unknown fault ") + name);
                random.faults.append(*f);
            }
        }
        panel.setRandomFaults(random);
    }
    // Points each option at an int field in one of two structs so they share one parse-and-check
    // loop. Negative values are rejected, unset options keep the struct defaults, and 0 is
    // accepted, for example "--line-rate 0".
    SimFaultTiming timing;
    SimPacing pacing;
    const struct {
        const QCommandLineOption &option;
        int *field;
    } timingOptions[] = {{delayMs, &timing.delayMs},           {splitGapMs, &timing.splitGapMs},
                         {echoGapMs, &timing.echoGapMs},       {replyDelayMs, &pacing.replyDelayMs},
                         {lineRate, &pacing.lineBaud}};
    for (const auto &t : timingOptions) {
        if (!parser.isSet(t.option))
            continue;
        bool ok = false;
        *t.field = parser.value(t.option).toInt(&ok);
        if (!ok || *t.field < 0)
            return usage(QStringLiteral("--%1 takes a whole number").arg(t.option.names().constFirst()));
    }
    panel.setFaultTiming(timing);
    panel.setPacing(pacing);
    // --events goes through the same control-line parser as the --control file, as the line
    // "events N". Any failure there is reported with the fixed range message.
    if (parser.isSet(events) && !panel.monitor().applyControl(QStringLiteral("events ") + parser.value(events), &error))
        return usage(QStringLiteral("--events takes 0 to 1000"));
    // Held in a unique_ptr in main so the watcher lives until main returns. Its log lines are
    // re-emitted through panel.logged so they reach the same log sink as the panel's own lines.
    std::unique_ptr<SimControlFile> controlFile;
    if (parser.isSet(control)) {
        controlFile = std::make_unique<SimControlFile>(panel.monitor(), parser.value(control));
        QObject::connect(controlFile.get(), &SimControlFile::logged, &panel, [&panel](const QString &line) {
            Q_EMIT panel.logged(line);
        });
    }

    // Declared at main scope because the logging lambda captures logStream by reference and fires
    // until the loop ends.
    QFile logFile;
    QTextStream logStream;
    if (parser.isSet(log)) {
        const QString path = parser.value(log);
        const bool toStderr = path == QLatin1String("-");
        if (!toStderr)
            logFile.setFileName(path);
        // "-" wraps the process's stderr; a path is opened in append mode, so successive runs
        // accumulate in one file. An open failure is reported with the file's error string.
        if (!(toStderr ? logFile.open(stderr, QIODevice::WriteOnly) : logFile.open(QIODevice::WriteOnly | QIODevice::Append)))
            return usage(path + QStringLiteral(": ") + logFile.errorString());
        logStream.setDevice(&logFile);
        // Each line gets a millisecond timestamp and is flushed at once, so the log can be
        // followed while the simulator runs.
        QObject::connect(&panel, &SimPanel::logged, &panel, [&logStream](const QString &line) {
            logStream << QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) << line << "\n";
            logStream.flush();
        });
    }

    // Only the pty and connect endpoints have their closed signal wired to quit. The listening
    // endpoint therefore runs until SIGINT or SIGTERM.
    std::unique_ptr<SimEndpoint> endpoint;
    if (parser.isSet(pty)) {
        auto p = std::make_unique<PtyEndpoint>();
        if (!p->open(&error))
            return usage(QStringLiteral("pseudo-terminal: ") + error);
        QObject::connect(p.get(), &SimEndpoint::closed, &app, &QCoreApplication::quit);
        endpoint = std::move(p);
    } else if (parser.isSet(listen)) {
        QString host;
        quint16 port = 0;
        if (!HostPort(parser.value(listen), QStringLiteral("127.0.0.1"), &host, &port))
            return usage(QStringLiteral("--listen takes [HOST:]PORT"));
        auto l = std::make_unique<TcpListenEndpoint>();
        if (!l->listen(QHostAddress(host), port, &error))
            return usage(QStringLiteral("listen: ") + error);
        endpoint = std::move(l);
    } else {
        QString host;
        quint16 port = 0;
        if (!HostPort(parser.value(connectTo), QString(), &host, &port))
            return usage(QStringLiteral("--connect takes HOST:PORT"));
        auto c = std::make_unique<TcpConnectEndpoint>();
        // A failed connect exits the loop with status 1. rc then returns 1 unless the state save
        // fails, and the state is still saved.
        QObject::connect(c.get(), &TcpConnectEndpoint::connectFailed, &app, [&err](const QString &e) {
            err << "delvolite-panelsim: connect: " << e << "\n";
            err.flush();
            QCoreApplication::exit(1);
        });
        QObject::connect(c.get(), &SimEndpoint::closed, &app, &QCoreApplication::quit);
        c->connectTo(host, port);
        endpoint = std::move(c);
    }
    std::unique_ptr<SimModem> simModem;
    // Modem options are only read when --modem is given, so --modem-dial or --modem-at alone are
    // ignored without error. The --pty check comes after the endpoint was already opened.
    if (parser.isSet(modem)) {
        if (!parser.isSet(pty))
            return usage(QStringLiteral("--modem needs --pty"));
        SimModemOptions options;
        if (parser.isSet(modemDial)) {
            const auto d = DialResultFromName(parser.value(modemDial));
            if (!d)
                return usage(QStringLiteral("unknown --modem-dial ") + parser.value(modemDial));
            options.dial = *d;
        }
        if (parser.isSet(modemAt)) {
            const auto a = AtAnswerFromName(parser.value(modemAt));
            if (!a)
                return usage(QStringLiteral("unknown --modem-at ") + parser.value(modemAt));
            options.at = *a;
        }
        const struct {
            const QCommandLineOption &option;
            int *field;
        } modemTimes[] = {{dialDelayMs, &options.dialDelayMs},
                          {ringDelayMs, &options.callBackDelayMs},
                          {ringIntervalMs, &options.ringIntervalMs}};
        for (const auto &t : modemTimes) {
            if (!parser.isSet(t.option))
                continue;
            bool ok = false;
            *t.field = parser.value(t.option).toInt(&ok);
            if (!ok || *t.field < 0)
                return usage(QStringLiteral("--%1 takes milliseconds").arg(t.option.names().constFirst()));
        }
        // With a modem, SimModem takes the raw endpoint and panel pointers and stands between
        // them, and its log lines join panel.logged. Without one, Attach joins endpoint and panel
        // directly.
        simModem = std::make_unique<SimModem>(endpoint.get(), &panel);
        simModem->setOptions(options);
        QObject::connect(simModem.get(), &SimModem::logged, &panel, [&panel](const QString &line) {
            Q_EMIT panel.logged(line);
        });
    } else {
        Attach(endpoint.get(), &panel);
    }
    // The first stdout line is the endpoint's description, which the help text calls the pty path
    // or the chosen port. It is flushed at once so a parent process reading stdout gets it before
    // the loop starts.
    out << endpoint->description() << "\n";
    out.flush();

    // SIGINT and SIGTERM end the event loop through a pipe, so the state is written on the way out.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }

    // Teardown order matters: the modem holds a raw pointer to the endpoint, so it is destroyed
    // first. Both go before the counters are read.
    const int rc = app.exec();
    simModem.reset();
    endpoint.reset();
    // The stream has a device only when --log was given.
    if (logStream.device()) {
        const SimCounters &c = panel.counters();
        logStream << "requests " << c.requests << ", repeats " << c.repeats << ", replies " << c.replies << ", acks "
                  << c.acks << ", bad frames " << c.badFrames << ", unanswered " << c.unanswered;
        // Appends one "name count" pair per fault mode recorded in the counters map.
        for (auto it = c.faults.constBegin(); it != c.faults.constEnd(); ++it)
            logStream << ", " << FaultName(it.key()) << " " << it.value();
        logStream << "\n";
        logStream.flush();
    }
    // --dump takes precedence over --state as the save path. With neither, dumpPath is empty and
    // nothing is saved. The loop's exit code is returned unless the save fails.
    const QString dumpPath = parser.isSet(dump) ? parser.value(dump) : parser.value(state);
    if (!dumpPath.isEmpty() && !panel.saveState(dumpPath, &error)) {
        err << "delvolite-panelsim: " << error << "\n";
        return 1;
    }
    return rc;
}
