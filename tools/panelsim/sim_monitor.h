#pragma once
// The live side of the simulated panel: its status (read area 0, 49 bytes), the commands that
// change it (arm 0x63, bypass 0x62, set clock 0x61), the system information (0x6A), the wireless
// levels (0x6B), the Nexor module data at memory 0x6000 and the event memory (0x5C, 0x5E, 0x5D,
// clear 0x60). Its state follows the commands, its clock runs, and a person or a test changes it
// while it runs with control lines (applyControl; the program reads them from a file):
//   violate N | restore N | tamper N | untamper N | inuse N | unused N   zone N (1..32)
//   mains fail|ok   fuse blown|ok   siren sound|silent|trouble|ok   pgm N on|off
//   alarm CAUSE (0 ends it)   battery RAW (10-bit measurement)   receiver on|off   keypads N
//   event SOURCE CODE DETAIL   (a new newest event at the panel's clock)   events N (N generated)
//   clear-events
//
// Status layout (as a panel sends it): 0..15 zones 1..16; 16, 17 partitions; 18 troubles; 19 PGM
// 1, 2; 20 peripherals; 21, 22 battery; 23..28 hour, minute, day, day of week, month, year; 29
// alarm cause; 30..45 zones 17..32; 46, 47 PGM 3..12; 48 modules.

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

namespace delvo::sim {

class SimPanel;

class SimMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusBytes = 49;
    static constexpr int kZones = 32;
    static constexpr int kEventRecordBytes = 7;
    static constexpr int kEventsPerBlock = 10;
    static constexpr quint16 kModuleDataAddress = 0x6000;

    explicit SimMonitor(SimPanel &panel);

    // The status image a read of area 0 returns now.
    QByteArray statusImage() const;

    // Zone bytes (bits 0..2 line state, 3 in use, 4 violated, 5 tamper, 6 bypassed) and the rest.
    quint8 zoneByte(int zone) const { return quint8(m_zones.at(zone - 1)); }
    void setZoneByte(int zone, quint8 byte) { m_zones[zone - 1] = char(byte); }
    quint8 partitionByte(int partition) const { return m_partitions[partition - 1]; }
    void setPartitionByte(int partition, quint8 byte) { m_partitions[partition - 1] = byte; }
    void setStatusByte(int index, quint8 byte) { m_bytes[index] = char(byte); }
    quint8 statusByte(int index) const { return quint8(m_bytes.at(index)); }
    void setBattery(int raw);
    void setAlarmCause(int cause) { m_bytes[29] = char(cause); }

    // The clock: set, and read as it has run since.
    void setClock(const QDateTime &clock);
    QDateTime clock() const;
    // Tests: the clock stands still (it only moves by setClock).
    void freezeClock(bool frozen) { m_clockFrozen = frozen; }

    // Event memory, newest first, 7 bytes a record.
    const QList<QByteArray> &events() const { return m_events; }
    void setEvents(const QList<QByteArray> &records) { m_events = records; }
    // n records going back from the clock, one every 37 minutes, of a few kinds.
    void generateEvents(int count);
    void addEvent(int source, int code, int detail);
    int clears() const { return m_clears; }

    // Wireless levels the 0x6B request returns (one per peripheral, 48).
    void setWirelessLevels(const QByteArray &levels) { m_levels = levels; }

    // One control line (see above); false, with *error, for a line it does not understand.
    bool applyControl(const QString &line, QString *error = nullptr);

private:
    QByteArray systemInformation() const;
    QByteArray eventBlock();
    QByteArray record(int source, int code, int detail, const QDateTime &when) const;

    SimPanel &m_panel;
    QByteArray m_zones;
    quint8 m_partitions[2] = {0, 0};
    QByteArray m_bytes;  // the other status bytes by their index
    QDateTime m_clockBase;
    QElapsedTimer m_clockRun;
    bool m_clockFrozen = false;
    QList<QByteArray> m_events;
    int m_readPosition = -1;  // next record of an event read, -1 none
    int m_clears = 0;
    QByteArray m_levels;
};

}  // namespace delvo::sim

namespace delvo::sim {

// Follows a control file while the panel runs: every line appended to it is applied once (a
// person types `echo "violate 3" >> FILE` and watches the page change). Lines already in the file
// when it starts are applied at once.
class SimControlFile : public QObject {
    Q_OBJECT
public:
    SimControlFile(SimMonitor &monitor, const QString &path, QObject *parent = nullptr);

Q_SIGNALS:
    void logged(const QString &line);

private:
    void poll();

    SimMonitor &m_monitor;
    QString m_path;
    qint64 m_done = 0;
    QByteArray m_partial;
};

}  // namespace delvo::sim
