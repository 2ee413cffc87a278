#pragma once
// A PostgreSQL server of the test process's own: Debian's server binaries (initdb, postgres) run
// on a cluster in a scratch folder, listening on a free port of 127.0.0.1 and on a socket in that
// folder, every local login trusted. Under root the binaries run as an unprivileged user (initdb
// refuses root) and the scratch folder belongs to that user.
//
// The server is started at the first call of TestPgServer::instance() and stopped, its folder
// removed, when the process ends. It dies with the test process too (a crash, an abort, a kill):
// the postmaster is the process's own child with the parent-death signal set, so no server
// outlives a failed test.

#include <QString>

#include "core/database/store_settings.h"

#include <memory>

namespace delvo::test {

class TestPgServer {
public:
    // The server of this process, started on first use; a server that cannot start ends the test
    // program with the reason (qFatal).
    static TestPgServer &instance();

    ~TestPgServer();
    TestPgServer(const TestPgServer &) = delete;
    TestPgServer &operator=(const TestPgServer &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString socketDir() const;
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("delvo_test"); }

    // A new, empty database on the server (optionally a copy of `templateName`); its name.
    QString createDatabase(const QString &templateName = QString());
    // Runs SQL on a database of the server as the test role (an administrative connection of its
    // own, outside any data module); the first column of the first row, if any.
    QVariant query(const QString &database, const QString &sql);

private:
    TestPgServer();
    void start();
    void stop();

    struct Private;
    std::unique_ptr<Private> d;
    int m_port = 0;
    int m_databases = 0;
};

// The store settings of a database on this process's server (over its socket, as the test role).
StoreSettings TestServerStore(const QString &database);
// Names `store` in the "[Database Server]" section of the data root's settings file, as a
// company's installation does.
void WriteStoreSettings(const QString &root, const StoreSettings &store);

// Whether the database tests of this process run on the PostgreSQL store: the environment
// variable DELVO_TEST_STORE is "postgresql" (the second registration of each database test).
bool TestsUsePostgreSql();

}  // namespace delvo::test
