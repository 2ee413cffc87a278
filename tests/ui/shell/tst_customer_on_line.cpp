// Whose panel is on the line: the current customer named in the title and the status bar, the
// question before another customer is chosen, added or deleted while a panel is connected, and a
// transfer for a customer other than the connection's refused, against the simulated panel on a
// real pseudo-terminal reached through the communication page as a person connects.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_panel.h"
#include "support/link_timing.h"
#include "support/shell_fixture.h"
#include "support/widget_recording_front.h"
#include "ui/admin/modem_page.h"
#include "ui/pages/access_page.h"
#include "ui/pages/codes_page.h"

using namespace delvo;
using namespace delvo::sim;
using namespace delvo::test;

namespace {

const QString kQuestion = QStringLiteral(
    "Σύνδεση με πίνακα|Είστε συνδεδεμένοι με τον πίνακα του πελάτη Αλεξίου Νίκος. Αποσύνδεση και αλλαγή πελάτη;");

// Two customers (Αλεξίου Νίκος with code A-17, then Βασιλείου Ελένη without a code), the first
// current, and the simulated panel on a pseudo-terminal behind the interface cable.
struct Rig {
    WidgetRecordingFront front;
    ShellFixture fixture;
    TFMain *main = nullptr;
    TfrmModem *modem = nullptr;
    SimPanel panel;
    PtyEndpoint pty;
    int first = -1;
    int second = -1;

    Rig()
    {
        if (!fixture.isOpen())
            qFatal("no customer database");
        CustomerRecords &customers = fixture.customers();
        first = customers.add({{QStringLiteral("LASTNAME"), QStringLiteral("Αλεξίου")},
                               {QStringLiteral("FIRSTNAME"), QStringLiteral("Νίκος")},
                               {QStringLiteral("CODE"), QStringLiteral("A-17")}});
        second = customers.add({{QStringLiteral("LASTNAME"), QStringLiteral("Βασιλείου")},
                                {QStringLiteral("FIRSTNAME"), QStringLiteral("Ελένη")}});
        customers.first();
        main = &fixture.mainWindow();
        front.setMainWindow(main);
        main->panelLink()->setTiming(ShortConnectTiming());
        modem = qobject_cast<TfrmModem *>(main->page(QStringLiteral("tabCommunication")));
        QString error;
        if (first < 0 || second < 0 || !modem || !pty.open(&error))
            qFatal("no customers, page or pseudo-terminal: %s", qPrintable(error));
        Attach(&pty, &panel);
        panel.setPanelCode(0x0000);
        panel.setAccessCode(0x0000);
    }
    ~Rig() { front.setMainWindow(nullptr); }

    void connectPanel()
    {
        modem->rdbDirectConnection->click();
        QLineEdit *edit = modem->cmbComPort->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, pty.devicePath());
        QTest::mouseClick(modem->btnConnect, Qt::LeftButton);
    }
    PanelLink &link() const { return *main->panelLink(); }
    CustomerRecords &customers() { return fixture.customers(); }
    QToolButton *navigator(int button) const
    {
        return main->page(QStringLiteral("tabCustomers"))
            ->findChild<QToolButton *>(QStringLiteral("btnNavigator%1").arg(button));
    }
    int requests() const { return int(panel.log().filter(QStringLiteral(" <- (")).size()); }
};

enum Navigator { Next = 2, Insert = 4, Delete = 5 };

}  // namespace

class TestCustomerOnLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleAndStatusBarNameTheCustomer();
    void anotherCustomerWhileConnectedAsksFirst_data();
    void anotherCustomerWhileConnectedAsksFirst();
    void yesEndsTheConnectionThenChanges();
    void transferForAnotherCustomerIsRefused();
};

void TestCustomerOnLine::titleAndStatusBarNameTheCustomer()
{
    Rig rig;
    QCOMPARE(rig.main->lblCurrentCustomer->text(), QStringLiteral("Πελάτης: Αλεξίου Νίκος (A-17)"));
    QVERIFY2(rig.main->windowTitle().endsWith(QStringLiteral(" — Πελάτης: Αλεξίου Νίκος (A-17)")),
             qPrintable(rig.main->windowTitle()));
    // Off line, another customer is chosen without a question.
    rig.navigator(Next)->click();
    QVERIFY(rig.front.questions.isEmpty());
    QCOMPARE(rig.main->lblCurrentCustomer->text(), QStringLiteral("Πελάτης: Βασιλείου Ελένη"));
    QVERIFY(rig.main->windowTitle().endsWith(QStringLiteral(" — Πελάτης: Βασιλείου Ελένη")));
    QCOMPARE(rig.main->windowTitle().count(QStringLiteral("Πελάτης:")), 1);
    // A name typed on the customers page shows at once (the box writes it into the record).
    auto *lastName = rig.main->page(QStringLiteral("tabCustomers"))->findChild<QLineEdit *>(QStringLiteral("edtLASTNAME"));
    lastName->setText(QStringLiteral("Γεωργίου"));
    Q_EMIT lastName->textEdited(lastName->text());
    QCOMPARE(rig.main->lblCurrentCustomer->text(), QStringLiteral("Πελάτης: Γεωργίου Ελένη"));
}

void TestCustomerOnLine::anotherCustomerWhileConnectedAsksFirst_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("the next customer") << int(Next);
    QTest::newRow("a new customer") << int(Insert);
    QTest::newRow("deleting the customer") << int(Delete);
}

// No: the customer, the customers and the connection stay as they were.
void TestCustomerOnLine::anotherCustomerWhileConnectedAsksFirst()
{
    QFETCH(int, button);
    Rig rig;
    rig.connectPanel();
    QVERIFY2(rig.link().LinkConnected, qPrintable(rig.front.captions().join(QLatin1Char(','))));
    QCOMPARE(rig.link().panel.customerId, rig.first);
    rig.front.answers = {Answer::No};
    rig.navigator(button)->click();
    // Asked once; the delete confirmation is not reached.
    QCOMPARE(rig.front.questions, QStringList{kQuestion});
    QCOMPARE(rig.customers().currentId(), rig.first);
    QCOMPARE(rig.customers().count(), 2);
    QVERIFY(rig.link().LinkConnected);
    QCOMPARE(rig.main->gphOnLineStatus->text(), QStringLiteral("ON LINE"));
    // The find dialog, which makes the first customer current as it opens, asks as well.
    rig.front.questions.clear();
    rig.main->page(QStringLiteral("tabCustomers"))->findChild<QPushButton *>(QStringLiteral("btnSearch"))->click();
    QCOMPARE(rig.front.questions, QStringList{kQuestion});
    QVERIFY(rig.link().LinkConnected);
}

// Yes: the connection ends (the panel hears that it is over), then the other customer is current.
void TestCustomerOnLine::yesEndsTheConnectionThenChanges()
{
    Rig rig;
    rig.connectPanel();
    QVERIFY(rig.link().LinkConnected);
    rig.front.answers = {Answer::Yes, Answer::Yes};
    rig.navigator(Next)->click();
    // Then, as for any move, the question about the edits (the connection wrote PANEL_VERSION).
    QCOMPARE(rig.front.questions,
             (QStringList{kQuestion, QStringLiteral("Αποθήκευση αλλαγών|Θέλετε να αποθηκευτούν οι αλλαγές που έχετε κάνει;")}));
    QVERIFY(!rig.link().LinkConnected);
    QCOMPARE(rig.main->gphOnLineStatus->text(), QStringLiteral("OFF LINE"));
    QCOMPARE(rig.panel.log().filter(QStringLiteral("<- (5F5F5F)")).size(), 2);
    QCOMPARE(rig.customers().currentId(), rig.second);
    QCOMPARE(rig.main->lblCurrentCustomer->text(), QStringLiteral("Πελάτης: Βασιλείου Ελένη"));
}

// Another customer made current behind the question's back (as any other way of moving might):
// a page's Get and a Send all are refused before a byte goes to the panel.
void TestCustomerOnLine::transferForAnotherCustomerIsRefused()
{
    Rig rig;
    rig.connectPanel();
    QVERIFY(rig.link().LinkConnected);
    QVERIFY(rig.fixture.data().setCurrentCustomerId(rig.second));
    const int before = rig.requests();
    rig.front.messages.clear();

    auto *codes = qobject_cast<TfrmCodes *>(rig.main->page(QStringLiteral("tabCodes")));
    QTest::mouseClick(codes->btnGetCodes, Qt::LeftButton);
    auto *access = qobject_cast<TfrmDownload *>(rig.main->page(QStringLiteral("tabDownload")));
    access->btnSendAllClick(false);

    QCOMPARE(rig.requests(), before);
    QCOMPARE(rig.front.captions(), (QStringList{QStringLiteral("Σύνδεση άλλου πελάτη"), QStringLiteral("Σύνδεση άλλου πελάτη")}));
    QCOMPARE(access->memAllSummary->toPlainText(),
             QStringLiteral("Η αποστολή όλων δεν έγινε: η σύνδεση είναι με τον πίνακα άλλου πελάτη."));
    QVERIFY(rig.link().LinkConnected);
}

QTEST_MAIN(TestCustomerOnLine)
#include "tst_customer_on_line.moc"
