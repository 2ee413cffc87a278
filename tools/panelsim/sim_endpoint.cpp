/*
 * Carries the simulated panel's characters over a pseudo-terminal or a TCP connection, and wires
 * an endpoint to a SimPanel. Attach routes received bytes into the panel and the panel's output
 * back through write(), and starts a fresh session on opened() and closed(). The pseudo-terminal
 * endpoint keeps a non-blocking master and its own slave descriptor. Bytes the device will not
 * take yet wait in m_pending until the write notifier fires, and drained() lets the panel tell
 * when the program has taken a reply. Both TCP endpoints share adopt(), which binds one socket at
 * a time to the same signals.
 */
#include "panelsim/sim_endpoint.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "panelsim/sim_panel.h"

namespace delvo::sim {

void Attach(SimEndpoint *endpoint, SimPanel *panel)
{
    // Set before any byte can arrive, so the panel frames its very first reply the way this line
    // expects.
    panel->setLineMode(endpoint->lineMode());
    QObject::connect(endpoint, &SimEndpoint::received, panel, &SimPanel::receive);
    QObject::connect(panel, &SimPanel::output, endpoint, &SimEndpoint::write);
    QObject::connect(panel, &SimPanel::hangUpRequested, endpoint, &SimEndpoint::hangUp);
    QObject::connect(endpoint, &SimEndpoint::opened, panel, &SimPanel::resetSession);
    QObject::connect(endpoint, &SimEndpoint::closed, panel, &SimPanel::resetSession);
    // The check keeps a raw endpoint pointer, so the endpoint must outlive every call the panel
    // makes to it.
    panel->setLineDrainedCheck([endpoint] { return endpoint->drained(); });
}

// ---- pseudo-terminal ----

PtyEndpoint::~PtyEndpoint()
{
    closeAll();
}

bool PtyEndpoint::open(QString *error)
{
    // The message is built before closeAll(), so the close calls cannot change errno first; every
    // failure leaves no descriptor or notifier behind.
    auto fail = [&](const char *step) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        closeAll();
        return false;
    };
    // Reopening first releases any earlier device, so calling open() twice does not leak
    // descriptors.
    closeAll();
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail("posix_openpt");
    if (grantpt(m_master) != 0)
        return fail("grantpt");
    if (unlockpt(m_master) != 0)
        return fail("unlockpt");
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname");
    m_path = QString::fromLocal8Bit(name);
    // Holding the device open keeps the master from seeing a hang-up while no program has it open.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail("open slave");
    termios tio {};
    if (tcgetattr(m_slave, &tio) != 0)
        return fail("tcgetattr");
    cfmakeraw(&tio);  // no echo, no line editing, no CR/LF translation
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(m_slave, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    // Only the master is made non-blocking, so its reads and writes return EAGAIN instead of
    // stalling the event loop.
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Enabled only while m_pending holds bytes the device refused, so an always-writable
    // descriptor does not fire constantly.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::flush);
    return true;
}

void PtyEndpoint::readMaster()
{
    // Reads until the master would block, so one activation hands everything queued to the panel
    // in a single received() call.
    QByteArray got;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of file or an error: nobody can reach the device any more.
        if (!got.isEmpty())
            Q_EMIT received(got);
        hangUp();
        return;
    }
    if (!got.isEmpty())
        Q_EMIT received(got);
}

// Worked case: a 5-byte reply is written, and a poll finds 5 unread, which sets m_seenUnread and
// returns false. Once the program reads them, 0 unread returns true. If the program read them
// before any poll, 0 unread counts only after kDeliveryMs, which is 20 ms.
bool PtyEndpoint::drained() const
{
    if (!m_pending.isEmpty())
        return false;
    // With no device open, nothing can be waiting to be read.
    if (m_slave < 0)
        return true;
    // The device's input queue, which the program reads, is shared with the descriptor held
    // here. A write reaches that queue a moment after it was made, so an empty queue means
    // "read" only once the write was seen there, or after kDeliveryMs.
    int unread = 0;
    // When the count cannot be queried, the line is reported drained rather than waited on
    // indefinitely.
    if (ioctl(m_slave, FIONREAD, &unread) != 0)
        return true;
    if (unread > 0) {
        m_seenUnread = true;
        return false;
    }
    return m_seenUnread || m_sinceWrite.elapsed() >= kDeliveryMs;
}

void PtyEndpoint::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    m_pending.append(bytes);
    // Each new write restarts delivery tracking, so a sighting of unread bytes from an earlier
    // reply does not count for this one.
    m_seenUnread = false;
    m_sinceWrite.start();
    flush();
}

void PtyEndpoint::flush()
{
    while (!m_pending.isEmpty()) {
        // A write may take only part of the buffer; the loop removes what was accepted and retries
        // the rest.
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);  // the device's input queue is full; go on when it drains
            return;
        }
        // Any other error, or a write of zero bytes, drops the line.
        hangUp();
        return;
    }
    // Checked because closeAll() leaves the pointer null.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void PtyEndpoint::hangUp()
{
    // This guard means closed() is emitted once per open line, even when readMaster() and flush()
    // both hit the failure.
    if (m_master < 0)
        return;
    closeAll();
    Q_EMIT closed();
}

void PtyEndpoint::closeAll()
{
    // Notifiers go before the descriptors close, so none is left watching a closed descriptor;
    // unsent bytes are discarded. Repeated calls do nothing more.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    m_pending.clear();
}

// ---- TCP ----

bool TcpLineEndpoint::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TcpLineEndpoint::adopt(QTcpSocket *socket)
{
    // m_socket is a QPointer, so it becomes null if the socket is deleted anywhere.
    m_socket = socket;
    // Each write of the panel is its own segment, so a split reply really arrives in two pieces.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Each readyRead passes on whatever has arrived, which may be part of a frame or several
    // frames.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Q_EMIT received(socket->readAll()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        socket->deleteLater();
        // Cleared only if it is still this socket, so a connection adopted since is not forgotten.
        if (m_socket == socket)
            m_socket = nullptr;
        Q_EMIT closed();
    });
}

void TcpLineEndpoint::write(const QByteArray &bytes)
{
    // Bytes written while no connection is up are dropped, not queued.
    if (!isConnected())
        return;
    m_socket->write(bytes);
    m_socket->flush();
}

void TcpLineEndpoint::hangUp()
{
    // The disconnected handler set up in adopt() then deletes the socket and emits closed().
    if (m_socket)
        m_socket->disconnectFromHost();
}

bool TcpListenEndpoint::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // Replacing the server stops the previous listener and its pending connections.
    delete m_server;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TcpListenEndpoint::acceptPending);
    // With port 0 the system picks a free port, and port() reports it afterwards.
    if (!m_server->listen(address, port)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 TcpListenEndpoint::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString TcpListenEndpoint::description() const
{
    if (!m_server)
        return QString();
    return QStringLiteral("listening on %1:%2").arg(m_server->serverAddress().toString()).arg(port());
}

void TcpListenEndpoint::acceptPending()
{
    // Drains every pending connection; while one is served, each extra one is closed at once and
    // deletes itself once disconnected.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (isConnected()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        adopt(socket);
        Q_EMIT opened();
    }
}

void TcpConnectEndpoint::connectTo(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
    auto *socket = new QTcpSocket(this);
    // The property separates errors in the attempt from errors after connecting; the latter are
    // left to the disconnected handling in adopt().
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        socket->setProperty("everConnected", true);
        adopt(socket);
        Q_EMIT opened();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (!socket->property("everConnected").toBool()) {  // the attempt itself failed
            Q_EMIT connectFailed(socket->errorString());
            socket->deleteLater();
        }
    });
    socket->connectToHost(host, port);
}

QString TcpConnectEndpoint::description() const
{
    // Shows the host and port last requested, whether or not the connection succeeded.
    return QStringLiteral("calling %1:%2").arg(m_host).arg(m_port);
}

}  // namespace delvo::sim
