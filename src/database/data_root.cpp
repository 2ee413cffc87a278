/*
 * Finds the folder where the program keeps its settings, databases and key, and builds the file
 * paths inside it. ResolveDataRoot picks and creates that folder, while the path helpers only join
 * fixed names onto whatever root they are given. NetworkFileSystemType reports whether a path sits
 * on one of a known set of network mounts.
 */
#include "database/data_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace delvo {

QString ResolveDataRoot(const QString &overrideDir)
{
    QString root;
    if (!overrideDir.isEmpty()) {
        root = QFileInfo(overrideDir).absoluteFilePath();
    } else {
        // Without an override, a settings file or Databases folder next to the executable keeps
        // data beside the program; otherwise the per-user application data folder is used.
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

QString NetworkFileSystemType(const QString &path)
{
    const QString type = QString::fromLatin1(QStorageInfo(path).fileSystemType()).toLower();
    static const char *const kNetwork[] = {"nfs", "nfs4", "cifs", "smb", "smb2", "smb3", "smbfs", "9p",
                                           "afs", "ceph", "glusterfs", "fuse.sshfs", "davfs", "fuse.davfs2"};
    for (const char *name : kNetwork)
        if (type == QLatin1String(name))
            return type;
    return {};
}

}  // namespace delvo
