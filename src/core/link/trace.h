#pragma once
// The protocol trace: when switched on, every text written to and received from the panel is
// appended to a file with a timestamp and a direction, time-outs and retries marked, so that a user
// can send it with a bug report. Frames that carry secrets (the code exchange, and the areas and
// memory ranges that the area descriptions mark secret: codes, access, the TCP/IP module's keys and
// SIM password) are written with their data bytes masked; command bytes, fields and lengths stay
// readable. Until it is told which areas are secret, the trace masks the data of every area. The
// file is readable by its owner alone. Off by default.

#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace delvo {

// Where the settings file switches the trace on: the file to append to; empty or missing = off.
inline constexpr char kTraceSettingsSection[] = "Trace Settings";
inline constexpr char kTraceSettingsFileKey[] = "TraceFile";

// The areas and memory ranges (first, last address) whose data bytes are secret.
struct TraceSecrets {
    QSet<quint8> areas;
    QList<QPair<int, int>> memory;
};

class ProtocolTrace {
public:
    // Which data the trace leaves out (the registry's secret areas); unset: every area's data.
    void setSecrets(const TraceSecrets &secrets) { m_secrets = secrets; }

    // Starts appending to path (created with owner-only permissions). False when it cannot be opened.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOn() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // Why the trace stopped (a write that failed, in Greek, naming the file); empty while it runs.
    QString error() const { return m_error; }

    void written(const QString &text);
    void received(const QString &text);
    // A time-out, retry, cancel or other event of the exchange.
    void mark(const QString &what);

    // The text as it is written to the file (exposed for tests): secrets masked as "XX" per byte.
    QString maskWritten(const QString &text);
    QString maskReceived(const QString &text) const;

    // The trace file named on the command line by "--trace FILE" or "--trace=FILE"; empty if none.
    static QString fileFromArguments(const QStringList &arguments);

private:
    enum class Secret { None, CodeExchange, Data };
    void append(const char *direction, const QString &text);

    QFile m_file;
    QString m_error;
    Secret m_secret = Secret::None;
    std::optional<TraceSecrets> m_secrets;
};

}  // namespace delvo
