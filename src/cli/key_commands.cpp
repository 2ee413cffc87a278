// The installation key commands: key export, key import.

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "cli/cli.h"
#include "core/base/data_root.h"
#include "core/base/safe_file.h"
#include "core/database/key_transfer.h"
#include "core/database/secrets.h"

namespace delvo::cli {

namespace {

// Scripts give the passphrase in this variable or in a file, never on the command line, where
// every user of the machine can read it.
const char kPassphraseVariable[] = "DELVO_KEY_PASSPHRASE";

// Returns a new option object on each call, so each command adds its own instance to its parser
// and must pass that same object to readPassphrase.
QCommandLineOption passphraseFileOption()
{
    return QCommandLineOption(QStringLiteral("passphrase-file"),
                              QStringLiteral("Read the passphrase from the first line of FILE."), QStringLiteral("FILE"));
}

// Appended to the description of both commands, so that each one's help names the three ways of
// giving the passphrase.
QString passphraseHelp()
{
    return QStringLiteral("The passphrase is typed on the terminal without echo; a script gives it in the\n"
                          "environment variable %1 or in the first line of --passphrase-file FILE.")
        .arg(QLatin1String(kPassphraseVariable));
}

// The passphrase: from --passphrase-file, the environment or the terminal (typed twice when
// `confirm`); none after a message.
std::optional<QString> readPassphrase(const CommandParser &parser, const QCommandLineOption &fileOption, bool confirm)
{
    // The sources are tried in a fixed order: a given --passphrase-file wins even when the
    // environment variable is also set, and the terminal is used only when neither is present.
    if (parser.isSet(fileOption)) {
        QFile file(parser.value(fileOption));
        if (!file.open(QIODevice::ReadOnly)) {
            PrintError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
            return std::nullopt;
        }
        // Only the first line of the file is used and its length is capped; anything after the
        // first line break is ignored.
        QByteArray line = file.readLine(4096);
        // Strips only trailing line-break characters, so "secret\r\n" becomes "secret" while other
        // spaces stay part of the passphrase.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    }
    // A variable that is set but empty still counts and yields an empty passphrase; export then
    // rejects it through PassphraseProblem.
    if (qEnvironmentVariableIsSet(kPassphraseVariable))
        return qEnvironmentVariable(kPassphraseVariable);
    // Without a terminal on standard input there is no one to type, so a script that gives no
    // passphrase fails here with a message naming the other two ways.
    if (::isatty(STDIN_FILENO) != 1) {
        PrintError(QStringLiteral("no passphrase: type it on a terminal, or give --passphrase-file FILE or the "
                                  "environment variable %1")
                       .arg(QLatin1String(kPassphraseVariable)));
        return std::nullopt;
    }
    // confirm is true for export only, so a mistyped passphrase cannot seal the key under a value
    // nobody knows.
    return ReadSecret(QStringLiteral("passphrase"), confirm);
}

int keyExport(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli key export --to FILE [--passphrase-file FILE]"),
                         QStringLiteral("Writes the installation key of this workstation to FILE, sealed with a passphrase\n"
                                        "(PBKDF2-HMAC-SHA256 and AES-256-GCM), for \"key import\" on another workstation\n"
                                        "that uses the same database. FILE is readable by its owner alone; the passphrase\n"
                                        "has at least %1 characters.\n")
                                 .arg(kMinPassphraseChars) +
                             passphraseHelp());
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The file to write."), QStringLiteral("FILE"));
    const QCommandLineOption passphraseFile = passphraseFileOption();
    parser.addOption(to);
    parser.addOption(passphraseFile);
    // A non-negative result is an exit code the parser has already settled, such as after --help
    // or a bad option, and is returned at once.
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    // --to is declared as an option but is required; an empty value is a usage error.
    if (parser.value(to).isEmpty()) {
        PrintError(QStringLiteral("--to FILE is required"));
        return kExitUsage;
    }
    const std::optional<QString> root = ExistingDataRoot(globals);
    if (!root)
        return kExitFailed;
    const QString keyPath = KeyFilePath(*root);
    QByteArray key;
    QString error;
    // Only Loaded goes on; a missing or unreadable key file ends the command before any passphrase
    // is asked for.
    switch (LoadKeyFile(keyPath, &key, &error)) {
    case KeyFileStatus::Loaded:
        break;
    case KeyFileStatus::Missing:
        PrintError(QStringLiteral("there is no installation key in %1; nothing was written")
                       .arg(QDir::toNativeSeparators(keyPath)));
        return kExitFailed;
    case KeyFileStatus::Invalid:
        PrintError(error);
        return kExitFailed;
    }
    const std::optional<QString> passphrase = readPassphrase(parser, passphraseFile, true);
    if (!passphrase)
        return kExitFailed;
    // An empty problem string means the passphrase is acceptable; only export checks this, because
    // import must accept whatever passphrase sealed the file.
    if (const QString problem = PassphraseProblem(*passphrase); !problem.isEmpty()) {
        PrintError(problem);
        return kExitFailed;
    }
    // Sealing can throw DatabaseError, while writing reports failure through its return value and
    // error, so both paths end in the same failure exit.
    try {
        // The sealed file is written with FileAccess::OwnerOnly access.
        if (!WriteFileSafely(parser.value(to), SealInstallationKey(key, *passphrase), &error, FileAccess::OwnerOnly)) {
            PrintError(error);
            return kExitFailed;
        }
    } catch (const DatabaseError &e) {
        PrintError(e.message());
        return kExitFailed;
    }
    globals.front->printLine(QStringLiteral("The installation key was written to %1, sealed with the passphrase.")
                                 .arg(QDir::toNativeSeparators(parser.value(to))));
    return kExitOk;
}

int keyImport(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(QStringLiteral("delvolite-cli key import --from FILE [--passphrase-file FILE]"),
                         QStringLiteral("Installs the installation key that \"key export\" wrote to FILE on another\n"
                                        "workstation. The key must open the secrets of the customer database this data\n"
                                        "folder uses; otherwise, or with a wrong passphrase or a damaged FILE, nothing is\n"
                                        "changed. A different key file that stood here is kept beside it under a dated\n"
                                        "name. The program must not be running on this data folder.\n") +
                             passphraseHelp());
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The file \"key export\" wrote."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption passphraseFile = passphraseFileOption();
    parser.addOption(from);
    parser.addOption(passphraseFile);
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    if (parser.value(from).isEmpty()) {
        PrintError(QStringLiteral("--from FILE is required"));
        return kExitUsage;
    }
    const std::optional<QString> root = ExistingDataRoot(globals);
    if (!root)
        return kExitFailed;
    // The sealed file is opened before the passphrase is read, so an unreadable file fails without
    // prompting.
    QFile file(parser.value(from));
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("%1: %2; nothing was changed").arg(file.fileName(), file.errorString()));
        return kExitFailed;
    }
    // Reads one byte past kMaxSealedKeyBytes, so a file over the limit comes back longer than the
    // limit and can be told apart from one exactly at it.
    const QByteArray sealed = file.read(kMaxSealedKeyBytes + 1);
    // No confirmation on import: a mistyped passphrase simply fails to unseal and changes nothing.
    const std::optional<QString> passphrase = readPassphrase(parser, passphraseFile, false);
    if (!passphrase)
        return kExitFailed;
    QString error;
    const std::optional<QByteArray> key = UnsealInstallationKey(sealed, *passphrase, file.fileName(), &error);
    if (!key) {
        PrintError(error);
        return kExitFailed;
    }
    // Refused is the only status treated as failure; any other status prints its message and exits
    // with success.
    const KeyImport result = ImportInstallationKey(*root, *key, globals.store);
    if (result.status == KeyImport::Status::Refused) {
        PrintError(result.message);
        return kExitFailed;
    }
    globals.front->printLine(result.message);
    return kExitOk;
}

}  // namespace

// Dispatches the first argument to the export or import command through RunSubcommand, with usage
// as the message for a missing or unknown subcommand.
int RunKey(const QStringList &arguments, const Globals &globals)
{
    const QString usage = QStringLiteral("usage: delvolite-cli key export --to FILE | import --from FILE (each takes --help)");
    return RunSubcommand(arguments, globals, usage, {{"export", &keyExport}, {"import", &keyImport}});
}

}  // namespace delvo::cli
