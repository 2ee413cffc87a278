// What Get all and Send all do on the pages they run through, against the simulated panel: the
// wireless page asks its own question inside the run (and not once "Να μην ερωτηθώ ξανά" is ticked),
// and the SMS page shows each partition as it is transferred, Get all ending on the first.

#include <QTabBar>
#include <QPlainTextEdit>
#include <QTest>

#include "core/base/text.h"
#include "core/programming/station_key.h"
#include "panelsim/sim_panel.h"
#include "support/database_fixture.h"
#include "support/page_panel_rig.h"
#include "ui/pages/access_page.h"
#include "ui/pages/events_phones_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

QString wirelessQuestion(bool send)
{
    return QStringLiteral("Delvo|") + u("Προειδοποίηση") + QLatin1Char('|') +
           (send ? u("Προσοχή! Η αποστολή αφορά όλα τα ασύρματα περιφερειακά (αποστολή όλων των καρτελών).")
                 : u("Προσοχή! Η λήψη αφορά όλα τα ασύρματα περιφερειακά (λήψη όλων των καρτελών).")) +
           QStringLiteral("\r\n") + u("Συνέχεια;");
}

// Requests that start so (a write of the wireless map's first block is "(673400…").
int requestsStarting(const PagePanelRig &rig, const char *start)
{
    int n = 0;
    for (const QString &request : PanelRequests(rig.panel.sim.panel))
        n += request.startsWith(QLatin1String(start));
    return n;
}

struct AllPagesRig : PagePanelRig {
    TfrmDownload *access = nullptr;
    TfrmEventsPhones *sms = nullptr;

    bool open()
    {
        if (!PagePanelRig::open())
            return false;
        InstallStationKeySettings({QString::fromLatin1(kTestTransportKey), QString::fromLatin1(kTestTransportIv)});
        access = page<TfrmDownload>("tabDownload");
        sms = page<TfrmEventsPhones>("tabEventsPhones");
        return access && sms;
    }
};

}  // namespace

class TestAllOnPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wirelessQuestionInsideTheRun()
    {
        AllPagesRig rig;
        QVERIFY(rig.open());
        // No: the wireless area is not sent, the rest is.
        rig.front.answers = {Answer::No};
        rig.access->btnSendAllClick(false);
        QCOMPARE(rig.front.questions, QStringList{wirelessQuestion(true)});
        QCOMPARE(requestsStarting(rig, "(673400"), 0);
        QVERIFY(requestsStarting(rig, "(58") > 0);
        // The run's end names the wireless step among those not done; nothing else is told.
        QCOMPARE(rig.front.captions(), QStringList{u("Αποστολή όλων")});
        QVERIFY2(rig.front.messages.first().text.contains(u("Ασύρματα περιφερειακά")), qPrintable(rig.front.messages.first().text));
        QVERIFY(!rig.front.messages.first().text.contains(u("Ρυθμίσεις πρόσβασης: ")));
        rig.front.messages.clear();

        // Yes with "Να μην ερωτηθώ ξανά": sent, and the next Send all asks nothing.
        rig.front.answers = {Answer::Yes};
        rig.front.verifications = {true};
        rig.access->btnSendAllClick(false);
        QCOMPARE(rig.front.questions.size(), 2);
        QCOMPARE(requestsStarting(rig, "(673400"), 1);
        rig.access->btnSendAllClick(false);
        QCOMPARE(rig.front.questions.size(), 2);
        QCOMPARE(requestsStarting(rig, "(673400"), 2);

        // Get all asks the Get question, which is still its own.
        rig.front.answers = {Answer::No};
        rig.access->btnGetAllClick(false);
        QCOMPARE(rig.front.questions.size(), 3);
        QCOMPARE(rig.front.questions.last(), wirelessQuestion(false));
        QCOMPARE(requestsStarting(rig, "(663400"), 0);
    }

    void smsPartitionFollowsTheRun()
    {
        AllPagesRig rig;
        QVERIFY(rig.open());
        // Yes to the wireless question of the Get and of the Send (each asked once).
        rig.front.answers = {Answer::Yes, Answer::Yes};
        rig.front.verifications = {true, true};
        rig.sms->tabEventsPhones->setCurrentIndex(1);
        QList<int> shown;
        connect(rig.sms->tabEventsPhones, &QTabBar::currentChanged, this, [&shown](int tab) { shown.append(tab); });
        rig.access->btnGetAllClick(false);
        // Partition 1, partition 2, and back to the first.
        QCOMPARE(shown, (QList<int>{0, 1, 0}));
        QCOMPARE(rig.sms->partition(), 1);

        shown.clear();
        rig.access->btnSendAllClick(false);
        // Send all leaves the second partition shown.
        QCOMPARE(shown, (QList<int>{1}));
        QCOMPARE(rig.sms->partition(), 2);
        QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(',')) + QLatin1Char('|') + rig.access->memAllSummary->toPlainText()));
    }
};

QTEST_MAIN(TestAllOnPages)
#include "tst_all_on_pages.moc"
