// delvolite-cli: the customer database and the panel transfers of Delvo Lite from a shell.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli.h"
#include "core/base/version.h"
#include "core/database/customer_json.h"
#include "core/base/data_root.h"
#include "core/base/text.h"

namespace delvo::cli {

namespace {

// Set by writeBytes on the first failed write to standard output. After that, later failed writes
// report nothing more, and main turns a successful command's status into a failure.
bool g_outputFailed = false;
// Holds the first message passed to NoteError or PrintError. Later messages never replace it, so
// FirstError gives the earliest reason.
QString g_firstError;

// Writes and then flushes, so a full disk or a closed pipe shows up at this call and not at exit.
// Returns false when the write is short or the flush fails, on any stream, but only a failure on
// standard output is reported.
bool writeBytes(FILE *stream, const QByteArray &bytes)
{
    // Cleared first so that a failure that sets no errno can be told apart and reported as EIO
    // below.
    errno = 0;
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
                    std::fflush(stream) == 0;
    if (!ok && stream == stdout && !g_outputFailed) {
        // Said once; whatever is printed after it would be cut off the same way.
        g_outputFailed = true;
        const int error = errno != 0 ? errno : EIO;
        // ENOSPC and EDQUOT, a full disk or quota, get their own message. Any other error is
        // printed with the system's text for its number.
        const QString text = error == ENOSPC || error == EDQUOT
                                 ? u("Ο δίσκος είναι γεμάτος: η έξοδος της εντολής κόπηκε και δεν είναι "
                                     "ολόκληρη. Ελευθερώστε χώρο και δοκιμάστε ξανά.")
                                 : u("Η έξοδος της εντολής δεν γράφτηκε ολόκληρη (%1).")
                                       .arg(QString::fromLocal8Bit(std::strerror(error)));
        // This goes to standard error, and the stdout check above keeps the report from coming
        // back into this branch. Failures on standard error are never reported.
        PrintError(text);
    }
    return ok;
}

void writeTo(FILE *stream, const QString &text)
{
    // Text is always sent as UTF-8, whatever the locale.
    writeBytes(stream, text.toUtf8());
}

// One entry of the top-level command table: the name as typed, a one-line summary for the main
// help, and the function main calls with the command's arguments.
struct Command {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &, const Globals &);
};

// The order here is the order of the help listing. main matches the command word against these
// names exactly, so a command absent from this table cannot be run.
const Command kCommands[] = {
    {"init", "first start without the GUI: create the databases and the administrator", &RunInit},
    {"customers", "list, find, add or show customers", &RunCustomers},
    {"export", "a customer's record and programming as JSON", &RunExport},
    {"import", "a customer's programming from JSON, checked, in one transaction", &RunImport},
    {"get", "read one programming area, or all, from the panel into a customer", &RunGet},
    {"send", "write one programming area, or all, of a customer to the panel", &RunSend},
    {"status", "one live-status refresh of the panel, as text or JSON", &RunStatus},
    {"events", "read the panel's event memory; --save writes the events file", &RunEvents},
    {"arm", "arm a partition of the panel", &RunArm},
    {"stay", "stay-arm a partition of the panel", &RunStay},
    {"disarm", "disarm a partition of the panel", &RunDisarm},
    {"set-clock", "set the panel's clock from the computer's", &RunSetClock},
    {"clear-events", "clear the panel's event memory (requires --yes)", &RunClearEvents},
    {"history", "the panel's history of a customer; prune, pin", &RunHistory},
    {"diff", "a snapshot against another, the record or the panel (exit 0/1/2 as diff)", &RunDiff},
    {"print", "a customer's programming sheet as a PDF file", &RunPrint},
    {"jobs", "events, clock, backup and status of many panels, unattended; their state", &RunJobs},
    {"key", "take the installation key to another workstation: export, import", &RunKey},
    {"db", "copy all databases to an empty PostgreSQL database or folder", &RunDb},
};

// The command named on the command line (the first argument that is no option nor an option's
// value), or nothing.
QByteArray commandName(int argc, char *argv[])
{
    // Runs before any QCoreApplication exists, so it reads argv by hand. The values of --data-dir
    // and --database are skipped so that a folder or URL is not taken for the command: for
    // "--data-dir print status" the result is "status".
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--data-dir" || a == "--database")
            ++i;
        else if (!a.startsWith('-'))
            return a;
    }
    // An empty result, as for "--help" alone, makes main build the plain core application.
    return {};
}

QString mainHelp()
{
    QString text = QStringLiteral(
        "Usage: delvolite-cli [--data-dir DIR] [--database URL] [--verbose] COMMAND [options]\n"
        "\n"
        "Delvo Lite on the command line: the customer database and the panel transfers, without\n"
        "the windows. Results go to standard output; the messages of the databases and of the\n"
        "panel link go to standard error, one line each, with a progress line while standard\n"
        "error is a terminal. Questions are never asked: each is printed with the answer it gets,\n"
        "which is always the cautious one (No, Cancel, or OK when that is the only button).\n"
        "\n"
        "Options:\n"
        "  --data-dir DIR   folder of DelvoLite.ini and Databases/ (default: beside the program when\n"
        "                   it holds them, else the user's data folder)\n"
        "  --database URL   where the databases are, instead of the settings file's [Database Server]:\n"
        "                   \"embedded\" (the files under Databases/) or\n"
        "                   postgresql://USER@HOST[:PORT]/DATABASE[?sslmode=MODE]; the password comes\n"
        "                   from libpq's password file (~/.pgpass), never from the command line\n"
        "  --verbose        print the status texts of the link as lines\n"
        "  -h, --help       this text;  COMMAND --help  tells about one command\n"
        "  -v, --version    the version\n"
        "\n"
        "Commands:\n");
    // A field width of -10 left-aligns each name in ten columns. Longer names, such as
    // clear-events, push their summary further right.
    for (const Command &c : kCommands)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), -10).arg(QLatin1String(c.summary));
    text += QStringLiteral(
        "\n"
        "Exit status: 0 when the command did what it was asked, 1 when it did not (the reason is on\n"
        "standard error), 2 when the command line was wrong.\n");
    return text;
}

}  // namespace

// Results printed as lines go through writeBytes, so an output failure here is noted for main's
// final status.
void PrintOut(const QString &line)
{
    writeTo(stdout, line + QLatin1Char('\n'));
}

// Returns false when the bytes did not all reach standard output. The same first-failure report
// and flag as for PrintOut apply.
bool WriteStandardOutput(const QByteArray &bytes)
{
    return writeBytes(stdout, bytes);
}

// Records a failure reason without printing it; a call has an effect only while no reason is kept
// yet.
void NoteError(const QString &message)
{
    if (g_firstError.isEmpty())
        g_firstError = message;
}

QString FirstError()
{
    return g_firstError;
}

// Each message goes to standard error with the program's name in front, and is also kept as the
// first error when none is kept yet.
void PrintError(const QString &message)
{
    NoteError(message);
    writeTo(stderr, QStringLiteral("delvolite-cli: ") + message + QLatin1Char('\n'));
}

// Every command parser gets -h/--help, which parse answers itself.
CommandParser::CommandParser(const QString &usage, const QString &description)
    : m_help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("This text.")), m_usage(usage)
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(m_help);
}

// Returns -1 when the command should go on, or else the exit status to return at once. That is the
// usage status after a parse error or a wrong count of positional arguments, and the OK status
// after printing help. Callers therefore test r >= 0.
int CommandParser::parse(const QStringList &arguments, int minPositional, int maxPositional)
{
    if (!m_parser.parse(arguments)) {
        PrintError(m_parser.errorText() + QStringLiteral(" (see --help)"));
        return kExitUsage;
    }
    if (m_parser.isSet(m_help)) {
        // The parser's own help names the program only; the usage line names the command.
        QString help = m_parser.helpText();
        // Without the multiline option, ^ matches only the start of the text, so only the first
        // "Usage:" line is replaced by the command's own usage.
        help.replace(QRegularExpression(QStringLiteral("^Usage: [^\\n]*")), QStringLiteral("Usage: ") + m_usage);
        writeTo(stdout, help);
        return kExitOk;
    }
    // With minPositional and maxPositional both 0, as the monitor commands pass, any stray word on
    // the command line is a usage error.
    const int count = int(m_parser.positionalArguments().size());
    if (count < minPositional || count > maxPositional) {
        PrintError(QStringLiteral("usage: %1 (see --help)").arg(m_usage));
        return kExitUsage;
    }
    return -1;
}

// An empty, non-numeric or out-of-range value prints an error naming the option by its last name
// and yields nothing, so the caller only has to return the usage status.
std::optional<int> CommandParser::number(const QCommandLineOption &option) const
{
    bool ok = false;
    const int n = m_parser.value(option).toInt(&ok);
    if (!ok) {
        PrintError(QStringLiteral("--%1 takes a number, not \"%2\"").arg(option.names().constLast(), m_parser.value(option)));
        return std::nullopt;
    }
    return n;
}

QCommandLineOption CustomerOption()
{
    return QCommandLineOption(QStringLiteral("customer"), QStringLiteral("The customer's ID (CUST_ID)."),
                              QStringLiteral("ID"));
}

// arguments[0] holds "delvolite-cli COMMAND" and arguments[1] the subcommand. The subcommand gets
// the remaining words, led by "delvolite-cli COMMAND SUB", so its own parser and help name the
// full command. A missing subcommand reads as an empty name, matches nothing, and prints the usage
// as an error.
int RunSubcommand(const QStringList &arguments, const Globals &globals, const QString &usage,
                  std::initializer_list<Subcommand> subcommands)
{
    const QString sub = arguments.value(1);
    QStringList rest = arguments.mid(2);
    rest.prepend(arguments.first() + QLatin1Char(' ') + sub);
    for (const Subcommand &s : subcommands)
        if (sub == QLatin1String(s.name))
            return s.run(rest, globals);
    // Help prints the usage without its leading "usage: " and exits with success.
    if (sub == QLatin1String("--help") || sub == QLatin1String("-h")) {
        PrintOut(usage.mid(QStringLiteral("usage: ").size()));
        return kExitOk;
    }
    PrintError(usage);
    return kExitUsage;
}

// An empty --data-dir resolves to the default folder; a folder that was given must already exist.
std::optional<QString> ExistingDataRoot(const Globals &globals)
{
    if (!globals.dataDir.isEmpty() && !QFileInfo::exists(globals.dataDir)) {
        // A mistyped folder is not made into an empty data root: only init creates one.
        PrintError(QStringLiteral("the data folder %1 does not exist; nothing was created (\"delvolite-cli --data-dir "
                                  "%1 init --admin NAME\" creates it)")
                       .arg(globals.dataDir));
        return std::nullopt;
    }
    return ResolveDataRoot(globals.dataDir);
}

OpenData::OpenData(const Globals &globals, std::function<std::optional<AdministratorAccount>()> askAdministrator,
                   bool besideOwner)
{
    DataModuleOptions options;
    // With askAdministrator, the root is resolved even when the folder does not exist yet. Without
    // it, the folder must exist; otherwise the constructor returns before any database is opened,
    // and the destructor then does nothing.
    if (askAdministrator) {
        options.dataRoot = ResolveDataRoot(globals.dataDir);
    } else if (const std::optional<QString> root = ExistingDataRoot(globals)) {
        options.dataRoot = *root;
    } else {
        return;
    }
    options.besideOwner = besideOwner;
    options.store = globals.store;
    if (askAdministrator) {
        options.askAdministrator = std::move(askAdministrator);
    } else {
        const QString root = options.dataRoot;
        // Without a caller's callback, a missing database set is not created. This callback
        // explains how to run init and declines, so DataModuleCreate gets no administrator.
        options.askAdministrator = [root]() -> std::optional<AdministratorAccount> {
            PrintError(QStringLiteral("there are no databases in %1 yet: run \"delvolite-cli --data-dir %1 init "
                                      "--admin NAME\" first")
                           .arg(root));
            return std::nullopt;
        };
    }
    // m_ok decides whether the destructor undoes anything. On success the current customer row is
    // saved, so that selecting another customer does not outlast the command.
    m_ok = m_data.DataModuleCreate(options);
    if (m_ok)
        m_savedRow = m_data.currentCustomerRow();
}

OpenData::~OpenData()
{
    // Restores the saved current row before the data module is destroyed; nothing is done when
    // creation failed.
    if (!m_ok)
        return;
    m_data.setCurrentCustomerRow(m_savedRow);
    m_data.DataModuleDestroy();
}

namespace {
void noCustomer(int customerId)
{
    PrintError(QStringLiteral("there is no customer with ID %1").arg(customerId));
}
}  // namespace

bool OpenData::selectCustomer(int customerId)
{
    // An unknown ID gets the common no-customer message.
    if (!m_data.setCurrentCustomerId(customerId)) {
        noCustomer(customerId);
        return false;
    }
    // On a server a command works on a customer only while it holds it.
    try {
        // holdCustomer returns an owner only when the customer is held elsewhere, and the command
        // then refuses to work on it. A database error while holding is reported and also counts
        // as failure.
        if (const std::optional<HoldOwner> owner = m_data.holdCustomer(customerId)) {
            PrintError(HeldElsewhereText(*owner));
            return false;
        }
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return false;
    }
    return true;
}

std::optional<Row> OpenData::customerRecord(int customerId)
{
    // Reads the record through the customer database's connection and cipher, without changing the
    // current customer.
    std::optional<Row> record = ReadCustomerRecord(m_data.connection(DatabaseId::Customer), m_data.cipher(), customerId);
    if (!record)
        noCustomer(customerId);
    return record;
}

}  // namespace delvo::cli

int main(int argc, char *argv[])
{
    using namespace delvo::cli;
    // A printed report lays its text out in the report's fonts, which takes a GUI application; it
    // needs no screen, so it never looks for one.
    std::unique_ptr<QCoreApplication> app;
    // Decided before the application is built, since the platform plugin is picked when
    // QGuiApplication is constructed. "offscreen" needs no display.
    if (commandName(argc, argv) == "print") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("delvolite-cli"));
    QCoreApplication::setApplicationVersion(delvo::ProgramVersion());

    QCommandLineParser parser;
    // Everything from the command name on stays positional, so "status --json" passes --json to
    // the command's own parser instead of failing here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption database(QStringLiteral("database"), QString(), QStringLiteral("URL"));
    parser.addOptions({help, version, dataDir, database, verbose});
    if (!parser.parse(QCoreApplication::arguments())) {
        PrintError(parser.errorText() + QStringLiteral(" (see --help)"));
        return kExitUsage;
    }
    if (parser.isSet(version)) {
        PrintOut(QStringLiteral("delvolite-cli %1 (build %2)").arg(delvo::ProgramVersion(), delvo::BuildVersion()));
        return kExitOk;
    }
    const QStringList rest = parser.positionalArguments();
    // With no command at all, the main help goes to standard error with the usage status. Help
    // that was asked for goes to standard output with success.
    if (parser.isSet(help) || rest.isEmpty()) {
        std::fputs(mainHelp().toUtf8().constData(), parser.isSet(help) ? stdout : stderr);
        return parser.isSet(help) ? kExitOk : kExitUsage;
    }

    ConsoleFront front;
    front.setVerbose(parser.isSet(verbose));
    // store stays empty unless --database is given and parses.
    Globals globals{parser.value(dataDir), &front, std::nullopt};
    if (parser.isSet(database)) {
        QString error;
        globals.store = delvo::StoreSettings::fromUrl(parser.value(database), &error);
        if (!globals.store) {
            PrintError(QStringLiteral("--database: %1").arg(error));
            return kExitUsage;
        }
    }
    for (const Command &c : kCommands) {
        if (rest.first() != QLatin1String(c.name))
            continue;
        QStringList arguments = rest.mid(1);
        // The command's parser sees "delvolite-cli NAME" as its program name, which RunSubcommand
        // and the help usage lines build on.
        arguments.prepend(QStringLiteral("delvolite-cli ") + rest.first());
        // A non-OK status is returned unchanged. An OK one becomes the failure status if any
        // result write failed, or if the last flush of buffered standard output fails.
        const int status = c.run(arguments, globals);
        // A result that did not reach standard output whole is no success.
        return status == kExitOk && (g_outputFailed || std::fflush(stdout) != 0) ? kExitFailed : status;
    }
    // An unknown command word is a usage error, like a wrong option.
    PrintError(QStringLiteral("no command \"%1\" (see --help)").arg(rest.first()));
    return kExitUsage;
}
