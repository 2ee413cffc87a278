#include "core/areas/zone_descriptions.h"

#include <algorithm>

#include "core/programming/packing.h"
#include "core/programming/panel_text.h"

namespace delvo {

namespace {

const QString kDescription = QStringLiteral("DESCRIPTION");

constexpr int kTextsAt = 16;    // zone z's text at 16 + 16(z - 1)
constexpr int kPresetsAt = 272; // zone z's preset number at 272 + (z - 1)
constexpr char kSpace = ' ';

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
    QByteArray image(kZoneDescriptionsImageSize, kSpace);
    for (int i = 0; i < kZoneDescriptionZones; ++i) {
        const QString description = i < zoneRows.size() ? RowText(zoneRows.at(i), kDescription) : QString();
        const int preset = NumberedListValue(ZoneDescriptionPresets(), description);
        image[kPresetsAt + i] = char(preset);
        if (preset == 0) {
            const QByteArray text = TextToPanel(description.left(kZoneDescriptionLength), PanelTextMode::Description);
            PutTextSlot(image, kTextsAt + i * kZoneDescriptionLength, kZoneDescriptionLength, text);
        }
    }
    return image;
}

bool DecodeZoneDescriptions(const QByteArray &image, Rows &zoneRows)
{
    if (!HasImage(image, kZoneDescriptionsImageSize))
        return false;
    const int count = std::min<int>(kZoneDescriptionZones, int(zoneRows.size()));
    for (int i = 0; i < count; ++i) {
        const int preset = ByteAt(image, kPresetsAt + i);
        if (preset == 0)
            zoneRows[i].insert(kDescription, PanelToText(image.mid(kTextsAt + i * kZoneDescriptionLength, kZoneDescriptionLength)));
        else
            SetListTextOrKeep(zoneRows[i], kDescription, ZoneDescriptionPresets(), preset - 1);
    }
    return true;
}

}  // namespace delvo
