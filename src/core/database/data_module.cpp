/*
 * Opens, checks and owns the program's databases, either local files under one folder or schemas
 * on a server. DataModuleCreate takes the folder lock, loads the settings and the store choice,
 * and then follows one of two paths. openDatabases finds or creates the databases, loads and
 * checks the installation key, upgrades them, and builds one table model for each table with a
 * page. openBesideOwner only opens databases that already exist and are up to date. connection()
 * creates one Connection per DatabaseId when it is first asked for and keeps it. On a server,
 * CustomerHolds decides whether the current customer may be edited and reports changes made by
 * other workstations. DataModuleDestroy saves the current position and closes everything.
 */
#include "core/database/data_module.h"

#include "core/base/safe_file.h"
#include "core/database/user_records.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "core/base/data_root.h"
#include "core/database/key_check.h"
#include "core/database/maintenance.h"
#include "core/database/table_io.h"
#include "core/database/table_model.h"
#include "core/database/transport_settings.h"
#include "core/database/upgrade.h"
#include "core/programming/station_key.h"
#include "core/base/front.h"
#include "core/base/text.h"

namespace delvo {

namespace {

// Numbers the DataModule instances; the number goes into connection names, so two instances use
// different connections.
int g_instance = 0;


}  // namespace

QString KeyImportHint()
{
    return u("Φέρτε το κλειδί από σταθμό που ανοίγει αυτή τη βάση δεδομένων: εκεί «delvolite-cli key export --to "
             "ΑΡΧΕΙΟ», εδώ «delvolite-cli key import --from ΑΡΧΕΙΟ».");
}

QString DatabaseErrorCaption()
{
    return u("Σφάλμα βάσης δεδομένων");
}

DataModule::DataModule(QObject *parent) : QObject(parent)
{
    m_instance = ++g_instance;
    // A customer held elsewhere is asked for again now and then: when that workstation lets go,
    // this one may edit it.
    m_retryHold.setInterval(2000);
    connect(&m_retryHold, &QTimer::timeout, this, [this] {
        if (m_currentId >= 0 && currentReadOnly())
            takeCurrentHold();
        else
            m_retryHold.stop();
    });
    // Single shot: calling followOtherWorkstations with an empty set processes again only the
    // changes that are already queued.
    m_retryFollow.setSingleShot(true);
    m_retryFollow.setInterval(1000);
    connect(&m_retryFollow, &QTimer::timeout, this, [this] { followOtherWorkstations({}); });
}

DataModule::~DataModule()
{
    // The models are deleted before the connections they use are dropped.
    qDeleteAll(m_models);
    m_models.clear();
    m_connections.clear();
}

void DataModule::showError(const QString &text)
{
    Front::instance().showMessage(DatabaseErrorCaption(), text, MessageIcon::Error);
}

QString DataModule::databaseName(DatabaseId id) const
{
    // The customer database may carry the legacy name chosen at start-up; the other databases
    // always use their declared names.
    return id == DatabaseId::Customer && !m_customerName.isEmpty() ? m_customerName : DatabaseFileOf(id).name;
}

Connection &DataModule::connection(DatabaseId id)
{
    // A connection is created on first request and kept in the map, so later calls return the same
    // object until the map is cleared.
    auto it = m_connections.find(int(id));
    if (it == m_connections.end()) {
        const QString dir = DatabasesDir(m_dataRoot);
        const DatabaseFile &file = DatabaseFileOf(id);
        // The instance number after '#' keeps the names of two DataModules apart.
        const QString name = QStringLiteral("%1#%2").arg(databaseName(id)).arg(m_instance);
        QString fileName = file.fileName;
        // When the legacy customer file was found at start-up, the connection opens that file
        // instead of the current one.
        if (id == DatabaseId::Customer && m_customerName == LegacyCustomerDatabaseFile().name)
            fileName = LegacyCustomerDatabaseFile().fileName;
        // On a server the connection goes to the database's schema in the store; locally it goes
        // to its file in the databases folder.
        it = m_connections.insert(int(id), m_store.isServer()
                                               ? std::make_shared<Connection>(name, m_store, file.schema)
                                               : std::make_shared<Connection>(name, QDir(dir).filePath(fileName)));
    }
    return **it;
}

bool DataModule::DataModuleCreate(const DataModuleOptions &options)
{
    m_dataRoot = options.dataRoot;
    m_besideOwner = options.besideOwner;
    // Beside the owner nothing creates the folder or takes the lock, and the settings file is left
    // to the owner.
    if (!m_besideOwner) {
        QDir().mkpath(DatabasesDir(m_dataRoot));
        m_lock = std::make_unique<InstanceLock>();
        QString lockError;
        // Only Locked lets start-up go on; both other outcomes drop the lock object and fail.
        switch (m_lock->acquire(InstanceLockPath(m_dataRoot), &lockError)) {
        case InstanceLock::Result::Locked:
            break;
        case InstanceLock::Result::HeldElsewhere:
            showError(u("Τα αρχεία της βάσης δεδομένων χρησιμοποιούνται ήδη από άλλο αντίγραφο του προγράμματος "
                        "(%1).\nΗ εφαρμογή θα τερματιστεί.")
                          .arg(QDir::toNativeSeparators(m_dataRoot)));
            m_lock.reset();
            return false;
        case InstanceLock::Result::Failed:
            showError(lockError + QLatin1Char('\n') + u("Η εφαρμογή θα τερματιστεί."));
            m_lock.reset();
            return false;
        }
        // A settings file whose writer was killed at the rename left its hidden copy: this copy of
        // the program holds the folder now, so nothing else is writing it.
        RemoveWriteLeftovers(SettingsFilePath(m_dataRoot));
    }
    // A non-empty type means the folder is on a network file system; this only warns, and start-up
    // goes on.
    const QString fsType = NetworkFileSystemType(m_dataRoot);
    if (!fsType.isEmpty())
        Front::instance().showMessage(
            u("Προειδοποίηση"),
            u("Ο φάκελος δεδομένων %1 βρίσκεται σε δίσκο δικτύου (%2). Τα αρχεία της βάσης δεδομένων πρέπει να "
              "βρίσκονται σε τοπικό δίσκο, αλλιώς μπορεί να καταστραφούν.")
                .arg(QDir::toNativeSeparators(m_dataRoot), fsType),
            MessageIcon::Warning);
    if (!m_settings.load(SettingsFilePath(m_dataRoot))) {
        showError(u("Δεν στάθηκε δυνατόν να διαβαστεί το αρχείο ρυθμίσεων %1.")
                      .arg(QDir::toNativeSeparators(SettingsFilePath(m_dataRoot))));
        return false;
    }
    // A store given in the options is used instead of the one read from the settings file.
    if (options.store) {
        m_store = *options.store;
    } else {
        QString storeError;
        const std::optional<StoreSettings> store = StoreSettings::fromIni(m_settings, &storeError);
        if (!store) {
            showError(storeError + QLatin1Char('\n') + u("Η εφαρμογή θα τερματιστεί."));
            m_lock.reset();
            return false;
        }
        m_store = *store;
    }
    m_defaults = DefaultValues::fromSettings(m_settings);
    // Empty station key settings are installed first; the real ones replace them only after the
    // databases and key have opened.
    InstallStationKeySettings({});
    try {
        m_created = m_besideOwner ? openBesideOwner() : openDatabases(options);
        // The transport key and vector are enciphered under the installation key, read above.
        if (m_created)
            InstallStationKeySettings(ReadTransportSettings(m_settings, m_cipher));
    } catch (const DatabaseError &e) {
        showError(e.message());
        m_created = false;
    }
    // After a failure everything partly built is dropped, including the folder lock, and false is
    // returned.
    if (!m_created) {
        m_holds.reset();
        qDeleteAll(m_models);
        m_models.clear();
        m_connections.clear();
        m_lock.reset();
    }
    return m_created;
}

bool DataModule::openDatabases(const DataModuleOptions &options)
{
    const QDir dir(DatabasesDir(m_dataRoot));
    const bool server = m_store.isServer();
    // On a server the customer connection is opened first, so an unreachable server fails before
    // anything is checked.
    if (server) {
        // A server that cannot be reached or refuses the login: nothing is created, the program
        // does not start.
        try {
            connection(DatabaseId::Customer).open();
        } catch (const DatabaseError &e) {
            showError(e.message() + QLatin1Char('\n') + u("Η εφαρμογή θα τερματιστεί."));
            return false;
        }
    }
    // On the server a database exists when its schema holds its table; a server that cannot be
    // reached fails here, before anything is created.
    const auto exists = [&](DatabaseId id) {
        return server ? connection(id).exists(TablesOf(id).first().name) : dir.exists(DatabaseFileOf(id).fileName);
    };
    bool anyFile = false;
    // Start-up counts as the first one only when none of the databases exists, with the legacy
    // customer file also counted below.
    for (const DatabaseFile &f : DatabaseFiles())
        anyFile = anyFile || exists(f.id);
    anyFile = anyFile || (!server && dir.exists(LegacyCustomerDatabaseFile().fileName));

    // 1. Find the customer database (or, with no database at all, create the five files).
    std::optional<AdministratorAccount> firstAdmin;
    const bool firstStart = !anyFile;
    // The current customer database is preferred; the legacy file is used only when that one is
    // missing.
    if (exists(DatabaseId::Customer)) {
        m_customerName = DatabaseFileOf(DatabaseId::Customer).name;
    } else if (!server && dir.exists(LegacyCustomerDatabaseFile().fileName)) {
        m_customerName = LegacyCustomerDatabaseFile().name;
    } else if (firstStart) {
        m_customerName = DatabaseFileOf(DatabaseId::Customer).name;
        // Nothing is created before the administrator has been given.
        firstAdmin = options.askAdministrator ? options.askAdministrator() : std::nullopt;
        if (!firstAdmin)
            return false;
    } else if (server) {
        // The same on the server: its other schemas are there, the customers' is not.
        showError(u("Η βάση δεδομένων των πελατών (%1) δεν υπάρχει στον διακομιστή, ενώ υπάρχουν οι υπόλοιπες βάσεις "
                    "της εγκατάστασης. Το πρόγραμμα δεν δημιουργεί στη θέση της νέα, κενή βάση. Επαναφέρετε τη βάση "
                    "από το αντίγραφο ασφαλείας του διακομιστή και ξεκινήστε ξανά το πρόγραμμα.")
                      .arg(connection(DatabaseId::Customer).location()) +
                  QStringLiteral("\n\r") + u("Η εφαρμογή θα τερματιστεί."));
        return false;
    } else {
        // The customer database is missing while other files are there: say which file, and that
        // the program does not make a new, empty one in its place.
        Front::instance().showMessage(
            DatabaseErrorCaption(),
            u("Δεν στάθηκε δυνατόν να βρεθεί η βάση δεδομένων των πελατών (%1). Αντιγράψτε το αρχείο της στη θέση "
              "αυτή (για παράδειγμα από αντίγραφο ασφαλείας) και ξεκινήστε ξανά το πρόγραμμα.")
                    .arg(QDir::toNativeSeparators(dir.filePath(DatabaseFileOf(DatabaseId::Customer).fileName))) +
                QStringLiteral("\n\r") + u("Η εφαρμογή θα τερματιστεί."),
            MessageIcon::Error);
        return false;
    }
    // At first start a missing key file is created here, before the databases are created;
    // otherwise a missing key is decided once the customer file is open.
    if (!loadInstallationKey(firstStart))
        return false;
    if (firstStart)
        for (const DatabaseFile &f : DatabaseFiles())
            createDatabase(f.id);

    // 2-5. Connect, upgrade, compact after an upgrade, open the customer tables.
    Connection &customers = connection(DatabaseId::Customer);
    // Customers is the only database offered a repair when it is found damaged.
    if (!openChecked(customers, QStringLiteral("Customers"), true))
        return false;
    // Called again now that the file is open: a key that is still missing is created only if no
    // value needs the old one. The key is then compared with the database.
    if (!loadInstallationKey(false) || !checkInstallationKey())
        return false;
    // The connection is closed and opened again after the upgrade, and again after the maintenance
    // commands, before the other databases are opened.
    m_upgraded = UpgradeCustomerDatabase(customers, m_cipher, m_defaults);
    customers.close();
    customers.open();
    makeModels(DatabaseId::Customer);
    if (m_upgraded) {
        // Compact and repair run only when the upgrade changed something.
        RunCompactCommand(*this, MaintenanceMode::StartUp);
        RunRepairCommand(*this, MaintenanceMode::StartUp);
    }
    customers.close();
    customers.open();

    // 6-8. The other four files; a missing one is created empty with its table.
    for (DatabaseId id : {DatabaseId::Modems, DatabaseId::Stations, DatabaseId::Users, DatabaseId::Events}) {
        Connection &c = connection(id);
        if (!exists(id))
            createDatabase(id);
        if (!openChecked(c, TablesOf(id).first().name, false))
            return false;
        // The event table is emptied on every start, not only at a clean exit.
        if (id == DatabaseId::Events)
            emptyEventTable();  // also after a run that ended without its clean exit
        if (id == DatabaseId::Users) {
            UpgradeUsersDatabase(c);
            c.close();
            c.open();
            // The administrator check follows the Users upgrade; at first start it reuses the
            // account already asked for.
            if (!ensureAdministrator(options, firstAdmin))
                return false;
        }
        makeModels(id);
    }
    // The page models open only after every database is open; holds follow, and the saved customer
    // comes last.
    ReopenDetailTables(true);
    if (!openHolds(options.holdCurrentCustomer))
        return false;

    // 9. Restore the customer that was current when the program last ended.
    const int position = m_settings.intValue(QString::fromLatin1(ini::kDatabasesSection),
                                             QString::fromLatin1(ini::kCustomerCurrentRecord), -1);
    const int count = customerCount();
    if (count > 0)
        setCurrentCustomerRow(position >= 1 && position <= count ? position - 1 : 0);
    return true;
}

bool DataModule::openBesideOwner()
{
    // Every refusal shows its reason together with the same advice and returns false.
    const auto refuse = [this](const QString &why) {
        showError(why + QLatin1Char('\n') +
                  u("Ανοίξτε πρώτα μία φορά το πρόγραμμα (ή μια εντολή του delvolite-cli) με αυτόν τον φάκελο "
                    "δεδομένων, ώστε να ενημερωθούν οι βάσεις δεδομένων, και δοκιμάστε ξανά."));
        return false;
    };
    const QDir dir(DatabasesDir(m_dataRoot));
    const bool server = m_store.isServer();
    if (server) {
        // On the server the customers' schema is the installation; one that cannot be reached ends here.
        try {
            connection(DatabaseId::Customer).open();
        } catch (const DatabaseError &e) {
            showError(e.message());
            return false;
        }
        // On a server the customers' schema counts as present when it holds the first customer
        // table.
        m_customerName = connection(DatabaseId::Customer).exists(TablesOf(DatabaseId::Customer).first().name)
                             ? DatabaseFileOf(DatabaseId::Customer).name
                             : QString();
        if (m_customerName.isEmpty())
            return refuse(u("Δεν υπάρχουν βάσεις δεδομένων στον %1.").arg(m_store.describe()));
    } else {
        m_customerName = dir.exists(DatabaseFileOf(DatabaseId::Customer).fileName)
                             ? DatabaseFileOf(DatabaseId::Customer).name
                         : dir.exists(LegacyCustomerDatabaseFile().fileName) ? LegacyCustomerDatabaseFile().name
                                                                              : QString();
        if (m_customerName.isEmpty())
            return refuse(u("Δεν υπάρχουν βάσεις δεδομένων στον φάκελο %1.").arg(QDir::toNativeSeparators(dir.path())));
    }
    const QString keyPath = KeyFilePath(m_dataRoot);
    QByteArray key;
    QString error;
    // Unlike loadInstallationKey, this path never creates a key file; a missing one makes it
    // refuse.
    switch (LoadKeyFile(keyPath, &key, &error)) {
    case KeyFileStatus::Loaded:
        m_cipher.setKey(key);
        break;
    case KeyFileStatus::Invalid:
        showError(error);
        return false;
    case KeyFileStatus::Missing:
        return refuse(u("Δεν βρέθηκε το αρχείο κλειδιού %1.").arg(QDir::toNativeSeparators(keyPath)));
    }
    // Every database must exist and match its declaration; one that needs an upgrade is refused
    // here instead of being upgraded.
    for (const DatabaseFile &f : DatabaseFiles()) {
        Connection &c = connection(f.id);
        if (!c.exists(TablesOf(f.id).first().name))
            return refuse(u("Λείπει η βάση δεδομένων %1.").arg(c.location()));
        if (!openChecked(c, TablesOf(f.id).first().name, false))
            return false;
        if (!MissingFromDeclaration(c, f.id).isEmpty())
            return refuse(u("Η βάση δεδομένων %1 χρειάζεται αναβάθμιση.").arg(c.location()));
        if (f.id == DatabaseId::Customer && !checkInstallationKey())
            return false;
        makeModels(f.id);
    }
    ReopenDetailTables(true);
    // false: this mode never takes holds, so takeCurrentHold leaves the current customer's
    // read-only state unchanged.
    if (!openHolds(false))
        return false;
    if (customerCount() > 0)
        setCurrentCustomerRow(0);
    return true;
}

bool DataModule::openHolds(bool holdCurrent)
{
    // Holds exist only on a server; local files rely on the folder lock instead.
    if (!m_store.isServer())
        return true;
    m_holds = std::make_unique<CustomerHolds>(QStringLiteral("Holds#%1").arg(m_instance), m_store,
                                              DatabaseFileOf(DatabaseId::Customer).schema);
    try {
        m_holds->open();
    } catch (const DatabaseError &e) {
        showError(e.message());
        m_holds.reset();
        return false;
    }
    // A hold made by any of this module's own connections counts as this workstation's own.
    m_holds->isOwnSession = [this](int session) {
        for (const auto &c : std::as_const(m_connections))
            if (c->serverSession() == session)
                return true;
        return false;
    };
    // Changes reported by the holds flow into followOtherWorkstations.
    connect(m_holds.get(), &CustomerHolds::customersChanged, this, &DataModule::followOtherWorkstations);
    m_holdCurrent = holdCurrent;
    return true;
}

void DataModule::takeCurrentHold()
{
    // Without holds, or when holding is turned off, nothing changes, including the read-only
    // state.
    if (!m_holds || !m_holdCurrent)
        return;
    const bool wasReadOnly = currentReadOnly();
    try {
        // take returns the owner when another workstation holds the customer and empty when this
        // one now holds it.
        m_heldElsewhere = m_holds->take(m_currentId);
        setReadOnly(m_heldElsewhere ? HeldElsewhereText(*m_heldElsewhere) + u(": ανοίγει μόνο για ανάγνωση.")
                                    : QString());
    } catch (const DatabaseError &e) {
        // Without the hold nothing may be changed: another workstation could be changing it.
        m_heldElsewhere.reset();
        setReadOnly(e.message());
    }
    // The retry timer runs exactly while the customer stays read only.
    if (currentReadOnly())
        m_retryHold.start();
    else
        m_retryHold.stop();
    // holdChanged is emitted only when the read-only state actually flips.
    if (wasReadOnly != currentReadOnly()) {
        // Taken over from another workstation: what it saved is shown before anything is changed.
        if (wasReadOnly && !currentReadOnly())
            for (const Table *t : PageTables())
                if (SchemaTableModel *model = table(t->name))
                    model->setCustomer(m_currentId);
        Q_EMIT holdChanged();
    }
}

void DataModule::readCustomersAgain()
{
    // The whole list is read again, so no customer stays stale.
    m_staleCustomers.clear();
    // Only a list that is already open is reopened; a closed one is left closed.
    if (SchemaTableModel *customers = table(QStringLiteral("Customers")); customers && customers->isOpen())
        customers->open();
}

void DataModule::setReadOnly(const QString &reason)
{
    m_readOnlyReason = reason;
    // Only models of the customer database become read only; the other databases stay writable.
    for (SchemaTableModel *model : std::as_const(m_models))
        if (model->schemaTable().database == DatabaseId::Customer)
            model->setReadOnly(reason);
}

// Without holds, such as on local files, an empty result means nobody else holds the customer.
std::optional<HoldOwner> DataModule::holdCustomer(int customerId)
{
    if (!m_holds)
        return std::nullopt;
    return m_holds->take(customerId);
}

std::optional<HoldOwner> DataModule::customerHeldElsewhere(int customerId)
{
    if (!m_holds)
        return std::nullopt;
    return m_holds->heldElsewhere(customerId);
}

// The user name is passed to the holds; a failure is only shown.
void DataModule::setHolderUser(const QString &userName)
{
    if (!m_holds)
        return;
    try {
        m_holds->setHolder(userName);
    } catch (const DatabaseError &e) {
        showError(e.message());
    }
}

void DataModule::followOtherWorkstations(const QSet<int> &customerIds)
{
    // Changes are queued first, so a call made while the transaction is still open, or before
    // creation, is not lost.
    m_changedElsewhere += customerIds;
    if (m_changedElsewhere.isEmpty() || !m_created)
        return;
    // Our own unsaved changes are not read over: the others' follow when ours are saved or dropped.
    if (connection(DatabaseId::Customer).inTransaction()) {
        m_retryFollow.start();
        return;
    }
    // Takes the queue and empties it in one step, so changes that arrive during the work below are
    // queued for the next round.
    const QSet<int> changed = std::exchange(m_changedElsewhere, {});
    try {
        // The list is read again when it gained or lost customers (the rows move) or the current
        // customer changed; another customer's fields are read when that customer is opened.
        const int count = customerCount();
        // m_knownCount is updated at the same moment. Known 10 and now 11 means rows moved.
        const bool listMoved = count != std::exchange(m_knownCount, count);
        if (listMoved || changed.contains(m_currentId))
            readCustomersAgain();
        else
            m_staleCustomers += changed;
        // The row is saved before setCurrentCustomerId can change it.
        const int row = m_currentRow;
        if (m_currentId >= 0 && changed.contains(m_currentId)) {
            // The current customer again (or, deleted there, the one now at its place).
            if (!setCurrentCustomerId(m_currentId))
                setCurrentCustomerRow(qMin(row, customerCount() - 1));
        } else if (m_currentId >= 0 && listMoved) {
            // Customers added or deleted before this one move it in the key order.
            QSqlQuery q = connection(DatabaseId::Customer)
                              .exec(QStringLiteral("SELECT count(*) FROM \"Customers\" WHERE \"CUST_ID\" < ?"), {m_currentId});
            if (q.next())
                m_currentRow = q.value(0).toInt();
        } else if (customerCount() > 0) {
            setCurrentCustomerRow(0);
        }
    } catch (const DatabaseError &e) {
        showError(e.message());
    }
    // The signal carries the processed set even when reading failed.
    Q_EMIT customersChangedElsewhere(changed);
}

bool DataModule::loadInstallationKey(bool firstStart)
{
    // A key already loaded is kept, so the second call in openDatabases does nothing after a
    // successful load.
    if (m_cipher.hasKey())
        return true;
    const QString path = KeyFilePath(m_dataRoot);
    QByteArray key;
    QString error;
    switch (LoadKeyFile(path, &key, &error)) {
    case KeyFileStatus::Loaded:
        m_cipher.setKey(key);
        warnIfKeyFileShared(path);
        return true;
    case KeyFileStatus::Invalid:
        showError(error);
        return false;
    case KeyFileStatus::Missing:
        break;
    }
    if (!firstStart) {
        // Only a file without enciphered values may get a new key; otherwise they would be lost.
        Connection &customers = connection(DatabaseId::Customer);
        // With the file still closed, whether old values need the key cannot be checked yet, so
        // true is returned without a key.
        if (!customers.isOpen())
            return true;  // checked again once the file is open
        if (NeedsExistingKey(customers)) {
            showError(u("Δεν βρέθηκε το αρχείο κλειδιού %1. Οι κωδικοί της βάσης δεδομένων είναι "
                        "κρυπτογραφημένοι με το κλειδί της εγκατάστασης και δεν μπορούν να διαβαστούν χωρίς αυτό.")
                          .arg(QDir::toNativeSeparators(path)) +
                      QLatin1Char(' ') + KeyImportHint() + u("\nΗ εφαρμογή θα τερματιστεί."));
            return false;
        }
    }
    // A new key is created at first start or for a file with no enciphered values.
    if (!CreateKeyFile(path, &key, &error)) {
        showError(error);
        return false;
    }
    m_cipher.setKey(key);
    return true;
}

void DataModule::emptyEventTable()
{
    Connection &events = connection(DatabaseId::Events);
    // Deleting the rows and resetting the key counter commit together.
    WriteScope scope(events);
    events.exec(QStringLiteral("DELETE FROM \"Event\""));
    events.resetKeyCounter(TableNamed(QStringLiteral("Event")));
    scope.commit();
}

bool DataModule::openChecked(Connection &c, const QString &table, bool repairable)
{
    try {
        c.open(false, table);
        return true;
    } catch (const DatabaseError &e) {
        // The server's data is mended from the server's own backup, never by the program.
        if (e.problem() != DatabaseProblem::Damaged || !repairable || c.onServer())
            throw;
        const Answer answer = Front::instance().ask(
            DatabaseErrorCaption(),
            e.message() + QLatin1Char('\n') +
                u("Να γίνει τώρα η επισκευή της, η ίδια με την «Επισκευή» του μενού «Βάση Δεδομένων»; Το "
                  "κατεστραμμένο αρχείο θα κρατηθεί δίπλα στο επισκευασμένο."),
            Buttons::YesNo, MessageIcon::Error);
        if (answer != Answer::Yes) {
            showError(e.message() + QLatin1Char('\n') + u("Η εφαρμογή θα τερματιστεί."));
            return false;
        }
    }
    InstanceLock jobsOff;
    // The repair runs only after HoldJobsOff succeeds with this lock.
    if (!HoldJobsOff(m_dataRoot, jobsOff))
        return false;
    const QString error = RepairDatabaseFile(c);
    // The connection is closed after the repair whatever its outcome, and on success it is opened
    // again to be checked like any other.
    c.close();
    if (!error.isEmpty()) {
        showError(u("Παρουσιάστηκε σφάλμα κατά την επισκευή της βάσης δεδομένων.") + QLatin1Char('\n') +
                  u("Η εφαρμογή θα τερματιστεί."));
        return false;
    }
    c.open(false, table);  // the mended file is checked like any other
    return true;
}

bool DataModule::checkInstallationKey()
{
    // Only Mismatch stops start-up; every other result of the check passes.
    if (CheckInstallationKey(connection(DatabaseId::Customer), m_cipher) != KeyCheck::Mismatch)
        return true;
    showError(u("Το αρχείο κλειδιού %1 δεν έχει το κλειδί της βάσης δεδομένων %2: οι κωδικοί της "
                "κρυπτογραφήθηκαν με το κλειδί άλλης εγκατάστασης και με αυτό δεν διαβάζονται.")
                  .arg(QDir::toNativeSeparators(KeyFilePath(m_dataRoot)),
                       QDir::toNativeSeparators(connection(DatabaseId::Customer).location())) +
              QLatin1Char(' ') + KeyImportHint() + u("\nΗ εφαρμογή θα τερματιστεί."));
    return false;
}

void DataModule::warnIfKeyFileShared(const QString &path)
{
    // Only read bits for group and others count; the owner's bits are not looked at.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!(QFile::permissions(path) & others))
        return;
    Front::instance().showMessage(
        u("Προειδοποίηση"),
        u("Το αρχείο κλειδιού %1 μπορούν να το διαβάσουν και άλλοι χρήστες αυτού του υπολογιστή, και με αυτό "
          "τους κωδικούς της βάσης δεδομένων. Αφήστε το να το διαβάζει μόνο ο κάτοχός του (για παράδειγμα "
          "chmod 600).")
            .arg(QDir::toNativeSeparators(path)),
        MessageIcon::Warning);
}

void DataModule::createDatabase(DatabaseId id)
{
    const QString name = QStringLiteral("create#%1").arg(m_instance);
    // Creation uses a connection of its own with a separate name; locally it opens the same file
    // path as the module's connection.
    Connection c = m_store.isServer() ? Connection(name, m_store, DatabaseFileOf(id).schema)
                                      : Connection(name, connection(id).filePath());
    c.open(true);
    WriteScope scope(c);
    for (const Table &t : AllTables()) {
        if (t.database != id)
            continue;
        c.exec(CreateTableSql(t, -1, c.dialect()));
        // The index statement runs only when the table declares one.
        if (const QString index = CreateIndexSql(t); !index.isEmpty())
            c.exec(index);
    }
    scope.commit();
    c.close();
}

bool DataModule::ensureAdministrator(const DataModuleOptions &options, std::optional<AdministratorAccount> account)
{
    Connection &users = connection(DatabaseId::Users);
    QSqlQuery q = users.exec(QStringLiteral("SELECT count(*) FROM \"Access\""));
    // Any row in Access means an account already exists, and nothing is asked or added.
    if (q.next() && q.value(0).toInt() > 0)
        return true;
    if (!account)
        account = options.askAdministrator ? options.askAdministrator() : std::nullopt;
    if (!account)
        return false;
    // No account opens without a name and a password.
    if (account->userName.trimmed().isEmpty() || account->password.isEmpty()) {
        showError(IncompleteUserText(account->userName.trimmed().isEmpty(), account->userName));
        return false;
    }
    Row admin{{QStringLiteral("ACCESS_ID"), 1},
              {QStringLiteral("USERNAME"), account->userName},
              {QStringLiteral("PASSWORD"), account->password}};
    // Every Logical column of Access is set to true for this first account.
    for (const Column &c : TableNamed(QStringLiteral("Access")).columns)
        if (c.type == ColumnType::Logical)
            admin.insert(c.name, true);
    WriteScope scope(users);
    // ACCESS_ID 1 whatever the counter says: the administrator is the row with key 1.
    users.resetKeyCounter(TableNamed(QStringLiteral("Access")));
    InsertRows(users, TableNamed(QStringLiteral("Access")), -1, {admin}, m_cipher);
    scope.commit();
    return true;
}

void DataModule::makeModels(DatabaseId id)
{
    for (const Table &t : AllTables()) {
        // Per-customer tables without a page get no model, and a table that already has one keeps
        // it.
        if (t.database != id || (t.perCustomer && !t.hasPage) || m_models.contains(t.name))
            continue;
        m_models.insert(t.name, new SchemaTableModel(t, connection(id), m_cipher, this));
    }
}

SchemaTableModel *DataModule::table(const QString &name) const
{
    // The search is linear and ignores case, so callers may spell table names in any case.
    for (auto it = m_models.cbegin(); it != m_models.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

void DataModule::DataModuleDestroy()
{
    if (!m_created)
        return;
    // Beside the owner the settings file and the event list are the owner's.
    if (!m_besideOwner) {
        // The saved position is one-based: row 0 is stored as 1, and no current customer as -1.
        const int position = m_currentRow >= 0 ? m_currentRow + 1 : -1;
        m_settings.setValue(QString::fromLatin1(ini::kDatabasesSection),
                            QString::fromLatin1(ini::kCustomerCurrentRecord), position);
        if (!m_settings.save())
            showError(m_settings.saveError());
        try {
            if (auto *model = table(QStringLiteral("Event")))
                model->closeTable();
            emptyEventTable();
        } catch (const DatabaseError &e) {
            showError(e.message());
        }
    }
    m_retryHold.stop();
    m_retryFollow.stop();
    m_holds.reset();  // lets go of the customer held
    m_heldElsewhere.reset();
    m_readOnlyReason.clear();
    qDeleteAll(m_models);
    m_models.clear();
    // The connections are closed explicitly before the map drops them.
    for (const auto &c : std::as_const(m_connections))
        c->close();
    m_connections.clear();
    m_lock.reset();
    m_created = false;
}

bool DataModule::beginIfNeeded(DatabaseId id)
{
    try {
        return connection(id).beginIfNeeded();
    } catch (const DatabaseError &e) {
        showError(e.message());
        return false;
    }
}

bool DataModule::commit(DatabaseId id)
{
    try {
        connection(id).commit();
        return true;
    } catch (const DatabaseError &e) {
        showError(e.message());
        // A failed commit is rolled back, so the connection does not stay in a half-finished
        // transaction.
        rollback(id);
        return false;
    }
}

void DataModule::rollback(DatabaseId id)
{
    try {
        connection(id).rollback();
    } catch (const DatabaseError &e) {
        showError(e.message());
    }
}

bool DataModule::inTransaction(DatabaseId id)
{
    return connection(id).inTransaction();
}

}  // namespace delvo
