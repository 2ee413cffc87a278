#pragma once
// Secret columns at rest. Codes, keys and the SIM password must be sent to a panel again, so they
// are enciphered (AES-256-GCM) under an installation key that lives in a key file outside the
// database files, readable by its owner alone. Stored form: "$E1$" followed by the base64 of
// nonce (12 bytes), cipher text and tag (16 bytes); the table and column name are bound in as
// associated data, so a value moved to another column does not decipher. Empty values stay empty.
// A value without that marker is a plain value of an older file: read as it is, enciphered at
// its next write.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace delvo {

// What is wrong with a database file, where an error can tell.
enum class DatabaseProblem {
    Other,
    Busy,     // locked by another process (the operation may succeed later)
    NotOurs,  // empty, not a database, or another program's database
    Damaged,  // fails the engine's check of its structures
    DiskFull, // the disk has no room for the write
};

// An error of the database engine or of the cipher: ends the operation in progress.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, bool busy = false)
        : DatabaseError(message, busy ? DatabaseProblem::Busy : DatabaseProblem::Other)
    {
    }
    DatabaseError(const QString &message, DatabaseProblem problem)
        : std::runtime_error(message.toStdString()), m_message(message), m_problem(problem)
    {
    }
    QString message() const { return m_message; }
    bool busy() const { return m_problem == DatabaseProblem::Busy; }
    DatabaseProblem problem() const { return m_problem; }

private:
    QString m_message;
    DatabaseProblem m_problem = DatabaseProblem::Other;
};

class SecretCipher {
public:
    static constexpr int kKeyBytes = 32;

    SecretCipher() = default;
    explicit SecretCipher(const QByteArray &key) : m_key(key) {}

    bool hasKey() const { return m_key.size() == kKeyBytes; }
    void setKey(const QByteArray &key) { m_key = key; }

    // The stored form of `plain` for column `context` ("Table.COLUMN"). Throws DatabaseError
    // when there is no key.
    QString encipher(const QString &plain, const QString &context) const;
    // The plain value of a stored value; a value without the marker is returned unchanged.
    // Throws DatabaseError when the value is enciphered and cannot be deciphered.
    QString decipher(const QString &stored, const QString &context) const;

    static bool isEnciphered(const QString &stored);
    static QString context(const QString &table, const QString &column);

private:
    QByteArray m_key;
};

// The installation key file: one line of text naming the format, then the key as 64 hexadecimal
// digits. Creating one writes it with owner-only permissions and never replaces an existing file.
enum class KeyFileStatus { Loaded, Missing, Invalid };
KeyFileStatus LoadKeyFile(const QString &path, QByteArray *key, QString *error);
bool CreateKeyFile(const QString &path, QByteArray *key, QString *error);
// What a key file holds for `key`.
QByteArray KeyFileText(const QByteArray &key);

// Cryptographically strong random bytes (throws DatabaseError when the generator fails).
QByteArray RandomBytes(int count);
// PBKDF2-HMAC-SHA256 of `secret` (UTF-8) with `salt`; empty when the library fails.
QByteArray DeriveKey(const QString &secret, const QByteArray &salt, int iterations, int bytes);

}  // namespace delvo
