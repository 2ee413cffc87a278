/*
 * Converts the PGM table's rows to and from the 36-byte output image and moves that image to and
 * from the panel. EncodePgm and DecodePgm pack each output into three bytes. GetPgmArea builds the
 * image from an area read, plus a memory read when there are more than two outputs, and decodes it
 * only once every read has arrived. SendPgmArea encodes once and splits the image between the area
 * and the memory. RuleFor holds each type's parameter label and limits, which PgmReasonFor,
 * ApplyPgmRules and the two OutsideRules checks all use, so a change there changes the grid's
 * corrections and its markings together. PgmArea ties the part names to output counts for the
 * registry.
 */
#include "core/areas/pgm.h"

#include <algorithm>

#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

// Column names as QStrings, built once, for the row lookups below.
const QString kType = QLatin1String(PgmColumn::Type);
const QString kOutput = QLatin1String(PgmColumn::Output);
const QString kReason = QLatin1String(PgmColumn::Reason);
const QString kReasonNumber = QLatin1String(PgmColumn::ReasonNumber);
const QString kInterval = QLatin1String(PgmColumn::Interval);

constexpr int kAreaPercent = 50;
constexpr int kMemoryPercent = 90;

const QString &getStatus()
{
    static const QString text = QStringLiteral("Λήψη προγραμματισμού PGMs...");
    return text;
}

const QString &sendStatus()
{
    static const QString text = QStringLiteral("Αποστολή προγραμματισμού PGMs...");
    return text;
}

// Bit 7 of an output's first byte is the level at rest (set for the first OUTPUT text); bits 0 to
// 6 are the type value.
constexpr quint8 kRestHighBit = 0x80;
constexpr quint8 kTypeMask = 0x7F;

// Positions in PgmReasonTexts, in the same order; RuleFor returns them as ParameterRule::reason.
enum ReasonIndex { Partition, Zone, Code, Keypad };

// The label and the limits of the parameter number of one type.
struct ParameterRule {
    int reason;  // ReasonIndex, or -1 for no label
    int minimum;
    int maximum;
};

// Returns the label and the REASON_NUMBER limits for a type value; any value not listed, including
// one above 41, gets the partition rule 0 to 2. zoneLimit is used only for the zone alarm type, so
// a caller that wants only the label may pass any number.
ParameterRule RuleFor(int type, int zoneLimit)
{
    switch (type) {
    case PgmType::ZoneAlarm:
        return {Zone, 0, zoneLimit};
    case PgmType::ArmedByCode:
        return {Code, 0, 97};
    case PgmType::DtmfRemote:
        return {-1, 0, 0};
    case PgmType::Thermostat:
        return {Keypad, 1, 8};
    default:
        return {Partition, 0, 2};
    }
}

}  // namespace

const QStringList &PgmTypeTexts()
{
    static const QStringList texts = {
        QStringLiteral("0. ΕΞΟΔΟΣ ΑΝΕΝΕΡΓΗ"),
        QStringLiteral("1. ΟΠΛΙΣΗ ΜΕ ΔΙΑΔΙΚΑΣΙΑ ΑΥΤΟΜΑΤΟ HOME"),
        QStringLiteral("2. ΟΠΛΙΣΗ ΜΕ ΔΙΑΔΙΚΑΣΙΑ HOME - INSTANT"),
        QStringLiteral("3. ΟΠΛΙΣΗ ΜΕ ΖΩΝΕΣ ΕΚΤΟΣ ΛΕΙΤΟΥΡΓΙΑΣ"),
        QStringLiteral("4. ΟΠΛΙΣΗ ΜΕ ΖΩΝΕΣ BYPASS"),
        QStringLiteral("5. ΟΤΑΝ ΜΑΣ ΑΠΕΙΛΟΥΝ ΝΑ ΑΦΟΠΛΙΣΟΥΜΕ ΤΟ ΣΥΝΑΓΕΡΜΟ"),
        QStringLiteral("6. ΟΤΑΝ ΕΝΕΡΓΟΠΟΙΕΙΤΑΙ ΖΩΝΗ ΚΟΥΔΟΥΝΙ (CHIME)"),
        QStringLiteral("7. ΟΤΑΝ ΥΠΑΡΧΟΥΝ ΖΩΝΕΣ ΑΝΟΙΚΤΕΣ"),
        QStringLiteral("8. ΟΤΑΝ ΥΠΑΡΧΟΥΝ ΖΩΝΕΣ ΑΝΟΙΚΤΕΣ ΣΤΟ ΧΡΟΝΟΥ ΕΞΟΔΟΥ"),
        QStringLiteral("9. ΟΤΑΝ ΕΧΕΙ ΒΛΑΒΗ ΖΩΝΗ ΠΥΡΑΝΙΧΝΕΥΣΗΣ"),
        QStringLiteral("10. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ PARTITION 1 Ή 2"),
        QStringLiteral("11. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ - ΖΩΝΕΣ"),
        QStringLiteral("12. ΟΤΑΝ ΔΩΘΕΙ ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΠΥΡΑΝΙΧΝΕΥΣΗ"),
        QStringLiteral("13. ΣΥΝΑΓΕΡΜΟΣ ΜΟΝΟ ΣΤΟ ΔΙΑΣΤΗΜΑ ΑΠΟ 06.00 - 22.00"),
        QStringLiteral("14. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΠΛΗΚΤΡΑ 1 & 3"),
        QStringLiteral("15. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΠΛΗΚΤΡΑ 4 & 6"),
        QStringLiteral("16. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΠΛΗΚΤΡΑ 7 & 9"),
        QStringLiteral("17. ΟΤΑΝ ΠΙΕΣΘΕΙ ΓΙΑ 3 SEC ΤΟ ΠΛΗΚΤΡΟ 2"),
        QStringLiteral("18. ΟΤΑΝ ΠΙΕΣΘΕΙ ΓΙΑ 3 SEC ΤΟ ΠΛΗΚΤΡΟ 5"),
        QStringLiteral("19. ΟΤΑΝ ΠΙΕΣΘΕΙ ΓΙΑ 3 SEC ΤΟ ΠΛΗΚΤΡΟ 8"),
        QStringLiteral("20. ΟΤΑΝ ΟΛΟΚΛΗΡΩΘΕΙ Η ΕΠΙΚΟΙΝΩΝΙΑ ΜΕ ΤΟΝ C.S."),
        QStringLiteral("21. ΑΠΟΤΥΧΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΜΕ ΚΕΝΤΡΙΚΟ ΣΤΑΘΜΟ"),
        QStringLiteral("22. ΟΤΑΝ ΕΧΕΙ ΒΛΑΒΗ Η ΤΗΛΕΦΩΝΙΚΗ ΓΡΑΜΜΗ"),
        QStringLiteral("23. ΠΑΡΑΒΙΑΣΗ (TAMPER) ΠΛΗΚΤΡΟΛΟΓΙΟΥ"),
        QStringLiteral("24. ΟΤΑΝ ΟΠΛΙΖΕΙ Ή ΑΦΟΠΛΙΖΕΙ ΜΕ ΚΩΔΙΚΟ"),
        QStringLiteral("25. ΟΤΑΝ Ο ΠΙΝΑΚΑΣ ΕΙΝΑΙ ΑΦΟΠΛΙΣΜΕΝΟΣ (TC)"),
        QStringLiteral("26. ΟΤΑΝ Ο ΠΙΝΑΚΑΣ ΕΙΝΑΙ ΟΠΛΙΣΜΕΝΟΣ (ΠΑΛΜΙΚΟ)"),
        QStringLiteral("27. ΤΡΕΙΣ ΠΑΛΜΟΙ ΣΤΗΝ ΟΠΛΙΣΗ - ΕΝΑΣ ΣΤΗΝ ΑΦΟΠΛΙΣΗ"),
        QStringLiteral("28. ΚΑΤΑ ΤΗ ΔΙΑΡΚΕΙΑ ΤΟΥ ΧΡΟΝΟΥ ΕΙΣΟΔΟΥ"),
        QStringLiteral("29. ΚΑΤΑ ΤΗ ΔΙΑΡΚΕΙΑ ΤΟΥ ΧΡΟΝΟΥ ΕΞΟΔΟΥ"),
        QStringLiteral("30. ΚΑΤΑ ΤΗ ΔΙΑΡΚΕΙΑ ΤΩΝ ΧΡΟΝΩΝ ΕΙΣΟΔΟΥ - ΕΞΟΔΟΥ"),
        QStringLiteral("31. ΔΙΑΚΟΠΗ - ΕΠΑΝΑΦΟΡΑ ΤΗΣ ΤΑΣΗΣ ΤΡΟΦΟΔΟΣΙΑΣ"),
        QStringLiteral("32. ΧΑΜΗΛΗ ΤΑΣΗ ΣΥΣΣΩΡΕΥΤΗ - ΕΠΑΝΑΦΟΡΑ"),
        QStringLiteral("33. ΓΙΑ ΤΟ RESET ΤΩΝ ΠΥΡΑΝΙΧΝΕΥΤΩΝ (+SENS)"),
        QStringLiteral("34. ΟΤΑΝ ΕΝΕΡΓΟΠΟΙΕΙΤΑΙ ΤΟ LED TROUBLE"),
        QStringLiteral("35. ΟΤΑΝ ΕΙΝΑΙ ΣΤΗΝ ΔΙΑΔΙΚΑΣΙΑ DOWNLOAD"),
        QStringLiteral("36. ΚΑΤΑ ΤΗ ΔΙΑΡΚΕΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΜΕ ΤΟΝ C.S."),
        QStringLiteral("37. ΕΞΟΔΟΣ DTMF REMOTE"),
        QStringLiteral("38. ΕΞΟΔΟΣ ΘΕΡΜΟΣΤΑΤΗ"),
        QStringLiteral("39. ΟΤΑΝ ΤΟ ΣΥΣΤΗΜΑ ΕΙΝΑΙ ΑΦΟΠΛΙΣΜΕΝΟ"),
        QStringLiteral("40. ΣΥΝΑΓΕΡΜΟΣ ΣΕ ΠΛΗΡΗ ΟΠΛΙΣΗ"),
        QStringLiteral("41. ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ"),
    };
    return texts;
}

const QStringList &PgmOutputTexts()
{
    static const QStringList texts = {QStringLiteral("+12V"), QStringLiteral("0V")};
    return texts;
}

const QStringList &PgmReasonTexts()
{
    static const QStringList texts = {
        QStringLiteral("ΤΜΗΜΑ"),
        QStringLiteral("ΖΩΝΗ"),
        QStringLiteral("ΚΩΔΙΚΟΣ"),
        QStringLiteral("ΠΛΗΚΤΡΟΛΟΓΙΟ"),
    };
    return texts;
}

// A model equal to Kestra32Model gets 12 outputs and zones up to 32; every other model gets 2
// outputs and zones up to 16.
int PgmOutputCountFor(bool kestra32) { return kestra32 ? kPgmOutputCount : kPgmOutputsSmallPanel; }

int PgmZoneLimitFor(bool kestra32) { return kestra32 ? 32 : 16; }

int PgmOutputCountForModel(int panelModel) { return PgmOutputCountFor(panelModel == Kestra32Model); }

int PgmZoneLimitForModel(int panelModel) { return PgmZoneLimitFor(panelModel == Kestra32Model); }

QByteArray EncodePgm(const Rows &rows)
{
    // The image starts zero-filled, so an output without a row is sent as type 0, level 0V,
    // parameter and time 0; rows beyond the twelfth are ignored.
    QByteArray image(kPgmImageSize, 0);
    const int count = std::min<int>(int(rows.size()), kPgmOutputCount);
    for (int n = 0; n < count; ++n) {
        const Row &row = rows.at(n);
        const int offset = n * kPgmBytesPerOutput;
        // Example: a row of type 11 with OUTPUT "+12V" gives first byte 11 | 0x80 = 0x8B; any
        // other OUTPUT text leaves bit 7 clear.
        const bool high = RowText(row, kOutput) == PgmOutputTexts().at(0);
        image[offset] = char(ListValue(PgmTypeTexts(), row.value(kType)) | (high ? kRestHighBit : 0));
        image[offset + 1] = char(RowByte(row, kReasonNumber));
        image[offset + 2] = char(RowByte(row, kInterval));
    }
    return image;
}

bool DecodePgm(const QByteArray &image, int outputCount, Rows &rows)
{
    // The clamp keeps the length check and the loop within the twelve outputs; a negative count
    // becomes 0 and decodes nothing.
    outputCount = std::clamp(outputCount, 0, kPgmOutputCount);
    // Checked before any row is touched, so a short image leaves every row as it was.
    if (!HasImage(image, outputCount * kPgmBytesPerOutput))
        return false;
    // With fewer rows than outputs, only the existing rows are decoded.
    const int count = std::min<int>(outputCount, int(rows.size()));
    for (int n = 0; n < count; ++n) {
        Row &row = rows[n];
        const int offset = n * kPgmBytesPerOutput;
        const quint8 first = ByteAt(image, offset);
        // Example: a first byte of 0x26 has bit 7 clear, so OUTPUT becomes "0V" and the type value
        // is 38.
        row.insert(kOutput, PgmOutputTexts().at((first & kRestHighBit) ? 0 : 1));
        SetListTextOrKeep(row, kType, PgmTypeTexts(), first & kTypeMask);
        row.insert(kReasonNumber, int(ByteAt(image, offset + 1)));
        row.insert(kInterval, int(ByteAt(image, offset + 2)));
        // REASON is set only for a type that has a text; for a value of 42 to 127,
        // SetListTextOrKeep also leaves TYPE alone, so both keep their stored texts.
        if ((first & kTypeMask) < kPgmTypeCount)
            row.insert(kReason, PgmReasonFor(first & kTypeMask));
    }
    return true;
}

QString PgmReasonFor(int type)
{
    // The label does not depend on the zone limit, so 0 is passed; type 37 has reason -1 and gets
    // an empty label.
    const int reason = RuleFor(type, 0).reason;
    return reason < 0 ? QString() : PgmReasonTexts().at(reason);
}

void ApplyPgmRules(Row &row, int zoneLimit)
{
    // A TYPE that is none of the texts gives -1 and the row is left unchanged, REASON included.
    const int type = ListPosition(PgmTypeTexts(), row.value(kType));
    if (type < 0)
        return;
    const ParameterRule rule = RuleFor(type, zoneLimit);
    row.insert(kReason, PgmReasonFor(type));
    // std::clamp needs its lower bound not above its upper one; this holds that even when a
    // negative zone limit is passed. Example: type 38 with REASON_NUMBER 0 becomes 1; type 11 with
    // 20 on a panel whose zone limit is 16 becomes 16; type 37 always becomes 0.
    const int maximum = std::max(rule.minimum, rule.maximum);
    row.insert(kReasonNumber, std::clamp(RowInt(row, kReasonNumber), rule.minimum, maximum));
}

void ApplyPgmTimeRules(Row &row)
{
    // An unknown TYPE gives -1 and falls to the default branch, leaving INTERVAL as it is.
    const int type = ListPosition(PgmTypeTexts(), row.value(kType));
    switch (type) {
    case PgmType::Threatened:
    case PgmType::KeysOneThree:
    case PgmType::KeysFourSix:
    case PgmType::KeysSevenNine:
    case PgmType::CommunicationDone:
    case PgmType::CommunicationFailed:
    case PgmType::KeypadTamper:
    case PgmType::ArmedByCode:
        // Only 0 is raised; any other time of these types is kept.
        if (RowInt(row, kInterval) == 0)
            row.insert(kInterval, 1);
        break;
    case PgmType::ThreePulses:
    case PgmType::Thermostat:
        row.insert(kInterval, 0);
        break;
    default:
        break;
    }
}

// Runs the rules on a copy and compares only REASON_NUMBER, so a differing REASON label does not
// count. Example: type 24 with 120 gives true, since the rules would make it 97.
bool PgmParameterOutsideRules(const Row &row, int zoneLimit)
{
    Row ruled = row;
    ApplyPgmRules(ruled, zoneLimit);
    return RowInt(ruled, kReasonNumber) != RowInt(row, kReasonNumber);
}

// The same comparison for INTERVAL: type 27 with INTERVAL 5 gives true, and so does type 5 with
// INTERVAL 0.
bool PgmTimeOutsideRules(const Row &row)
{
    Row ruled = row;
    ApplyPgmTimeRules(ruled);
    return RowInt(ruled, kInterval) != RowInt(row, kInterval);
}

bool GetPgmArea(PanelLink &link, Rows &rows, int outputCount)
{
    // The frame lives until the function returns, so every read below happens inside it; when it
    // cannot start, nothing is read.
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // Outputs 1 and 2 from the area (its third output is read from the memory with the others).
    const std::optional<QByteArray> panel =
        ReadAreaBlocks(link, {kPgmArea, kPgmAreaReadBytes, getStatus(), {kAreaPercent}});
    if (!panel)
        return false;
    // The 6 area bytes are outputs 1 and 2; the 30 memory bytes appended after them start at image
    // offset 6, which is output 3, so the joined 36 bytes have the layout DecodePgm expects.
    QByteArray image = *panel;
    if (outputCount > kPgmOutputsSmallPanel) {
        const std::optional<QByteArray> expansion =
            ReadMemoryBlock(link, kPgmMemoryAddress, kPgmMemoryBytes, kMemoryPercent, QStringLiteral(" "));
        if (!expansion)
            return false;
        image += *expansion;
    }
    // Decoding only here, after every read has arrived, is what keeps the rows untouched when any
    // read fails.
    return DecodePgm(image, outputCount, rows);
}

bool SendPgmArea(PanelLink &link, const Rows &rows, int outputCount)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // Encoded once for both writes, so output 3, which lies both in the area (offsets 6 to 8) and
    // in the memory, is written with the same three bytes to each.
    const QByteArray image = EncodePgm(rows);
    if (!WriteAreaBlocks(link, {kPgmArea, kPgmAreaBytes, sendStatus(), {kAreaPercent}}, image.left(kPgmAreaBytes)))
        return false;
    // A panel with two outputs has no memory part; its area write still carries the third row's
    // bytes at offsets 6 to 8.
    if (outputCount <= kPgmOutputsSmallPanel)
        return true;
    return WriteMemoryBlock(link, kPgmMemoryAddress, image.mid(kPgmMemoryOffset, kPgmMemoryBytes), kMemoryPercent,
                            sendStatus());
}

const AreaDescription &PgmArea()
{
    static const QString small = QLatin1String(kPgmPartSmallPanel);
    static const QString large = QLatin1String(kPgmPartKestra32);
    // Maps a part name to an output count: "12" gives 12, any other part gives 2.
    auto outputs = [](const QString &part) { return part == large ? kPgmOutputCount : kPgmOutputsSmallPanel; };
    // The memory range is inclusive and ends at 0x0506 + 30 - 1 = 0x0523; the part chooser gives
    // "12" only to Kestra32Model.
    static const AreaDescription area{
        QStringLiteral("pgm"),
        {QLatin1String(kPgmTable)},
        {{kPgmArea, kPgmAreaBytes}},
        {{kPgmMemoryAddress, kPgmMemoryAddress + kPgmMemoryBytes - 1}},
        false,
        {small, large},
        [](int panelModel) { return QStringList{panelModel == Kestra32Model ? large : small}; },
        [outputs](PanelLink &link, TableSet &tables, const QString &part, int) {
            // The trailing int argument is not used by this area.
            return GetPgmArea(link, tables[QLatin1String(kPgmTable)], outputs(part));
        },
        [outputs](PanelLink &link, const TableSet &tables, const QString &part) {
            return SendPgmArea(link, tables.value(QLatin1String(kPgmTable)), outputs(part));
        },
    };
    return area;
}

}  // namespace delvo
