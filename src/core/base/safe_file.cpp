#include "core/base/safe_file.h"

#include <QDir>
#include <QSaveFile>

#include "core/base/text.h"

namespace delvo {

bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *error, FileAccess access)
{
    // QSaveFile writes beside the target and renames on commit; a cancelled or failed write
    // removes its temporary file and leaves the target alone.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && access == FileAccess::OwnerOnly)
        ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ok)
        ok = file.write(bytes) == bytes.size();
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok && error)
        *error = u("Το αρχείο «%1» δεν γράφτηκε (%2). Ό,τι υπήρχε ήδη στο αρχείο έμεινε όπως ήταν.")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
    return ok;
}

}  // namespace delvo
