/*
 * Runs one PostgreSQL server per test process: a fresh cluster in a scratch folder, reached
 * through a free local port and a Unix socket in that folder, with trust authentication and
 * durability switched off. instance() builds and starts it on first use, and stop() runs from a Qt
 * post routine or the destructor, removing the scratch folder. Every child process goes through
 * prepareProcess, which fixes the locale, drops root when the tests run as root and ties the
 * child's life to the test process. query() and createDatabase() reach the server through
 * short-lived named connections.
 */
#include "support/pg_server.h"

#include "core/base/data_root.h"
#include "core/base/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace delvo::test {

namespace {

const QString kBinDir = QStringLiteral("/usr/lib/postgresql/15/bin");
// Whom the server runs as when the tests run as root: the account Debian's package makes, else nobody.
const char *const kServerAccounts[] = {"postgres", "nobody"};

// QSqlDatabase keys connections by name, so each query() takes a name not used before.
int g_adminConnections = 0;

// Runs as the unprivileged account (under root), and dies with the test process.
struct ChildSetup {
    bool dropRoot = false;
    uid_t uid = 0;
    gid_t gid = 0;
    pid_t parent = 0;

    // Runs in the forked child before exec; _exit leaves without running the parent's handlers.
    // setgroups and setgid come before setuid, since a process without root may no longer change
    // them.
    void operator()() const
    {
        if (dropRoot && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
        // Set after the change of user, which would clear it.
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        // The parent id was stored by start(); a different one means the child was already
        // reparented before the death signal took hold.
        if (::getppid() != parent)
            ::_exit(125);  // the test process is already gone
    }
};

// Port 0 lets the system choose a free port; the probe closes on return, so the port can be taken
// before the server binds it, which start() retries.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free local port for the test database server");
    return probe.serverPort();
}

}  // namespace

struct TestPgServer::Private {
    // QTemporaryDir replaces the XXXXXX with a unique name; the folder holds the data directory
    // and the server's socket.
    QTemporaryDir scratch{QDir::tempPath() + QStringLiteral("/delvo-pg-XXXXXX")};
    ChildSetup setup;
    QProcess postmaster;
    QString log;

    QString dataDir() const { return scratch.filePath(QStringLiteral("data")); }

    void prepareProcess(QProcess &process)
    {
        process.setChildProcessModifier(setup);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The C message locale keeps the server's log in the English that start() matches; PGDATA
        // is removed so that only -D names the data directory.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
        env.remove(QStringLiteral("PGDATA"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(scratch.path());
    }
};

TestPgServer &TestPgServer::instance()
{
    // A function-local static, built and started on the first call.
    static TestPgServer server;
    return server;
}

StoreSettings TestServerStore(const QString &database)
{
    TestPgServer &server = TestPgServer::instance();
    StoreSettings store;
    store.kind = StoreSettings::Kind::Server;
    // A host that is a folder path makes libpq use the Unix socket in that folder.
    store.host = server.socketDir();
    store.port = server.port();
    store.database = database;
    store.user = server.user();
    store.sslMode = QStringLiteral("disable");  // a local socket
    return store;
}

void WriteStoreSettings(const QString &root, const StoreSettings &store)
{
    IniFile settings;
    // The existing settings are loaded first so that entries other than the store's are kept.
    settings.load(SettingsFilePath(root));
    store.toIni(settings);
    if (!settings.save(SettingsFilePath(root)))
        qFatal("the settings file of the test root could not be written");
}

bool TestsUsePostgreSql()
{
    // Compared without case; unset or any other value means the embedded store.
    return qEnvironmentVariable("DELVO_TEST_STORE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

TestPgServer::TestPgServer() : d(std::make_unique<Private>())
{
    start();
    // Before the application object goes; the destructor covers a process without one.
    qAddPostRoutine([] { instance().stop(); });
}

TestPgServer::~TestPgServer()
{
    stop();
}

QString TestPgServer::socketDir() const
{
    return d->scratch.path();
}

void TestPgServer::start()
{
    if (!d->scratch.isValid())
        qFatal("no scratch folder for the test database server");
    d->setup.parent = ::getpid();
    // PostgreSQL refuses to run as root, so initdb and the server run as the first account found,
    // and the scratch folder is handed to it for the data and the socket.
    if (::geteuid() == 0) {
        const passwd *account = nullptr;
        for (const char *name : kServerAccounts)
            if ((account = ::getpwnam(name)))
                break;
        if (!account)
            qFatal("no unprivileged account to run the test database server as");
        d->setup.dropRoot = true;
        d->setup.uid = account->pw_uid;
        d->setup.gid = account->pw_gid;
        if (::chown(QFile::encodeName(d->scratch.path()).constData(), account->pw_uid, account->pw_gid) != 0)
            qFatal("the scratch folder of the test database server cannot be given to %s", account->pw_name);
    }

    QProcess initdb;
    d->prepareProcess(initdb);
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    initdb.start(kBinDir + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), d->dataDir(), QStringLiteral("-U"), user(), QStringLiteral("-A"),
                  QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                  QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")});
    // Five minutes at most; any abnormal end or nonzero exit code is fatal and prints initdb's
    // merged output.
    if (!initdb.waitForFinished(300000) || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0)
        qFatal("initdb of the test database server failed: %s %s", qPrintable(initdb.errorString()),
               initdb.readAll().constData());

    // Up to five ports are tried, since the port freePort found can be taken before the server
    // binds it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        d->log.clear();
        d->prepareProcess(d->postmaster);
        d->postmaster.setProcessChannelMode(QProcess::MergedChannels);
        d->postmaster.start(kBinDir + QStringLiteral("/postgres"),
                            {QStringLiteral("-D"), d->dataDir(), QStringLiteral("-p"), QString::number(m_port),
                             QStringLiteral("-k"), socketDir(), QStringLiteral("-c"),
                             QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"), QStringLiteral("fsync=off"),
                             QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                             QStringLiteral("full_page_writes=off"), QStringLiteral("-c"), QStringLiteral("lc_messages=C"),
                             QStringLiteral("-c"), QStringLiteral("logging_collector=off")});
        if (!d->postmaster.waitForStarted(60000))
            qFatal("the test database server did not start: %s", qPrintable(d->postmaster.errorString()));
        // Ready once the server says so in its log; a server that ends first failed to start.
        while (!d->log.contains(QLatin1String("ready to accept connections")) &&
               d->postmaster.state() == QProcess::Running) {
            // Each wait appends what arrived, until the ready line shows up or the process ends.
            d->postmaster.waitForReadyRead(60000);
            d->log += QString::fromLocal8Bit(d->postmaster.readAll());
        }
        if (d->postmaster.state() == QProcess::Running)
            break;
        // The server has ended: its last output is collected, and only a port clash is retried.
        d->postmaster.waitForFinished(60000);
        d->log += QString::fromLocal8Bit(d->postmaster.readAll());
        if (!d->log.contains(QLatin1String("could not bind")) && !d->log.contains(QLatin1String("in use")))
            qFatal("the test database server failed to start:\n%s", qPrintable(d->log));
    }
    // All five attempts ended in a port clash.
    if (d->postmaster.state() != QProcess::Running)
        qFatal("the test database server found no free port:\n%s", qPrintable(d->log));
    // The log goes on being read (and dropped) so that the server never blocks on a full pipe.
    QObject::connect(&d->postmaster, &QProcess::readyRead, [this] { d->postmaster.readAll(); });
}

void TestPgServer::stop()
{
    // Returns at once when never started or already stopped, so the post routine and the
    // destructor may both call it.
    if (d->postmaster.state() == QProcess::NotRunning)
        return;
    // A fast shutdown: open sessions are ended, nothing needs to survive.
    ::kill(pid_t(d->postmaster.processId()), SIGINT);
    // SIGINT asks for a fast shutdown; after a minute without one, SIGQUIT forces an immediate
    // stop.
    if (!d->postmaster.waitForFinished(60000)) {
        ::kill(pid_t(d->postmaster.processId()), SIGQUIT);
        d->postmaster.waitForFinished(60000);
    }
    d->scratch.remove();
}

QVariant TestPgServer::query(const QString &database, const QString &sql)
{
    // For example "pg-admin#3" for the third query of the process.
    const QString name = QStringLiteral("pg-admin#%1").arg(++g_adminConnections);
    QVariant value;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(socketDir());
        db.setPort(m_port);
        db.setUserName(user());
        db.setDatabaseName(database);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                error = q.lastError().text();
            else if (q.next())
                value = q.value(0);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // The failure is reported only after the connection is removed, with the SQL and the driver's
    // error text.
    if (!error.isEmpty())
        qFatal("%s: %s", qPrintable(sql), qPrintable(error));
    return value;
}

QString TestPgServer::createDatabase(const QString &templateName)
{
    // Process id and a per-server counter, as in delvo_4242_1 and then delvo_4242_2.
    const QString name = QStringLiteral("delvo_%1_%2").arg(::getpid()).arg(++m_databases);
    QString sql = QStringLiteral("CREATE DATABASE \"%1\"").arg(name);
    // An empty template name leaves the server's default template.
    if (!templateName.isEmpty())
        sql += QStringLiteral(" TEMPLATE \"%1\"").arg(templateName);
    // Issued on the postgres database, since the new one does not exist yet.
    query(QStringLiteral("postgres"), sql);
    return name;
}

}  // namespace delvo::test
