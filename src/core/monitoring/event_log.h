#pragma once
// The panel's event memory: read block by block (0x5C all events, or 0x5E day month up to a date,
// then 0x5D for each next block), decoded into rows of the scratch table Event, saved as a
// fixed-column text file, and cleared (0x60).
//
// Event record, 7 bytes, newest first:
//   0 source (partition or wireless receiver; 0 none; 0xFF ends the list)   1 event code 0..76
//   2 detail (zone, user code, remote control + 100, peripheral, keypad or station number)
//   3 hour   4 minute   5 day of month   6 bits 0..3 month, bits 4..7 day of week (1..7, 0 none)
// A block holds 10 records (70 bytes); a read returns at most 292 events, the 30th block giving
// only its first two.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/base/rows.h"
#include "core/database/report_data.h"

namespace delvo {

class Connection;
class PanelLink;

inline constexpr char kEventTable[] = "Event";
namespace EventColumn {
inline constexpr char Serial[] = "SERIAL";
inline constexpr char Description[] = "DESCRIPTION";
inline constexpr char Date[] = "DATE";
inline constexpr char Time[] = "TIME";
inline constexpr char Source[] = "SOURCE";
}  // namespace EventColumn

constexpr quint8 kFirstEventsCommand = 0x5C;
constexpr quint8 kNextEventsCommand = 0x5D;
constexpr quint8 kEventsUpToCommand = 0x5E;
constexpr quint8 kClearEventsCommand = 0x60;
constexpr int kEventRecordBytes = 7;
constexpr int kEventsPerBlock = 10;
constexpr int kLastEventBlock = 30;
constexpr int kMaxEvents = 292;

// Which events a read asks for: all, or those between two dates (day and month; years are not
// compared, as the panel keeps none).
struct EventRange {
    bool between = false;
    QDate from;
    QDate to;
};

// The earliest date the date boxes take: an earlier one is replaced by it.
QDate EarliestEventDate();

// The row of one 7-byte record with its running number.
Row DecodeEventRecord(const QByteArray &record, int serial);

// Whether a description names an alarm or a trouble: IsHighlightedEvent of the report data.

// Decodes the blocks of one read in order; numbering and the block count start with it.
class EventBlockDecoder {
public:
    explicit EventBlockDecoder(const EventRange &range) : m_range(range) {}
    // Appends the block's rows to `rows`; true when the next block is wanted.
    bool decodeBlock(const QByteArray &block, const std::function<void(const Row &)> &append);
    int blocks() const { return m_blocks; }

private:
    bool endsRead(const QByteArray &record, int index) const;

    EventRange m_range;
    int m_blocks = 0;
    int m_serial = 0;
};

// The first request of a read: 0x5C, or 0x5E with the day and month of the "to" date.
QByteArray FirstEventsBlock(const EventRange &range);

// What a read does with what it finds: begin runs once the operation has started (the caller
// empties its table there), append with each row as it is decoded.
struct EventSink {
    std::function<void()> begin;
    std::function<void(const Row &)> append;
};

enum class EventReadResult { NotStarted, Complete, Failed };

// Reads the panel's events through the operation frame. A failed or cancelled block ends the read;
// the rows decoded before it have been appended and stay.
EventReadResult ReadPanelEvents(PanelLink &link, const EventRange &range, const EventSink &sink);

// Clears the panel's event memory; cleared runs when the panel acknowledged it. False when it did
// not run or failed (the user has been told).
bool ClearPanelEvents(PanelLink &link, const std::function<void()> &cleared = {});

// The maker's web address the event file names: a setting of DelvoLite.ini.
inline constexpr char kReportsSection[] = "Reports";
inline constexpr char kWebAddressKey[] = "WebAddress";

// The reversed-dates message of a read whose "from" date is after its "to" date.
QString ReversedDatesCaption();
QString ReversedDatesText();

// The saved event file: the heading lines and one fixed-column line per row, in table order.
struct EventFileHeading {
    int panelModel = 1;
    QString customerName;  // LASTNAME + " " + FIRSTNAME
    QString savedDate;     // today's date in the system's short format
    QString webAddress;    // the maker's web address
};
QStringList EventFileLines(const Rows &events, const EventFileHeading &heading);
// The lines as the file holds them: UTF-8, each ended by a line feed.
QByteArray EventFileBytes(const QStringList &lines);
// The file name the save dialog proposes: "Συμβάντα", the customer's name and the date
// ("Συμβάντα Παπαδόπουλος Γιώργος 2026-12-16.txt"); characters a file name cannot hold are left out.
QString EventFileName(const QString &customerName, const QDate &date);

// The file of its own that the events of a read that did not complete are saved to, beside path:
// "events.partial.txt" for "events.txt".
QString PartialEventFileName(const QString &path);
// Writes the events file (atomically). After a read that did not complete (failed or cancelled)
// the events go to PartialEventFileName(path) instead, so that a whole file saved earlier is
// never replaced by part of the list, and *notice says where they went and that path is as it
// was. False, with *error, when the file could not be written.
bool SaveEventFile(const QString &path, const QByteArray &bytes, bool complete, QString *notice, QString *error);

// The scratch table Event of the events database: emptied (its key restarts), a row appended, all
// rows in table order. Engine errors are thrown as DatabaseError.
void EmptyEventTable(Connection &events);
// Appends the rows of a read in one write: one commit, and so one wait for the disk, for the
// whole read rather than one for each of its up to 292 events.
void AppendEventRows(Connection &events, const Rows &rows);
Rows ReadEventTable(Connection &events);

// The messages of the events page and the command line.
QString EventsReadText();
QString EventsClearText();

}  // namespace delvo
