#pragma once
// The data module: owns the five database connections, the installation key, the settings file
// and every table model; every page reads and writes through it. DataModuleCreate opens (on a
// first start creates) and upgrades the databases; DataModuleDestroy saves the current customer's
// position and empties the event list.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/database/connection.h"
#include "core/database/customer_hold.h"
#include "core/database/defaults.h"
#include "core/database/schema.h"
#include "core/database/secrets.h"
#include "core/database/store_settings.h"
#include "core/base/rows.h"
#include "core/base/ini_file.h"
#include "core/base/instance_lock.h"

namespace delvo {

class SchemaTableModel;

struct AdministratorAccount {
    QString userName;
    QString password;
};

struct DataModuleOptions {
    QString dataRoot;  // from ResolveDataRoot()
    // Asked when the users database holds no user yet (first start): the administrator's name and
    // password. The GUI asks twice; the command line takes an option. nullopt cancels the start.
    std::function<std::optional<AdministratorAccount>()> askAdministrator;
    // Opens the data beside its owner (the program or a command holding the folder's lock): no
    // instance lock is taken, and nothing only the owner may do is done (removing write leftovers,
    // creating or upgrading files, making a key, emptying the event list, writing the settings
    // file). Files that need creating or an upgrade are refused with a message.
    bool besideOwner = false;
    // Where the databases live; unset: as the settings file's "[Database Server]" section says
    // (without it, the embedded files). The command line's --database sets it.
    std::optional<StoreSettings> store;
    // On a database server: the current customer is held while it is current (the program), so
    // that no other workstation edits or programs it meanwhile; one held elsewhere is opened
    // read-only. Commands hold the customer they work on through holdCustomer().
    bool holdCurrentCustomer = false;
};

class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject *parent = nullptr);
    ~DataModule() override;

    // DataModuleCreate. False: the start cannot go on (the person has been told, or cancelled).
    bool DataModuleCreate(const DataModuleOptions &options);
    // DataModuleDestroy.
    void DataModuleDestroy();

    QString dataRoot() const { return m_dataRoot; }
    QString databaseName(DatabaseId id) const;  // "DelvoLite" or "Kestra32" for the customer database
    Connection &connection(DatabaseId id);
    const SecretCipher &cipher() const { return m_cipher; }
    const DefaultValues &defaultValues() const { return m_defaults; }
    IniFile &settings() { return m_settings; }
    const StoreSettings &store() const { return m_store; }
    bool upgradedAtStart() const { return m_upgraded; }

    // Transactions, one per database: started at the first edit, ended by commit or rollback.
    bool beginIfNeeded(DatabaseId id);
    bool commit(DatabaseId id);    // false on an engine error (shown)
    void rollback(DatabaseId id);
    bool inTransaction(DatabaseId id);

    // The models: "Customers", the per-customer tables, "Modem", "Station", "Access", "Event".
    SchemaTableModel *table(const QString &name) const;

    // The current customer: its 0-based position in key order and its CUST_ID (-1: none).
    int customerCount();
    int currentCustomerRow() const { return m_currentRow; }
    int currentCustomerId() const { return m_currentId; }
    // Makes the customer at `row` current; every per-customer table follows.
    bool setCurrentCustomerRow(int row);
    bool setCurrentCustomerId(int customerId);

    void ReopenDetailTables(bool withCustomers);

    // The customer holds of a database server (customer_hold.h); nothing on the embedded files.
    // The current customer, when another workstation holds it: who, and the message to show; its
    // tables then refuse every change.
    std::optional<HoldOwner> currentHeldElsewhere() const { return m_heldElsewhere; }
    bool currentReadOnly() const { return !m_readOnlyReason.isEmpty(); }
    QString readOnlyReason() const { return m_readOnlyReason; }
    // Takes the hold of a customer for a command; nullopt: taken (or no server).
    std::optional<HoldOwner> holdCustomer(int customerId);
    // Who else holds a customer, without taking it.
    std::optional<HoldOwner> customerHeldElsewhere(int customerId);
    // The user this workstation names in its holds (before a login: the system account).
    void setHolderUser(const QString &userName);
    void EmptyCustomerDatabase();
    bool CreateCustomerDefaults(int customerId);

    // A customer's programming as plain rows: every per-customer table present in the file, in
    // creation order, secrets deciphered. Writing replaces the customer's rows table by table
    // (rows matched by position) in one transaction. Engine or cipher errors throw DatabaseError.
    TableSet readCustomerRows(int customerId);
    void writeCustomerRows(int customerId, const TableSet &tables);

    // The login check, the one place a credential is verified: the first user in table order whose
    // name matches without regard to letter case, verified by VerifyCredential. A clear-text
    // credential of an older file that verifies is replaced by its hash and committed. Returns the
    // user's ACCESS_ID, or -1 (an engine error has then been shown). `passwordEmpty` (optional)
    // tells that the user has no password yet: an empty stored credential matches an empty entry
    // only so that the login can ask for a password before anything opens.
    int checkLogin(const QString &userName, const QString &password, bool *passwordEmpty = nullptr);
    // Stores the hashed form of `password` (empty: no password) for user `accessId` inside the
    // users transaction, which it starts when none is active; the caller ends it. False on an
    // engine error (shown).
    bool setUserPassword(int accessId, const QString &password);

    // Maintenance (the database side of the compaction and repair commands).
    void disconnectCustomerDatabase();
    void reconnectCustomerDatabase();

Q_SIGNALS:
    void currentCustomerChanged(int customerId);
    void tablesReopened();
    // The current customer became read-only or editable (held elsewhere, or let go there).
    void holdChanged();
    // Other workstations changed these customers; the list and the current customer already
    // show it.
    void customersChangedElsewhere(const QSet<int> &customerIds);

private:
    bool openDatabases(const DataModuleOptions &options);
    // Beside the owner: every file there and current. False after a message.
    bool openBesideOwner();
    // The key must be the one the database's secrets were enciphered with (its check value).
    bool checkInstallationKey();
    // Opens a database file of the data folder after looking at it without writing: a damaged
    // file is never written to; the customer database's repair is offered. False after a message.
    bool openChecked(Connection &c, const QString &table, bool repairable);
    // The scratch list of the events last read: emptied at start and at exit, counter restarted.
    void emptyEventTable();
    void warnIfKeyFileShared(const QString &path);
    bool loadInstallationKey(bool firstStart);
    // Makes the database's tables (a new file, or a new schema on the server).
    void createDatabase(DatabaseId id);
    bool ensureAdministrator(const DataModuleOptions &options, std::optional<AdministratorAccount> account);
    void makeModels(DatabaseId id);
    void showError(const QString &text);
    // The server's holds: opened after the databases; the current customer's hold follows it.
    bool openHolds(bool holdCurrent);
    void takeCurrentHold();
    void setReadOnly(const QString &reason);
    void followOtherWorkstations(const QSet<int> &customerIds);
    void readCustomersAgain();

    int m_instance = 0;  // names this module's connections apart from another module's
    QString m_dataRoot;
    QString m_customerName;
    StoreSettings m_store;
    IniFile m_settings;
    DefaultValues m_defaults;
    SecretCipher m_cipher;
    std::unique_ptr<InstanceLock> m_lock;
    QHash<int, std::shared_ptr<Connection>> m_connections;
    QHash<QString, SchemaTableModel *> m_models;
    int m_currentRow = -1;
    int m_currentId = -1;
    bool m_upgraded = false;
    bool m_created = false;
    bool m_besideOwner = false;
    std::unique_ptr<CustomerHolds> m_holds;
    bool m_holdCurrent = false;
    std::optional<HoldOwner> m_heldElsewhere;
    QString m_readOnlyReason;
    QTimer m_retryHold;       // while the current customer is held elsewhere
    QTimer m_retryFollow;     // while a transaction of ours delays following the others
    QSet<int> m_changedElsewhere;
    int m_knownCount = -1;
    QSet<int> m_staleCustomers;  // changed elsewhere, their rows not read again yet    // the customers counted when the others' changes were last followed
};

// The caption of the database error boxes.
QString DatabaseErrorCaption();
// How a workstation gets the installation key it lacks, for the messages that say it lacks it.
QString KeyImportHint();

}  // namespace delvo
