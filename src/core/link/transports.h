#pragma once
// The three byte-moving transports of the link: the serial port (interface cable or modem), the
// TCP client (module with a fixed address) and the call-back server (module that connects back).

#include <QHostAddress>
#include <QPointer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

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
// while the first is connected). Open while a panel is connected.
class CallbackServerTransport : public Transport {
    Q_OBJECT
public:
    explicit CallbackServerTransport(QObject *parent = nullptr);
    ~CallbackServerTransport() override;

    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    void stopListening();
    bool isListening() const { return m_server.isListening(); }
    quint16 serverPort() const { return m_server.serverPort(); }

    bool isOpen() const override;
    void close() override;  // drops the connected panel; keeps listening
    bool writeBytes(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void discardBuffers() override;

private:
    void onNewConnection();
    void onPeerGone();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
};

}  // namespace delvo
