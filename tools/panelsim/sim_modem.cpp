/*
 * Puts a Hayes-style command interpreter between the line endpoint and the simulated panel. In
 * command mode fromLine() gathers carriage-return-ended lines and hands each one that holds "AT"
 * to command(). Answers, dial results and connects arrive later through single-shot timers, and
 * each timer checks m_generation so that a dial, hang-up or closed line cancels the timers set
 * before it. In data mode bytes pass straight between endpoint and panel. A call-back goes
 * callBackRequested (sets a flag), then the panel's idle, then startCallBack(), which hangs up,
 * waits and then rings until "ATA" or maxRings.
 */
#include "panelsim/sim_modem.h"

#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_panel.h"

namespace delvo::sim {

namespace {
// One table serves both name conversions and the dial result: it pairs each result with its
// control-line name and the text written to the line. Silent has no text, so dialling with it
// writes nothing.
const struct {
    SimDialResult result;
    const char *name;
    const char *answer;
} kDialResults[] = {
    {SimDialResult::Connect, "connect", "CONNECT 9600"},
    {SimDialResult::NoCarrier, "no-carrier", "NO CARRIER"},
    {SimDialResult::Busy, "busy", "BUSY"},
    {SimDialResult::NoDialTone, "no-dialtone", "NO DIALTONE"},
    {SimDialResult::Silent, "silent", nullptr},
};
}  // namespace

// Returns an empty string for a value that has no entry in the table.
QString DialResultName(SimDialResult result)
{
    for (const auto &d : kDialResults) {
        if (d.result == result)
            return QLatin1String(d.name);
    }
    return QString();
}

// The name is compared without regard to case, so "Busy" and "BUSY" both give SimDialResult::Busy.
std::optional<SimDialResult> DialResultFromName(const QString &name)
{
    for (const auto &d : kDialResults) {
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
            return d.result;
    }
    return std::nullopt;
}

// Lowercases the name first, so matching ignores case; any other word gives nullopt.
std::optional<SimAtAnswer> AtAnswerFromName(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("ok"))
        return SimAtAnswer::Ok;
    if (n == QLatin1String("error"))
        return SimAtAnswer::Error;
    if (n == QLatin1String("silent"))
        return SimAtAnswer::Silent;
    return std::nullopt;
}

SimModem::SimModem(SimEndpoint *endpoint, SimPanel *panel, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_panel(panel)
{
    // Without line mode the panel sends its frames without a trailing CR LF, since the modem
    // carries them byte for byte.
    panel->setLineMode(false);
    connect(endpoint, &SimEndpoint::received, this, &SimModem::fromLine);
    connect(panel, &SimPanel::output, this, &SimModem::fromPanel);
    // Both a hang-up fault and the program's end-of-connection request drop the carrier through
    // hangUp(), which does nothing in command mode.
    connect(panel, &SimPanel::hangUpRequested, this, &SimModem::hangUp);
    connect(panel, &SimPanel::connectionEnded, this, &SimModem::hangUp);
    connect(panel, &SimPanel::callBackRequested, this, [this] { m_callBackPending = true; });
    // The call-back starts once the 0x53 answer is on the line.
    connect(panel, &SimPanel::idle, this, [this] {
        if (m_callBackPending)
            startCallBack();
    });
    // A closed endpoint bumps the generation, so no pending answer, dial result or call-back timer
    // writes to the next connection.
    connect(endpoint, &SimEndpoint::closed, this, [this] {
        ++m_generation;
        m_dataMode = false;
        m_ringing = false;
        m_ringTimer.stop();
        m_panel->resetSession();
    });
    connect(&m_ringTimer, &QTimer::timeout, this, &SimModem::ring);
}

void SimModem::log(const QString &line)
{
    Q_EMIT logged(QStringLiteral("modem: ") + line);
}

void SimModem::writeLine(const QByteArray &text)
{
    // Every result goes out as "\r\nTEXT\r\n", for example "\r\nOK\r\n".
    m_endpoint->write("\r\n" + text + "\r\n");
}

void SimModem::fromLine(const QByteArray &bytes)
{
    if (m_dataMode) {
        m_panel->receive(bytes);
        return;
    }
    m_line += bytes;
    // Splits at CR only. A line feed left in front of the next line is dropped by the search for
    // "AT", so "\nATE0\r" becomes the command "ATE0".
    for (qsizetype end; (end = m_line.indexOf('\r')) >= 0;) {
        const QByteArray text = m_line.left(end);
        m_line.remove(0, end + 1);
        // Whatever stood before "AT" on the line (frames sent after the carrier dropped, line
        // feeds) is noise to the modem.
        const qsizetype at = text.toUpper().indexOf("AT");
        if (at >= 0)
            command(QString::fromLatin1(text.mid(at)).trimmed());
        if (m_dataMode) {
            // Characters after the command that connected belong to the panel.
            const QByteArray rest = m_line;
            m_line.clear();
            if (!rest.isEmpty())
                m_panel->receive(rest);
            return;
        }
    }
    // Caps the buffer at 256 bytes when no carriage return arrives, so noise without a CR cannot
    // grow it without bound.
    if (m_line.size() > 256)
        m_line.clear();
}

void SimModem::fromPanel(const QByteArray &bytes)
{
    // Panel output in command mode is dropped rather than reaching the line.
    if (m_dataMode)
        m_endpoint->write(bytes);
}

void SimModem::answerLater(const QByteArray &text)
{
    // Captures the generation without bumping it, so the delayed answer is suppressed only if
    // something newer cancels the session in between.
    const int generation = m_generation;
    QTimer::singleShot(m_options.answerDelayMs, this, [this, text, generation] {
        if (generation == m_generation)
            writeLine(text);
    });
}

void SimModem::command(const QString &line)
{
    m_commands.append(line);
    log(QStringLiteral("<- ") + line);
    // Echo is decided before the E0/E1 check below, so "ATE0" is itself still echoed.
    if (m_echo)
        m_endpoint->write(line.toLatin1() + "\r");
    const QString upper = line.toUpper();
    if (upper.startsWith(QLatin1String("ATD"))) {
        ++m_counters.dials;
        // Bumping the generation discards any answer still pending from earlier commands and from
        // an earlier dial.
        const int generation = ++m_generation;
        QTimer::singleShot(m_options.dialDelayMs, this, [this, generation] {
            if (generation != m_generation)
                return;
            // At most one table entry matches the configured result; an entry without answer text,
            // Silent, writes nothing and stays in command mode.
            for (const auto &d : kDialResults) {
                if (d.result != m_options.dial || !d.answer)
                    continue;
                log(QStringLiteral("-> ") + QLatin1String(d.answer));
                writeLine(d.answer);
                if (d.result == SimDialResult::Connect)
                    connectData(false);
            }
        });
        return;
    }
    if (upper == QLatin1String("ATA")) {
        // "ATA" with no ring pending is answered NO CARRIER after the answer delay.
        if (!m_ringing) {
            answerLater("NO CARRIER");
            return;
        }
        ++m_counters.answers;
        m_ringing = false;
        m_ringTimer.stop();
        const int generation = ++m_generation;
        QTimer::singleShot(m_options.answerDelayMs, this, [this, generation] {
            if (generation != m_generation)
                return;
            log(QStringLiteral("-> CONNECT 9600 (call-back)"));
            writeLine("CONNECT 9600");
            connectData(true);
        });
        return;
    }
    if (upper.startsWith(QLatin1String("ATH"))) {
        m_dataMode = false;
        answerLater("OK");
        return;
    }
    // The check is a substring test anywhere in the line, so "ATE0V1" turns echo off and any
    // command containing "E1" turns it on.
    if (upper.contains(QLatin1String("E0")))
        m_echo = false;
    else if (upper.contains(QLatin1String("E1")))
        m_echo = true;
    // With SimAtAnswer::Silent none of these branches matches and the command gets no reply.
    if (m_options.at == SimAtAnswer::Ok)
        answerLater("OK");
    else if (m_options.at == SimAtAnswer::Error)
        answerLater("ERROR");
}

void SimModem::connectData(bool callBack)
{
    m_dataMode = true;
    m_line.clear();
    // The panel starts each connection without login or transfer state. The call-back flag lets a
    // later 0x51 exchange be granted instead of asking for another call-back.
    m_panel->resetSession();
    m_panel->setCallBackSession(callBack);
}

void SimModem::hangUp()
{
    // The pending flag is cleared even in command mode, so a hang-up before the panel goes idle
    // cancels the call-back.
    m_callBackPending = false;
    if (!m_dataMode)
        return;
    ++m_generation;
    m_dataMode = false;
    ++m_counters.hangUps;
    m_panel->resetSession();
    log(QStringLiteral("-> NO CARRIER"));
    writeLine("NO CARRIER");
}

void SimModem::startCallBack()
{
    hangUp();
    log(QStringLiteral("calling back"));
    // Read after hangUp() has bumped the generation, so only a later hang-up, dial or close
    // cancels the rings.
    const int generation = m_generation;
    QTimer::singleShot(m_options.callBackDelayMs, this, [this, generation] {
        if (generation != m_generation)
            return;
        m_ringing = true;
        m_ringsLeft = m_options.maxRings;
        // The first RING comes at once, then one every ringIntervalMs; with the defaults, 30 rings
        // 500 ms apart last about 15 s.
        ring();
        m_ringTimer.start(m_options.ringIntervalMs);
    });
}

void SimModem::ring()
{
    // The tick after the last ring ends the ringing, so an "ATA" after that gets NO CARRIER.
    if (!m_ringing || m_ringsLeft <= 0) {
        m_ringing = false;
        m_ringTimer.stop();
        return;
    }
    --m_ringsLeft;
    ++m_counters.rings;
    log(QStringLiteral("-> RING"));
    writeLine("RING");
}

}  // namespace delvo::sim
