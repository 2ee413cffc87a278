// Connecting as a person does: the communication page and the access page of the main window
// against the simulated panel on a real pseudo-terminal, directly and through its modem with
// call-back, and the modem settings dialog over table Modem.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/database/customer_records.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "panelsim/sim_panel.h"
#include "core/areas/access.h"
#include "ui/pages/access_page.h"
#include "ui/pages/codes_page.h"
#include "ui/admin/modem_page.h"
#include "ui/pages/status_page.h"
#include "ui/admin/modem_settings_dialog.h"
#include "ui/shell/startup.h"
#include "support/link_timing.h"
#include "support/shell_fixture.h"
#include "support/widget_recording_front.h"

using namespace delvo;
using namespace delvo::sim;
using namespace delvo::test;

namespace {

// Ten digits only, so the phone box keeps all of it; the modem tests look for it after ATDT in the
// sim modem's commands and in the saved settings.
const QString kPhone = QStringLiteral("2101234567");

// The program with one customer (codes 0000 / 0000 by default) and a simulated panel on a
// pseudo-terminal, with or without its modem.
struct Rig {
    // Declared first, so it is destroyed after the fixture whose main window it records; the
    // destructor also unhooks it from that window before any member goes.
    WidgetRecordingFront front;
    ShellFixture fixture;
    TFMain *main = nullptr;
    TfrmModem *modem = nullptr;
    TfrmDownload *download = nullptr;
    // The far end of the pseudo-terminal: reached directly in cable tests, or only through
    // simModem when the rig is built with a modem.
    SimPanel panel;
    PtyEndpoint pty;
    // Stays null for Rig(false), so only tests that build Rig(true) may read its counters or
    // commands.
    std::unique_ptr<SimModem> simModem;

    // Any failure here calls qFatal, which stops the whole test binary instead of failing one
    // slot, since no test can run without the customer, the pages or the port.
    explicit Rig(bool withModem)
    {
        if (!fixture.isOpen() || fixture.customers().add() < 0)
            qFatal("no customer database");
        main = &fixture.mainWindow();
        front.setMainWindow(main);
        // Set before any Connect, so every attempt in these tests uses the short connect timing.
        main->panelLink()->setTiming(ShortConnectTiming());
        // Pages are looked up by sheet name; qobject_cast gives null for a missing page or one of
        // another type, which the check below catches.
        modem = qobject_cast<TfrmModem *>(main->page(QStringLiteral("tabCommunication")));
        download = qobject_cast<TfrmDownload *>(main->page(QStringLiteral("tabDownload")));
        QString error;
        if (!modem || !download || !pty.open(&error))
            qFatal("no pages or no pseudo-terminal: %s", qPrintable(error));
        // With a modem the sim modem sits between port and panel, so the program must dial and
        // answer; without one the panel is attached straight to the port, as over the interface
        // cable.
        if (withModem) {
            simModem = std::make_unique<SimModem>(&pty, &panel);
            simModem->setOptions(QuickSimModemOptions());
        } else {
            Attach(&pty, &panel);
        }
        // Both codes are set so the code exchange succeeds; wrongAccessCodeEndsOffLine changes
        // only the access code to make it fail.
        panel.setPanelCode(0x0000);
        panel.setAccessCode(0x0000);
    }
    ~Rig() { front.setMainWindow(nullptr); }

    // What a person does: the way, the port typed in, then Connect.
    void typePort()
    {
        // The combo is editable; clearing first makes the typed device path replace, not extend,
        // whatever the box held.
        QLineEdit *edit = modem->cmbComPort->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, pty.devicePath());
    }
    // The kind is clicked first so the page enables the boxes for that kind before the port is
    // typed; tests check the result right after, without QTRY, so the click returns only once the
    // attempt has ended.
    void connect(QRadioButton *kind)
    {
        kind->click();
        typePort();
        QTest::mouseClick(modem->btnConnect, Qt::LeftButton);
    }
    QString onLineText() const { return main->gphOnLineStatus->text(); }
    QString statusTitle() const
    {
        // No null check: this relies on the status page existing in every main window the rig
        // makes.
        return qobject_cast<TfrmStatus *>(main->page(QStringLiteral("tabStatus")))->lblStatusTitle->text();
    }
    PanelLink &link() const { return *main->panelLink(); }
    QVariant downloading(const QString &column)
    {
        // Row 0 of table Downloading is the row of the one customer the rig adds.
        return fixture.data().table(QStringLiteral("Downloading"))->value(0, column);
    }
};

// OFF LINE with nothing left half open.
void verifyOffLine(Rig &rig)
{
    QCOMPARE(rig.onLineText(), QStringLiteral("OFF LINE"));
    QVERIFY(!rig.link().LinkConnected);
    QVERIFY(!rig.link().OperationInProgress);
    // Checked for cable links too, so the port is known to be let go whichever kind was used.
    QVERIFY(!rig.modem->manager().modem().isOpen());
    QVERIFY(rig.modem->btnConnect->isEnabled());
    // Get and Get All must be off with no link, while Connect must be back on.
    QVERIFY(!rig.download->btnGetDownload->isEnabled());
    QVERIFY(!rig.main->command(QStringLiteral("actGetAll"))->isEnabled());
    QVERIFY(rig.main->command(QStringLiteral("actConnect"))->isEnabled());
    QCOMPARE(rig.main->prgActionProgress->maximum(), 100);  // no longer moving on its own
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
}

}  // namespace

// Each slot builds its own Rig or fixture, so no link, port or window state carries from one test
// to the next.
class TestModemPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cableConnectGetAndSendAccess();
    void modemWithCallBack();
    void lumenPanelHidesTheTcpItem();
    void wrongAccessCodeEndsOffLine();
    void connectCommandShowsThePageWhenThePhoneIsMissing();
    void portThatCannotBeOpened();
    void unpluggedLineGoesOffLine();
    void lineDroppedMidGetLeavesEverythingIdle();
    void choosingAnotherPortEndsTheConnection();
    void traceFromCommandLineOrSettings();
    void enablingFollowsTheConnectionKind();
    void boxesFromTheCustomerCard();
    void settingsSavedAtCloseAndLoadedAtStart();
    void modemTemplates();
};

// One link carries the whole sequence: connect, Get, Send, then Disconnect, and every step must
// end with no message.
void TestModemPage::cableConnectGetAndSendAccess()
{
    Rig rig(false);
    rig.connect(rig.modem->rdbDirectConnection);

    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));
    QVERIFY(rig.link().LinkConnected);
    // The status page's refresh right after the connection is the last exchange: its reply's "OK".
    QCOMPARE(rig.main->stpInfo->text(), QStringLiteral("OK"));
    QVERIFY(qobject_cast<TfrmStatus *>(rig.main->page(QStringLiteral("tabStatus")))->lblDateTime->text() !=
            QStringLiteral("--/--/----  --:--:--"));
    // The title takes the model and version from the panel's identity reply; the same version text
    // is stored on the customer card.
    QCOMPARE(rig.statusTitle(), QStringLiteral("Κατάσταση συστήματος (Πίνακας Kestra32 - Tamrin version 7.0 - 15/03/21)"));
    QCOMPARE(rig.fixture.customers().field(QStringLiteral("PANEL_VERSION")).toString(), QStringLiteral("7.0 - 15/03/21"));
    // The interface cable runs at 9600; the commands follow the link.
    QCOMPARE(rig.modem->cmbBaudRate->currentText(), QStringLiteral("9600"));
    QVERIFY(!rig.modem->btnConnect->isEnabled());
    QVERIFY(rig.download->btnGetDownload->isEnabled());
    QVERIFY(rig.main->command(QStringLiteral("actGetAll"))->isEnabled());
    // The database menu stays off while a panel is connected.
    QVERIFY(!rig.main->menu(QStringLiteral("mnuDatabase"))->isEnabled());
    // The code exchange, then the status page's first refresh: the option byte and the status.
    QCOMPARE(rig.modem->edtPacketTotals->text(), QStringLiteral("3"));

    // Get: the panel's access area lands in the boxes and the customer's row.
    rig.panel.setArea(kAccessArea, QByteArray::fromHex("0000 00 0000 00 0567 00 01 05"));
    // The click returns after the Get, so the boxes and the customer's row can be compared at
    // once.
    QTest::mouseClick(rig.download->btnGetDownload, Qt::LeftButton);
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.download->edtCallbackBypassCode->text(), QStringLiteral("0567"));
    QVERIFY(rig.download->chkAnswerMachineBypass->isChecked());
    QCOMPARE(rig.download->spnRingsNumber->value(), 5);
    QCOMPARE(rig.downloading(QStringLiteral("CALLBACK_CODE")).toString(), QStringLiteral("0567"));
    QCOMPARE(rig.downloading(QStringLiteral("RINGS")).toInt(), 5);
    QVERIFY(!rig.link().OperationInProgress);
    // Send becomes possible only after a successful Get.
    QVERIFY(rig.download->btnSendDownload->isEnabled());

    // Send: the boxes as shown go to the panel.
    rig.download->edtCallbackBypassCode->clear();
    rig.download->chkAnswerMachineBypass->setChecked(false);
    rig.download->spnRingsNumber->setValue(12);
    QTest::mouseClick(rig.download->btnSendDownload, Qt::LeftButton);
    QVERIFY(rig.front.messages.isEmpty());
    // The whole area is compared as hex, so a value written to the wrong place fails here as well
    // as a wrong value.
    QCOMPARE(rig.panel.area(kAccessArea).toHex(), QByteArray("000000000000ffffff000c"));
    QVERIFY(rig.link().LinkConnected);

    QTest::mouseClick(rig.modem->btnDisconnect, Qt::LeftButton);
    verifyOffLine(rig);
    // An ordered Disconnect leaves this text in the status line, as a dropped line does in
    // lineDroppedMidGetLeavesEverythingIdle.
    QCOMPARE(rig.main->stpInfo->text(), QStringLiteral("Ο πίνακας αποσυνδέθηκε."));
}

void TestModemPage::modemWithCallBack()
{
    Rig rig(true);
    // The panel and the program must hold the same call-back code; loadFields copies the row just
    // changed into the page's boxes.
    rig.panel.setCallBackCode(0x5678);
    rig.fixture.data().table(QStringLiteral("Downloading"))->setValue(0, QStringLiteral("CALLBACK_CODE"), "5678");
    rig.download->loadFields();
    rig.modem->rdbModemConnection->click();
    QTest::keyClicks(rig.modem->edtModemPanelPhone, kPhone + QStringLiteral("x"));  // a letter is dropped
    QCOMPARE(rig.modem->edtModemPanelPhone->text(), kPhone);
    rig.typePort();
    QTest::mouseClick(rig.modem->btnConnect, Qt::LeftButton);

    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));
    QVERIFY(rig.front.notifications.contains(QStringLiteral("Κλήση Callback|Αναμένεται κλήση Callback.")));
    // The program answered the panel's call-back exactly once.
    QCOMPARE(rig.simModem->counters().answers, 1);
    QVERIFY(rig.simModem->commands().contains(QStringLiteral("ATDT") + kPhone));
    // The link counts as up only after the call-back has been answered and the codes exchanged
    // again.
    QVERIFY(rig.download->btnGetDownload->isEnabled());

    // The access area travels on the called-back line as well.
    QTest::mouseClick(rig.download->btnGetDownload, Qt::LeftButton);
    QVERIFY(rig.front.messages.isEmpty());
    QCOMPARE(rig.download->edtCallbackBypassCode->text(), QStringLiteral("5678"));

    QTest::mouseClick(rig.modem->btnDisconnect, Qt::LeftButton);
    verifyOffLine(rig);
    // Once for the call-back, once at the end.
    QCOMPARE(rig.simModem->counters().hangUps, 2);
}

void TestModemPage::lumenPanelHidesTheTcpItem()
{
    Rig rig(false);
    const QString tcpItem = QStringLiteral("Ρυθμίσεις TCP/IP");
    SimIdentity id = rig.panel.identity();
    // Model and model byte are set together so the identity reply names the Lumen consistently.
    id.model = SimModel::Lumen;
    id.modelByte = DefaultModelByte(SimModel::Lumen);
    rig.panel.setIdentity(id);
    rig.connect(rig.modem->rdbDirectConnection);
    QCOMPARE(rig.statusTitle(), QStringLiteral("Κατάσταση συστήματος (Πίνακας Lumen version 7.0 - 15/03/21)"));
    // The TCP/IP item is hidden for a Lumen panel and must reappear for the next panel.
    QVERIFY(!rig.main->isNavItemVisible(tcpItem));
    QTest::mouseClick(rig.modem->btnDisconnect, Qt::LeftButton);

    // The next panel is a Kestra32: the item comes back.
    rig.panel.setIdentity(SimIdentity());
    // Kind and port are still on the page from the first connect, so pressing Connect alone is
    // enough.
    QTest::mouseClick(rig.modem->btnConnect, Qt::LeftButton);
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));
    QVERIFY(rig.main->isNavItemVisible(tcpItem));
}

void TestModemPage::wrongAccessCodeEndsOffLine()
{
    Rig rig(false);
    rig.panel.setAccessCode(0x4321);
    rig.connect(rig.modem->rdbDirectConnection);

    // Exactly one message: the failed code exchange must not also raise a generic communication
    // error.
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, QStringLiteral("Λάθος κωδικός πρόσβασης"));
    QCOMPARE(rig.front.messages[0].text, QStringLiteral("Λανθασμένος κωδικός πρόσβασης."));
    verifyOffLine(rig);
    // A failed connect must not write the panel version to the customer card.
    QVERIFY(rig.fixture.customers().field(QStringLiteral("PANEL_VERSION")).toString().isEmpty());
}

void TestModemPage::connectCommandShowsThePageWhenThePhoneIsMissing()
{
    Rig rig(true);
    rig.modem->rdbModemConnection->click();
    rig.typePort();
    rig.modem->edtModemPanelPhone->clear();
    // The window starts on the customers page, so a switch to the communication page below proves
    // the command moved it.
    QCOMPARE(rig.main->currentSheet(), QStringLiteral("tabCustomers"));

    rig.main->command(QStringLiteral("actConnect"))->trigger();

    QCOMPARE(rig.main->currentSheet(), QStringLiteral("tabCommunication"));
    // The phone is checked before the port is used, so no dial is made.
    QCOMPARE(rig.front.captions(), QStringList{QStringLiteral("Απουσία τηλεφώνου")});
    // The about-box list records the widget the message points the person to: the empty phone box.
    QCOMPARE(rig.front.aboutBoxes, QList<QObject *>{rig.modem->edtModemPanelPhone});
    QCOMPARE(rig.simModem->counters().dials, 0);
    verifyOffLine(rig);

    // With the phone in place the same command connects from any page.
    rig.main->showSheet(QStringLiteral("tabCustomers"));
    rig.modem->edtModemPanelPhone->setText(kPhone);
    // Cleared so the check below sees only messages from the second attempt.
    rig.front.messages.clear();
    rig.main->command(QStringLiteral("actConnect"))->trigger();
    QVERIFY(rig.front.messages.isEmpty());
    // Unlike the failed attempt, a successful one leaves the person on the page they were on.
    QCOMPARE(rig.main->currentSheet(), QStringLiteral("tabCustomers"));
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));

    // Closing the window ends the connection and lets the port go.
    QVERIFY(rig.main->close());
    QVERIFY(!rig.modem->manager().modem().isOpen());
    QCOMPARE(rig.onLineText(), QStringLiteral("OFF LINE"));
    QCOMPARE(rig.simModem->counters().hangUps, 1);
}

void TestModemPage::portThatCannotBeOpened()
{
    Rig rig(false);
    rig.modem->rdbDirectConnection->click();
    // setEditText sets the path without key clicks; the path names no device, so opening fails.
    rig.modem->cmbComPort->setEditText(QStringLiteral("/dev/delvo-no-such-port"));
    QTest::mouseClick(rig.modem->btnConnect, Qt::LeftButton);

    QCOMPARE(rig.front.captions(), QStringList{QStringLiteral("Σφάλμα θύρας")});
    QVERIFY(rig.front.messages[0].text.startsWith(QStringLiteral("Η θύρα επικοινωνίας δεν είναι διαθέσιμη.")));
    verifyOffLine(rig);
    // Failure happens before anything is sent, so the panel sees no request.
    QCOMPARE(rig.panel.counters().requests, 0);
}

void TestModemPage::unpluggedLineGoesOffLine()
{
    Rig rig(false);
    rig.connect(rig.modem->rdbDirectConnection);
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));

    // The far end vanishes as an adapter pulled out does.
    rig.pty.hangUp();
    QTRY_COMPARE(rig.onLineText(), QStringLiteral("OFF LINE"));
    verifyOffLine(rig);
}

void TestModemPage::lineDroppedMidGetLeavesEverythingIdle()
{
    Rig rig(false);
    rig.connect(rig.modem->rdbDirectConnection);
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));
    // Request 1 was the code exchange; the codes Get reads seven blocks (requests 2 to 8). The
    // panel goes away without answering the fourth of them.
    rig.panel.addFault({SimFault::HangUp, 5, 5});
    auto *codes = qobject_cast<TfrmCodes *>(rig.main->page(QStringLiteral("tabCodes")));
    QVERIFY(codes);
    // Snapshot of the customer's rows, to prove a broken Get writes none of what it had read.
    const TableSet before = rig.fixture.data().readCustomerRows(rig.fixture.data().currentCustomerId());
    rig.main->showSheet(QStringLiteral("tabCodes"));
    QTest::mouseClick(codes->btnGetCodes, Qt::LeftButton);

    // Every flag, bar and button is back at rest, and the person is told the Get did not finish.
    verifyOffLine(rig);
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
    // Off because the link is down, not because a Get is running.
    QVERIFY(!codes->btnGetCodes->isEnabled());
    // A dropped line must not leave a cancel request pending for the next operation.
    QVERIFY(!rig.link().CancelRequested);
    QCOMPARE(rig.front.captions(), QStringList{QStringLiteral("Σφάλματα επικοινωνίας")});
    QCOMPARE(rig.front.messages[0].text, QStringLiteral("Η σύνδεση με τον πίνακα διακόπηκε. Η ενέργεια δεν ολοκληρώθηκε."));
    QCOMPARE(rig.main->stpInfo->text(), QStringLiteral("Ο πίνακας αποσυνδέθηκε."));
    QCOMPARE(rig.fixture.data().readCustomerRows(rig.fixture.data().currentCustomerId()), before);

    // The next Connect works at once, on the panel's new line.
    QString error;
    // The hang-up ended the old pseudo-terminal; opening a new one may give a new device path, so
    // the port is typed again.
    QVERIFY2(rig.pty.open(&error), qPrintable(error));
    rig.typePort();
    QTest::mouseClick(rig.modem->btnConnect, Qt::LeftButton);
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));
    QTest::mouseClick(codes->btnGetCodes, Qt::LeftButton);
    // Still the one message from the broken Get: the second Get added none.
    QCOMPARE(rig.front.messages.size(), 1);
    QVERIFY(rig.link().LinkConnected);
    QVERIFY(!rig.link().OperationInProgress);
}

void TestModemPage::choosingAnotherPortEndsTheConnection()
{
    Rig rig(false);
    rig.connect(rig.modem->rdbDirectConnection);
    QComboBox *ports = rig.modem->cmbComPort;
    // The same port again changes nothing.
    Q_EMIT ports->activated(ports->currentIndex());
    QCOMPARE(rig.onLineText(), QStringLiteral("ON LINE"));

    ports->addItem(QStringLiteral("/dev/delvo-other-port"));
    ports->setCurrentIndex(ports->count() - 1);
    // Selecting a different port ends the connection before the page switches to it.
    Q_EMIT ports->activated(ports->count() - 1);
    verifyOffLine(rig);
    // The panel was told before the port closed.
    QTRY_VERIFY(!rig.panel.log().filter(QStringLiteral("<- (5F5F5F)")).isEmpty());
}

void TestModemPage::traceFromCommandLineOrSettings()
{
    // Three standalone links, with no main window, cover the three sources of the trace path.
    QTemporaryDir dir;
    const QString fromArgs = dir.filePath(QStringLiteral("args.trace"));
    const QString fromIni = dir.filePath(QStringLiteral("ini.trace"));
    IniFile ini;
    ini.setValue(QStringLiteral("Trace Settings"), QStringLiteral("TraceFile"), fromIni);

    PanelLink viaArgs;
    // Both the argument and the settings give a path here, and the argument wins.
    openProtocolTrace(viaArgs, {QStringLiteral("delvolite"), QStringLiteral("--trace"), fromArgs}, ini);
    QVERIFY(viaArgs.trace().isOn());
    QCOMPARE(viaArgs.trace().path(), fromArgs);
    PanelLink viaIni;
    // With no argument, TraceFile under Trace Settings is used.
    openProtocolTrace(viaIni, {QStringLiteral("delvolite")}, ini);
    QVERIFY(viaIni.trace().isOn());
    QCOMPARE(viaIni.trace().path(), fromIni);
    PanelLink off;
    // Neither source gives a path, so the trace stays off.
    openProtocolTrace(off, {QStringLiteral("delvolite")}, IniFile());
    QVERIFY(!off.trace().isOn());
}

void TestModemPage::enablingFollowsTheConnectionKind()
{
    Rig rig(false);
    TfrmModem &page = *rig.modem;
    page.rdbModemConnection->click();
    // Muting disables the volume box; speaker on until connection enables it again below.
    page.rdbSpeakerMuted->click();
    QVERIFY(page.cmbBaudRate->isEnabled());
    QVERIFY(page.edtModemPanelPhone->isEnabled());
    QVERIFY(!page.cmbSpeakerVolume->isEnabled());
    QVERIFY(!page.rdbConnectStaticIP->isEnabled());
    // Each page kind is mirrored by a checked command: 0 for modem, 1 for direct, 2 for GPRS; the
    // Connect tooltip follows it too.
    QVERIFY(rig.main->command(QStringLiteral("actConnectionKind0"))->isChecked());
    QCOMPARE(rig.main->command(QStringLiteral("actConnect"))->toolTip(), QStringLiteral("Σύνδεση μέσω modem"));
    page.rdbSpeakerUntilConnection->click();
    QVERIFY(page.cmbSpeakerVolume->isEnabled());

    page.rdbDirectConnection->click();
    QVERIFY(page.cmbComPort->isEnabled());
    QVERIFY(!page.cmbBaudRate->isEnabled());
    // The direct kind fixes the rate at the interface cable's 9600 and disables the box.
    QCOMPARE(page.cmbBaudRate->currentText(), QStringLiteral("9600"));
    QVERIFY(!page.edtModemPanelPhone->isEnabled());
    QVERIFY(!page.cmbSpeakerVolume->isEnabled());
    QVERIFY(rig.main->command(QStringLiteral("actConnectionKind1"))->isChecked());
    QCOMPARE(rig.main->command(QStringLiteral("actConnect"))->toolTip(),
             QStringLiteral("Απευθείας σύνδεση (μέσω interface)"));

    // The main window's check button chooses the kind on the page.
    rig.main->command(QStringLiteral("actConnectionKind2"))->trigger();
    QVERIFY(page.rdbGPRSConnection->isChecked());
    QVERIFY(!page.cmbComPort->isEnabled());
    QVERIFY(page.rdbConnectStaticIP->isEnabled());
    page.rdbConnectStaticIP->click();
    // A static IP enables the four IP boxes and disables the address and dynamic-IP phone boxes.
    page.rdbStaticIP->click();
    QVERIFY(page.edtPanelIP[0]->isEnabled());
    QVERIFY(!page.edtPanelAddress->isEnabled());
    QVERIFY(!page.edtDynamicIPPhone->isEnabled());

}

void TestModemPage::boxesFromTheCustomerCard()
{
    Rig rig(false);
    CustomerRecords &customer = rig.fixture.customers();
    TfrmModem &page = *rig.modem;
    customer.setField(QStringLiteral("PANELPHONE"), kPhone);
    // The check box copies PANELPHONE from the card into the phone box.
    page.chkUpdatePhone->click();
    QCOMPARE(page.edtModemPanelPhone->text(), kPhone);
    // Showing the page takes the card again.
    customer.setField(QStringLiteral("PANELPHONE"), QStringLiteral("2109999999"));
    // Showing the page copies the card again, so later card changes are seen.
    rig.main->showSheet(QStringLiteral("tabCommunication"));
    QCOMPARE(page.edtModemPanelPhone->text(), QStringLiteral("2109999999"));

    // A card without a host name gives the address by IP.
    const QStringList octets {QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("1"), QStringLiteral("20")};
    for (int i = 0; i < 4; ++i)
        customer.setField(QStringLiteral("IP%1").arg(3 - i), octets[i]);
    customer.setField(QStringLiteral("PORT"), QStringLiteral("4001"));
    page.rdbGPRSConnection->click();
    page.chkUpdateIP->click();
    // With no host name on the card, the page chooses the static IP way.
    QVERIFY(page.rdbStaticIP->isChecked());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(page.edtPanelIP[i]->text(), octets[i]);
    QCOMPARE(page.edtPanelPort->text(), QStringLiteral("4001"));
    QVERIFY(!page.connectDataMissing());
    page.edtPanelPort->clear();
    // Any empty box needed by the chosen kind, here the port, counts as missing data.
    QVERIFY(page.connectDataMissing());
}

void TestModemPage::settingsSavedAtCloseAndLoadedAtStart()
{
    QString path;
    {
        // Close writes Modem Settings; flags are stored as the strings 1 and 0, the volume as its
        // index.
        Rig rig(false);
        rig.modem->rdbModemConnection->click();
        rig.modem->rdbSpeakerAlwaysOn->click();
        rig.modem->chkTRAVOX->click();
        rig.modem->edtModemPanelPhone->setText(kPhone);
        rig.modem->cmbSpeakerVolume->setCurrentIndex(2);
        rig.typePort();  // a device path no list holds
        QVERIFY(rig.main->close());
        const IniFile &ini = rig.fixture.data().settings();
        const QString section = QStringLiteral("Modem Settings");
        QCOMPARE(ini.value(section, QStringLiteral("PanelPhone")), kPhone);
        QCOMPARE(ini.value(section, QStringLiteral("SpeakerAlwaysOn")), QStringLiteral("1"));
        QCOMPARE(ini.value(section, QStringLiteral("SpeakerUntilConnection")), QStringLiteral("0"));
        QCOMPARE(ini.value(section, QStringLiteral("TRAVOX")), QStringLiteral("1"));
        QCOMPARE(ini.value(section, QStringLiteral("SpeakerVolume")), QStringLiteral("2"));
        QCOMPARE(ini.value(section, QStringLiteral("ComPortDevice")), rig.pty.devicePath());
        // A new main window (a new start) shows them again.
        TFMain &again = rig.fixture.mainWindow();
        auto *page = qobject_cast<TfrmModem *>(again.page(QStringLiteral("tabCommunication")));
        QCOMPARE(page->edtModemPanelPhone->text(), kPhone);
        QVERIFY(page->rdbSpeakerAlwaysOn->isChecked());
        QVERIFY(page->chkTRAVOX->isChecked());
        QCOMPARE(page->cmbSpeakerVolume->currentIndex(), 2);
        QVERIFY(page->rdbModemConnection->isChecked());
        QCOMPARE(page->cmbComPort->currentText(), rig.pty.devicePath());
        // Chosen from the list again, the typed path is forgotten.
        page->cmbComPort->addItem(QStringLiteral("ttyS0"));
        // Choosing a listed port clears ComPortDevice, which keeps only a typed path no list
        // holds.
        page->cmbComPort->setCurrentIndex(page->cmbComPort->count() - 1);
        QVERIFY(again.close());
        QCOMPARE(ini.value(section, QStringLiteral("ComPortDevice")), QString());
    }
}

void TestModemPage::modemTemplates()
{
    // Created before the fixture so the dialog's messages and questions are recorded.
    WidgetRecordingFront front;
    ShellFixture fixture;
    QVERIFY(fixture.isOpen());
    ModemOptions options;
    // The dialog edits the ModemOptions passed in, which is read back after accept.
    TFModemSettings dialog(&fixture.data(), options);
    dialog.activate();
    QVERIFY(!dialog.grbModemTemplates->isEnabled());  // default initialisation
    dialog.rdbCustomInitialization->click();
    QVERIFY(dialog.grbModemTemplates->isEnabled());
    QVERIFY(!dialog.edtDefaultCommands->isEnabled());

    // An empty name is refused with a naming error and adds no template.
    dialog.addTemplate(QString());
    QCOMPARE(front.captions(), QStringList{QStringLiteral("Σφάλμα ονομασίας")});
    dialog.addTemplate(QStringLiteral("First"));
    dialog.addTemplate(QStringLiteral("Second"));
    // Rows are counted from 0 here, but CurrentRecord is saved from 1: row 1 is stored as 2.
    QCOMPARE(dialog.currentRow(), 1);
    QTest::keyClicks(dialog.edtInitString, QStringLiteral("E0K1M1"));
    QTest::keyClicks(dialog.edtSRegisters, QStringLiteral("S7=10"));
    dialog.spnCallBackAnswerDials->setValue(5);
    dialog.accept();

    // OK keeps the templates and the keys; the modem initialisation uses the current one.
    QCOMPARE(options.callBackAnswerDials, 5);
    const IniFile &ini = fixture.data().settings();
    const QString section = QStringLiteral("Modem Settings");
    QCOMPARE(ini.value(section, QStringLiteral("CustomInitialization")), QStringLiteral("1"));
    QCOMPARE(ini.value(section, QStringLiteral("CurrentRecord")), QStringLiteral("2"));
    QCOMPARE(ini.value(section, QStringLiteral("CallBackAnswerDials")), QStringLiteral("5"));
    // A fresh ModemOptions and dialog read everything back from the settings alone.
    ModemOptions reread;
    TFModemSettings second(&fixture.data(), reread);
    second.activate();
    QCOMPARE(second.currentRow(), 1);
    const std::optional<ModemTemplate> t = second.currentTemplate();
    QVERIFY(t);
    QCOMPARE(t->name, QStringLiteral("Second"));
    QCOMPARE(t->initString, QStringLiteral("E0K1M1"));
    QCOMPARE(t->sRegisters, QStringLiteral("S7=10"));

    // Edits closed without OK are rolled back; a deletion asked and answered Yes stays.
    QTest::keyClicks(second.edtInitString, QStringLiteral("X9"));
    // Rejecting drops the unsaved init string; reactivating shows the saved E0K1M1.
    second.reject();
    second.activate();
    QCOMPARE(second.currentTemplate()->initString, QStringLiteral("E0K1M1"));
    // Answers are used in order: the first delete is answered No and keeps both rows, the second
    // Yes.
    front.answers = {Answer::No, Answer::Yes};
    second.btnDeleteTemplateClick();
    QCOMPARE(second.grdModemTemplates->model()->rowCount(), 2);
    second.btnDeleteTemplateClick();
    QCOMPARE(front.questions.size(), 2);
    second.reject();
    second.activate();
    // The reject after the Yes does not bring the template back: the deletion was made when
    // confirmed, leaving First as current.
    QCOMPARE(second.grdModemTemplates->model()->rowCount(), 1);
    QCOMPARE(second.currentTemplate()->name, QStringLiteral("First"));
    second.deactivate(false);
}

QTEST_MAIN(TestModemPage)
#include "tst_modem_page.moc"
