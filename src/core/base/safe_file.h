#pragma once
// Writing a whole file so that it is either complete or not there: the bytes go to a temporary
// file beside the target, and only once every byte is written and flushed does it take the
// target's name. A failure leaves the file that stood there before as it was.

#include <QByteArray>
#include <QString>

namespace delvo {

enum class FileAccess { Normal, OwnerOnly };

// False on any failure, with *error set to a sentence for the user naming the file.
bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *error,
                     FileAccess access = FileAccess::Normal);

}  // namespace delvo
