#pragma once
// A data root in a temporary folder and a data module started on it, for database tests. On the
// PostgreSQL store (TestsUsePostgreSql, support/pg_server.h) the databases are five schemas of a
// database of its own on the test process's server; the same tests then run against it.

#include <QTemporaryDir>

#include <memory>

#include "core/database/data_module.h"
#include "support/pg_server.h"

// Skips the current test function on the PostgreSQL store: its subject is the embedded files.
#define DELVO_EMBEDDED_FILES_ONLY()                                                                   \
    do {                                                                                             \
        if (::delvo::test::TestsUsePostgreSql())                                                     \
            QSKIP("about the embedded store's files");                                               \
    } while (false)

namespace delvo::test {

// The transport key and vector of the prepared data root's settings file (test values only).
inline constexpr char kTestTransportKey[] = "2B7E151628AED2A6ABF7158809CF4F3C";
inline constexpr char kTestTransportIv[] = "000102030405060708090A0B0C0D0E0F";
// Writes that key and vector into the settings file of the data root.
void WriteTestTransportSettings(const QString &root);

class DatabaseFixture {
public:
    // A data root holding the five files, the key and the administrator "admin" / "Admin#1" (copied
    // from one first start made once per test program), or an empty one.
    enum class Root { Prepared, Empty };
    explicit DatabaseFixture(Root root = Root::Prepared);
    ~DatabaseFixture();

    QString root() const { return m_dir.path(); }
    // Whether this fixture's databases are on the test server, and where.
    bool onServer() const { return m_store.isServer(); }
    const StoreSettings &store() const { return m_store; }
    QString databasesDir() const;
    QString filePath(const QString &fileName) const;  // under Databases/
    // Whether the database of `fileName` exists: the file, or on the server its schema.
    bool hasDatabase(const QString &fileName);
    // Whether that database holds `table`.
    bool hasTable(const QString &fileName, const QString &table);

    // Starts a data module on the root; the administrator "admin" / "Admin#1" is given when asked.
    DataModule &start();
    bool tryStart();
    void stop();  // DataModuleDestroy and release
    DataModule &module() { return *m_module; }
    int administratorQuestions() const { return m_adminAsked; }
    // The answer to the administrator question (nullopt: cancelled).
    std::optional<AdministratorAccount> adminAnswer = AdministratorAccount{QStringLiteral("admin"), QStringLiteral("Admin#1")};

    // Builds Databases/<fileName> from an SQL script in tests/fixtures.
    void loadFixture(const QString &script, const QString &fileName);
    // Runs SQL on a database (named by its file: on the server, its schema) with a connection of
    // its own (outside any data module).
    void runSql(const QString &fileName, const QString &sql);
    QVariant queryValue(const QString &fileName, const QString &sql);
    // Everything the database of `fileName` holds, as the store's own tool writes it out (sqlite3's
    // .dump, or pg_dump of the schema).
    QByteArray dump(const QString &fileName);
    // Adds a customer through the module: the Customers row, then CreateCustomerDefaults.
    int addCustomer(const QString &lastName);

private:
    // A connection of its own to the database of `fileName`.
    template <typename Work>
    void withDatabase(const QString &fileName, Work work);

    QTemporaryDir m_dir;
    StoreSettings m_store;
    std::unique_ptr<DataModule> m_module;
    int m_adminAsked = 0;
};

}  // namespace delvo::test
