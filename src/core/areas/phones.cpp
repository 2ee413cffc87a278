/*
 * Converts the Phones row to and from the 117-byte image of thirteen packed numbers and moves that
 * image to and from area 0x06. PhoneSlots fixes which columns go to which 9-byte slot, and both
 * EncodePhones and DecodePhones walk it in that order, so reordering it would move numbers between
 * slots on the panel. Get decodes only a complete read; Send encodes the whole row and writes it
 * in the blocks that phonesBlocks describes.
 */
#include "core/areas/phones.h"

#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

// Nibble codes besides the digits 0 to 9: slow dialling, comma and padding.
constexpr quint8 kSlowNibble = 0x0A;
constexpr quint8 kCommaNibble = 0x0B;
constexpr quint8 kPadNibble = 0x0F;

AreaBlocks phonesBlocks(bool send)
{
    return {kPhonesArea, kPhonesImageSize,
            send ? QStringLiteral("Αποστολή τηλεφώνων...") : QStringLiteral("Λήψη τηλεφώνων..."),
            {35, 70}};
}

}  // namespace

const QList<PhoneSlot> &PhoneSlots()
{
    // Built once: three slots each for CHANNEL_A, CHANNEL_B, STATION_A and STATION_B, then
    // CALLBACK, thirteen in all, matching kPhoneSlotCount.
    static const QList<PhoneSlot> slots = [] {
        QList<PhoneSlot> list;
        const auto group = [&list](const QString &prefix) {
            for (int i = 1; i <= 3; ++i)
                list.append({prefix + QStringLiteral("_PHONE_%1").arg(i), prefix + QStringLiteral("_SLOW_%1").arg(i)});
        };
        group(QStringLiteral("CHANNEL_A"));
        group(QStringLiteral("CHANNEL_B"));
        group(QStringLiteral("STATION_A"));
        group(QStringLiteral("STATION_B"));
        list.append({QStringLiteral("CALLBACK_PHONE"), QStringLiteral("CALLBACK_SLOW")});
        return list;
    }();
    return slots;
}

// The slow-dialling nibble takes one of the 18 places, leaving 17 characters.
int PhoneMaxLength(bool slow) { return slow ? kPhoneMaxDigits - 1 : kPhoneMaxDigits; }

QByteArray EncodePhoneNumber(const QString &text, bool slow)
{
    QList<quint8> nibbles;
    if (slow)
        nibbles.append(kSlowNibble);
    for (const QChar c : text) {
        // The cap counts the slow nibble too, and only digits and commas add to it, so other
        // characters are skipped without using a place. Example: "21,5" with slow gives A 2 1 B 5
        // followed by thirteen 0xF nibbles, 9 bytes in all.
        if (nibbles.size() == kPhoneMaxDigits)
            break;
        if (c == u',')
            nibbles.append(kCommaNibble);
        else if (c >= u'0' && c <= u'9')
            nibbles.append(quint8(c.unicode() - u'0'));
    }
    return PackNibbles(nibbles, kPhoneNumberBytes, kPadNibble);
}

PhoneNumber DecodePhoneNumber(const QByteArray &bytes)
{
    PhoneNumber number;
    for (const quint8 nibble : UnpackNibbles(bytes)) {
        // A 0xA nibble sets slow wherever it stands, and nibbles 0xC to 0xE append "12" to "14".
        if (nibble == kSlowNibble)
            number.slow = true;
        else if (nibble == kCommaNibble)
            number.text += u',';
        else if (nibble != kPadNibble)
            number.text += QString::number(nibble);
    }
    return number;
}

QByteArray EncodePhones(const Row &phones)
{
    QByteArray image;
    image.reserve(kPhonesImageSize);
    // Thirteen 9-byte numbers concatenated in PhoneSlots order, 117 bytes.
    for (const PhoneSlot &slot : PhoneSlots())
        image += EncodePhoneNumber(RowText(phones, slot.numberColumn), RowFlag(phones, slot.slowColumn));
    return image;
}

bool DecodePhones(const QByteArray &image, Row &phones)
{
    if (!HasImage(image, kPhonesImageSize))
        return false;
    // Slot k is read from offsets 9k to 9k+8; both columns are replaced, so a slot holding only
    // padding becomes an empty number that is not slow.
    for (int k = 0; k < kPhoneSlotCount; ++k) {
        const PhoneNumber number = DecodePhoneNumber(image.mid(k * kPhoneNumberBytes, kPhoneNumberBytes));
        phones.insert(PhoneSlots().at(k).numberColumn, number.text);
        phones.insert(PhoneSlots().at(k).slowColumn, number.slow);
    }
    return true;
}

bool GetPhonesArea(PanelLink &link, Row &phones)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const std::optional<QByteArray> image = ReadAreaBlocks(link, phonesBlocks(false));
    // The row is changed only when the whole image was read.
    return image && DecodePhones(*image, phones);
}

bool SendPhonesArea(PanelLink &link, const Row &phones)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    return WriteAreaBlocks(link, phonesBlocks(true), EncodePhones(phones));
}

const AreaDescription &PhonesArea()
{
    static const AreaDescription area{
        QStringLiteral("phones"),
        {QLatin1String(kPhonesTable)},
        {{kPhonesArea, kPhonesImageSize}},
        {},
        false,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            return GetPhonesArea(link, SingleRow(tables, QLatin1String(kPhonesTable)));
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            return SendPhonesArea(link, tables.value(QLatin1String(kPhonesTable)).value(0));
        },
    };
    return area;
}

}  // namespace delvo
