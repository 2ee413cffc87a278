#pragma once
// The three byte-moving transports of the link: the serial port (interface cable or modem), the
// TCP client (module with a fixed address) and the call-back server (module that connects back).

#include <QHostAddress>
#include <QPointer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "core/link/transport.h"

namespace delvo {

// 8 data bits, no parity, 1 stop bit, no flow control, 2048-byte receive buffer.
class SerialTransport : public Transport {
    Q_OBJECT
public:
    static constexpr qint64 kBufferBytes = 2048;

    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    // portName is a name from the port list or a device path.
    bool open(const QString &portName, qint32 baudRate, QString *error = nullptr);
    bool isOpen() const override;
    void close() override;
    bool writeBytes(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void discardBuffers() override;

    QSerialPort &port() { return m_port; }

private:
    QSerialPort m_port;
};

// Reads of the network transports are bounded: what a peer floods beyond this stays in the kernel.
constexpr qint64 kNetworkReadBufferBytes = 8192;

// Every limit and wait of the two TCP paths, in one place. The call-back server faces the internet:
// until a peer has passed the code exchange it is a stranger, and a stranger that sends a line
// longer than any frame, floods input, stays silent or drags the code exchange out is dropped
// while the server goes on listening. Tests shorten the times.
struct TcpLimits {
    int connectTimeoutMs = 15000;         // client: the connection to a fixed address
    int lookupTimeoutMs = 15000;          // client: the host name through the system resolver
    int webRequestTimeoutMs = 20000;      // one external-address service
    qint64 maxWebReplyBytes = 65536;      // an external-address service's reply
    int maxLineChars = 1024;              // server: one line (the longest frame is about 530)
    qint64 maxBufferedBytes = kNetworkReadBufferBytes;  // server: input not yet taken by the link
    int idleTimeoutMs = 30000;            // server: a stranger silent this long is dropped
    int codeExchangeLimitMs = 60000;      // server: a stranger must pass the code exchange within this
    int endPauseMs = 2000;                // server: after the end-of-connection line
    int closeServerMs = 1000;             // server: then it stops listening
};

class TcpClientTransport : public Transport {
    Q_OBJECT
public:
    explicit TcpClientTransport(QObject *parent = nullptr);
    ~TcpClientTransport() override;

    // Starts connecting; connected() or communicationError() follows.
    void connectToHost(const QString &host, quint16 port);
    bool isOpen() const override;
    void close() override;
    bool writeBytes(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void discardBuffers() override;

    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};

// Listens for a panel connecting back; serves one panel at a time (a second one is turned away
// while the first is connected). Open while a panel is connected. Until acceptPanel() a peer is
// held to the limits of TcpLimits (line length, buffered input, idleness, time to pass the code
// exchange); after it, to the line and buffer limits. A peer that breaks one is dropped
// (peerDropped, then disconnected) and the server listens on.
class CallbackServerTransport : public Transport {
    Q_OBJECT
public:
    explicit CallbackServerTransport(QObject *parent = nullptr);
    ~CallbackServerTransport() override;

    void setLimits(const TcpLimits &limits) { m_limits = limits; }
    // The connected peer passed the code exchange: it is the panel.
    void acceptPanel();
    bool panelAccepted() const { return m_accepted; }
    // Peers lost before they were accepted: dropped by a limit or gone by themselves.
    int strangersLost() const { return m_strangersLost; }
    int peersRefused() const { return m_refused; }

    // Drops the connected peer before it was accepted (it did not pass the code exchange); the
    // server listens on.
    void dropPeer(const QString &reason);

    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    void stopListening();
    bool isListening() const { return m_server.isListening(); }
    quint16 serverPort() const { return m_server.serverPort(); }

    bool isOpen() const override;
    void close() override;  // drops the connected panel; keeps listening
    bool writeBytes(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void discardBuffers() override;

Q_SIGNALS:
    void peerDropped(const QString &reason);

private:
    void onNewConnection();
    void onPeerGone();
    void onPeerBytes();
    void drop(const QString &reason);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    TcpLimits m_limits;
    QByteArray m_input;        // taken from the peer, not yet read by the link
    int m_lineChars = 0;       // characters since the last line end
    bool m_accepted = false;
    int m_strangersLost = 0;
    int m_refused = 0;
    QTimer m_idleTimer;
    QTimer m_exchangeTimer;
};

}  // namespace delvo
