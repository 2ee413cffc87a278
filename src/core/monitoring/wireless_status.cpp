/*
 * Turns a wireless peripheral's type byte, and its signal level when one was read, into the hint,
 * weight and image of its status indicator. DecodeWirelessIndicator takes the type code from the
 * low four bits and names it through WirelessTypeText. It then picks the image from the bypass bit
 * first and the level second. WirelessStatusCount gives how many peripherals a status page reads.
 */
#include "core/monitoring/wireless_status.h"

#include "core/base/text.h"
#include "core/link/connection.h"

namespace delvo {

int WirelessStatusCount(int panelModel)
{
    return panelModel == LumenModel ? 16 : 48;
}

QString WirelessTypeText(int typeCode)
{
    static const char *const kTypes[] = {"ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ",    "ΑΝΙΧΝΕΥΤΗΣ ΚΙΝΗΣΗΣ", "ΑΝΙΧΝΕΥΤΗΣ ΚΑΠΝΟΥ",
                                         "ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ",    "ΑΝΙΧΝΕΥΤΗΣ ΘΡΑΥΣΗΣ", "ΑΝΙΧΝΕΥΤΗΣ ΥΓΡΑΣΙΑΣ",
                                         "ΑΣΥΡΜΑΤΗ ΣΕΙΡΗΝΑ",   "BUTTON ΠΑΝΙΚΟΥ",     "ΤΕΡΜΑΤΙΚΟ WPS",
                                         "ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ ΜΕ I/O", "ΑΝΙΧΝΕΥΤΗΣ ΑΕΡΙΟΥ"};
    // Code 0 has its own text; codes 12 to 15 fall through to "Error".
    if (typeCode == 0)
        return u("ΜΗ ΚΑΤΑΧΩΡΗΜΕΝΟ");
    if (typeCode >= 1 && typeCode <= 11)
        return u(kTypes[typeCode - 1]);
    return QStringLiteral("Error");
}

WirelessIndicator DecodeWirelessIndicator(quint8 typeByte, int level)
{
    // Only the low nibble is the code, so 0x42 gives code 2, with bit 6 set as well.
    const int code = typeByte & 0x0F;
    WirelessIndicator indicator;
    indicator.hint = WirelessTypeText(code);
    // A code-0 byte keeps enrolled false and the image None, but still carries the not-enrolled
    // hint.
    if (code == 0)
        return indicator;
    indicator.enrolled = true;
    // The bypass bit wins over any level, so 0x42 shows Bypassed whatever its level byte says.
    if (typeByte & 0x40)
        indicator.image = WirelessImage::Bypassed;
    else if (level < 0)
        indicator.image = WirelessImage::Enrolled;
    else if (level <= 5)
        indicator.image = WirelessImage(int(WirelessImage::Level0) + level);
    else
        indicator.image = WirelessImage::Keep;  // a level the panel should not send: the image stays
    return indicator;
}

}  // namespace delvo
