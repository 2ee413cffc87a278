#pragma once
// Runs an area's Get or Send for a customer, the same way for the program's pages and the command
// line: the customer's rows of the area's tables are read, the area's transfer runs over the
// link, and after a Get the rows go back into exactly the tables the area owns, by one rule:
//   - in the program, inside the customer's open transaction (the Save command or the question
//     at leaving ends it, as for any edit);
//   - on the command line, committed at once.
// A Get that fails writes nothing. A database error is shown through the front and fails the run.
// A connection belongs to the customer whose codes opened it: a Get or Send for any other customer
// is refused with a message, so that one customer's programming never reaches another's panel.

#include <QString>

#include <functional>
#include <optional>

#include "core/base/rows.h"
#include "core/link/connection.h"

namespace delvo {

class DataModule;
class PanelLink;
struct AreaDescription;

enum class WriteBack { JoinTransaction, Commit };

// The message of a transfer refused because the connection is another customer's.
const QString &OtherCustomerCaption();
const QString &OtherCustomerText();
// Whether a transfer for the customer may run over the link (always while it is off line or its
// customer is not known); when not, the person is told and false is returned.
bool LinkServesCustomer(PanelLink &link, int customerId);

class TransferRunner {
public:
    TransferRunner(DataModule &data, PanelLink &link, WriteBack writeBack);

    // The model of the connected panel: which parts of a parted area run when none is named.
    int panelModel = Kestra32Model;

    // Reads the area (the named part, or every part the model has in order) into the customer's rows.
    bool get(const AreaDescription &area, int customerId, const QString &part = QString());
    // Reads the area as get does, into a copy of the customer's rows that is then thrown away: what
    // the panel holds can be compared with what was sent, and nothing of the customer changes.
    bool readBack(const AreaDescription &area, int customerId, const QString &part = QString());
    // Writes the customer's rows of the area to the panel; adjust, when given, puts in what a page
    // shows that is not posted to the rows (values still being edited).
    bool send(const AreaDescription &area, int customerId, const QString &part = QString(),
              const std::function<void(TableSet &)> &adjust = {});

    // The rows a send of the area would write: the customer's rows of its tables, adjusted as for
    // send; nullopt when the database could not give them (the person has been told).
    std::optional<TableSet> rowsToSend(const AreaDescription &area, int customerId,
                                       const std::function<void(TableSet &)> &adjust = {});

    // While set, the customer's rows are read from the database once and kept for every later
    // transfer of this runner (Send changes compares and sends every area from one reading);
    // cleared, each transfer reads them again.
    void holdRows(bool on);

    // Runs an operation of the area's own over the customer's rows of the area's tables (a command
    // that changes the panel and reads the area again); when it returns true the rows go back by
    // the same rule as a Get's.
    bool change(const AreaDescription &area, int customerId,
                const std::function<bool(PanelLink &link, TableSet &tables)> &operation);

    // The parts a run of the area covers: {part} when named, else the model's parts in order
    // ({""} for an area of one piece).
    QStringList partsToRun(const AreaDescription &area, const QString &part) const;

    // Whether the last get, read-back, send or change failed in the database (the message has been
    // shown): a Get all stops there rather than repeat it for every area.
    bool databaseFailed() const { return m_databaseFailed; }

private:
    bool read(const AreaDescription &area, int customerId, const QString &part, bool keep);
    // The customer's rows of the area's tables through operation; kept (written back) when it
    // succeeds and keep is set.
    bool overRows(const AreaDescription &area, int customerId, bool keep,
                  const std::function<bool(PanelLink &link, TableSet &tables)> &operation);
    TableSet rowsOf(const AreaDescription &area, int customerId);
    void writeBack(const AreaDescription &area, int customerId, const TableSet &tables);

    DataModule &m_data;
    PanelLink &m_link;
    WriteBack m_writeBack;
    bool m_databaseFailed = false;
    bool m_holdRows = false;
    std::optional<TableSet> m_heldRows;
};

}  // namespace delvo
