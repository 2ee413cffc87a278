/*
 * Acts as the panel's protocol side. receive() cuts "(...)" frames out of the incoming characters,
 * and handleFrame() parses each one, picks its faults and passes the payload to answer(). answer()
 * handles the code exchange, area reads and writes, memory, factory restore, or a handler
 * installed by SimMonitor. schedule() turns the reply into timed Steps, and runSteps() plays them
 * out as output, hangUpRequested and idle signals. Session state (login, the open read and write
 * areas, last reply, last write data) lasts from frame to frame until clearSession() or
 * resetSession(). Areas are byte images keyed by number, memory is one array with wrapping
 * addresses, and the access area holds the panel, access and call-back codes.
 */
#include "panelsim/sim_panel.h"
#include "panelsim/sim_monitor.h"

#include "core/link/frame.h"
#include "panelsim/sim_areas.h"
#include "panelsim/sim_memory.h"

namespace delvo::sim {

namespace {

QByteArray FrameText(const QByteArray &payload)
{
    // Returns the text of a well-formed frame around the payload, with its trailer; bad-frame
    // hints and replies use it.
    return RequestText(MakeRequest(payload)).toLatin1();
}

quint16 Word(const QByteArray &bytes, int index)
{
    // Reads big-endian: bytes 0x12 0x34 give 0x1234.
    return static_cast<quint16>((quint8(bytes[index]) << 8) | quint8(bytes[index + 1]));
}

void PutWord(QByteArray &bytes, int index, quint16 value)
{
    bytes[index] = char(value >> 8);
    bytes[index + 1] = char(value & 0xFF);
}

// Offsets in the 11-byte access area: panel code 0-1, access code 3-4, call-back code 6-7
// (byte 8 is 0xFF when no call-back code is programmed).
constexpr int kPanelCodeOffset = 0;
constexpr int kAccessCodeOffset = 3;
constexpr int kCallBackOffset = 6;
constexpr int kCallBackFlagOffset = 8;

// The access-granted reply before its trailer: 0x52, panel code (2), two unused bytes, firmware
// date (3), firmware version, then the model byte on every model but Kestra16. So the frame is 12
// bytes with the trailer, and 11 for a Kestra16, which the program tells by that length.
constexpr int kGrantedUnusedBytes = 2;

}  // namespace

quint8 DefaultModelByte(SimModel model)
{
    // Any model other than SimModel::Lumen gets 0x20.
    return model == SimModel::Lumen ? 0x10 : 0x20;
}

QString ModelName(SimModel model)
{
    switch (model) {
    case SimModel::Kestra16:
        return QStringLiteral("kestra16");
    case SimModel::Kestra32:
        return QStringLiteral("kestra32");
    case SimModel::Lumen:
        return QStringLiteral("lumen");
    }
    // Returns an empty string for a value outside the enum.
    return QString();
}

std::optional<SimModel> ModelFromName(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("kestra16"))
        return SimModel::Kestra16;
    // Two names map to SimModel::Kestra32; matching ignores case.
    if (n == QLatin1String("kestra32") || n == QLatin1String("tamrin"))
        return SimModel::Kestra32;
    if (n == QLatin1String("lumen"))
        return SimModel::Lumen;
    return std::nullopt;
}

SimPanel::SimPanel(QObject *parent)
    : QObject(parent), m_memory(kMemorySize, '\0')
{
    // Every listed area starts as zero bytes of its size.
    for (const SimArea &a : SimAreas())
        m_areas.insert(a.number, QByteArray(a.size, '\0'));
    QByteArray access = m_areas.value(kAccessArea);
    access[kCallBackFlagOffset] = char(0xFF);
    // A flag byte of 0xFF and code 0xFFFF mean that no call-back code is programmed.
    access[kCallBackOffset] = char(0xFF);
    access[kCallBackOffset + 1] = char(0xFF);
    m_areas.insert(kAccessArea, access);
    setPanelCode(kDefaultPanelCode);
    setAccessCode(kDefaultAccessCode);
    InstallMemoryAreas(*this);
    // Created after the areas exist, because its constructor installs area 0's source, command
    // handlers and module memory on this panel.
    m_monitor = new SimMonitor(*this);
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setTimerType(Qt::PreciseTimer);  // paced replies are measured by the benchmarks
    connect(&m_stepTimer, &QTimer::timeout, this, &SimPanel::runSteps);
}

quint16 SimPanel::panelCode() const
{
    return Word(m_areas.value(kAccessArea), kPanelCodeOffset);
}

quint16 SimPanel::accessCode() const
{
    return Word(m_areas.value(kAccessArea), kAccessCodeOffset);
}

std::optional<quint16> SimPanel::callBackCode() const
{
    const QByteArray access = m_areas.value(kAccessArea);
    // The flag byte alone decides; the two code bytes are not read when it is 0xFF.
    if (quint8(access[kCallBackFlagOffset]) == 0xFF)
        return std::nullopt;
    return Word(access, kCallBackOffset);
}

void SimPanel::setPanelCode(quint16 code)
{
    PutWord(m_areas[kAccessArea], kPanelCodeOffset, code);
}

void SimPanel::setAccessCode(quint16 code)
{
    PutWord(m_areas[kAccessArea], kAccessCodeOffset, code);
}

void SimPanel::setCallBackCode(std::optional<quint16> code)
{
    QByteArray &access = m_areas[kAccessArea];
    PutWord(access, kCallBackOffset, code.value_or(0xFFFF));
    // Clearing writes code 0xFFFF with flag 0xFF, the same state the constructor sets.
    access[kCallBackFlagOffset] = code ? char(0) : char(0xFF);
}

void SimPanel::factoryRestore()
{
    for (auto it = m_areas.begin(); it != m_areas.end(); ++it) {
        // The access area is kept, so panel, access and call-back codes survive a factory restore;
        // installed handlers and area sources are not touched.
        if (it.key() != kAccessArea)
            it.value().fill('\0');
    }
    for (const SimMemoryRange &range : SimMemoryRanges())
        setMemory(range.address, QByteArray(range.size, '\0'));
    // The wireless map and the power supplies have a factory content of their own.
    InstallMemoryAreas(*this);
}

void SimPanel::setArea(quint8 number, const QByteArray &image)
{
    m_areas.insert(number, image);
}

QByteArray SimPanel::memory(int address, int count) const
{
    QByteArray out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(m_memory[(address + i) & (kMemorySize - 1)]);
    return out;
}

void SimPanel::setMemory(int address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        m_memory[(address + i) & (kMemorySize - 1)] = bytes[i];
}

void SimPanel::setCommandHandler(quint8 command, CommandHandler handler)
{
    m_handlers.insert(command, std::move(handler));
}

void SimPanel::setAreaSource(quint8 number, std::function<QByteArray()> source)
{
    m_areaSources.insert(number, std::move(source));
}

void SimPanel::clearFaults()
{
    m_faultRules.clear();
    // Resetting the random settings turns random faults off; the generator is reseeded only by
    // setRandomFaults().
    m_random = SimRandomFaults();
}

void SimPanel::setRandomFaults(const SimRandomFaults &random)
{
    m_random = random;
    // Reseeding here makes a given seed repeat the same fault sequence.
    m_rng.seed(random.seed);
}

void SimPanel::resetSession()
{
    // Also drops buffered input and queued replies, unlike clearSession(), which only forgets
    // login and transfer state.
    m_input.clear();
    m_steps.clear();
    m_stepTimer.stop();
    m_drainClock.invalidate();
    clearSession();
}

void SimPanel::clearSession()
{
    m_loggedIn = false;
    m_readArea = -1;
    m_readOffset = 0;
    m_writeArea = -1;
    m_lastReply.reset();
    m_lastWriteData.clear();
    m_callBackSession = false;
}

void SimPanel::receive(const QByteArray &bytes)
{
    m_input.append(bytes);
    for (;;) {
        const qsizetype open = m_input.indexOf('(');
        if (open < 0) {
            // Text without "(" can never start a frame, so all of it goes.
            m_input.clear();  // nothing but line ends or noise
            return;
        }
        m_input.remove(0, open);
        const qsizetype close = m_input.indexOf(')');
        if (close < 0) {
            // An open frame is kept while it waits for ")", unless it grows past kMaxFrameChars.
            if (m_input.size() > kMaxFrameChars) {
                addLog(QStringLiteral("input of %1 characters without \")\" thrown away").arg(m_input.size()));
                m_input.clear();
            }
            return;
        }
        // A "(" inside the frame starts it again: whatever stood before it was broken.
        const qsizetype reopen = m_input.lastIndexOf('(', close);
        const QByteArray frame = m_input.mid(reopen, close - reopen + 1);
        m_input.remove(0, close + 1);
        handleFrame(frame);
    }
}

namespace {
// Bytes before the data of a write request; 0 for a request that writes nothing.
int writeHeaderBytes(quint8 command)
{
    // Command plus area number or sequence number for area writes; command, two address bytes and
    // count for memory writes.
    if (command == Cmd::WriteArea || command == Cmd::WriteNext)
        return 2;
    return command == Cmd::WriteMemory ? 4 : 0;
}
}  // namespace

void SimPanel::handleFrame(const QByteArray &frameText)
{
    QByteArray bytes;
    if (!ParseReplyFrame(QString::fromLatin1(frameText), bytes)) {
        ++m_counters.badFrames;
        QString hint;
        if (bytes.size() >= 2) {
            // The last two parsed bytes are the trailer, so the hint rebuilds a correct frame from
            // the rest.
            const QByteArray payload = bytes.left(bytes.size() - 2);
            hint = QStringLiteral(" (a good frame would be %1)").arg(QString::fromLatin1(FrameText(payload)));
        }
        addLog(QStringLiteral("<- %1 bad frame, ignored%2").arg(QString::fromLatin1(frameText), hint));
        return;
    }
    // Only good frames are numbered, and fault rules are matched against that number.
    const int request = ++m_counters.requests;
    addLog(QStringLiteral("#%1 <- %2").arg(request).arg(QString::fromLatin1(frameText)));
    const QByteArray payload = bytes.left(bytes.size() - 2);
    const QList<SimFault> faults = faultsFor(request);
    // A garbled request gets no reply and no queued step, and changes no state.
    if (faults.contains(SimFault::Garble)) {
        ++m_counters.faults[SimFault::Garble];
        addLog(QStringLiteral("#%1 garbled, ignored").arg(request));
        return;
    }
    std::optional<QByteArray> reply;
    if (quint8(payload[0]) == Cmd::RepeatLast && payload.size() == 1) {
        ++m_counters.repeats;
        // The stored reply is sent again without running the request again; with none stored the
        // repeat goes unanswered.
        reply = m_lastReply ? m_lastReply : refuse(QStringLiteral("nothing to repeat"));
    } else {
        const QByteArray acted = faults.contains(SimFault::Repeat) ? repeatedWrite(payload) : payload;
        reply = answer(acted);
        // Unanswered requests leave the previous reply in place for a later repeat.
        if (reply)
            m_lastReply = reply;
        if (const int head = writeHeaderBytes(quint8(acted[0])); reply && head > 0)
            m_lastWriteData = acted.mid(head);
    }
    schedule(frameText, reply, request, faults);
}

QByteArray SimPanel::repeatedWrite(const QByteArray &payload)
{
    const int head = writeHeaderBytes(quint8(payload[0]));
    if (head == 0 || payload.size() <= head)
        return payload;
    const QByteArray own = payload.mid(head);
    // Takes as much of the previous data as fits and fills the rest from this write: own "ABCDE"
    // after an earlier "xyz" stores "xyzDE".
    QByteArray data = m_lastWriteData.left(own.size());
    data.append(own.mid(data.size()));
    ++m_counters.faults[SimFault::Repeat];
    addLog(QStringLiteral("   [repeat] the data of the write before stored instead"));
    return payload.left(head) + data;
}

std::optional<QByteArray> SimPanel::refuse(const QString &why)
{
    ++m_counters.unanswered;
    addLog(QStringLiteral("   no answer: ") + why);
    return std::nullopt;
}

std::optional<QByteArray> SimPanel::answer(const QByteArray &payload)
{
    const auto command = quint8(payload[0]);
    // Code exchange and end of connection come before the login check, so they work without a
    // session.
    if (command == Cmd::CodeExchange || command == Cmd::CodeExchangeCallBack)
        return answerCodeExchange(payload);
    if (command == Cmd::EndOfConnection) {
        addLog(QStringLiteral("   end of connection"));
        clearSession();
        Q_EMIT connectionEnded();
        return std::nullopt;
    }
    if (m_requireLogin && !m_loggedIn)
        return refuse(QStringLiteral("no code exchange yet"));
    if (command == Cmd::ReadArea || command == Cmd::ReadNext)
        return answerAreaRead(payload);
    if (command == Cmd::WriteArea || command == Cmd::WriteNext)
        return answerAreaWrite(payload);
    if (command == Cmd::ReadMemory || command == Cmd::WriteMemory)
        return answerMemory(payload);
    if (command == kFactoryRestoreCommand && payload.size() == 1) {
        factoryRestore();
        ++m_counters.factoryRestores;
        addLog(QStringLiteral("   factory settings restored"));
        return QByteArray(1, char(Cmd::WriteAck));
    }
    const auto handler = m_handlers.constFind(command);
    if (handler != m_handlers.constEnd()) {
        std::optional<QByteArray> reply = (*handler)(payload);
        if (!reply)
            ++m_counters.unanswered;
        return reply;
    }
    return refuse(QStringLiteral("unknown request"));
}

std::optional<QByteArray> SimPanel::answerCodeExchange(const QByteArray &payload)
{
    const bool callBack = quint8(payload[0]) == Cmd::CodeExchangeCallBack;
    // Length is the command plus the access code, and for 0x51 also the call-back code.
    if (payload.size() != (callBack ? 5 : 3))
        return refuse(QStringLiteral("code exchange of wrong length"));
    // Set false before the check, so a failed exchange also ends an earlier login.
    m_loggedIn = false;
    if (Word(payload, 1) != accessCode())
        return QByteArray(1, char(Cmd::WrongAccessCode));
    // 0x51 with the programmed call-back code: the panel hangs up and calls back (a modem layer
    // does that on callBackRequested); any other code is refused. Once called back, or with no
    // call-back code programmed, 0x51 is granted like 0x50.
    const std::optional<quint16> programmed = callBackCode();
    if (callBack && programmed && !m_callBackSession) {
        if (Word(payload, 3) != *programmed)
            return QByteArray(1, char(Cmd::WrongAccessCode));
        Q_EMIT callBackRequested();
        return QByteArray(1, char(Cmd::CallBackFollows));
    }
    m_loggedIn = true;
    QByteArray reply(1, char(Cmd::AccessGranted));
    reply.append(char(panelCode() >> 8)).append(char(panelCode() & 0xFF));
    reply.append(QByteArray(kGrantedUnusedBytes, '\0'));
    // The date is cut or padded with zero bytes to exactly three bytes.
    reply.append(m_identity.firmwareDate.leftJustified(3, '\0', true));
    reply.append(char(m_identity.firmwareVersion));
    if (m_identity.model != SimModel::Kestra16)
        reply.append(char(m_identity.modelByte));
    return reply;
}

// Replies to area reads carry the image bytes alone (no command byte): 70 per block, the last
// block only what is left of the image. A read past the end goes unanswered.
std::optional<QByteArray> SimPanel::answerAreaRead(const QByteArray &payload)
{
    if (quint8(payload[0]) == Cmd::ReadArea) {
        if (payload.size() != 2)
            return refuse(QStringLiteral("area read of wrong length"));
        const auto number = quint8(payload[1]);
        if (const auto source = m_areaSources.constFind(number); source != m_areaSources.constEnd())
            m_areas.insert(number, (*source)());
        if (!m_areas.contains(number))
            return refuse(QStringLiteral("no area %1").arg(number, 2, 16, QLatin1Char('0')));
        m_readArea = number;
        m_readOffset = 0;
    } else if (payload.size() != 1) {
        return refuse(QStringLiteral("next-block read of wrong length"));
    }
    // After the last block the offset lies at or past the image size: a 49-byte image gives one
    // block of 49 bytes, then refusal; a 150-byte image gives 70, 70 and 10.
    if (m_readArea < 0 || m_readOffset >= m_areas.value(quint8(m_readArea)).size())
        return refuse(QStringLiteral("no block left to read"));
    const QByteArray image = m_areas.value(quint8(m_readArea));
    const QByteArray block = image.mid(m_readOffset, kBlockDataBytes);
    m_readOffset += kBlockDataBytes;
    return block;
}

// 0x58 writes image offset 0 on; 0x59 with sequence number k writes offset 70k of the area the
// last 0x58 opened. A block that would run past the image end is refused (not acknowledged).
std::optional<QByteArray> SimPanel::answerAreaWrite(const QByteArray &payload)
{
    if (payload.size() < 2)
        return refuse(QStringLiteral("area write without data"));
    int offset = 0;
    if (quint8(payload[0]) == Cmd::WriteArea) {
        const auto number = quint8(payload[1]);
        // An unknown area is refused without replacing the area the last successful 0x58 opened.
        if (!m_areas.contains(number))
            return refuse(QStringLiteral("no area %1").arg(number, 2, 16, QLatin1Char('0')));
        m_writeArea = number;
    } else {
        if (m_writeArea < 0)
            return refuse(QStringLiteral("next-block write without an area write first"));
        // Sequence 2 writes from offset 140.
        offset = quint8(payload[1]) * kBlockDataBytes;
    }
    const QByteArray data = payload.mid(2);
    QByteArray &image = m_areas[quint8(m_writeArea)];
    // For example 12 data bytes cannot go into the 11-byte access area at offset 0.
    if (offset + data.size() > image.size())
        return refuse(QStringLiteral("%1 bytes at offset %2 do not fit the %3-byte area")
                          .arg(data.size())
                          .arg(offset)
                          .arg(image.size()));
    image.replace(offset, data.size(), data);
    return QByteArray(1, char(Cmd::WriteAck));
}

// 0x66 address-high address-low count -> count bytes (no command byte);
// 0x67 address-high address-low count data -> acknowledgement. Addresses wrap at 64 KiB.
std::optional<QByteArray> SimPanel::answerMemory(const QByteArray &payload)
{
    if (payload.size() < 4)
        return refuse(QStringLiteral("memory request too short"));
    const int address = Word(payload, 1);
    // The count is one byte, so one request reads or writes at most 255 bytes.
    const int count = quint8(payload[3]);
    if (quint8(payload[0]) == Cmd::ReadMemory) {
        if (payload.size() != 4)
            return refuse(QStringLiteral("memory read of wrong length"));
        return memory(address, count);
    }
    // The data after the four header bytes must match the count exactly.
    if (payload.size() != 4 + count)
        return refuse(QStringLiteral("memory write of %1 data bytes says count %2").arg(payload.size() - 4).arg(count));
    setMemory(address, payload.mid(4));
    return QByteArray(1, char(Cmd::WriteAck));
}

QList<SimFault> SimPanel::faultsFor(int request)
{
    QList<SimFault> faults;
    for (const SimFaultRule &rule : std::as_const(m_faultRules)) {
        // Each fault appears once, however many rules cover the request.
        if (rule.covers(request) && !faults.contains(rule.fault))
            faults.append(rule.fault);
    }
    // The generator is drawn from only when random faults are on, so a seed gives the same
    // sequence no matter how many requests came before it. With percent 10, draws 0..9 of 0..99
    // add one fault.
    if (m_random.enabled && !m_random.faults.isEmpty() && int(m_rng.bounded(100)) < m_random.percent) {
        const SimFault f = m_random.faults.at(int(m_rng.bounded(int(m_random.faults.size()))));
        if (!faults.contains(f))
            faults.append(f);
    }
    return faults;
}

QByteArray SimPanel::lineText(const QByteArray &text) const
{
    return m_lineMode ? text + "\r\n" : text;
}

void SimPanel::schedule(const QByteArray &echo, const std::optional<QByteArray> &reply, int request,
                        const QList<SimFault> &faults)
{
    QStringList notes;
    auto apply = [&](SimFault f) {
        ++m_counters.faults[f];
        notes.append(FaultName(f));
    };
    // A hang-up overrides the echo and the reply: the request's effects stay, but nothing is sent.
    if (faults.contains(SimFault::HangUp)) {
        apply(SimFault::HangUp);
        addLog(QStringLiteral("#%1 hang up").arg(request));
        m_steps.append({0, QByteArray(), true});
        runSteps();
        return;
    }
    int wait = 0;
    bool afterEcho = false;
    if (faults.contains(SimFault::Echo)) {
        apply(SimFault::Echo);
        m_steps.append({0, lineText(echo), false});
        // The reply then waits echoGapMs after the echo, measured from when the program has read
        // it if a drain check is set.
        wait = m_timing.echoGapMs;
        afterEcho = true;
    }
    if (reply) {
        QByteArray text = FrameText(*reply);
        if (faults.contains(SimFault::Drop)) {
            // A dropped reply is logged and counted but queues nothing; an echo is still sent.
            apply(SimFault::Drop);
            addLog(QStringLiteral("#%1 -> %2 [drop]").arg(request).arg(QString::fromLatin1(text)));
            runSteps();
            return;
        }
        if (faults.contains(SimFault::CorruptTrailer)) {
            apply(SimFault::CorruptTrailer);
            // Decodes the hex between the brackets, inverts the last byte and encodes it again.
            QByteArray bytes = QByteArray::fromHex(text.mid(1, text.size() - 2));
            bytes[bytes.size() - 1] = char(~quint8(bytes[bytes.size() - 1]));
            text = "(" + bytes.toHex().toUpper() + ")";
        }
        wait += m_pacing.replyDelayMs;
        if (m_pacing.lineBaud > 0) {
            // Line time counts ten bits per character for the request and the reply: 8 plus 12
            // characters at 9600 baud give 200000 / 9600, rounded up to 21 ms.
            const qint64 chars = echo.size() + text.size() + (m_lineMode ? 2 : 0);
            wait += int((chars * 10 * 1000 + m_pacing.lineBaud - 1) / m_pacing.lineBaud);
        }
        if (faults.contains(SimFault::Delay)) {
            apply(SimFault::Delay);
            wait += m_timing.delayMs;
        }
        text = lineText(text);
        if (faults.contains(SimFault::Split)) {
            apply(SimFault::Split);
            // The second half always waits for the program to read the first, then splitGapMs
            // more.
            const qsizetype half = text.size() / 2;
            m_steps.append({wait, text.left(half), false, afterEcho});
            m_steps.append({m_timing.splitGapMs, text.mid(half), false, true});
        } else {
            m_steps.append({wait, text, false, afterEcho});
        }
        ++m_counters.replies;
        if (reply->size() == 1 && quint8(reply->at(0)) == Cmd::WriteAck)
            ++m_counters.acks;
        addLog(QStringLiteral("#%1 -> %2%3")
                   .arg(request)
                   .arg(QString::fromLatin1(text.trimmed()),
                        notes.isEmpty() ? QString() : QStringLiteral(" [") + notes.join(QStringLiteral(", ")) + QStringLiteral("]")));
    }
    runSteps();
}

void SimPanel::runSteps()
{
    // A running timer will call back into this method, so a second pass would run steps out of
    // order.
    if (m_stepTimer.isActive())
        return;
    while (!m_steps.isEmpty()) {
        Step &next = m_steps.first();
        // Applies only to a delayed step marked gapAfterRead, and only when a drain check is
        // installed.
        if (next.waitMs > 0 && next.gapAfterRead && m_lineDrained) {
            // Poll until the program has read the earlier write (the first look comes a poll
            // later, once the line has delivered it); give up waiting after kMaxDrainWaitMs.
            if (!m_drainClock.isValid()) {
                m_drainClock.start();
                m_stepTimer.start(kDrainPollMs);
                return;
            }
            if (!m_lineDrained() && m_drainClock.elapsed() < kMaxDrainWaitMs) {
                m_stepTimer.start(kDrainPollMs);
                return;
            }
            m_drainClock.invalidate();
            // Clearing the flag makes the next pass go on to the step's own wait.
            next.gapAfterRead = false;
        }
        if (next.waitMs > 0) {
            m_stepTimer.start(next.waitMs);
            // Zeroing the wait makes the step go out when the timer fires and this method runs
            // again.
            next.waitMs = 0;
            return;
        }
        const Step step = m_steps.takeFirst();
        if (step.hangUp) {
            // resetSession() also empties the step queue, hence the break.
            resetSession();
            Q_EMIT hangUpRequested();
            break;
        }
        Q_EMIT output(step.bytes);
    }
    // Emitted once the queue has been played out, including after a hang-up; the modem waits for
    // this to start a call-back after the 0x53 reply is on the line.
    Q_EMIT idle();
}

void SimPanel::addLog(const QString &line)
{
    m_log.append(line);
    Q_EMIT logged(line);
}

}  // namespace delvo::sim
