#pragma once
// TfrmModem ("Ρυθμίσεις επικοινωνίας"): the way to reach the panel (modem, interface cable,
// TCP/IP), the serial port and modem choices, the TCP/IP boxes, the link statistics, and the
// Connect and Disconnect buttons of the connection manager. Its choices live in the "Modem
// Settings" section of the settings file.

#include "ui/widgets/page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace delvo {

class ConnectionManager;
class SerialModem;
class TFModemSettings;

class TfrmModem : public Page {
    Q_OBJECT
public:
    // "Σύνδεση" follows the connect rule of EnablePanelCommands, not the panel commands'.
    void applyPanelCommands(const QString &senderName, bool enable, bool connectEnable) override;

    explicit TfrmModem(TFMain &main);
    ~TfrmModem() override;

    ConnectionManager &manager() const { return m_manager; }
    TFModemSettings *modemSettings() const { return m_modemSettings; }

    // Connection kind.
    QRadioButton *rdbModemConnection = nullptr;
    QRadioButton *rdbDirectConnection = nullptr;
    QRadioButton *rdbGPRSConnection = nullptr;
    // Serial port and modem.
    QGroupBox *grbSerial = nullptr;
    QComboBox *cmbComPort = nullptr;
    QPushButton *btnRefresh = nullptr;
    QComboBox *cmbBaudRate = nullptr;
    QCheckBox *chkTRAVOX = nullptr;
    QLineEdit *edtModemPanelPhone = nullptr;
    QCheckBox *chkUpdatePhone = nullptr;
    QRadioButton *rdbSpeakerMuted = nullptr;
    QRadioButton *rdbSpeakerUntilConnection = nullptr;
    QRadioButton *rdbSpeakerAlwaysOn = nullptr;
    QComboBox *cmbSpeakerVolume = nullptr;
    // TCP/IP.
    QGroupBox *grbTCP = nullptr;
    QRadioButton *rdbConnectStaticIP = nullptr;
    QRadioButton *rdbConnectDynamicIP = nullptr;
    QRadioButton *rdbStaticAddress = nullptr;
    QRadioButton *rdbStaticIP = nullptr;
    QLineEdit *edtPanelAddress = nullptr;
    QLineEdit *edtPanelIP[4] = {};  // edtPanelIP3 .. edtPanelIP0, most significant first
    QLineEdit *edtPanelPort = nullptr;
    QCheckBox *chkUpdateIP = nullptr;
    QLineEdit *edtDynamicIPPhone = nullptr;
    QLineEdit *edtDynamicIPPort = nullptr;
    QRadioButton *rdbSMSByModem = nullptr;
    QRadioButton *rdbSMSByPhone = nullptr;
    QRadioButton *rdbMissedCall = nullptr;
    // Statistics.
    QLineEdit *edtPacketTotals = nullptr;
    QLineEdit *edtErrorTotals = nullptr;
    // Bottom bar.
    QPushButton *btnModemAddons = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnDisconnect = nullptr;

    void btnConnectClick();
    void btnDisconnectClick();
    void btnRefreshClick();
    void btnModemAddonsClick();

    // The settings file's "Modem Settings" keys into the page, and the page back into them.
    void LoadLinkSettings();
    void SaveLinkSettings();

    // The enabling rules of the chosen connection kind.
    void applyEnabling();
    // The phone and address boxes from the customer's card, where their boxes are ticked.
    void updateFromCustomer();
    // The chosen way lacks what it needs (a phone, an address, a port).
    bool connectDataMissing() const;

    void enterSheet() override;
    void formClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSerialGroup(QWidget *parent);
    void buildTcpGroup(QWidget *parent);
    void showSettings();
    void readBoxes();
    void chooseKind(int kind);
    void portChosen();
    void fillPortList();
    void showCounters();

    ConnectionManager &m_manager;
    SerialModem &m_modem;
    TFModemSettings *m_modemSettings = nullptr;
    bool m_loading = false;
};

}  // namespace delvo
