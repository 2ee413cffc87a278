#include "core/history/panel_compare.h"

#include <QSet>

#include "core/database/data_module.h"
#include "core/history/history_compare.h"
#include "core/history/image_decode.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/transfer/transfer_runner.h"

namespace delvo {

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The area's own tables of a set of rows.
TableSet areaTables(const AreaDescription &area, const TableSet &tables)
{
    TableSet own;
    for (const QString &name : area.tables)
        own.insert(name, tables.value(name));
    return own;
}

// A value no read can give: a field that still holds it after a read was not read.
const QVariant &unreadMark()
{
    static const QVariant mark(QStringLiteral("\x01unread\x01"));
    return mark;
}

// The rows with every compared field replaced by the mark (keys and numbers stay: a read finds
// its rows by them).
TableSet marked(const TableSet &tables)
{
    TableSet out = tables;
    for (auto t = out.begin(); t != out.end(); ++t)
        for (Row &row : t.value())
            for (auto c = row.begin(); c != row.end(); ++c)
                if (IsComparedField(t.key(), c.key()))
                    c.value() = unreadMark();
    return out;
}

// The fields a read left holding the mark: all of them (unread), and those of a column the read
// gave in some other row or table of the area (notOnModel: the zones of an expansion, the
// peripherals past the model's count), as opposed to columns the area never reads from any panel.
void countUnread(const TableSet &tables, int &unread, int &notOnModel)
{
    const auto isMark = [](const QVariant &v) { return v.typeId() == QMetaType::QString && v == unreadMark(); };
    QSet<QString> given;
    for (auto t = tables.cbegin(); t != tables.cend(); ++t)
        for (const Row &row : t.value())
            for (auto c = row.cbegin(); c != row.cend(); ++c)
                if (!isMark(c.value()) && IsComparedField(t.key(), c.key()))
                    given.insert(c.key());
    unread = notOnModel = 0;
    for (auto t = tables.cbegin(); t != tables.cend(); ++t)
        for (const Row &row : t.value())
            for (auto c = row.cbegin(); c != row.cend(); ++c)
                if (isMark(c.value()) && IsComparedField(t.key(), c.key())) {
                    ++unread;
                    notOnModel += given.contains(c.key());
                }
}

// Whether two images disagree on a place both hold.
bool disagree(const PanelImage &before, const PanelImage &now)
{
    for (const ImageRun &run : before.runs)
        for (int i = 0; i < run.bytes.size(); ++i) {
            const std::optional<QByteArray> b = now.bytesAt({run.start.area, run.start.offset + i}, 1);
            if (b && b->at(0) != run.bytes.at(i))
                return true;
        }
    return false;
}

// The fields of the record and the number of them (every compared field of every row).
int fieldCount(const AreaDescription &area, const TableSet &record)
{
    return CompareAreaRows(area, record, record).equal;
}

QString whenText(const Snapshot &s)
{
    return s.takenAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

}  // namespace

PanelRead ReadPanelArea(TransferRunner &runner, PanelLink &link, PanelHistory &history, const AreaDescription &area,
                        int customerId, const TableSet &record, const QString &part)
{
    PanelRead result;
    const TableSet base = areaTables(area, record);
    result.rows = base;
    // The same read over the record's rows with every field marked: what keeps its mark was not
    // read (a field the connected panel does not have). Unknown (none counted) when the area's
    // read will not run over marked rows.
    std::optional<TableSet> unread = marked(base);
    const QList<Snapshot> earlier = history.snapshots(customerId, area.name);
    for (const QString &p : runner.partsToRun(area, part)) {
        PartRead read;
        read.part = p;
        // The last snapshot of this part before the read, and its image, taken now: the read
        // records the next one.
        std::optional<PanelImage> lastImage;
        for (auto it = earlier.crbegin(); it != earlier.crend(); ++it)
            if (it->part == p) {
                read.last = *it;
                lastImage = history.image(*it);
                break;
            }
        {
            BlockRecorder moved(link);
            if (!runner.readBack(area, customerId, p))
                return result;  // the person has been told
            read.image = PanelImage::fromBytes(moved.read);
        }
        const quint8 firmware = link.panel.firmwareVersion;
        std::optional<TableSet> rows = DecodeImage(area, p, runner.panelModel, firmware, read.image, result.rows);
        if (unread)
            unread = DecodeImage(area, p, runner.panelModel, firmware, read.image, *unread);
        if (!rows) {
            result.problem = u8("όσα έστειλε ο πίνακας δεν αποκωδικοποιούνται");
            return result;
        }
        result.rows = *rows;
        if (lastImage && disagree(*lastImage, read.image)) {
            read.changedSince = true;
            // The rest of the area as the panel holds it, this part as the last snapshot had it.
            if (const std::optional<TableSet> then = SnapshotImageRows(*read.last, *lastImage, result.rows))
                read.changesSince = CompareAreaRows(area, *then, result.rows).changes;
        }
        result.parts << read;
    }
    if (unread)
        countUnread(*unread, result.unread, result.notOnModel);
    result.ok = true;
    return result;
}

bool AreaComparison::changedSince() const
{
    for (const PartRead &p : parts)
        if (p.changedSince)
            return true;
    return false;
}

QStringList AreaComparison::changedSinceTexts() const
{
    QStringList lines;
    for (const PartRead &p : parts) {
        if (!p.changedSince || !p.last)
            continue;
        const QString what = p.last->direction == SnapshotDirection::Write ? u8("αποστολή") : u8("λήψη");
        QString line = u8("Άλλαξε στον πίνακα μετά την τελευταία %1 της %2").arg(what, whenText(*p.last));
        QStringList who;
        if (!p.last->origin.user.isEmpty())
            who << p.last->origin.user;
        if (!p.last->origin.host.isEmpty())
            who << p.last->origin.host;
        if (!who.isEmpty())
            line += QStringLiteral(" (") + who.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!p.part.isEmpty())
            line = p.part + QStringLiteral(": ") + line;
        if (!p.changesSince.isEmpty())
            line += u8(": %1 πεδία").arg(p.changesSince.size());
        lines << line;
    }
    return lines;
}

int PanelComparison::differing() const
{
    int n = 0;
    for (const AreaComparison &a : areas)
        n += int(a.difference.changes.size());
    return n;
}

int PanelComparison::equal() const
{
    int n = 0;
    for (const AreaComparison &a : areas)
        n += a.difference.equal;
    return n;
}

int PanelComparison::notOnModel() const
{
    int n = 0;
    for (const AreaComparison &a : areas)
        n += a.notOnModel;
    return n;
}

QStringList PanelComparison::differingAreas() const
{
    QStringList names;
    for (const AreaComparison &a : areas)
        if (a.read && a.differs())
            names << a.area->name;
    return names;
}

QStringList PanelComparison::comparedAreas() const
{
    QStringList names;
    for (const AreaComparison &a : areas)
        if (a.read)
            names << a.area->name;
    return names;
}

bool PanelComparison::changedSince() const
{
    for (const AreaComparison &a : areas)
        if (a.changedSince())
            return true;
    return false;
}

QString PanelComparison::countsText() const
{
    return u8("Διαφορές: %1 πεδία σε %2 περιοχές · ίδια: %3 · δεν υπάρχουν στο μοντέλο: %4")
        .arg(differing())
        .arg(differingAreas().size())
        .arg(equal())
        .arg(notOnModel());
}

AreaComparison *PanelComparison::find(const QString &area)
{
    for (AreaComparison &a : areas)
        if (a.area->name == area)
            return &a;
    return nullptr;
}

namespace {

void compareRows(AreaComparison &a, const TableSet &record)
{
    a.difference = CompareAreaRows(*a.area, areaTables(*a.area, record), a.panelRows);
    // The fields the read did not give were left as the record holds them: not equal, not read.
    a.difference.equal -= a.unread;
}

}  // namespace

PanelComparison ComparePanel(TransferRunner &runner, PanelLink &link, DataModule &data, int customerId,
                             const QList<const AreaDescription *> &areas)
{
    PanelComparison result;
    result.customerId = customerId;
    PanelHistory &history = PanelHistory::of(data);
    // One command: a cancel left over from before is forgotten, one during any read ends the run.
    LinkCommand command(link);
    const TableSet record = data.readCustomerRows(customerId);
    for (const AreaDescription *area : areas) {
        AreaComparison a;
        a.area = area;
        a.caption = AreaPageCaption(area->name);
        if (!area->hasModel(runner.panelModel) || !area->get) {
            a.onModel = false;
            a.notOnModel = fieldCount(*area, areaTables(*area, record));
            result.areas << a;
            continue;
        }
        const PanelRead read = ReadPanelArea(runner, link, history, *area, customerId, record);
        a.parts = read.parts;
        if (!read.ok) {
            a.problem = read.problem;
            result.areas << a;
            if (read.problem.isEmpty()) {
                // The read failed or was cancelled and the person has been told: the rest waits.
                result.stopped = true;
                break;
            }
            continue;
        }
        a.read = true;
        a.panelRows = read.rows;
        a.unread = read.unread;
        a.notOnModel = read.notOnModel;
        compareRows(a, record);
        result.areas << a;
    }
    return result;
}

TableSet TakenFromPanel(const AreaComparison &compared, const TableSet &record, const QList<FieldChange> &fields)
{
    if (fields.isEmpty())
        return compared.panelRows;
    TableSet rows = areaTables(*compared.area, record);
    for (const FieldChange &f : fields) {
        Rows &table = rows[f.table];
        const Rows &panel = compared.panelRows.value(f.table);
        if (f.row < 0 || f.row >= panel.size())
            continue;
        while (table.size() <= f.row)
            table << panel.at(table.size());
        table[f.row].insert(f.column, panel.at(f.row).value(f.column));
    }
    return rows;
}

void TakeFromPanel(DataModule &data, PanelComparison &comparison, const QString &area, const QList<FieldChange> &fields)
{
    AreaComparison *a = comparison.find(area);
    if (!a || !a->read)
        return;
    const TableSet rows = TakenFromPanel(*a, data.readCustomerRows(comparison.customerId), fields);
    // An edit like any other: it joins the customer's transaction.
    data.beginIfNeeded(DatabaseId::Customer);
    data.writeCustomerRows(comparison.customerId, rows);
    compareRows(*a, data.readCustomerRows(comparison.customerId));
}

}  // namespace delvo
