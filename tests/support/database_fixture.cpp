/*
 * Makes throwaway data roots for tests, either empty or copied from a single prepared root that
 * each test program builds once by starting the data module with a fixed administrator answer and
 * then adding test transport settings. When PostgreSQL is in use, each fixture also gets its own
 * server database, and prepared fixtures copy the prepared one. Database files are opened either
 * as SQLite files in the databases folder or as schemas on the server, each time under a new
 * connection name. tryStart, start and stop control one DataModule per fixture, and the destructor
 * stops it.
 */
#include "support/database_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "support/pg_server.h"

namespace delvo::test {

// The program ships no transport key or vector; the tests' installation has the ones of the
// published AES-128-CBC example in its settings file, so that station keys can travel.
void WriteTestTransportSettings(const QString &root)
{
    IniFile settings;
    const QString section = QString::fromLatin1(ini::kDatabasesSection);
    // The settings file must already exist in the root (the data module start has written it); a
    // missing file ends the run.
    if (!settings.load(SettingsFilePath(root)))
        qFatal("the prepared settings file could not be read");
    settings.setValue(section, QStringLiteral("TransportKey"), QString::fromLatin1(kTestTransportKey));
    settings.setValue(section, QStringLiteral("TransportIV"), QString::fromLatin1(kTestTransportIv));
    if (!settings.save(SettingsFilePath(root)))
        qFatal("the prepared settings file could not be written");
}


namespace {
// Gives each opened connection a new name, since Qt connection names must be unique while they are
// registered.
int g_connections = 0;
}  // namespace

namespace {

// On the server, the database every prepared fixture's database is a copy of.
QString g_preparedDatabase;

// One first start per test program; every prepared root is a copy of it.
QString preparedRoot()
{
    // These statics live for the whole program, and made ensures that only the first call builds
    // the root.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        DataModule m;
        DataModuleOptions options;
        options.dataRoot = dir.path();
        if (TestsUsePostgreSql()) {
            // g_preparedDatabase is set only here, so fixture constructors must call
            // preparedRoot() before reading it.
            g_preparedDatabase = TestPgServer::instance().createDatabase();
            options.store = TestServerStore(g_preparedDatabase);
        }
        options.askAdministrator = [] {
            return std::optional<AdministratorAccount>({QStringLiteral("admin"), QStringLiteral("Admin#1")});
        };
        if (!m.DataModuleCreate(options))
            qFatal("the prepared data root could not be made");
        // The module is shut down once it has been made; only its files and settings remain to be
        // copied.
        m.DataModuleDestroy();
        WriteTestTransportSettings(dir.path());
        made = true;
    }
    return dir.path();
}

// The server schema of the database stored in `fileName` (e.g. "delvolite" for DelvoLite.ABS).
QString schemaOf(const QString &fileName)
{
    for (const DatabaseFile &file : DatabaseFiles())
        if (file.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return file.schema;
    // An unknown file name ends the run, since no schema exists for it.
    qFatal("no database is stored in %s", qPrintable(fileName));
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        // Subfolders are copied recursively, and a failed file copy ends the run.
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
    if (TestsUsePostgreSql()) {
        // For a prepared root, copyTree has already called preparedRoot(), so g_preparedDatabase
        // is filled in by this point.
        m_store = TestServerStore(
            TestPgServer::instance().createDatabase(root == Root::Prepared ? g_preparedDatabase : QString()));
        // The store is recorded in the root's settings, so a module started on this root uses this
        // server database.
        WriteStoreSettings(m_dir.path(), m_store);
    }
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
    // Any running module is stopped first, so a fixture holds at most one module.
    stop();
    m_module = std::make_unique<DataModule>();
    DataModuleOptions options;
    options.dataRoot = m_dir.path();
    // Counts how often the module asks for an administrator and answers with the test's
    // adminAnswer.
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
    // With no module it only resets the pointer, so both the destructor and tryStart can call it
    // in any state.
    if (m_module)
        m_module->DataModuleDestroy();
    m_module.reset();
}

template <typename Work>
void DatabaseFixture::withDatabase(const QString &fileName, Work work)
{
    const QString name = QStringLiteral("fixture#%1").arg(++g_connections);
    {
        QSqlDatabase db;
        if (onServer()) {
            const QString schema = schemaOf(fileName);
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(m_store.connectOptions());
            if (!db.open())
                qFatal("cannot open %s: %s", qPrintable(fileName), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            // Warnings only, so that creating an existing schema produces no notice; the search
            // path then makes unqualified table names refer to this file's schema.
            q.exec(QStringLiteral("SET client_min_messages TO warning"));
            q.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(schema));
            q.exec(QStringLiteral("SET search_path TO \"%1\", public").arg(schema));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(filePath(fileName));
            if (!db.open())
                qFatal("cannot open %s", qPrintable(fileName));
        }
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool DatabaseFixture::hasDatabase(const QString &fileName)
{
    // Without a server a database is a file; with one it is a schema, counted in
    // information_schema.
    if (!onServer())
        return QFile::exists(filePath(fileName));
    return TestPgServer::instance()
               .query(m_store.database,
                      QStringLiteral("SELECT count(*) FROM information_schema.schemata WHERE schema_name = '%1'")
                          .arg(schemaOf(fileName)))
               .toInt() > 0;
}

QByteArray DatabaseFixture::dump(const QString &fileName)
{
    QProcess tool;
    if (onServer()) {
        tool.start(QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"),
                   {QStringLiteral("--schema=") + schemaOf(fileName), m_store.connectOptions()});
    } else {
        tool.start(QStringLiteral("sqlite3"), {filePath(fileName), QStringLiteral(".dump")});
    }
    // The tool gets two minutes; a timeout or a nonzero exit ends the run and prints its error
    // output.
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        qFatal("the dump of %s failed: %s", qPrintable(fileName), tool.readAllStandardError().constData());
    return tool.readAllStandardOutput();
}

bool DatabaseFixture::hasTable(const QString &fileName, const QString &table)
{
    const QString name = QStringLiteral("fixture#%1").arg(++g_connections);
    Connection c = onServer() ? Connection(name, m_store, schemaOf(fileName)) : Connection(name, filePath(fileName));
    c.open();
    return c.hasTable(table);
}

void DatabaseFixture::runSql(const QString &fileName, const QString &sql)
{
    withDatabase(fileName, [&](QSqlDatabase &db) {
        // Each piece between semicolons runs as one statement, so no statement may contain a
        // semicolon; blank pieces are skipped.
        for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty())
                continue;
            QSqlQuery q(db);
            if (!q.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        }
    });
}

QVariant DatabaseFixture::queryValue(const QString &fileName, const QString &sql)
{
    QVariant value;
    withDatabase(fileName, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        // Returns the first column of the first row, or a null QVariant when there are no rows.
        if (q.next())
            value = q.value(0);
        // The query is finished before the connection closes.
        q.finish();
    });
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
    // Requires a started module; the new CUST_ID is returned only after the customer's defaults
    // have been created.
    Connection &c = m_module->connection(DatabaseId::Customer);
    const int id = c.insertReturningKey(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES (?)"),
                                        QStringLiteral("CUST_ID"), {lastName})
                       .toInt();
    if (!m_module->CreateCustomerDefaults(id))
        qFatal("defaults failed");
    return id;
}

}  // namespace delvo::test
