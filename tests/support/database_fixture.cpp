#include "support/database_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/base/data_root.h"
#include "core/base/ini_file.h"

namespace delvo::test {

// The program ships no transport key or vector; the tests' installation has the ones of the
// published AES-128-CBC example in its settings file, so that station keys can travel.
void WriteTestTransportSettings(const QString &root)
{
    IniFile settings;
    const QString section = QString::fromLatin1(ini::kDatabasesSection);
    if (!settings.load(SettingsFilePath(root)))
        qFatal("the prepared settings file could not be read");
    settings.setValue(section, QStringLiteral("TransportKey"), QString::fromLatin1(kTestTransportKey));
    settings.setValue(section, QStringLiteral("TransportIV"), QString::fromLatin1(kTestTransportIv));
    if (!settings.save(SettingsFilePath(root)))
        qFatal("the prepared settings file could not be written");
}


namespace {
int g_connections = 0;
}  // namespace

namespace {

// One first start per test program; every prepared root is a copy of it.
QString preparedRoot()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        DataModule m;
        DataModuleOptions options;
        options.dataRoot = dir.path();
        options.askAdministrator = [] {
            return std::optional<AdministratorAccount>({QStringLiteral("admin"), QStringLiteral("Admin#1")});
        };
        if (!m.DataModuleCreate(options))
            qFatal("the prepared data root could not be made");
        m.DataModuleDestroy();
        WriteTestTransportSettings(dir.path());
        made = true;
    }
    return dir.path();
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else if (!QFile::copy(entry.filePath(), target))
            qFatal("cannot copy %s", qPrintable(entry.filePath()));
    }
}

}  // namespace

DatabaseFixture::DatabaseFixture(Root root)
{
    if (root == Root::Prepared)
        copyTree(preparedRoot(), m_dir.path());
    QDir().mkpath(databasesDir());
}

DatabaseFixture::~DatabaseFixture()
{
    stop();
}

QString DatabaseFixture::databasesDir() const
{
    return DatabasesDir(m_dir.path());
}

QString DatabaseFixture::filePath(const QString &fileName) const
{
    return QDir(databasesDir()).filePath(fileName);
}

bool DatabaseFixture::tryStart()
{
    stop();
    m_module = std::make_unique<DataModule>();
    DataModuleOptions options;
    options.dataRoot = m_dir.path();
    options.askAdministrator = [this]() -> std::optional<AdministratorAccount> {
        ++m_adminAsked;
        return adminAnswer;
    };
    return m_module->DataModuleCreate(options);
}

DataModule &DatabaseFixture::start()
{
    if (!tryStart())
        qFatal("the data module did not start");
    return *m_module;
}

void DatabaseFixture::stop()
{
    if (m_module)
        m_module->DataModuleDestroy();
    m_module.reset();
}

void DatabaseFixture::runSql(const QString &fileName, const QString &sql)
{
    const QString name = QStringLiteral("fixture#%1").arg(++g_connections);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath(fileName));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(fileName));
        for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty())
                continue;
            QSqlQuery q(db);
            if (!q.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QVariant DatabaseFixture::queryValue(const QString &fileName, const QString &sql)
{
    const QString name = QStringLiteral("fixture#%1").arg(++g_connections);
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath(fileName));
        db.open();
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        if (q.next())
            value = q.value(0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

void DatabaseFixture::loadFixture(const QString &script, const QString &fileName)
{
    QFile file(QStringLiteral(DELVO_FIXTURES_DIR "/") + script);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(script));
    runSql(fileName, QString::fromUtf8(file.readAll()));
}

int DatabaseFixture::addCustomer(const QString &lastName)
{
    Connection &c = m_module->connection(DatabaseId::Customer);
    c.exec(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES (?)"), {lastName});
    QSqlQuery q = c.exec(QStringLiteral("SELECT max(\"CUST_ID\") FROM \"Customers\""));
    const int id = q.next() ? q.value(0).toInt() : -1;
    if (!m_module->CreateCustomerDefaults(id))
        qFatal("defaults failed");
    return id;
}

}  // namespace delvo::test
