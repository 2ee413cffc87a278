// The event records as rows, the stop rules of a read, the saved file byte for byte, and the read
// and clear against the simulated panel over a pseudo-terminal.

#include <QTest>

#include "core/base/text.h"
#include "core/link/connection.h"
#include "core/monitoring/event_log.h"
#include "panelsim/sim_monitor.h"
#include "panelsim/sim_panel.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Reads one column of a decoded row as a QString, so QTEST can compare it with the string columns
// of the data table.
QString field(const Row &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

// A record: source, code, detail, 20:30, day 12, Monday in March (0x13).
QByteArray record(int source, int code, int detail, int day = 12, int monthByte = 0x13)
{
    // Seven bytes in record order with hour 20 and minute 30 fixed. That is why every TIME in the
    // table is "20:30", and why the date tests only need to vary the day and the month byte.
    QByteArray r;
    for (int b : {source, code, detail, 20, 30, day, monthByte})
        r.append(char(b));
    return r;
}

QByteArray endRecord()
{
    // Seven 0xFF bytes. When this is the first record of a block, the decoder reads it as the end
    // of the list and gives no rows.
    return QByteArray(7, char(0xFF));
}

// Hands the blocks to one decoder in order and stops at the first block on which decodeBlock
// returns false. That block still counts, so asked is the number of blocks a panel would have been
// asked for, e.g. 30 of the 40 in readStopsAt292.
Rows decodeAll(const QList<QByteArray> &blocks, const EventRange &range, int *asked = nullptr)
{
    Rows rows;
    EventBlockDecoder decoder(range);
    int used = 0;
    for (const QByteArray &block : blocks) {
        ++used;
        if (!decoder.decodeBlock(block, [&rows](const Row &row) { rows.append(row); }))
            break;
    }
    if (asked)
        *asked = used;
    return rows;
}

// Ten copies of a seven-byte record make 70 bytes, one whole block. The tests cut it with left()
// so that prefix plus remainder is again 70: 7 + 63, 21 + 49, 14 + 56.
QByteArray fullBlock(const QByteArray &rec)
{
    return rec.repeated(10);
}

// An EventRange whose first member is true turns the date limits on; the default {} used elsewhere
// reads with no date limit.
EventRange between(QDate from, QDate to)
{
    return {true, from, to};
}

}  // namespace

class TestEventLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void records_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("highlighted");
        // The hex is the same seven bytes record(1, 15, 5) builds: 0x14 is hour 20, 0x1E minute
        // 30, 0x0C day 12, then month byte 0x13.
        QTest::newRow("zone alarm") << QByteArray::fromHex("010F05141E0C13") << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                    << u("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5") << u("ΤΜΗΜΑ 1") << true;
        QTest::newRow("disarm by remote") << record(2, 5, 103) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                          << u("ΑΦΟΠΛΙΣΗ ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ 3") << u("ΤΜΗΜΑ 2") << false;
        QTest::newRow("disarm by code") << record(2, 5, 12) << u("ΔΕΥ 12 ΜΑΡ") << "20:30" << u("ΑΦΟΠΛΙΣΗ ΑΠΟ ΚΩΔΙΚΟ 12")
                                        << u("ΤΜΗΜΑ 2") << false;
        QTest::newRow("disarm, no detail") << record(2, 5, 0) << u("ΔΕΥ 12 ΜΑΡ") << "20:30" << u("ΑΦΟΠΛΙΣΗ ")
                                           << u("ΤΜΗΜΑ 2") << false;
        QTest::newRow("peripheral tamper") << record(1, 65, 7) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                           << u("TAMPER ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ 7") << u("ΔΕΚΤΗΣ 1") << true;
        QTest::newRow("69: the later rule wins, no space") << record(1, 69, 4) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                                           << u("ΠΑΡΕΜΒΟΛΗ ΑΣΥΡΜΑΤΟΥ ΔΕΚΤΗ 4") << u("ΔΕΚΤΗΣ 1") << true;
        QTest::newRow("receiver tamper, minus 100") << record(3, 63, 101) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                                    << u("TAMPER ΑΣΥΡΜΑΤΟΥ ΔΕΚΤΗ 1") << u("ΔΕΚΤΗΣ 3") << true;
        QTest::newRow("cancel by remote: receiver") << record(1, 44, 105) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                                    << u("ΑΚΥΡΩΣΗ ΣΥΝΑΓΕΡΜΟΥ ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ 5") << u("ΔΕΚΤΗΣ 1") << false;
        // Source 0 gives an empty SOURCE, as in the next rows and in the second row of the saved
        // file.
        QTest::newRow("peripheral loss") << record(0, 26, 9) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                         << u("ΑΠΩΛΕΙΑ ΠΕΡΙΦΕΡΕΙΑΚΟΥ 9") << QString() << true;
        QTest::newRow("code 30 with 2") << record(0, 30, 2) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                        << u("ΑΠΟΤΥΧΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΚΩΔΙΚΟΠΟΙΗΤΗ 2") << QString() << true;
        QTest::newRow("code 30 with 3") << record(0, 30, 3) << u("ΔΕΥ 12 ΜΑΡ") << "20:30"
                                        << u("ΑΠΟΤΥΧΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΚΩΔΙΚΟΠΟΙΗΤΗ ") << QString() << true;
        // Above code 76 the description is empty and the row is not highlighted, while SOURCE is
        // still filled from source 1.
        QTest::newRow("code above 76: detail alone") << record(1, 90, 7) << u("ΔΕΥ 12 ΜΑΡ") << "20:30" << QString()
                                                     << u("ΤΜΗΜΑ 1") << false;
        // Compared with 0x13 (Monday, March) and 0x71 (Sunday, January) in the other rows, month
        // byte 0x0C carries December with no day of week, so DATE has no day name.
        QTest::newRow("no day of week, December") << QByteArray::fromHex("001F0007050A0C") << u("10 ΔΕΚ") << "07:05"
                                                  << u("ΔΙΑΚΟΠΗ 220V ") << QString() << true;
        // Eight bytes: records() decodes only bytes.left(7), so the trailing byte must not change
        // the row.
        QTest::newRow("Sunday in January") << QByteArray::fromHex("0000000000017100") << u("ΚΥΡ 01 ΙΑΝ") << "00:00"
                                           << u("ΟΠΛΙΣΗ ") << QString() << false;
    }
    void records()
    {
        QFETCH(QByteArray, bytes);
        // Serial 4 is passed in and read back: SERIAL comes from the caller, not from the record
        // bytes.
        const Row row = DecodeEventRecord(bytes.left(7), 4);
        QCOMPARE(row.value("SERIAL").toInt(), 4);
        QTEST(field(row, "DATE"), "date");
        QTEST(field(row, "TIME"), "time");
        QTEST(field(row, "DESCRIPTION"), "description");
        QTEST(field(row, "SOURCE"), "source");
        // Highlighting is judged from the DESCRIPTION text alone; the empty description of a code
        // above 76 is not highlighted.
        QTEST(IsHighlightedEvent(field(row, "DESCRIPTION")), "highlighted");
    }

    void firstRecordEndsTheList()
    {
        int asked = 0;
        // One 70-byte block, the end record first and then 63 bytes of ordinary records. No row
        // comes back and the decoder stops after this block, so asked is 1.
        QVERIFY(decodeAll({endRecord() + fullBlock(record(1, 0, 1)).left(63)}, {}, &asked).isEmpty());
        QCOMPARE(asked, 1);
    }

    // A full memory gives 292 rows: the 30th block only its first two records.
    void readStopsAt292()
    {
        // Forty full blocks, more than a full memory holds. The decoder must stop by count, 29 ×
        // 10 + 2 = 292, and the last ten blocks never reach it.
        QList<QByteArray> blocks;
        for (int b = 0; b < 40; ++b)
            blocks.append(fullBlock(record(1, 0, 1)));
        int asked = 0;
        const Rows rows = decodeAll(blocks, {}, &asked);
        QCOMPARE(asked, 30);
        QCOMPARE(rows.size(), 292);
        // Serials count from 1 across blocks, so the 292nd row carries 292.
        QCOMPARE(rows.last().value("SERIAL").toInt(), 292);
    }

    // "Από" 10 March: a record of 9 March or of February ends the read; a later one in March does not.
    void dateStopRule()
    {
        const EventRange range = between(QDate(2026, 3, 10), QDate(2026, 3, 20));
        // The first request depends on the range: it is three bytes with the dates on and one byte
        // with {}.
        QCOMPARE(FirstEventsBlock(range).toHex().toUpper(), QByteArray("5E1403"));
        QCOMPARE(FirstEventsBlock({}).toHex().toUpper(), QByteArray("5C"));
        // The 20 and 10 March records are kept and the 9th ends the read, even though the kept
        // records carry different month bytes (0x13 and 0x03); 21 + 49 = 70 bytes.
        QByteArray block = record(1, 0, 1, 20, 0x13) + record(1, 0, 1, 10, 0x03) + record(1, 0, 1, 9, 0x03);
        block += fullBlock(record(1, 0, 1, 9, 0x03)).left(49);
        QCOMPARE(decodeAll({block}, range).size(), 2);
        // 10 March is kept and 28 February ends the read. The eight 12 March records after it fall
        // inside the range but are never reached.
        block = record(1, 0, 1, 10, 0x03) + record(1, 0, 1, 28, 0x02) + fullBlock(record(1, 0, 1)).left(56);
        QCOMPARE(decodeAll({block}, range).size(), 1);
        // Without the date range every record is read.
        QCOMPARE(decodeAll({block}, {}).size(), 10);
    }

    // The saved file for a small table, as bytes.
    void savedFileBytes_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("modelLine");
        // Only the model line differs between rows; the first row names two panels in one line.
        QTest::newRow("Kestra32 / Tamrin") << int(Kestra32Model) << QByteArray("ΟΛΟΚΛΗΡΩΜΕΝΟ ΣΥΣΤΗΜΑ ΑΣΦΑΛΕΙΑΣ KESTRA32 - TAMRIN");
        QTest::newRow("Kestra16") << int(Kestra16Model) << QByteArray("ΟΛΟΚΛΗΡΩΜΕΝΟ ΣΥΣΤΗΜΑ ΑΣΦΑΛΕΙΑΣ KESTRA16");
        QTest::newRow("Lumen") << int(LumenModel) << QByteArray("ΟΛΟΚΛΗΡΩΜΕΝΟ ΣΥΣΤΗΜΑ ΑΣΦΑΛΕΙΑΣ LUMEN");
    }
    void savedFileBytes()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, modelLine);
        // Serials 1 and 2. The second record has source 0 and no detail, so its description is
        // padded and its SOURCE is empty, which leaves trailing spaces before the newline.
        const Rows rows{DecodeEventRecord(QByteArray::fromHex("010F05141E0C13"), 1),
                        DecodeEventRecord(record(0, 5, 0), 2)};
        // EventFileLines builds the text lines from the rows and a header of model, customer, save
        // date and website; EventFileBytes turns those lines into the bytes that are saved.
        const QByteArray bytes =
            EventFileBytes(EventFileLines(rows, {model, u("Παπαδόπουλος Νίκος"), "01/03/2026", "www.example.gr"}));
        QByteArray expected = "ΣΥΜΒΑΝΤΑ ΣΥΣΤΗΜΑΤΟΣ\n"
                              "\n" + modelLine + "\n"
                              "NORVA SECURITY\n"
                              "www.example.gr\n"
                              "\n"
                              "Πελάτης: Παπαδόπουλος Νίκος\n"
                              "Ημερομηνία αποθήκευσης συμβάντων: 01/03/2026\n"
                              "\n"
                              "\n"
                              // 25, 25, 25 and 55 characters, a space after each.
                              "Αριθμός συμβάντος         Ημερομηνία                Ώρα                       "
                              "Περιγραφή συμβάντος                                     Προέλευση\n"
                              "\n"
                              "1                         ΔΕΥ 12 ΜΑΡ                20:30                     "
                              "ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5                                  ΤΜΗΜΑ 1\n"
                              "2                         ΔΕΥ 12 ΜΑΡ                20:30                     "
                              "ΑΦΟΠΛΙΣΗ                                                \n";
        // Compared as bytes, so any change in padding, blank lines or the trailing spaces of the
        // second row fails the test.
        QCOMPARE(bytes, expected);
    }

    void longTextsAreNotCut()
    {
        // A 30-character DATE is wider than its 25-character column.
        Row row{{"SERIAL", 1}, {"DATE", QString(30, QLatin1Char('d'))}, {"TIME", "t"}, {"DESCRIPTION", "x"}, {"SOURCE", "s"}};
        const QStringList lines = EventFileLines({row}, {});
        // The date is kept whole and followed by one space and the time, so an overlong field
        // pushes the next column right instead of being cut.
        QVERIFY(lines.last().contains(QString(30, QLatin1Char('d')) + QLatin1Char(' ') + QLatin1Char('t')));
    }

    // Against the simulated panel: a full memory, a date range, a cancel, a clear.
    void readFromPanel()
    {
        // Catches the status texts the read shows, checked below.
        RecordingFront front;
        PanelRig rig;
        QVERIFY(rig.open());
        sim::SimMonitor &monitor = rig.panel().monitor();
        QList<QByteArray> memory;
        // 320 records, more than the 292 a read takes; the detail cycles from 1 to 32.
        for (int i = 0; i < 320; ++i)
            memory.append(record(1, 15, i % 32 + 1));
        monitor.setEvents(memory);

        Rows rows;
        int begins = 0;
        // The first callback runs at the start of each read and clears rows, so each later check
        // sees only that read's rows; the second callback receives each decoded row.
        const EventSink sink{[&] { ++begins; rows.clear(); }, [&rows](const Row &row) { rows.append(row); }};
        QCOMPARE(ReadPanelEvents(rig.link, {}, sink), EventReadResult::Complete);
        QCOMPARE(begins, 1);
        QCOMPARE(rows.size(), 292);
        // One first request and 29 follow-ups, the 30 blocks decodeAll counted for a full memory.
        QStringList expected{"(5C5C5C)"};
        for (int i = 0; i < 29; ++i)
            expected.append("(5D5D5D)");
        QCOMPARE(PanelRequests(rig.panel()), expected);
        QVERIFY(front.statusTexts.contains(u("Λήψη συμβάντων...")));
        // The read clears OperationInProgress when it ends.
        QVERIFY(!rig.link.OperationInProgress);

        // Up to 20 March from 10 March: the panel starts on the 20th, the read ends at the 9th.
        QList<QByteArray> dated;
        // March 25 down to March 1, newest first.
        for (int day = 25; day >= 1; --day)
            dated.append(record(1, 0, 1, day, 0x03));
        monitor.setEvents(dated);
        // Counters are reset so that requests counts only this read.
        rig.panel().resetCounters();
        QCOMPARE(ReadPanelEvents(rig.link, between(QDate(2026, 3, 10), QDate(2026, 3, 20)), sink),
                 EventReadResult::Complete);
        // The 20th down to the 10th inclusive is 11 rows. The panel starts at the 20th, so the
        // first block holds the 20th to the 11th, and the second brings the 10th and then the 9th,
        // which ends the read after two requests.
        QCOMPARE(rows.size(), 11);
        QCOMPARE(field(rows.first(), "DATE"), u("20 ΜΑΡ"));
        QCOMPARE(field(rows.last(), "DATE"), u("10 ΜΑΡ"));
        QCOMPARE(rig.panel().counters().requests, 2);

        // Cancel after the first block has arrived: its rows stay, no further block is asked for.
        monitor.setEvents(memory);
        rig.panel().resetCounters();
        // Asks for a cancel at the tenth row, the last of the first block, so the cancel is seen
        // before a second request.
        const EventSink cancelling{[&] { rows.clear(); },
                                   [&](const Row &row) {
                                       rows.append(row);
                                       if (rows.size() == 10)
                                           rig.link.requestCancel();
                                   }};
        QCOMPARE(ReadPanelEvents(rig.link, {}, cancelling), EventReadResult::Failed);
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rig.panel().counters().requests, 1);
        // Reset by hand so the flag cannot cancel the next read.
        rig.link.CancelRequested = false;

        // A block that never comes ends the read with the rows before it.
        rig.panel().addFault({sim::SimFault::Drop, 3, 0});
        rig.panel().resetCounters();
        QCOMPARE(ReadPanelEvents(rig.link, {}, sink), EventReadResult::Failed);
        QCOMPARE(rows.size(), 20);
        // Faults are removed so that the clear below is answered.
        rig.panel().clearFaults();

        // Clear: acknowledged, the panel's memory is empty but for its own note.
        bool cleared = false;
        // The callback runs when the panel acknowledges the clear, and ClearPanelEvents returns
        // true as well.
        QVERIFY(ClearPanelEvents(rig.link, [&cleared] { cleared = true; }));
        QVERIFY(cleared);
        QCOMPARE(monitor.clears(), 1);
        // After the clear, the simulated memory holds one record, the panel's own note, and the
        // clear request is the last one logged.
        QCOMPARE(monitor.events().size(), 1);
        QVERIFY(PanelRequests(rig.panel()).endsWith("(606060)"));
    }
};

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_event_log.moc"
