#include "core/link/trace.h"

#include <QDateTime>

#include <cerrno>

#include "core/base/safe_file.h"
#include "core/link/frame.h"

namespace delvo {

namespace {

// The panel memory of the TCP/IP module: station keys and the SIM password.

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// The bytes of the first frame in text, without checking the trailer.
bool frameBytes(const QString &text, QByteArray &bytes)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0)
        return false;
    const QString digits = text.mid(open + 1, close - open - 1);
    if (digits.size() % 2 != 0)
        return false;
    for (QChar c : digits) {
        if (!isHexDigit(c))
            return false;
    }
    bytes = QByteArray::fromHex(digits.toLatin1());
    return !bytes.isEmpty();
}

// Bytes of a request that stay readable: the command byte and its fields.
int keptRequestBytes(quint8 command)
{
    switch (command) {
    case Cmd::CodeExchange:
    case Cmd::CodeExchangeCallBack:
        return 1;
    case Cmd::ReadArea:
    case Cmd::WriteArea:
    case Cmd::WriteNext:
        return 2;
    case Cmd::ReadMemory:
    case Cmd::WriteMemory:
        return 4;
    default:
        return -1;  // no data bytes
    }
}

// A control frame (one command byte with its trailer) carries nothing to hide.
bool isControlFrame(const QByteArray &bytes)
{
    return bytes.size() == 3 && bytes[0] == bytes[1] && bytes[1] == bytes[2];
}

// Replaces hex digits inside frames, keeping the first `keep` bytes of each frame. A text that
// starts inside a frame (its first parenthesis is ")") is masked from its beginning.
QString maskFrames(const QString &text, int keep)
{
    QString out = text;
    const qsizetype firstOpen = text.indexOf(QLatin1Char('('));
    const qsizetype firstClose = text.indexOf(QLatin1Char(')'));
    bool inFrame = firstClose >= 0 && (firstOpen < 0 || firstClose < firstOpen);
    qsizetype frameStart = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == QLatin1Char('(')) {
            inFrame = true;
            frameStart = i + 1;
            QByteArray bytes;
            const qsizetype close = text.indexOf(QLatin1Char(')'), i);
            if (close > i && frameBytes(text.mid(i, close - i + 1), bytes) && isControlFrame(bytes)) {
                i = close;
                inFrame = false;
            }
        } else if (c == QLatin1Char(')')) {
            inFrame = false;
        } else if (inFrame && isHexDigit(c) && i - frameStart >= 2 * keep) {
            out[i] = QLatin1Char('X');
        }
    }
    return out;
}

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

}  // namespace

bool ProtocolTrace::open(const QString &path, QString *error)
{
    close();
    m_file.setFileName(path);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, ownerOnly)) {
        if (error)
            *error = FileWriteErrorText(path, errno != 0 ? errno : EIO);
        return false;
    }
    // An existing file keeps its permissions on open: narrow them too.
    m_file.setPermissions(ownerOnly);
    m_secret = Secret::None;
    m_error.clear();
    append("--", QStringLiteral("trace started"));
    if (!m_error.isEmpty() && error)
        *error = m_error;
    return m_error.isEmpty();
}

void ProtocolTrace::close()
{
    if (m_file.isOpen())
        m_file.close();
}

QString ProtocolTrace::maskWritten(const QString &text)
{
    QByteArray bytes;
    if (!frameBytes(text, bytes)) {
        m_secret = Secret::None;  // modem commands and other plain text
        return text;
    }
    const auto command = static_cast<quint8>(bytes[0]);
    switch (command) {
    case Cmd::CodeExchange:
    case Cmd::CodeExchangeCallBack:
        m_secret = Secret::CodeExchange;
        break;
    case Cmd::ReadArea:
    case Cmd::WriteArea:
        m_secret = bytes.size() > 1 && (!m_secrets || m_secrets->areas.contains(quint8(bytes[1])))
                       ? Secret::Data
                       : Secret::None;
        break;
    case Cmd::ReadMemory:
    case Cmd::WriteMemory: {
        if (bytes.size() < 4) {
            m_secret = Secret::None;
            break;
        }
        const int first = (quint8(bytes[1]) << 8) | quint8(bytes[2]);
        const int last = first + qMax(1, int(quint8(bytes[3]))) - 1;
        bool secret = !m_secrets;
        if (m_secrets)
            for (const auto &[from, to] : m_secrets->memory)
                secret = secret || (first <= to && last >= from);
        m_secret = secret ? Secret::Data : Secret::None;
        break;
    }
    case Cmd::ReadNext:
    case Cmd::WriteNext:
    case Cmd::RepeatLast:
        break;  // the area being transferred goes on
    default:
        m_secret = Secret::None;
        break;
    }
    const int keep = keptRequestBytes(command);
    if (m_secret == Secret::None || keep < 0 || bytes.size() - 2 <= keep)
        return text;
    return maskFrames(text, keep);
}

QString ProtocolTrace::maskReceived(const QString &text) const
{
    switch (m_secret) {
    case Secret::None:
        return text;
    case Secret::CodeExchange:
        return maskFrames(text, 1);
    case Secret::Data:
        return maskFrames(text, 0);
    }
    return text;
}

void ProtocolTrace::written(const QString &text)
{
    const QString masked = maskWritten(text);
    if (isOn())
        append("->", masked);
}

void ProtocolTrace::received(const QString &text)
{
    if (isOn())
        append("<-", maskReceived(text));
}

void ProtocolTrace::mark(const QString &what)
{
    if (isOn())
        append("--", what);
}

void ProtocolTrace::append(const char *direction, const QString &text)
{
    // Line by line, so that whatever ends the program the trace holds everything up to its end.
    const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                             QLatin1Char(' ') + QLatin1String(direction) + QLatin1Char(' ') + printable(text) +
                             QLatin1Char('\n'))
                                .toUtf8();
    errno = 0;
    if (m_file.write(line) == line.size() && m_file.flush())
        return;
    // A full disk: the trace stops here and says so once, instead of going on with holes.
    m_error = FileWriteErrorText(m_file.fileName(), errno != 0 ? errno : EIO);
    m_file.close();
}

QString ProtocolTrace::fileFromArguments(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--trace") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (a.startsWith(QLatin1String("--trace=")))
            return a.mid(8);
    }
    return {};
}

}  // namespace delvo
