/*
 * Converts the user codes and the technician row between table rows and the 490-byte image of area
 * 0x04, which travels in seven blocks. CodeLevels ties each level text to its three-bit value and
 * to two sets of rights: those the grid applies when a level is chosen, and those a decoded code
 * receives. EncodeCodesArea and DecodeCodesArea share one layout. The Get and Send wrappers open
 * an operation frame first, and CodesArea commits received rows to the table set only after the
 * whole area has arrived.
 */
#include "core/areas/codes.h"

#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"
#include "core/base/front.h"

namespace delvo {

namespace {

// Six digit nibbles, two to a byte, fill the three bytes of each code slot.
constexpr int kDigitsPerCode = 6;
constexpr int kCodeBytes = 3;

constexpr CodeRights kNoRights{};

AreaBlocks codesBlocks(bool send)
{
    // Get: 10 % for the first block, then 40 to 90 %; Send: 20 to 80 %.
    return send ? AreaBlocks{kCodesArea, kCodesImageSize, QStringLiteral("Αποστολή κωδικών πίνακα..."),
                             {20, 30, 40, 50, 60, 70, 80}}
                : AreaBlocks{kCodesArea, kCodesImageSize, QStringLiteral("Λήψη κωδικών πίνακα..."),
                             {10, 40, 50, 60, 70, 80, 90}};
}
// Lets the level table list rights as 1 and 0, in the order of CodeRights.
constexpr CodeRights rights(bool timeDate, bool changeCode, bool changePart, bool bypassZones)
{
    return {timeDate, changeCode, changePart, bypassZones};
}

}  // namespace

const QList<CodeLevel> &CodeLevels()
{
    // The position in this list is the three-bit level value, 0 to 6; value 7 has no entry. The
    // master level has no grid rights, so the grid never overwrites its stored rights.
    static const QList<CodeLevel> levels{
        {QStringLiteral("ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ"), std::nullopt, rights(1, 1, 1, 1)},
        {QStringLiteral("ΚΥΡΙΟΣ ΤΜΗΜΑΤΟΣ"), rights(0, 1, 1, 1), rights(0, 1, 1, 1)},
        {QStringLiteral("1ος ΒΟΗΘΗΤΙΚΟΣ"), rights(0, 0, 1, 1), rights(0, 0, 1, 1)},
        {QStringLiteral("2ος ΒΟΗΘΗΤΙΚΟΣ"), rights(0, 0, 0, 1), rights(0, 0, 0, 1)},
        {QStringLiteral("3ος ΒΟΗΘΗΤΙΚΟΣ"), kNoRights, kNoRights},
        {QStringLiteral("ΔΥΟ ΧΡΗΣΕΩΝ"), kNoRights, kNoRights},
        // The duress code: the grid lets it change partition, the panel's level grants nothing.
        {QStringLiteral("ΑΦΟΠΛΙΣΗΣ ΥΠΟ ΑΠΕΙΛΗ"), rights(0, 0, 1, 0), kNoRights},
    };
    return levels;
}

const QStringList &CodeLevelTexts()
{
    // Built once in the order of CodeLevels, so a text's position equals its level value.
    static const QStringList texts = [] {
        QStringList list;
        for (const CodeLevel &level : CodeLevels())
            list.append(level.text);
        return list;
    }();
    return texts;
}

void SetCodeRights(Row &code, const CodeRights &rights)
{
    code.insert(CodesColumn::TimeDate, rights.timeDate);
    code.insert(CodesColumn::ChangeCode, rights.changeCode);
    code.insert(CodesColumn::ChangePart, rights.changePart);
    code.insert(CodesColumn::BypassZones, rights.bypassZones);
}

void ApplyGridLevelRights(Row &code)
{
    // A text that is none of the levels yields a negative position and leaves the row alone, as
    // the master level does.
    const int level = ListPosition(CodeLevelTexts(), code.value(CodesColumn::Level));
    if (level >= 0 && CodeLevels().at(level).gridRights)
        SetCodeRights(code, *CodeLevels().at(level).gridRights);
}

std::optional<QByteArray> EncodeCodesArea(const Rows &codes, const QString &technicianCode,
                                          const QString &quickArmDigit, const QString &defaultCode)
{
    QByteArray image(kCodesImageSize, 0);
    // Walks all 97 slots even when fewer rows exist. For a missing slot, codes.value(i) gives an
    // empty row, so the slot is encoded from an empty code.
    for (int i = 0; i < kCodeCount; ++i) {
        const Row code = codes.value(i);
        const std::optional<QList<quint8>> digits = DecimalDigitNibbles(RowText(code, CodesColumn::Code));
        // Any bad code ends the whole encoding; no partial image is returned.
        if (!digits || digits->size() > kDigitsPerCode)
            return std::nullopt;
        image.replace(kCodeBytes * i, kCodeBytes, PackNibbles(*digits, kCodeBytes));
        if (i >= codes.size())
            continue;  // a missing row keeps level and control bytes 0
        // A level text not in the list is sent as 7, the value DecodeCodesArea reads as no level.
        const int level = ListValue(CodeLevelTexts(), code.value(CodesColumn::Level), kNoCodeLevel);
        // Level 2 with BELONG_PART 3 gives 0x23: the level sits in bits 4-6 and the partition in
        // bits 0-3.
        image[kCodeLevelOffset + i] = char(PutBitField(level, 4, 3) | PutBitField(RowInt(code, CodesColumn::BelongPart), 0, 4));
        image[kCodeControlOffset + i] = char(BitIf(RowFlag(code, CodesColumn::ControlPart1), 0) | BitIf(RowFlag(code, CodesColumn::ControlPart2), 1));
    }

    // An empty text sends 0x0F, which DecodeCodesArea reads back as no quick-arm digit.
    if (quickArmDigit.isEmpty()) {
        image[kQuickArmOffset] = char(0x0F);
    } else {
        const std::optional<QByteArray> quickArm = HexCodeBytes(quickArmDigit, 1);
        if (!quickArm)
            return std::nullopt;
        image[kQuickArmOffset] = quickArm->at(0);
    }
    // Both are converted before the test, so either failure gives the same nullopt.
    const std::optional<QByteArray> technician = HexCodeBytes(technicianCode, 2);
    const std::optional<QByteArray> byDefault = HexCodeBytes(defaultCode, 2);
    if (!technician || !byDefault)
        return std::nullopt;
    image.replace(kTechnicianCodeOffset, 2, *technician);
    image.replace(kDefaultCodeOffset, 2, *byDefault);
    return image;
}

bool DecodeCodesArea(const QByteArray &image, Rows &codes, Row &technician)
{
    if (!HasImage(image, kCodesImageSize))
        return false;
    // Only existing rows are filled, at most 97. Image slots without a row are skipped, and rows
    // past 97 stay as they were.
    const int count = std::min<int>(kCodeCount, codes.size());
    for (int i = 0; i < count; ++i) {
        Row &code = codes[i];
        code.insert(CodesColumn::Code, NibbleNumbersText(image.mid(kCodeBytes * i, kCodeBytes)));
        const quint8 levelByte = ByteAt(image, kCodeLevelOffset + i);
        code.insert(CodesColumn::BelongPart, BitField(levelByte, 0, 4));
        const int level = BitField(levelByte, 4, 3);
        code.insert(CodesColumn::Level, ListText(CodeLevelTexts(), level));  // level 7: no text
        // Level 7 is past the seven levels and gets all four rights cleared.
        SetCodeRights(code, level < CodeLevels().size() ? CodeLevels().at(level).decodedRights : CodeRights{});
        const quint8 control = ByteAt(image, kCodeControlOffset + i);
        code.insert(CodesColumn::ControlPart1, BitSet(control, 0));
        code.insert(CodesColumn::ControlPart2, BitSet(control, 1));
    }

    const quint8 quickArm = ByteAt(image, kQuickArmOffset);
    // Only the low nibble decides "none": 0x0F and 0x1F both read as empty, while 0x05 reads "5"
    // and 0x25 reads "25".
    technician.insert(CodesColumn::QuickArmDigit, BitField(quickArm, 0, 4) == 0x0F ? QString() : QString::number(quickArm, 16).toUpper());
    technician.insert(CodesColumn::TechnicianCode, HexDigitsText(image.mid(kTechnicianCodeOffset, 2)));
    technician.insert(CodesColumn::DefaultCode, HexDigitsText(image.mid(kDefaultCodeOffset, 2)));
    return true;
}

const QString &CodesEncodeErrorCaption()
{
    static const QString caption = QStringLiteral("Σφάλμα κωδικού");
    return caption;
}

const QString &CodesEncodeErrorText()
{
    static const QString text = QStringLiteral("Οι κωδικοί δεν είναι έγκυροι. Η αποστολή κωδικών δεν έγινε.");
    return text;
}

bool GetCodesArea(PanelLink &link, Rows &codes, Row &technician)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // ReadAreaBlocks yields the whole image or nothing, so a failed read leaves codes and
    // technician untouched.
    const std::optional<QByteArray> image = ReadAreaBlocks(link, codesBlocks(false));
    return image && DecodeCodesArea(*image, codes, technician);
}

bool SendCodesArea(PanelLink &link, const Rows &codes, const Row &technician)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // The technician row supplies the three texts. Encoding runs inside the frame but before any
    // block is written.
    const std::optional<QByteArray> image =
        EncodeCodesArea(codes, RowText(technician, CodesColumn::TechnicianCode), RowText(technician, CodesColumn::QuickArmDigit),
                        RowText(technician, CodesColumn::DefaultCode));
    if (!image) {
        Front::instance().showMessage(CodesEncodeErrorCaption(), CodesEncodeErrorText(), MessageIcon::Error);
        return false;
    }
    return WriteAreaBlocks(link, codesBlocks(true), *image);
}

const AreaDescription &CodesArea()
{
    static const AreaDescription area{
        QStringLiteral("codes"),
        {QLatin1String(kCodesTable), QLatin1String(kTechnicianTable)},
        {{kCodesArea, kCodesImageSize}},
        {},
        true,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            // Both tables change together, and only when the whole area has arrived.
            Rows codes = tables.value(QLatin1String(kCodesTable));
            // value(0) gives an empty row when the Technician table has none.
            Row technician = tables.value(QLatin1String(kTechnicianTable)).value(0);
            if (!GetCodesArea(link, codes, technician))
                return false;
            tables[QLatin1String(kCodesTable)] = codes;
            SingleRow(tables, QLatin1String(kTechnicianTable)) = technician;
            return true;
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            return SendCodesArea(link, tables.value(QLatin1String(kCodesTable)),
                                 tables.value(QLatin1String(kTechnicianTable)).value(0));
        },
        {},
    };
    return area;
}

}  // namespace delvo
