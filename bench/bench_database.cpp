// Database figures with a large customer database: start-up (open and upgrade check), making
// another customer current with every per-customer table following, and CreateCustomerDefaults
// against the floor of inserting the same rows through prepared statements in one transaction.
//
//   bench_database [--quick] [customers=10000] [switches=200] [newCustomers=20]
//
// --quick (the test command): 50 customers, 5 switches, 2 new customers; no figure means anything.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include "core/database/data_module.h"
#include "core/database/defaults.h"
#include "core/database/schema.h"
#include "core/database/table_io.h"
#include "core/database/table_model.h"

using namespace delvo;

namespace {

QTextStream out(stdout);

// Every start in this file uses the same data root, and the data module gets this fixed
// administrator account whenever it asks for one.
DataModuleOptions options(const QString &root)
{
    DataModuleOptions o;
    o.dataRoot = root;
    o.askAdministrator = [] { return std::optional<AdministratorAccount>({QStringLiteral("admin"), QStringLiteral("bench")}); };
    return o;
}

// Fills the customer database with `customers` customers: the first gets its defaults through
// CreateCustomerDefaults, the others are copies of its rows made in SQL.
void generate(const QString &root, int customers)
{
    // The copies below read the default rows of customer 1, so the first customer inserted into
    // the fresh database must receive CUST_ID 1.
    DataModule m;
    if (!m.DataModuleCreate(options(root)))
        qFatal("cannot create the databases");
    Connection &c = m.connection(DatabaseId::Customer);
    c.exec(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES ('Customer 1')"));
    m.CreateCustomerDefaults(1);
    // The generated customers and all their copied rows go into one transaction, committed after
    // the last table.
    c.beginIfNeeded();
    // The anchor row is 2 and each step adds one up to the bound, so with 5 customers the ids 2,
    // 3, 4 and 5 are inserted beside customer 1.
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO \"Customers\" (\"CUST_ID\", \"LASTNAME\", \"TOWN\") "
                          "SELECT i, 'Customer ' || i, 'Town ' || (i % 97) FROM n"),
           {customers});
    // The page tables are copied by joining each customer above 1 with every row of customer 1.
    // With 10,000 customers and 25 template rows in a table, that table gains 9,999 × 25 = 249,975
    // rows.
    for (const Table *t : PageTables()) {
        QStringList columns, copied;
        // The first two column names are skipped: CUSTOMER_ID is given from the joined customer,
        // and the other is left to the database.
        for (const QString &col : t->columnNames().mid(2)) {
            columns << QuoteName(col);
            copied << QStringLiteral("r.") + QuoteName(col);
        }
        // The order keeps each customer's rows together and in the template's key order.
        c.exec(QStringLiteral("INSERT INTO %1 (\"CUSTOMER_ID\",%2) SELECT k.\"CUST_ID\",%3 FROM \"Customers\" k "
                              "JOIN %1 r ON r.\"CUSTOMER_ID\" = 1 WHERE k.\"CUST_ID\" > 1 ORDER BY k.\"CUST_ID\", r.%4")
                   .arg(QuoteName(t->name), columns.join(QLatin1Char(',')), copied.join(QLatin1Char(',')),
                        QuoteName(t->keyColumn())));
    }
    c.commit();
    m.DataModuleDestroy();
}

// The list arrives as a copy, so sorting it leaves the caller's figures untouched. An even count
// yields the upper middle value (of 4 it is the third smallest), and an empty list yields 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The floor: the same rows through one prepared statement per table in one transaction, with
// the stored values (enciphered secrets included) computed beforehand.
double preparedFloor(Connection &c, const SecretCipher &cipher, int customerId)
{
    struct Prepared {
        QString sql;
        QList<QVariantList> rows;
    };
    QList<Prepared> plan;
    // The statements and their stored values, enciphered ones included, are built before the clock
    // starts, so only the writing is timed.
    for (const DefaultsStep &step : CustomerDefaultSteps(DefaultValues()))
        for (const auto &[name, rows] : step.tables) {
            const Table &t = TableNamed(name);
            // The column list is taken from the table's first row and used for every row of that
            // table.
            const QStringList columns = rows.first().keys();
            QStringList quoted{QStringLiteral("\"CUSTOMER_ID\"")}, marks{QStringLiteral("?")};
            for (const QString &col : columns) {
                quoted << QuoteName(col);
                marks << QStringLiteral("?");
            }
            Prepared p{QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(QuoteName(t.name), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       {}};
            for (const Row &r : rows) {
                QVariantList values{customerId};
                for (const QString &col : columns)
                    values << StoredValue(t, *t.column(col), r.value(col), cipher);
                p.rows << values;
            }
            plan << p;
        }
    QElapsedTimer timer;
    timer.start();
    c.beginIfNeeded();
    for (const Prepared &p : plan) {
        // Each table is prepared once and rebound for every row, and all tables run inside one
        // transaction.
        QSqlQuery q = c.prepare(p.sql);
        for (const QVariantList &values : p.rows) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            Connection::run(q);
        }
    }
    c.commit();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool quick = args.removeAll(QStringLiteral("--quick")) > 0;
    const int customers = args.size() > 1 ? args.at(1).toInt() : quick ? 50 : 10000;
    const int switches = args.size() > 2 ? args.at(2).toInt() : quick ? 5 : 200;
    const int added = args.size() > 3 ? args.at(3).toInt() : quick ? 2 : 20;
    QTemporaryDir dir;
    QElapsedTimer timer;

    timer.start();
    generate(dir.path(), customers);
    out << "generated " << customers << " customers in " << timer.elapsed() << " ms\n";

    QList<double> starts;
    // The database is opened and closed three times, and the median of the three starts is
    // reported.
    for (int i = 0; i < 3; ++i) {
        DataModule m;
        timer.start();
        if (!m.DataModuleCreate(options(dir.path())))
            qFatal("start failed");
        starts << timer.nsecsElapsed() / 1e6;
        m.DataModuleDestroy();
    }
    out << "start-up (open, upgrade check, open every table, restore customer): median " << median(starts)
        << " ms of 3\n";

    DataModule m;
    m.DataModuleCreate(options(dir.path()));
    QList<double> moves;
    // The fixed seed makes every run visit the same customers.
    QRandomGenerator random(7);
    for (int i = 0; i < switches; ++i) {
        // This is a row index from 0 to customers − 1, not a CUST_ID.
        const int row = int(random.bounded(customers));
        timer.start();
        m.setCurrentCustomerRow(row);
        int rows = 0;
        // The timing includes reading every page table's row count. The run stops if the tables
        // together hold fewer than 400 rows.
        for (const Table *t : PageTables())
            rows += m.table(t->name)->rowCount();
        moves << timer.nsecsElapsed() / 1e6;
        if (rows < 400)
            qFatal("the detail tables did not follow (%d rows)", rows);
    }
    out << "make another customer current, 20 tables following: median " << median(moves) << " ms of " << switches
        << "\n";

    Connection &c = m.connection(DatabaseId::Customer);
    QList<double> defaults, writes, floors;
    for (int i = 0; i < added; ++i) {
        c.exec(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES ('New')"));
        // The new customer's id is taken as the largest CUST_ID once its row has been inserted.
        QSqlQuery q = c.exec(QStringLiteral("SELECT max(\"CUST_ID\") FROM \"Customers\""));
        q.next();
        const int id = q.value(0).toInt();
        timer.start();
        // writes records the writing alone. defaults adds the ReopenDetailTables time to the same
        // figure, so d is always at least w.
        WriteCustomerDefaults(c, m.cipher(), m.defaultValues(), id);
        writes << timer.nsecsElapsed() / 1e6;
        timer.start();
        m.ReopenDetailTables(false);
        defaults << writes.last() + timer.nsecsElapsed() / 1e6;
        // The floor writes to a second new customer, which is expected to receive the id that
        // follows.
        c.exec(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES ('Floor')"));
        floors << preparedFloor(c, m.cipher(), id + 1);
    }
    QList<double> builds;
    for (int i = 0; i < added; ++i) {
        timer.start();
        // Only building the default rows is timed here, so it can be reported as a share of the
        // writing.
        const QList<DefaultsStep> steps = CustomerDefaultSteps(m.defaultValues());
        builds << timer.nsecsElapsed() / 1e6;
    }
    int rowCount = 0;
    // The row count comes from the same default values the floor inserts.
    for (const DefaultsStep &step : CustomerDefaultSteps(DefaultValues()))
        for (const auto &table : step.tables)
            rowCount += int(table.second.size());
    // The ratio compares the writing with the prepared floor, not the figure that includes
    // reopening.
    const double w = median(writes), d = median(defaults), f = median(floors);
    out << "CreateCustomerDefaults (" << rowCount << " rows): median " << d << " ms with ReopenDetailTables, " << w
        << " ms writing; prepared statements in one transaction: " << f << " ms; ratio " << w / f
        << " (goal <= 1.5); of the writing, building the default rows takes " << median(builds) << " ms\n";
    m.DataModuleDestroy();
    return 0;
}
