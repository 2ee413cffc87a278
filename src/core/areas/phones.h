#pragma once
// Telephone numbers: the thirteen numbers the panel dials (three per dialler channel, three per
// central station, the call-back number), each with a slow-dialling option. Area 0x06, 117 bytes
// in two blocks: slot k at offsets 9k to 9k+8. A number is 18 nibbles, high nibble first: digits
// 0 to 9, 0xA slow dialling (first nibble only), 0xB a comma, 0xF padding.

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

inline constexpr char kPhonesTable[] = "Phones";

constexpr quint8 kPhonesArea = 0x06;
constexpr int kPhoneSlotCount = 13;
constexpr int kPhoneNumberBytes = 9;
constexpr int kPhonesImageSize = kPhoneSlotCount * kPhoneNumberBytes;  // 117
constexpr int kPhoneMaxDigits = 18;                                   // 17 with slow dialling

// The Phones row's number and slow-dial columns of one slot, in image order.
struct PhoneSlot {
    QString numberColumn;
    QString slowColumn;
};
const QList<PhoneSlot> &PhoneSlots();

// A number as it travels.
struct PhoneNumber {
    QString text;
    bool slow = false;

    bool operator==(const PhoneNumber &) const = default;
};

// Longest number the slot holds: 18 characters, 17 with slow dialling.
int PhoneMaxLength(bool slow);

// 9 bytes: nibble 0xA first when slow, then one nibble per digit or comma, then 0xF. Characters
// other than digits and commas are not sent; characters beyond the slot's length are cut.
QByteArray EncodePhoneNumber(const QString &text, bool slow);

// Reads every nibble of the bytes: 0xA sets slow, 0xB appends ",", 0xF is padding and any other
// value appends its decimal number.
PhoneNumber DecodePhoneNumber(const QByteArray &bytes);

// 117 bytes from the thirteen numbers of the Phones row.
QByteArray EncodePhones(const Row &phones);

// Sets the thirteen numbers and slow-dial flags of the Phones row. Refuses (false, row untouched)
// an image shorter than 117 bytes.
bool DecodePhones(const QByteArray &image, Row &phones);

// Get and Send of the area through the operation frame, in two blocks (70 and 47 bytes). The Get
// changes the row only once both blocks have arrived; a Send whose second block fails leaves the
// first written. False when nothing (or not everything) was done; the user has been told.
bool GetPhonesArea(PanelLink &link, Row &phones);
bool SendPhonesArea(PanelLink &link, const Row &phones);

// The area as the registry lists it ("phones": table Phones).
const AreaDescription &PhonesArea();

}  // namespace delvo
