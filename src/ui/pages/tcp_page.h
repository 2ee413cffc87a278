#pragma once
// TfrmTCPIP ("TCP/IP"): the programming of the panel's Nexor TCP/IP-GPRS module on the current
// customer's row of table Tcp: per central station a main and an alternative address with port and
// encryption, the station's key and periodic test, and the GPRS access of the module's SIM card;
// Get and Send of the tcp-module area. Its navigation item is hidden for a Lumen panel.

#include "ui/widgets/area_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace delvo {

class RowBinding;

class TfrmTCPIP : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmTCPIP(TFMain &main);

    struct Address {
        QGroupBox *group = nullptr;  // "Κύρια IP" / "Εναλλακτική IP"
        QLineEdit *edtIP = nullptr;
        QLineEdit *edtPort = nullptr;
        QCheckBox *chkEncryption = nullptr;
    };
    struct Station {
        QGroupBox *group = nullptr;  // "Παράμετροι 1ου σταθμού" / "Παράμετροι 2ου σταθμού"
        Address address[2];
        QLineEdit *edtKey = nullptr;
        QLabel *lblTestMinutes = nullptr;
        QSpinBox *spnTestMinutes = nullptr;
        QLabel *lblTestHours = nullptr;
        QSpinBox *spnTestHours = nullptr;
    };
    Station station[2];
    QGroupBox *grbGPRS = nullptr;
    QLineEdit *edtAPN = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLabel *lblTransportKey = nullptr;  // whether the transport key is set (its check value)
    QPushButton *btnTransportKey = nullptr;
    QPushButton *btnGetTCP = nullptr;
    QPushButton *btnSendTCP = nullptr;

    void btnGetTCPClick() { runGet(); }
    void btnSendTCPClick() { runSend(); }

    // The key box was left: anything but 32 digits puts back the key it held on entry, with a message.
    void keyBoxExit(int stationIndex);

    void enterSheet() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void sendRows(TableSet &tables) override;

private:
    void showKeys();
    void showTransportKeyState();
    void writeKey(int stationIndex, const QString &key);
    void testIntervalChanged(int stationIndex, bool minutes, int value);

    RowBinding *m_binder = nullptr;
    QString m_rememberedKey;
    bool m_inKeyExit = false;
};

}  // namespace delvo
