#pragma once
// The connection manager: opens and closes the link to one panel by the way the user chose
// (interface cable, dial-up modem with optional call-back, TCP/IP), runs the code exchange that
// completes every connection, identifies the panel's model and firmware, and owns the ON LINE /
// OFF LINE state and the disconnect sequence.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

#include "core/link/modem.h"

namespace delvo {

class PanelLink;

enum PanelModelValue { Kestra16Model = 0, Kestra32Model = 1, LumenModel = 2 };

// The three code boxes of the access page, as shown.
struct AccessCodes {
    QString panelCode;
    QString accessCode;
    QString callBackCode;  // empty: none
    int customerId = -1;   // the customer whose codes these are (-1: not known)
};

// What the code exchange learnt from an access-granted reply.
struct PanelIdentity {
    std::optional<int> model;  // none: a model byte the program does not know
    QString modelText;         // "Πίνακας Kestra32 - Tamrin version", empty for an unknown model byte
    quint8 firmwareVersion = 0;
    QString firmwareVersionText;  // "7.0"
    QString panelVersion;         // "7.0 - 15/03/21", as stored in PANEL_VERSION
    QString statusTitle;          // the live-status page's title
};

// Reads an access-granted reply (trailer included); none when it is too short to hold the
// firmware version.
std::optional<PanelIdentity> IdentifyPanel(const QByteArray &reply);

// The code exchange request before its trailer (0x50, or 0x51 with the call-back bypass code);
// none when a code is not a hexadecimal number of one to four digits.
std::optional<QByteArray> CodeExchangeRequest(const QString &accessCode, const QString &callBackCode, bool useCallBack);

class ConnectionManager : public QObject {
    Q_OBJECT
public:
    explicit ConnectionManager(PanelLink &link, QObject *parent = nullptr);
    ~ConnectionManager() override;

    PanelLink &link() { return m_link; }
    SerialModem &modem() { return m_modem; }

    // ---- connection facts ----
    int PanelModel = Kestra32Model;
    quint8 FirmwareVersion = 0;
    QString FirmwareVersionText;
    // The panel's option byte (memory 0x07CB) as last read: by the parameters page's Get or by the
    // first status refresh of a connection. 0 until read; not stored in the database.
    quint8 StoredOptionByte = 0;
    void setStoredOptionByte(quint8 byte) { StoredOptionByte = byte; }
    // The last code exchange was refused for the codes themselves (a wrong access or panel code, a
    // code that is not four hexadecimal digits): trying again with the same codes cannot help.
    bool AccessRefused = false;
    bool isOnLine() const { return m_onLine; }  // the ON LINE indicator
    bool busy() const { return m_busy; }        // a connect sequence runs (hourglass)

    // ---- what the manager asks of other parts; unset hooks take the neutral answer ----
    std::function<AccessCodes()> accessCodes;        // the access page's three code boxes
    std::function<bool()> hasCustomer;               // Customers holds a record (unset: yes)
    // The customer's panel may be reached now (unset: yes): false, after telling the person, while
    // someone else talks to it (a jobs run). Asked at the start of every connect.
    std::function<bool()> claimPanel;
    std::function<QString()> customerPanelPhone;     // PANELPHONE of the current customer
    std::function<void(const QString &)> writePanelVersion;  // PANEL_VERSION of the current customer
    std::function<bool()> pageVisible;               // the communication page is open to this user (unset: yes)
    QPointer<QObject> phoneBox;                      // highlighted when the phone is missing
    // The TCP/IP group's boxes, highlighted when their input is missing.
    QPointer<QObject> panelAddressBox;
    QPointer<QObject> panelIPBox;    // the first of the four
    QPointer<QObject> panelPortBox;
    QPointer<QObject> dynamicPhoneBox;
    QPointer<QObject> dynamicPortBox;
    // The external-address services, in order (unset: the defaults). A fixed external address
    // (externalAddress not empty) is used as it is, without asking any service.
    std::function<QStringList()> externalAddressServices;
    QString externalAddress;

    // ---- TCP/IP ----
    TcpClientTransport &tcpClient() { return m_tcpClient; }
    CallbackServerTransport &callbackServer() { return m_server; }
    const TcpLimits &tcpLimits() const { return m_tcpLimits; }
    void setTcpLimits(const TcpLimits &limits);
    QString CallbackSmsText;  // "IP:" + external address + ":" + port, as the SMS says it

    // ---- commands ----
    void btnConnectClick();
    void btnDisconnectClick();
    bool ConnectDirect();
    bool ConnectByModem();
    bool ConnectByTcp();
    // The transport of a TCP/IP connection: to a module with a fixed address, or a module with a
    // changing address connecting back. True when it is up (the code exchange follows).
    bool ConnectStaticIP();
    bool ConnectDynamicIP();
    // The system resolver's first IPv4 address of name, dotted; none when there is none.
    std::optional<QString> ResolveHostName(const QString &name);
    // The waiting dialog's "Ακύρωση": the call-back wait ends and the server stops listening.
    void cancelCallbackWait();
    bool ExchangeCodes();
    void DisconnectPanel();
    void SetLinkStatus(bool onLine, const QString &message);
    // The phone box from the customer's card, when its box is ticked.
    void updatePanelPhone();

    // Texts other parts show.
    static QString connectedText();
    static QString disconnectedText();
    // A call-back answer (0x53) on a cable or TCP/IP, where no call can come back.
    static QString callBackRefusedCaption();
    static QString callBackRefusedText();

Q_SIGNALS:
    // The call-back server listens (port) and waits for the panel; a stranger was dropped.
    void callbackListening(quint16 port);
    void callbackPeerDropped(const QString &reason);
    // The per-model adaptations of the pages (zones tabs, status groups, TCP/IP item, PGM filter,
    // wireless device count) follow this.
    void panelModelChanged(int model);
    void statusTitleChanged(const QString &title);
    void linkStatusChanged(bool onLine, const QString &message);
    void busyChanged(bool busy);
    void panelPhoneChanged(const QString &phone);
    // The live-status page: its Get after a connection, and its polling flags cleared at disconnect.
    void liveStatusGetRequested();
    void livePollingStopRequested();

private:
    // The guard, the no-customer check and the end steps around the steps of a serial connect.
    bool runSerialConnect(const std::function<void()> &steps);
    void dialAndExchange();
    void endConnect();
    bool customerPresent();
    void onPortDropped();
    void plainWaitMs(int ms);
    void setBusy(bool busy);
    // The steps of ConnectByTcp once the transport is up: the code exchange and ON LINE.
    void setupTcp();
    bool tcpExchange();
    bool dynamicExchange();
    void goOnLineOverTcp();
    // droppedBecause: why a peer was just dropped, for the status line (none at the first wait).
    bool waitForCallbackPeer(const QString &droppedBecause = QString());
    // reason for the trace, told for the person waiting (why the server listens on).
    bool refuseStranger(const QString &reason, const QString &told);
    void disconnectTcp();
    void stopCallbackServer();

    PanelLink &m_link;
    SerialModem m_modem;
    TcpClientTransport m_tcpClient;
    CallbackServerTransport m_server;
    TcpLimits m_tcpLimits;
    QTimer *m_closeServerTimer = nullptr;
    bool m_callbackListening = false;  // ConnectDynamicIP until the panel passed the code exchange
    bool m_callbackCancelled = false;
    QString m_strangerRefusal;         // why the last code exchange with a stranger failed
    QString m_strangerTold;            // the same in words for the status line
    bool m_userDisconnect = false;     // the disconnect sequence runs for the Disconnect command
    bool m_onLine = false;
    bool m_busy = false;
};

}  // namespace delvo
