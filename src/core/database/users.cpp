// The users side of the data module: the one login check against table Access and the one way a
// user's credential is written.

#include <QSqlQuery>

#include "core/database/credential.h"
#include "core/database/data_module.h"

namespace delvo {

int DataModule::checkLogin(const QString &userName, const QString &password, bool *passwordEmpty)
{
    Connection &users = connection(DatabaseId::Users);
    int id = -1;
    QString stored;
    try {
        // Only the first row in table order whose name matches without regard to letter case is
        // compared, even when a later row of the same name would verify.
        QSqlQuery q = users.exec(QStringLiteral("SELECT \"ACCESS_ID\", \"USERNAME\", \"PASSWORD\" FROM \"Access\" "
                                                "ORDER BY \"ACCESS_ID\""));
        while (q.next()) {
            if (q.value(1).toString().compare(userName, Qt::CaseInsensitive) == 0) {
                id = q.value(0).toInt();
                stored = q.value(2).toString();
                break;
            }
        }
        if (id < 0 || !VerifyCredential(stored, password))
            return -1;
        if (passwordEmpty)
            *passwordEmpty = stored.isEmpty();
    } catch (const DatabaseError &e) {
        showError(e.message());
        return -1;
    }
    // A password an older version stored in the clear is replaced by its hash at once. The login
    // succeeds even when that write fails (the person has been told).
    if (NeedsRehash(stored) && setUserPassword(id, password))
        commit(DatabaseId::Users);
    return id;
}

bool DataModule::setUserPassword(int accessId, const QString &password)
{
    Connection &users = connection(DatabaseId::Users);
    try {
        users.beginIfNeeded();
        users.exec(QStringLiteral("UPDATE \"Access\" SET \"PASSWORD\" = ? WHERE \"ACCESS_ID\" = ?"),
                   {HashCredential(password), accessId});
        return true;
    } catch (const DatabaseError &e) {
        showError(e.message());
        return false;
    }
}

}  // namespace delvo
