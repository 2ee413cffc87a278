#include "support/database_fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "database/data_root.h"

namespace delvo::test {

namespace {
int g_connections = 0;
}

DatabaseFixture::DatabaseFixture()
{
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
