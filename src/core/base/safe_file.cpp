#include "core/base/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/text.h"

namespace delvo {

namespace {

int g_faultError = 0;
qint64 g_faultAfter = 0;

// write(2) with the test fault in front of it.
ssize_t writeSome(int fd, const char *data, size_t size, qint64 written)
{
    if (g_faultError != 0) {
        if (written >= g_faultAfter) {
            errno = g_faultError;
            return -1;
        }
        size = std::min<size_t>(size, size_t(g_faultAfter - written));
    }
    return ::write(fd, data, size);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = writeSome(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;  // a write that takes nothing: the disk has no room
            return false;
        }
        done += n;
    }
    // The fault also hits an empty file's flush, as a full disk would at the close.
    if (g_faultError != 0 && done >= g_faultAfter) {
        errno = g_faultError;
        return false;
    }
    return true;
}

mode_t modeFor(const QByteArray &target, FileAccess access)
{
    if (access == FileAccess::OwnerOnly)
        return S_IRUSR | S_IWUSR;
    struct stat st {};
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;  // a file written again keeps its permissions
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

QString FileWriteErrorText(const QString &path, int error)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return u("Ο δίσκος είναι γεμάτος: το αρχείο «%1» δεν γράφτηκε. Ελευθερώστε χώρο στον δίσκο και "
                 "δοκιμάστε ξανά. Ό,τι υπήρχε ήδη στο αρχείο έμεινε όπως ήταν.")
            .arg(name);
    case EROFS:
        return u("Ο δίσκος του αρχείου «%1» δέχεται μόνο ανάγνωση: το αρχείο δεν γράφτηκε. Επιλέξτε άλλον "
                 "φάκελο.")
            .arg(name);
    case EACCES:
    case EPERM:
        return u("Δεν επιτρέπεται η εγγραφή στον φάκελο του αρχείου «%1»: το αρχείο δεν γράφτηκε. Επιλέξτε "
                 "άλλον φάκελο ή δώστε δικαίωμα εγγραφής.")
            .arg(name);
    case ENOENT:
    case ENOTDIR:
        return u("Ο φάκελος του αρχείου «%1» δεν υπάρχει: το αρχείο δεν γράφτηκε.").arg(name);
    case EISDIR:
        return u("Το «%1» είναι φάκελος, όχι αρχείο: δεν γράφτηκε τίποτα.").arg(name);
    default:
        return u("Το αρχείο «%1» δεν γράφτηκε (%2). Ό,τι υπήρχε ήδη στο αρχείο έμεινε όπως ήταν.")
            .arg(name, QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *error, FileAccess access)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        if (error)
            *error = FileWriteErrorText(path, EISDIR);
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() +
                                        QLatin1String(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = FileWriteErrorText(path, errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, modeFor(target, access)) == 0 && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (error)
            *error = FileWriteErrorText(path, failure);
        return false;
    }
    // The new name itself is on the disk once the folder is.
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void SetFileWriteFaultForTesting(int error, qint64 afterBytes)
{
    g_faultError = error;
    g_faultAfter = afterBytes;
}

}  // namespace delvo
