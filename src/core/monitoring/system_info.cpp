/*
 * Decodes the panel's system-information reply and the Nexor module's memory bytes into display
 * text, and tells whether a panel's firmware has the system information at all.
 * DecodeSystemInformation reads eight keypad firmware pairs, hands each keypad's family and model
 * bytes to KeypadModelText and maps the panel-type byte. DecodeModuleData turns the module's bytes
 * into a type, a firmware text and three dotted addresses through dotted. Both decoders check the
 * length first and return nothing when it is short, so every later index is in range.
 */
#include "core/monitoring/system_info.h"

#include "core/base/text.h"
#include "core/link/connection.h"

namespace delvo {

namespace {

// Byte offsets, not values: the panel type's place in the system-information reply and the module
// type's place in the module data.
constexpr int kPanelTypeByte = 33;
constexpr int kModuleTypeByte = 49;

QString dotted(const QByteArray &bytes, int first)
{
    QStringList parts;
    for (int i = first; i < first + 4; ++i)
        parts.append(QString::number(quint8(bytes.at(i))));
    return parts.join(QLatin1Char('.'));
}

}  // namespace

QString AbsentKeypadFirmware()
{
    // Decoded firmware with major 0 and minor 0 comes out of DecodeSystemInformation as exactly
    // this text.
    return QStringLiteral("0.00");
}

QString KeypadModelText(quint8 family, quint8 model)
{
    // Within a family, bit 0 of the model byte is the RFID reader and bit 1 the white housing.
    const char *name = nullptr;
    // The mask 0xFC drops the two option bits, so model bytes 0x40 to 0x43 all name the first
    // entry. For example, family 0x56 with model 0x43 gives that name plus the bit-1 colour word
    // plus " RFID".
    if (family == 0x56 && (model & 0xFC) == 0x40)
        name = "Kestra32 KP";
    else if (family == 0x56 && (model & 0xFC) == 0x80)
        name = "Tamrin KP";
    else if (family == 0x57 && (model & 0xFC) == 0x80)
        name = "Lumen KP";
    // An unknown family, or a model outside the three ranges, gives an empty text rather than a
    // guess.
    if (!name)
        return QString();
    return QString::fromLatin1(name) + (model & 0x02 ? u(" Λευκό") : u(" Μαύρο")) +
           (model & 0x01 ? QStringLiteral(" RFID") : QString());
}

std::optional<SystemInformation> DecodeSystemInformation(const QByteArray &payload)
{
    // With fewer than 34 bytes, byte 33 (the panel type) would be out of range.
    if (payload.size() < kSystemInformationBytes)
        return std::nullopt;
    const auto at = [&payload](int i) { return quint8(payload.at(i)); };
    SystemInformation info;
    // Keypad k's firmware sits at bytes 2k-1 and 2k, so k = 1 reads bytes 1 and 2 and k = 8 reads
    // bytes 15 and 16. Byte 0 is never read.
    for (int k = 1; k <= kKeypadCount; ++k) {
        const quint8 major = at(1 + 2 * (k - 1));
        const quint8 minor = at(2 + 2 * (k - 1));
        // Major in uppercase hex without padding, minor padded to two hex digits. For example, 0x1
        // and 0x05 give "1.05", and 0x1A and 0x0B give "1A.0B".
        const QString firmware = QString::number(major, 16).toUpper() + QLatin1Char('.') +
                                 QStringLiteral("%1").arg(minor, 2, 16, QLatin1Char('0')).toUpper();
        // The family comes from byte 24+k and the model from 16+k (bytes 32 and 24 for k = 8). All
        // eight keypads are appended, absent ones included.
        info.keypads.append({firmware, KeypadModelText(at(24 + k), at(16 + k))});
    }
    // Any other type byte leaves panelType empty.
    switch (at(kPanelTypeByte)) {
    case 4:
        info.panelType = QStringLiteral("TAMRIN");
        break;
    case 5:
        info.panelType = QStringLiteral("KESTRA32");
        break;
    case 6:
        info.panelType = QStringLiteral("LUMEN");
        break;
    default:
        break;
    }
    return info;
}

std::optional<ModuleData> DecodeModuleData(const QByteArray &bytes)
{
    // Sixty bytes reach index 59, the last gateway byte, so a full 64-byte read passes.
    if (bytes.size() < 60)
        return std::nullopt;
    ModuleData data;
    static const char *const kTypes[] = {"Nexor IP/C", "Nexor G", "Nexor IP/G"};
    const int type = quint8(bytes.at(kModuleTypeByte));
    // Only types 1 to 3 index kTypes, at type - 1. Any other type leaves both the type and the
    // firmware text empty.
    if (type >= 1 && type <= 3) {
        data.typeText = QString::fromLatin1(kTypes[type - 1]);
        // Both firmware bytes print in decimal, so 2 and 15 give "2.15".
        data.firmwareText = QStringLiteral("%1.%2").arg(quint8(bytes.at(50))).arg(quint8(bytes.at(51)));
    }
    // The addresses are decoded whatever the module type is.
    data.ip = dotted(bytes, 0);
    data.mask = dotted(bytes, 52);
    data.gateway = dotted(bytes, 56);
    return data;
}

bool SystemInformationSupported(int panelModel, quint8 firmwareVersion)
{
    // Any other panel model gives false at every firmware.
    return (panelModel == Kestra32Model && firmwareVersion >= 0xA5) ||
           (panelModel == LumenModel && firmwareVersion >= 0x97);
}

}  // namespace delvo
