#pragma once
// The lines a simulated panel can be reached on. An endpoint only moves characters; what the
// panel answers is SimPanel's business, and a modem layer may sit between the two.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include "panelsim/sim_panel.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace delvo::sim {

class SimEndpoint : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True on TCP, where every frame travels as one line ending in CR LF.
    virtual bool lineMode() const = 0;
    // What a person needs to reach the panel ("/dev/pts/5", "listening on 127.0.0.1:4001").
    virtual QString description() const = 0;
    // True once the peer has read everything written (where the endpoint can tell).
    virtual bool drained() const { return true; }

public Q_SLOTS:
    virtual void write(const QByteArray &bytes) = 0;
    // Drops the line: the pseudo-terminal is closed, a TCP connection is closed.
    virtual void hangUp() = 0;

Q_SIGNALS:
    void received(const QByteArray &bytes);
    void opened();  // a new peer (a TCP connection); not emitted by the pseudo-terminal
    void closed();  // the line dropped
};

// Wires an endpoint straight to a panel: characters both ways, hang-up, and a fresh session
// on every new or dropped connection. A modem layer instead connects the endpoint's signals to
// itself and passes data-mode characters on to SimPanel::receive.
void Attach(SimEndpoint *endpoint, SimPanel *panel);

// A pseudo-terminal in raw mode; the program opens devicePath() as its serial port. The panel
// keeps its own descriptor of that device open, so the program may close and open it again.
class PtyEndpoint : public SimEndpoint {
    Q_OBJECT
public:
    static constexpr int kDeliveryMs = 20;
    using SimEndpoint::SimEndpoint;
    ~PtyEndpoint() override;
    bool open(QString *error);
    bool isOpen() const { return m_master >= 0; }
    QString devicePath() const { return m_path; }
    bool lineMode() const override { return false; }
    QString description() const override { return m_path; }
    bool drained() const override;

public Q_SLOTS:
    void write(const QByteArray &bytes) override;
    void hangUp() override;

private:
    void readMaster();
    void flush();
    void closeAll();

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QByteArray m_pending;
    mutable bool m_seenUnread = false;
    QElapsedTimer m_sinceWrite;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
};

// One TCP connection carrying line-framed text, shared by both TCP endpoints.
class TcpLineEndpoint : public SimEndpoint {
    Q_OBJECT
public:
    using SimEndpoint::SimEndpoint;
    bool lineMode() const override { return true; }
    bool isConnected() const;

public Q_SLOTS:
    void write(const QByteArray &bytes) override;
    void hangUp() override;

protected:
    void adopt(QTcpSocket *socket);
    QPointer<QTcpSocket> m_socket;
};

// A TCP/IP module with a fixed address: listens and serves one connection at a time (a second
// one is closed at once, as the module has one line).
class TcpListenEndpoint : public TcpLineEndpoint {
    Q_OBJECT
public:
    using TcpLineEndpoint::TcpLineEndpoint;
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const;
    QString description() const override;

private:
    void acceptPending();
    QTcpServer *m_server = nullptr;
};

// The call-back: connects out to the program's listening port and answers the request lines.
class TcpConnectEndpoint : public TcpLineEndpoint {
    Q_OBJECT
public:
    using TcpLineEndpoint::TcpLineEndpoint;
    void connectTo(const QString &host, quint16 port);
    QString description() const override;

Q_SIGNALS:
    void connectFailed(const QString &error);

private:
    QString m_host;
    quint16 m_port = 0;
};

// A panel on its own pseudo-terminal, wired up: what an end-to-end test of the serial path needs.
//   PtyPanel sim; QVERIFY(sim.open()); port.setPortName(sim.devicePath()); ...
struct PtyPanel {
    SimPanel panel;
    PtyEndpoint pty;

    bool open(QString *error = nullptr)
    {
        if (!pty.open(error))
            return false;
        Attach(&pty, &panel);
        return true;
    }
    QString devicePath() const { return pty.devicePath(); }
};

}  // namespace delvo::sim
