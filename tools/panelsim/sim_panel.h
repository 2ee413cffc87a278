#pragma once
// The simulated panel's protocol core: it takes the characters that arrive on the line, finds the
// frames in them and answers as a panel does. It knows nothing about the line itself: an endpoint
// (pseudo-terminal, TCP) or a modem layer feeds receive() and carries output() away, so a modem
// front can sit between the two without either knowing.

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

#include "panelsim/sim_faults.h"

namespace delvo::sim {

class SimMonitor;

enum class SimModel { Kestra16, Kestra32, Lumen };  // Tamrin answers as Kestra32

// What the panel reports in its code exchange. The three codes live in the access area (see
// SimPanel::panelCode), so writing that area changes them as it does on a real panel.
struct SimIdentity {
    SimModel model = SimModel::Kestra32;
    quint8 modelByte = 0x20;        // byte 9 of the 12-byte access-granted reply; unused for Kestra16
    quint8 firmwareVersion = 0x70;  // high nibble major, low nibble minor
    QByteArray firmwareDate = QByteArray::fromHex("0F0315");  // day, month, year as numbers
};

// The model byte a model normally reports (0x20 for Kestra32 / Tamrin, 0x10 for Lumen).
quint8 DefaultModelByte(SimModel model);
QString ModelName(SimModel model);
std::optional<SimModel> ModelFromName(const QString &name);

struct SimCounters {
    int requests = 0;       // valid frames received (repeat requests included)
    int repeats = 0;        // "(555555)" requests
    int replies = 0;        // reply frames put on the line (dropped ones not counted)
    int acks = 0;           // acknowledgements put on the line
    int badFrames = 0;      // frames with a wrong trailer or bad text; never answered
    int unanswered = 0;     // valid requests the panel has no answer for
    int factoryRestores = 0;  // "(646464)" requests acknowledged
    QMap<SimFault, int> faults;  // how often each fault was applied
};

// How the panel paces its answers outside any fault: a fixed think time before each reply, and
// optionally the time the request and the reply take on a serial line of lineBaud (10 bits per
// character, 8N1), which a pseudo-terminal does not take by itself. Both off by default.
struct SimPacing {
    int replyDelayMs = 0;
    int lineBaud = 0;
};

class SimPanel : public QObject {
    Q_OBJECT
public:
    // A handler for a command byte the core does not answer itself (status, clock, events …):
    // gets the request payload (trailer removed) and returns the reply payload, or nothing for
    // no reply. Replies to handled requests are repeatable and subject to faults like any other.
    using CommandHandler = std::function<std::optional<QByteArray>(const QByteArray &payload)>;

    // Defaults of a fresh panel (documented in the program's --help).
    static constexpr quint16 kDefaultPanelCode = 0x1111;
    static constexpr quint16 kDefaultAccessCode = 0x1234;
    static constexpr int kMemorySize = 0x10000;
    // Characters kept while waiting for ")" before an unterminated frame is thrown away.
    static constexpr int kMaxFrameChars = 1024;
    static constexpr int kDrainPollMs = 1;
    static constexpr int kMaxDrainWaitMs = 1000;

    explicit SimPanel(QObject *parent = nullptr);

    // Identity and codes.
    SimIdentity identity() const { return m_identity; }
    void setIdentity(const SimIdentity &identity) { m_identity = identity; }
    quint16 panelCode() const;
    quint16 accessCode() const;
    std::optional<quint16> callBackCode() const;  // none = call-back not programmed
    void setPanelCode(quint16 code);
    void setAccessCode(quint16 code);
    void setCallBackCode(std::optional<quint16> code);

    // Areas (programming images) and the flat 64 KiB memory.
    QByteArray area(quint8 number) const { return m_areas.value(number); }
    bool hasArea(quint8 number) const { return m_areas.contains(number); }
    void setArea(quint8 number, const QByteArray &image);
    QByteArray memory(int address, int count) const;
    // What the factory-restore command does: every area but the access area, and every named
    // memory range (SimMemoryRanges), back to its fresh-panel content (zeros, but for the zones,
    // the wireless map and the power supplies, see sim_memory.h). Identity and codes stay.
    void factoryRestore();
    void setMemory(int address, const QByteArray &bytes);

    // Requests other than the code exchange and end of connection go unanswered until a code
    // exchange has granted access. Off by default, so a test may read an area straight away.
    void setRequireLogin(bool on) { m_requireLogin = on; }
    // Set by a modem layer once it has called the program back: a 0x51 exchange is then granted
    // instead of asking for another call-back. resetSession clears it, so set it after that.
    void setCallBackSession(bool on) { m_callBackSession = on; }
    // Line mode (TCP): every text the panel sends is one line ending in CR LF.
    void setLineMode(bool on) { m_lineMode = on; }
    void setCommandHandler(quint8 command, CommandHandler handler);
    // An area whose image is made at each read (the live status) instead of stored.
    void setAreaSource(quint8 number, std::function<QByteArray()> source);
    // The live side: status, commands, event memory (see sim_monitor.h).
    SimMonitor &monitor() { return *m_monitor; }
    // Tells whether the program has read everything written so far (a pseudo-terminal knows;
    // Attach sets it). Without it, gaps are counted from the write.
    void setLineDrainedCheck(std::function<bool()> check) { m_lineDrained = std::move(check); }

    // Faults.
    void addFault(const SimFaultRule &rule) { m_faultRules.append(rule); }
    void clearFaults();
    void setRandomFaults(const SimRandomFaults &random);
    void setFaultTiming(const SimFaultTiming &timing) { m_timing = timing; }
    SimFaultTiming faultTiming() const { return m_timing; }
    void setPacing(const SimPacing &pacing) { m_pacing = pacing; }

    const SimCounters &counters() const { return m_counters; }
    void resetCounters() { m_counters = SimCounters(); }
    // The request/reply log, one line per event ("#3 <- (575757)", "#3 -> (…) [split]").
    const QStringList &log() const { return m_log; }

    // State file: identity, areas and memory as hex strings.
    QJsonObject stateJson() const;
    bool applyStateJson(const QJsonObject &state, QString *error);
    bool loadState(const QString &path, QString *error);
    bool saveState(const QString &path, QString *error) const;

public Q_SLOTS:
    // Characters from the line, in any pieces.
    void receive(const QByteArray &bytes);
    // A new connection or a dropped line: forgets the read position, the last reply, access,
    // pending input and output not yet written.
    void resetSession();

Q_SIGNALS:
    void output(const QByteArray &bytes);  // characters for the line; one emission per write
    void hangUpRequested();                // the hang-up fault: the endpoint drops the line
    void callBackRequested();              // answered 0x53: a modem layer hangs up and calls back
    void connectionEnded();                // "(5F5F5F)" received
    void logged(const QString &line);
    void idle();                           // every scheduled output has been written

private:
    struct Step {
        int waitMs = 0;
        QByteArray bytes;
        bool hangUp = false;
        // The gap before this write follows another write of the same answer (echo, split):
        // it is counted from the moment the program has read that write, so the two never
        // reach the program as one piece however slowly it runs.
        bool gapAfterRead = false;
    };

    void clearSession();
    void handleFrame(const QByteArray &frameText);
    // The repeat fault: a write's payload with the data of the write before it in place of its own.
    QByteArray repeatedWrite(const QByteArray &payload);
    std::optional<QByteArray> answer(const QByteArray &payload);
    std::optional<QByteArray> answerCodeExchange(const QByteArray &payload);
    std::optional<QByteArray> answerAreaRead(const QByteArray &payload);
    std::optional<QByteArray> answerAreaWrite(const QByteArray &payload);
    std::optional<QByteArray> answerMemory(const QByteArray &payload);
    std::optional<QByteArray> refuse(const QString &why);
    QList<SimFault> faultsFor(int request);
    void schedule(const QByteArray &echo, const std::optional<QByteArray> &reply, int request,
                  const QList<SimFault> &faults);
    void runSteps();
    QByteArray lineText(const QByteArray &text) const;
    void addLog(const QString &line);

    SimIdentity m_identity;
    QMap<quint8, QByteArray> m_areas;
    QByteArray m_memory;
    QMap<quint8, CommandHandler> m_handlers;
    QMap<quint8, std::function<QByteArray()>> m_areaSources;
    SimMonitor *m_monitor = nullptr;
    bool m_requireLogin = false;
    bool m_callBackSession = false;
    bool m_lineMode = false;

    // Session.
    QByteArray m_input;
    bool m_loggedIn = false;
    int m_readArea = -1;      // area being read with 0x57, -1 none
    int m_readOffset = 0;
    int m_writeArea = -1;     // area opened by 0x58 for 0x59, -1 none
    std::optional<QByteArray> m_lastReply;
    QByteArray m_lastWriteData;  // the data bytes of the last write acted on (the repeat fault)

    // Faults and output.
    QList<SimFaultRule> m_faultRules;
    SimRandomFaults m_random;
    QRandomGenerator m_rng;
    SimFaultTiming m_timing;
    SimPacing m_pacing;
    QList<Step> m_steps;
    QTimer m_stepTimer;
    std::function<bool()> m_lineDrained;
    QElapsedTimer m_drainClock;  // runs while a gap waits for the program to read

    SimCounters m_counters;
    QStringList m_log;
};

}  // namespace delvo::sim
