/*
 * Converts the access settings between AccessValues, a Downloading row and the 11-byte image of
 * area 0x08, and moves that image over the panel link in one block. A Get opens an operation
 * frame, reads the image and only then lets DecodeAccessArea fill the row. A Send opens the frame,
 * encodes, and writes only if every code was accepted. AccessArea binds both paths to the
 * Downloading table.
 */
#include "core/areas/access.h"

#include <QRegularExpression>

#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/base/front.h"

namespace delvo {

namespace {

// Accepts exactly four hexadecimal characters of either case and nothing around them: "12ab" gives
// 0x12AB, while "", "123" or "12AB5" give nullopt.
std::optional<quint16> fourHexDigits(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return quint16(text.toUInt(nullptr, 16));
}

// Writes the code big-endian: 0x12AB puts 0x12 at offset and 0xAB at offset + 1. The byte after
// the pair is left as it was.
void putCode(QByteArray &image, int offset, quint16 code)
{
    image[offset] = char(code >> 8);
    image[offset + 1] = char(code & 0xFF);
}

// Reads two bytes back as four uppercase hex digits, each byte padded to two: 0x0A, 0x05 give
// "0A05". The quint8 casts keep a byte of 0x80 or more from reading as negative.
QString codeText(const QByteArray &reply, int offset)
{
    return QStringLiteral("%1%2")
        .arg(quint8(reply[offset]), 2, 16, QLatin1Char('0'))
        .arg(quint8(reply[offset + 1]), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// One block, at 50 %.
AreaBlocks accessBlocks(bool sending)
{
    return {kAccessArea, kAccessImageSize,
            sending ? QStringLiteral("Αποστολή προγραμματισμού ρυθμίσεων πρόσβασης...")
                    : QStringLiteral("Λήψη προγραμματισμού ρυθμίσεων πρόσβασης..."),
            {50}};
}

}  // namespace

std::optional<QByteArray> EncodeAccessArea(const AccessValues &values, QString *error)
{
    // Stores the message only when the caller gave a place for it, then yields nullopt so each
    // check can return it directly.
    auto refuse = [error](const QString &text) -> std::optional<QByteArray> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // A code that is four characters but not hexadecimal cannot be packed either: the same message.
    const std::optional<quint16> panel = fourHexDigits(values.panelCode);
    if (!panel)
        return refuse(QStringLiteral("Το πλήθος των ψηφίων του κωδικού πίνακα πρέπει να είναι 4."));
    const std::optional<quint16> access = fourHexDigits(values.accessCode);
    if (!access)
        return refuse(QStringLiteral("Το πλήθος των ψηφίων του κωδικού πρόσβασης πρέπει να είναι 4."));
    // An empty call-back text means no code and is not checked; any other text must pass the same
    // four-digit test.
    std::optional<quint16> callBack;
    if (!values.callBackCode.isEmpty()) {
        callBack = fourHexDigits(values.callBackCode);
        if (!callBack)
            return refuse(QStringLiteral("Το πλήθος των ψηφίων του κωδικού παράκαμψης callback πρέπει να είναι 4."));
    }
    QByteArray image(kAccessImageSize, '\0');
    putCode(image, 0, *panel);
    putCode(image, 3, *access);
    if (callBack) {
        putCode(image, 6, *callBack);
    } else {
        // With no call-back code, bytes 6..8 are all 0xFF. DecodeAccessArea tests only byte 8, so
        // that byte alone makes the code read back as empty.
        image[6] = char(0xFF);
        image[7] = char(0xFF);
        image[8] = char(0xFF);
    }
    image[9] = values.answerMachineBypass ? 1 : 0;
    // Clamped into one byte: 300 is sent as 255 and -1 as 0.
    image[10] = char(qBound(0, values.rings, 255));
    return image;
}

bool DecodeAccessArea(const QByteArray &reply, Row &downloading)
{
    // A longer reply is accepted, and bytes past the eleventh are ignored.
    if (reply.size() < kAccessImageSize)
        return false;
    downloading.insert(QLatin1String(AccessColumn::DeviceCode), codeText(reply, 0));
    downloading.insert(QLatin1String(AccessColumn::AccessCode), codeText(reply, 3));
    downloading.insert(QLatin1String(AccessColumn::CallBackCode), quint8(reply[8]) == 0xFF ? QString() : codeText(reply, 6));
    downloading.insert(QLatin1String(AccessColumn::AutoAnswerBypass), reply[9] != 0);
    downloading.insert(QLatin1String(AccessColumn::Rings), int(quint8(reply[10])));
    return true;
}

// A column with no value converts through QVariant to an empty text, false or 0. An empty row
// therefore gives an empty panel code, which EncodeAccessArea refuses with the panel-code message.
AccessValues AccessValuesOf(const Row &downloading)
{
    AccessValues v;
    v.panelCode = downloading.value(QLatin1String(AccessColumn::DeviceCode)).toString();
    v.accessCode = downloading.value(QLatin1String(AccessColumn::AccessCode)).toString();
    v.callBackCode = downloading.value(QLatin1String(AccessColumn::CallBackCode)).toString();
    v.answerMachineBypass = downloading.value(QLatin1String(AccessColumn::AutoAnswerBypass)).toBool();
    v.rings = downloading.value(QLatin1String(AccessColumn::Rings)).toInt();
    return v;
}

bool GetAccessArea(PanelLink &link, Row &downloading)
{
    // When the frame cannot start, nothing is read and the row is untouched.
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const std::optional<QByteArray> image = ReadAreaBlocks(link, accessBlocks(false));
    return image && DecodeAccessArea(*image, downloading);
}

bool SendAccessArea(PanelLink &link, const AccessValues &values)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // Encoding runs inside the opened frame, so a wrong code ends the operation before any byte is
    // written.
    QString error;
    const std::optional<QByteArray> image = EncodeAccessArea(values, &error);
    if (!image) {
        Front::instance().showMessage(QStringLiteral("Σφάλμα"), error, MessageIcon::Error, true);
        return false;
    }
    return WriteAreaBlocks(link, accessBlocks(true), *image);
}

const AreaDescription &AccessArea()
{
    static const AreaDescription area{
        QStringLiteral("access"),
        {QLatin1String(kAccessTable)},
        {{kAccessArea, kAccessImageSize}},
        {},
        true,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            return GetAccessArea(link, SingleRow(tables, QLatin1String(kAccessTable)));
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            // Send takes row 0. With an empty table that is an empty row, whose empty panel code
            // is refused.
            return SendAccessArea(link, AccessValuesOf(tables.value(QLatin1String(kAccessTable)).value(0)));
        },
        {},
    };
    return area;
}

}  // namespace delvo
