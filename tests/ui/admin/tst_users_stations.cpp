// The users and stations pages, and the login against table Access.

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "core/base/text.h"
#include "core/database/connection.h"
#include "core/database/credential.h"
#include "core/database/table_model.h"
#include "core/database/user_records.h"
#include "ui/admin/stations_page.h"
#include "ui/admin/users_page.h"
#include "support/recording_front.h"
#include "support/shell_fixture.h"
#include "core/base/text.h"

using delvo::u;

using namespace delvo;
using namespace delvo::test;

namespace {


// Reads one column of one Access row straight from the Users connection, so a test sees what is
// stored and not what the grid shows. The column name goes into the SQL text inside double quotes,
// while the id is bound as a parameter. With no matching row the result is an invalid QVariant,
// whose toString() is empty.
QVariant accessValue(DataModule &data, int accessId, const QString &column)
{
    QSqlQuery q = data.connection(DatabaseId::Users)
                      .exec(QStringLiteral("SELECT \"%1\" FROM \"Access\" WHERE \"ACCESS_ID\" = ?").arg(column), {accessId});
    return q.next() ? q.value(0) : QVariant();
}

// Finds a grid column by its name rather than by position, so the tests hold if the column order
// changes. The result is -1 when no column carries that name.
int columnOf(AccessGridModel *grid, const char *name)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnName(c) == QLatin1String(name))
            return c;
    return -1;
}

}  // namespace

// Each case builds its own RecordingFront and ShellFixture, so no user, station or open
// transaction carries over between cases. The front records the messages, questions and status
// texts the pages produce. It also hands out the queued answers in front.answers.
class TestUsersStations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The name is matched without regard to letter case and the password exactly. The returned
    // record leaves out PASSWORD. A password stored in the clear is replaced by a hash on a
    // successful login. Nothing is left in a transaction afterwards.
    void login()
    {
        RecordingFront front;
        ShellFixture fx;
        QVERIFY(fx.isOpen());
        // A second user stored in the clear by an older version, and one whose name differs
        // from the administrator's only in letter case.
        fx.data().connection(DatabaseId::Users)
            .exec(QStringLiteral("INSERT INTO \"Access\" (\"USERNAME\", \"PASSWORD\", \"COMMUNICATION\") VALUES "
                                 "('Νίκος', 'Plain1', 1), ('ADMIN', 'other', 1)"));
        // The fixture's administrator password is "secret", as the later cases log in with it, so
        // a capital S is refused.
        QVERIFY(!CheckLogin(fx.data(), QStringLiteral("Admin"), QStringLiteral("Secret")));  // exact password
        const auto admin = CheckLogin(fx.data(), QStringLiteral("aDmIn"), QStringLiteral("secret"));
        QVERIFY(admin);
        QVERIFY(admin->administrator);
        QVERIFY(!admin->access.contains(QStringLiteral("PASSWORD")));
        // The first matching row is the one compared.
        QVERIFY(!CheckLogin(fx.data(), QStringLiteral("admin"), QStringLiteral("other")));

        // The typed name differs from the stored 'Νίκος' in case, in the accented letter and in
        // the final sigma, and it still matches.
        const auto legacy = CheckLogin(fx.data(), u("ΝΊΚΟΣ"), QStringLiteral("Plain1"));
        QVERIFY(legacy);
        QVERIFY(!legacy->administrator);
        QCOMPARE(legacy->access.value(QStringLiteral("COMMUNICATION")).toBool(), true);
        // Νίκος is the first inserted row after the fixture's single administrator, so it has
        // ACCESS_ID 2.
        const QString stored = accessValue(fx.data(), 2, QStringLiteral("PASSWORD")).toString();
        // The login has rewritten the clear password as a hash, and the hash still verifies
        // against the old text.
        QVERIFY(IsHashedCredential(stored));
        QVERIFY(!stored.contains(QStringLiteral("Plain1")));
        QVERIFY(VerifyCredential(stored, QStringLiteral("Plain1")));
        // The rewrite is committed during the login, not left pending.
        QVERIFY(!fx.data().inTransaction(DatabaseId::Users));
        // An unknown name is refused even with an empty password, the case that matches a user
        // stored without a password.
        QVERIFY(!CheckLogin(fx.data(), QStringLiteral("nobody"), QString()));
    }

    // A stored empty password matches only an empty typed one, and the user is then flagged to set
    // a password. SetFirstPassword refuses an empty value and changes nothing. Otherwise it stores
    // a hash and commits.
    void anEmptyStoredPasswordOnlyLeadsToSettingOne()
    {
        RecordingFront front;
        ShellFixture fx;
        // An older file may hold a user without a password.
        fx.data().connection(DatabaseId::Users)
            .exec(QStringLiteral("INSERT INTO \"Access\" (\"USERNAME\", \"PASSWORD\") VALUES ('Old', '')"));
        // Typing any text fails against an empty stored password.
        QVERIFY(!CheckLogin(fx.data(), QStringLiteral("Old"), QStringLiteral("anything")));
        const auto old = CheckLogin(fx.data(), QStringLiteral("old"), QString());
        QVERIFY(old);
        QVERIFY(old->mustSetPassword);
        // 'Old' is the only row after the administrator, hence id 2.
        const int id = old->access.value(QStringLiteral("ACCESS_ID")).toInt();
        QCOMPARE(id, 2);
        // An empty first password is refused, and the stored value stays empty.
        QVERIFY(!SetFirstPassword(fx.data(), id, QString()));
        QCOMPARE(accessValue(fx.data(), id, QStringLiteral("PASSWORD")).toString(), QString());
        QVERIFY(SetFirstPassword(fx.data(), id, QStringLiteral("n3w")));
        QVERIFY(!fx.data().inTransaction(DatabaseId::Users));
        QVERIFY(IsHashedCredential(accessValue(fx.data(), id, QStringLiteral("PASSWORD")).toString()));
        // Once a password is set, the empty login no longer works for this user.
        QVERIFY(!CheckLogin(fx.data(), QStringLiteral("Old"), QString()));  // the empty match is gone
        const auto again = CheckLogin(fx.data(), QStringLiteral("Old"), QStringLiteral("n3w"));
        QVERIFY(again);
        QVERIFY(!again->mustSetPassword);
        // Users whose stored password is not empty are never flagged.
        const auto admin = CheckLogin(fx.data(), QStringLiteral("Admin"), QStringLiteral("secret"));
        QVERIFY(admin);
        QVERIFY(!admin->mustSetPassword);
    }

    // Each row gives an incomplete new user, the cell the page should make current and the warning
    // it should show. A name of only spaces counts as no name. When both fields are missing, the
    // name is reported.
    void aUserWithoutNameOrPasswordIsNotSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("flagged");  // the column whose cell is made current
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing typed") << QString() << QString() << "USERNAME"
                                       << u("Κάθε χρήστης πρέπει να έχει όνομα. Γράψτε το όνομα του χρήστη.");
        QTest::newRow("blank name") << "   " << "pw" << "USERNAME"
                                    << u("Κάθε χρήστης πρέπει να έχει όνομα. Γράψτε το όνομα του χρήστη.");
        QTest::newRow("no password") << "maria" << QString() << "PASSWORD"
                                     << u("Ο χρήστης \"maria\" δεν έχει κωδικό. Γράψτε έναν κωδικό για τον χρήστη.");
    }

    // A new user is added at row 1, below the administrator at row 0. The incomplete save is
    // refused with one warning that moves the cursor to the offending cell. The transaction is
    // kept open so the edit can go on. A second save with both fields filled commits and reports
    // in the status pane.
    void aUserWithoutNameOrPasswordIsNotSaved()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, flagged);
        QFETCH(QString, text);
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        auto *page = qobject_cast<TfrmUsers *>(main.page(QStringLiteral("tabUsers")));
        AccessGridModel *grid = page->gridModel();
        page->btnNewUser->click();
        // Empty values are not typed at all, so the new row keeps the cells it was created with.
        if (!name.isEmpty())
            QVERIFY(grid->setData(grid->index(1, columnOf(grid, "USERNAME")), name));
        if (!password.isEmpty())
            QVERIFY(grid->setData(grid->index(1, columnOf(grid, "PASSWORD")), password));
        page->btnSaveUsers->click();
        QCOMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages[0].caption, u("Ελλιπή στοιχεία χρήστη"));
        QCOMPARE(front.messages[0].text, text);
        QCOMPARE(front.messages[0].icon, MessageIcon::Warning);
        QCOMPARE(page->currentRow(), 1);
        QCOMPARE(grid->columnName(page->grdUsers->currentIndex().column()), flagged);
        QVERIFY(fx.data().inTransaction(DatabaseId::Users));  // nothing stored, the edit goes on

        // Mended, it is stored, and the status pane says so.
        QVERIFY(grid->setData(grid->index(1, columnOf(grid, "USERNAME")), QStringLiteral("nikos")));
        QVERIFY(grid->setData(grid->index(1, columnOf(grid, "PASSWORD")), QStringLiteral("pw2")));
        page->btnSaveUsers->click();
        // The count stays at one: the good save adds no message.
        QCOMPARE(front.messages.size(), 1);
        QVERIFY(!fx.data().inTransaction(DatabaseId::Users));
        QCOMPARE(front.statusTexts.last(), u("Οι αλλαγές των χρηστών αποθηκεύτηκαν."));
        QVERIFY(CheckLogin(fx.data(), QStringLiteral("nikos"), QStringLiteral("pw2")));
    }

    // Covers the administrator row's rights being locked, the masked password cell and the refusal
    // to delete the administrator. It also checks the defaults of a new row, the hashing of a
    // typed password and the deletion of an ordinary user without any question.
    void newUserDefaultsAndTheAdministratorStays()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        auto *page = qobject_cast<TfrmUsers *>(main.page(QStringLiteral("tabUsers")));
        QVERIFY(page);
        AccessGridModel *grid = page->gridModel();
        QCOMPARE(grid->rowCount(), 1);
        // The administrator's rights cannot be edited, its name can.
        QVERIFY(!(grid->flags(grid->index(0, columnOf(grid, "ZONES"))) & Qt::ItemIsUserCheckable));
        QVERIFY(grid->flags(grid->index(0, columnOf(grid, "USERNAME"))) & Qt::ItemIsEditable);
        // Writing a check state into a locked right cell fails as well as being hidden from the
        // user.
        QVERIFY(!grid->setData(grid->index(0, columnOf(grid, "ZONES")), Qt::Unchecked, Qt::CheckStateRole));
        // The credential cell shows a mask, never the stored hash.
        QCOMPARE(grid->data(grid->index(0, columnOf(grid, "PASSWORD"))).toString(), AccessGridModel::kMask);

        page->btnDeleteUser->click();  // the only user, the administrator: refused
        QCOMPARE(grid->rowCount(), 1);

        // A new user opens a transaction and already inserts an empty row into Access, which the
        // next reads see.
        page->btnNewUser->click();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(page->currentRow(), 1);
        QVERIFY(fx.data().inTransaction(DatabaseId::Users));
        // The grid is a view over a source model whose column 0 of the new row is read here as its
        // ACCESS_ID.
        const int newId = grid->sourceModel()->data(grid->sourceModel()->index(1, 0)).toInt();
        QCOMPARE(accessValue(fx.data(), newId, "USERNAME").toString(), QString());
        QCOMPARE(accessValue(fx.data(), newId, "PASSWORD").toString(), QString());
        // An empty stored password shows as empty; the mask appears only over something stored.
        QCOMPARE(grid->data(grid->index(1, columnOf(grid, "PASSWORD"))).toString(), QString());
        QCOMPARE(grid->data(grid->index(1, columnOf(grid, "CUSTOMERS")), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(grid->data(grid->index(1, columnOf(grid, "STATUS")), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(grid->data(grid->index(1, columnOf(grid, "ZONES")), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A right whose column has a default takes it.
        QCOMPARE(accessValue(fx.data(), newId, "POWERSUPPLIES").toBool(), true);

        // A new password typed into the cell is stored hashed.
        QVERIFY(grid->setData(grid->index(1, columnOf(grid, "USERNAME")), QStringLiteral("maria")));
        QVERIFY(grid->setData(grid->index(1, columnOf(grid, "PASSWORD")), QStringLiteral("pw")));
        // As soon as text is typed, the cell shows the mask and not the typed password.
        QCOMPARE(grid->data(grid->index(1, columnOf(grid, "PASSWORD"))).toString(), AccessGridModel::kMask);
        QVERIFY(grid->setData(grid->index(1, columnOf(grid, "ZONES")), Qt::Checked, Qt::CheckStateRole));
        page->btnSaveUsers->click();
        QVERIFY(!fx.data().inTransaction(DatabaseId::Users));
        // After a save, the current row returns to the first one.
        QCOMPARE(page->currentRow(), 0);
        QVERIFY(IsHashedCredential(accessValue(fx.data(), newId, "PASSWORD").toString()));
        QCOMPARE(accessValue(fx.data(), newId, "ZONES").toBool(), true);
        QVERIFY(CheckLogin(fx.data(), QStringLiteral("MARIA"), QStringLiteral("pw")));  // the login reads what the grid wrote

        // Column 1 is used only to select the row.
        page->grdUsers->setCurrentIndex(grid->index(0, 1));
        page->btnDeleteUser->click();  // the administrator: refused
        QCOMPARE(grid->rowCount(), 2);
        page->grdUsers->setCurrentIndex(grid->index(1, 1));
        page->btnDeleteUser->click();
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(!fx.data().inTransaction(DatabaseId::Users));
        // Neither deletion asked anything.
        QVERIFY(front.questions.isEmpty());
    }

    // Each row gives the answer to the leave question, the users left afterwards, whether the new
    // user is complete and how many warnings appear. An incomplete user answered with Yes fails to
    // save, shows one warning and is still rolled back.
    void leavingTheUsersPageAsksAboutChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("complete");  // the new user has a name and a password
        QTest::addColumn<int>("messages");
        QTest::newRow("No rolls back") << int(Answer::No) << 1 << true << 0;
        QTest::newRow("Yes commits") << int(Answer::Yes) << 2 << true << 0;
        QTest::newRow("Yes with an incomplete user rolls back") << int(Answer::Yes) << 1 << false << 1;
    }

    // Entering and leaving the users sheet without a change asks nothing. After a new user is
    // added, moving to another sheet asks once. The queued answer decides between commit and
    // rollback. Either way, no transaction stays open.
    void leavingTheUsersPageAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(int, users);
        QFETCH(bool, complete);
        QFETCH(int, messages);
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        auto *page = qobject_cast<TfrmUsers *>(main.page(QStringLiteral("tabUsers")));
        main.showSheet(QStringLiteral("tabUsers"));
        main.showSheet(QStringLiteral("tabCustomers"));
        QVERIFY(front.questions.isEmpty());  // nothing changed: nothing asked
        main.showSheet(QStringLiteral("tabUsers"));
        page->btnNewUser->click();
        if (complete) {
            AccessGridModel *grid = page->gridModel();
            QVERIFY(grid->setData(grid->index(1, columnOf(grid, "USERNAME")), QStringLiteral("eleni")));
            QVERIFY(grid->setData(grid->index(1, columnOf(grid, "PASSWORD")), QStringLiteral("pw")));
        }
        front.answers = {Answer(answer)};
        main.showSheet(QStringLiteral("tabStations"));
        QCOMPARE(front.messages.size(), messages);
        // A question is recorded as its caption and text joined by '|'.
        QCOMPARE(front.questions,
                 QStringList({u("Προειδοποίηση|Θέλετε να αποθηκεύσετε τις αλλαγές στα δικαιώματα των χρηστών που έχετε κάνει;")}));
        QCOMPARE(page->gridModel()->rowCount(), users);
        QVERIFY(!fx.data().inTransaction(DatabaseId::Users));
    }

    // Walks the stations page from empty through an invalid name, two additions and an edited
    // field, then a save, a leave and two deletions. The first deletion is answered No and the
    // second Yes.
    void stations()
    {
        RecordingFront front;
        ShellFixture fx;
        TFMain &main = fx.mainWindow();
        auto *page = qobject_cast<TfrmStations *>(main.page(QStringLiteral("tabStations")));
        QVERIFY(page);
        // No station: the data controls are disabled, the buttons are not.
        QVERIFY(!page->lstStations->isEnabled());
        QVERIFY(!page->edit(QStringLiteral("STATION_NAME"))->isEnabled());
        QVERIFY(page->btnNewStation->isEnabled());
        // The empty list says what to do first.
        QVERIFY(page->lblNoStations->isVisibleTo(page));
        QVERIFY(page->lblNoStations->text().contains(u("Πατήστε «Νέος σταθμός»")));
        // Delete with no station asks nothing.
        page->btnDeleteStation->click();
        QVERIFY(front.questions.isEmpty());

        // An empty name is refused with an error message, and no station is added.
        page->addStation(QString());
        QCOMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages[0].caption, u("Σφάλμα ονομασίας"));
        QCOMPARE(front.messages[0].text, u("Λανθασμένη ονομασία!"));
        QCOMPARE(front.messages[0].icon, MessageIcon::Error);

        page->addStation(QStringLiteral("Alpha"));
        page->addStation(QStringLiteral("Beta"));
        QVERIFY(page->lstStations->isEnabled());
        QVERIFY(!page->lblNoStations->isVisibleTo(page));
        // The station added last becomes current.
        QCOMPARE(page->currentRow(), 1);
        QCOMPARE(page->edit(QStringLiteral("STATION_NAME"))->text(), QStringLiteral("Beta"));
        page->edit(QStringLiteral("PHONE2"))->setText(QStringLiteral("2101234567"));
        // setText alone does not emit textEdited, so the signal is sent by hand, as typing would,
        // to mark the station as changed.
        Q_EMIT page->edit(QStringLiteral("PHONE2"))->textEdited(QStringLiteral("2101234567"));
        page->btnSaveStations->click();
        QCOMPARE(page->currentRow(), 1);  // the current station stays current
        QVERIFY(!fx.data().inTransaction(DatabaseId::Stations));

        // Leaving without changes asks nothing and reopens the list on the first station.
        main.showSheet(QStringLiteral("tabStations"));
        main.showSheet(QStringLiteral("tabCustomers"));
        QVERIFY(front.questions.isEmpty());
        QCOMPARE(page->currentRow(), 0);

        page->setCurrentRow(1);
        // Reselecting the second station shows the saved phone, so the save reached the table.
        QCOMPARE(page->edit(QStringLiteral("PHONE2"))->text(), QStringLiteral("2101234567"));
        front.answers = {Answer::No, Answer::Yes};
        // The first queued answer, No, keeps the station. The second, Yes, deletes it.
        page->btnDeleteStation->click();
        QCOMPARE(page->lstStations->model()->rowCount(), 2);
        page->setCurrentRow(1);
        page->btnDeleteStation->click();
        QCOMPARE(page->lstStations->model()->rowCount(), 1);
        QCOMPARE(front.questions.last(),
                 u("Επιβεβαίωση διαγραφής|Είστε βέβαιοι ότι θέλετε να διαγράψετε τον επιλεγμένο σταθμό;"));
        QVERIFY(!fx.data().inTransaction(DatabaseId::Stations));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestUsersStations)
#include "tst_users_stations.moc"
