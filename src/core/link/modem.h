#pragma once
// Everything between the program and a serial port: the list of ports offered to the user, opening
// and closing the port, the modem's command language (initialisation, speaker, dialling, answering
// the panel's call-back) and the choices of the communication page and the modem settings dialog.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/link/transports.h"

namespace delvo {

class PanelLink;

// ---- port list ----

// One serial device as the system reports it: its name (ttyUSB0, COM5) and a description (may be
// empty).
struct ComPortInfo {
    QString portName;
    QString description;
};

// The port list from the present ports and the device descriptions, each description naming its
// port in parentheses ("USB Serial Port (COM5)"): described ports become "COM5  (USB Serial Port)",
// the others their bare name; sorted, without duplicates.
QStringList ComPortEntries(const QStringList &presentPorts, const QStringList &descriptions);
// The same from a list of devices.
QStringList BuildComPortList(const QList<ComPortInfo> &ports);
// The same from the serial devices present on this machine.
QStringList BuildComPortList();
// The port a list entry (or a typed device path) names: its text up to the first blank.
QString PortNameOfEntry(const QString &entry);

// ---- lists of the communication page ----

const QStringList &BaudRateTexts();            // "300" … "115200"
constexpr int kDefaultBaudIndex = 2;           // 1200
constexpr int kInterfaceBaudIndex = 5;         // 9600, fixed for the interface cable
const QStringList &SpeakerVolumeTexts();       // ΧΑΜΗΛΗ, ΜΕΤΡΙΑ, ΥΨΗΛΗ
qint32 BaudRateAt(int index);                  // 1200 for an index outside the list

// ---- choices ----

enum ConnectionKind { ModemConnection = 0, DirectConnection = 1, TcpConnection = 2 };
enum SpeakerMode { SpeakerMuted = 0, SpeakerUntilConnection = 1, SpeakerAlwaysOn = 2 };

// The communication page's choices, kept in the "Modem Settings" section of the settings file.
// A radio group is the index of its chosen button, -1 when none is chosen.
struct LinkSettings {
    bool autoUpdatePanelPhone = false;
    bool travox = false;
    int comPort = 0;  // position in the port list
    int baudrate = kDefaultBaudIndex;
    int speakerVolume = 1;
    int speakerMode = SpeakerUntilConnection;
    int connectionKind = ModemConnection;
    int tcpKind = 0;     // 0 fixed address (NEXOR), 1 changing address (NEXOR-G)
    int smsTrigger = 1;  // 0 SMS by modem, 1 SMS by phone, 2 missed call
    QString panelPhone;
    int addressKind = 0;  // 0 host name, 1 IP address
    QString panelAddress;
    QString panelIP[4];  // most significant first
    QString panelPort;
    bool autoUpdatePanelIP = false;
    QString dynamicIPPhone;
    QString dynamicIPPort;
    bool remind = false;
    // A device path the person typed into the port list ("/dev/ttyUSB0"), kept apart from the list
    // position; empty when a list entry is chosen.
    QString typedPort;
};

// The modem settings dialog's values.
struct ModemOptions {
    int firstCallWaitTime = 1;
    int secondCallWaitTime = 1;
    int callBackAnswerDials = 3;
    int hangUpTimeout = 3;
    int initialization = 0;  // 0 default, 1 custom (the current template), -1 none chosen
    int dialMode = 0;        // 0 tone, 1 pulse (stored and shown; dialling is always tone)
    int currentRecord = 1;   // record number (1-based) of the current template
};

// A modem template of table Modem: commands and register assignments without the "AT" prefix.
struct ModemTemplate {
    QString name;
    QString initString;
    QString sRegisters;
};

// One command of the modem initialisation.
struct ModemCommand {
    QString text;
    bool shortTimeout = false;  // the first two commands wait less
};

// The initialisation commands for these choices. `custom` is the current template when custom
// initialisation is chosen (nullptr: the default commands).
QList<ModemCommand> InitModemCommands(const LinkSettings &settings, const ModemTemplate *custom);

// The default initialisation as shown in the modem settings dialog.
QString DefaultInitializationText();

// ---- the port and the modem ----

class SerialModem : public QObject {
    Q_OBJECT
public:
    explicit SerialModem(PanelLink &link, QObject *parent = nullptr);
    ~SerialModem() override;

    SerialTransport &transport() { return m_transport; }
    bool isOpen() const { return m_transport.isOpen(); }

    // The page's port list text: an entry of the list or a device path typed by the user.
    QString portText;
    LinkSettings settings;
    ModemOptions options;
    int RingCount = 0;

    // The template used for custom initialisation (the current Modem record); none until the
    // modems database is reachable.
    std::function<std::optional<ModemTemplate>()> currentTemplate;
    // The modem settings dialog's activate and deactivate handlers, which InitModem runs.
    std::function<void()> dialogActivate;
    std::function<void()> dialogDeactivate;

    // Opens the port if it is not open (an open one is left as it is), raises RTS. On failure the
    // user is told why and the result is false.
    bool OpenComPort(const QString &name);
    void CloseComPort();
    // Line settings for the next open, applied at once to an open port: the baud list position and
    // RTS/CTS flow control (modem) or none (interface cable).
    void setLineSettings(int baudIndex, bool hardwareFlow);
    // The baud list's choice: stored and applied to an open port at once.
    void setBaudIndex(int index);

    // Writes the command with CR LF after the modem pause and waits for the answer; the
    // WaitForReply result.
    int SendATCommand(const QString &command, int timeoutMs);
    // Opens the port and prepares the modem: the seven steps.
    bool InitModem();
    // Receive mode 3: "RING" arrived. Answers once the rings reach the dialog's count.
    void answerRing();

    // The caption and text of the port failure box.
    static QString portErrorCaption();
    static QString portErrorText();

Q_SIGNALS:
    // The port went away while open (an adapter pulled out): the link has dropped.
    void portDropped();

private:
    QString failureDetail(const QString &name);

    PanelLink &m_link;
    SerialTransport m_transport;
    bool m_hardwareFlow = false;
    bool m_closing = false;
};

}  // namespace delvo
