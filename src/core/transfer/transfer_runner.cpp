#include "core/transfer/transfer_runner.h"

#include "core/base/front.h"
#include "core/database/data_module.h"
#include "core/database/secrets.h"
#include "core/history/panel_knowledge.h"
#include "core/history/snapshot_store.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"

namespace delvo {

namespace {

// A part the area has, or none: then every part of the model runs.
bool knownPart(const AreaDescription &area, const QString &part)
{
    return part.isEmpty() || area.hasPart(part);
}

}  // namespace

const QString &OtherCustomerCaption()
{
    static const QString caption = QStringLiteral("Σύνδεση άλλου πελάτη");
    return caption;
}

const QString &OtherCustomerText()
{
    static const QString text = QStringLiteral(
        "Η σύνδεση με τον πίνακα έγινε με τους κωδικούς άλλου πελάτη. Η λήψη ή η αποστολή δεν έγινε, ώστε ο "
        "προγραμματισμός ενός πελάτη να μη φτάσει στον πίνακα άλλου. Αποσυνδεθείτε και συνδεθείτε με τον "
        "πίνακα του πελάτη αυτού.");
    return text;
}

bool LinkServesCustomer(PanelLink &link, int customerId)
{
    if (!link.LinkConnected || link.panel.belongsTo(customerId))
        return true;
    Front::instance().showMessage(OtherCustomerCaption(), OtherCustomerText(), MessageIcon::Error);
    return false;
}

TransferRunner::TransferRunner(DataModule &data, PanelLink &link, WriteBack writeBack)
    : m_data(data), m_link(link), m_writeBack(writeBack)
{
}

QStringList TransferRunner::partsToRun(const AreaDescription &area, const QString &part) const
{
    if (!part.isEmpty())
        return {part};
    if (area.parts.isEmpty())
        return {QString()};
    return area.partsFor ? area.partsFor(panelModel) : area.parts;
}

namespace {

// The rows of the tables the area owns, and only those.
TableSet ownTables(const AreaDescription &area, const TableSet &tables)
{
    TableSet owned;
    for (const QString &name : area.tables)
        owned.insert(name, tables.value(name));
    return owned;
}

// Runs one transfer of an area's part and, when it succeeds, records in the panel's history what
// it moved: what the panel acknowledged for a Send, what it sent for a Get or read-back. Every
// Get, Send and read-back of the runner goes through here; one that fails or is cancelled records
// nothing. What the connection knows the panel holds follows each of them (a Send that failed
// part way leaves the area's part unknown).
bool recorded(DataModule &data, PanelLink &link, int panelModel, const AreaDescription &area, int customerId,
              const QString &part, bool write, const std::function<bool()> &transfer)
{
    BlockRecorder moved(link);
    if (!transfer()) {
        if (write)
            PanelKnowledge::forget(link, area.name, part);
        return false;
    }
    PanelKnowledge::note(link, area.name, part, PanelImage::fromBytes(moved.read));
    PanelKnowledge::note(link, area.name, part, PanelImage::fromBytes(moved.written));
    const auto &bytes = write ? moved.written : moved.read;
    if (bytes.isEmpty())
        return true;
    Snapshot snapshot;
    snapshot.customerId = customerId;
    snapshot.origin = CurrentSnapshotOrigin();
    snapshot.panelModel = panelModel;
    snapshot.firmware = QStringLiteral("%1.%2").arg(link.panel.firmwareVersion >> 4).arg(link.panel.firmwareVersion & 0x0F);
    snapshot.direction = write ? SnapshotDirection::Write : SnapshotDirection::Read;
    snapshot.area = area.name;
    snapshot.part = part;
    try {
        PanelHistory::of(data).record(snapshot, PanelImage::fromBytes(bytes), area.secret);
    } catch (const DatabaseError &e) {
        // The transfer itself is done; only its record in the history is missing.
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
    }
    return true;
}

}  // namespace

TableSet TransferRunner::rowsOf(const AreaDescription &area, int customerId)
{
    if (!m_holdRows)
        return ownTables(area, m_data.readCustomerRows(customerId));
    if (!m_heldRows)
        m_heldRows = m_data.readCustomerRows(customerId);
    return ownTables(area, *m_heldRows);
}

void TransferRunner::holdRows(bool on)
{
    m_holdRows = on;
    m_heldRows.reset();
}

void TransferRunner::writeBack(const AreaDescription &area, int customerId, const TableSet &tables)
{
    // In the program the rows the panel gave are an edit like any other; outside a transaction
    // the write is committed at once.
    if (m_writeBack == WriteBack::JoinTransaction)
        m_data.beginIfNeeded(DatabaseId::Customer);
    m_data.writeCustomerRows(customerId, ownTables(area, tables));
}

bool TransferRunner::get(const AreaDescription &area, int customerId, const QString &part)
{
    return read(area, customerId, part, true);
}

bool TransferRunner::readBack(const AreaDescription &area, int customerId, const QString &part)
{
    return read(area, customerId, part, false);
}

bool TransferRunner::read(const AreaDescription &area, int customerId, const QString &part, bool keep)
{
    m_databaseFailed = false;
    if (!knownPart(area, part) || !area.get)
        return false;
    return overRows(area, customerId, keep, [&](PanelLink &link, TableSet &tables) {
        for (const QString &p : partsToRun(area, part)) {
            // Each part is whole on its own: what arrived before a later part failed is kept.
            // The rows go back before the snapshot is kept: a Get whose rows the database refused
            // (a full disk) is a failed Get, told once, and leaves no snapshot.
            if (!recorded(m_data, link, panelModel, area, customerId, p, false, [&] {
                    if (!area.get(link, tables, p, panelModel))
                        return false;
                    if (keep)
                        writeBack(area, customerId, tables);
                    return true;
                }))
                return false;
        }
        return true;
    });
}

bool TransferRunner::change(const AreaDescription &area, int customerId,
                            const std::function<bool(PanelLink &link, TableSet &tables)> &operation)
{
    // The area's own command changes the panel beyond what the block loops see: what was known of
    // the area goes, and what the operation read afterwards (it reads the area again) comes.
    if (m_link.OperationInProgress)
        return overRows(area, customerId, true, operation);
    PanelKnowledge::forget(m_link, area.name);
    BlockRecorder moved(m_link);
    if (!overRows(area, customerId, true, operation))
        return false;
    if (area.parts.isEmpty())
        PanelKnowledge::note(m_link, area.name, QString(), PanelImage::fromBytes(moved.read));
    return true;
}

bool TransferRunner::overRows(const AreaDescription &area, int customerId, bool keep,
                              const std::function<bool(PanelLink &link, TableSet &tables)> &operation)
{
    m_databaseFailed = false;
    if (m_link.OperationInProgress || customerId < 0 || !LinkServesCustomer(m_link, customerId))
        return false;
    try {
        TableSet tables = rowsOf(area, customerId);
        if (!operation(m_link, tables))
            return false;
        if (keep)
            writeBack(area, customerId, tables);
    } catch (const DatabaseError &e) {
        m_databaseFailed = true;
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        return false;
    }
    return true;
}

bool TransferRunner::send(const AreaDescription &area, int customerId, const QString &part,
                          const std::function<void(TableSet &)> &adjust)
{
    m_databaseFailed = false;
    if (m_link.OperationInProgress || customerId < 0 || !knownPart(area, part) || !area.send
        || !LinkServesCustomer(m_link, customerId))
        return false;
    const std::optional<TableSet> tables = rowsToSend(area, customerId, adjust);
    if (!tables)
        return false;
    for (const QString &p : partsToRun(area, part))
        if (!recorded(m_data, m_link, panelModel, area, customerId, p, true, [&] { return area.send(m_link, *tables, p); }))
            return false;
    return true;
}

std::optional<TableSet> TransferRunner::rowsToSend(const AreaDescription &area, int customerId,
                                                   const std::function<void(TableSet &)> &adjust)
{
    TableSet tables;
    try {
        tables = rowsOf(area, customerId);
    } catch (const DatabaseError &e) {
        m_databaseFailed = true;
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        return std::nullopt;
    }
    if (adjust)
        adjust(tables);
    return tables;
}

}  // namespace delvo
