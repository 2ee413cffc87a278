#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/ini_file.h"
#include "core/database/store_settings.h"

using namespace delvo;

class TestStoreSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void urls_data();
    void urls();
    void iniSection();
    void connectOptionsQuoteValues();
    void passwordFile();
};

void TestStoreSettings::urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<QString>("error");  // a word the message must hold; empty: accepted

    QTest::newRow("embedded") << "embedded" << false << "" << 5432 << "" << "" << "prefer" << "";
    QTest::newRow("full") << "postgresql://office@db.example.gr:5433/alarms?sslmode=verify-full" << true
                          << "db.example.gr" << 5433 << "alarms" << "office" << "verify-full" << "";
    QTest::newRow("default port") << "postgres://tech@10.0.0.5/delvo" << true << "10.0.0.5" << 5432 << "delvo"
                                  << "tech" << "prefer" << "";
    QTest::newRow("password refused") << "postgresql://tech:secret@host/db" << false << "" << 0 << "" << ""
                                      << "" << QString::fromUtf8("κωδικό");
    QTest::newRow("no user") << "postgresql://host/db" << false << "" << 0 << "" << "" << ""
                             << QString::fromUtf8("χρήστης");
    QTest::newRow("no database") << "postgresql://tech@host" << false << "" << 0 << "" << "" << ""
                                 << QString::fromUtf8("βάση");
    QTest::newRow("bad sslmode") << "postgresql://tech@host/db?sslmode=always" << false << "" << 0 << "" << ""
                                 << "" << "always";
    QTest::newRow("other parameter") << "postgresql://tech@host/db?password=x" << false << "" << 0 << "" << ""
                                     << "" << "password";
    QTest::newRow("other scheme") << "mysql://tech@host/db" << false << "" << 0 << "" << "" << ""
                                  << "postgresql://";
}

void TestStoreSettings::urls()
{
    QFETCH(QString, url);
    QFETCH(bool, server);
    QFETCH(QString, error);
    QString message;
    const auto settings = StoreSettings::fromUrl(url, &message);
    if (!error.isEmpty()) {
        QVERIFY(!settings);
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("secret")));
        return;
    }
    QVERIFY2(settings, qPrintable(message));
    QCOMPARE(settings->isServer(), server);
    if (!server) {
        QCOMPARE(settings->toUrl(), QStringLiteral("embedded"));
        return;
    }
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, sslMode);
    QCOMPARE(settings->host, host);
    QCOMPARE(settings->port, port);
    QCOMPARE(settings->database, database);
    QCOMPARE(settings->user, user);
    QCOMPARE(settings->sslMode, sslMode);
    // The URL it writes reads back to the same settings.
    QCOMPARE(StoreSettings::fromUrl(settings->toUrl(), &message), settings);
}

void TestStoreSettings::iniSection()
{
    QString error;
    IniFile ini;
    ini.fromBytes("[Databases Settings]\nCustomerCurrentRecord=3\n");
    auto settings = StoreSettings::fromIni(ini, &error);
    QVERIFY(settings && !settings->isServer());

    StoreSettings server;
    server.kind = StoreSettings::Kind::Server;
    server.host = QStringLiteral("db.office");
    server.port = 6543;
    server.database = QStringLiteral("alarms");
    server.user = QStringLiteral("tech");
    server.sslMode = QStringLiteral("require");
    server.toIni(ini);
    QCOMPARE(ini.toBytes(), QByteArray("[Databases Settings]\n"
                                       "CustomerCurrentRecord=3\n"
                                       "\n"
                                       "[Database Server]\n"
                                       "Store=server\n"
                                       "Host=db.office\n"
                                       "Port=6543\n"
                                       "Database=alarms\n"
                                       "User=tech\n"
                                       "SslMode=require\n"));
    QCOMPARE(StoreSettings::fromIni(ini, &error), server);

    ini.setValue(QStringLiteral("Database Server"), QStringLiteral("Port"), QStringLiteral("abc"));
    QVERIFY(!StoreSettings::fromIni(ini, &error));
    QVERIFY2(error.contains(QString::fromUtf8("θύρα")), qPrintable(error));
    ini.setValue(QStringLiteral("Database Server"), QStringLiteral("Store"), QStringLiteral("cloud"));
    QVERIFY(!StoreSettings::fromIni(ini, &error));
    QVERIFY2(error.contains(QStringLiteral("Store=cloud")), qPrintable(error));
}

void TestStoreSettings::connectOptionsQuoteValues()
{
    StoreSettings settings;
    settings.kind = StoreSettings::Kind::Server;
    settings.host = QStringLiteral("db");
    settings.database = QStringLiteral("it's");
    settings.user = QStringLiteral("a\\b");
    // A value with a quote or a backslash cannot add an option of its own.
    QCOMPARE(settings.connectOptions(),
             QStringLiteral("host='db' port=5432 dbname='it\\'s' user='a\\\\b' sslmode='prefer' "
                            "application_name='DelvoLite'"));
}

void TestStoreSettings::passwordFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    qputenv("PGPASSFILE", path.toUtf8());
    QFile seed(path);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write("other:5432:db:user:keep\ndb.office:5432:alarms:tech:old\n");
    seed.close();

    StoreSettings settings;
    settings.kind = StoreSettings::Kind::Server;
    settings.host = QStringLiteral("db.office");
    settings.database = QStringLiteral("alarms");
    settings.user = QStringLiteral("tech");
    QString error;
    QVERIFY2(SavePassword(settings, QStringLiteral("n:e\\w"), &error), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("other:5432:db:user:keep\ndb.office:5432:alarms:tech:n\\:e\\\\w\n"));
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
             QFileDevice::Permissions());
    qunsetenv("PGPASSFILE");
}

QTEST_GUILESS_MAIN(TestStoreSettings)
#include "tst_store_settings.moc"
