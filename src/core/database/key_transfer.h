#pragma once
// Taking the installation key to another workstation. Every workstation that uses one database
// must hold the key its secret columns were enciphered with; the key travels in a file sealed with
// a passphrase, never in the clear.
//
// The sealed file is four lines of text:
//   DelvoLite installation key export v1
//   pbkdf2-sha256 ITERATIONS SALT            (salt: 16 random bytes, base64)
//   aes-256-gcm NONCE SEALED                 (nonce: 12 bytes; sealed: the 32-byte key, then the 16-byte tag)
//   sha256 HEX                               (of the three lines above, with their line ends)
// The cipher key is PBKDF2-HMAC-SHA256 of the passphrase's UTF-8 bytes; the first two lines are
// bound in as associated data. The last line tells a damaged file from a wrong passphrase.

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/database/store_settings.h"

namespace delvo {

inline constexpr int kKeyExportIterations = 600000;
inline constexpr int kMinPassphraseChars = 8;
// A sealed file is a few hundred bytes; anything much larger is not one.
inline constexpr int kMaxSealedKeyBytes = 4096;

// Why a passphrase is refused for sealing (too short), in Greek; empty when it will do.
QString PassphraseProblem(const QString &passphrase);

// The sealed file for `key` (32 bytes). Throws DatabaseError when the cipher library fails.
QByteArray SealInstallationKey(const QByteArray &key, const QString &passphrase);

// The key a sealed file holds. None when the file is damaged or not a sealed key, or the
// passphrase does not open it; *error then says which, in Greek, naming `path`.
std::optional<QByteArray> UnsealInstallationKey(const QByteArray &sealed, const QString &passphrase,
                                                const QString &path, QString *error);

// Installing a key on this workstation: the key must open the check value (or, in an older
// database, the enciphered values) of the customer database the data root uses before the key
// file is replaced. A key file that stood there and differs is kept beside it under a dated name.
// `store` names the databases when the settings file's store is not the one (--database).
struct KeyImport {
    enum class Status { Replaced, AlreadyInPlace, Refused } status = Status::Refused;
    QString message;       // Greek: what was done, or why nothing was
    QString previousCopy;  // the copy of the key file replaced (Replaced only; empty when there was none)
};
KeyImport ImportInstallationKey(const QString &dataRoot, const QByteArray &key,
                                const std::optional<StoreSettings> &store = std::nullopt);

}  // namespace delvo
