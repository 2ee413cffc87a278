#pragma once
// Get all and Send all: every programming area of a customer in one sequence, in the fixed order
// and with the progress of the step table (get_all.cpp). A step runs when the user has its right
// and the connected panel's model has the area; an area sent in parts runs the parts of the model
// one after the other (the zones: the panel's group, then the expansion). The sequence stops only
// when the user cancels (or the link goes away): after every single transfer it looks at the
// link's cancel flag. A transfer that failed has told the user already, and the next step runs.
// The ending always runs: bar at 100 %, the finishing pause (without pumping events), bar at 0.
//
// The program runs each step through the page that shows the area, the command line through the
// transfer runner; both give the sequence the one call `transfer`. A step whose area is not
// registered (not built yet) is skipped.
//
// After a Send all, verify() reads back every area that was sent and compares, byte for byte,
// what the panel gives with what was written: a panel that repeated a block or refused a value is
// named by area and byte instead of passing silently.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
};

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
};

struct AllOutcome {
    QStringList done;    // "area" or "area/part", in the order they ran
    QStringList failed;  // the same for the transfers that did not succeed
    bool cancelled = false;
    bool halted = false;  // stopped by halt() after a failure every next step would repeat
    bool ok() const { return failed.isEmpty() && !cancelled && !halted; }
};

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

private:
    struct Planned {
        const AreaDescription *area;
        const AllStep *step;
        QStringList parts;
    };
    QList<Planned> plan(const AllRequest &request) const;
    AllOutcome walk(const QList<Planned> &plan, AllDirection direction,
                    const std::function<bool(const AreaDescription &, const QString &)> &call);

    PanelLink &m_link;
    bool m_halted = false;
    QList<Planned> m_sent;
    QMap<PanelPlace, BlockRecorder::Byte> m_written;
};

}  // namespace delvo
