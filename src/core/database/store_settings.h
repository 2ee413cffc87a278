#pragma once
// Where the five databases live: the embedded files under the data folder (the default, one
// installer at one desk) or one PostgreSQL database on a company's server, the five databases as
// five schemas of it. Read from the settings file's "[Database Server]" section, or from a URL
// (delvolite-cli --database postgresql://user@host:port/database?sslmode=require).
//
// The password is never part of these settings and never written to the settings file: libpq
// takes it from the user's password file (~/.pgpass, or the file PGPASSFILE names), which
// SavePassword writes with the file readable by its owner alone.

#include <QString>

#include <optional>

namespace delvo {

class IniFile;

struct StoreSettings {
    enum class Kind { Embedded, Server };

    static constexpr int kDefaultPort = 5432;

    Kind kind = Kind::Embedded;
    QString host;
    int port = kDefaultPort;
    QString database;
    QString user;
    // libpq's sslmode: disable, allow, prefer, require, verify-ca or verify-full.
    QString sslMode = QStringLiteral("prefer");

    bool isServer() const { return kind == Kind::Server; }

    // The "[Database Server]" section; a file without it (every older installation) gives the
    // embedded store. A section naming the server without host, database or user, or with a port or
    // sslmode libpq does not know, is an error: *error says which, in Greek.
    static std::optional<StoreSettings> fromIni(const IniFile &ini, QString *error);
    // Writes the section (for the embedded store only its Store key), leaving the file's other
    // sections alone.
    void toIni(IniFile &ini) const;

    // "embedded", or postgresql://user@host[:port]/database[?sslmode=MODE]. A URL that carries a
    // password is refused: a password on a command line is seen by every user of the machine.
    static std::optional<StoreSettings> fromUrl(const QString &url, QString *error);
    QString toUrl() const;

    // For messages: "αρχεία στον φάκελο δεδομένων" or "διακομιστής host:port, βάση database,
    // χρήστης user".
    QString describe() const;

    // libpq's keyword=value connection string (host, port, dbname, user, sslmode, and
    // application_name), every value quoted as libpq quotes them.
    QString connectOptions() const;

    bool operator==(const StoreSettings &other) const = default;
};

// The user's libpq password file: PGPASSFILE when set, else ~/.pgpass.
QString PasswordFilePath();
// Stores the password for this server, database and user in the password file (creating it with
// mode 0600, replacing an earlier line for the same server, database and user, keeping every other
// line); false, with *error in Greek, when the file cannot be written.
bool SavePassword(const StoreSettings &settings, const QString &password, QString *error);

}  // namespace delvo
