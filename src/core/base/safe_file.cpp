#include "core/base/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

constexpr int kTempSuffixChars = 6;  // as mkostemp's XXXXXX

QByteArray tempTemplate(const QFileInfo &target)
{
    return QFile::encodeName(target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1Char('.') +
                             QString(kTempSuffixChars, QLatin1Char('X')));
}

// A fresh hidden name beside the target, of the same form as mkostemp's.
QByteArray randomTempName(const QFileInfo &target)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = tempTemplate(target);
    for (qsizetype i = name.size() - kTempSuffixChars; i < name.size(); ++i)
        name[i] = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
    return name;
}

// The file the bytes go to while they are written: without a name where the file system allows it
// (nothing is left if the process dies), else a hidden file beside the target. Locked either way,
// so that RemoveWriteLeftovers of another process leaves it alone. -1 with errno on failure.
int openTemporary(const QFileInfo &target, QByteArray *named)
{
    named->clear();
    int fd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        *named = tempTemplate(target);
        fd = ::mkostemp(named->data(), O_CLOEXEC);
    }
    if (fd >= 0)
        ::flock(fd, LOCK_EX);
    return fd;
}

// Gives the unnamed temporary file its hidden name beside the target.
bool nameTemporary(int fd, const QFileInfo &target, QByteArray *named)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *named = randomTempName(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named->constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    named->clear();
    return false;
}

QString danglingLinkText(const QString &path)
{
    return u("Το «%1» είναι σύνδεσμος προς αρχείο που δεν υπάρχει: δεν γράφτηκε τίποτα.")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace

int RemoveWriteLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QDir dir(info.absolutePath());
    const QRegularExpression leftover(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{%2}$")
                                          .arg(QRegularExpression::escape(info.fileName()))
                                          .arg(kTempSuffixChars));
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!leftover.match(name).hasMatch())
            continue;
        const QByteArray full = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(full.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Only the user's own plain files, and only while no writer holds them.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(full.constData(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev && ::unlink(full.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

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
    QFileInfo info(path);
    if (info.isSymLink()) {
        // The link stays; the file it names is the one written.
        const QString linked = info.canonicalFilePath();
        if (linked.isEmpty()) {
            if (error)
                *error = danglingLinkText(path);
            return false;
        }
        info = QFileInfo(linked);
    }
    if (info.isDir()) {
        if (error)
            *error = FileWriteErrorText(path, EISDIR);
        return false;
    }
    RemoveWriteLeftovers(info.absoluteFilePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp;
    const int fd = openTemporary(info, &temp);
    if (fd < 0) {
        if (error)
            *error = FileWriteErrorText(path, errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, modeFor(target, access)) == 0 && ::fsync(fd) == 0 &&
              (!temp.isEmpty() || nameTemporary(fd, info, &temp));
    int failure = ok ? 0 : errno;
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok && !temp.isEmpty())
        ::unlink(temp.constData());
    // Closed last: the lock keeps a writer's hidden name from being taken for a leftover. The
    // bytes are on the disk already (fsync), so the close has nothing left to report.
    ::close(fd);
    if (!ok) {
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
