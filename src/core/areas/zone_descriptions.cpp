/*
 * Converts zone descriptions between the zone rows and a fixed-size image, and moves that image to
 * and from the panel. Each zone has a preset byte and a text slot. A description matching a preset
 * entry goes as its number with the slot left as spaces, and any other text goes in the slot with
 * preset 0. Zone table kExpansionTable is read and written as separate memory blocks at their own
 * addresses, while the other tables move through the area block loop. Rows change only after the
 * whole image has arrived.
 */
#include "core/areas/zone_descriptions.h"

#include <algorithm>

#include "core/areas/zones.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"
#include "core/programming/panel_text.h"

namespace delvo {

namespace {

const QString kDescription = QLatin1String(ZonesColumn::Description);

constexpr int kTextsAt = 16;    // zone z's text at 16 + 16(z - 1)
constexpr int kPresetsAt = 272; // zone z's preset number at 272 + (z - 1)
constexpr char kSpace = ' ';

constexpr int kExpansionTable = 1;  // the zone expansion's descriptions live in panel memory
// Progress for each transfer step in order, one entry per block, so there are at most five steps.
const QList<int> kPercents{15, 30, 45, 60, 75};
const QString kGetPanelText = QStringLiteral("Λήψη περιγραφών ζωνών πίνακα...");
const QString kGetExpansionText = QStringLiteral("Λήψη περιγραφών ζωνών επέκτασης Νο1...");
const QString kSendPanelText = QStringLiteral("Αποστολή περιγραφών ζωνών πίνακα...");
const QString kSendExpansionText = QStringLiteral("Αποστολή περιγραφών ζωνών επέκτασης Νο1...");

}  // namespace

const QStringList &ZoneDescriptionPresets()
{
    static const QStringList texts = {
        QStringLiteral("1. ΕΠΑΦΗ ΕΙΣΟΔΟΥ"),
        QStringLiteral("2. ΕΠΑΦΗ ΠΑΡΑΘΥΡΟΥ"),
        QStringLiteral("3. ΕΠΑΦΗ ΚΟΥΖΙΝΑΣ"),
        QStringLiteral("4. RADAR ΚΑΘΙΣΤΙΚΟΥ"),
        QStringLiteral("5. RADAR ΔΩΜΑΤΙΟΥ"),
        QStringLiteral("6. RADAR ΞΕΝΩΝΑ"),
        QStringLiteral("7. RADAR ΚΟΥΖΙΝΑΣ"),
        QStringLiteral("8. RADAR ΔΙΑΔΡΟΜΟΥ"),
        QStringLiteral("9. RADAR ΑΠΟΘΗΚΗΣ"),
        QStringLiteral("10. ΠΥΡ/ΤΗΣ ΚΟΥΖΙΝΑΣ"),
        QStringLiteral("11. ΑΝΙΧ/ΤΗΣ ΘΡΑΥΣΗΣ"),
        QStringLiteral("12. ΥΠΟΓΕΙΟ"),
        QStringLiteral("13. ΙΣΟΓΕΙΟ"),
        QStringLiteral("14. ΗΜΙΟΡΟΦΟΣ"),
        QStringLiteral("15. 1ος ΟΡΟΦΟΣ"),
        QStringLiteral("16. 2ος ΟΡΟΦΟΣ"),
        QStringLiteral("17. 3ος ΟΡΟΦΟΣ"),
        QStringLiteral("18. 4ος ΟΡΟΦΟΣ"),
        QStringLiteral("19. ΔΩΜΑΤΙΟ 1"),
        QStringLiteral("20. ΔΩΜΑΤΙΟ 2"),
        QStringLiteral("21. ΔΩΜΑΤΙΟ 3"),
        QStringLiteral("22. ΔΩΜΑΤΙΟ 4"),
        QStringLiteral("23. ΔΩΜΑΤΙΟ 5"),
        QStringLiteral("24. ΚΑΘΙΣΤΙΚΟ"),
        QStringLiteral("25. ΚΟΥΖΙΝΑ"),
        QStringLiteral("26. ΞΕΝΩΝΑΣ"),
        QStringLiteral("27. ΓΡΑΦΕΙΟ"),
        QStringLiteral("28. ΛΟΥΤΡΟ"),
        QStringLiteral("29. W.C."),
        QStringLiteral("30. ΔΙΑΔΡΟΜΟΣ"),
        QStringLiteral("31. ΚΗΠΟΣ"),
        QStringLiteral("32. ΧΩΡΟΣ ΣΤΑΘΜΕΥΣΗΣ"),
        QStringLiteral("33. ΑΠΟΘΗΚΗ"),
        QStringLiteral("34. ΚΛΙΜΑΚΟΣΤΑΣΙΟ"),
        QStringLiteral("35. ΛΕΒΗΤΟΣΤΑΣΙΟ"),
        QStringLiteral("36. ΕΡΓΑΣΤΗΡΙΟ"),
        QStringLiteral("37. ΕΙΣΟΔΟΣ"),
        QStringLiteral("38. ΕΜΠΡΟΣ ΘΥΡΑ"),
        QStringLiteral("39. ΠΙΣΩ ΘΥΡΑ"),
        QStringLiteral("40. ΠΛΕΥΡΙΚΗ ΘΥΡΑ"),
        QStringLiteral("41. ΠΑΡΑΘΥΡΟ"),
    };
    return texts;
}

QByteArray EncodeZoneDescriptions(const Rows &zoneRows)
{
    // Filled with spaces, so the slots of preset zones and every byte not written below go out as
    // spaces.
    QByteArray image(kZoneDescriptionsImageSize, kSpace);
    for (int i = 0; i < kZoneDescriptionZones; ++i) {
        // Zones beyond the last row are encoded from an empty description.
        const QString description = i < zoneRows.size() ? RowText(zoneRows.at(i), kDescription) : QString();
        // A nonzero preset number stands for the whole text, and 0 means the text is stored in the
        // slot.
        const int preset = NumberedListValue(ZoneDescriptionPresets(), description);
        image[kPresetsAt + i] = char(preset);
        if (preset == 0) {
            // The text is cut to the slot length before conversion to the panel's text form.
            const QByteArray text = TextToPanel(description.left(kZoneDescriptionLength), PanelTextMode::Description);
            PutTextSlot(image, kTextsAt + i * kZoneDescriptionLength, kZoneDescriptionLength, text);
        }
    }
    return image;
}

bool DecodeZoneDescriptions(const QByteArray &image, Rows &zoneRows)
{
    // A short image is refused before any row changes.
    if (!HasImage(image, kZoneDescriptionsImageSize))
        return false;
    // Only as many zones as there are rows are decoded, and extra image zones are skipped.
    const int count = std::min<int>(kZoneDescriptionZones, int(zoneRows.size()));
    for (int i = 0; i < count; ++i) {
        // Preset n selects list position n - 1, the inverse of the numbering used when encoding.
        // Preset 0 reads the text slot.
        const int preset = ByteAt(image, kPresetsAt + i);
        if (preset == 0)
            zoneRows[i].insert(kDescription, PanelToText(image.mid(kTextsAt + i * kZoneDescriptionLength, kZoneDescriptionLength)));
        else
            SetListTextOrKeep(zoneRows[i], kDescription, ZoneDescriptionPresets(), preset - 1);
    }
    return true;
}

bool GetZoneDescriptions(PanelLink &link, int k, Rows &zoneRows)
{
    // An out-of-range table index fails before an operation is opened.
    if (k < 0 || k >= kZoneTableCount)
        return false;
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    std::optional<QByteArray> image;
    // The expansion's blocks are read one by one and appended in array order. The first block that
    // fails ends the Get with the rows untouched.
    if (k == kExpansionTable) {
        image = QByteArray();
        for (int i = 0; i < int(std::size(kZoneDescriptionMemoryBlocks)); ++i) {
            const ZoneDescriptionMemoryBlock &block = kZoneDescriptionMemoryBlocks[i];
            const std::optional<QByteArray> part =
                ReadMemoryBlock(link, block.address, block.count, kPercents.at(i), kGetExpansionText);
            if (!part)
                return false;
            image->append(*part);
        }
    } else {
        image = ReadAreaBlocks(link, {kZoneDescriptionsArea, kZoneDescriptionsImageSize, kGetPanelText, kPercents});
    }
    // Decoded only after the fifth reply: a Get that broke off changes no description.
    return image && DecodeZoneDescriptions(*image, zoneRows);
}

bool SendZoneDescriptions(PanelLink &link, int k, const Rows &zoneRows)
{
    if (k < 0 || k >= kZoneTableCount)
        return false;
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const QByteArray image = EncodeZoneDescriptions(zoneRows);
    // Other tables write the whole image through the area loop. The expansion instead sends each
    // block's slice, taken at the block's offset in the image.
    if (k != kExpansionTable)
        return WriteAreaBlocks(link, {kZoneDescriptionsArea, kZoneDescriptionsImageSize, kSendPanelText, kPercents}, image);
    for (int i = 0; i < int(std::size(kZoneDescriptionMemoryBlocks)); ++i) {
        const ZoneDescriptionMemoryBlock &block = kZoneDescriptionMemoryBlocks[i];
        if (!WriteMemoryBlock(link, block.address, image.mid(block.offset, block.count), kPercents.at(i),
                              kSendExpansionText))
            return false;
    }
    return true;
}

const AreaDescription &ZoneDescriptionsArea()
{
    // The area's memory is one range, from the first block's address through the last byte of the
    // last block.
    const ZoneDescriptionMemoryBlock &last = kZoneDescriptionMemoryBlocks[std::size(kZoneDescriptionMemoryBlocks) - 1];
    static const AreaDescription area = ZoneGroupArea(
        QStringLiteral("zone-descriptions"), {{kZoneDescriptionsArea, kZoneDescriptionsImageSize}},
        {{kZoneDescriptionMemoryBlocks[0].address, last.address + last.count - 1}}, &GetZoneDescriptions,
        &SendZoneDescriptions);
    return area;
}

}  // namespace delvo
