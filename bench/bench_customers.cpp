// Start-up and search with a large customer database: the time of the data module's start (the
// start up to the login window) with 10,000 customers, the login check, the main window from its
// creation to shown (login to main window), and one keystroke of the find dialog with 100,000
// customers: the search of the text anywhere in the last name for the first 200 rows the list
// shows, the next 200 when it is scrolled to its end, and for comparison reading every match. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Each size runs on both stores: the embedded files, then a PostgreSQL server the benchmark starts
// itself (the tests' server: Debian's binaries, a scratch cluster, a local socket), its
// maintenance done after the fill as a running server does it by itself; each line names its
// store.
//
//   bench_customers [--quick] [customers for the start] [customers for the search]
//
// --quick (the test command): 50 and 200 customers; no figure means anything.
//
// The customers carry their contact data; the default programming is written for the first
// customer only (the start and the search read Customers and the current customer's tables).

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/database/connection.h"
#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/database/user_records.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"
#include "support/pg_server.h"

using namespace delvo;

namespace {

DataModuleOptions optionsFor(const QString &root, const std::optional<StoreSettings> &store)
{
    DataModuleOptions options;
    options.dataRoot = root;
    options.store = store;
    options.askAdministrator = [] {
        return std::optional<AdministratorAccount>(AdministratorAccount{QStringLiteral("Admin"), QStringLiteral("pw")});
    };
    return options;
}

void fill(DataModule &data, int customers)
{
    CustomerRecords records(data);
    records.add();
    Connection &c = data.connection(DatabaseId::Customer);
    WriteScope scope(c);
    QSqlQuery insert = c.prepare(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\", \"FIRSTNAME\", \"TOWN\") "
                                                "VALUES (?, ?, ?)"));
    const QStringList names = {QString::fromUtf8("Παπαδόπουλος"), QString::fromUtf8("Αλεξίου"),
                               QString::fromUtf8("Νικολάου"), QStringLiteral("Smith")};
    for (int i = 1; i < customers; ++i) {
        insert.bindValue(0, QString(names[i % names.size()] + QString::number(i)));
        insert.bindValue(1, QString(QString::fromUtf8("Όνομα") + QString::number(i)));
        insert.bindValue(2, QString::fromUtf8("Αθήνα"));
        Connection::run(insert);
    }
    scope.commit();
}

// A server's own maintenance (autovacuum) follows a bulk write within a minute: the trigram
// indexes' pending entries merged, the planner's statistics taken. Done here at once, so that it
// neither runs during the measurement nor leaves the planner guessing.
void settle(DataModule &data)
{
    Connection &c = data.connection(DatabaseId::Customer);
    for (const char *table : {"Customers", "CustomersFind"})
        c.exec(QStringLiteral("VACUUM ANALYZE \"%1\"").arg(QLatin1String(table)));
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool quick = args.removeAll(QStringLiteral("--quick")) > 0;
    const int startCustomers = args.size() > 1 ? args[1].toInt() : quick ? 50 : 10000;
    const int searchCustomers = args.size() > 2 ? args[2].toInt() : quick ? 200 : 100000;
    QTextStream out(stdout);

    for (const int customers : {startCustomers, searchCustomers})
    for (const bool server : {false, true}) {
        QTemporaryDir root;
        std::optional<StoreSettings> store;
        if (server)
            store = test::TestServerStore(test::TestPgServer::instance().createDatabase());
        {
            DataModule data;
            if (!data.DataModuleCreate(optionsFor(root.path(), store)))
                return 1;
            fill(data, customers);
            if (server)
                settle(data);
            data.DataModuleDestroy();
        }
        DataModule data;
        QElapsedTimer timer;
        timer.start();
        if (!data.DataModuleCreate(optionsFor(root.path(), store)))
            return 1;
        const qint64 startMs = timer.elapsed();
        timer.restart();
        const std::optional<LoginUser> user = CheckLogin(data, QStringLiteral("admin"), QStringLiteral("pw"));
        const bool loggedIn = user.has_value();
        const qint64 loginMs = timer.elapsed();
        Session session(data);
        if (user)
            session.setCurrentUser(user->access, user->administrator);
        qint64 mainWindowMs = 0;
        {
            timer.restart();
            TFMain main(&session, data.dataRoot());
            main.show();
            QApplication::processEvents();
            mainWindowMs = timer.elapsed();
        }
        CustomerRecords &records = session.customers();
        // A person typing a name: the first letters match a quarter of the customers (or half: "ο"
        // is inside three of the four names), the later ones a handful; the text may stand
        // anywhere in the name, accents and case are typed freely; "zz" and "ξζ" match nobody.
        const QStringList keystrokes = {QString::fromUtf8("π"),       QString::fromUtf8("πα"),
                                        QString::fromUtf8("παπ"),     QString::fromUtf8("ΠΑΠΆΔΟΠΟΥΛΟΣ1"),
                                        QString::fromUtf8("παπαδοπουλος12"), QString::fromUtf8("παπαδοπουλος123"),
                                        QString::fromUtf8("ο"),       QString::fromUtf8("δοπ"),
                                        QString::fromUtf8("ουλος4"),  QString::fromUtf8("ξίου99"),
                                        QStringLiteral("s"),          QStringLiteral("zz"),
                                        QString::fromUtf8("ξζ"),      QString::fromUtf8("ξζκ")};
        // What the list reads: a page of 200 rows for the first screen, the next page when it is
        // scrolled to its end (continuing after the last customer shown), and for comparison every
        // match read page by page.
        constexpr int kScreenRows = 200;
        QStringList each;
        qint64 worstUs = 0;
        qint64 totalUs = 0;
        qint64 worstNextUs = 0;
        qint64 totalNextUs = 0;
        int scrolled = 0;  // texts with a second page
        int found = 0;
        const QString column = QStringLiteral("LASTNAME");
        // The dialog lists everyone as it opens (on the server this opens the reading connection).
        QElapsedTimer opening;
        opening.start();
        records.search(column, QString(), 0, kScreenRows);
        const qint64 openingUs = opening.nsecsElapsed() / 1000;
        // The keystrokes as a person types them: the first screen, and the next page as the list
        // is scrolled.
        for (const QString &text : keystrokes) {
            QElapsedTimer one;
            one.start();
            const QList<CustomerRecords::Match> page = records.search(column, text, 0, kScreenRows);
            const qint64 us = one.nsecsElapsed() / 1000;
            qint64 nextUs = 0;
            if (page.size() == kScreenRows) {
                one.restart();
                records.search(column, text, page.last().id, kScreenRows);
                nextUs = one.nsecsElapsed() / 1000;
                ++scrolled;
            }
            worstUs = qMax(worstUs, us);
            worstNextUs = qMax(worstNextUs, nextUs);
            totalUs += us;
            totalNextUs += nextUs;
            each << QStringLiteral("\"%1\" first screen in %2 ms, next page in %3 ms").arg(text).arg(us / 1000.0).arg(nextUs / 1000.0);
        }
        // For comparison, after the keystrokes (so that it disturbs none of them): every match of
        // each text read on page by page to the end.
        for (int i = 0; i < keystrokes.size(); ++i) {
            QElapsedTimer all;
            all.start();
            found = 0;
            int after = 0;
            for (;;) {
                const QList<CustomerRecords::Match> page = records.search(column, keystrokes[i], after, kScreenRows);
                found += int(page.size());
                if (page.size() < kScreenRows)
                    break;
                after = page.last().id;
            }
            each[i] += QStringLiteral(" (%1 found, all in %2 ms)").arg(found).arg(all.nsecsElapsed() / 1000 / 1000.0);
        }
        out << customers << " customers, " << (server ? "PostgreSQL server" : "embedded SQLite") << ": data module start " << startMs << " ms; login check " << loginMs
            << " ms (" << (loggedIn ? "ok" : "FAILED") << "); main window shown " << mainWindowMs
            << " ms; find dialog's opening list " << openingUs / 1000.0 << " ms, keystroke mean "
            << totalUs / keystrokes.size() / 1000.0 << " ms, worst " << worstUs / 1000.0 << " ms; scroll to the "
            << "second page (" << scrolled << " texts) mean " << totalNextUs / qMax(1, scrolled) / 1000.0 << " ms, worst "
            << worstNextUs / 1000.0 << " ms (last search found " << found << ")\n  keystrokes: " << each.join(QStringLiteral("; ")) << "\n";
        out.flush();
        data.DataModuleDestroy();
        if (!loggedIn)
            return 1;  // the figures after a failed login measure nothing
    }
    return 0;
}
