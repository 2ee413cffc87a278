/*
 * Mounts a small tmpfs on a test folder inside a mount namespace of this process alone, then fills
 * it, nearly fills it, frees it or remounts it read-only. mount() must succeed first, because
 * every other call works on the folder it records. fill() and fillLeaving() write two separate
 * filler files, which release() deletes, and the destructor detaches the mount.
 */
#include "support/full_disk.h"

#include <QFile>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

namespace delvo::test {

namespace {
bool ownMountNamespace()
{
    // The lambda runs once per process, so every later FullDisk reuses the first outcome, a
    // failure included; making / private keeps later mounts from propagating out of the new
    // namespace.
    static const bool done = [] {
        // This process's mounts become its own; what it mounts is gone when it ends.
        return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return done;
}
}  // namespace

FullDisk::~FullDisk()
{
    // Only a successful mount() sets the folder; MNT_DETACH detaches at once even while files
    // there are still open.
    if (!m_dir.isEmpty())
        ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
}

bool FullDisk::mount(const QString &dir, int sizeKiB)
{
    if (!ownMountNamespace())
        return false;
    // For example, sizeKiB 1024 gives "size=1024k,mode=0777"; the mode lets processes other than
    // the mounting one write there.
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    m_dir = dir;
    return true;
}

bool FullDisk::makeReadOnly()
{
    return ::mount(nullptr, QFile::encodeName(m_dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void FullDisk::fillLeaving(qint64 bytes)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(m_dir).constData(), &fs) != 0)
        return;
    // f_bavail counts the blocks free to unprivileged users, each of f_frsize bytes.
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    const QByteArray path = QFile::encodeName(m_dir + QStringLiteral("/.filler-part"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Writes free minus bytes in 4096-byte blocks, the last one cut short: 10000 free and bytes
    // 3000 write 4096, then 2904; a failed write ends the loop early.
    for (qint64 left = free - bytes; left > 0; left -= block.size())
        if (::write(fd, block.constData(), size_t(qMin<qint64>(left, block.size()))) <= 0)
            break;
    ::close(fd);
}

void FullDisk::release()
{
    // Both files are tried; removing one that was never written just fails quietly.
    for (const char *name : {"/.filler", "/.filler-part"})
        QFile::remove(m_dir + QLatin1String(name));
}

void FullDisk::fill()
{
    const QByteArray path = QFile::encodeName(m_dir + QStringLiteral("/.filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Page-sized writes until one fails or writes nothing, then single bytes take whatever room is
    // left.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last few bytes of a page.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

}  // namespace delvo::test
