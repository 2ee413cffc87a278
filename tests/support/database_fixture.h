#pragma once
// A data root in a temporary folder and a data module started on it, for database tests.

#include <QTemporaryDir>

#include <memory>

#include "core/database/data_module.h"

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
    QString databasesDir() const;
    QString filePath(const QString &fileName) const;  // under Databases/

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
    // Runs SQL on a database file with a connection of its own (outside any data module).
    void runSql(const QString &fileName, const QString &sql);
    QVariant queryValue(const QString &fileName, const QString &sql);
    // Adds a customer through the module: the Customers row, then CreateCustomerDefaults.
    int addCustomer(const QString &lastName);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DataModule> m_module;
    int m_adminAsked = 0;
};

}  // namespace delvo::test
