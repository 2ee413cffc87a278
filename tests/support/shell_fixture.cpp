/*
 * Gives each GUI test a program run on a data root copied from a template that is built once per
 * process. templateRoot makes that template with a scripted administrator account; open seeds the
 * fixture's own temporary folder from it, then creates the data module and an administrator
 * session. On the PostgreSQL store the template owns a database, and each fixture gets a
 * server-side copy of it named in its settings file. The main window is built on demand and is
 * always destroyed before the session and the data module.
 */
#include "support/shell_fixture.h"

#include "support/database_fixture.h"
#include "support/pg_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace delvo::test {

namespace {

// The first start (which hashes the administrator's password, slow by design) runs once per test
// program; every fixture starts from a copy of its files (on the PostgreSQL store, of its database).
QString g_templateDatabase;

const QString &templateRoot()
{
    static QTemporaryDir dir;
    // A function-local static, so creation runs once and later calls only read the cached path; a
    // failed creation leaves an empty path, which open treats as failure.
    static const bool created = [] {
        DataModule data;
        DataModuleOptions options;
        options.dataRoot = dir.path();
        if (TestsUsePostgreSql()) {
            g_templateDatabase = TestPgServer::instance().createDatabase();
            options.store = TestServerStore(g_templateDatabase);
        }
        options.askAdministrator = [] {
            return std::optional<AdministratorAccount>(AdministratorAccount{
                QString::fromLatin1(ShellFixture::kAdminName), QString::fromLatin1(ShellFixture::kAdminPassword)});
        };
        const bool ok = data.DataModuleCreate(options);
        data.DataModuleDestroy();
        if (ok)
            WriteTestTransportSettings(dir.path());
        return ok;
    }();
    static const QString path = created ? dir.path() : QString();
    return path;
}

void copyTree(const QString &from, const QString &to)
{
    // Hidden files are copied too; each target keeps the source's path below from, so from "/t"
    // with file "/t/a/f" becomes to + "/a/f".
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(source, target);
    }
}

}  // namespace

ShellFixture::ShellFixture()
{
    m_open = open();
}

ShellFixture::~ShellFixture()
{
    m_main.reset();
    m_session.reset();
    m_data.DataModuleDestroy();
}

bool ShellFixture::open()
{
    // Only a folder without Databases is seeded, so reopen keeps the fixture's own files and
    // database instead of copying the template again.
    if (!QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("Databases")))) {
        if (templateRoot().isEmpty())
            return false;
        copyTree(templateRoot(), m_dir.path());
        if (TestsUsePostgreSql())
            WriteStoreSettings(m_dir.path(), TestServerStore(TestPgServer::instance().createDatabase(g_templateDatabase)));
    }
    DataModuleOptions options;
    options.dataRoot = m_dir.path();
    if (!m_data.DataModuleCreate(options))
        return false;
    m_session = std::make_unique<Session>(m_data);
    m_session->setCurrentUser({}, true);
    return true;
}

bool ShellFixture::reopen()
{
    m_main.reset();
    m_session.reset();
    m_data.DataModuleDestroy();
    m_open = open();
    return m_open;
}

TFMain &ShellFixture::mainWindow()
{
    return mainWindowFor({}, true);
}

TFMain &ShellFixture::mainWindowFor(const Row &user, bool administrator)
{
    m_session->setCurrentUser(user, administrator);
    m_main = std::make_unique<TFMain>(m_session.get(), m_dir.path());
    return *m_main;
}

}  // namespace delvo::test
