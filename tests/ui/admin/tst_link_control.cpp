// The person stays in charge of the link: the main window's Cancel and Disconnect commands against
// the simulated panel on a pseudo-terminal, during a Get over the cable, while the modem dials and
// while it waits for the panel's call-back. The waits keep their specified lengths, so a command
// that did not wake them would let the operation run on (and the test see it).

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/database/data_module.h"
#include "core/base/data_root.h"
#include "core/base/instance_lock.h"
#include "core/database/table_model.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "panelsim/sim_panel.h"
#include "ui/admin/modem_page.h"
#include "ui/pages/access_page.h"
#include "ui/pages/codes_page.h"
#include "support/link_timing.h"
#include "support/shell_fixture.h"
#include "support/widget_recording_front.h"

using namespace delvo;
using namespace delvo::sim;
using namespace delvo::test;

namespace {

constexpr quint8 kCodesArea = 0x04;
const QString kCancelText = QStringLiteral("Ακύρωση ενέργειας από χρήστη.");

// Short connecting, but the block pause, the reply time-out, the dial and the call-back wait as
// specified.
LinkTiming ControlTiming()
{
    LinkTiming t = ShortConnectTiming();
    const LinkTiming specified;
    t.blockPauseMs = specified.blockPauseMs;
    t.programmingTimeoutMs = specified.programmingTimeoutMs;
    t.dialTimeoutMs = specified.dialTimeoutMs;
    t.callBackWaitMs = specified.callBackWaitMs;
    return t;
}

QByteArray CodesImage()
{
    QByteArray image(490, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

// The program with one customer and the simulated panel on a pseudo-terminal, directly or through
// its modem; the main window's own link and connection manager.
struct Rig {
    WidgetRecordingFront front;
    ShellFixture fixture;
    TFMain *main = nullptr;
    TfrmModem *modem = nullptr;
    TfrmCodes *codes = nullptr;
    SimPanel panel;
    PtyEndpoint pty;
    std::unique_ptr<SimModem> simModem;

    explicit Rig(bool withModem, const SimModemOptions &options = QuickSimModemOptions())
    {
        if (!fixture.isOpen() || fixture.customers().add() < 0)
            qFatal("no customer database");
        main = &fixture.mainWindow();
        front.setMainWindow(main);
        main->panelLink()->setTiming(ControlTiming());
        modem = qobject_cast<TfrmModem *>(main->page(QStringLiteral("tabCommunication")));
        codes = qobject_cast<TfrmCodes *>(main->page(QStringLiteral("tabCodes")));
        QString error;
        if (!modem || !codes || !pty.open(&error))
            qFatal("no pages or no pseudo-terminal: %s", qPrintable(error));
        if (withModem) {
            simModem = std::make_unique<SimModem>(&pty, &panel);
            simModem->setOptions(options);
        } else {
            Attach(&pty, &panel);
        }
        panel.setPanelCode(0x0000);
        panel.setAccessCode(0x0000);
        panel.setArea(kCodesArea, CodesImage());
    }
    ~Rig() { front.setMainWindow(nullptr); }

    void connect(QRadioButton *kind)
    {
        kind->click();
        QLineEdit *edit = modem->cmbComPort->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, pty.devicePath());
        QTest::mouseClick(modem->btnConnect, Qt::LeftButton);
    }
    void connectByCable()
    {
        connect(modem->rdbDirectConnection);
        QVERIFY(link().LinkConnected);
    }
    void command(const char *name) { main->command(QString::fromLatin1(name))->trigger(); }
    // The command, as soon as the event loop runs again (from inside the operation's wait).
    void commandSoon(const char *name)
    {
        QMetaObject::invokeMethod(main, [this, name] { command(name); }, Qt::QueuedConnection);
    }
    // Runs `then` once, as soon as `condition` holds (looked at every few ms).
    void when(std::function<bool()> condition, std::function<void()> then)
    {
        auto *poll = new QTimer(main);
        QObject::connect(poll, &QTimer::timeout, main, [poll, condition, then] {
            if (!condition())
                return;
            poll->deleteLater();
            poll->stop();
            then();
        });
        poll->start(2);
    }
    PanelLink &link() const { return *main->panelLink(); }
    TableSet rows() { return fixture.data().readCustomerRows(fixture.data().currentCustomerId()); }
    QString statusText() const { return main->stpInfo->text(); }
    QStringList requestsFrom(int first) const
    {
        QStringList r;
        for (const QString &line : panel.log())
            if (line.contains(QLatin1String(" <- ")) && line.section(QLatin1Char(' '), 0, 0).mid(1).toInt() >= first)
                r.append(line.section(QLatin1String(" <- "), 1));
        return r;
    }
};

// OFF LINE, at rest, nothing left half open.
void verifyAtRest(Rig &rig)
{
    QCOMPARE(rig.main->gphOnLineStatus->text(), QStringLiteral("OFF LINE"));
    QVERIFY(!rig.link().LinkConnected);
    QVERIFY(!rig.link().OperationInProgress);
    QVERIFY(!rig.modem->manager().modem().isOpen());
    QVERIFY(rig.modem->btnConnect->isEnabled());
    QVERIFY(rig.main->command(QStringLiteral("actConnect"))->isEnabled());
    QVERIFY(!rig.codes->btnGetCodes->isEnabled());
    QCOMPARE(rig.main->prgActionProgress->maximum(), 100);
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
}

}  // namespace

class TestLinkControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelDuringGet_data();
    void cancelDuringGet();
    void disconnectDuringBlockPause();
    void panelLockWhileConnected();
    void cancelWhileDialling();
    void cancelDuringCallBackWait();
};

void TestLinkControl::cancelDuringGet_data()
{
    QTest::addColumn<bool>("inPause");
    QTest::newRow("while the panel's reply is awaited") << false;
    QTest::newRow("in the pause after a reply") << true;
}

// Cancel during a codes Get with a panel that answers: the Get ends there, the rows stay as they
// were, the link stays up and the next Get works.
void TestLinkControl::cancelDuringGet()
{
    QFETCH(bool, inPause);
    Rig rig(false);
    rig.connectByCable();
    const TableSet before = rig.rows();
    const int third = rig.panel.counters().requests + 3;
    if (!inPause) {
        SimFaultTiming slow;
        slow.delayMs = 2000;
        rig.panel.setFaultTiming(slow);
        rig.panel.addFault({SimFault::Delay, third, third});
    }
    bool pressed = false;
    const auto press = [&] {
        if (!pressed && rig.link().OperationInProgress) {
            pressed = true;
            rig.commandSoon("actCancel");
        }
    };
    if (inPause) {
        // Once the panel has put its reply to the third request on the line.
        QObject::connect(&rig.panel, &SimPanel::idle, rig.main, [&] {
            if (rig.panel.counters().requests == third)
                press();
        });
    } else {
        QObject::connect(&rig.panel, &SimPanel::logged, rig.main, [&](const QString &line) {
            if (line.startsWith(QStringLiteral("#%1 <-").arg(third)))
                press();
        });
    }
    rig.codes->btnGetCodes->click();
    QVERIFY(!rig.link().OperationInProgress);
    QCOMPARE(rig.panel.counters().requests, third);
    QCOMPARE(rig.link().ErrorTotal, 0);
    QVERIFY(rig.rows() == before);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
    QCOMPARE(rig.statusText(), kCancelText);
    QVERIFY(rig.link().LinkConnected);
    QVERIFY(rig.codes->btnGetCodes->isEnabled());
    QCOMPARE(rig.main->prgActionProgress->value(), 0);

    // The late reply of the slow case has come and gone before the next Get.
    QTRY_COMPARE(rig.panel.counters().replies, rig.panel.counters().requests);
    rig.codes->btnGetCodes->click();
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(!(rig.rows() == before));
}

// Disconnect in the pause between two blocks of a Get: the Get ends at once without a message, the
// panel hears the end of the connection and nothing else, and a new Connect and Get work.
void TestLinkControl::disconnectDuringBlockPause()
{
    Rig rig(false);
    rig.connectByCable();
    const TableSet before = rig.rows();
    const int third = rig.panel.counters().requests + 3;
    QObject::connect(&rig.panel, &SimPanel::idle, rig.main, [&] {
        if (rig.panel.counters().requests == third)
            rig.commandSoon("actDisconnect");
    });
    rig.codes->btnGetCodes->click();
    verifyAtRest(rig);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
    QVERIFY(rig.rows() == before);
    QCOMPARE(rig.link().ErrorTotal, 0);
    QTRY_COMPARE(rig.requestsFrom(third + 1), (QStringList {"(5F5F5F)", "(5F5F5F)"}));
    QCOMPARE(rig.statusText(), QStringLiteral("Ο πίνακας αποσυνδέθηκε."));

    rig.connectByCable();
    rig.codes->btnGetCodes->click();
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(!(rig.rows() == before));
}

// While connected the program holds the customer's panel lock (a jobs run skips that panel); a
// panel whose jobs hold the lock is not connected to, and the person is told why.
void TestLinkControl::panelLockWhileConnected()
{
    Rig rig(false);
    const QString lockPath = PanelLockPath(rig.fixture.dataRoot(), rig.fixture.data().currentCustomerId());
    InstanceLock other;
    rig.connectByCable();
    QCOMPARE(other.acquire(lockPath, nullptr), InstanceLock::Result::HeldElsewhere);
    rig.command("actDisconnect");
    verifyAtRest(rig);
    QCOMPARE(other.acquire(lockPath, nullptr), InstanceLock::Result::Locked);

    const int requests = rig.panel.counters().requests;
    rig.connect(rig.modem->rdbDirectConnection);
    verifyAtRest(rig);
    QCOMPARE(rig.panel.counters().requests, requests);
    QCOMPARE(rig.front.captions(), QStringList{QStringLiteral("Ο πίνακας είναι σε χρήση")});
    other.release();
    rig.connectByCable();
}

// Cancel while the modem dials (its answer would come only after a minute, within the specified
// 180 s): the attempt ends at once, without a failure message, and the port is let go.
void TestLinkControl::cancelWhileDialling()
{
    SimModemOptions options = QuickSimModemOptions();
    options.dialDelayMs = 60000;
    Rig rig(true, options);
    rig.modem->rdbModemConnection->click();
    QTest::keyClicks(rig.modem->edtModemPanelPhone, QStringLiteral("2101234567"));
    rig.when([&] { return rig.simModem->counters().dials == 1; }, [&] { rig.command("actCancel"); });
    rig.connect(rig.modem->rdbModemConnection);
    verifyAtRest(rig);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
    QCOMPARE(rig.statusText(), kCancelText);
    QCOMPARE(rig.simModem->counters().dials, 1);
}

// Cancel while waiting for the panel's call-back (which would come only after a minute): the
// wait ends at once with the specified information message.
void TestLinkControl::cancelDuringCallBackWait()
{
    SimModemOptions options = QuickSimModemOptions();
    options.callBackDelayMs = 60000;
    Rig rig(true, options);
    rig.panel.setCallBackCode(0x5678);
    rig.fixture.data().table(QStringLiteral("Downloading"))->setValue(0, QStringLiteral("CALLBACK_CODE"), "5678");
    qobject_cast<TfrmDownload *>(rig.main->page(QStringLiteral("tabDownload")))->loadFields();
    rig.modem->rdbModemConnection->click();
    QTest::keyClicks(rig.modem->edtModemPanelPhone, QStringLiteral("2101234567"));
    rig.when([&] { return rig.front.notifications.contains(QStringLiteral("Κλήση Callback|Αναμένεται κλήση Callback.")); },
             [&] { rig.commandSoon("actCancel"); });
    rig.connect(rig.modem->rdbModemConnection);
    verifyAtRest(rig);
    QCOMPARE(rig.front.captions(), QStringList {QStringLiteral("Ακύρωση ενέργειας")});
    QCOMPARE(rig.front.messages[0].text, QStringLiteral("Ακύρωση ενέργειας από τον χρήστη."));
    QCOMPARE(rig.simModem->counters().rings, 0);
}

QTEST_MAIN(TestLinkControl)
#include "tst_link_control.moc"
