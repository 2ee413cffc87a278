/*
 * Turns the panel's event memory into rows and text files. DecodeEventRecord maps each fixed-size
 * record to serial, date, time, description and source texts. EventBlockDecoder walks each
 * received block record by record until the end marker, the start of the date range or the block
 * limit. ReadPanelEvents drives the read through PanelLink, first with FirstEventsBlock's request
 * and then with the next-events command, and hands each row to the sink. The remaining functions
 * keep rows in the Event table, lay them out as a text file and save it, under a partial name when
 * the read did not complete.
 */
#include "core/monitoring/event_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

#include "core/base/front.h"
#include "core/base/safe_file.h"
#include "core/base/text.h"
#include "core/database/connection.h"
#include "core/database/defaults.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transport.h"
#include "core/monitoring/panel_clock.h"

namespace delvo {

namespace {

// A record whose first byte, the source, is 0xFF marks the end of the stored events.
constexpr quint8 kEndOfEvents = 0xFF;
// Details from 100 up name a remote control, whose number is the detail minus 100.
constexpr int kRemoteControlOffset = 100;

bool among(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The detail text of an event code; later rules replace what an earlier one gave.
QString detailText(int code, int detail)
{
    // Worked examples: for code 44 with detail 103, the second rule gives the remote-control text
    // with number 3, and no later rule matches. For code 69 with detail 5, the first rule gives "
    // 5" with a leading space, and the 65 to 72 rule then replaces it with "5".
    QString text;
    if (among(code, {2, 6, 13, 14, 15, 16, 17, 18, 19, 42, 43, 69, 72}))
        text = QLatin1Char(' ') + QString::number(detail);
    if (among(code, {0, 5, 7, 44, 45})) {
        if (detail >= kRemoteControlOffset)
            text = u("ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ") + QLatin1Char(' ') + QString::number(detail - kRemoteControlOffset);
        else if (detail >= 1)
            text = u("ΑΠΟ ΚΩΔΙΚΟ") + QLatin1Char(' ') + QString::number(detail);
        else
            text.clear();
    }
    // Code 30 gets a number only for details 1 and 2, and keeps the empty text otherwise.
    if (among(code, {23, 26, 27}) || (code == 30 && (detail == 1 || detail == 2)) || (code >= 65 && code <= 72))
        text = QString::number(detail);
    // These codes subtract the remote-control offset with no check on the detail.
    if (among(code, {63, 64, 73, 74}))
        text = QString::number(detail - kRemoteControlOffset);
    return text;
}

QString sourceText(int source, int code, int detail)
{
    // Source 0 gives no source text.
    if (source == 0)
        return QString();
    // Code 44 from a remote control and codes 63 to 72 take the receiver label. Every other
    // nonzero source takes the other label. Both are followed by the source number.
    const bool receiver = (code == 44 && detail >= kRemoteControlOffset) || (code >= 63 && code <= 72);
    return (receiver ? u("ΔΕΚΤΗΣ") : u("ΤΜΗΜΑ")) + QLatin1Char(' ') + QString::number(source);
}

// "%-Ns": left-aligned in width characters, never cut.
QString padded(const QString &text, int width)
{
    // A negative field width in QString::arg pads on the right, which left-aligns the text, and a
    // longer text is kept whole.
    return QStringLiteral("%1").arg(text, -width);
}

const QString &emptyText()
{
    static const QString text;
    return text;
}

}  // namespace

QDate EarliestEventDate()
{
    return QDate(2000, 1, 1);
}

Row DecodeEventRecord(const QByteArray &record, int serial)
{
    // Bytes are read unsigned, so each field is 0 to 255. The layout used here is 0 source, 1
    // code, 2 detail, 3 hour, 4 minute, 5 day, and 6 month in the low four bits with the day of
    // the week in the high four. The record needs at least seven bytes.
    const auto at = [&record](int i) { return int(quint8(record.at(i))); };
    const int source = at(0);
    const int code = at(1);
    const int detail = at(2);
    const int month = at(6) & 0x0F;
    const int dayOfWeek = at(6) >> 4;
    // For byte 6 equal to 0x35, the day of the week is 3 and the month is 5. A day of the week
    // outside 1 to 7 leaves the weekday name out.
    QString date = dayOfWeek >= 1 && dayOfWeek <= 7 ? WeekDayName(dayOfWeek) + QLatin1Char(' ') : QString();
    date += TwoDigits(at(5)) + QLatin1Char(' ') + MonthName(month);
    const QString detailPart = detailText(code, detail);
    // A code beyond the list of names gives only the detail text.
    const QString description = code < PanelEventNames().size()
                                    ? PanelEventNames().at(code) + QLatin1Char(' ') + detailPart
                                    : detailPart;
    Row row;
    row.insert(EventColumn::Serial, serial);
    row.insert(EventColumn::Date, date);
    row.insert(EventColumn::Time, QString(TwoDigits(at(3)) + QLatin1Char(':') + TwoDigits(at(4))));
    row.insert(EventColumn::Description, description);
    row.insert(EventColumn::Source, sourceText(source, code, detail));
    return row;
}

bool EventBlockDecoder::endsRead(const QByteArray &record, int index) const
{
    // From block kLastEventBlock on, only records 0 and 1 are decoded, and index 2 ends the read.
    if (m_blocks >= kLastEventBlock && index >= 2)
        return true;
    if (quint8(record.at(0)) == kEndOfEvents)
        return true;
    // Without a date range, only the block limit and the end marker stop the read.
    if (!m_range.between)
        return false;
    const int month = quint8(record.at(6)) & 0x0F;
    const int day = quint8(record.at(5));
    // Only month and day are compared. With a range starting on 15 March, a record of 14 March
    // ends the read, while one of 15 March is decoded.
    return month < m_range.from.month() || (month == m_range.from.month() && day < m_range.from.day());
}

bool EventBlockDecoder::decodeBlock(const QByteArray &block, const std::function<void(const Row &)> &append)
{
    // m_blocks already includes the current block when endsRead() compares it with
    // kLastEventBlock.
    ++m_blocks;
    for (int index = 0; index < kEventsPerBlock; ++index) {
        const QByteArray record = block.mid(index * kEventRecordBytes, kEventRecordBytes);
        // A short block ends the list where its records end.
        if (record.size() < kEventRecordBytes || endsRead(record, index))
            return false;
        // Serials run on across blocks, starting at 1.
        append(DecodeEventRecord(record, ++m_serial));
    }
    // True means the whole block was decoded and another may follow.
    return true;
}

QByteArray FirstEventsBlock(const EventRange &range)
{
    // Without a range, the request is the first-events command alone. With one, the command
    // carries the range's last day and month.
    if (!range.between)
        return QByteArray(1, char(kFirstEventsCommand));
    QByteArray block;
    block.append(char(kEventsUpToCommand)).append(char(range.to.day())).append(char(range.to.month()));
    return block;
}

QString ReversedDatesCaption()
{
    return u("Λάθος ημερομηνίες");
}

QString ReversedDatesText()
{
    return u("Η ημερομηνία \"Έως\" είναι μικρότερη από την ημερομηνία \"Από\"");
}

QString EventsReadText()
{
    return u("Λήψη συμβάντων...");
}

QString EventsClearText()
{
    return u("Διαγραφή συμβάντων...");
}

EventReadResult ReadPanelEvents(PanelLink &link, const EventRange &range, const EventSink &sink)
{
    OperationFrame frame(link);
    // If the frame could not start, nothing is asked of the panel and sink.begin is not called.
    if (!frame.started())
        return EventReadResult::NotStarted;
    if (sink.begin)
        sink.begin();
    Front &front = Front::instance();
    EventBlockDecoder decoder(range);
    QByteArray request = FirstEventsBlock(range);
    int blockIndex = 1;
    for (;;) {
        link.ReceiveMode = FrameMode;
        // A block that fails ends the read as Failed. The rows of earlier blocks have already gone
        // to the sink.
        if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, 50, EventsReadText(), MakeRequest(request),
                                 blockIndex, true))
            return EventReadResult::Failed;
        front.setProgress(100);
        link.PauseMs(100);
        front.setProgress(0);
        // The frame's two trailing bytes are cut off, so only records reach the decoder.
        const QByteArray block = link.ReceivedData.left(link.ReceivedData.size() - 2);
        const bool more = decoder.decodeBlock(block, sink.append);
        // The cancel button stays live between blocks.
        QCoreApplication::processEvents();
        // An end found in this block completes the read even if a stop was requested meanwhile. A
        // stop is checked only before asking for more.
        if (!more)
            return EventReadResult::Complete;
        if (link.stopRequested())
            return EventReadResult::Failed;
        request = QByteArray(1, char(kNextEventsCommand));
        // Each block is numbered in its read, so a block that failed can be asked for again.
        ++blockIndex;
    }
}

bool ClearPanelEvents(PanelLink &link, const std::function<void()> &cleared)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // A single write of the clear command, so cleared runs only after the panel took it.
    if (!link.WritePanelBlock(link.timing().programmingTimeoutMs, 50, EventsClearText(),
                              MakeRequest(QByteArray(1, char(kClearEventsCommand)))))
        return false;
    if (cleared)
        cleared();
    return true;
}

QStringList EventFileLines(const Rows &events, const EventFileHeading &heading)
{
    QString model;
    switch (heading.panelModel) {
    case Kestra16Model:
        model = QStringLiteral(" KESTRA16");
        break;
    case LumenModel:
        model = QStringLiteral(" LUMEN");
        break;
    // Any model other than the two named ones gets the third heading.
    default:
        model = QStringLiteral(" KESTRA32 - TAMRIN");
        break;
    }
    const QString gap = QStringLiteral(" ");
    // The heading and every row use the same widths (25, 25, 25, 55, then the rest), so the
    // columns line up as long as no text is longer than its width.
    QStringList lines{u("ΣΥΜΒΑΝΤΑ ΣΥΣΤΗΜΑΤΟΣ"),
                      emptyText(),
                      u("ΟΛΟΚΛΗΡΩΜΕΝΟ ΣΥΣΤΗΜΑ ΑΣΦΑΛΕΙΑΣ") + model,
                      QStringLiteral("NORVA SECURITY"),
                      heading.webAddress,
                      emptyText(),
                      u("Πελάτης:") + gap + heading.customerName,
                      u("Ημερομηνία αποθήκευσης συμβάντων:") + gap + heading.savedDate,
                      emptyText(),
                      emptyText(),
                      padded(u("Αριθμός συμβάντος"), 25) + gap + padded(u("Ημερομηνία"), 25) + gap +
                          padded(u("Ώρα"), 25) + gap + padded(u("Περιγραφή συμβάντος"), 55) + gap + u("Προέλευση"),
                      emptyText()};
    // Rows are written in the order given.
    for (const Row &row : events)
        lines.append(padded(row.value(EventColumn::Serial).toString(), 25) + gap +
                     padded(row.value(EventColumn::Date).toString(), 25) + gap +
                     padded(row.value(EventColumn::Time).toString(), 25) + gap +
                     padded(row.value(EventColumn::Description).toString(), 55) + gap +
                     row.value(EventColumn::Source).toString());
    return lines;
}

void EmptyEventTable(Connection &events)
{
    // The delete and the key-counter reset share one write scope, committed only after both.
    WriteScope scope(events);
    events.exec(QStringLiteral("DELETE FROM \"Event\""));
    events.resetKeyCounter(TableNamed(QStringLiteral("Event")));
    scope.commit();
}

void AppendEventRows(Connection &events, const Rows &rows)
{
    // An empty list opens no write scope.
    if (rows.isEmpty())
        return;
    WriteScope scope(events);
    for (const Row &row : rows)
        events.exec(QStringLiteral("INSERT INTO \"Event\" (SERIAL, DESCRIPTION, \"DATE\", \"TIME\", SOURCE) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {row.value(EventColumn::Serial), row.value(EventColumn::Description), row.value(EventColumn::Date),
                     row.value(EventColumn::Time), row.value(EventColumn::Source)});
    scope.commit();
}

Rows ReadEventTable(Connection &events)
{
    QSqlQuery query = events.exec(
        QStringLiteral("SELECT SERIAL, DESCRIPTION, \"DATE\", \"TIME\", SOURCE FROM \"Event\" ORDER BY EVENT_ID"));
    Rows rows;
    while (query.next()) {
        Row row;
        const char *const columns[] = {EventColumn::Serial, EventColumn::Description, EventColumn::Date,
                                       EventColumn::Time, EventColumn::Source};
        // The column positions follow the SELECT list, so the names array must keep the same
        // order.
        for (int i = 0; i < 5; ++i)
            row.insert(QLatin1String(columns[i]), query.value(i));
        rows.append(row);
    }
    return rows;
}

QString EventFileName(const QString &customerName, const QDate &date)
{
    QString name;
    // Non-printable characters and any of /\:*?"<>| are dropped from the customer name.
    for (const QChar c : customerName)
        if (c.isPrint() && !QStringLiteral("/\\:*?\"<>|").contains(c))
            name.append(c);
    // simplified() after the join removes the double space that an empty name would leave, so an
    // empty customer name gives just the word and the date.
    const QString words = QStringList{QStringLiteral("Συμβάντα"), name.simplified(), date.toString(Qt::ISODate)}
                              .join(QLatin1Char(' '))
                              .simplified();
    return words + QStringLiteral(".txt");
}

QByteArray EventFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

QString PartialEventFileName(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // report.txt becomes report.partial.txt, and a name without a suffix, such as report, becomes
    // report.partial. completeBaseName keeps earlier dots, so a.b.txt becomes a.b.partial.txt.
    const QString name = suffix.isEmpty() ? QString(info.fileName() + QStringLiteral(".partial"))
                                          : QString(info.completeBaseName() + QStringLiteral(".partial.") + suffix);
    return info.dir().filePath(name);
}

bool SaveEventFile(const QString &path, const QByteArray &bytes, bool complete, QString *notice, QString *error)
{
    // An incomplete read never overwrites the file at path, and goes to the partial name beside it
    // instead.
    const QString target = complete ? path : PartialEventFileName(path);
    if (!WriteFileSafely(target, bytes, error))
        return false;
    // The notice is set only after the partial file was written, and a complete save leaves it
    // untouched.
    if (!complete && notice)
        *notice = u("Η ανάκτηση των συμβάντων δεν ολοκληρώθηκε: όσα διαβάστηκαν αποθηκεύτηκαν στο αρχείο «%1». "
                    "Το αρχείο «%2» δεν άλλαξε.")
                      .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(path));
    return true;
}

}  // namespace delvo
