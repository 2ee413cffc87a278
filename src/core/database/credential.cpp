/*
 * Hashes, recognizes and checks the stored user credentials described in credential.h. split()
 * parses the hashed layout with an anchored pattern and decodes its salt and hash; derive() runs
 * the key derivation and turns an empty result into a DatabaseError. HashCredential builds the
 * hashed form from a fresh salt, and VerifyCredential picks the check by the form of the stored
 * value.
 */
#include "core/database/credential.h"

#include "core/base/text.h"

#include <QByteArray>
#include <QRegularExpression>

#include <openssl/crypto.h>

#include "core/database/secrets.h"

namespace delvo {

namespace {

const QLatin1String kMarker("$P6$");
constexpr int kSaltBytes = 16;
constexpr int kSaltChars = 22;
constexpr int kHashBytes = 27;
constexpr int kHashChars = 36;
constexpr auto kEncoding = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray derive(const QString &password, const QByteArray &salt)
{
    const QByteArray out = DeriveKey(password, salt, kCredentialIterations, kHashBytes);
    // An empty result is treated as a failure, so neither hashing nor checking goes on with it.
    if (out.isEmpty())
        throw DatabaseError(u("Σφάλμα κρυπτογράφησης: ο κωδικός χρήστη δεν μπορεί να ελεγχθεί ή να αποθηκευτεί. Δοκιμάστε ξανά."));
    return out;
}

// Splits a hashed credential into salt and hash; false when the layout does not match exactly.
bool split(const QString &stored, QByteArray *salt, QByteArray *hash)
{
    // The pattern is built once and fixes both lengths. 22 unpadded base64 characters carry 132
    // bits, which is 16 whole bytes. 36 characters carry 216 bits, which is exactly 27 bytes.
    static const QRegularExpression layout(QStringLiteral("^\\$P6\\$([A-Za-z0-9+/]{%1})\\$([A-Za-z0-9+/]{%2})$")
                                               .arg(kSaltChars)
                                               .arg(kHashChars));
    const QRegularExpressionMatch m = layout.match(stored);
    if (!m.hasMatch())
        return false;
    *salt = QByteArray::fromBase64(m.captured(1).toLatin1(), kEncoding);
    *hash = QByteArray::fromBase64(m.captured(2).toLatin1(), kEncoding);
    return salt->size() == kSaltBytes && hash->size() == kHashBytes;
}

}  // namespace

QString HashCredential(const QString &password)
{
    // An empty password stays empty, and VerifyCredential matches an empty stored value only with
    // an empty entry.
    if (password.isEmpty())
        return {};
    const QByteArray salt = RandomBytes(kSaltBytes);
    return kMarker + QString::fromLatin1(salt.toBase64(kEncoding)) + QLatin1Char('$') +
           QString::fromLatin1(derive(password, salt).toBase64(kEncoding));
}

bool IsHashedCredential(const QString &stored)
{
    QByteArray salt, hash;
    return split(stored, &salt, &hash);
}

bool VerifyCredential(const QString &stored, const QString &entered)
{
    if (stored.isEmpty())
        return entered.isEmpty();
    QByteArray salt, hash;
    if (split(stored, &salt, &hash)) {
        const QByteArray candidate = derive(entered, salt);
        // The comparison takes the same time wherever the bytes differ. Both buffers are 27 bytes:
        // split() checked the stored hash, and derive() asked for kHashBytes.
        return CRYPTO_memcmp(candidate.constData(), hash.constData(), kHashBytes) == 0;
    }
    // Anything that is not exactly the hashed layout, including a damaged one, is compared as
    // clear text, letter case included.
    return stored == entered;
}

bool NeedsRehash(const QString &stored)
{
    return !stored.isEmpty() && !IsHashedCredential(stored);
}

}  // namespace delvo
