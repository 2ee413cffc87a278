// Get all and Send all from the access page and the main menu, against the simulated panel over a
// pseudo-terminal: the question asked once, the access page shown, the bar's steps by the user's
// rights, the zones tab shown before coming back after a cancel, and the read-back after a send.

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "core/areas/tcp_module.h"
#include "core/areas/zones.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/programming/station_key.h"
#include "panelsim/sim_panel.h"
#include "support/database_fixture.h"
#include "support/page_panel_rig.h"
#include "ui/pages/access_page.h"
#include "ui/pages/zones_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

const QString kGetAllQuestion = QStringLiteral(
    "Επιβεβαίωση λήψης όλων|Είστε βέβαιοι ότι θέλετε να κάνετε λήψη όλων των προγραμματισμών;");
const QString kSendAllQuestion = QStringLiteral(
    "Επιβεβαίωση αποστολής όλων|Είστε βέβαιοι ότι θέλετε να κάνετε αποστολή όλων των προγραμματισμών;");

// The program on the simulated panel for a user (every right but those named) or the administrator.
struct AllRig : PagePanelRig {
    TfrmDownload *access = nullptr;
    TfrmZones *zones = nullptr;
    QList<int> bar;

    bool open(const QStringList &withoutRights = {}, bool administrator = true)
    {
        Row user;
        for (const char *right : {"PARAMETERS", "TIMES", "ZONES", "CODES", "PGM", "PHONES", "ENCODER", "DOWNLOAD",
                                  "WIRELESS", "POWERSUPPLIES", "TCP", "EVENTSPHONES"})
            user.insert(QLatin1String(right), !withoutRights.contains(QLatin1String(right)));
        if (!openFor(user, administrator))
            return false;
        // This installation's transport key and vector, so the module's station keys can travel.
        InstallStationKeySettings({QString::fromLatin1(kTestTransportKey), QString::fromLatin1(kTestTransportIv)});
        access = page<TfrmDownload>("tabDownload");
        zones = page<TfrmZones>("tabZones");
        if (!access || !zones)
            return false;
        QObject::connect(access->prgSendGetAll, &QProgressBar::valueChanged, [this](int v) { bar.append(v); });
        return true;
    }

    // Area numbers the panel was asked to read or write, each once, in order ("56 03" -> 0x03).
    QList<int> areasAsked(const char *command) const
    {
        QList<int> areas;
        for (const QString &request : PanelRequests(panel.sim.panel)) {
            if (!request.startsWith(QLatin1Char('(') + QLatin1String(command)))
                continue;
            const int area = request.mid(3, 2).toInt(nullptr, 16);
            if (!areas.contains(area))
                areas.append(area);
        }
        return areas;
    }
};

}  // namespace

class TestGetAllPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuAsksOnceAndShowsTheAccessPage_data();
    void menuAsksOnceAndShowsTheAccessPage();
    void buttonAsksAndCancelDoesNothing();
    void rightsDecideTheSteps_data();
    void rightsDecideTheSteps();
    void cancelDuringTheZonesBringsTheTabBack();
    void sendAllWithReadBack();
    void sendAllWithoutTransportKeyNamesTheModule();
};

void TestGetAllPage::menuAsksOnceAndShowsTheAccessPage_data()
{
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("command");
    QTest::newRow("Get all") << false << kGetAllQuestion << QStringLiteral("56");
    QTest::newRow("Send all") << true << kSendAllQuestion << QStringLiteral("58");
}

void TestGetAllPage::menuAsksOnceAndShowsTheAccessPage()
{
    QFETCH(bool, send);
    QFETCH(QString, question);
    QFETCH(QString, command);
    AllRig rig;
    QVERIFY(rig.open());
    rig.front.answers = {Answer::Ok, Answer::Yes};  // the run, then the wireless page's own question
    QAction *entry = rig.main->command(send ? QStringLiteral("actSendAll") : QStringLiteral("actGetAll"));
    QVERIFY(entry->isEnabled());
    entry->trigger();
    // Asked once by the run; the wireless page asks its own question inside it.
    QCOMPARE(rig.front.questions.size(), 2);
    QCOMPARE(rig.front.questions.first(), question);
    QVERIFY(rig.front.questions.last().startsWith(QStringLiteral("Delvo|")));
    QCOMPARE(rig.main->currentSheet(), QStringLiteral("tabDownload"));
    // Parameters (and bells), times, zone data and alarm codes of both groups, descriptions, codes,
    // outputs, phones, encoder, access: every area image, in the order of the steps (the others
    // are in memory).
    QCOMPARE(rig.areasAsked(qPrintable(command)), (QList<int>{0x01, 0x0B, 0x02, 0x03, 0x0A, 0x09, 0x04, 0x05, 0x06, 0x07, 0x08}));
    QCOMPARE(rig.access->prgSendGetAll->value(), 0);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
    // The navigation marks the page the run shows; the run ends by saying what it did.
    auto *navigation = rig.main->findChild<QTreeWidget *>(QStringLiteral("nvbMain"));
    QVERIFY(navigation->currentItem());
    QCOMPARE(navigation->currentItem()->text(0), QStringLiteral("Ρυθμίσεις πρόσβασης"));
    const QString heading = send ? QStringLiteral("Η αποστολή όλων ολοκληρώθηκε επιτυχώς.")
                                 : QStringLiteral("Η λήψη όλων ολοκληρώθηκε επιτυχώς.");
    QCOMPARE(rig.front.notifications,
             QStringList{(send ? QStringLiteral("Αποστολή όλων|") : QStringLiteral("Λήψη όλων|")) + heading});
    const QStringList summary = rig.access->memAllSummary->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(summary.value(0), heading);
    QCOMPARE(summary.value(1), QStringLiteral(
        "Ολοκληρώθηκαν (16): Παράμετροι πίνακα, Προγραμματισμός χρόνων, Προγραμματισμός ζωνών (Ζώνες πίνακα "
        "Tamrin-Kestra), Προγραμματισμός ζωνών (Επέκταση ζωνών), Περιγραφές ζωνών (Ζώνες πίνακα Tamrin-Kestra), "
        "Περιγραφές ζωνών (Επέκταση ζωνών), Προγραμματισμός κωδικών, Προγραμματισμός PGM's (12), Προγραμματισμός "
        "τηλεφώνων, Παράμετροι κωδικοποιητή, Ρυθμίσεις πρόσβασης, Ασύρματα περιφερειακά, Τροφοδοτικά bus, Ρυθμίσεις "
        "TCP/IP, Ενημέρωση με SMS (Τμήμα 1), Ενημέρωση με SMS (Τμήμα 2)"));
}

void TestGetAllPage::buttonAsksAndCancelDoesNothing()
{
    AllRig rig;
    QVERIFY(rig.open());
    rig.front.answers = {Answer::Cancel};
    rig.access->btnSendAll->click();
    QCOMPARE(rig.front.questions, QStringList{kSendAllQuestion});
    QVERIFY(PanelRequests(rig.panel.sim.panel).isEmpty());
    QVERIFY(rig.bar.isEmpty());
}

void TestGetAllPage::rightsDecideTheSteps_data()
{
    QTest::addColumn<QStringList>("withoutRights");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QList<int>>("bar");
    const QList<int> every{7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 100, 0};
    QTest::newRow("the administrator") << QStringList{"ZONES"} << true << every;
    QTest::newRow("a user with every right") << QStringList() << false << every;
    QTest::newRow("a user without ZONES")
        << QStringList{"ZONES"} << false << QList<int>{7, 14, 35, 42, 49, 56, 63, 70, 77, 84, 91, 100, 0};
    QTest::newRow("a user without TIMES and DOWNLOAD")
        << QStringList{"TIMES", "DOWNLOAD"} << false << QList<int>{7, 21, 28, 35, 42, 49, 56, 70, 77, 84, 91, 100, 0};
}

void TestGetAllPage::rightsDecideTheSteps()
{
    QFETCH(QStringList, withoutRights);
    QFETCH(bool, administrator);
    QFETCH(QList<int>, bar);
    AllRig rig;
    QVERIFY(rig.open(withoutRights, administrator));
    int tabChanges = 0;
    connect(rig.zones->tabZones, &QTabBar::currentChanged, this, [&tabChanges] { ++tabChanges; });
    rig.access->btnGetAllClick(false);
    QCOMPARE(rig.bar, bar);
    QCOMPARE(tabChanges > 0, !withoutRights.contains(QStringLiteral("ZONES")) || administrator);
    QCOMPARE(rig.zones->tabZones->currentIndex(), 0);
}

void TestGetAllPage::cancelDuringTheZonesBringsTheTabBack()
{
    AllRig rig;
    QVERIFY(rig.open());
    rig.zones->tabZones->setCurrentIndex(1);  // "Επέκταση ζωνών"
    // The user cancels while the panel's zone data (area 0x03) is being read.
    connect(&rig.panel.sim.panel, &sim::SimPanel::logged, this, [&rig](const QString &line) {
        if (line.contains(QLatin1String(" <- (5603")))
            rig.panel.link.requestCancel();
    });
    QList<int> shownTabs;
    connect(rig.zones->tabZones, &QTabBar::currentChanged, this, [&shownTabs](int k) { shownTabs.append(k); });
    rig.access->btnGetAllClick(false);
    QCOMPARE(rig.bar, (QList<int>{7, 14, 21, 100, 0}));
    QCOMPARE(shownTabs, (QList<int>{0, 1}));
    QCOMPARE(rig.areasAsked("56"), (QList<int>{0x01, 0x0B, 0x02, 0x03}));
    // Both bars are back at 0, and the run says where it stopped.
    QCOMPARE(rig.main->prgActionProgress->value(), 0);
    QCOMPARE(rig.front.messages.size(), 1);
    QCOMPARE(rig.front.messages[0].caption, QStringLiteral("Λήψη όλων"));
    QCOMPARE(rig.front.messages[0].icon, MessageIcon::Warning);
    const QStringList lines = rig.front.messages[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Η λήψη όλων διακόπηκε από τον χρήστη."));
    QCOMPARE(lines.value(1), QStringLiteral("Ολοκληρώθηκαν (2): Παράμετροι πίνακα, Προγραμματισμός χρόνων"));
    QCOMPARE(lines.value(2), QStringLiteral("Σταμάτησε στο: Προγραμματισμός ζωνών (Ζώνες πίνακα Tamrin-Kestra)."));
    QVERIFY(lines.value(3).startsWith(QStringLiteral("Δεν έγιναν (13): Προγραμματισμός ζωνών (Επέκταση ζωνών), ")));
    QCOMPARE(rig.access->memAllSummary->toPlainText(), rig.front.messages[0].text);
}

void TestGetAllPage::sendAllWithReadBack()
{
    AllRig rig;
    QVERIFY(rig.open());
    rig.access->chkVerifyAfterSend->setChecked(true);
    rig.front.answers = {Answer::Yes};  // the wireless page's question inside the run
    rig.access->btnSendAllClick(false);
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
    QCOMPARE(rig.front.notifications,
             (QStringList{QStringLiteral("Αποστολή όλων|Η αποστολή όλων ολοκληρώθηκε επιτυχώς."),
                          QStringLiteral("Έλεγχος αποστολής|Ο πίνακας διαβάστηκε ξανά: κρατά ό,τι στάλθηκε.")}));
    // Written, then read back, area by area.
    QCOMPARE(rig.areasAsked("56"), (QList<int>{0x01, 0x0B, 0x02, 0x03, 0x0A, 0x09, 0x04, 0x05, 0x06, 0x07, 0x08}));
    QCOMPARE(rig.access->prgSendGetAll->value(), 0);
}

// A fresh setup without the transport key: Send all passes the module's step by, and its summary
// says which setting is missing instead of stopping at a message.
void TestGetAllPage::sendAllWithoutTransportKeyNamesTheModule()
{
    AllRig rig;
    QVERIFY(rig.open());
    InstallStationKeySettings({});
    const QByteArray module(kTcpImageBytes, char(0x5A));
    rig.panel.sim.panel.setMemory(kTcpBaseAddress, module);
    rig.front.answers = {Answer::Yes};  // the wireless page's question inside the run
    rig.access->btnSendAllClick(false);
    QCOMPARE(rig.front.captions(), QStringList{QStringLiteral("Αποστολή όλων")});
    const QStringList lines = rig.front.messages[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Η αποστολή όλων ολοκληρώθηκε με προβλήματα."));
    QVERIFY(lines.value(1).startsWith(QStringLiteral("Ολοκληρώθηκαν (15): Παράμετροι πίνακα, ")));
    QCOMPARE(lines.mid(2), (QStringList{QStringLiteral("Παραλείφθηκαν (1):"),
                                        QStringLiteral("  • Ρυθμίσεις TCP/IP: λείπει η ρύθμιση TransportKey")}));
    // The module's memory was not written.
    QCOMPARE(rig.panel.sim.panel.memory(kTcpBaseAddress, kTcpImageBytes), module);
}

QTEST_MAIN(TestGetAllPage)
#include "tst_get_all_page.moc"
