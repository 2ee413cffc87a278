/*
 * Implements the three transports over Qt's serial port, TCP socket and TCP server, relaying each
 * device's read, write and connection signals as the Transport signals. The serial and client
 * transports pass bytes straight through to their device. The call-back server instead copies each
 * peer's input into its own buffer, checking line length and total size as it goes, and runs two
 * single-shot timers while the peer is a stranger. acceptPanel() stops those timers. Both drop()
 * and close() end in onPeerGone(), which resets the per-peer state and emits disconnected() once
 * for each peer.
 */
#include "core/link/transports.h"

#include <QElapsedTimer>

namespace delvo {

// ---- serial port ----

SerialTransport::SerialTransport(QObject *parent) : Transport(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &Transport::bytesReceived);
    connect(&m_port, &QSerialPort::bytesWritten, this, &Transport::bytesWritten);
    // NoError is also reported through this signal, so it is ignored. Every other error is
    // forwarded as text, but only a ResourceError on an open port also closes it and emits
    // disconnected(), so the link treats a vanished device as the end of the connection.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError)
            return;
        Q_EMIT communicationError(m_port.errorString());
        if (e == QSerialPort::ResourceError && m_port.isOpen()) {
            m_port.close();  // the device went away
            Q_EMIT disconnected();
        }
    });
}

SerialTransport::~SerialTransport() = default;

bool SerialTransport::open(const QString &portName, qint32 baudRate, QString *error)
{
    // Closing first lets open() be called again on an open transport, and the old port is flushed
    // and reported disconnected before the new one opens.
    close();
    m_port.setPortName(portName);
    m_port.setReadBufferSize(kBufferBytes);
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error)
            *error = m_port.errorString();
        return false;
    }
    // The setters are chained with &&, so each runs only if the one before succeeded, and the
    // first failure leaves its message in errorString().
    const bool configured = m_port.setBaudRate(baudRate) && m_port.setDataBits(QSerialPort::Data8)
                            && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
                            && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        if (error)
            *error = m_port.errorString();
        // A half-configured port is closed again, and connected() is emitted on no path except
        // full success.
        m_port.close();
        return false;
    }
    // Drops anything received or queued before the line settings took effect.
    m_port.clear(QSerialPort::AllDirections);
    // Only a fully configured port counts as connected.
    Q_EMIT connected();
    return true;
}

bool SerialTransport::isOpen() const
{
    return m_port.isOpen();
}

void SerialTransport::close()
{
    if (!m_port.isOpen())
        return;
    // Closing drops what is still queued: let the last frames (the end frames of a disconnect whose
    // pauses a cancel cut short) reach the line first, for a bounded time.
    constexpr int kFlushLimitMs = 250;
    QElapsedTimer flushing;
    flushing.start();
    // The loop runs while bytes remain, the 250 ms budget is not spent and each wait reports
    // progress. Each wait gets only the time that is left, so a line that does not drain costs
    // about 250 ms in total, not 250 ms per wait.
    while (m_port.bytesToWrite() > 0 && flushing.elapsed() < kFlushLimitMs &&
           m_port.waitForBytesWritten(int(kFlushLimitMs - flushing.elapsed()))) {
    }
    m_port.close();
    // Emitted only when a port that was open is closed, since a closed port returns above.
    Q_EMIT disconnected();
}

bool SerialTransport::writeBytes(const QByteArray &bytes)
{
    // A short write counts as a failure, and a closed port is refused without calling write().
    return m_port.isOpen() && m_port.write(bytes) == bytes.size();
}

QByteArray SerialTransport::readAll()
{
    return m_port.readAll();
}

void SerialTransport::discardBuffers()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::AllDirections);
}

// ---- TCP client ----

TcpClientTransport::TcpClientTransport(QObject *parent) : Transport(parent)
{
    m_socket.setReadBufferSize(kNetworkReadBufferBytes);
    connect(&m_socket, &QTcpSocket::readyRead, this, &Transport::bytesReceived);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &Transport::bytesWritten);
    connect(&m_socket, &QTcpSocket::connected, this, &Transport::connected);
    connect(&m_socket, &QTcpSocket::disconnected, this, &Transport::disconnected);
    // Only the socket's error text is forwarded, not the error code.
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { Q_EMIT communicationError(m_socket.errorString()); });
}

TcpClientTransport::~TcpClientTransport()
{
    // Detaches the socket's signals from this object, so nothing the socket emits while the
    // members are destroyed is relayed.
    m_socket.disconnect(this);
}

void TcpClientTransport::connectToHost(const QString &host, quint16 port)
{
    // Any earlier connection or attempt is dropped before the new one starts. The connection is
    // limited to IPv4 and completes asynchronously.
    m_socket.abort();
    m_socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
}

bool TcpClientTransport::isOpen() const
{
    // Host lookup and connecting states count as closed, so writeBytes() refuses data until the
    // connection is made.
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void TcpClientTransport::close()
{
    // If the graceful close has not finished at once, abort() ends the connection without waiting
    // for buffered data.
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
}

bool TcpClientTransport::writeBytes(const QByteArray &bytes)
{
    return isOpen() && m_socket.write(bytes) == bytes.size();
}

QByteArray TcpClientTransport::readAll()
{
    return m_socket.readAll();
}

void TcpClientTransport::discardBuffers()
{
    // Only input is discarded. Unlike the serial port, bytes queued for writing stay queued.
    m_socket.readAll();
}

// ---- call-back server ----

CallbackServerTransport::CallbackServerTransport(QObject *parent) : Transport(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CallbackServerTransport::onNewConnection);
    m_idleTimer.setSingleShot(true);
    m_exchangeTimer.setSingleShot(true);
    // Each timeout drops the current peer with its own reason. Because drop() returns when there
    // is no peer, a timeout that fires after the peer is gone does nothing.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { drop(QStringLiteral("silent too long")); });
    connect(&m_exchangeTimer, &QTimer::timeout, this, [this] { drop(QStringLiteral("no code exchange in time")); });
}

CallbackServerTransport::~CallbackServerTransport()
{
    // Detaching first keeps the socket, a child of this object, from calling back into
    // onPeerGone() while the transport is being destroyed.
    if (m_peer)
        m_peer->disconnect(this);
}

bool CallbackServerTransport::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // stopListening() also closes any connected peer, so a new listen starts with none.
    stopListening();
    if (!m_server.listen(address, port)) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    return true;
}

void CallbackServerTransport::stopListening()
{
    m_server.close();
    close();
}

void CallbackServerTransport::onNewConnection()
{
    // All pending connections are taken in one pass. While a peer is held, each newcomer is
    // aborted, counted in m_refused and deleted later.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_peer) {
            ++m_refused;
            socket->abort();  // one panel at a time
            socket->deleteLater();
            continue;
        }
        m_peer = socket;
        // The per-peer state is reset for the newcomer, which starts as a stranger.
        m_accepted = false;
        m_input.clear();
        m_lineChars = 0;
        socket->setParent(this);
        // Caps the socket's own buffer at the same limit that onPeerBytes() enforces on m_input.
        socket->setReadBufferSize(m_limits.maxBufferedBytes);
        connect(socket, &QTcpSocket::readyRead, this, &CallbackServerTransport::onPeerBytes);
        connect(socket, &QTcpSocket::bytesWritten, this, &Transport::bytesWritten);
        connect(socket, &QTcpSocket::disconnected, this, &CallbackServerTransport::onPeerGone);
        // Both stranger limits start counting from the moment of connection.
        m_idleTimer.start(m_limits.idleTimeoutMs);
        m_exchangeTimer.start(m_limits.codeExchangeLimitMs);
        Q_EMIT connected();
    }
}

void CallbackServerTransport::acceptPanel()
{
    // Without a peer, the call only stops the timers and leaves m_accepted false.
    m_accepted = m_peer != nullptr;
    m_idleTimer.stop();
    m_exchangeTimer.stop();
}

void CallbackServerTransport::onPeerBytes()
{
    if (!m_peer)
        return;
    const QByteArray data = m_peer->readAll();
    // Every byte after the last '\n' counts toward the current line. With maxLineChars at 1024,
    // the 1025th byte without a newline drops the peer before any of this read is kept, for
    // strangers and accepted panels alike.
    for (char c : data) {
        m_lineChars = c == '\n' ? 0 : m_lineChars + 1;
        if (m_lineChars > m_limits.maxLineChars) {
            drop(QStringLiteral("line longer than %1 characters").arg(m_limits.maxLineChars));
            return;
        }
    }
    m_input.append(data);
    // The whole read is appended before the size check, so m_input can briefly exceed the limit.
    // In that case the peer is dropped, and onPeerGone() clears the buffer.
    if (m_input.size() > m_limits.maxBufferedBytes) {
        drop(QStringLiteral("more than %1 bytes waiting").arg(m_limits.maxBufferedBytes));
        return;
    }
    // Input restarts only a stranger's idle timer. The code-exchange timer is never restarted, so
    // it bounds the whole exchange.
    if (!m_accepted)
        m_idleTimer.start(m_limits.idleTimeoutMs);
    Q_EMIT bytesReceived();
}

void CallbackServerTransport::dropPeer(const QString &reason)
{
    // An accepted panel is never dropped through this call. close() is the way to end it.
    if (!m_accepted)
        drop(reason);
}

void CallbackServerTransport::drop(const QString &reason)
{
    if (!m_peer)
        return;
    // peerDropped comes first, and onPeerGone() then emits disconnected().
    Q_EMIT peerDropped(reason);
    m_peer->abort();
    // Called directly, so the cleanup does not depend on the socket emitting disconnected. A
    // repeated call finds m_peer empty and returns.
    onPeerGone();
}

void CallbackServerTransport::onPeerGone()
{
    QTcpSocket *peer = m_peer;
    if (!peer)
        return;
    // A peer is counted as lost only if it never passed acceptPanel(), whether a limit dropped it
    // or it left on its own.
    if (!m_accepted)
        ++m_strangersLost;
    m_peer = nullptr;
    m_accepted = false;
    m_input.clear();
    m_lineChars = 0;
    m_idleTimer.stop();
    m_exchangeTimer.stop();
    peer->disconnect(this);
    // deleteLater() is used because this can run from inside the socket's own disconnected signal.
    peer->deleteLater();
    Q_EMIT disconnected();
}

bool CallbackServerTransport::isOpen() const
{
    // The QPointer turns null if the socket is deleted, so a deleted peer reads as closed.
    return m_peer && m_peer->state() == QAbstractSocket::ConnectedState;
}

void CallbackServerTransport::close()
{
    if (!m_peer)
        return;
    // Hands queued bytes to the system before the graceful close is tried.
    m_peer->flush();
    m_peer->disconnectFromHost();
    // m_peer is checked again because disconnectFromHost() may end the connection at once, and the
    // disconnected slot then clears m_peer.
    if (m_peer && m_peer->state() != QAbstractSocket::UnconnectedState)
        m_peer->abort();
    onPeerGone();
}

bool CallbackServerTransport::writeBytes(const QByteArray &bytes)
{
    // Handed to the system at once: the end-of-connection line is written by a Disconnect that
    // does not wait, and the command line may end right after it.
    if (!isOpen() || m_peer->write(bytes) != bytes.size())
        return false;
    m_peer->flush();
    return true;
}

QByteArray CallbackServerTransport::readAll()
{
    // Reads hand over and empty the transport's own buffer. onPeerBytes() has already drained the
    // socket into it.
    const QByteArray data = m_input;
    m_input.clear();
    return data;
}

void CallbackServerTransport::discardBuffers()
{
    m_input.clear();
    // Also drains the socket, so input not yet moved into m_input is lost as well.
    if (m_peer)
        m_peer->readAll();
}

}  // namespace delvo
