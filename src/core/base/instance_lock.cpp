/*
 * Keeps one program copy per data folder by holding an exclusive, non-waiting flock on a lock file
 * through the descriptor m_fd, where -1 means nothing is held. acquire opens the file, locks it,
 * and writes the process number into it. acquireOrTell reports the outcome through the front, and
 * HoldProgramOff turns it into text for the data folder. Failures become Greek sentences.
 */
#include "core/base/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/base/data_root.h"
#include "core/base/front.h"
#include "core/base/text.h"

namespace delvo {

namespace {

// Full-disk and permission errors name the lock file's folder; any other errno names the file and
// adds the system's text.
QString folderErrorText(const QString &path, int error)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return u("Ο δίσκος του φακέλου δεδομένων %1 είναι γεμάτος. Ελευθερώστε χώρο στον δίσκο και ξεκινήστε "
                 "ξανά το πρόγραμμα.")
            .arg(folder);
    case EROFS:
    case EACCES:
    case EPERM:
        return u("Ο φάκελος δεδομένων %1 δέχεται μόνο ανάγνωση: το πρόγραμμα δεν μπορεί να γράψει τα αρχεία "
                 "του. Δώστε δικαίωμα εγγραφής στον φάκελο ή επιλέξτε άλλον.")
            .arg(folder);
    default:
        return u("Δεν στάθηκε δυνατόν να γραφτεί το αρχείο %1 στον φάκελο δεδομένων (%2).")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
    }
}

}  // namespace

InstanceLock::~InstanceLock()
{
    release();
}

void InstanceLock::release()
{
    // Safe to call repeatedly: the -1 guard skips the close.
    if (m_fd >= 0)
        ::close(m_fd);  // closing lets go of the lock
    m_fd = -1;
}

InstanceLock::Result InstanceLock::acquire(const QString &path, QString *error)
{
    // The object's own lock is dropped first: flock locks belong to an open file, so a second open
    // of the same path in this process would otherwise find it held.
    release();
    const QByteArray name = QFile::encodeName(path);
    // A new lock file is created readable and writable by its owner only.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = folderErrorText(path, errno);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        // EWOULDBLOCK means another open of the file holds the lock; error is left unset for this
        // case.
        if (e == EWOULDBLOCK)
            return Result::HeldElsewhere;
        if (error)
            *error = folderErrorText(path, e);
        return Result::Failed;
    }
    // The process number, for a person who looks; a full disk shows here before any database
    // write can fail half way.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating first keeps old digits from trailing a shorter number, e.g. "123456" over-written
    // by "42".
    if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.constData(), size_t(pid.size())) != pid.size() ||
        ::fsync(fd) != 0) {
        // A short write may leave errno 0; it is then taken as a full disk.
        const int e = errno != 0 ? errno : ENOSPC;
        ::close(fd);
        if (error)
            *error = folderErrorText(path, e);
        return Result::Failed;
    }
    // The descriptor stays open; the lock lasts until release or the destructor.
    m_fd = fd;
    return Result::Locked;
}

bool InstanceLock::acquireOrTell(const QString &path, const QString &caption, const QString &heldText)
{
    QString error;
    switch (acquire(path, &error)) {
    case Result::Locked:
        return true;
    case Result::HeldElsewhere:
        Front::instance().showMessage(caption, heldText, MessageIcon::Warning);
        return false;
    case Result::Failed:
        Front::instance().showMessage(caption, error, MessageIcon::Error);
        return false;
    }
    // Reached only for a value outside the three results.
    return false;
}

QString HoldProgramOff(const QString &dataRoot, InstanceLock &lock)
{
    QString error;
    switch (lock.acquire(InstanceLockPath(dataRoot), &error)) {
    case InstanceLock::Result::Locked:
        return QString();
    case InstanceLock::Result::HeldElsewhere:
        // The Failed case falls through to acquire's own error text.
        return u("Το πρόγραμμα τρέχει σε αυτόν τον φάκελο δεδομένων (%1)· κλείστε το και δοκιμάστε ξανά.")
            .arg(QDir::toNativeSeparators(dataRoot));
    case InstanceLock::Result::Failed:
        break;
    }
    return error;
}

}  // namespace delvo
