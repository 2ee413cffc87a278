/*
 * Keeps the live state a panel reports and answers the requests that read or change it. The
 * constructor fills in a starting state, then registers an area source and command handlers on the
 * panel, so the panel's dispatch calls into this object for area 0 and the listed commands.
 * statusImage() builds area 0 on each read from the zone bytes, the two partition bytes, the other
 * status bytes and the running clock. The event list is kept newest first and read in blocks
 * through m_readPosition, which the first-read, read-up-to, next and clear handlers share.
 * applyControl() changes the state from text lines, and SimControlFile feeds it the lines appended
 * to a file.
 */
#include "panelsim/sim_monitor.h"

#include <QFile>
#include <QTimer>

#include "core/link/frame.h"
#include "panelsim/sim_panel.h"

namespace delvo::sim {

namespace {

// Command and area numbers the panel passes to the handlers below, and the zone byte bits that
// control lines and the bypass command set.
constexpr quint8 kStatusArea = 0x00;
constexpr quint8 kFirstEvents = 0x5C;
constexpr quint8 kNextEvents = 0x5D;
constexpr quint8 kEventsUpTo = 0x5E;
constexpr quint8 kSetClock = 0x61;
constexpr quint8 kBypass = 0x62;
constexpr quint8 kArm = 0x63;
constexpr quint8 kClearEvents = 0x60;
constexpr quint8 kSystemInformation = 0x6A;
constexpr quint8 kWirelessLevels = 0x6B;
constexpr quint8 kInUse = 0x08, kViolated = 0x10, kTamper = 0x20, kBypassed = 0x40;

// A one-byte reply holding only the write acknowledgement.
QByteArray ack()
{
    return QByteArray(1, char(Cmd::WriteAck));
}

// Month and day as one number that orders dates within a year.
int dayKey(int month, int day)
{
    // Days run up to 31, below 32, so every date in a month ranks above every date of the month
    // before: 28 February gives 92 and 1 March gives 97.
    return month * 32 + day;
}

}  // namespace

// Parented to the panel, which therefore owns it. Zones and status bytes start as zero bytes (32
// and 49 of them) before the defaults below are set.
SimMonitor::SimMonitor(SimPanel &panel) : QObject(&panel), m_panel(panel), m_zones(kZones, '\0'), m_bytes(kStatusBytes, '\0')
{
    // Zones 1..8 (and 17..20 on a 32-zone panel) in use on 2K2 lines; two keypads; a TCP/IP module.
    for (int z = 1; z <= 8; ++z)
        setZoneByte(z, kInUse | 0x02);
    // Each of these zones gets byte 0x0A: the in-use bit plus line state 2.
    for (int z = 17; z <= 20; ++z)
        setZoneByte(z, kInUse | 0x02);
    m_bytes[20] = 0x02;
    m_bytes[48] = 0x02;
    // Split over bytes 21 and 22 as setBattery() shows: 0x2A5 stores 0x02 and 0xA5.
    setBattery(0x2A5);
    setClock(QDateTime::currentDateTime());
    m_levels = QByteArray(48, char(3));
    // Done after setClock(), because generated events are dated backwards from the clock.
    generateEvents(25);

    // Nexor IP/C 2.3 at 192.168.1.50/24, gateway 192.168.1.1.
    QByteArray module(64, '\0');
    module.replace(0, 4, QByteArray::fromHex("C0A80132"));
    module[49] = 1;
    module[50] = 2;
    module[51] = 3;
    module.replace(52, 8, QByteArray::fromHex("FFFFFF00C0A80101"));
    // Written into panel memory, where a memory read request (0x66) from the program returns it.
    panel.setMemory(kModuleDataAddress, module);

    // Area 0 is rebuilt at each read, so a read always shows the current zones, partitions and
    // clock.
    panel.setAreaSource(kStatusArea, [this] { return statusImage(); });
    panel.setCommandHandler(kArm, [this](const QByteArray &p) -> std::optional<QByteArray> {
        // Payload: command, partition 1 or 2, mode 0..2. Any other length or value goes
        // unanswered.
        if (p.size() != 3 || p[1] < 1 || p[1] > 2 || quint8(p[2]) > 2)
            return std::nullopt;
        const int partition = p[1];
        const int mode = p[2];
        quint8 &byte = m_partitions[partition - 1];
        // Mode goes into bits 1..3 of the partition byte. For example byte 0x21 with mode 2
        // becomes 0x25, and mode 0 also clears the alarm bit, giving 0x01.
        byte = quint8((byte & ~0x0E) | (mode << 1));
        if (mode == 0)
            byte &= ~0x20;  // disarming ends the partition's alarm
        // Logs event code 8 for mode 0, 4 for mode 1 and 1 for mode 2, with the partition as
        // source.
        addEvent(partition, mode == 0 ? 8 : mode == 1 ? 4 : 1, 0);
        return ack();
    });
    panel.setCommandHandler(kBypass, [this](const QByteArray &p) -> std::optional<QByteArray> {
        // One flag byte per zone after the command byte, so the payload is 17 or 33 bytes long.
        const int zones = int(p.size()) - 1;
        if (zones != 16 && zones != 32)
            return std::nullopt;
        for (int z = 1; z <= zones; ++z)
            setZoneByte(z, quint8((zoneByte(z) & ~kBypassed) | (quint8(p[z]) & kBypassed)));
        return ack();
    });
    panel.setCommandHandler(kSetClock, [this](const QByteArray &p) -> std::optional<QByteArray> {
        if (p.size() != 7)
            return std::nullopt;
        // Bytes: 1 hour, 2 minute, 3 day, 5 month, 6 year after 2000; byte 4 is not read. An
        // impossible date or time goes unanswered and the clock stays as it was.
        const QDate date{2000 + quint8(p[6]), quint8(p[5]), quint8(p[3])};
        const QTime time{quint8(p[1]), quint8(p[2])};
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        setClock(QDateTime(date, time));
        return ack();
    });
    panel.setCommandHandler(kSystemInformation, [this](const QByteArray &p) -> std::optional<QByteArray> {
        if (p.size() != 1)
            return std::nullopt;
        return systemInformation();
    });
    panel.setCommandHandler(kWirelessLevels, [this](const QByteArray &p) -> std::optional<QByteArray> {
        if (p.size() != 1)
            return std::nullopt;
        // The reply is the command byte followed by the stored level bytes.
        return QByteArray(1, char(kWirelessLevels)) + m_levels;
    });
    panel.setCommandHandler(kFirstEvents, [this](const QByteArray &p) -> std::optional<QByteArray> {
        if (p.size() != 1)
            return std::nullopt;
        // Restarts the read at the newest record.
        m_readPosition = 0;
        return eventBlock();
    });
    panel.setCommandHandler(kEventsUpTo, [this](const QByteArray &p) -> std::optional<QByteArray> {
        if (p.size() != 3)
            return std::nullopt;
        // The read starts at the newest event on or before that day.
        const int limit = dayKey(quint8(p[2]), quint8(p[1]));
        m_readPosition = 0;
        while (m_readPosition < m_events.size()) {
            const QByteArray &r = m_events.at(m_readPosition);
            // The record's month is the low nibble of byte 6; the high nibble holds the day of
            // week.
            if (dayKey(quint8(r[6]) & 0x0F, quint8(r[5])) <= limit)
                break;
            ++m_readPosition;
        }
        return eventBlock();
    });
    panel.setCommandHandler(kNextEvents, [this](const QByteArray &p) -> std::optional<QByteArray> {
        // A negative position means no read was started since the last clear, so 0x5D is refused
        // until 0x5C or 0x5E.
        if (p.size() != 1 || m_readPosition < 0)
            return std::nullopt;
        return eventBlock();
    });
    panel.setCommandHandler(kClearEvents, [this](const QByteArray &p) -> std::optional<QByteArray> {
        if (p.size() != 1)
            return std::nullopt;
        m_events.clear();
        m_readPosition = -1;
        ++m_clears;
        // Added after the list was emptied, so the cleared memory holds exactly this one record.
        addEvent(0, 41, 0);  // the panel notes that its memory was cleared
        return ack();
    });
}

void SimMonitor::setBattery(int raw)
{
    // Keeps the low 10 bits of the measurement: the top two bits in byte 21, the low eight in byte
    // 22.
    m_bytes[21] = char((raw >> 8) & 0x03);
    m_bytes[22] = char(raw & 0xFF);
}

void SimMonitor::setClock(const QDateTime &clock)
{
    m_clockBase = clock;
    // The clock is the base plus the time elapsed since this call, so it keeps running from the
    // new value.
    m_clockRun.start();
}

QDateTime SimMonitor::clock() const
{
    // While frozen it reports the base unchanged, however much time has passed.
    return m_clockFrozen ? m_clockBase : m_clockBase.addMSecs(m_clockRun.elapsed());
}

QByteArray SimMonitor::statusImage() const
{
    QByteArray image = m_bytes;
    // Zones 1..16 fill bytes 0..15 and zones 17..32 fill bytes 30..45, overwriting whatever
    // m_bytes holds there.
    image.replace(0, 16, m_zones.left(16));
    image.replace(30, 16, m_zones.mid(16, 16));
    image[16] = char(m_partitions[0]);
    image[17] = char(m_partitions[1]);
    const QDateTime now = clock();
    for (const auto &[index, value] : {std::pair{23, now.time().hour()}, {24, now.time().minute()},
                                       {25, now.date().day()}, {26, now.date().dayOfWeek()},
                                       {27, now.date().month()}, {28, now.date().year() % 100}})
        image[index] = char(value);
    return image;
}

QByteArray SimMonitor::systemInformation() const
{
    // A fixed 34-byte reply after the command byte; only the last byte depends on the panel's
    // model.
    QByteArray info(34, '\0');
    info[0] = char(kSystemInformation);
    // Keypad 1: a black Kestra32 keypad, firmware 1.05; keypad 2: a white RFID one, 2.10.
    info[1] = 1;
    info[2] = 0x05;
    info[3] = 2;
    info[4] = 0x10;
    info[17] = 0x40;
    info[18] = 0x43;
    info[25] = 0x56;
    info[26] = 0x56;
    info[33] = m_panel.identity().model == SimModel::Lumen ? 6 : 5;
    return info;
}

QByteArray SimMonitor::eventBlock()
{
    QByteArray block;
    // Each block holds kEventsPerBlock records of kEventRecordBytes, 70 bytes. Past the list end,
    // 0xFF records pad it, and the position stops there.
    for (int i = 0; i < kEventsPerBlock; ++i) {
        if (m_readPosition < m_events.size())
            block += m_events.at(m_readPosition++);
        else
            block += QByteArray(kEventRecordBytes, char(0xFF));
    }
    return block;
}

QByteArray SimMonitor::record(int source, int code, int detail, const QDateTime &when) const
{
    QByteArray r;
    r.append(char(source)).append(char(code)).append(char(detail));
    r.append(char(when.time().hour())).append(char(when.time().minute())).append(char(when.date().day()));
    // Packs the day of week (1..7) into the high nibble and the month into the low one: a Tuesday
    // in March gives 0x23.
    r.append(char((when.date().dayOfWeek() << 4) | when.date().month()));
    return r;
}

void SimMonitor::addEvent(int source, int code, int detail)
{
    // Prepended, since the list is kept newest first.
    m_events.prepend(record(source, code, detail, clock()));
}

void SimMonitor::generateEvents(int count)
{
    // Arming, disarming by code and by remote control, a zone alarm, mains trouble, a tamper.
    static const int kinds[][3] = {{1, 0, 1}, {1, 5, 1}, {1, 15, 3}, {2, 0, 102}, {2, 5, 102},
                                   {0, 31, 0}, {0, 32, 0}, {1, 17, 6}, {1, 1, 12}, {1, 5, 12}};
    m_events.clear();
    QDateTime when = clock();
    for (int i = 0; i < count; ++i) {
        // Cycles through the ten kinds, each record 37 minutes before the one before it; 25
        // records reach back 888 minutes. Appending keeps the list newest first.
        const int *k = kinds[i % 10];
        m_events.append(record(k[0], k[1], k[2], when));
        when = when.addSecs(-37 * 60);
    }
}

bool SimMonitor::applyControl(const QString &line, QString *error)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty line or one starting with "#" is accepted and changes nothing.
    if (words.isEmpty() || words.first().startsWith(QLatin1Char('#')))
        return true;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(line, why);
        return false;
    };
    const QString verb = words.first();
    // A missing word gives an empty string, whose conversion fails, so a verb without its number
    // is refused.
    const auto number = [&words](int i, bool *ok) { return words.value(i).toInt(ok); };
    bool ok = false;
    const QMap<QString, QPair<quint8, bool>> zoneVerbs = {
        {QStringLiteral("violate"), {kViolated, true}}, {QStringLiteral("restore"), {kViolated, false}},
        {QStringLiteral("tamper"), {kTamper, true}},    {QStringLiteral("untamper"), {kTamper, false}},
        {QStringLiteral("inuse"), {kInUse, true}},      {QStringLiteral("unused"), {kInUse, false}}};
    if (zoneVerbs.contains(verb)) {
        const int zone = number(1, &ok);
        if (!ok || zone < 1 || zone > kZones)
            return fail(QStringLiteral("a zone number 1..32 is needed"));
        // Sets or clears the one bit; only "violate" also adds an event, with source 1, code 15
        // and the zone as detail.
        const auto [bit, on] = zoneVerbs.value(verb);
        setZoneByte(zone, on ? quint8(zoneByte(zone) | bit) : quint8(zoneByte(zone) & ~bit));
        if (verb == QLatin1String("violate"))
            addEvent(1, 15, zone);
        return true;
    }
    const auto setBit = [this](int index, int bit, bool on) {
        // Sets or clears one bit of one status byte and leaves its other bits alone.
        m_bytes[index] = char(on ? (quint8(m_bytes[index]) | (1 << bit)) : (quint8(m_bytes[index]) & ~(1 << bit)));
    };
    const QString arg = words.value(1);
    // A verb with an unknown argument, such as "mains broken", matches no branch and is reported
    // as an unknown control.
    if (verb == QLatin1String("mains") && (arg == QLatin1String("fail") || arg == QLatin1String("ok"))) {
        setBit(18, 0, arg == QLatin1String("fail"));
        addEvent(0, arg == QLatin1String("fail") ? 31 : 32, 0);
    } else if (verb == QLatin1String("fuse") && (arg == QLatin1String("blown") || arg == QLatin1String("ok"))) {
        setBit(18, 3, arg == QLatin1String("blown"));
    } else if (verb == QLatin1String("siren") && arg == QLatin1String("sound")) {
        setBit(18, 5, true);
    } else if (verb == QLatin1String("siren") && arg == QLatin1String("silent")) {
        setBit(18, 5, false);
    } else if (verb == QLatin1String("siren") && (arg == QLatin1String("trouble") || arg == QLatin1String("ok"))) {
        setBit(18, 4, arg == QLatin1String("trouble"));
    } else if (verb == QLatin1String("pgm")) {
        const int n = number(1, &ok);
        if (!ok || n < 1 || n > 12 || (words.value(2) != QLatin1String("on") && words.value(2) != QLatin1String("off")))
            return fail(QStringLiteral("pgm N on|off with N 1..12"));
        const bool on = words.value(2) == QLatin1String("on");
        // PGM 1 and 2 are bits 0 and 1 of byte 19, 3..10 are bits 0..7 of byte 46, and 11 and 12
        // are bits 0 and 1 of byte 47; "pgm 5 on" sets bit 2 of byte 46.
        if (n <= 2)
            setBit(19, n - 1, on);
        else if (n <= 10)
            setBit(46, n - 3, on);
        else
            setBit(47, n - 11, on);
    } else if (verb == QLatin1String("alarm")) {
        const int cause = number(1, &ok);
        if (!ok || cause < 0 || cause > 255)
            return fail(QStringLiteral("an event code is needed"));
        setAlarmCause(cause);
        // A non-zero cause sets the alarm bit of partition 1 and adds an event with that cause as
        // code; cause 0 clears the bit and adds no event.
        m_partitions[0] = quint8(cause ? m_partitions[0] | 0x20 : m_partitions[0] & ~0x20);
        if (cause)
            addEvent(1, cause, 0);
    } else if (verb == QLatin1String("battery")) {
        const int raw = number(1, &ok);
        if (!ok || raw < 0 || raw > 1023)
            return fail(QStringLiteral("a measurement 0..1023 is needed"));
        setBattery(raw);
    } else if (verb == QLatin1String("receiver") && (arg == QLatin1String("on") || arg == QLatin1String("off"))) {
        setBit(20, 6, arg == QLatin1String("on"));
    } else if (verb == QLatin1String("keypads")) {
        const int n = number(1, &ok);
        if (!ok || n < 0 || n > 15)
            return fail(QStringLiteral("a count 0..15 is needed"));
        // The count goes into the low nibble of byte 20 and the high nibble is kept.
        m_bytes[20] = char((quint8(m_bytes[20]) & 0xF0) | n);
    } else if (verb == QLatin1String("event")) {
        bool a = false, b = false, c = false;
        const int source = number(1, &a), code = number(2, &b), detail = number(3, &c);
        if (!a || !b || !c)
            return fail(QStringLiteral("event SOURCE CODE DETAIL"));
        addEvent(source, code, detail);
    } else if (verb == QLatin1String("events")) {
        const int n = number(1, &ok);
        if (!ok || n < 0 || n > 1000)
            return fail(QStringLiteral("a count 0..1000 is needed"));
        // Replaces the whole event list; a count of 0 empties it.
        generateEvents(n);
    } else if (verb == QLatin1String("clear-events")) {
        // Unlike request 0x60, this adds no event and leaves the read position and the clear count
        // as they were.
        m_events.clear();
    } else {
        return fail(QStringLiteral("unknown control"));
    }
    return true;
}

}  // namespace delvo::sim

namespace delvo::sim {

SimControlFile::SimControlFile(SimMonitor &monitor, const QString &path, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_path(path)
{
    // Owned by this object through its parent, so polling stops when the object goes away.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SimControlFile::poll);
    timer->start(300);
    // The zero-delay shot applies lines already in the file as soon as the event loop runs, rather
    // than after the first 300 ms.
    QTimer::singleShot(0, this, &SimControlFile::poll);
}

void SimControlFile::poll()
{
    QFile file(m_path);
    // A file that does not exist yet is simply tried again at the next poll.
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() < m_done)  // the file was emptied or replaced: start from its beginning
        m_done = 0;
    if (!file.seek(m_done))
        return;
    const QByteArray added = file.readAll();
    // m_done counts the bytes consumed so far, so each poll reads only what was appended since.
    m_done += added.size();
    m_partial += added;
    qsizetype end;
    // Text after the last newline stays in m_partial until its newline arrives, so a half-written
    // line is never applied.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partial.left(end)).trimmed();
        m_partial.remove(0, end + 1);
        QString error;
        if (m_monitor.applyControl(line, &error))
            Q_EMIT logged(QStringLiteral("control: ") + line);
        else
            Q_EMIT logged(QStringLiteral("control ignored: ") + error);
    }
}

}  // namespace delvo::sim
