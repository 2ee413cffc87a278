#pragma once
// Writing a whole file so that it is either complete or not there: the bytes go to a temporary
// file beside the target, every write, the flush to the disk and the close are checked, and only
// then does the temporary file take the target's name. A failure leaves the file that stood there
// before exactly as it was and says in Greek what happened, naming the file.
//
// The temporary file has no name while its bytes are written (where the file system allows it), so
// a process killed in the middle leaves nothing behind; it gets the hidden name ".<name>.XXXXXX"
// only for the rename, and holds a lock for as long as it exists. A name of that form left by a
// process killed at that moment is removed at the next write of the same file (and the settings
// file's at the next start), unless a writer still holds its lock.
//
// A target that is a symbolic link is followed: the file the link names is replaced and the link
// stays. A link that names nothing is refused.

#include <QByteArray>
#include <QString>

namespace delvo {

enum class FileAccess { Normal, OwnerOnly };

// False on any failure, with *error set to a sentence for the user (FileWriteErrorText).
bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *error,
                     FileAccess access = FileAccess::Normal);

// Removes what an interrupted WriteFileSafely of path left beside it (see above); the number removed.
int RemoveWriteLeftovers(const QString &path);

// What the user is told when path could not be written because of the system error `error`
// (an errno value): a full disk, a read-only disk or folder, a missing folder, or the system's text.
QString FileWriteErrorText(const QString &path, int error);

// Tests only: from now on the writes of WriteFileSafely fail with `error` (an errno value) once
// afterBytes bytes have gone out; error 0 ends it. A full disk cannot be had on every machine.
void SetFileWriteFaultForTesting(int error, qint64 afterBytes = 0);

}  // namespace delvo
