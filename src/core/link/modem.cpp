/*
 * Builds the serial port list offered to the user, opens and configures the port, and drives a
 * modem through AT commands. BuildComPortList gathers device names and descriptions,
 * ComPortEntries merges them into sorted entries, and PortNameOfEntry turns an entry back into a
 * device name. SerialModem owns the serial transport and reports an unexpected loss through
 * portDropped, while m_closing keeps deliberate closes from being reported. InitModem opens the
 * port with the stored line settings, hands the transport to the PanelLink, and sends the commands
 * from InitModemCommands one at a time through SendATCommand.
 */
#include "core/link/modem.h"

#include <QSerialPortInfo>

#include <unistd.h>

#include "core/link/exchange.h"
#include "core/base/front.h"

namespace delvo {

// ---- port list ----

QStringList ComPortEntries(const QStringList &presentPorts, const QStringList &descriptions)
{
    // Pairs each present port with every description that carries its "(name)" tag. A port with
    // two descriptions yields two entries, and a port with none yields nothing here.
    QStringList described;
    for (const QString &port : presentPorts) {
        const QString tag = QLatin1Char('(') + port + QLatin1Char(')');
        for (const QString &d : descriptions) {
            const qsizetype at = d.indexOf(tag);
            if (at < 0)
                continue;
            // "USB Serial Port (COM5)" -> "COM5  (USB Serial Port)": the port tag and the blank
            // before it leave the description.
            QString rest = d;
            // Only the one blank just before the tag is removed. With no blank there, only the tag
            // goes.
            const qsizetype from = (at > 0 && d[at - 1] == QLatin1Char(' ')) ? at - 1 : at;
            rest.remove(from, at + tag.size() - from);
            described.append(port + QStringLiteral("  (") + rest + QLatin1Char(')'));
        }
    }
    // Bare names are added next. If there are more described entries than present ports, the names
    // from described entries that are not present are added; otherwise each present port without a
    // described entry is added. For COM1 and COM5 with only COM5 described, the result is "COM1"
    // and "COM5  (USB Serial Port)".
    QStringList entries = described;
    QStringList describedNames;
    for (const QString &e : std::as_const(described))
        describedNames.append(PortNameOfEntry(e));
    if (presentPorts.size() < described.size()) {
        for (const QString &name : std::as_const(describedNames)) {
            if (!presentPorts.contains(name))
                entries.append(name);
        }
    } else {
        for (const QString &port : presentPorts) {
            if (!describedNames.contains(port))
                entries.append(port);
        }
    }
    // Sorting comes before removeDuplicates, so an entry produced by both passes remains only
    // once.
    entries.sort();
    entries.removeDuplicates();
    return entries;
}

QStringList BuildComPortList(const QList<ComPortInfo> &ports)
{
    QStringList present;
    QStringList descriptions;
    for (const ComPortInfo &p : ports) {
        // Devices without a name are skipped, so they appear neither as entries nor as
        // descriptions.
        if (p.portName.isEmpty())
            continue;
        present.append(p.portName);
        // Descriptions are rebuilt in the "text (port)" form that ComPortEntries looks for. A
        // blank description gives no described entry, so that port is listed bare.
        const QString description = p.description.trimmed();
        if (!description.isEmpty())
            descriptions.append(description + QStringLiteral(" (") + p.portName + QLatin1Char(')'));
    }
    descriptions.sort();
    descriptions.removeDuplicates();
    return ComPortEntries(present, descriptions);
}

QStringList BuildComPortList()
{
    QList<ComPortInfo> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.description()});
    return BuildComPortList(ports);
}

QString PortNameOfEntry(const QString &entry)
{
    // Trims first, so leading blanks do not produce an empty name. "COM5  (USB Serial Port)" gives
    // "COM5", and "/dev/ttyUSB0", which has no blank, is returned whole.
    const QString text = entry.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

// ---- lists ----

const QStringList &BaudRateTexts()
{
    // Built once on the first call. The positions in this list are the indexes stored in
    // LinkSettings::baudrate.
    static const QStringList texts = {
        QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),  QStringLiteral("2400"),
        QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"),
        QStringLiteral("28800"), QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
        QStringLiteral("115200")};
    return texts;
}

qint32 BaudRateAt(int index)
{
    const QStringList &texts = BaudRateTexts();
    // Indexes outside the list fall back to kDefaultBaudIndex. BaudRateAt(5) is 9600, while
    // BaudRateAt(-1) and BaudRateAt(13) are both 1200.
    return (index >= 0 && index < texts.size() ? texts[index] : texts[kDefaultBaudIndex]).toInt();
}

const QStringList &SpeakerVolumeTexts()
{
    static const QStringList texts = {QStringLiteral("ΧΑΜΗΛΗ"), QStringLiteral("ΜΕΤΡΙΑ"), QStringLiteral("ΥΨΗΛΗ")};
    return texts;
}

// ---- initialisation commands ----

QList<ModemCommand> InitModemCommands(const LinkSettings &settings, const ModemTemplate *custom)
{
    QList<ModemCommand> commands;
    commands.append({QStringLiteral("ATE0"), true});
    commands.append({QStringLiteral("AT"), true});
    // Template strings are stored without the "AT" prefix, so it is added here after trimming.
    commands.append({custom ? QStringLiteral("AT") + custom->initString.trimmed() : QStringLiteral("ATE0V1X0&K3")});
    // Only with travox set is the V21 command added, which makes seven commands instead of six.
    if (settings.travox)
        commands.append({QStringLiteral("AT+MS=V21")});
    // Volume is clamped before use: 1 gives ATL2, -1 (no button chosen) gives ATL1, and 5 gives
    // ATL3.
    const int volume = qBound(0, settings.speakerVolume, 2);
    commands.append({QStringLiteral("ATL%1").arg(volume + 1)});
    // Any other mode, including -1 for no choice, mutes the speaker with ATM0.
    const char *speaker = settings.speakerMode == SpeakerAlwaysOn         ? "ATM2"
                          : settings.speakerMode == SpeakerUntilConnection ? "ATM1"
                                                                          : "ATM0";
    commands.append({QString::fromLatin1(speaker)});
    commands.append({custom ? QStringLiteral("AT") + custom->sRegisters.trimmed() : QStringLiteral("ATS7=250S10=255")});
    return commands;
}

QString DefaultInitializationText()
{
    // This text is only for display in the dialog; InitModemCommands does not read it.
    return QStringLiteral("E0&D2V1X0&K3 S7=250 S10=255");
}

// ---- the port and the modem ----

SerialModem::SerialModem(PanelLink &link, QObject *parent) : QObject(parent), m_link(link)
{
    // A USB adapter pulled out shows up as a resource error or, with some drivers, as a read error
    // with a misleading text; either way the device is gone.
    connect(&m_transport.port(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_transport.isOpen())
            m_transport.close();
    });
    connect(&m_transport, &Transport::disconnected, this, [this] {
        // Deliberate closes set m_closing, so portDropped is emitted only for a port lost while it
        // was still expected to be open.
        if (!m_closing)
            Q_EMIT portDropped();
    });
}

SerialModem::~SerialModem()
{
    m_closing = true;
    m_transport.close();
}

QString SerialModem::portErrorCaption()
{
    return QStringLiteral("Σφάλμα θύρας");
}

QString SerialModem::portErrorText()
{
    return QStringLiteral("Η θύρα επικοινωνίας δεν είναι διαθέσιμη.");
}

QString SerialModem::failureDetail(const QString &name)
{
    const QSerialPort::SerialPortError error = m_transport.port().error();
    // The system location gives the full device path when Qt knows the port. A path it cannot
    // resolve is shown as typed.
    const QString device = QSerialPortInfo(name).systemLocation().isEmpty() ? name
                                                                            : QSerialPortInfo(name).systemLocation();
    if (error == QSerialPort::DeviceNotFoundError)
        return QStringLiteral("Η συσκευή %1 δεν βρέθηκε.").arg(device);
    if (error == QSerialPort::PermissionError) {
        // Qt reports both a device the user may not open and one held by another program as a
        // permission error; the device file's access rights tell the two apart.
        const QByteArray path = device.toLocal8Bit();
        if (::access(path.constData(), R_OK | W_OK) != 0) {
            const QString user = QString::fromLocal8Bit(qgetenv("USER"));
            return QStringLiteral("Ο χρήστης δεν έχει δικαίωμα πρόσβασης στη συσκευή %1. Προσθέστε τον στην ομάδα "
                                  "dialout (sudo usermod -aG dialout %2) και συνδεθείτε ξανά στο σύστημα.")
                .arg(device, user.isEmpty() ? QStringLiteral("<χρήστης>") : user);
        }
        return QStringLiteral("Η συσκευή %1 χρησιμοποιείται από άλλο πρόγραμμα.").arg(device);
    }
    // Other errors give an empty detail, and OpenComPort then shows only the generic text.
    return QString();
}

bool SerialModem::OpenComPort(const QString &name)
{
    // An open port is reused as it is, even if name differs from the port it was opened on.
    if (m_transport.isOpen())
        return true;
    QString error;
    // An empty name fails without an open attempt and without a detail. Otherwise the baud rate
    // comes from settings.baudrate.
    if (name.isEmpty() || !m_transport.open(name, BaudRateAt(settings.baudrate), &error)) {
        const QString detail = name.isEmpty() ? QString() : failureDetail(name);
        m_link.trace().mark(QStringLiteral("port %1 not opened: %2").arg(name, error));
        Front::instance().showMessage(portErrorCaption(),
                                      detail.isEmpty() ? portErrorText() : portErrorText() + QLatin1Char('\n') + detail,
                                      MessageIcon::Error, true);
        return false;
    }
    // A pseudo-terminal has no modem lines: raising RTS may fail there and does not fail the open.
    QSerialPort &port = m_transport.port();
    port.setRequestToSend(true);
    if (m_hardwareFlow)
        port.setFlowControl(QSerialPort::HardwareControl);
    // Clears any error that the RTS or flow-control calls may have left, so it is not taken for a
    // later failure.
    port.clearError();
    return true;
}

void SerialModem::CloseComPort()
{
    // The flag is raised only around the close and lowered afterwards, so a later unexpected loss
    // is still reported.
    m_closing = true;
    m_transport.close();
    m_closing = false;
}

void SerialModem::setLineSettings(int baudIndex, bool hardwareFlow)
{
    settings.baudrate = baudIndex;
    m_hardwareFlow = hardwareFlow;
    // On a closed port the values are only stored, and OpenComPort applies them at the next open.
    if (!m_transport.isOpen())
        return;
    QSerialPort &port = m_transport.port();
    port.setBaudRate(BaudRateAt(baudIndex));
    port.setFlowControl(hardwareFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    port.clearError();
}

void SerialModem::setBaudIndex(int index)
{
    setLineSettings(index, m_hardwareFlow);
}

int SerialModem::SendATCommand(const QString &command, int timeoutMs)
{
    m_link.PauseMs(m_link.timing().atPauseMs);
    m_link.writeText(command + QStringLiteral("\r\n"));
    return m_link.WaitForReply(timeoutMs);
}

bool SerialModem::InitModem()
{
    // The dialog handlers run even when the port fails to open.
    if (dialogActivate)
        dialogActivate();
    bool good = false;
    setLineSettings(settings.baudrate, true);
    if (OpenComPort(PortNameOfEntry(portText))) {
        m_link.setTransport(&m_transport, LinkPath::Serial);
        // Drops stale bytes so that an earlier reply is not read as the answer to the first
        // command.
        m_transport.discardBuffers();
        m_link.ReceiveMode = CommandMode;
        std::optional<ModemTemplate> custom;
        // A template source that returns no template falls back to the default commands.
        if (options.initialization == 1 && currentTemplate)
            custom = currentTemplate();
        const QList<ModemCommand> commands = InitModemCommands(settings, custom ? &*custom : nullptr);
        good = true;
        for (qsizetype i = 0; i < commands.size() && good; ++i) {
            const ModemCommand &c = commands[i];
            const int r = SendATCommand(c.text, c.shortTimeout ? m_link.timing().atShortTimeoutMs
                                                                : m_link.timing().atTimeoutMs);
            const bool ok = r == WaitComplete || m_link.LastReplyText.trimmed() == QLatin1String("OK");
            // The first command counts only on WaitComplete; later ones also pass on a trimmed
            // "OK" reply. The loop stops at the first failure, so if the third command fails, the
            // rest are never sent and the result is false.
            good = i == 0 ? r == WaitComplete : ok;
        }
    }
    if (dialogDeactivate)
        dialogDeactivate();
    return good;
}

void SerialModem::answerRing()
{
    ++RingCount;
    Front::instance().showStatusText(QStringLiteral("Εισερχόμενη κλήση..."));
    // With callBackAnswerDials at 3, the first two rings only show the status text, and the third
    // sends ATA and resets the count. A setting of 1 or less answers on the first ring.
    if (RingCount >= options.callBackAnswerDials) {
        // Ends with a bare CR and is not waited for, unlike SendATCommand; the reply is handled in
        // dialling mode.
        m_link.writeText(QStringLiteral("ATA\r"));
        m_link.ReceiveMode = DiallingMode;
        RingCount = 0;
    }
}

}  // namespace delvo
