#pragma once
// Writing a whole file so that it is either complete or not there: the bytes go to a temporary
// file beside the target, every write, the flush to the disk and the close are checked, and only
// then does the temporary file take the target's name. A failure leaves the file that stood there
// before exactly as it was and says in Greek what happened, naming the file.

#include <QByteArray>
#include <QString>

namespace delvo {

enum class FileAccess { Normal, OwnerOnly };

// False on any failure, with *error set to a sentence for the user (FileWriteErrorText).
bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *error,
                     FileAccess access = FileAccess::Normal);

// What the user is told when path could not be written because of the system error `error`
// (an errno value): a full disk, a read-only disk or folder, a missing folder, or the system's text.
QString FileWriteErrorText(const QString &path, int error);

// Tests only: from now on the writes of WriteFileSafely fail with `error` (an errno value) once
// afterBytes bytes have gone out; error 0 ends it. A full disk cannot be had on every machine.
void SetFileWriteFaultForTesting(int error, qint64 afterBytes = 0);

}  // namespace delvo
