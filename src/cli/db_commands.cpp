// The store commands: db copy.

#include <QDir>
#include <QFileInfo>

#include "cli/cli.h"
#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "core/database/store_copy.h"

namespace delvo::cli {

namespace {

// Reads the source store from the settings file (or from a store given globally), builds the
// target from --to, refuses a copy onto the same store, then runs CopyStore. Argument problems (no
// --to, a bad URL, the same store) give kExitUsage. A missing data root, an unreadable settings
// file or a failed copy give kExitFailed.
int dbCopy(const QStringList &arguments, const Globals &globals)
{
    CommandParser parser(
        QStringLiteral("delvolite-cli db copy --to postgresql://USER@HOST[:PORT]/DATABASE[?sslmode=MODE] | --to FOLDER"),
        QStringLiteral("Copies all five databases of this installation, from the store the settings file names\n"
                       "(its [Database Server] section; the embedded files without one), into an empty PostgreSQL\n"
                       "database, or into embedded files in an empty FOLDER, which then is a data folder of its own\n"
                       "(--data-dir FOLDER) with this installation's key and settings. Every row keeps its key; codes,\n"
                       "keys and passwords are copied as stored, so the same installation key opens them. A target\n"
                       "that holds anything is refused. The rows of every table are counted on both sides and printed,\n"
                       "one table a line: DATABASE, TABLE, SOURCE and TARGET separated by tabs, after a header line.\n"
                       "The source is only read; a copy that fails removes what it wrote. The program must not be\n"
                       "running on this data folder. The server's password comes from libpq's password file."));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The empty server database or folder."),
                                QStringLiteral("TARGET"));
    parser.addOption(to);
    // A non-negative status from parse ends the command with that status. A negative one means
    // parsing went through and the command goes on.
    if (const int r = parser.parse(arguments, 0, 0); r >= 0)
        return r;
    // Trimming means a --to of only spaces counts as missing.
    const QString target = parser.value(to).trimmed();
    if (target.isEmpty()) {
        PrintError(QStringLiteral("--to TARGET is required"));
        return kExitUsage;
    }
    const std::optional<QString> root = ExistingDataRoot(globals);
    if (!root)
        return kExitFailed;
    QString error;
    IniFile settings;
    if (!settings.load(SettingsFilePath(*root))) {
        PrintError(QStringLiteral("the settings file %1 cannot be read").arg(SettingsFilePath(*root)));
        return kExitFailed;
    }
    // The store the settings name, unless --database names another.
    const std::optional<StoreSettings> fromStore = globals.store ? globals.store : StoreSettings::fromIni(settings, &error);
    // fromIni leaves its reason in error when it returns none, so that text is what gets printed.
    if (!fromStore) {
        PrintError(error);
        return kExitFailed;
    }
    StoreLocation from{*fromStore, *root};
    StoreLocation into{StoreSettings(), *root};
    // Any target containing "://" is parsed as a server URL; everything else is a folder.
    if (target.contains(QStringLiteral("://"))) {
        const std::optional<StoreSettings> server = StoreSettings::fromUrl(target, &error);
        if (!server) {
            PrintError(error);
            return kExitUsage;
        }
        into.store = *server;
    } else {
        // A relative folder is made absolute against the current directory, so it can be compared
        // with the source folder below.
        into.dataRoot = QFileInfo(target).absoluteFilePath();
    }
    // Equal server settings always mean the same target. Equal embedded settings mean the same
    // target only when the folders also match: --to pointing at this data root is refused, and any
    // other folder passes.
    if (from.store == into.store && (from.store.isServer() || QDir(from.dataRoot) == QDir(into.dataRoot))) {
        PrintError(QStringLiteral("the target is the store this installation uses; nothing was copied"));
        return kExitUsage;
    }
    // Each progress step from the copy goes to the front end as a status line and a percentage.
    const StoreCopyResult result = CopyStore(from, into, [&](const QString &line, int percent) {
        globals.front->showStatusText(line);
        globals.front->setProgress(percent);
    });
    if (!result.ok) {
        PrintError(result.message);
        return kExitFailed;
    }
    // The header comes first, then one tab-separated line per counted table, with the database
    // shown by its file name.
    PrintOut(QStringLiteral("DATABASE\tTABLE\tSOURCE\tTARGET"));
    for (const TableCount &c : result.counts)
        PrintOut(QStringList{DatabaseFileOf(c.database).name, c.table, QString::number(c.source), QString::number(c.target)}
                     .join(QLatin1Char('\t')));
    globals.front->printLine(result.message);
    return kExitOk;
}

}  // namespace

// Only "copy" is registered. The usage line passed here belongs to RunSubcommand.
int RunDb(const QStringList &arguments, const Globals &globals)
{
    return RunSubcommand(arguments, globals, QStringLiteral("usage: delvolite-cli db copy --to TARGET (takes --help)"),
                         {{"copy", &dbCopy}});
}

}  // namespace delvo::cli
