/*
 * Seals the installation key into a passphrase-protected text file, opens such a file again, and
 * installs an opened key on this workstation. Sealing stretches the passphrase with a fresh random
 * salt, enciphers the key's hex with the kdf head as context, and appends a SHA-256 digest line.
 * Unsealing checks shape, bounds and digest before deriving the cipher, so a damaged file and a
 * wrong passphrase get different messages. The import takes the program lock and tests the key
 * against the customer database, then keeps any differing key file under a dated name before
 * writing the new one.
 */
#include "core/database/key_transfer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>

#include <memory>

#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "core/base/instance_lock.h"
#include "core/base/safe_file.h"
#include "core/base/text.h"
#include "core/database/connection.h"
#include "core/database/key_check.h"
#include "core/database/schema.h"
#include "core/database/secrets.h"
#include "core/database/store_settings.h"

namespace delvo {

namespace {

const QByteArray kHeader("DelvoLite installation key export v1");
const QByteArray kKdfName("pbkdf2-sha256");
const QByteArray kCipherName("aes-256-gcm");
const QByteArray kDigestName("sha256");
// The unseal step requires exactly this many bytes: any other decoded salt size marks the file as
// damaged.
constexpr int kSaltBytes = 16;
// Bounds on the count a file may name: fewer would make a weak file, more would stall the import.
constexpr int kMinIterations = 100000;
constexpr int kMaxIterations = 10000000;

// The cipher of the sealed value: the passphrase stretched with the file's salt.
SecretCipher sealCipher(const QString &passphrase, const QByteArray &salt, int iterations)
{
    // An empty derived key is taken as the derivation having failed and is never used as a cipher
    // key.
    const QByteArray key = DeriveKey(passphrase, salt, iterations, SecretCipher::kKeyBytes);
    if (key.isEmpty())
        throw DatabaseError(u("Σφάλμα κρυπτογράφησης: η φράση πρόσβασης δεν μπορεί να επεξεργαστεί. Δεν άλλαξε τίποτα· δοκιμάστε ξανά."));
    return SecretCipher(key);
}

QByteArray digestLine(const QByteArray &body)
{
    // The digest covers the body's bytes with their line ends. The line is always 72 bytes: the
    // name, a space, 64 hex digits and a newline.
    return kDigestName + ' ' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

QString damagedText(const QString &path)
{
    return u("Το αρχείο %1 δεν είναι αρχείο εξαγωγής κλειδιού του Delvo Lite ή έχει αλλοιωθεί. Δεν άλλαξε τίποτα· "
             "εξαγάγετε ξανά το κλειδί («delvolite-cli key export») στον σταθμό που το έχει.")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace

QString PassphraseProblem(const QString &passphrase)
{
    // QString::size counts UTF-16 code units, so a character outside the basic plane counts as two
    // towards the minimum.
    if (passphrase.size() >= kMinPassphraseChars)
        return {};
    return u("Η φράση πρόσβασης πρέπει να έχει τουλάχιστον %1 χαρακτήρες: με αυτήν ανοίγει το κλειδί όλων των "
             "κωδικών της βάσης δεδομένων.")
        .arg(kMinPassphraseChars);
}

QByteArray SealInstallationKey(const QByteArray &key, const QString &passphrase)
{
    const QByteArray salt = RandomBytes(kSaltBytes);
    // This exact head, both lines with their line ends, is the cipher's context. The unseal step
    // rebuilds it byte for byte from the file's first two lines.
    const QByteArray head = kHeader + '\n' + kKdfName + ' ' + QByteArray::number(kKeyExportIterations) + ' ' +
                            salt.toBase64() + '\n';
    const QString sealed =
        sealCipher(passphrase, salt, kKeyExportIterations).encipher(QString::fromLatin1(key.toHex()), QString::fromLatin1(head));
    const QByteArray body = head + kCipherName + ' ' + sealed.toLatin1() + '\n';
    return body + digestLine(body);
}

std::optional<QByteArray> UnsealInstallationKey(const QByteArray &sealed, const QString &passphrase,
                                                const QString &path, QString *error)
{
    // Four lines, each "NAME FIELDS": anything else is not a sealed key, or a damaged one.
    const QList<QByteArray> lines = sealed.split('\n');
    // Four newline-ended lines split into five parts, the last one empty. A missing final newline,
    // an extra line or a different first line fails here, before any other work.
    if (sealed.size() > kMaxSealedKeyBytes || lines.size() != 5 || !lines.at(4).isEmpty() || lines.at(0) != kHeader) {
        *error = damagedText(path);
        return std::nullopt;
    }
    // When the digest line has the expected 71 characters, bodyEnd is the file size minus 72. That
    // leaves the three lines above, with their line ends.
    const qsizetype bodyEnd = sealed.size() - lines.at(3).size() - 1;
    const QByteArray body = sealed.left(bodyEnd);
    const QList<QByteArray> kdf = lines.at(1).split(' ');
    const QList<QByteArray> cipher = lines.at(2).split(' ');
    bool countOk = false;
    // Both fields are read only when the kdf line has exactly three parts. Otherwise countOk stays
    // false and the salt stays empty, so the check below refuses the file.
    const int iterations = kdf.size() == 3 ? kdf.at(1).toInt(&countOk) : 0;
    const QByteArray salt = kdf.size() == 3 ? QByteArray::fromBase64(kdf.at(2), QByteArray::AbortOnBase64DecodingErrors)
                                            : QByteArray();
    // Every form check comes before the key derivation, so a damaged file costs no stretching. A
    // count of 600000 passes the bounds; 50000 or 20000000 does not.
    if (lines.at(3) + '\n' != digestLine(body) || kdf.at(0) != kKdfName || !countOk || iterations < kMinIterations ||
        iterations > kMaxIterations || salt.size() != kSaltBytes || cipher.size() != 2 || cipher.at(0) != kCipherName ||
        !SecretCipher::isEnciphered(QString::fromLatin1(cipher.at(1)))) {
        *error = damagedText(path);
        return std::nullopt;
    }
    // This is rebuilt exactly as SealInstallationKey built its head, so a kdf line changed after
    // sealing also fails to decipher.
    const QByteArray head = lines.at(0) + '\n' + lines.at(1) + '\n';
    QString hex;
    try {
        hex = sealCipher(passphrase, salt, iterations).decipher(QString::fromLatin1(cipher.at(1)), QString::fromLatin1(head));
    } catch (const DatabaseError &) {
        // The file is whole (its digest holds): only the passphrase can be wrong.
        *error = u("Η φράση πρόσβασης δεν ανοίγει το αρχείο κλειδιού %1. Δεν άλλαξε τίποτα· δοκιμάστε ξανά με τη φράση "
                   "που δόθηκε κατά την εξαγωγή.")
                     .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    const QByteArray key = QByteArray::fromHex(hex.toLatin1());
    // Both lengths are checked because fromHex skips characters that are not hex digits. Text of
    // the right length can still give too few bytes.
    if (hex.size() != 2 * SecretCipher::kKeyBytes || key.size() != SecretCipher::kKeyBytes) {
        *error = damagedText(path);
        return std::nullopt;
    }
    return key;
}

namespace {

// The customer database the data root uses (`given`, else the settings file's store), opened;
// none when there is no database yet.
std::unique_ptr<Connection> openCustomerDatabase(const QString &dataRoot, const std::optional<StoreSettings> &given)
{
    IniFile settings;
    QString error;
    // With `given`, the settings file is not read at all. Otherwise a settings file that cannot be
    // loaded is an error, not an absent database.
    if (!given && !settings.load(SettingsFilePath(dataRoot)))
        throw DatabaseError(u("Δεν στάθηκε δυνατόν να διαβαστεί το αρχείο ρυθμίσεων %1.")
                                .arg(QDir::toNativeSeparators(SettingsFilePath(dataRoot))));
    const std::optional<StoreSettings> store = given ? given : StoreSettings::fromIni(settings, &error);
    if (!store)
        throw DatabaseError(error);
    const QString name = QStringLiteral("key-import");
    const QString customers = QStringLiteral("Customers");
    if (store->isServer()) {
        auto c = std::make_unique<Connection>(name, *store, DatabaseFileOf(DatabaseId::Customer).schema);
        // On a server, a missing customer database means there is nothing to test yet, not an
        // error.
        if (!c->exists(customers))
            return nullptr;
        c->open(false, customers);
        return c;
    }
    const QDir dir(DatabasesDir(dataRoot));
    // The current file name is tried before the legacy one, and the first that exists is opened.
    // When neither exists, no connection is returned.
    for (const DatabaseFile &file : {DatabaseFileOf(DatabaseId::Customer), LegacyCustomerDatabaseFile()}) {
        if (!dir.exists(file.fileName))
            continue;
        auto c = std::make_unique<Connection>(name, dir.filePath(file.fileName));
        c->open(false, customers);
        return c;
    }
    return nullptr;
}

KeyImport refused(const QString &text)
{
    return KeyImport{KeyImport::Status::Refused, text + QLatin1Char(' ') + u("Δεν άλλαξε τίποτα."), {}};
}

}  // namespace

KeyImport ImportInstallationKey(const QString &dataRoot, const QByteArray &key, const std::optional<StoreSettings> &store)
{
    // The program holds the key while it runs: it is replaced only while no copy is running here.
    InstanceLock lock;
    // A non-empty text is the reason the lock cannot be taken. The lock object stays in scope for
    // the whole import.
    if (const QString held = HoldProgramOff(dataRoot, lock); !held.isEmpty())
        return refused(held);

    QString checkedAgainst;
    try {
        if (const std::unique_ptr<Connection> customers = openCustomerDatabase(dataRoot, store)) {
            checkedAgainst = customers->location();
            // Matches and Untested both let the import go on; only Mismatch refuses it. The
            // connection is closed before the key file is touched.
            const KeyCheck check = TestInstallationKey(*customers, SecretCipher(key));
            customers->close();
            if (check == KeyCheck::Mismatch)
                return refused(u("Το κλειδί του αρχείου δεν είναι το κλειδί της βάσης δεδομένων %1: οι κωδικοί της "
                                 "δεν ανοίγουν με αυτό. Εξαγάγετε το κλειδί από σταθμό που ανοίγει αυτή τη βάση "
                                 "δεδομένων.")
                                   .arg(QDir::toNativeSeparators(checkedAgainst)));
        }
    } catch (const DatabaseError &e) {
        // Failing to read the settings, or to open or test the database, refuses the import before
        // the key file is touched.
        return refused(e.message());
    }

    const QString path = KeyFilePath(dataRoot);
    QByteArray current;
    QString error;
    const KeyFileStatus status = LoadKeyFile(path, &current, &error);
    // Only a loaded, identical key counts as already in place. Any other status except Missing is
    // handled like a differing key.
    if (status == KeyFileStatus::Loaded && current == key)
        return KeyImport{KeyImport::Status::AlreadyInPlace,
                         u("Το αρχείο κλειδιού %1 έχει ήδη αυτό το κλειδί· δεν άλλαξε τίποτα.").arg(QDir::toNativeSeparators(path)),
                         {}};
    KeyImport result{KeyImport::Status::Replaced, {}, {}};
    if (status != KeyFileStatus::Missing) {
        // Values written under the key that stood here (another data folder's files, say) stay readable.
        result.previousCopy = path + QDateTime::currentDateTime().toString(QStringLiteral(".'replaced-'yyyyMMdd-HHmmss"));
        // The old file's bytes are copied as they stand, so a key file that did not load is kept
        // too.
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly) ||
            !WriteFileSafely(result.previousCopy, old.readAll(), &error, FileAccess::OwnerOnly))
            return refused(error.isEmpty() ? old.errorString() : error);
    }
    if (!WriteFileSafely(path, KeyFileText(key), &error, FileAccess::OwnerOnly)) {
        // The copy is removed again when the new key cannot be written, so a refused import leaves
        // no extra copy behind.
        if (!result.previousCopy.isEmpty())
            QFile::remove(result.previousCopy);
        return refused(error);
    }
    result.message = checkedAgainst.isEmpty()
                         ? u("Το κλειδί γράφτηκε στο %1. Δεν υπάρχει ακόμη βάση δεδομένων σε αυτόν τον φάκελο για να "
                             "ελεγχθεί.")
                               .arg(QDir::toNativeSeparators(path))
                         : u("Το κλειδί γράφτηκε στο %1 και ανοίγει τους κωδικούς της βάσης δεδομένων %2.")
                               .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(checkedAgainst));
    if (!result.previousCopy.isEmpty())
        result.message += QLatin1Char(' ') + u("Το προηγούμενο κλειδί κρατήθηκε στο %1.").arg(QDir::toNativeSeparators(result.previousCopy));
    return result;
}

}  // namespace delvo
