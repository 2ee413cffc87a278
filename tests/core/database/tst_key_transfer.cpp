// The sealed installation key: its layout, opening it, and telling a wrong passphrase from a
// damaged file.

#include <QCryptographicHash>
#include <QTest>

#include "core/base/text.h"
#include "core/database/key_transfer.h"
#include "core/database/secrets.h"

using namespace delvo;

namespace {

// Tests sealing and unsealing the installation key and the minimum passphrase rule. A sealed file
// is four newline-ended lines: a header, a key-derivation line (name, iteration count, base64
// salt), a cipher line, and a SHA-256 digest of the first three lines. The tests check this
// layout, a successful round trip, and the wrong-passphrase message. They also check that many
// kinds of damaged or foreign file all get one different message. Redigest rebuilds the digest
// after a field is edited, so the edit reaches that field's own check instead of failing on the
// digest first.
const QString kPassphrase = QStringLiteral("σωστή φράση 42");
const QString kPath = QStringLiteral("/tmp/key.sealed");

const QByteArray &TestKey()
{
    // Built once on the first call; every test seals with, and compares against, this same array.
    static const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    return key;
}

// The sealed file with its digest line made again for the lines above it, so that a changed field
// is seen by the field's own check.
QByteArray Redigest(const QByteArray &sealed)
{
    QList<QByteArray> lines = sealed.split('\n');
    const QByteArray body = lines.mid(0, 3).join('\n') + '\n';
    // Anything after the third line is dropped, and the result ends in a newline, so splitting it
    // again gives five parts like a fresh seal.
    return body + "sha256 " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

// The digest line is left as it was, so unless Redigest follows, the changed line makes the digest
// disagree.
QByteArray ReplaceLine(const QByteArray &sealed, int index, const QByteArray &line)
{
    QList<QByteArray> lines = sealed.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

}  // namespace

class TestKeyTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sealedLayout();
    void roundTripAndWrongPassphrase();
    void damagedFileIsNotAWrongPassphrase_data();
    void damagedFileIsNotAWrongPassphrase();
    void shortPassphraseRefused();
};

void TestKeyTransfer::sealedLayout()
{
    const QByteArray sealed = SealInstallationKey(TestKey(), kPassphrase);
    const QList<QByteArray> lines = sealed.split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QByteArray("DelvoLite installation key export v1"));
    const QList<QByteArray> kdf = lines.at(1).split(' ');
    QCOMPARE(kdf.size(), 3);
    QCOMPARE(kdf.at(0), QByteArray("pbkdf2-sha256"));
    QCOMPARE(kdf.at(1), QByteArray("600000"));
    // The salt must decode to 16 bytes; a shorter one is a damaged-file case below.
    QCOMPARE(QByteArray::fromBase64(kdf.at(2)).size(), 16);
    QVERIFY(lines.at(2).startsWith("aes-256-gcm $E1$"));
    // The key is nowhere in the clear, neither as bytes nor as hexadecimal digits.
    QVERIFY(!sealed.contains(TestKey()));
    QVERIFY(!sealed.contains(TestKey().toHex()));
    // Lowercasing the file also catches the key written in uppercase hex, and the 16-digit slice
    // catches part of it appearing.
    QVERIFY(!sealed.toLower().contains(TestKey().toHex().mid(8, 16)));
    const QByteArray body = lines.mid(0, 3).join('\n') + '\n';
    QCOMPARE(lines.at(3), "sha256 " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    QVERIFY(lines.at(4).isEmpty());
    // A fresh salt each time: the same key and passphrase never give the same file.
    QVERIFY(SealInstallationKey(TestKey(), kPassphrase).split('\n').at(1) != lines.at(1));
}

void TestKeyTransfer::roundTripAndWrongPassphrase()
{
    const QByteArray sealed = SealInstallationKey(TestKey(), kPassphrase);
    QString error;
    // value_or turns a failed unseal into an empty array, so a failure shows as a mismatch rather
    // than reading an empty optional.
    QCOMPARE(UnsealInstallationKey(sealed, kPassphrase, kPath, &error).value_or(QByteArray()), TestKey());
    QVERIFY(error.isEmpty());
    // Differs from the right passphrase only in its last character.
    QVERIFY(!UnsealInstallationKey(sealed, QStringLiteral("σωστή φράση 43"), kPath, &error));
    QCOMPARE(error, u("Η φράση πρόσβασης δεν ανοίγει το αρχείο κλειδιού /tmp/key.sealed. Δεν άλλαξε τίποτα· δοκιμάστε "
                      "ξανά με τη φράση που δόθηκε κατά την εξαγωγή."));
}

void TestKeyTransfer::damagedFileIsNotAWrongPassphrase_data()
{
    const QByteArray sealed = SealInstallationKey(TestKey(), kPassphrase);
    const QList<QByteArray> lines = sealed.split('\n');
    QByteArray flipped = sealed;
    // Ten bytes past the start of the marker lands inside the encoded value; choosing between 'A'
    // and 'B' makes sure the byte always changes.
    const qsizetype at = sealed.indexOf("$E1$") + 10;
    flipped[at] = flipped.at(at) == 'A' ? 'B' : 'A';
    QByteArray kdfOther = lines.at(1);
    // Used without Redigest, so the old digest no longer matches this line.
    kdfOther.replace("600000", "600001");

    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a key file, not a sealed one")
        << QByteArray("DelvoLite installation key v1\n000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n");
    QTest::newRow("one character of the sealed value") << flipped;
    QTest::newRow("cut after three lines") << lines.mid(0, 3).join('\n') + '\n';
    // Only the final newline is removed; every field is intact.
    QTest::newRow("last line end missing") << sealed.chopped(1);
    QTest::newRow("other header") << Redigest(ReplaceLine(sealed, 0, "DelvoLite installation key export v2"));
    QTest::newRow("iteration count changed") << ReplaceLine(sealed, 1, kdfOther);
    QTest::newRow("too few iterations, digest made again")
        << Redigest(ReplaceLine(sealed, 1, "pbkdf2-sha256 1000 " + lines.at(1).split(' ').at(2)));
    QTest::newRow("short salt, digest made again")
        << Redigest(ReplaceLine(sealed, 1, "pbkdf2-sha256 600000 AAAA"));
    QTest::newRow("other cipher, digest made again")
        << Redigest(ReplaceLine(sealed, 2, "aes-128-cbc " + lines.at(2).split(' ').at(1)));
    // Grows the file past any size a sealed key can have, with the real sealed text still at its
    // start.
    QTest::newRow("larger than any sealed key") << sealed + QByteArray(5000, '\n');
}

void TestKeyTransfer::damagedFileIsNotAWrongPassphrase()
{
    QFETCH(QByteArray, file);
    QString error;
    // Each row must give the damaged-file message, never the wrong-passphrase one from
    // roundTripAndWrongPassphrase.
    QVERIFY(!UnsealInstallationKey(file, kPassphrase, kPath, &error));
    QCOMPARE(error, u("Το αρχείο /tmp/key.sealed δεν είναι αρχείο εξαγωγής κλειδιού του Delvo Lite ή έχει αλλοιωθεί. "
                      "Δεν άλλαξε τίποτα· εξαγάγετε ξανά το κλειδί («delvolite-cli key export») στον σταθμό που το "
                      "έχει."));
}

void TestKeyTransfer::shortPassphraseRefused()
{
    QCOMPARE(PassphraseProblem(QStringLiteral("1234567")),
             u("Η φράση πρόσβασης πρέπει να έχει τουλάχιστον 8 χαρακτήρες: με αυτήν ανοίγει το κλειδί όλων των "
               "κωδικών της βάσης δεδομένων."));
    // Seven characters are refused and exactly eight are accepted, so the limit is inclusive.
    QVERIFY(PassphraseProblem(QStringLiteral("12345678")).isEmpty());
    QVERIFY(PassphraseProblem(u("κλειδιάα")).isEmpty());  // characters, not bytes
}

QTEST_GUILESS_MAIN(TestKeyTransfer)
#include "tst_key_transfer.moc"
