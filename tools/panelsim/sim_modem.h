#pragma once
// A Hayes-style modem between the line (the program's side) and the simulated panel: in command
// mode it answers AT commands, dials and answers; in data mode it carries the characters both
// ways. It also performs the panel's call-back: after the panel answered 0x53 it hangs up, rings
// until the program sends "ATA", then connects again.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace delvo::sim {

class SimEndpoint;
class SimPanel;

// What the far end does when dialled.
enum class SimDialResult { Connect, NoCarrier, Busy, NoDialTone, Silent };
// How the modem answers commands other than dialling and answering.
enum class SimAtAnswer { Ok, Error, Silent };

QString DialResultName(SimDialResult result);
std::optional<SimDialResult> DialResultFromName(const QString &name);
std::optional<SimAtAnswer> AtAnswerFromName(const QString &name);

struct SimModemOptions {
    SimDialResult dial = SimDialResult::Connect;
    SimAtAnswer at = SimAtAnswer::Ok;
    int answerDelayMs = 20;     // before a command's answer
    int dialDelayMs = 200;      // from the dial command to its result
    int callBackDelayMs = 300;  // from hanging up for a call-back to the first RING
    int ringIntervalMs = 500;   // between rings
    int maxRings = 30;          // the caller gives up after this many rings
};

struct SimModemCounters {
    int dials = 0;
    int rings = 0;
    int answers = 0;  // "ATA" while ringing
    int hangUps = 0;  // the line dropped (NO CARRIER)
};

class SimModem : public QObject {
    Q_OBJECT
public:
    // Wires the modem between the endpoint and the panel (instead of Attach()).
    SimModem(SimEndpoint *endpoint, SimPanel *panel, QObject *parent = nullptr);

    void setOptions(const SimModemOptions &options) { m_options = options; }
    SimModemOptions options() const { return m_options; }
    bool dataMode() const { return m_dataMode; }
    bool ringing() const { return m_ringing; }
    const SimModemCounters &counters() const { return m_counters; }
    // The commands received, as typed ("ATE0", "ATDT2101234567", "ATA").
    const QStringList &commands() const { return m_commands; }

public Q_SLOTS:
    // The far end drops the line: NO CARRIER, back to command mode.
    void hangUp();

Q_SIGNALS:
    void logged(const QString &line);

private:
    void fromLine(const QByteArray &bytes);
    void fromPanel(const QByteArray &bytes);
    void command(const QString &line);
    void answerLater(const QByteArray &text);
    void connectData(bool callBack);
    void startCallBack();
    void ring();
    void writeLine(const QByteArray &text);
    void log(const QString &line);

    SimEndpoint *m_endpoint;
    SimPanel *m_panel;
    SimModemOptions m_options;
    SimModemCounters m_counters;
    QStringList m_commands;
    QByteArray m_line;
    bool m_echo = true;
    bool m_dataMode = false;
    bool m_ringing = false;
    bool m_callBackPending = false;
    int m_ringsLeft = 0;
    int m_generation = 0;  // timers of an earlier call do nothing
    QTimer m_ringTimer;
};

}  // namespace delvo::sim
