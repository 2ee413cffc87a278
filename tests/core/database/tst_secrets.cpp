/*
 * Tests the secrets layer: SecretCipher, which enciphers a value bound to a column name; the
 * installation key file; and credential hashing and checking. Each slot makes its own cipher from
 * RandomBytes(32) or its own temporary folder, so no slot relies on another's state. Data-driven
 * slots pair a _data method that adds rows with a body that reads them through QFETCH.
 */
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "core/database/credential.h"
#include "core/database/secrets.h"

using namespace delvo;

class TestSecrets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cipherRoundTrip_data();
    void cipherRoundTrip();
    void cipherRefusesWrongKeyOrColumn();
    void plainValuesPassThrough();
    void keyFileIsOwnerOnlyAndNeverReplaced();
    void verifyCredential_data();
    void verifyCredential();
    void hashedLayoutFits();
};

void TestSecrets::cipherRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("code") << "1234";
    QTest::newRow("key") << "0123456789ABCDEF0123456789ABCDEF";
    QTest::newRow("greek") << "κωδικός";
}

void TestSecrets::cipherRoundTrip()
{
    QFETCH(QString, plain);
    // A fresh random 32-byte key, so no value enciphered by another slot can open here.
    const SecretCipher cipher(RandomBytes(32));
    const QString stored = cipher.encipher(plain, QStringLiteral("Codes.CODE"));
    QVERIFY(SecretCipher::isEnciphered(stored));
    QVERIFY(!stored.contains(plain));
    QVERIFY(stored != cipher.encipher(plain, QStringLiteral("Codes.CODE")));  // fresh nonce each time
    QCOMPARE(cipher.decipher(stored, QStringLiteral("Codes.CODE")), plain);
}

void TestSecrets::cipherRefusesWrongKeyOrColumn()
{
    const SecretCipher cipher(RandomBytes(32));
    const QString stored = cipher.encipher(QStringLiteral("1234"), QStringLiteral("Codes.CODE"));
    // Three refusals follow: a different key, the right key with another column name, and a cipher
    // built with no key at all. The column name is therefore part of what the stored value is
    // checked against.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SecretCipher(RandomBytes(32)).decipher(stored, QStringLiteral("Codes.CODE")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, cipher.decipher(stored, QStringLiteral("Technician.DEFAULT_CODE")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SecretCipher().decipher(stored, QStringLiteral("Codes.CODE")));
    QString damaged = stored;
    // Swaps the character at index 10 for a different letter: 'A' becomes 'B', anything else
    // becomes 'A'. The text then always differs, and the damage must be caught rather than
    // deciphered to garbage.
    damaged[10] = damaged[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QVERIFY_THROWS_EXCEPTION(DatabaseError, cipher.decipher(damaged, QStringLiteral("Codes.CODE")));
    // What the person is told: in Greek, naming the column and what to do.
    const auto messageOf = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const DatabaseError &e) {
            return e.message();
        }
        return QString();
    };
    const QString wrongKey = messageOf([&] { SecretCipher(RandomBytes(32)).decipher(stored, QStringLiteral("Codes.CODE")); });
    QVERIFY2(wrongKey.startsWith(QStringLiteral("Ο αποθηκευμένος κωδικός της στήλης Codes.CODE δεν ανοίγει με το αρχείο "
                                                "κλειδιού")),
             qPrintable(wrongKey));
    const QString noKey = messageOf([&] { SecretCipher().decipher(stored, QStringLiteral("Codes.CODE")); });
    QVERIFY2(noKey.startsWith(QStringLiteral("Σφάλμα κρυπτογράφησης: το αρχείο κλειδιού")), qPrintable(noKey));
}

void TestSecrets::plainValuesPassThrough()
{
    const SecretCipher cipher(RandomBytes(32));
    // A value not in the enciphered layout is returned as it is, so clear values already stored
    // still read.
    QCOMPARE(cipher.decipher(QStringLiteral("4321"), QStringLiteral("Codes.CODE")), QStringLiteral("4321"));
    // Empty input stays empty rather than becoming an enciphered blank.
    QCOMPARE(cipher.encipher(QString(), QStringLiteral("Codes.CODE")), QString());
}

void TestSecrets::keyFileIsOwnerOnlyAndNeverReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DelvoLite.key"));
    QByteArray key, again;
    QString error;
    QCOMPARE(LoadKeyFile(path, &key, &error), KeyFileStatus::Missing);
    QVERIFY2(CreateKeyFile(path, &key, &error), qPrintable(error));
    QCOMPARE(key.size(), 32);
    // Clears the owner and user read and write bits. Any bit still set, such as a group or other
    // permission, makes the result non-empty and fails.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
    // A second create on an existing path must fail, so a key already in use is never overwritten.
    QVERIFY(!CreateKeyFile(path, &again, &error));
    QCOMPARE(LoadKeyFile(path, &again, &error), KeyFileStatus::Loaded);
    QCOMPARE(again, key);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("something else\n");
    f.close();
    // Content that is not a valid key gives Invalid, and the error text names the file's path.
    QCOMPARE(LoadKeyFile(path, &again, &error), KeyFileStatus::Invalid);
    QVERIFY(error.contains(path));
}

void TestSecrets::verifyCredential_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("verified");
    // Hashed once, so every row below compares against the same salted value.
    const QString hashed = HashCredential(QStringLiteral("Secret1"));
    QTest::newRow("empty, empty") << QString() << QString() << true;
    QTest::newRow("empty, something") << QString() << "x" << false;
    QTest::newRow("hashed, right") << hashed << "Secret1" << true;
    QTest::newRow("hashed, case differs") << hashed << "secret1" << false;
    QTest::newRow("hashed, empty") << hashed << QString() << false;
    // Typing the stored hash itself must not be accepted as the password.
    QTest::newRow("hashed text typed as password") << hashed << hashed << false;
    QTest::newRow("clear, right") << "OldPass" << "OldPass" << true;
    QTest::newRow("clear, case differs") << "OldPass" << "oldpass" << false;
    QTest::newRow("clear, empty") << "OldPass" << QString() << false;
    // Looks almost hashed (one character short): a clear-text password of an older file.
    const QString nearly = hashed.left(hashed.size() - 1);
    QTest::newRow("almost hashed layout is clear text") << nearly << nearly << true;
}

void TestSecrets::verifyCredential()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, verified);
    QCOMPARE(VerifyCredential(stored, entered), verified);
}

void TestSecrets::hashedLayoutFits()
{
    const QString a = HashCredential(QStringLiteral("pw"));
    const QString b = HashCredential(QStringLiteral("pw"));
    QVERIFY(a.size() <= 64);
    QVERIFY(IsHashedCredential(a));
    QVERIFY(a != b);  // a fresh salt each time
    QVERIFY(!NeedsRehash(a));
    QVERIFY(NeedsRehash(QStringLiteral("pw")));
    QVERIFY(!NeedsRehash(QString()));
    QCOMPARE(HashCredential(QString()), QString());
}

// QTEST_GUILESS_MAIN starts a QCoreApplication, since these tests need no widgets.
QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
