/*
 * Gives the exchange engine's tests scripted far ends: a pseudo-terminal peer that cuts incoming
 * bytes into parenthesised frames, and TCP peers that cut them into lines. Every peer appends each
 * piece it receives to its list, then passes it to its callback or, with no callback set, answers
 * with the first script entry and removes it. Both TCP peers share one line handler that takes
 * over a socket: the listener adopts each accepted connection, and the connecting peer adopts its
 * own client before dialling. A PtyPeer must be opened before its path is given to the code under
 * test.
 */
#pragma once
// Tiny scripted peers for the exchange engine's own tests: the far end of a real pseudo-terminal,
// a TCP listener (module with a fixed address) and a TCP client (module connecting back).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "core/link/exchange.h"
#include "support/link_timing.h"

namespace delvo::test {

// Collects frames ("(" .. ")") or lines and hands each to onText.
class TextSplitter {
public:
    explicit TextSplitter(bool lines) : m_lines(lines) {}
    // Bytes gather in m_pending across calls, so a frame split between reads comes out only once
    // its end arrives, and one call may emit several texts. In frame mode, feeding "xx(50" emits
    // nothing; then feeding "12)(51)" emits "(5012)" and then "(51)".
    void feed(const QByteArray &bytes, const std::function<void(const QByteArray &)> &onText)
    {
        m_pending += bytes;
        const char end = m_lines ? '\n' : ')';
        for (qsizetype i; (i = m_pending.indexOf(end)) >= 0;) {
            QByteArray text = m_pending.left(i + 1);
            m_pending.remove(0, i + 1);
            // Lines lose the CR LF and surrounding blanks. A frame keeps only what follows its
            // last '(', so noise ahead of it is dropped; a piece with no '(' is kept whole,
            // because the index -1 is raised to 0.
            if (m_lines)
                text = text.trimmed();
            else
                text = text.mid(qMax<qsizetype>(0, text.lastIndexOf('(')));
            onText(text);
        }
    }

private:
    bool m_lines;
    QByteArray m_pending;
};

// Without onFrame / onLine set, a peer answers the n-th text it receives with script[n].
class PtyPeer : public QObject {
public:
    std::function<void(const QByteArray &frame)> onFrame;
    QList<QByteArray> frames;
    QList<QByteArray> script;

    ~PtyPeer() override
    {
        delete m_notifier;
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    bool open()
    {
        // The slave end is opened here and kept open until destruction, while the code under test
        // opens the same device again through path().
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        char name[128];
        if (ptsname_r(m_master, name, sizeof name) != 0)
            return false;
        m_path = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio {};
        if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0)
            return false;
        // Raw mode passes every byte through unchanged, with no echo and no line editing by the
        // terminal driver.
        cfmakeraw(&tio);
        if (tcsetattr(m_slave, TCSANOW, &tio) != 0)
            return false;
        // The master is non-blocking, so the read loop below stops once the buffered bytes are
        // drained instead of blocking the event loop.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char buf[512];
            ssize_t n;
            while ((n = ::read(m_master, buf, sizeof buf)) > 0)
                m_splitter.feed(QByteArray(buf, int(n)), [this](const QByteArray &f) {
                    frames.append(f);
                    if (onFrame)
                        onFrame(f);
                    else if (!script.isEmpty())
                        send(script.takeFirst());
                });
        });
        return true;
    }
    QString path() const { return m_path; }
    // Bytes written to the master arrive at whoever has the slave path open.
    void send(const QByteArray &bytes) { [[maybe_unused]] auto n = ::write(m_master, bytes.constData(), bytes.size()); }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
    TextSplitter m_splitter {false};
};

// One TCP connection speaking lines; used by both TCP peers.
class LinePeer : public QObject {
public:
    std::function<void(const QByteArray &line)> onLine;
    QList<QByteArray> lines;
    QList<QByteArray> script;
    // The QPointer becomes null if the socket is deleted, and send and hangUp then do nothing.
    QPointer<QTcpSocket> socket;

    void adopt(QTcpSocket *s)
    {
        socket = s;
        connect(s, &QTcpSocket::readyRead, this, [this] {
            m_splitter.feed(socket->readAll(), [this](const QByteArray &l) {
                lines.append(l);
                if (onLine)
                    onLine(l);
                else if (!script.isEmpty())
                    send(script.takeFirst());
            });
        });
    }
    void send(const QByteArray &bytes)
    {
        if (socket)
            socket->write(bytes);
    }
    // The CR LF is removed by the trim on the receiving splitter.
    void sendLine(const QByteArray &text) { send(text + "\r\n"); }
    void hangUp()
    {
        if (socket)
            socket->disconnectFromHost();
    }

private:
    TextSplitter m_splitter {true};
};

class TcpListenPeer : public LinePeer {
public:
    QTcpServer server;
    bool listen()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] { adopt(server.nextPendingConnection()); });
        // Port 0 lets the system choose a free port; the chosen port can then be read from server.
        return server.listen(QHostAddress::LocalHost, 0);
    }
};

class TcpConnectPeer : public LinePeer {
public:
    QTcpSocket client;
    void connectTo(quint16 port)
    {
        // The socket is adopted before connecting, so its readyRead handler is already in place
        // when the first reply arrives.
        adopt(&client);
        client.connectToHost(QHostAddress::LocalHost, port);
    }
};

}  // namespace delvo::test
