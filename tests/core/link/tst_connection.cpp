// The connection manager against the simulated panel over a real pseudo-terminal: the interface
// cable, the modem with dialling and call-back, the code exchange's answers and the disconnect.

#include <QTest>
#include <QTimer>

#include <memory>

#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "link_peers.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_modem.h"
#include "panelsim/sim_panel.h"
#include "core/areas/access.h"
#include "support/link_timing.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::sim;
using namespace delvo::test;

namespace {

// Keeps the short connect timings, so retries and pauses finish quickly, but puts back the
// programming time-out of a default-constructed LinkTiming.
LinkTiming shortTiming()
{
    LinkTiming t = ShortConnectTiming();
    t.programmingTimeoutMs = LinkTiming().programmingTimeoutMs;
    return t;
}

// The number the modem dials; the modem test expects it right after ATDT.
const QString kPhone = QStringLiteral("2101234567");

// A simulated panel on a pseudo-terminal, with or without its modem, and the program's link and
// connection manager pointed at it.
struct Rig {
    // Members are built in declaration order: the panel and pty exist before the constructor joins
    // them, and the link exists before the manager, which is built from it.
    RecordingFront front;
    SimPanel panel;
    PtyEndpoint pty;
    std::unique_ptr<SimModem> simModem;
    PanelLink link;
    ConnectionManager manager {link};
    AccessCodes codes {QStringLiteral("1111"), QStringLiteral("1234"), QString()};
    QStringList panelVersions;
    QList<int> models;
    QStringList titles;

    // Stops the whole run with qFatal if no pseudo-terminal opens, since every test here needs
    // one. With a modem, the simulated modem sits between the pty and the panel and must be
    // dialled; without one, the panel is attached straight to the pty, like the interface cable.
    explicit Rig(bool withModem)
    {
        link.setTiming(shortTiming());
        QString error;
        if (!pty.open(&error))
            qFatal("no pseudo-terminal: %s", qPrintable(error));
        if (withModem) {
            simModem = std::make_unique<SimModem>(&pty, &panel);
            simModem->setOptions(QuickSimModemOptions());
        } else {
            Attach(&pty, &panel);
        }
        SerialModem &m = manager.modem();
        m.portText = pty.devicePath();
        m.settings.connectionKind = withModem ? ModemConnection : DirectConnection;
        m.settings.panelPhone = kPhone;
        // The lambda reads rig.codes each time it is called, so a test may change the codes after
        // building the Rig and before clicking connect, as refusedExchange does.
        manager.accessCodes = [this] { return codes; };
        manager.writePanelVersion = [this](const QString &v) { panelVersions.append(v); };
        // Every model change and status title is recorded, so tests can check that each fired
        // exactly once and with what value.
        QObject::connect(&manager, &ConnectionManager::panelModelChanged, [this](int m) { models.append(m); });
        QObject::connect(&manager, &ConnectionManager::statusTitleChanged, [this](const QString &t) { titles.append(t); });
    }

    // Counts the log lines that end in "<- " followed by the frame, that is, the frames the panel
    // received exactly as given. Tests use it to count end frames and code exchanges.
    int framesReceived(const QString &frame) const
    {
        int n = 0;
        for (const QString &line : panel.log())
            n += line.endsWith(QStringLiteral("<- ") + frame) ? 1 : 0;
        return n;
    }
    QStringList captions() const
    {
        QStringList c;
        for (const ShownMessage &m : front.messages)
            c.append(m.caption);
        return c;
    }
};

// Off line with nothing left half open.
void verifyOffLine(Rig &rig)
{
    // Also requires that at least one command state was reported and that the last one is (false,
    // true). Connected tests expect the reverse pair.
    QVERIFY(!rig.link.LinkConnected);
    QVERIFY(!rig.manager.isOnLine());
    QVERIFY(!rig.manager.modem().isOpen());
    QVERIFY(!rig.link.OperationInProgress);
    QVERIFY(!rig.manager.busy());
    QVERIFY(!rig.front.commandStates.isEmpty());
    QCOMPARE(rig.front.commandStates.last(), qMakePair(false, true));
}

}  // namespace

class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void directConnectIdentifiesModel_data();
    void directConnectIdentifiesModel();
    void disconnectSendsEndFrameTwice();
    void cancelDuringCodeExchangeStillSendsEndFrames();
    void refusedExchange_data();
    void refusedExchange();
    void malformedAnswer_data();
    void malformedAnswer();
    void missingPort();
    void connectWhileOperationRunsDoesNothing();
    void modemInitDialAndExchange();
    void modemFailure_data();
    void modemFailure();
    void callBack_data();
    void callBack();
    void unpluggedPortDropsTheLink();
    void silentPanelShowsEveryAttempt();
    void unpluggedDuringAnOperation();
};

void TestConnection::directConnectIdentifiesModel_data()
{
    // Each row sets the simulated panel's model and model byte. It then gives the model number the
    // manager must report and the status title built from the answer.
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("modelByte");
    QTest::addColumn<int>("expectedModel");
    QTest::addColumn<QString>("expectedTitle");

    QTest::newRow("Kestra32") << "kestra32" << 0x20 << 1
                              << QStringLiteral("Κατάσταση συστήματος (Πίνακας Kestra32 - Tamrin version 7.0 - 15/03/21)");
    QTest::newRow("Lumen") << "lumen" << 0x10 << 2
                           << QStringLiteral("Κατάσταση συστήματος (Πίνακας Lumen version 7.0 - 15/03/21)");
    // 11 bytes: no model byte.
    QTest::newRow("Kestra16") << "kestra16" << 0 << 0
                              << QStringLiteral("Κατάσταση συστήματος (Πίνακας Kestra16 version 7.0 - 15/03/21)");
    // 12 bytes with a model byte the program does not know: the model stays as it was (2, set
    // before the test) and the title has an empty model text.
    QTest::newRow("unknown model byte") << "kestra32" << 0x33 << 2
                                        << QStringLiteral("Κατάσταση συστήματος ( 7.0 - 15/03/21)");
}

void TestConnection::directConnectIdentifiesModel()
{
    QFETCH(QString, model);
    QFETCH(int, modelByte);
    QFETCH(int, expectedModel);
    QFETCH(QString, expectedTitle);

    Rig rig(false);
    SimIdentity id = rig.panel.identity();
    id.model = *ModelFromName(model);
    id.modelByte = quint8(modelByte);
    rig.panel.setIdentity(id);
    // Setting LumenModel beforehand lets the unknown-byte row show that the model is kept, not
    // reset.
    rig.manager.PanelModel = LumenModel;
    // A stored option byte from an earlier connection must be dropped by the new code exchange,
    // which the optionByteRead check below confirms.
    rig.link.panel.setStoredOptionByte(0x81);  // read in an earlier connection
    rig.codes.customerId = 7;                     // the codes of customer 7

    rig.manager.btnConnectClick();

    QVERIFY(rig.link.LinkConnected);
    QVERIFY(rig.manager.isOnLine());
    QVERIFY(rig.manager.modem().isOpen());
    QCOMPARE(rig.manager.PanelModel, expectedModel);
    QCOMPARE(rig.models, QList<int>{expectedModel});
    // The firmware byte 0x70 is shown as the text "7.0" both in the manager and in the saved panel
    // version.
    QCOMPARE(rig.manager.FirmwareVersion, quint8(0x70));
    QCOMPARE(rig.manager.FirmwareVersionText, QStringLiteral("7.0"));
    // The transfers find the panel with the link; its option byte is to be read again.
    QCOMPARE(rig.link.panel.model, expectedModel);
    QCOMPARE(rig.link.panel.firmwareVersion, quint8(0x70));
    QVERIFY(!rig.link.panel.optionByteRead);
    // The connection is the customer's whose codes opened it.
    QCOMPARE(rig.link.panel.customerId, 7);
    QVERIFY(rig.link.panel.belongsTo(7));
    QVERIFY(!rig.link.panel.belongsTo(8));
    QCOMPARE(rig.panelVersions, QStringList{QStringLiteral("7.0 - 15/03/21")});
    QCOMPARE(rig.titles, QStringList{expectedTitle});
    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(rig.front.notifications.contains(
        QStringLiteral("Επιτυχής σύνδεση|Πραγματοποιήθηκε επιτυχής σύνδεση μέσω του interface.")));
    QCOMPARE(rig.front.commandStates.last(), qMakePair(true, false));
    QVERIFY(!rig.link.OperationInProgress);
    // 0x50 with the access code: no call-back code in the box.
    QCOMPARE(rig.framesReceived(RequestText(MakeRequest(QByteArray::fromHex("501234")))), 1);
}

void TestConnection::disconnectSendsEndFrameTwice()
{
    Rig rig(false);
    rig.manager.btnConnectClick();
    QVERIFY(rig.link.LinkConnected);
    rig.front.statusTexts.clear();

    rig.manager.btnDisconnectClick();

    verifyOffLine(rig);
    QCOMPARE(rig.front.statusTexts.last(), QStringLiteral("Ο πίνακας αποσυνδέθηκε."));
    // QTRY polls because the end frames may reach the simulated panel only after
    // btnDisconnectClick has returned.
    QTRY_COMPARE(rig.framesReceived(QStringLiteral("(5F5F5F)")), 2);
}

// A cancel ends the pauses of the disconnect at once; the end frames still reach the panel before
// the port closes.
void TestConnection::cancelDuringCodeExchangeStillSendsEndFrames()
{
    Rig rig(false);
    rig.panel.addFault({SimFault::Garble, 1, 1});  // the code exchange gets no answer
    // The single-shot timer can only fire while the blocking connect attempt is running the event
    // loop. Setting CancelRequested then ends the attempt, and both end frames must still be
    // logged.
    QTimer::singleShot(50, [&rig] { rig.link.CancelRequested = true; });

    rig.manager.btnConnectClick();

    verifyOffLine(rig);
    QTRY_COMPARE(rig.framesReceived(QStringLiteral("(5F5F5F)")), 2);
}

void TestConnection::refusedExchange_data()
{
    QTest::addColumn<QString>("panelCode");
    QTest::addColumn<QString>("accessCode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("codeExchanges");  // 0x50 frames the panel saw

    QTest::newRow("wrong panel code") << "2222" << "1234" << QStringLiteral("Λάθος κωδικός πίνακα")
                                      << QStringLiteral("Λανθασμένος κωδικός πίνακα.") << 1;
    QTest::newRow("wrong access code") << "1111" << "4321" << QStringLiteral("Λάθος κωδικός πρόσβασης")
                                       << QStringLiteral("Λανθασμένος κωδικός πρόσβασης.") << 1;
    // Nothing is sent at all.
    QTest::newRow("empty access code") << "1111" << "" << QStringLiteral("Σφάλμα κωδικού πρόσβασης")
                                       << QStringLiteral("Ο κωδικός πρόσβασης πρέπει να περιέχει 4 ψηφία.") << 0;
    QTest::newRow("non-hex access code") << "1111" << "12G4" << QStringLiteral("Σφάλμα κωδικού πρόσβασης")
                                         << QStringLiteral("Ο κωδικός πρόσβασης πρέπει να περιέχει 4 ψηφία.") << 0;
}

void TestConnection::refusedExchange()
{
    QFETCH(QString, panelCode);
    QFETCH(QString, accessCode);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, codeExchanges);

    Rig rig(false);
    rig.codes.panelCode = panelCode;
    rig.codes.accessCode = accessCode;
    rig.manager.btnConnectClick();

    verifyOffLine(rig);
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, caption);
    QCOMPARE(rig.front.messages[0].text, text);
    QCOMPARE(rig.front.messages[0].icon, MessageIcon::Error);
    QVERIFY(rig.panelVersions.isEmpty());
    // Subtracting the end frames from all requests leaves the code exchanges. For an empty or
    // non-hex access code this is 0, so the code is rejected before anything is sent.
    QTRY_COMPARE(rig.panel.counters().requests - rig.framesReceived(QStringLiteral("(5F5F5F)")), codeExchanges);
}

void TestConnection::malformedAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    const QString failure = QStringLiteral("Πολλαπλά λάθη επικοινωνίας με τον πίνακα.");
    // An access-granted reply too short to hold the firmware version.
    QTest::newRow("short 0x52") << QByteArray::fromHex("521111") << int(DirectConnection)
                                << QStringLiteral("Σφάλματα επικοινωνίας") << failure;
    QTest::newRow("unknown answer") << QByteArray::fromHex("60") << int(DirectConnection)
                                    << QStringLiteral("Σφάλματα επικοινωνίας") << failure;
    // Only a modem can take the panel's call back: the message says so and what to change.
    QTest::newRow("0x53 on the cable")
        << QByteArray::fromHex("53") << int(DirectConnection) << QStringLiteral("Κλήση Callback")
        << QStringLiteral("Ο πίνακας απάντησε ότι θα καλέσει πίσω (callback), κάτι που γίνεται μόνο σε σύνδεση μέσω "
                          "modem. Για σύνδεση μέσω interface ή TCP/IP αφήστε κενό τον «Κωδικό παράκαμψης callback» "
                          "στη σελίδα «Ρυθμίσεις πρόσβασης» και ελέγξτε τη ρύθμιση callback του πίνακα, ή συνδεθείτε "
                          "μέσω modem.");
}

void TestConnection::malformedAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    RecordingFront front;
    PtyPeer peer;
    QVERIFY(peer.open());
    // A bare PtyPeer replaces the simulated panel, so the answer can be any bytes. The reply is
    // wrapped as a frame and sent for each frame starting with "(50", the code exchange; other
    // frames, such as the end frames, get no answer.
    const QByteArray replyFrame = RequestText(MakeRequest(reply)).toLatin1();
    peer.onFrame = [&](const QByteArray &f) {
        if (f.startsWith("(50"))
            peer.send(replyFrame);
    };
    PanelLink link;
    link.setTiming(shortTiming());
    ConnectionManager manager(link);
    manager.modem().portText = peer.path();
    manager.modem().settings.connectionKind = kind;
    manager.accessCodes = [] { return AccessCodes {QStringLiteral("1111"), QStringLiteral("1234"), QString()}; };
    manager.btnConnectClick();

    QVERIFY(!link.LinkConnected);
    QVERIFY(!manager.modem().isOpen());
    QVERIFY(!link.OperationInProgress);
    QCOMPARE(front.commandStates.last(), qMakePair(false, true));
    QCOMPARE(front.messages.size(), 1);
    QCOMPARE(front.messages[0].caption, caption);
    QCOMPARE(front.messages[0].text, text);
}

void TestConnection::missingPort()
{
    Rig rig(false);
    // A path that does not exist: the port fails to open, one port error is shown, and no request
    // reaches the panel.
    rig.manager.modem().portText = QStringLiteral("/dev/delvo-no-such-port  (nothing)");
    rig.manager.btnConnectClick();

    verifyOffLine(rig);
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, QStringLiteral("Σφάλμα θύρας"));
    QVERIFY(rig.front.messages[0].text.startsWith(QStringLiteral("Η θύρα επικοινωνίας δεν είναι διαθέσιμη.")));
    QCOMPARE(rig.panel.counters().requests, 0);
}

void TestConnection::connectWhileOperationRunsDoesNothing()
{
    // Both connection kinds are tried, each with a fresh Rig. If an operation is already marked in
    // progress, the click must leave the port closed, report no command state, send nothing, and
    // keep the flag set.
    for (const int kind : {int(DirectConnection), int(ModemConnection)}) {
        Rig rig(kind == ModemConnection);
        rig.link.OperationInProgress = true;
        rig.manager.btnConnectClick();
        QVERIFY(!rig.manager.modem().isOpen());
        QVERIFY(rig.link.OperationInProgress);
        QVERIFY(rig.front.commandStates.isEmpty());
        QCOMPARE(rig.panel.counters().requests, 0);
    }
}

void TestConnection::modemInitDialAndExchange()
{
    Rig rig(true);
    rig.manager.btnConnectClick();

    QVERIFY(rig.front.messages.isEmpty());
    QVERIFY(rig.link.LinkConnected);
    QVERIFY(rig.manager.isOnLine());
    // The exact order of the AT commands: the initialisation strings first, then ATDT with kPhone
    // appended.
    QCOMPARE(rig.simModem->commands(),
             (QStringList {"ATE0", "AT", "ATE0V1X0&K3", "ATL2", "ATM1", "ATS7=250S10=255", "ATDT" + kPhone}));
    QVERIFY(rig.front.notifications.contains(QStringLiteral("Επιτυχής σύνδεση|Το modem συνδέθηκε επιτυχώς με τον πίνακα.")));
    QCOMPARE(rig.manager.PanelModel, int(Kestra32Model));
    QCOMPARE(rig.front.commandStates.last(), qMakePair(true, false));
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Γίνεται κλήση...")));

    rig.manager.btnDisconnectClick();
    verifyOffLine(rig);
    // The disconnect hangs the modem up exactly once and leaves it out of data mode.
    QCOMPARE(rig.simModem->counters().hangUps, 1);
    QVERIFY(!rig.simModem->dataMode());
}

void TestConnection::modemFailure_data()
{
    QTest::addColumn<int>("dial");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("dials");

    const QString notConnected = QStringLiteral("Αποτυχία σύνδεσης");
    const QString noInit = QStringLiteral("Σφάλμα αρχικοποίησης modem");
    // The dials column separates the cases. Dial results arise only after a good initialisation,
    // so they count one dial. A modem answering ERROR, a silent modem, or a phone of blanks only
    // fails before dialling, with zero dials.
    QTest::newRow("no carrier") << int(SimDialResult::NoCarrier) << int(SimAtAnswer::Ok) << kPhone << notConnected << 1;
    // Only CONNECT and NO CARRIER end the dial early: a busy line waits for the whole time-out.
    QTest::newRow("busy") << int(SimDialResult::Busy) << int(SimAtAnswer::Ok) << kPhone << notConnected << 1;
    QTest::newRow("no dial tone") << int(SimDialResult::NoDialTone) << int(SimAtAnswer::Ok) << kPhone << notConnected << 1;
    QTest::newRow("modem answers ERROR") << int(SimDialResult::Connect) << int(SimAtAnswer::Error) << kPhone << noInit << 0;
    QTest::newRow("silent modem") << int(SimDialResult::Connect) << int(SimAtAnswer::Silent) << kPhone << noInit << 0;
    QTest::newRow("no phone") << int(SimDialResult::Connect) << int(SimAtAnswer::Ok) << "  "
                              << QStringLiteral("Απουσία τηλεφώνου") << 0;
}

void TestConnection::modemFailure()
{
    QFETCH(int, dial);
    QFETCH(int, at);
    QFETCH(QString, phone);
    QFETCH(QString, caption);
    QFETCH(int, dials);

    Rig rig(true);
    SimModemOptions o = rig.simModem->options();
    o.dial = SimDialResult(dial);
    o.at = SimAtAnswer(at);
    rig.simModem->setOptions(o);
    rig.manager.modem().settings.panelPhone = phone;
    rig.manager.btnConnectClick();

    verifyOffLine(rig);
    QCOMPARE(rig.captions(), QStringList {caption});
    QCOMPARE(rig.simModem->counters().dials, dials);
    // No failure row lets any request reach the panel, since the code exchange only follows a
    // completed dial.
    QCOMPARE(rig.panel.counters().requests, 0);
}

void TestConnection::callBack_data()
{
    QTest::addColumn<int>("answerDials");
    QTest::addColumn<int>("minRings");
    QTest::newRow("answer at once") << 0 << 1;
    QTest::newRow("third ring") << 3 << 3;
}

void TestConnection::callBack()
{
    QFETCH(int, answerDials);
    QFETCH(int, minRings);

    Rig rig(true);
    // The panel's call-back code matches the one in the access codes, so the 0x51 request carrying
    // it leads the panel to call back.
    rig.panel.setCallBackCode(0x5678);
    rig.codes.callBackCode = QStringLiteral("5678");
    // Sets how many ring events pass before the call is answered. For 0 the first ring is
    // answered, which is why the incoming-call status count below uses qMax(1, answerDials).
    rig.manager.modem().options.callBackAnswerDials = answerDials;
    rig.manager.btnConnectClick();

    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.captions().join(QLatin1Char(','))));
    QVERIFY(rig.link.LinkConnected);
    QVERIFY(rig.manager.modem().isOpen());
    QCOMPARE(rig.front.commandStates.last(), qMakePair(true, false));
    QVERIFY(rig.front.notifications.contains(QStringLiteral("Κλήση Callback|Αναμένεται κλήση Callback.")));
    QVERIFY(rig.front.statusTexts.contains(QStringLiteral("Αναμένεται κλήση Callback...")));
    QCOMPARE(rig.simModem->counters().answers, 1);
    QVERIFY(rig.simModem->counters().rings >= minRings);
    // Every receive event with a RING counts; the call is answered on the event that reaches the
    // dialog's count (at once for 0).
    QCOMPARE(rig.front.statusTexts.count(QStringLiteral("Εισερχόμενη κλήση...")), qMax(1, answerDials));
    // The ring counter is back at zero once the call has been answered.
    QCOMPARE(rig.manager.modem().RingCount, 0);
    QVERIFY(rig.simModem->commands().contains(QStringLiteral("ATA")));
    // 0x51 twice: once asking for the call-back, once on the call.
    QCOMPARE(rig.framesReceived(RequestText(MakeRequest(QByteArray::fromHex("5112345678")))), 2);
    QCOMPARE(rig.panelVersions.size(), 1);
    // The modem was initialised again for the call.
    QCOMPARE(rig.simModem->commands().count(QStringLiteral("ATE0")), 2);

    rig.manager.btnDisconnectClick();
    verifyOffLine(rig);
}

void TestConnection::unpluggedPortDropsTheLink()
{
    Rig rig(false);
    rig.manager.btnConnectClick();
    QVERIFY(rig.link.LinkConnected);

    // The far end vanishes: the device reports an error as an unplugged adapter does.
    rig.pty.hangUp();
    // QTRY_VERIFY polls because the port error is noticed through the event loop after hangUp
    // returns; the link and command state are checked only after that.
    QTRY_VERIFY(!rig.manager.modem().isOpen());
    QVERIFY(!rig.link.LinkConnected);
    QVERIFY(!rig.manager.isOnLine());
    QCOMPARE(rig.front.commandStates.last(), qMakePair(false, true));
}

void TestConnection::silentPanelShowsEveryAttempt()
{
    Rig rig(false);
    // The specified ten attempts, each with a short time-out: nothing answers.
    LinkTiming timing = rig.link.timing();
    // The limit is raised to ten here, while each attempt keeps the short time-out of the Rig's
    // timing.
    timing.serialRetryLimit = 10;
    rig.link.setTiming(timing);
    // A drop fault at the first request leaves the code exchange unanswered on every attempt.
    rig.panel.addFault({SimFault::Drop, 1, 0});
    QList<bool> busy;
    QObject::connect(&rig.manager, &ConnectionManager::busyChanged, [&busy](bool b) { busy.append(b); });
    rig.manager.btnConnectClick();

    QVERIFY(!rig.link.LinkConnected);
    // Ten code exchanges reached the panel (then the two frames that end the connection).
    QTRY_COMPARE(rig.panel.log().filter(QStringLiteral("<- (50")).size(), 10);
    QStringList attempts;
    for (const QString &text : std::as_const(rig.front.statusTexts))
        if (text.startsWith(QStringLiteral("Γίνεται ανταλλαγή κωδικών...")))
            attempts.append(text);
    QStringList expected{QStringLiteral("Γίνεται ανταλλαγή κωδικών...")};
    // The first attempt shows the plain status text, and attempts 2 to 10 append the attempt
    // number and the limit of 10.
    for (int n = 2; n <= 10; ++n)
        expected.append(QStringLiteral("Γίνεται ανταλλαγή κωδικών... (προσπάθεια %1 από 10)").arg(n));
    QCOMPARE(attempts, expected);
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].text, QStringLiteral("Πολλαπλά λάθη επικοινωνίας με τον πίνακα."));
    // busyChanged goes true when the attempt starts and false once the failure has been handled.
    QCOMPARE(busy.first(), true);
    QCOMPARE(busy.last(), false);
}

void TestConnection::unpluggedDuringAnOperation()
{
    Rig rig(false);
    rig.manager.btnConnectClick();
    QVERIFY(rig.link.LinkConnected);
    rig.front.messages.clear();

    // The line goes away while the access area is being read: the read ends at once, without the
    // retries, the link is off line, and one message says that the read did not complete.
    rig.panel.addFault({SimFault::HangUp, rig.panel.counters().requests + 1, 0});
    // The hang-up fault sits on the next request number, so the read's very first request loses
    // the line.
    Row row;
    QVERIFY(!GetAccessArea(rig.link, row));
    QVERIFY(row.isEmpty());
    QVERIFY(!rig.link.LinkConnected);
    QVERIFY(!rig.manager.isOnLine());
    QVERIFY(!rig.link.OperationInProgress);
    QVERIFY(!rig.manager.modem().isOpen());
    // ErrorTotal stays 0: the dropped line ends the read at once and is not counted as a
    // communication error to retry.
    QCOMPARE(rig.link.ErrorTotal, 0);
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, QStringLiteral("Σφάλματα επικοινωνίας"));
    QCOMPARE(rig.front.messages[0].text, QStringLiteral("Η σύνδεση με τον πίνακα διακόπηκε. Η ενέργεια δεν ολοκληρώθηκε."));
    QCOMPARE(rig.front.commandStates.last(), qMakePair(false, true));
    QCOMPARE(rig.front.progress.last(), 0);
    // Once the read has ended and its single message is shown, lineDroppedDuringOperation no
    // longer returns true.
    QVERIFY(!rig.link.lineDroppedDuringOperation());
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
