// The database commands: init, customers, export, import.

#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "cli/cli.h"
#include "core/database/connection.h"
#include "core/database/customer_json.h"
#include "core/database/customer_records.h"
#include "core/base/data_root.h"
#include "core/base/safe_file.h"
#include "core/database/schema.h"
#include "core/database/row_checks.h"
#include "core/history/snapshot_store.h"
#include "report/make_report.h"

namespace delvo::cli {

namespace {
// One line of standard input without its line end; none at the end of the input. On a terminal
// the typing is not echoed.
std::optional<QString> readSecretLine(const QString &prompt, bool terminal)
{
    // saved holds the terminal settings so the same mode can be restored after reading; when input
    // is not a terminal it stays zeroed and is not used.
    termios saved{};
    if (terminal) {
        std::fputs(prompt.toUtf8().constData(), stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Echo is switched off only in a copy of the settings; TCSAFLUSH also discards any input
        // typed before the change takes effect.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    int c = 0;
    bool any = false;
    // Bytes are read one by one up to the first line feed and decoded as UTF-8 only at the end, so
    // a multi-byte character is never split.
    while ((c = std::fgetc(stdin)) != EOF) {
        // any is set by any character, even a lone line feed: an empty line gives an empty string,
        // while end of input before any character gives nullopt.
        any = true;
        if (c == '\n')
            break;
        line.append(char(c));
    }
    if (terminal) {
        // The saved settings come back first; the newline written to standard error stands in for
        // the Enter that was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (!any)
        return std::nullopt;
    // A CRLF line end leaves a trailing \r, which is dropped here.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
}  // namespace

// Reads one secret and, when input is a terminal and confirm is set, a second one that must match.
// From a pipe only one line is read whatever confirm says. Each failure prints its own error and
// returns nullopt.
std::optional<QString> ReadSecret(const QString &what, bool confirm)
{
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    // The first letter is capitalised for the prompts, so "password" gives "Password: " and
    // "Password again: ". what must not be empty, since at(0) is taken.
    const QString name = what.at(0).toUpper() + what.mid(1);
    const std::optional<QString> first = readSecretLine(name + QStringLiteral(": "), terminal);
    if (!first) {
        PrintError(QStringLiteral("no %1 on standard input").arg(what));
        return std::nullopt;
    }
    if (terminal && confirm) {
        const std::optional<QString> again = readSecretLine(name + QStringLiteral(" again: "), terminal);
        if (!again || *again != *first) {
            PrintError(QStringLiteral("the two %1s are not the same").arg(what));
            return std::nullopt;
        }
    }
    return first;
}


namespace {

const Table &customersTable()
{
    return TableNamed(QLatin1String(kCustomersTable));
}

// The administrator's password: typed twice without echo on a terminal, else one line of input.
std::optional<QString> readPassword()
{
    // Confirmation is asked for only on a terminal; a piped password is simply the first line of
    // input.
    const std::optional<QString> password = ReadSecret(QStringLiteral("password"), ::isatty(STDIN_FILENO) == 1);
    // An empty line is a valid read but is refused here; end of input was already reported by
    // ReadSecret.
    if (password && password->isEmpty()) {
        PrintError(QStringLiteral("the password must not be empty"));
        return std::nullopt;
    }
    return password;
}

// A customer's ID from --customer; none after a message.
std::optional<int> customerId(const CommandParser &parser, const QCommandLineOption &option)
{
    if (!parser.isSet(option)) {
        PrintError(QStringLiteral("--customer ID is required"));
        return std::nullopt;
    }
    return parser.number(option);
}

// The Customers columns "customers add" sets: the text fields a person types.
QList<const Column *> editableCustomerColumns()
{
    QList<const Column *> columns;
    // Only String and Memo columns, except CREATE_DATE and PANEL_VERSION, become options. The
    // pointers refer into the table that customersTable returns by reference.
    for (const Column &c : customersTable().columns)
        if ((c.type == ColumnType::String || c.type == ColumnType::Memo) && c.name != QLatin1String("CREATE_DATE")
            && c.name != QLatin1String("PANEL_VERSION"))
            columns << &c;
    return columns;
}

QString optionName(const Column &column)
{
    // Upper-case column names with underscores become lower-case names with dashes: A_B gives a-b.
    return column.name.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

int customersList(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli customers list"),
                         QStringLiteral("Lists the customers, one a line: CUST_ID, LASTNAME, FIRSTNAME, TOWN and\n"
                                        "PANELPHONE separated by tabs, in ID order, after a header line."));
    // A negative result means parsing succeeded; any other value is the exit code to return at
    // once. The two numbers bound the count of positional arguments, as the usages show: none
    // here.
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    OpenData open(globals);
    // When the data cannot be opened the command ends with kExitFailed and adds no message of its
    // own.
    if (!open.ok())
        return kExitFailed;
    try {
        QSqlQuery q = open.data().connection(DatabaseId::Customer).exec(QStringLiteral(
            "SELECT \"CUST_ID\", \"LASTNAME\", \"FIRSTNAME\", \"TOWN\", \"PANELPHONE\" FROM \"Customers\" ORDER BY \"CUST_ID\""));
        // Values are read by position 0..4 in the order of the SELECT, which matches this header
        // line.
        PrintOut(QStringLiteral("CUST_ID\tLASTNAME\tFIRSTNAME\tTOWN\tPANELPHONE"));
        while (q.next())
            PrintOut(QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4).toString()}
                         .join(QLatin1Char('\t')));
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    return kExitOk;
}

int customersFind(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli customers find [--field COLUMN] TEXT"),
                         QStringLiteral("The find dialog's search: the customers whose COLUMN (LASTNAME unless given)\n"
                                        "holds TEXT anywhere, without regard to letter case, accents or diaeresis\n"
                                        "(\"ιωαν\" and \"δοπ\" find \"Ιωάννου\" and \"Παπαδόπουλος\"). One a line: CUST_ID, LASTNAME and FIRSTNAME\n"
                                        "separated by tabs, in ID order, after a header line. COLUMN is one of\n") +
                             CustomerRecords::searchColumns().join(QStringLiteral(", ")) + QLatin1Char('.'));
    const QCommandLineOption field(QStringLiteral("field"), QStringLiteral("The column searched."),
                                   QStringLiteral("COLUMN"), QStringLiteral("LASTNAME"));
    parser.addOption(field);
    if (const int r = parser.parse(arguments, 1, 1); r >= 0)
        return r;
    // The column is upper-cased before the check, so --field town is accepted as TOWN; without the
    // option it is LASTNAME.
    const QString column = parser.value(field).toUpper();
    if (!CustomerRecords::searchColumns().contains(column)) {
        PrintError(QStringLiteral("--field takes one of %1").arg(CustomerRecords::searchColumns().join(QStringLiteral(", "))));
        return kExitUsage;
    }
    OpenData open(globals);
    if (!open.ok())
        return kExitFailed;
    try {
        CustomerRecords records(open.data());
        PrintOut(QStringLiteral("CUST_ID\tLASTNAME\tFIRSTNAME"));
        // The one positional argument is the search text, and search does the matching.
        for (const CustomerRecords::Match &m : records.search(column, parser.positional().first()))
            PrintOut(QStringList{QString::number(m.id), m.lastName, m.firstName}.join(QLatin1Char('\t')));
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    return kExitOk;
}

int customersAdd(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli customers add --lastname NAME [FIELD options]"),
                         QStringLiteral("Adds a customer with the default programming of a new panel, as the\n"
                                        "customers page does, and the fields given. Prints the new CUST_ID."));
    QList<QPair<const Column *, QCommandLineOption>> options;
    for (const Column *c : editableCustomerColumns()) {
        // Each option's help names the column and its limit: kMemoMaxChars for memo columns, the
        // column width for the others.
        options.append({c, QCommandLineOption(optionName(*c), QStringLiteral("%1 (at most %2 characters).")
                                                                   .arg(c->name)
                                                                   .arg(c->type == ColumnType::Memo ? kMemoMaxChars : c->width),
                                              QStringLiteral("TEXT"))});
        parser.addOption(options.last().second);
    }
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    Row fields;
    // Only the options given are inserted. Each value is checked right after its insertion, so the
    // row passed to CheckValue holds only the fields given so far, in column order. The first
    // fault stops the command with a usage error.
    for (const auto &[column, option] : options) {
        if (!parser.isSet(option))
            continue;
        fields.insert(column->name, parser.value(option));
        const QString fault = CheckValue(customersTable(), *column, parser.value(option), fields, 0);
        if (!fault.isEmpty()) {
            PrintError(QStringLiteral("--%1: %2").arg(optionName(*column), fault));
            return kExitUsage;
        }
    }
    // The stored value is not trimmed, but a missing --lastname and one of only spaces are both
    // refused here.
    if (fields.value(QStringLiteral("LASTNAME")).toString().trimmed().isEmpty()) {
        PrintError(QStringLiteral("--lastname is required"));
        return kExitUsage;
    }
    OpenData open(globals);
    if (!open.ok())
        return kExitFailed;
    DataModule &data = open.data();
    // The customer, its fields and its default programming in one write: nothing stays of a failed
    // or interrupted addition.
    CustomerRecords records(data);
    QString error;
    // add returns a negative ID on failure, with the reason in error.
    const int id = records.add(fields, &error);
    if (id < 0) {
        PrintError(QStringLiteral("the customer could not be added: %1").arg(error));
        return kExitFailed;
    }
    PrintOut(QString::number(id));
    return kExitOk;
}

int customersShow(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli customers show ID"),
                         QStringLiteral("Prints the customer's record, one field a line: COLUMN: value."));
    if (const int r = parser.parse(arguments, 1, 1); r >= 0)
        return r;
    bool ok = false;
    // toInt fails on anything but a whole number, such as "12a", which gives a usage error before
    // the data is opened.
    const int id = parser.positional().first().toInt(&ok);
    if (!ok) {
        PrintError(QStringLiteral("ID must be a number"));
        return kExitUsage;
    }
    OpenData open(globals);
    if (!open.ok())
        return kExitFailed;
    try {
        // An unknown ID gives no record and a failed exit, with no message added here.
        const std::optional<Row> record = open.customerRecord(id);
        if (!record)
            return kExitFailed;
        // Every column is printed in table order, empty ones included.
        for (const Column &c : customersTable().columns)
            PrintOut(QStringLiteral("%1: %2").arg(c.name, record->value(c.name).toString()));
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int RunInit(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli [--data-dir DIR] init --admin NAME"),
                         QStringLiteral("First start without the GUI: creates the five databases, the settings file and\n"
                                        "the installation key in the data folder, with NAME as the administrator (user 1,\n"
                                        "every right). The password is read from standard input: typed twice without\n"
                                        "echo on a terminal, else the first line. Nothing is created when the data\n"
                                        "folder holds databases already."));
    const QCommandLineOption admin(QStringLiteral("admin"), QStringLiteral("The administrator's user name."),
                                   QStringLiteral("NAME"));
    parser.addOption(admin);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    const QString name = parser.value(admin).trimmed();
    if (name.isEmpty()) {
        PrintError(QStringLiteral("--admin NAME is required"));
        return kExitUsage;
    }
    bool asked = false;
    // OpenData calls this lambda only when it has to create the databases, which asked records; so
    // the password is read only then, and an existing data folder never prompts for one.
    OpenData open(globals, [&]() -> std::optional<AdministratorAccount> {
        asked = true;
        const std::optional<QString> password = readPassword();
        if (!password)
            return std::nullopt;
        return AdministratorAccount{name, *password};
    });
    if (!open.ok())
        return kExitFailed;
    // If the lambda was never called, nothing was created; this counts as a failure even though
    // the data opened.
    if (!asked) {
        PrintError(QStringLiteral("the data folder %1 holds databases already; nothing was created")
                       .arg(open.data().dataRoot()));
        return kExitFailed;
    }
    // printLine clears the progress line before the confirmation is written.
    globals.front->printLine(QStringLiteral("Databases created in %1").arg(open.data().dataRoot()));
    return kExitOk;
}

int RunCustomers(const QStringList &arguments, const Globals &globals)
{
    const QString usage = QStringLiteral("usage: delvolite-cli customers list | find TEXT | add --lastname NAME [...] "
                                         "| show ID (each takes --help)");
    // Dispatches on the first argument to one of the four subcommands; the usage text is passed
    // along with the table.
    return RunSubcommand(arguments, globals, usage,
                         {{"list", &customersList}, {"find", &customersFind}, {"add", &customersAdd}, {"show", &customersShow}});
}

int RunExport(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(
        QStringLiteral("delvolite-cli export --customer ID [--include-secrets] [FILE]"),
        QStringLiteral("Writes the customer's record and programming as JSON to FILE (standard output without\n"
                       "one): {\"Customers\": [record], \"Codes\": [rows...], ...}, one key per table, the rows in\n"
                       "creation order, each an object keyed by column name without the key columns; values are\n"
                       "text, whole numbers, numbers, true/false, or null where nothing is stored. The codes,\n"
                       "keys and passwords of the secret columns are left out unless --include-secrets is given;\n"
                       "a FILE written with them is readable by its owner alone. FILE is written whole or not at all;\n"
                       "a FILE that is a symbolic link is followed (the file it names is replaced, the link stays)."));
    const QCommandLineOption customer = CustomerOption();
    const QCommandLineOption secrets(QStringLiteral("include-secrets"),
                                     QStringLiteral("Include the secret columns, in clear."));
    parser.addOption(customer);
    parser.addOption(secrets);
    if (const int r = parser.parse(arguments, 0, 1); r >= 0)
        return r;
    // customerId has already printed the error when --customer is missing.
    const std::optional<int> id = customerId(parser, customer);
    if (!id)
        return kExitUsage;
    OpenData open(globals);
    if (!open.ok())
        return kExitFailed;
    QByteArray json;
    try {
        const std::optional<Row> record = open.customerRecord(*id);
        if (!record)
            return kExitFailed;
        // The JSON is built inside the try because reading the rows may throw DatabaseError;
        // --include-secrets decides whether the secret columns are written.
        json = CustomerJson(*record, open.data().readCustomerRows(*id), parser.isSet(secrets));
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    if (parser.positional().isEmpty()) {
        // Standard output may be a file on a full disk too: a cut-off export must not end in success.
        if (!WriteStandardOutput(json))
            return kExitFailed;
        return kExitOk;
    }
    QString error;
    if (!WriteFileSafely(parser.positional().first(), json, &error,
                         parser.isSet(secrets) ? FileAccess::OwnerOnly : FileAccess::Normal)) {
        PrintError(error);
        return kExitFailed;
    }
    return kExitOk;
}

int RunPrint(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(
        QStringLiteral("delvolite-cli print --customer ID --to FILE.pdf [--model MODEL]"),
        QStringLiteral("Writes the customer's programming sheet as a PDF file: every area of the panel model, as the\n"
                       "pages name it, with the headers and footers of the program's reports (the template\n"
                       "Reports/Programming.mustache of the data folder when there is one). Codes, keys and\n"
                       "passwords are never printed: a set one shows as a mask. The model is the one of the\n"
                       "customer's latest transfer unless --model names it; with neither, every zone group is\n"
                       "printed. FILE is written whole or not at all."));
    const QCommandLineOption customer = CustomerOption();
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE"));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("The panel model: kestra16, kestra32 (Kestra32 / Tamrin) or lumen."),
                                   QStringLiteral("MODEL"));
    parser.addOption(customer);
    parser.addOption(to);
    parser.addOption(model);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    const std::optional<int> id = customerId(parser, customer);
    if (!id)
        return kExitUsage;
    if (!parser.isSet(to) || parser.value(to).isEmpty()) {
        PrintError(QStringLiteral("--to FILE.pdf is required"));
        return kExitUsage;
    }
    ReportRequest request;
    request.kind = ReportKind::Programming;
    request.customerId = *id;
    // The system user, as the history records the command line's transfers ("?" when none is known).
    if (const QString user = CurrentSnapshotOrigin().user; user != QLatin1String("?"))
        request.printedBy = user;
    if (parser.isSet(model)) {
        // In the order of the model values.
        static const QStringList kModels{QStringLiteral("kestra16"), QStringLiteral("kestra32"), QStringLiteral("lumen")};
        // The position in kModels is the model value: kestra16 0, kestra32 1, lumen 2. Letter case
        // is ignored, and an unknown name gives -1, which is refused.
        request.panelModel = int(kModels.indexOf(parser.value(model).toLower()));
        if (request.panelModel < 0) {
            PrintError(QStringLiteral("--model is kestra16, kestra32 or lumen, not \"%1\"").arg(parser.value(model)));
            return kExitUsage;
        }
    }
    OpenData open(globals);
    if (!open.ok())
        return kExitFailed;
    try {
        // An unknown customer stops the command here, before any PDF is rendered.
        if (!open.customerRecord(*id))
            return kExitFailed;
        // A negative panelModel here means --model was not given. The model of the latest transfer
        // is taken, or -1 when there is none, which the usage says prints every zone group.
        if (request.panelModel < 0)
            request.panelModel = PanelHistory::of(open.data()).lastPanelModel(*id).value_or(-1);
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    QString error;
    if (!RenderReportPdf(open.data(), request, parser.value(to), &error)) {
        PrintError(error);
        return kExitFailed;
    }
    return kExitOk;
}

int RunImport(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(
        QStringLiteral("delvolite-cli import --customer ID FILE"),
        QStringLiteral("Reads JSON as \"export\" writes it (FILE \"-\": standard input) into the customer, in one\n"
                       "transaction. Only the tables and columns the file names are changed; every table must hold\n"
                       "as many rows as the customer has. Each value is checked against what the panel can hold\n"
                       "(list texts, the ranges of its bytes, code digits), so that every export imports back;\n"
                       "the first fault is reported with its table, row and column, and then nothing is changed."));
    const QCommandLineOption customer = CustomerOption();
    parser.addOption(customer);
    if (const int r = parser.parse(arguments, 1, 1); r >= 0)
        return r;
    const std::optional<int> id = customerId(parser, customer);
    if (!id)
        return kExitUsage;
    const QString path = parser.positional().first();
    QFile file;
    // "-" wraps the already open standard input; any other path is opened as a file, with the
    // comma operator setting the name first.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        PrintError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return kExitFailed;
    }
    // Read one byte beyond the limit: a longer input is refused without being read whole.
    const QByteArray json = file.read(kMaxCustomerJsonBytes + 1);
    // A result longer than the limit means the input was too large; >> 20 turns the byte limit
    // into MiB for the message.
    if (json.size() > kMaxCustomerJsonBytes) {
        PrintError(QStringLiteral("%1: the input is larger than %2 MiB, far more than any customer export; nothing "
                                  "was imported")
                       .arg(path)
                       .arg(kMaxCustomerJsonBytes >> 20));
        return kExitFailed;
    }
    OpenData open(globals);
    if (!open.ok())
        return kExitFailed;
    DataModule &data = open.data();
    try {
        const std::optional<Row> record = open.customerRecord(*id);
        if (!record)
            return kExitFailed;
        RowProblem problem;
        // The file is checked against the current record and rows; the first fault fills problem
        // and gives no result, before anything is written.
        const std::optional<CustomerImport> import =
            ParseCustomerJson(json, *record, data.readCustomerRows(*id), &problem);
        if (!import) {
            PrintError(QStringLiteral("%1: %2; nothing was imported").arg(path, problem.text()));
            return kExitFailed;
        }
        // Writing starts only after the whole input has parsed; a DatabaseError it throws is
        // reported below, with the note that nothing was imported.
        WriteCustomerImport(data, *id, *import);
    } catch (const DatabaseError &e) {
        PrintError(e.message() + QStringLiteral("; nothing was imported"));
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace delvo::cli
