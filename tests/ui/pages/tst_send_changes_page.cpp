// Send changes from the access page and the main menu, against the simulated panel over a
// pseudo-terminal, after a Get all of the same connection: an unchanged customer writes nothing
// and the summary says how many areas were compared; an edited phone number goes alone and is
// read back.

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/programming/station_key.h"
#include "panelsim/sim_panel.h"
#include "support/database_fixture.h"
#include "support/page_panel_rig.h"
#include "ui/pages/access_page.h"
#include "ui/pages/phones_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Requests from the from-th on whose frame starts with one of the commands ("58", "59", "67").
QStringList requestsOf(const sim::SimPanel &panel, qsizetype from, const QStringList &commands)
{
    QStringList out;
    for (const QString &frame : PanelRequests(panel).mid(from))
        for (const QString &command : commands)
            if (frame.startsWith(QLatin1Char('(') + command))
                out.append(frame);
    return out;
}

struct ChangesRig : PagePanelRig {
    TfrmDownload *access = nullptr;

    bool open()
    {
        Row user;
        if (!openFor(user, true))
            return false;
        InstallStationKeySettings({QString::fromLatin1(kTestTransportKey), QString::fromLatin1(kTestTransportIv)});
        access = page<TfrmDownload>("tabDownload");
        if (!access)
            return false;
        // The panel programmed by this program (Send all), then read (Get all); each answers its
        // question and the wireless page's.
        front.answers = {Answer::Ok, Answer::Yes, Answer::Ok, Answer::Yes};
        access->btnSendAllClick(true);
        access->btnGetAllClick(true);
        if (!front.answers.isEmpty())
            return false;
        front.questions.clear();
        front.notifications.clear();
        return true;
    }
};

}  // namespace

class TestSendChangesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingChangedSaysSo();
    void editedPhoneGoesAloneFromTheMenu();
};

void TestSendChangesPage::nothingChangedSaysSo()
{
    ChangesRig rig;
    QVERIFY(rig.open());
    const qsizetype from = PanelRequests(rig.panel.sim.panel).size();
    QVERIFY(rig.access->btnSendChanges->isEnabled());
    rig.access->btnSendChanges->click();
    QCOMPARE(requestsOf(rig.panel.sim.panel, from, {"58", "59", "67"}), QStringList());
    const QStringList summary = rig.access->memAllSummary->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(summary.value(0) == QStringLiteral("Η αποστολή αλλαγών ολοκληρώθηκε επιτυχώς."),
             qPrintable(summary.join(QLatin1Char('\n'))));
    QVERIFY2(summary.contains(QStringLiteral(
                 "Καμία αλλαγή: οι 16 περιοχές που συγκρίθηκαν είναι ίδιες με τον πίνακα· δεν στάλθηκε τίποτα.")),
             qPrintable(summary.join(QLatin1Char('\n'))));
    QVERIFY(rig.front.questions.isEmpty());
    QVERIFY2(rig.front.messages.isEmpty(), qPrintable(rig.front.captions().join(QLatin1Char(','))));
}

void TestSendChangesPage::editedPhoneGoesAloneFromTheMenu()
{
    ChangesRig rig;
    QVERIFY(rig.open());
    // The first number typed on the phones page, as a person does: a Send takes what is shown.
    auto *phones = rig.page<TfrmPhones>("tabPhones");
    QVERIFY(phones);
    phones->phoneBoxes.at(0)->setText(QStringLiteral("2101234567"));
    const qsizetype from = PanelRequests(rig.panel.sim.panel).size();
    rig.main->command(QStringLiteral("actSendChanges"))->trigger();
    // Only the phones area (0x06) is written: write area, write next block; then read back.
    const QStringList writes = requestsOf(rig.panel.sim.panel, from, {"58", "59", "67"});
    QCOMPARE(writes.size(), 2);
    QVERIFY(writes.at(0).startsWith(QStringLiteral("(58062101234567FFFFFFFF")));
    QVERIFY(writes.at(1).startsWith(QStringLiteral("(5901")));
    QCOMPARE(rig.panel.sim.panel.area(0x06).left(5), QByteArray::fromHex("2101234567"));
    const QStringList summary = rig.access->memAllSummary->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(summary.contains(QStringLiteral("Στάλθηκαν: Προγραμματισμός τηλεφώνων")), qPrintable(summary.join(QLatin1Char('\n'))));
    QVERIFY2(summary.contains(QStringLiteral("Έλεγχος με ανάγνωση: ο πίνακας κρατά ό,τι στάλθηκε.")),
             qPrintable(summary.join(QLatin1Char('\n'))));
    // The page as the person sees it, when a directory for pictures is given.
    if (const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        rig.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.main));
        QVERIFY(rig.main->grab().save(dir + QStringLiteral("/send_changes.png")));
    }
}

QTEST_MAIN(TestSendChangesPage)
#include "tst_send_changes_page.moc"
