/*
 * Tests whether the server named by store settings can be reached before the settings are kept.
 * Embedded settings pass at once, and a missing PostgreSQL driver fails at once. Otherwise a
 * uniquely named connection of its own is opened with a short connect timeout, and one query reads
 * the server version. A failure's driver text is flattened and stripped of the password by
 * serverText, and hintFor adds a line telling the person what to check.
 */
#include "core/database/store_check.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

#include "core/base/text.h"

namespace delvo {

namespace {

const QLatin1String kDriver("QPSQL");

// What to look at, for the failures a person can mend; empty when the server's text is all there is.
QString hintFor(const QString &serverText)
{
    // The match ignores case, so "SSL" also matches "ssl".
    const auto has = [&](const char *part) { return serverText.contains(QLatin1String(part), Qt::CaseInsensitive); };
    // The tests run in order and the first match wins. A text that names both SSL and "connection
    // to server" gets the SSL hint.
    if (has("password authentication failed") || has("no password supplied"))
        return u("Ο χρήστης ή ο κωδικός δεν έγινε δεκτός: ελέγξτε τον χρήστη και γράψτε τον κωδικό του.");
    if (has("pg_hba.conf"))
        return u("Ο διακομιστής δεν δέχεται συνδέσεις από αυτόν τον υπολογιστή ή με αυτόν τον χρήστη: ο διαχειριστής "
                 "του πρέπει να τον προσθέσει στο pg_hba.conf.");
    if (has("database") && has("does not exist"))
        return u("Η βάση δεδομένων δεν υπάρχει στον διακομιστή: ελέγξτε το όνομά της.");
    if (has("role") && has("does not exist"))
        return u("Ο χρήστης δεν υπάρχει στον διακομιστή: ελέγξτε το όνομά του.");
    if (has("could not translate host name"))
        return u("Το όνομα του διακομιστή δεν βρέθηκε: ελέγξτε τη διεύθυνσή του.");
    if (has("timeout expired"))
        return u("Ο διακομιστής δεν απάντησε: ελέγξτε τη διεύθυνση και ότι το δίκτυο φτάνει ως εκεί.");
    if (has("SSL"))
        return u("Η κρυπτογραφημένη σύνδεση δεν έγινε όπως ζητά η ρύθμιση sslmode: ελέγξτε τη ρύθμιση και το "
                 "πιστοποιητικό του διακομιστή.");
    if (has("Connection refused") || has("could not connect") || has("connection to server"))
        return u("Ο διακομιστής δεν δέχεται συνδέσεις σε αυτή τη διεύθυνση και θύρα: ελέγξτε τη διεύθυνση, τη θύρα "
                 "και ότι η PostgreSQL τρέχει και ακούει στο δίκτυο (listen_addresses).");
    return {};
}

// The driver's text on one line, without the password should a server ever echo it.
QString serverText(const QSqlError &error, const QString &password)
{
    // Prefers the server's own text and falls back to the driver's general text when the server
    // gave none.
    const QString raw = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    QStringList lines;
    // Blank lines are dropped and each kept line is squeezed. "FATAL:  role \"x\" does not
    // exist\n" becomes "FATAL: role \"x\" does not exist".
    for (const QString &line : raw.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    QString text = lines.join(QStringLiteral("; "));
    // Skipped when there is no password, so nothing is replaced.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    return text;
}

}  // namespace

StoreCheck CheckStoreConnection(const StoreSettings &settings, const QString &password)
{
    // There is nothing to reach, so the check succeeds.
    if (!settings.isServer())
        return {true, u("Η βάση δεδομένων είναι αρχεία στον φάκελο δεδομένων αυτού του υπολογιστή· δεν χρειάζεται "
                        "σύνδεση με διακομιστή.")};
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        return {false, u("Λείπει το πρόγραμμα οδήγησης PostgreSQL της Qt (το πακέτο libqt6sql6-psql). Εγκαταστήστε "
                         "το και δοκιμάστε ξανά.")};
    // The counter gives each call its own connection name, so checks never share or replace each
    // other's registered connection.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("store-check#%1").arg(++serial);
    StoreCheck result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, name);
        // The connection timeout is appended to the keyword options, so a silent server gives up
        // after kStoreCheckTimeoutSeconds.
        db.setConnectOptions(settings.connectOptions() +
                             QStringLiteral(" connect_timeout=%1").arg(kStoreCheckTimeoutSeconds));
        // With no password set, libpq looks the password up itself.
        if (!password.isEmpty())
            db.setPassword(password);
        if (!db.open()) {
            const QString text = serverText(db.lastError(), password);
            const QString hint = hintFor(text);
            // The message is the failure with the settings described, then the hint if there is
            // one, then the server's text on a line of its own.
            result.message = u("Η σύνδεση απέτυχε (%1).").arg(settings.describe()) +
                             (hint.isEmpty() ? QString() : QLatin1Char(' ') + hint) + QLatin1Char('\n') +
                             u("Απάντηση του διακομιστή: %1").arg(text);
        } else {
            QSqlQuery q(db);
            // Opening is not enough: the server must also answer a query, and its version goes
            // into the success message.
            if (q.exec(QStringLiteral("SELECT current_setting('server_version')")) && q.next()) {
                result.ok = true;
                result.message = u("Η σύνδεση πέτυχε (%1, PostgreSQL %2).").arg(settings.describe(), q.value(0).toString());
            } else {
                result.message = u("Η σύνδεση έγινε, αλλά ο διακομιστής δεν απάντησε σε ερώτημα (%1): %2")
                                     .arg(settings.describe(), serverText(q.lastError(), password));
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

}  // namespace delvo
