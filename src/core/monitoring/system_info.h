#pragma once
// What the panel says of itself once per connection: its keypads and type (request 0x6A), the
// Nexor module's data (memory 0x6000, 64 bytes) and the option byte (memory 0x07CB).
//
// System-information reply (payload): bytes 1+2(k-1), 2+2(k-1) firmware major and minor of
// keypad k (k = 1..8); byte 16+k its model byte; byte 24+k its family byte; byte 33 the panel type
// (4 TAMRIN, 5 KESTRA32, 6 LUMEN).
// Module data: bytes 0..3 IP address; 49 module type (1 Nexor IP/C, 2 Nexor G, 3 Nexor IP/G);
// 50, 51 firmware major and minor; 52..55 subnet mask; 56..59 gateway.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace delvo {

constexpr quint8 kSystemInformationCommand = 0x6A;
constexpr int kSystemInformationBytes = 34;
constexpr int kKeypadCount = 8;
constexpr int kOptionByteAddress = 0x07CB;
constexpr int kModuleDataAddress = 0x6000;
constexpr int kModuleDataBytes = 64;

// The keypad text a keypad with no firmware has; such keypads are not listed.
QString AbsentKeypadFirmware();

struct KeypadInfo {
    QString firmwareText;  // "1.05": major in hex without leading zeros, minor as two hex digits
    QString modelText;     // empty for an unknown family or model
};

struct SystemInformation {
    QList<KeypadInfo> keypads;  // 8
    QString panelType;          // empty: a type byte the program does not know (label unchanged)
};

QString KeypadModelText(quint8 family, quint8 model);
// None when the reply is too short to hold byte 33.
std::optional<SystemInformation> DecodeSystemInformation(const QByteArray &payload);

struct ModuleData {
    QString typeText;      // empty for an unknown type
    QString firmwareText;  // empty for an unknown type
    QString ip;
    QString mask;
    QString gateway;
};
// None when fewer than 60 bytes arrived.
std::optional<ModuleData> DecodeModuleData(const QByteArray &bytes);

// The system information exists from Kestra32 firmware 165 (0xA5) and Lumen firmware 151 (0x97).
bool SystemInformationSupported(int panelModel, quint8 firmwareVersion);

}  // namespace delvo
