#pragma once
// The commands of delvolite-cli and what they share: the console front, the command-line parser
// of each command with its --help, and the databases opened as the program opens them.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "cli/console_front.h"
#include "core/database/data_module.h"
#include "core/database/store_settings.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/monitoring/event_log.h"

#include <QJsonObject>

namespace delvo::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the command ran and did not succeed
constexpr int kExitUsage = 2;   // the command line was wrong

// What every command gets.
struct Globals {
    QString dataDir;  // --data-dir; empty: the program's usual data root
    ConsoleFront *front = nullptr;
    // --database; unset: where the data root's settings file says
    std::optional<StoreSettings> store;
};

// A line to standard output (the command's result).
void PrintOut(const QString &line);
// Bytes to standard output as they are; false, with a message, when they did not all get there
// (standard output on a full disk).
bool WriteStandardOutput(const QByteArray &bytes);
// An error of the command line or of the command itself, to standard error.
void PrintError(const QString &message);
// A secret (`what`: "password", "passphrase") from standard input: on a terminal typed without
// echo after a prompt on standard error, twice when `confirm`; otherwise the first line. None,
// after a message, at the end of the input or when the two typings differ.
std::optional<QString> ReadSecret(const QString &what, bool confirm);
// A command made of subcommands ("customers list"): runs the one named by arguments[1] with the
// rest of the arguments, or prints `usage` ("usage: ..."; to standard output for --help).
struct Subcommand {
    const char *name;
    int (*run)(const QStringList &, const Globals &);
};
int RunSubcommand(const QStringList &arguments, const Globals &globals, const QString &usage,
                  std::initializer_list<Subcommand> subcommands);
// The data root of --data-dir (or the usual one); none, after a message, when --data-dir names a
// folder that does not exist (only init makes one).
std::optional<QString> ExistingDataRoot(const Globals &globals);

// The first error this run told (a message of the engine or the database, or of the command):
// what a jobs run reports as the reason a panel failed. NoteError keeps it without printing.
void NoteError(const QString &message);
QString FirstError();

// A command's parser: --help plus the command's own options. parse() handles --help (printed to
// standard output) and errors (to standard error); it returns the exit status to end with, or -1
// to go on.
class CommandParser {
public:
    CommandParser(const QString &usage, const QString &description);
    QCommandLineParser &parser() { return m_parser; }
    void addOption(const QCommandLineOption &option) { m_parser.addOption(option); }
    int parse(const QStringList &arguments, int minPositional, int maxPositional);
    QStringList positional() const { return m_parser.positionalArguments(); }
    QString value(const QCommandLineOption &option) const { return m_parser.value(option); }
    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    // The value of an option that takes a number; none (after an error message) otherwise.
    std::optional<int> number(const QCommandLineOption &option) const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QString m_usage;
};

// The databases, opened (and upgraded) as the program opens them, closed as it closes them. The
// customer that was current for the program stays current: a command's customer is not kept.
class OpenData {
public:
    // askAdministrator: the first start's question; unset, a missing database is an error.
    // besideOwner: opened beside the program and its commands, without the folder's lock (a jobs
    // run and its panels); see DataModuleOptions.
    explicit OpenData(const Globals &globals,
                      std::function<std::optional<AdministratorAccount>()> askAdministrator = {},
                      bool besideOwner = false);
    ~OpenData();
    bool ok() const { return m_ok; }
    DataModule &data() { return m_data; }
    // Makes the customer current; false, with a message, when there is none with that ID.
    bool selectCustomer(int customerId);
    // The customer's record; none, with a message, when there is no such customer. Engine errors
    // are thrown as DatabaseError.
    std::optional<Row> customerRecord(int customerId);

private:
    DataModule m_data;
    bool m_ok = false;
    int m_savedRow = -1;
};

// The option every customer command takes, and reading it.
QCommandLineOption CustomerOption();

// The options of every command that talks to a panel: the customer whose access codes the
// connection uses, the way to the panel and the protocol trace.
struct PanelOptions {
    PanelOptions();
    static QString usage();  // the connection part of a usage line
    void addTo(CommandParser &parser) const;
    QCommandLineOption customer, serial, modem, baud, phone, callBack, tcp, listen, externalAddress, trace;
};

// What a command gets once the panel is connected.
struct ConnectedPanel {
    OpenData &open;
    DataModule &data;
    int customerId;
    PanelLink &link;
    ConnectionManager &manager;
};

// The way to a panel, from the connection options or from a customer's record.
struct PanelWay {
    enum class Kind { Serial, Modem, Tcp, Listen };
    Kind kind = Kind::Serial;
    QString device;  // the cable's or the modem's
    QString phone;   // the panel's number (modem), the module's (listen)
    bool callBack = false;
    QString tcpHost, tcpPort;
    QString listenPort, externalAddress;
    int baudIndex = kInterfaceBaudIndex;
    // As the panel's history notes it: "TCP/IP host:port", "modem DEVICE NUMBER", ...
    QString text() const;
};

// What became of a connection, beyond the exit status.
struct ConnectReport {
    bool connected = false;      // the code exchange passed
    bool accessRefused = false;  // the panel refused the customer's codes
    bool lineDropped = false;    // the line or the module dropped before the end
    bool cancelled = false;      // SIGINT or SIGTERM
};

// Connects to the customer's panel by the way as the program does (Ctrl-C or SIGTERM cancels),
// runs `run` and ends the connection. The exit status: 0 only when the connection came up and
// run returned true. traceFile: the protocol trace to append to (empty: none).
int ConnectAndRun(OpenData &open, int customerId, const PanelWay &way, const QString &traceFile,
                  const std::function<bool(ConnectedPanel &)> &run, ConnectReport *report = nullptr);

// Checks the connection options, opens the databases, connects to the customer's panel as the
// program does (Ctrl-C cancels), runs `run` and ends the connection. The exit status: 0 only when
// the connection came up and run returned true.
// besideOwner: the databases are opened beside their owner (OpenData).
int RunConnected(const QStringList &arguments, const Globals &globals, const CommandParser &parser,
                 const PanelOptions &options, const std::function<bool(ConnectedPanel &)> &run,
                 bool besideOwner = false, ConnectReport *report = nullptr);

// What the status, events and jobs commands share: one read of the panel's events (true when it
// completed; the events read before a failure are in rows all the same), the events file written as
// events --save writes it (false after a message), and one status refresh as status --json prints
// it (none after a message).
bool ReadEvents(ConnectedPanel &panel, const EventRange &range, Rows *rows);
bool SaveEventsFile(ConnectedPanel &panel, const QString &path, const Rows &rows, bool complete);
std::optional<QJsonObject> ReadStatus(ConnectedPanel &panel, bool wireless);

// The commands; arguments[0] is "delvolite-cli <command>".
int RunInit(const QStringList &arguments, const Globals &globals);
int RunCustomers(const QStringList &arguments, const Globals &globals);
int RunExport(const QStringList &arguments, const Globals &globals);
int RunImport(const QStringList &arguments, const Globals &globals);
int RunGet(const QStringList &arguments, const Globals &globals);
int RunSend(const QStringList &arguments, const Globals &globals);
int RunStatus(const QStringList &arguments, const Globals &globals);
int RunEvents(const QStringList &arguments, const Globals &globals);
int RunArm(const QStringList &arguments, const Globals &globals);
int RunStay(const QStringList &arguments, const Globals &globals);
int RunDisarm(const QStringList &arguments, const Globals &globals);
int RunSetClock(const QStringList &arguments, const Globals &globals);
int RunClearEvents(const QStringList &arguments, const Globals &globals);
int RunHistory(const QStringList &arguments, const Globals &globals);
int RunDiff(const QStringList &arguments, const Globals &globals);
int RunPrint(const QStringList &arguments, const Globals &globals);
int RunJobs(const QStringList &arguments, const Globals &globals);
int RunKey(const QStringList &arguments, const Globals &globals);
int RunDb(const QStringList &arguments, const Globals &globals);

}  // namespace delvo::cli
