/*
 * Decides which folder holds the program's data and builds the file paths inside it, and tells
 * whether a path lies on a network file system. ResolveDataRoot picks and creates the root; the
 * path helpers only join fixed names to it, except PanelLockPath, which also creates the Locks
 * folder. FindProgramFile prefers the data root's copy over the installed one.
 * NetworkFileSystemType gathers the statfs magic and the mount's type and leaves the decision to
 * NetworkFileSystemName.
 */
#include "core/base/data_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

namespace delvo {

// Order of choice: the override, made absolute against the working directory; else the program
// folder when it already holds DelvoLite.ini or Databases; else the user's AppDataLocation.
QString ResolveDataRoot(const QString &overrideDir)
{
    QString root;
    if (!overrideDir.isEmpty()) {
        root = QFileInfo(overrideDir).absoluteFilePath();
    } else {
        const QDir programDir(QCoreApplication::applicationDirPath());
        if (programDir.exists(QStringLiteral("DelvoLite.ini")) || programDir.exists(QStringLiteral("Databases")))
            root = programDir.absolutePath();
        else
            root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(root);
    return QDir::cleanPath(root);
}

QString SettingsFilePath(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("DelvoLite.ini"));
}

QString DatabasesDir(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("Databases"));
}

QString KeyFilePath(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("DelvoLite.key"));
}

QString InstanceLockPath(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("DelvoLite.lock"));
}

QString JobsLockPath(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("DelvoLite.jobs.lock"));
}

QString PanelLockPath(const QString &dataRoot, int customerId)
{
    const QDir root(dataRoot);
    // Creates Locks under the root on every call, so the returned lock path has a folder to live
    // in.
    root.mkpath(QStringLiteral("Locks"));
    return root.filePath(QStringLiteral("Locks/panel-%1.lock").arg(customerId));
}

QString InstalledDataDir()
{
    // Resolved relative to the program's own folder, i.e. bin/../share/delvolite.
    const QDir installed(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/delvolite"));
    return installed.exists() ? QDir::cleanPath(installed.absolutePath()) : QString();
}

// Falls back to the data root's path when neither copy exists, so a caller always gets a usable
// path to report.
QString FindProgramFile(const QString &dataRoot, const QString &relativePath)
{
    const QString own = QDir(dataRoot).filePath(relativePath);
    if (QFileInfo::exists(own))
        return own;
    const QString shared = InstalledDataDir();
    if (!shared.isEmpty() && QFileInfo::exists(QDir(shared).filePath(relativePath)))
        return QDir(shared).filePath(relativePath);
    return own;
}

// The magic wins over the mount type: magic 0x6969 gives "nfs" whatever the type says. An
// unmatched magic, such as FUSE's, falls through to the type, so type "FUSE.sshfs" returns
// "fuse.sshfs".
QString NetworkFileSystemName(quint64 magic, const QString &mountType)
{
    static const struct {
        quint64 magic;
        const char *name;
    } kMagics[] = {
        {0x6969, "nfs"},           {0x517B, "smb"},      {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"},
        {0x564C, "ncp"},           {0x73757245, "coda"}, {0x5346414F, "afs"},  {0x6B414653, "afs"},
        {0x00C36400, "ceph"},      {0x01021997, "9p"},   {0x013111A8, "ibrix"}, {0x47504653, "gpfs"},
    };
    for (const auto &m : kMagics)
        if (m.magic == magic)
            return QString::fromLatin1(m.name);
    // FUSE (0x65735546) and file systems the kernel does not tell apart by magic: by the mount's type.
    const QString type = mountType.toLower();
    static const char *const kNetworkTypes[] = {"nfs",  "nfs4",      "cifs",       "smb",   "smb2",  "smb3",
                                                "smbfs", "9p",       "afs",        "ceph",  "glusterfs",
                                                "fuse.sshfs", "sshfs", "fuse.glusterfs", "fuse.davfs2", "davfs",
                                                "fuse.s3fs", "fuse.rclone", "fuse.cephfs"};
    for (const char *name : kNetworkTypes)
        if (type == QLatin1String(name))
            return type;
    return {};
}

QString NetworkFileSystemType(const QString &path)
{
    // Stays 0 when statfs fails or off Linux, leaving the decision to the mount type alone.
    quint64 magic = 0;
#ifdef Q_OS_LINUX
    struct statfs info {};
    if (statfs(QFile::encodeName(path).constData(), &info) == 0)
        magic = quint64(quint32(info.f_type));
#endif
    return NetworkFileSystemName(magic, QString::fromLatin1(QStorageInfo(path).fileSystemType()));
}

}  // namespace delvo
