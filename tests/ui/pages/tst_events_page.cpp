// The events page as a person uses it against the simulated panel: reading, the date range and its
// message, highlighted rows, the saved file, clearing, the cancel button's state.

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/monitoring/event_log.h"
#include "panelsim/sim_faults.h"
#include "panelsim/sim_monitor.h"
#include "panelsim/sim_panel.h"
#include "support/page_panel_rig.h"
#include "ui/pages/events_page.h"

using namespace delvo;
using namespace delvo::test;

namespace {

struct EventsRig : PagePanelRig {
    TfrmEvents *page = nullptr;
    bool open()
    {
        page = PagePanelRig::open() ? PagePanelRig::page<TfrmEvents>("tabEvents") : nullptr;
        return page;
    }
    sim::SimMonitor &monitor() { return panel.panel().monitor(); }
};

}  // namespace

class TestEventsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readSaveClear()
    {
        EventsRig rig;
        QVERIFY(rig.open());
        // A zone alarm, a disarm by remote control, the end of the list.
        rig.monitor().setEvents({QByteArray::fromHex("010F05141E0C13"), QByteArray::fromHex("020567141E0C13")});
        TfrmEvents &p = *rig.page;
        p.btnGetEvents->click();
        QCOMPARE(p.gridModel()->rowCount(), 2);
        const QModelIndex alarm = p.gridModel()->index(0, 1);
        QCOMPARE(alarm.data().toString(), u("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5"));
        QCOMPARE(alarm.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 102));
        QCOMPARE(alarm.data(Qt::ForegroundRole).value<QColor>(), QColor(210, 66, 87));
        QVERIFY(!p.gridModel()->index(1, 1).data(Qt::BackgroundRole).isValid());
        QCOMPARE(p.gridModel()->index(1, 4).data().toString(), u("ΤΜΗΜΑ 2"));
        // Every caption but the stretched description fits its column, the first one's included.
        QHeaderView *header = p.grdEvents->horizontalHeader();
        QFont bold = header->font();  // the style may draw the captions in bold
        bold.setBold(true);
        for (int column : {0, 2, 3, 4}) {
            const QString caption = p.gridModel()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >= QFontMetrics(bold).horizontalAdvance(caption), qPrintable(caption));
        }
        // The rows are in the scratch table as well, as the grid shows them.
        QCOMPARE(ReadEventTable(rig.fx.data().connection(DatabaseId::Events)), p.gridModel()->rows());

        QTemporaryDir dir;
        rig.front.saveFileName = dir.filePath(QStringLiteral("events.txt"));
        rig.fx.customers().setField(QStringLiteral("LASTNAME"), u("Παπα/δόπουλος"));
        rig.fx.customers().setField(QStringLiteral("FIRSTNAME"), u("Γιώργος"));
        p.btnSaveEvents->click();
        // The dialog proposes the customer and the date, without the slash a file name cannot hold.
        QCOMPARE(rig.front.proposedFileNames,
                 QStringList{u("Συμβάντα Παπαδόπουλος Γιώργος ") + QDate::currentDate().toString(Qt::ISODate) + u(".txt")});
        QFile file(rig.front.saveFileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.at(0), QByteArray("ΣΥΜΒΑΝΤΑ ΣΥΣΤΗΜΑΤΟΣ"));
        QCOMPARE(lines.at(2), QByteArray("ΟΛΟΚΛΗΡΩΜΕΝΟ ΣΥΣΤΗΜΑ ΑΣΦΑΛΕΙΑΣ KESTRA32 - TAMRIN"));
        QCOMPARE(lines.at(13), QByteArray("2                         ΔΕΥ 12 ΜΑΡ                20:30                     "
                                          "ΑΦΟΠΛΙΣΗ ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ 3                              ΤΜΗΜΑ 2"));
        QCOMPARE(lines.size(), 15);

        // Clearing asks first; Cancel leaves the panel alone, OK clears it and the grid.
        rig.front.answers = {Answer::Cancel};
        p.btnDeleteEvents->click();
        QCOMPARE(rig.monitor().clears(), 0);
        rig.front.answers = {Answer::Ok};
        p.btnDeleteEvents->click();
        QCOMPARE(rig.monitor().clears(), 1);
        QCOMPARE(p.gridModel()->rowCount(), 0);
        QVERIFY(ReadEventTable(rig.fx.data().connection(DatabaseId::Events)).isEmpty());
        QCOMPARE(rig.front.questions.filter(u("Επιβεβαίωση διαγραφής")).size(), 2);

        // Nothing to save or print.
        p.btnSaveEvents->click();
        p.btnPrintEvents->click();
        QCOMPARE(rig.front.messages.size(), 2);
        QCOMPARE(rig.front.messages.at(0).text, u("Δεν υπάρχουν συμβάντα προς αποθήκευση."));
        QCOMPARE(rig.front.messages.at(1).text, u("Δεν υπάρχουν συμβάντα προς εκτύπωση."));
    }

    void dateRange()
    {
        EventsRig rig;
        QVERIFY(rig.open());
        TfrmEvents &p = *rig.page;
        QVERIFY(!p.edtFromDate->isEnabled());
        p.rdbBetweenDates->setChecked(true);
        QVERIFY(p.edtFromDate->isEnabled() && p.edtToDate->isEnabled());
        // A date before 2000 becomes 1 January 2000.
        p.edtFromDate->setDate(QDate(1999, 5, 5));
        QCOMPARE(p.edtFromDate->date(), QDate(2000, 1, 1));
        // Reversed dates: the message, "Από" takes "Έως", nothing is sent.
        p.edtFromDate->setDate(QDate(2026, 3, 20));
        p.edtToDate->setDate(QDate(2026, 3, 10));
        p.btnGetEvents->click();
        QCOMPARE(rig.front.captions(), QStringList{u("Λάθος ημερομηνίες")});
        QCOMPARE(rig.front.messages.first().text, u("Η ημερομηνία \"Έως\" είναι μικρότερη από την ημερομηνία \"Από\""));
        QCOMPARE(p.edtFromDate->date(), QDate(2026, 3, 10));
        QCOMPARE(rig.panel.panel().counters().requests, 0);
        // Between 10 and 20 March: the request carries 20, 3.
        p.edtToDate->setDate(QDate(2026, 3, 20));
        p.btnGetEvents->click();
        QCOMPARE(PanelRequests(rig.panel.panel()).first(), QStringLiteral("(5E14037549)"));
    }

    // A read cancelled in its third block keeps, in the table as in the grid, the events that came.
    void cancelledReadKeepsWhatCame()
    {
        EventsRig rig;
        QVERIFY(rig.open());
        QList<QByteArray> events;
        for (int i = 0; i < 35; ++i)
            events.append(QByteArray::fromHex("010F05141E0C13"));
        rig.monitor().setEvents(events);
        int nextBlocks = 0;
        connect(&rig.panel.panel(), &sim::SimPanel::logged, this, [&rig, &nextBlocks](const QString &line) {
            if (line.contains(QLatin1String(" <- (5D")) && ++nextBlocks == 2)
                rig.panel.link.requestCancel();
        });
        rig.page->btnGetEvents->click();
        const int shown = rig.page->gridModel()->rowCount();
        QVERIFY2(shown == 20 || shown == 30, qPrintable(QString::number(shown)));
        QCOMPARE(ReadEventTable(rig.fx.data().connection(DatabaseId::Events)), rig.page->gridModel()->rows());
    }

    // "Διακοπή" is live only while an operation runs on the open link.
    void cancelButtonFollowsTheCommands()
    {
        EventsRig rig;
        QVERIFY(rig.open());
        QVERIFY(!rig.page->btnCancelEvents->isEnabled());
        rig.main->EnablePanelCommands(QString(), false, false);
        QVERIFY(rig.page->btnCancelEvents->isEnabled());
        QVERIFY(!rig.page->btnGetEvents->isEnabled());
        rig.main->EnablePanelCommands(QString(), true, false);
        QVERIFY(!rig.page->btnCancelEvents->isEnabled());
    }

    // A read whose second block never comes: the rows read stay in the grid, and "Αποθήκευση" of
    // them over the file of an earlier whole read writes a file of their own and says so.
    void partOfAReadNeverReplacesAFile()
    {
        EventsRig rig;
        QVERIFY(rig.open());
        QList<QByteArray> events;
        for (int day = 1; day <= 12; ++day)
            events.append(QByteArray::fromHex("010F05141E") + char(day) + char(0x13));
        rig.monitor().setEvents(events);
        TfrmEvents &p = *rig.page;
        p.btnGetEvents->click();
        QCOMPARE(p.gridModel()->rowCount(), 12);
        QTemporaryDir dir;
        rig.front.saveFileName = dir.filePath(QStringLiteral("events.txt"));
        p.btnSaveEvents->click();
        QFile whole(rig.front.saveFileName);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray saved = whole.readAll();
        whole.close();
        QCOMPARE(saved.count("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ"), 12);

        rig.panel.panel().resetCounters();
        rig.panel.panel().addFault({sim::SimFault::Drop, 2, 0});  // every 0x5D from now on
        p.btnGetEvents->click();
        QCOMPARE(p.gridModel()->rowCount(), 10);
        rig.front.messages.clear();
        p.btnSaveEvents->click();
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QCOMPARE(whole.readAll(), saved);
        QFile part(dir.filePath(QStringLiteral("events.partial.txt")));
        QVERIFY(part.open(QIODevice::ReadOnly));
        QCOMPARE(part.readAll().count("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ"), 10);
        QCOMPARE(rig.front.messages.size(), 1);
        QCOMPARE(rig.front.messages.first().text,
                 u("Η ανάκτηση των συμβάντων δεν ολοκληρώθηκε: όσα διαβάστηκαν αποθηκεύτηκαν στο αρχείο «%1». "
                   "Το αρχείο «%2» δεν άλλαξε.")
                     .arg(part.fileName(), rig.front.saveFileName));
    }
};

QTEST_MAIN(TestEventsPage)
#include "tst_events_page.moc"
