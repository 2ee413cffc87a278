// Program-wide behaviour around the customer database: the close query, the maintenance
// commands and the message after an upgrade at start.

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "core/base/text.h"
#include "core/database/connection.h"
#include "ui/admin/customers_page.h"
#include "support/recording_front.h"
#include "support/shell_fixture.h"
#include "core/base/text.h"

using delvo::u;

using namespace delvo;
using namespace delvo::test;

namespace {


// Flattens each recorded message to "caption|text", keeping the recorded order, so a whole
// sequence of messages can be checked with a single QCOMPARE.
QStringList shown(const RecordingFront &front)
{
    QStringList out;
    for (const ShownMessage &m : front.messages)
        out << m.caption + QLatin1Char('|') + m.text;
    return out;
}

// Finds the customers tab by its object name; qobject_cast yields null when that page is not a
// TfrmCustomers.
TfrmCustomers *customersPage(TFMain &main)
{
    return qobject_cast<TfrmCustomers *>(main.page(QStringLiteral("tabCustomers")));
}

}  // namespace

class TestShellSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Trace: Insert plus setField opens a transaction. A Cancel answer must keep the window open
    // and the transaction pending. A Yes answer must then commit on close, which the reopen and
    // read of LASTNAME confirms.
    void closeQueryAsksWhilePendingChanges()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        main.show();
        customersPage(main)->navigatorButton(TfrmCustomers::Insert)->click();
        fx.customers().setField(QStringLiteral("LASTNAME"), QStringLiteral("Smith"));
        QVERIFY(fx.customers().transactionActive());

        // Queues the reply the recording front gives to the close question.
        front.answers = {Answer::Cancel};
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QVERIFY(fx.customers().transactionActive());
        QCOMPARE(front.questions, QStringList({u("Αποθήκευση αλλαγών|Θέλετε να αποθηκευτούν οι αλλαγές που έχετε κάνει;")}));

        front.answers = {Answer::Yes};
        QVERIFY(main.close());
        QVERIFY(!fx.customers().transactionActive());
        // Reopening shows the value reached the database rather than only the in-memory record.
        QVERIFY(fx.reopen());
        QCOMPARE(fx.customers().field(QStringLiteral("LASTNAME")).toString(), QStringLiteral("Smith"));
    }

    // With no pending transaction, close must succeed without putting any question to the user.
    void closeWithoutChangesAsksNothing()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        main.show();
        QVERIFY(main.close());
        QVERIFY(front.questions.isEmpty());
    }

    // Two inserts leave an unsaved second record. Compaction must commit it without asking, report
    // success with an information icon, and leave the first of the two records current.
    void compactionCommitsPendingChangesAndReportsSuccess()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        TfrmCustomers *page = customersPage(main);
        page->navigatorButton(TfrmCustomers::Insert)->click();
        page->navigatorButton(TfrmCustomers::Insert)->click();
        // Positions are 1-based: two Insert clicks leave the second record current.
        QCOMPARE(fx.customers().position(), 2);
        fx.customers().setField(QStringLiteral("FIRSTNAME"), u("Ελένη"));
        QVERIFY(fx.customers().transactionActive());

        main.command(QStringLiteral("mnuDatabaseCompact"))->trigger();
        QCOMPARE(shown(front), QStringList({u("Πληροφορία|Η συμπίεση της βάσης δεδομένων ήταν επιτυχής.")}));
        QCOMPARE(front.messages[0].icon, MessageIcon::Information);
        QVERIFY(front.questions.isEmpty());
        QVERIFY(!fx.customers().transactionActive());
        QCOMPARE(fx.customers().position(), 1);  // the first customer is current afterwards
        QCOMPARE(page->counter()->text(), u("Εγγραφή 1 από 2"));
        // The last record holds the name typed before compaction, so the edit was saved rather
        // than dropped.
        fx.customers().last();
        QCOMPARE(fx.customers().field(QStringLiteral("FIRSTNAME")).toString(), u("Ελένη"));

        // Cleared so that only the repair message is compared.
        front.messages.clear();
        main.command(QStringLiteral("mnuDatabaseRepair"))->trigger();
        QCOMPARE(shown(front), QStringList({u("Πληροφορία|Η επισκευή της βάσης δεδομένων ήταν επιτυχής")}));
    }

    // Dropping PORT makes the stored schema look old, so the first reopen upgrades and reports it.
    // The second reopen finds the schema current and shows nothing, and the record added first
    // survives both.
    void upgradeAtStartShowsItsMessageOnce()
    {
        RecordingFront front;
        ShellFixture fx;
        fx.customers().add();
        fx.data().connection(DatabaseId::Customer).exec(QStringLiteral("ALTER TABLE \"Customers\" DROP COLUMN \"PORT\""));
        // Discards messages from the fixture's own first open, so only the reopen's message
        // counts.
        front.messages.clear();
        QVERIFY(fx.reopen());
        QCOMPARE(shown(front),
                 QStringList({u("Πληροφορία|Η αναβάθμιση της βάσης δεδομένων πραγματοποιήθηκε με επιτυχία.")}));
        front.messages.clear();
        QVERIFY(fx.reopen());
        QVERIFY(front.messages.isEmpty());
        QCOMPARE(fx.customers().count(), 1);
    }
};

QTEST_MAIN(TestShellSession)
#include "tst_shell_session.moc"
