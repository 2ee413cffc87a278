#pragma once
// Get all and Send all: every programming area of a customer in one sequence, in the fixed order
// and with the progress of the step table (get_all.cpp). A step runs when the user has its right
// and the connected panel's model has the area; an area sent in parts runs the parts of the model
// one after the other (the zones: the panel's group, then the expansion). The sequence stops only
// when the user cancels (or the link goes away): after every single transfer it looks at the
// link's cancel flag. A transfer that failed has told the user already, and the next step runs.
// The ending always runs: bar at 100 %, the finishing pause (without pumping events), bar at 0,
// and the status bar's progress at 0 as well (a cancelled transfer may have left it part way).
//
// Every run ends with an outcome that says what it did: the transfers done, those that failed and
// why, the steps left out and why (the user's right, the panel's model, a setting the step needs),
// and after a cancel the transfer it stopped at and the steps that did not run. Summary() puts it
// in lines for a person; the program shows them at the end, the command line prints them.
// A run for a customer other than the one whose codes opened the connection is refused whole.
//
// The program runs each step through the page that shows the area, the command line through the
// transfer runner; both give the sequence the one call `transfer`. A step whose area is not
// registered (not built yet) is skipped.
//
// After a Send all, verify() reads back every area that was sent and compares, byte for byte,
// what the panel gives with what was written: a panel that repeated a block or refused a value is
// named by area and byte instead of passing silently.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/base/rows.h"

#include "core/link/connection.h"
#include "core/programming/block_loops.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

enum class AllDirection { Get, Send };

struct AllStep {
    const char *area;   // the area's name in the registry
    const char *right;  // the field of the user's Access row that lets the step run
    int percent;        // the progress bar as the step starts
    // A setting the step's Send cannot do without: the name of the one missing, or empty when
    // every one is there (null: the step needs none). Send all leaves the step out while one is
    // missing, instead of stopping at it.
    QString (*missingForSend)() = nullptr;
};

// A transfer as the outcomes name it: "area", or "area/part" for a part.
QString TransferName(const QString &area, const QString &part);

// The steps in their order.
const QList<AllStep> &AllSteps();
const AllStep *FindAllStep(const QString &area);

struct AllRequest {
    AllDirection direction = AllDirection::Get;
    int panelModel = Kestra32Model;
    // The logged-in user's rights; unset: every right (the command line has no user).
    std::function<bool(const QString &right)> granted;
    // Only these areas, by name; empty: every one.
    QStringList only;
    // The customer whose programming travels (-1: not said); the run is refused when the
    // connection is another customer's.
    int customerId = -1;
};

enum class SkipReason { Right, Model, MissingSetting };

struct AllSkip {
    QString area;      // the registry's name
    SkipReason why;
    QString setting;   // the missing setting's name (MissingSetting)
};

struct AllOutcome {
    QStringList done;    // "area" or "area/part", in the order they ran
    QStringList failed;  // the same for the transfers that did not succeed
    QMap<QString, QString> reasons;  // failed transfer -> why, as a person reads it
    QList<AllSkip> skipped;          // the steps left out, in step order
    bool cancelled = false;
    QString stoppedAt;   // after a cancel: the transfer that was running (empty: before any)
    QStringList notRun;  // after a cancel: the transfers that did not run, in order
    bool linkLost = false;  // the run stopped because the link went away (cancelled is set too)
    bool refused = false;   // the connection is another customer's: nothing ran
    bool halted = false;   // stopped by halt() after a failure every next step would repeat
    bool ok() const { return failed.isEmpty() && !cancelled && !refused && !halted; }
    // Something failed, the run did not end, or a step was left out for want of a setting: the
    // command line ends with a failure status then.
    bool incomplete() const;
};

// The outcome for a person, in lines: a first line that says how the run ended, then the transfers
// done, failed (with the reason), left out (and why) and, after a cancel, where it stopped. name
// gives a transfer's name as the person knows it ("zones/panel" -> a caption); unset: as it is.
QStringList Summary(const AllOutcome &outcome, AllDirection direction,
                    const std::function<QString(const QString &what)> &name = {});

// One byte that did not read back as it was sent.
struct ByteDifference {
    QString area;  // the registry's name of the area that sent it
    PanelPlace place;
    quint8 sent = 0;
    quint8 read = 0;
};

struct VerifyOutcome {
    AllOutcome reading;                  // the read-back itself
    QList<ByteDifference> differences;   // in panel order
    QMap<QString, int> notReadBack;      // area -> bytes sent that its Get does not read
    bool ok() const { return reading.ok() && differences.isEmpty(); }
    // One line per difference (at most `limit` per area, then how many more), for a message.
    QStringList describe(int limit = 8) const;
};

// Send changes: Send all's steps (the same rights, model, order, per-area rules and cancel), each
// area's part written only where it differs from what this connection knows the panel holds
// (core/history/panel_knowledge.h). A part not known is read first. What a part's Send would
// write is worked out without writing (SendPieces); the Send then runs with a WriteFilter that
// lets out only the pieces that differ: an area image whole, a memory block alone. At the end
// exactly the pieces written (and those of a Send that failed part way) are read back and
// compared byte for byte.
struct ChangesOutcome {
    QStringList readFirst;  // the parts not known in this connection, read before comparing
    AllOutcome reading;     // that reading
    AllOutcome sending;     // the Sends of the parts that differ (skips and a cancel are told here)
    int compared = 0;       // parts compared with what the panel holds
    QStringList sent;       // the parts written, in order
    QMap<QString, int> blocks;   // part -> blocks written
    QStringList partly;     // the parts of which only some pieces were written
    VerifyOutcome check;    // the read-back of what was written
    bool ok() const { return reading.ok() && sending.ok() && check.ok(); }
};

// The outcome for a person: how the run ended, what was read first (it cost a read), what went
// ("Στάλθηκαν: Ζώνες πίνακα (1 μπλοκ), Τηλέφωνα") or that nothing differed, failures, and what a
// cancel left unsent, then the read-back's differences.
QStringList ChangesSummary(const ChangesOutcome &outcome, const std::function<QString(const QString &what)> &name = {});

class AllSequence {
public:
    explicit AllSequence(PanelLink &link);

    // Runs one area's part (empty: an area of one piece); false when it failed or did nothing.
    std::function<bool(const AreaDescription &area, const QString &part)> transfer;
    // The sequence's own progress bar (prgSendGetAll).
    std::function<void(int percent)> progress;
    // The areas to walk; the registry unless a test gives others.
    QList<const AreaDescription *> areas;

    AllOutcome run(const AllRequest &request);
    // Called from transfer: the sequence ends after this transfer, because what made it fail
    // would fail every next one the same way (the database cannot be written).
    void halt() { m_halted = true; }

    // Reads back what the last run() of a Send wrote, through readBack (a Get that keeps nothing),
    // area by area, and compares. Only meaningful after a Send run on the same sequence.
    VerifyOutcome verify(const std::function<bool(const AreaDescription &area, const QString &part)> &readBack);

    // Send changes (above). transfer is the part's Send, as for run(); readFirst reads a part
    // whose contents are not known (a Get that keeps nothing, noted by the transfer runner);
    // rowsToSend gives the rows the part's Send would write (nullopt: they cannot be read, the
    // step fails); aboutToRead, when set, is told the parts that will be read first.
    struct ChangesCalls {
        std::function<bool(const AreaDescription &area, const QString &part)> readFirst;
        std::function<std::optional<TableSet>(const AreaDescription &area)> rowsToSend;
        std::function<void(const QStringList &whats)> aboutToRead;
    };
    ChangesOutcome runChanges(const AllRequest &request, const ChangesCalls &calls);

private:
    struct Planned {
        const AreaDescription *area;
        const AllStep *step;
        QStringList parts;
    };
    QList<Planned> plan(const AllRequest &request, QList<AllSkip> *skipped = nullptr) const;
    // Why a transfer that returned false failed, from what the link tells afterwards.
    QString failureReason(int errorsBefore, bool busyBefore) const;
    AllOutcome walk(const QList<Planned> &plan, AllDirection direction,
                    const std::function<bool(const AreaDescription &, const QString &)> &call);

    // The ending of every run: bar at 100 %, the finishing pause, bar and status progress at 0.
    void end();
    // Reads the pieces (status text shown) into what the connection knows and compares them with
    // what they carry.
    VerifyOutcome readBackPieces(const QList<BlockRecorder::Piece> &pieces, const QString &statusText);

    PanelLink &m_link;
    bool m_halted = false;
    QList<Planned> m_sent;
    QMap<PanelPlace, BlockRecorder::Byte> m_written;
};

}  // namespace delvo
