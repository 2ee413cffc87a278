#pragma once
// The data root: the folder holding DelvoLite.ini, Databases/, Reports/ and Help/. A copy that
// carries its data beside the program (portable) uses the program's folder; otherwise the user's
// data location. A folder given on the command line (--data-dir) overrides both.

#include <QString>

namespace delvo {

// The data root for this run. `overrideDir` is the --data-dir value (empty when not given).
// The folder is created when it does not exist yet.
QString ResolveDataRoot(const QString &overrideDir = QString());

// Paths inside a data root.
QString SettingsFilePath(const QString &dataRoot);  // <root>/DelvoLite.ini
QString DatabasesDir(const QString &dataRoot);      // <root>/Databases
QString KeyFilePath(const QString &dataRoot);       // <root>/DelvoLite.key (the installation key)
QString InstanceLockPath(const QString &dataRoot);  // <root>/DelvoLite.lock (the program's own)
// The lock of a jobs run (one run at a time; no maintenance that replaces database files while it
// is held): <root>/DelvoLite.jobs.lock.
QString JobsLockPath(const QString &dataRoot);
// The lock of one customer's panel, held by whoever talks to it (the program while connected, a
// jobs run while the panel's jobs run): <root>/Locks/panel-<id>.lock. The folder is made here.
QString PanelLockPath(const QString &dataRoot, int customerId);

// The folder of the files installed with the program (help manuals, report templates):
// <prefix>/share/delvolite beside <prefix>/bin where the program runs from; empty when there is none
// (a build folder or a portable copy).
QString InstalledDataDir();
// A program file by its path under the data root ("Help/X.pdf", "Reports/events.mustache"): the data
// root's copy when it has one, else the installed one; the data root's path when neither exists, so
// that a message can say where to put it.
QString FindProgramFile(const QString &dataRoot, const QString &relativePath);

// The file system type of `path` when it is a network file system (nfs, cifs, smb, ...), else
// empty. SQLite's locking is not reliable there, so the start warns about such a data root.
QString NetworkFileSystemType(const QString &path);
// The decision behind it: the network file system named by a statfs magic number and the mount's
// type name (which tells a FUSE mount such as sshfs from a local one); empty for a local one.
QString NetworkFileSystemName(quint64 magic, const QString &mountType);

// Section and key names of the settings file.
namespace ini {
inline constexpr const char *kDatabasesSection = "Databases Settings";
inline constexpr const char *kModemSection = "Modem Settings";
inline constexpr const char *kFormSection = "Form";
inline constexpr const char *kStatusSection = "Status Settings";
inline constexpr const char *kCustomerCurrentRecord = "CustomerCurrentRecord";
}  // namespace ini

}  // namespace delvo
