#pragma once
// "Πληροφορίες συστήματος": what the panel said of itself at the connection: the panel's type and
// firmware, its keypads, and the Nexor module's type, firmware and addresses.

#include "core/monitoring/system_info.h"
#include "ui/widgets/page.h"

class QLabel;
class QTreeWidget;

namespace delvo {

class TfrmSystemInfo : public Page {
    Q_OBJECT
public:
    explicit TfrmSystemInfo(TFMain &main);

    // The keypads with firmware, the panel type (kept when the panel sent an unknown type) and the
    // panel's firmware text.
    void showSystemInformation(const SystemInformation &info, const QString &panelFirmware);
    void showModuleData(const ModuleData &data);
    // The connected panel gives none: the page says so instead of showing empty boxes.
    void showNoSystemInformation();

    // KeypadInfo of the main window: keypads 1..8 as last read.
    const QList<KeypadInfo> &keypadInfo() const { return m_keypads; }

    QLabel *lblNoInformation = nullptr;  // why the page shows nothing, while it does
    QLabel *lblPanelType = nullptr;
    QLabel *lblPanelFirmware = nullptr;
    QTreeWidget *lstKeypads = nullptr;
    QLabel *lblNexorType = nullptr;
    QLabel *lblNexorFirmware = nullptr;
    QLabel *lblNexorIP = nullptr;
    QLabel *lblNexorMask = nullptr;
    QLabel *lblNexorGateway = nullptr;

    static QString notReadYetText();
    static QString notOfferedText();

private:
    QList<KeypadInfo> m_keypads;
};

}  // namespace delvo
