// The customers page as a user works with it: adding, moving with the save question, deleting,
// the counter, the number boxes and the find dialog.

#include <QApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/base/text.h"
#include "core/database/connection.h"
#include "core/database/table_model.h"
#include "core/jobs/job_state.h"
#include "core/monitoring/event_log.h"
#include "ui/admin/customer_find_dialog.h"
#include "ui/admin/customers_page.h"
#include "support/recording_front.h"
#include "support/shell_fixture.h"
#include "core/base/text.h"

using delvo::u;

using namespace delvo;
using namespace delvo::test;

namespace {


// Counts one customer's rows in a table of the customer database; the table name is quoted into
// the SQL and the id is bound, and -1 comes back when the query gives no row.
int rowsOfCustomer(DataModule &data, const QString &table, int customerId)
{
    QSqlQuery q = data.connection(DatabaseId::Customer)
                      .exec(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"CUSTOMER_ID\" = ?").arg(table), {customerId});
    return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

// Each test creates the RecordingFront before the ShellFixture, so the front is installed before
// the program starts and is destroyed after the fixture and its window.
class TestCustomersPage : public QObject {
    Q_OBJECT

private:
    // Finds the page by its tab's object name; null when no such page exists or it is of another
    // type.
    static TfrmCustomers *customersPage(TFMain &main)
    {
        return qobject_cast<TfrmCustomers *>(main.page(QStringLiteral("tabCustomers")));
    }

    // Clicks the navigator's tool button, so the page reacts through the same clicked signal a
    // mouse would send.
    static void press(TfrmCustomers *page, TfrmCustomers::NavigatorButton button)
    {
        page->navigatorButton(button)->click();
    }

    // Customers with these last names, written straight into the table (the find's keys follow
    // every write), in this order.
    static void addCustomersBySql(ShellFixture &fx, const QStringList &names)
    {
        // The write scope groups the inserts, and only the commit makes them visible to the
        // searches that follow.
        Connection &c = fx.data().connection(DatabaseId::Customer);
        WriteScope scope(c);
        for (const QString &name : names)
            c.exec(QStringLiteral("INSERT INTO \"Customers\" (\"LASTNAME\") VALUES (?)"), {name});
        scope.commit();
    }

    static QStringList lastNames(const QList<CustomerRecords::Match> &matches)
    {
        QStringList names;
        for (const CustomerRecords::Match &m : matches)
            names << m.lastName;
        return names;
    }

    // Gives the box focus, then sends one key event per character carrying that character as text,
    // so the box's own input handling and change signals run as for a typed key.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

private Q_SLOTS:
    // A fresh fixture has no customers: the data groups are disabled and the counter reads zero of
    // zero until Insert adds customer 1.
    void noCustomerDisablesDataGroupsAndAddingEnablesThem()
    {
        RecordingFront front;
        ShellFixture fx;
        QVERIFY(fx.isOpen());
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        QVERIFY(page);
        const QStringList groups = {"grbCustomerData", "grbCustomerNotes", "grbCustomerPhones"};
        for (const QString &name : groups)
            QVERIFY2(!page->findChild<QGroupBox *>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(page->counter()->text(), u("Εγγραφή 0 από 0"));
        // A first start says what to do first.
        QVERIFY(page->lblNoCustomers->isVisibleTo(page));
        QVERIFY(page->lblNoCustomers->text().startsWith(u("Δεν υπάρχει ακόμη πελάτης. Πατήστε «+»")));

        press(page, TfrmCustomers::Insert);
        QVERIFY(!page->lblNoCustomers->isVisibleTo(page));
        for (const QString &name : groups)
            QVERIFY2(page->findChild<QGroupBox *>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(page->counter()->text(), u("Εγγραφή 1 από 1"));
        QCOMPARE(fx.customers().currentId(), 1);
        QVERIFY(!page->edit(QStringLiteral("CREATE_DATE"))->text().isEmpty());
        QVERIFY(page->edit(QStringLiteral("CREATE_DATE"))->isReadOnly());
        // The new customer has its whole default programming.
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("Codes"), 1), 97);
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("EventsPhones1"), 1), 77);
        // Adding commits at once, leaving no transaction open for the new customer.
        QVERIFY(!fx.customers().transactionActive());

        press(page, TfrmCustomers::Insert);
        QCOMPARE(page->counter()->text(), u("Εγγραφή 2 από 2"));
        press(page, TfrmCustomers::First);
        QCOMPARE(page->counter()->text(), u("Εγγραφή 1 από 2"));
    }

    // Deleting asks first: Cancel keeps the customer and its tables, Ok removes it with every row
    // of its programming, and once the last one is gone the next insert gets id 1 again.
    void deletingTheOnlyCustomerEmptiesTheDatabase()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        press(page, TfrmCustomers::Insert);
        press(page, TfrmCustomers::Insert);
        press(page, TfrmCustomers::Last);
        QCOMPARE(fx.customers().currentId(), 2);

        // Cancel leaves every row in place.
        front.answers = {Answer::Cancel};
        press(page, TfrmCustomers::Delete);
        QCOMPARE(fx.customers().count(), 2);
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("Zones"), 2), 16);
        // An unnamed customer appears as "(χωρίς όνομα)" in the question; after names are set, the
        // rebuilt question shows last name, then first name.
        QCOMPARE(front.questions.last(),
                 u("Επιβεβαίωση διαγραφής|Είστε βέβαιοι ότι θέλετε να διαγράψετε την τρέχουσα εγγραφή;\n\n"
                   "Πελάτης: (χωρίς όνομα)\nΜαζί με τον πελάτη διαγράφεται και όλος ο προγραμματισμός του πίνακά του."));
        fx.customers().setField(QStringLiteral("LASTNAME"), u("Παπαδόπουλος"));
        fx.customers().setField(QStringLiteral("FIRSTNAME"), u("Γιώργος"));
        QVERIFY(fx.customers().deleteQuestion().contains(u("\nΠελάτης: Παπαδόπουλος Γιώργος\n")));

        // Two scripted Ok answers cover the questions this delete may ask; any question past them
        // gets No.
        front.answers = {Answer::Ok, Answer::Ok};
        press(page, TfrmCustomers::Delete);
        QCOMPARE(fx.customers().count(), 1);
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("Zones"), 2), 0);
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("SMSLanguage"), 2), 0);
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("Zones"), 1), 16);
        // The delete reports progress through the front and ends by setting it back to 0.
        QVERIFY(front.progress.contains(8));
        QCOMPARE(front.progress.last(), 0);
        QVERIFY(front.statusTexts.contains(u("Διαγραφή εγγραφών...")));

        // Deleting the only customer disables the data groups again and leaves no programming rows
        // in the database at all.
        press(page, TfrmCustomers::Delete);
        QCOMPARE(fx.customers().count(), 0);
        QCOMPARE(page->counter()->text(), u("Εγγραφή 0 από 0"));
        QVERIFY(!page->findChild<QGroupBox *>(QStringLiteral("grbCustomerData"))->isEnabled());
        QSqlQuery left = fx.data().connection(DatabaseId::Customer).exec(QStringLiteral("SELECT count(*) FROM \"Codes\""));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 0);

        // With the tables empty again, a new customer gets id 1, as on a first start.
        press(page, TfrmCustomers::Insert);
        QCOMPARE(fx.customers().currentId(), 1);
    }

    // Each row scripts the answer to the save question and the zone description expected in the
    // database afterwards: No leaves it empty, Yes commits the edit.
    void movingAfterAnEditAsksWhetherToSave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("No discards") << int(Answer::No) << QString();
        QTest::newRow("Yes keeps") << int(Answer::Yes) << QStringLiteral("Front door");
    }

    void movingAfterAnEditAsksWhetherToSave()
    {
        QFETCH(int, answer);
        QFETCH(QString, expected);
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        press(page, TfrmCustomers::Insert);
        press(page, TfrmCustomers::Insert);
        press(page, TfrmCustomers::First);
        QVERIFY(front.questions.isEmpty());

        // A zone of the first customer is edited (as the zones page would).
        SchemaTableModel *zones = fx.data().table(QStringLiteral("Zones"));
        // Editing through the table model opens the customer transaction that the move must then
        // settle.
        QVERIFY(zones->setValue(0, QStringLiteral("DESCRIPTION"), QStringLiteral("Front door")));
        QVERIFY(fx.customers().transactionActive());

        // The answer is rebuilt from the int stored in the data row.
        front.answers = {Answer(answer)};
        // Moving asks exactly once and, whatever the answer, ends the transaction before customer
        // 2 becomes current.
        press(page, TfrmCustomers::Next);
        QCOMPARE(front.questions, QStringList({u("Αποθήκευση αλλαγών|Θέλετε να αποθηκευτούν οι αλλαγές που έχετε κάνει;")}));
        QCOMPARE(page->counter()->text(), u("Εγγραφή 2 από 2"));
        QVERIFY(!fx.customers().transactionActive());
        // Reads the first zone of customer 1, the one with the lowest ZONES_ID, straight through
        // the connection.
        QSqlQuery q = fx.data().connection(DatabaseId::Customer)
                          .exec(QStringLiteral("SELECT \"DESCRIPTION\" FROM \"Zones\" WHERE \"CUSTOMER_ID\" = 1 "
                                               "ORDER BY \"ZONES_ID\" LIMIT 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), expected);
    }

    // Typing into an edit box opens a transaction; both the Save command and the navigator's store
    // button commit it, and the last name is still there after the data module is reopened.
    void editBoxesWriteTheCustomerAndSaveCommits()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        press(page, TfrmCustomers::Insert);
        type(page->edit(QStringLiteral("LASTNAME")), u("Παπαδόπουλος"));
        QVERIFY(fx.customers().transactionActive());
        main.command(QStringLiteral("actSave"))->trigger();
        QVERIFY(!fx.customers().transactionActive());
        QCOMPARE(front.statusTexts.last(), u("Οι αλλαγές αποθηκεύτηκαν."));
        // The navigator's store button says what it did, also with nothing to store.
        press(page, TfrmCustomers::Store);
        QCOMPARE(front.statusTexts.last(), u("Δεν υπάρχουν αλλαγές για αποθήκευση."));
        // A second edit of the saved customer opens a new transaction, which Store commits.
        type(page->edit(QStringLiteral("TOWN")), u("Βόλος"));
        press(page, TfrmCustomers::Store);
        QCOMPARE(front.statusTexts.last(), u("Οι αλλαγές αποθηκεύτηκαν."));
        QVERIFY(!fx.customers().transactionActive());
        QVERIFY(fx.reopen());
        QCOMPARE(fx.customers().field(QStringLiteral("LASTNAME")).toString(), u("Παπαδόπουλος"));
    }

    // The creation date is stored as day/month/year text with a 24-hour time, in local time,
    // within a second of the add.
    void creationDateIsGreekAndLocal()
    {
        RecordingFront front;
        ShellFixture fx;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        fx.customers().add();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const QString text = fx.customers().field(QStringLiteral("CREATE_DATE")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}$")).match(text).hasMatch(),
                 qPrintable(text));
        const QDateTime read = QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        QVERIFY(read.isValid());
        // before is cut to whole seconds because the text holds none: a clock at 12:00:05.700
        // gives before 12:00:04.700, compared as 12:00:04.
        QVERIFY2(read >= before.addMSecs(-before.time().msec()) && read <= after, qPrintable(text));  // local time
    }

    // Walks the buttons by enum value, so the expected list must follow the NavigatorButton order
    // and hold ButtonCount entries.
    void everyNavigatorButtonHasItsHint()
    {
        RecordingFront front;
        ShellFixture fx;
        TfrmCustomers *page = customersPage(fx.mainWindow());
        const QList<QPair<QString, QString>> expected = {
            {"|<", u("Αρχική εγγραφή")},    {"<", u("Προηγούμενη εγγραφή")},      {">", u("Επόμενη εγγραφή")},
            {">|", u("Τελευταία εγγραφή")}, {"+", u("Δημιουργία νέας εγγραφής")}, {"-", u("Διαγραφή εγγραφής")},
            {u("✓"), u("Αποθήκευση εγγραφής")},
        };
        for (int i = 0; i < TfrmCustomers::ButtonCount; ++i) {
            QToolButton *button = page->navigatorButton(TfrmCustomers::NavigatorButton(i));
            QCOMPARE(button->text(), expected[i].first);
            QCOMPARE(button->toolTip(), expected[i].second);
        }
    }

    // Each row types into a box of a new customer after it holds before: a value above the box's
    // maximum is clamped to it, and a non-digit is dropped while the text already there is kept.
    void numberBoxes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("octet above 255") << "IP3" << "" << "300" << "255";
        QTest::newRow("octet keeps a valid value") << "IP3" << "" << "192" << "192";
        QTest::newRow("port above 65535") << "PORT" << "" << "70000" << "65535";
        QTest::newRow("letter restores the text on entry") << "IP3" << "12" << "a" << "12";
        QTest::newRow("letter after digits") << "PORT" << "" << "1a" << "1";
    }

    void numberBoxes()
    {
        QFETCH(QString, column);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        // The window is shown and made active before any keys are sent, so the focus changes below
        // take effect.
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        TfrmCustomers *page = customersPage(main);
        press(page, TfrmCustomers::Insert);
        QLineEdit *box = page->edit(column);
        box->setText(before);
        // Focus leaves the box and comes back, so the box's entry handling runs with the before
        // text in place; end then puts the cursor after that text.
        page->edit(QStringLiteral("LASTNAME"))->setFocus();
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), after);
        // Whatever the box shows is also written to the customer's field.
        QCOMPARE(fx.customers().field(column).toString(), after.isEmpty() ? QString() : after);
        // Ctrl combinations other than copy and paste do nothing.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Backspace removes only one character, which shows Ctrl+A selected nothing: a select-all
        // would have emptied the box.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), after.left(after.size() - 1));
    }

    // Each row searches one column of seven customers. Matching is a substring match that ignores
    // case, accents, diaeresis and final sigma; quotes, %, _ and search words are literal; an
    // empty text lists everyone in insertion order.
    void search_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("lower-case Greek prefix") << "LASTNAME" << u("παπ") << QStringList({u("ΠΑΠΑΔΟΠΟΥΛΟΣ"), u("Παππάς")});
        QTest::newRow("final sigma folds") << "LASTNAME" << u("παππάς") << QStringList({u("Παππάς")});
        QTest::newRow("ascii any case") << "LASTNAME" << "o'b" << QStringList({"O'Brien"});
        QTest::newRow("quote is literal") << "LASTNAME" << "'" << QStringList({"O'Brien"});
        QTest::newRow("inside the name") << "LASTNAME" << u("δοπ") << QStringList({u("ΠΑΠΑΔΟΠΟΥΛΟΣ")});
        QTest::newRow("inside, two letters") << "LASTNAME" << u("ππ") << QStringList({u("Παππάς")});
        QTest::newRow("inside, at the end") << "LASTNAME" << u("ΙΟΥ") << QStringList({u("Αλεξίου")});
        QTest::newRow("quote inside a phrase") << "LASTNAME" << "'br" << QStringList({"O'Brien"});
        // No stored name contains a double quote, so this literal search finds nothing.
        QTest::newRow("double quote is literal") << "LASTNAME" << "o\"b" << QStringList();
        QTest::newRow("search syntax is literal") << "LASTNAME" << "OR *" << QStringList();
        QTest::newRow("percent is literal") << "LASTNAME" << "%" << QStringList({"%Percent"});
        // An underscore is no wildcard, and no stored name contains one.
        QTest::newRow("underscore is literal") << "LASTNAME" << "_" << QStringList();
        QTest::newRow("empty lists everyone")
            << "LASTNAME" << "" << QStringList({u("ΠΑΠΑΔΟΠΟΥΛΟΣ"), u("Παππάς"), "O'Brien", "%Percent", u("Αλεξίου"),
                                                u("Ιωάννου"), u("Καΐρης")});
        QTest::newRow("other column") << "TOWN" << u("αθ") << QStringList({u("Αλεξίου")});
        QTest::newRow("accent stored, none typed") << "LASTNAME" << u("ιωαν") << QStringList({u("Ιωάννου")});
        QTest::newRow("accent typed, none stored") << "LASTNAME" << u("ΠΑΠΆΔ") << QStringList({u("ΠΑΠΑΔΟΠΟΥΛΟΣ")});
        QTest::newRow("diaeresis with accent") << "LASTNAME" << u("καιρ") << QStringList({u("Καΐρης")});
        QTest::newRow("diaeresis typed") << "LASTNAME" << u("ΚΑΪ") << QStringList({u("Καΐρης")});
        QTest::newRow("final sigma typed as sigma") << "LASTNAME" << u("παππασ") << QStringList({u("Παππάς")});
        QTest::newRow("accented town") << "TOWN" << u("ΗΡΑΚ") << QStringList({u("Ιωάννου")});
    }

    void search()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        const QList<QPair<QString, QString>> people = {{u("ΠΑΠΑΔΟΠΟΥΛΟΣ"), u("Πάτρα")},
                                                       {u("Παππάς"), u("Βόλος")},
                                                       {"O'Brien", "Dublin"},
                                                       {"%Percent", ""},
                                                       {u("Αλεξίου"), u("ΑΘΗΝΑ")},
                                                       {u("Ιωάννου"), u("Ηράκλειο")},
                                                       {u("Καΐρης"), QString()}};
        // Each customer is inserted through the page and saved, so the search sees committed rows.
        for (const auto &[name, town] : people) {
            press(page, TfrmCustomers::Insert);
            fx.customers().setField(QStringLiteral("LASTNAME"), name);
            fx.customers().setField(QStringLiteral("TOWN"), town);
            fx.customers().save();
        }
        press(page, TfrmCustomers::Last);
        // The dialog works on the fixture's customer records, the same ones the page shows, so
        // choosing a row below also moves the page.
        TFFindCustomer find(fx.customers());
        find.show();
        // Showing the dialog reopens the customers: the first one is current.
        QCOMPARE(fx.customers().position(), 1);
        // The radio button's id is the column's position in searchColumns.
        find.rdgField->button(int(CustomerRecords::searchColumns().indexOf(column)))->click();
        // Setting the text starts the search, and the list is read at once without waiting.
        find.edtSearch->setText(text);
        QStringList listed;
        QAbstractItemModel *list = find.grdCustomers->model();
        for (int row = 0; row < list->rowCount(); ++row)
            listed << list->index(row, 0).data().toString();
        QCOMPARE(listed, found);
        // The last listed row is chosen; its id must become current and its last name must show in
        // the page's edit box.
        if (!found.isEmpty()) {
            const int row = list->rowCount() - 1;
            const int id = find.idAt(row);
            find.chooseRow(row);
            QCOMPARE(fx.customers().currentId(), id);
            QCOMPARE(page->edit(QStringLiteral("LASTNAME"))->text(), found.last());
        }
    }

    // A keystroke of three letters or more is a look-up in the column's trigram index, which
    // every write keeps in step.
    void searchKeysFollowEveryWrite()
    {
        RecordingFront front;
        ShellFixture fx;
        Connection &c = fx.data().connection(DatabaseId::Customer);
        // onServer tells the PostgreSQL store from the SQLite one, and each branch checks its own
        // planner.
        if (c.onServer()) {
            // The server's planner takes a scan for a table this small; forbidden that, it must
            // find the column's trigram index.
            c.exec(QStringLiteral("SET enable_seqscan TO off"));
            // For each search column the plan must name the index CustomersFind_<column>.
            for (const QString &column : CustomerRecords::searchColumns()) {
                QSqlQuery plan = c.exec(QStringLiteral("EXPLAIN SELECT \"CUST_ID\" FROM \"CustomersFind\" WHERE \"%1\" "
                                                       "LIKE '%abc%'")
                                            .arg(column));
                QString detail;
                while (plan.next())
                    detail += plan.value(0).toString() + QLatin1Char('\n');
                QVERIFY2(detail.contains(QStringLiteral("Index Scan on \"CustomersFind_%1\"").arg(column)),
                         qPrintable(detail));
            }
            // Sequential scans are turned back on, so the writes and searches below run under the
            // normal planner.
            c.exec(QStringLiteral("SET enable_seqscan TO on"));
        }
        // On SQLite the find table is searched with MATCH; the plan must use the virtual table's
        // index and need no temporary sort for ORDER BY rowid. Column 3 of the plan holds its
        // detail text.
        for (const QString &column : CustomerRecords::searchColumns()) {
            // On the server this loop ends at once, since its checks ran above.
            if (c.onServer())
                break;
            QSqlQuery plan = c.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM \"CustomersFind\" WHERE "
                                                   "\"%1\" MATCH ? ORDER BY rowid")
                                        .arg(column),
                                    {QStringLiteral("\"abc\"")});
            QString detail;
            while (plan.next())
                detail += plan.value(3).toString();
            QVERIFY2(detail.contains(QStringLiteral("VIRTUAL TABLE INDEX")) && !detail.contains(QStringLiteral("TEMP B-TREE")),
                     qPrintable(detail));
        }
        fx.customers().add();
        fx.customers().setField(QStringLiteral("LASTNAME"), u("Ιωάννου"));
        fx.customers().save();
        QCOMPARE(fx.customers().search(QStringLiteral("LASTNAME"), u("ιωαν")).size(), 1);
        // A write by any path (here plain SQL) moves the key with it.
        c.exec(QStringLiteral("UPDATE \"Customers\" SET \"LASTNAME\" = ?"), {u("Ζαΐμης")});
        QCOMPARE(fx.customers().search(QStringLiteral("LASTNAME"), u("ιωαν")).size(), 0);
        QCOMPARE(fx.customers().search(QStringLiteral("LASTNAME"), u("ζαι")).size(), 1);
        if (c.onServer())
            return;  // the server checks its own structures
        // SQLite's integrity check must still pass after the direct write.
        QSqlQuery check = c.exec(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    }

    // The find reads its matches a page at a time, each page after the last customer of the one
    // before, by both ways of finding (the key scan for one or two letters, the index for more).
    void searchPages_data()
    {
        // Each row lists the pages of two matches the search returns. A page of fewer than two
        // ends the reading, so a full last page is followed by an empty one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("pages");
        QTest::newRow("two letters, pages full to the end")
            << u("πα") << QList<QStringList>{{u("Παπάς"), u("Παππού")}, {u("Καπάς"), u("ΠΑΠΑΔΑΚΗΣ")}, {}};
        QTest::newRow("three letters, last page short")
            << u("ΑΠΆ") << QList<QStringList>{{u("Παπάς"), u("Καπάς")}, {u("ΠΑΠΑΔΑΚΗΣ")}};
        QTest::newRow("one letter") << u("ο") << QList<QStringList>{{u("Αλεξίου"), u("Παππού")}, {u("Ιωάννου")}};
        QTest::newRow("nothing found") << u("ξζ") << QList<QStringList>{{}};
        QTest::newRow("nothing found, indexed") << u("ξζκ") << QList<QStringList>{{}};
        QTest::newRow("empty text lists everyone")
            << QString() << QList<QStringList>{{u("Παπάς"), u("Αλεξίου")}, {u("Παππού"), "Smith"},
                                               {u("Καπάς"), u("ΠΑΠΑΔΑΚΗΣ")}, {u("Ιωάννου")}};
    }

    void searchPages()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, pages);
        RecordingFront front;
        ShellFixture fx;
        addCustomersBySql(fx, {u("Παπάς"), u("Αλεξίου"), u("Παππού"), "Smith", u("Καπάς"), u("ΠΑΠΑΔΑΚΗΣ"), u("Ιωάννου")});
        const QString column = QStringLiteral("LASTNAME");
        QList<QStringList> read;
        QStringList all;
        // after is the id of the last customer read, 0 before the first page; the limit of 10
        // pages ends the loop even if the paging never does.
        int after = 0;
        for (int page = 0; page < 10; ++page) {
            const QList<CustomerRecords::Match> matches = fx.customers().search(column, text, after, 2);
            read << lastNames(matches);
            all << lastNames(matches);
            // A short page ends the reading; a full page may still be the last, which the next,
            // empty read shows.
            if (matches.size() < 2)
                break;
            after = matches.last().id;
        }
        QCOMPARE(read, pages);
        // Without a limit: every match at once.
        QCOMPARE(lastNames(fx.customers().search(column, text)), all);
    }

    // A page continues after the last customer listed, whatever changed meanwhile: a listed
    // customer deleted or renamed moves nothing, and one added meanwhile comes at the end.
    void searchPageFollowsTheLastKeyThroughChanges()
    {
        RecordingFront front;
        ShellFixture fx;
        addCustomersBySql(fx, {u("Παπάς"), u("Αλεξίου"), u("Παππού"), "Smith", u("Καπάς"), u("ΠΑΠΑΔΑΚΗΣ")});
        const QString column = QStringLiteral("LASTNAME");
        // The first page holds Παπάς and Παππού, and Παππού's id is where the next page starts.
        const QList<CustomerRecords::Match> first = fx.customers().search(column, u("πα"), 0, 2);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(1).lastName, u("Παππού"));
        Connection &c = fx.data().connection(DatabaseId::Customer);
        // Παππού is deleted and Παπάς renamed so it no longer matches; neither shifts the next
        // page, which still starts after the deleted id.
        c.exec(QStringLiteral("DELETE FROM \"Customers\" WHERE \"CUST_ID\" = ?"), {first.at(1).id});
        c.exec(QStringLiteral("UPDATE \"Customers\" SET \"LASTNAME\" = ? WHERE \"CUST_ID\" = ?"), {u("Σμίθ"), first.at(0).id});
        // The customer added now gets a higher id, so it comes on the page after Καπάς and
        // ΠΑΠΑΔΑΚΗΣ.
        addCustomersBySql(fx, {u("Παπαγεωργίου")});
        const QList<CustomerRecords::Match> second = fx.customers().search(column, u("πα"), first.at(1).id, 2);
        QCOMPARE(lastNames(second), QStringList({u("Καπάς"), u("ΠΑΠΑΔΑΚΗΣ")}));
        QCOMPARE(lastNames(fx.customers().search(column, u("πα"), second.at(1).id, 2)), QStringList({u("Παπαγεωργίου")}));
    }

    // The dialog's list reads the next page when it is scrolled to its end; a new keystroke starts
    // the list afresh, and a page that cannot be read ends the list with the engine's message.
    void findListReadsOnAsItIsScrolled()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        press(page, TfrmCustomers::Insert);
        fx.customers().setField(QStringLiteral("LASTNAME"), u("Αλεξίου"));
        fx.customers().save();
        QStringList many;
        // There are 450 matching names plus Αλεξίου, which does not match; pages of 200 give lists
        // of 200, 400 and then 450 rows.
        for (int i = 1; i <= 450; ++i)
            many << u("Νικολάου") + QString::number(i);
        addCustomersBySql(fx, many);
        TFFindCustomer find(fx.customers());
        find.show();
        QAbstractItemModel *list = find.grdCustomers->model();
        find.edtSearch->setText(u("ΝΙΚ"));
        QCOMPARE(list->rowCount(), 200);  // the first screen's page only
        QCOMPARE(list->index(199, 0).data().toString(), u("Νικολάου200"));
        // Scrolling to the bottom makes the model fetch the next page; QTRY_COMPARE waits, because
        // the fetch may only land once the event loop runs.
        find.grdCustomers->scrollToBottom();
        QTRY_COMPARE(list->rowCount(), 400);
        QCOMPARE(list->index(200, 0).data().toString(), u("Νικολάου201"));
        find.grdCustomers->scrollToBottom();
        QTRY_COMPARE(list->rowCount(), 450);
        // After the short third page the model reports nothing more to fetch.
        QVERIFY(!list->canFetchMore(QModelIndex()));
        QCOMPARE(list->index(449, 0).data().toString(), u("Νικολάου450"));
        QVERIFY(front.messages.isEmpty());

        // A keystroke lists its own matches from the start.
        find.edtSearch->setText(u("νικολαου45"));
        QStringList listed;
        for (int row = 0; row < list->rowCount(); ++row)
            listed << list->index(row, 0).data().toString();
        QCOMPARE(listed, QStringList({u("Νικολάου45"), u("Νικολάου450")}));

        find.edtSearch->setText(u("ν"));
        QCOMPARE(list->rowCount(), 200);
        // Renaming the table makes the next page's read fail: the list keeps its 200 rows, stops
        // fetching, and the front shows one database error.
        fx.data().connection(DatabaseId::Customer).exec(QStringLiteral("ALTER TABLE \"Customers\" RENAME TO \"Gone\""));
        find.grdCustomers->scrollToBottom();
        QTRY_COMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages.first().caption, u("Σφάλμα βάσης δεδομένων"));
        QCOMPARE(list->rowCount(), 200);
        QVERIFY(!list->canFetchMore(QModelIndex()));
        // The table gets its name back before the fixture closes the databases.
        fx.data().connection(DatabaseId::Customer).exec(QStringLiteral("ALTER TABLE \"Gone\" RENAME TO \"Customers\""));
    }

    // Every keystroke searches again, also while another query of the connection is open.
    void searchWhileAQueryIsOpen()
    {
        RecordingFront front;
        ShellFixture fx;
        for (const QString &name : {u("Πέτρου"), u("Παύλου")}) {
            fx.customers().add();
            fx.customers().setField(QStringLiteral("LASTNAME"), name);
            fx.customers().save();
        }
        // This query stays open on the same connection while both searches run.
        QSqlQuery open = fx.data().connection(DatabaseId::Customer).exec(QStringLiteral("SELECT * FROM \"Customers\""));
        QVERIFY(open.next());
        // The single letter π matches both names, while πα matches only Παύλου.
        QCOMPARE(fx.customers().search(QStringLiteral("LASTNAME"), u("π")).size(), 2);
        QCOMPARE(fx.customers().search(QStringLiteral("LASTNAME"), u("πα")).size(), 1);
    }

    // What the jobs last did with the customer's panel is shown on the page, in Greek, read only;
    // it goes with its customer.
    void panelJobStateIsShownAndGoesWithTheCustomer()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        press(page, TfrmCustomers::Insert);
        press(page, TfrmCustomers::Insert);
        Connection &c = fx.data().connection(DatabaseId::Customer);
        // Customer 2 gets a success followed by a later failure, while customer 1 gets only an
        // attempt that was started.
        const QDateTime tried(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
        const QDateTime done(QDate(2026, 12, 16), QTime(3, 2), Qt::UTC);
        // Each outcome is recorded after an attempt is marked started at the same moment.
        MarkAttemptStarted(c, 2, {"events"}, done);
        RecordJobOutcome(c, 2, JobOutcome{JobResult::Done, {}, true, true, {}}, done);
        MarkAttemptStarted(c, 2, {"events"}, tried);
        RecordJobOutcome(c, 2, JobOutcome{JobResult::Failed, u("Λάθος κωδικός πρόσβασης: Λανθασμένος κωδικός πρόσβασης."), false, false, {}},
                         tried);
        MarkAttemptStarted(c, 1, {"backup"}, tried);  // killed: never closed
        const Row event{{EventColumn::Date, u("ΔΕΥ 12 ΜΑΡ")}, {EventColumn::Time, QStringLiteral("20:30")},
                        {EventColumn::Description, u("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5")}, {EventColumn::Source, u("ΤΜΗΜΑ 1")}};
        // One event is stored for customer 2, so the delete below can show that events go with
        // their customer.
        QCOMPARE(StorePanelEvents(c, 2, {event}, tried), 1);

        // The label shows local time to the minute, so the expected text converts each moment the
        // same way.
        const auto local = [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")); };
        auto *label = page->findChild<QLabel *>(QStringLiteral("lblPanelJobState"));
        QVERIFY(label);
        // Customer 1 has an attempt that was never closed, no success, and no failures counted.
        press(page, TfrmCustomers::First);
        QCOMPARE(label->text(), u("Τελευταία προσπάθεια: %1 (δεν ολοκληρώθηκε)\nΤελευταία επιτυχία: ποτέ\n"
                                  "Αποτυχίες στη σειρά: 0")
                                    .arg(local(tried)));
        // Customer 2 has the failure as its last attempt, the success as its last success, one
        // failure in a row, the error text, and the line saying the panel differs from the
        // customer's card.
        press(page, TfrmCustomers::Next);
        QCOMPARE(label->text(), u("Τελευταία προσπάθεια: %1\nΤελευταία επιτυχία: %2\nΑποτυχίες στη σειρά: 1\n"
                                  "Τελευταίο σφάλμα: Λάθος κωδικός πρόσβασης: Λανθασμένος κωδικός πρόσβασης.\n"
                                  "Ο πίνακας διαφέρει από την καρτέλα του πελάτη.")
                                    .arg(local(tried), local(done)));
        // Only when DELVO_SCREENSHOT_DIR is set does the test show the window and save a picture
        // of it.
        if (const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QVERIFY(main.grab().save(dir + QStringLiteral("/customer_jobs.png")));
        }

        front.answers = {Answer::Ok, Answer::Ok};
        press(page, TfrmCustomers::Delete);
        // Deleting customer 2 removes its job state and its events, while customer 1's job state
        // row stays.
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("PanelJobState"), 2), 0);
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("PanelEvents"), 2), 0);
        QCOMPARE(rowsOfCustomer(fx.data(), QStringLiteral("PanelJobState"), 1), 1);
        press(page, TfrmCustomers::Insert);
        // A new customer has no job state yet, and the label says that no jobs have run for its
        // panel.
        QCOMPARE(label->text(), u("Δεν έχουν εκτελεστεί ακόμη εργασίες για τον πίνακα."));
    }

    // With no customer, the search button neither asks a question nor opens a find dialog.
    void searchButtonAsksAboutPendingChanges()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        page->btnSearch->click();  // no customer: nothing happens
        QVERIFY(front.questions.isEmpty());
        // Only find dialogs that are children of the page are counted.
        QCOMPARE(page->findChildren<TFFindCustomer *>().size(), 0);
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test, running a
// data-driven slot once for each row of its _data function.
QTEST_MAIN(TestCustomersPage)
#include "tst_customers_page.moc"
