/*
 * Enciphers and deciphers secret column values with AES-256-GCM under the installation key, and
 * reads and creates the key file that holds that key. A stored value is the marker followed by
 * base64 of nonce, ciphertext and tag. The table and column context is bound in as authenticated
 * data, so a value moved to another column no longer deciphers. encipher and decipher throw
 * DatabaseError until the cipher holds a key. The key file is a header line followed by the key in
 * hex.
 */
#include "core/database/secrets.h"

#include "core/base/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace delvo {

namespace {

// The 12-byte nonce is the GCM standard length, and the 16-byte tag is the full tag; decipher
// splits stored bytes by these same sizes.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// isEnciphered checks only this prefix, so any value starting with it is treated as enciphered.
const QLatin1String kMarker("$E1$");
// This must be the exact first line of a key file, after trimming, or LoadKeyFile reports Invalid.
const QByteArray kKeyFileHeader("DelvoLite installation key v1");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Each call returns a fresh context that the unique_ptr frees on every path, including the throws
// below.
CipherContext newContext()
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw DatabaseError(u("Σφάλμα κρυπτογράφησης: η βιβλιοθήκη κρυπτογράφησης δεν αποκρίθηκε. Η ενέργεια δεν ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από αυτήν· ξεκινήστε ξανά το πρόγραμμα."));
    return ctx;
}

}  // namespace

// Throws instead of returning bytes the generator did not fill.
QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw DatabaseError(u("Σφάλμα κρυπτογράφησης: η γεννήτρια τυχαίων αριθμών του συστήματος απέτυχε. Η ενέργεια δεν ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από αυτήν· δοκιμάστε ξανά."));
    return bytes;
}

// PBKDF2-HMAC-SHA256 over the UTF-8 secret; on failure it returns an empty array instead of
// throwing, so callers must treat empty as failure.
QByteArray DeriveKey(const QString &secret, const QByteArray &salt, int iterations, int bytes)
{
    const QByteArray in = secret.toUtf8();
    QByteArray out(bytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(in.constData(), int(in.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), bytes,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}

bool SecretCipher::isEnciphered(const QString &stored)
{
    return stored.startsWith(kMarker);
}

// The table name is kept as given and the column is upper-cased, e.g. ("Access", "password") gives
// "Access.PASSWORD". Encipher and decipher must get the same text, since it is the authenticated
// data.
QString SecretCipher::context(const QString &table, const QString &column)
{
    return table + QLatin1Char('.') + column.toUpper();
}

QString SecretCipher::encipher(const QString &plain, const QString &context) const
{
    // An empty value stays empty and needs no key, so blank secrets never throw.
    if (plain.isEmpty())
        return plain;
    if (!hasKey())
        throw DatabaseError(u("Σφάλμα κρυπτογράφησης: το αρχείο κλειδιού της εγκατάστασης δεν έχει διαβαστεί, οπότε οι κωδικοί δεν μπορούν να διαβαστούν ή να γραφτούν. Ξεκινήστε ξανά το πρόγραμμα."));
    const QByteArray nonce = RandomBytes(kNonceBytes);
    const QByteArray aad = context.toUtf8();
    const QByteArray in = plain.toUtf8();
    // GCM output is as long as its input; the extra 16 bytes are slack, cut off by the truncate
    // below.
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int len = 0, total = 0;
    CipherContext ctx = newContext();
    // The && chain stops at the first failing call. The AAD update passes a null output because it
    // only authenticates.
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(m_key.constData()),
                                 reinterpret_cast<const unsigned char *>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(in.constData()),
                                int(in.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), o + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    if (!ok)
        throw DatabaseError(u("Σφάλμα κρυπτογράφησης: ένας κωδικός δεν μπορεί να κρυπτογραφηθεί. Η ενέργεια δεν ολοκληρώθηκε και δεν αποθηκεύτηκε τίποτα από αυτήν· δοκιμάστε ξανά."));
    out.truncate(total);
    // Example: a 5-byte value gives 12+5+16 = 33 bytes, 44 base64 characters, plus the 4-character
    // marker, 48 in all.
    return kMarker + QString::fromLatin1(QByteArray(nonce + out + tag).toBase64());
}

QString SecretCipher::decipher(const QString &stored, const QString &context) const
{
    // Values without the marker are returned unchanged, so plain values read as they are.
    if (!isEnciphered(stored))
        return stored;
    if (!hasKey())
        throw DatabaseError(u("Σφάλμα κρυπτογράφησης: το αρχείο κλειδιού της εγκατάστασης δεν έχει διαβαστεί, οπότε οι κωδικοί δεν μπορούν να διαβαστούν ή να γραφτούν. Ξεκινήστε ξανά το πρόγραμμα."));
    // Invalid base64 decodes to an empty array, which the size check below rejects.
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kMarker.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // Fewer than 28 bytes cannot hold nonce and tag; exactly 28 is an empty body.
    if (raw.size() < kNonceBytes + kTagBytes)
        throw DatabaseError(u("Ο αποθηκευμένος κωδικός της στήλης %1 είναι αλλοιωμένος και δεν διαβάζεται. Γράψτε τον ξανά στη σελίδα του ή πάρτε τον από τον πίνακα με Λήψη.").arg(context));
    const QByteArray nonce = raw.left(kNonceBytes);
    const QByteArray tag = raw.right(kTagBytes);
    const QByteArray body = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    const QByteArray aad = context.toUtf8();
    QByteArray out(body.size() + 16, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int len = 0, total = 0;
    CipherContext ctx = newContext();
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(m_key.constData()),
                                 reinterpret_cast<const unsigned char *>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(body.constData()),
                                int(body.size())) == 1;
    total = len;
    // The expected tag must be set before the final call, which fails when the key, context or any
    // byte differs.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                   const_cast<char *>(tag.constData())) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), o + total, &len) == 1;
    if (!ok)
        throw DatabaseError(
            u("Ο αποθηκευμένος κωδικός της στήλης %1 δεν ανοίγει με το αρχείο κλειδιού αυτής της εγκατάστασης. Βάλτε στη θέση του το αρχείο κλειδιού με το οποίο γράφτηκε, ή γράψτε τον κωδικό ξανά.").arg(context));
    total += len;
    out.truncate(total);
    return QString::fromUtf8(out);
}

namespace {

// Only on Unix is the file forced to disk; elsewhere it relies on the flush alone and reports
// success.
bool syncToDisk(QFile &file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

}  // namespace

// Missing, Invalid or Loaded; Missing lets the caller create a new file, while Invalid fills
// error. The key is written only on Loaded.
KeyFileStatus LoadKeyFile(const QString &path, QByteArray *key, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return KeyFileStatus::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QString::fromUtf8("Το αρχείο κλειδιού %1 δεν μπορεί να διαβαστεί: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return KeyFileStatus::Invalid;
    }
    // Trimming accepts CRLF line ends, and any lines after the second are ignored.
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QByteArray hex = lines.size() >= 2 ? lines.at(1).trimmed() : QByteArray();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // Both length checks are needed: fromHex skips characters it cannot read, so a line of the
    // right length with a stray character decodes short.
    if (lines.first().trimmed() != kKeyFileHeader || hex.size() != 2 * SecretCipher::kKeyBytes ||
        bytes.size() != SecretCipher::kKeyBytes) {
        *error = QString::fromUtf8("Το αρχείο %1 δεν είναι αρχείο κλειδιού εγκατάστασης του Delvo Lite.").arg(QDir::toNativeSeparators(path));
        return KeyFileStatus::Invalid;
    }
    *key = bytes;
    return KeyFileStatus::Loaded;
}

QByteArray KeyFileText(const QByteArray &key)
{
    return kKeyFileHeader + '\n' + key.toHex() + '\n';
}

bool CreateKeyFile(const QString &path, QByteArray *key, QString *error)
{
    // A failed mkpath is not checked here; it shows up as the open failure below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly: never overwrite a key that enciphered values may depend on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QString::fromUtf8("Το αρχείο κλειδιού %1 δεν μπορεί να δημιουργηθεί: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = RandomBytes(SecretCipher::kKeyBytes);
    const QByteArray text = KeyFileText(bytes);
    // On disk before any value is enciphered with it: a key lost to a power cut would make them unreadable.
    if (file.write(text) != text.size() || !file.flush() || !syncToDisk(file)) {
        *error = QString::fromUtf8("Το αρχείο κλειδιού %1 δεν μπορεί να γραφτεί: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        // Removing the partial file makes the next start see Missing, not Invalid.
        file.remove();
        return false;
    }
    // The key is handed out only after it is on disk.
    file.close();
    *key = bytes;
    return true;
}

}  // namespace delvo
