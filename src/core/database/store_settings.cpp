#include "core/database/store_settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

#include "core/base/ini_file.h"
#include "core/base/safe_file.h"

namespace delvo {

namespace {

// A local UTF-8 helper for the Greek messages of this file.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kSection = QStringLiteral("Database Server");
const QString kStoreKey = QStringLiteral("Store");
const QString kEmbedded = QStringLiteral("embedded");
const QString kServer = QStringLiteral("server");

// These are the sslmode values libpq accepts. The comparison in Check is case-sensitive, and both
// parsers lower-case the value before it gets there.
const QStringList &SslModes()
{
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

// What every server setting must satisfy, whichever way it came in.
bool Check(const StoreSettings &settings, QString *error)
{
    // All missing fields are gathered into one message rather than reported one at a time.
    QStringList missing;
    if (settings.host.trimmed().isEmpty())
        missing << u("διακομιστής");
    if (settings.database.trimmed().isEmpty())
        missing << u("βάση");
    if (settings.user.trimmed().isEmpty())
        missing << u("χρήστης");
    if (!missing.isEmpty()) {
        *error = u("Λείπουν στοιχεία του διακομιστή της βάσης δεδομένων: %1.").arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    // A port that failed to parse reaches this point as 0 and is rejected here.
    if (settings.port < 1 || settings.port > 65535) {
        *error = u("Η θύρα του διακομιστή της βάσης δεδομένων πρέπει να είναι από 1 έως 65535.");
        return false;
    }
    if (!SslModes().contains(settings.sslMode)) {
        *error = u("Άγνωστη ρύθμιση κρυπτογράφησης σύνδεσης (sslmode) \"%1\". Επιτρέπονται: %2.")
                     .arg(settings.sslMode, SslModes().join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

// libpq's quoting of a keyword value: single quotes around it, backslash before ' and \.
QString QuoteOption(const QString &value)
{
    QString quoted = value;
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
    // For example, it's becomes 'it\'s'.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The password file's escaping of a field: backslash before : and \.
QString PassField(const QString &value)
{
    QString escaped = value;
    // Backslashes are escaped before colons for the same reason. For example, host ::1 becomes
    // \:\:1.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return escaped;
}

}  // namespace

std::optional<StoreSettings> StoreSettings::fromIni(const IniFile &ini, QString *error)
{
    StoreSettings settings;
    // An absent Store key, or the value embedded in any case, gives embedded settings without
    // reading any server key.
    const QString store = ini.value(kSection, kStoreKey).trimmed().toLower();
    if (store.isEmpty() || store == kEmbedded)
        return settings;
    if (store != kServer) {
        *error = u("Άγνωστη τιμή Store=%1 στην ενότητα [%2] του αρχείου ρυθμίσεων (embedded ή server).")
                     .arg(store, kSection);
        return std::nullopt;
    }
    settings.kind = Kind::Server;
    settings.host = ini.value(kSection, QStringLiteral("Host")).trimmed();
    settings.database = ini.value(kSection, QStringLiteral("Database")).trimmed();
    settings.user = ini.value(kSection, QStringLiteral("User")).trimmed();
    const QString port = ini.value(kSection, QStringLiteral("Port")).trimmed();
    // An empty Port keeps the default port. Text that is not a number becomes 0, so that Check
    // refuses it instead of the default being used silently.
    if (!port.isEmpty()) {
        bool ok = false;
        settings.port = port.toInt(&ok);
        if (!ok)
            settings.port = 0;
    }
    const QString sslMode = ini.value(kSection, QStringLiteral("SslMode")).trimmed();
    // An empty SslMode keeps the default mode.
    if (!sslMode.isEmpty())
        settings.sslMode = sslMode.toLower();
    if (!Check(settings, error))
        return std::nullopt;
    return settings;
}

void StoreSettings::toIni(IniFile &ini) const
{
    ini.setValue(kSection, kStoreKey, isServer() ? kServer : kEmbedded);
    if (!isServer())
        return;
    ini.setValue(kSection, QStringLiteral("Host"), host);
    ini.setValue(kSection, QStringLiteral("Port"), port);
    ini.setValue(kSection, QStringLiteral("Database"), database);
    ini.setValue(kSection, QStringLiteral("User"), user);
    ini.setValue(kSection, QStringLiteral("SslMode"), sslMode);
}

std::optional<StoreSettings> StoreSettings::fromUrl(const QString &text, QString *error)
{
    StoreSettings settings;
    // The word embedded, in any case, is accepted in place of an address.
    if (text.trimmed().compare(kEmbedded, Qt::CaseInsensitive) == 0)
        return settings;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
        *error = u("Η διεύθυνση της βάσης δεδομένων πρέπει να έχει τη μορφή "
                   "postgresql://χρήστης@διακομιστής:θύρα/βάση ή να είναι embedded.");
        return std::nullopt;
    }
    // An address carrying a password is refused outright, so no password ever reaches the
    // settings.
    if (!url.password().isEmpty()) {
        *error = u("Η διεύθυνση της βάσης δεδομένων δεν πρέπει να περιέχει κωδικό: ο κωδικός διαβάζεται από το "
                   "αρχείο κωδικών της PostgreSQL (%1).")
                     .arg(QDir::toNativeSeparators(PasswordFilePath()));
        return std::nullopt;
    }
    settings.kind = Kind::Server;
    settings.host = url.host();
    // An address without a port gets kDefaultPort.
    settings.port = url.port(kDefaultPort);
    settings.user = url.userName();
    // The leading slash of the path is dropped: "/alarms" gives the database alarms.
    settings.database = url.path().mid(1);
    const QUrlQuery query(url);
    // Only the exact key sslmode is accepted; SSLMODE is refused. If sslmode appears twice, the
    // last value wins.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("sslmode")) {
            settings.sslMode = value.toLower();
        } else {
            *error = u("Άγνωστη παράμετρος \"%1\" στη διεύθυνση της βάσης δεδομένων (επιτρέπεται μόνο η sslmode).")
                         .arg(key);
            return std::nullopt;
        }
    }
    if (!Check(settings, error))
        return std::nullopt;
    return settings;
}

QString StoreSettings::toUrl() const
{
    if (!isServer())
        return kEmbedded;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    // The default port and sslmode prefer are left out, giving the shortest address.
    if (port != kDefaultPort)
        url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (sslMode != QLatin1String("prefer"))
        url.setQuery(QStringLiteral("sslmode=") + sslMode);
    return url.toString(QUrl::FullyEncoded);
}

QString StoreSettings::describe() const
{
    if (!isServer())
        return u("αρχεία στον φάκελο δεδομένων");
    return u("διακομιστής %1:%2, βάση %3, χρήστης %4").arg(host).arg(port).arg(database, user);
}

QString StoreSettings::connectOptions() const
{
    QStringList options;
    // Text values are quoted so that spaces or quotes inside them cannot split or end a keyword.
    // The port is a number and goes in bare.
    options << QStringLiteral("host=") + QuoteOption(host) << QStringLiteral("port=") + QString::number(port)
            << QStringLiteral("dbname=") + QuoteOption(database) << QStringLiteral("user=") + QuoteOption(user)
            << QStringLiteral("sslmode=") + QuoteOption(sslMode)
            << QStringLiteral("application_name='DelvoLite'");
    return options.join(QLatin1Char(' '));
}

QString PasswordFilePath()
{
    // A PGPASSFILE environment variable overrides the home-folder file, as it does for libpq.
    const QString env = qEnvironmentVariable("PGPASSFILE");
    if (!env.isEmpty())
        return env;
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

bool SavePassword(const StoreSettings &settings, const QString &password, QString *error)
{
    const QString path = PasswordFilePath();
    // The line this server, database and user own; every other line stays as it is.
    const QString prefix = QStringList{PassField(settings.host), QString::number(settings.port),
                                       PassField(settings.database), PassField(settings.user)}
                               .join(QLatin1Char(':')) +
                           QLatin1Char(':');
    QStringList lines;
    QFile file(path);
    if (file.exists()) {
        // An existing file that cannot be read stops here, before anything is written, so its
        // other lines are not lost.
        if (!file.open(QIODevice::ReadOnly)) {
            *error = u("Δεν στάθηκε δυνατόν να διαβαστεί το αρχείο κωδικών %1.").arg(QDir::toNativeSeparators(path));
            return false;
        }
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        lines = text.split(QLatin1Char('\n'));
        // The final newline leaves an empty last element. It is dropped so that each save does not
        // add a blank line.
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const QString &line) { return line.startsWith(prefix); }),
                    lines.end());
    }
    // Earlier lines for these settings are removed and the new password is added as the last line,
    // so saving again replaces the password instead of duplicating it.
    lines << prefix + PassField(password);
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    QString writeError;
    // libpq ignores a password file that others may read.
    if (!WriteFileSafely(path, bytes, &writeError, FileAccess::OwnerOnly)) {
        *error = writeError;
        return false;
    }
    return true;
}

}  // namespace delvo
