#include "core/areas/parameters.h"

#include "core/programming/packing.h"
#include "core/programming/panel_text.h"

namespace delvo {

namespace {

constexpr int kKestra16 = 0;
constexpr int kKestra32 = 1;
constexpr int kLumen = 2;
constexpr int kKestra16DaylightFirmware = 112;
constexpr int kKestra32DaylightFirmware = 34;

// Fault delays: the check flag, the delay, the image offset (0 there means "no check").
struct FaultDelay {
    const char *checkColumn;
    const char *delayColumn;
    int offset;
};

constexpr FaultDelay kFaultDelays[] = {
    {"MAINS_CHECK", "MAINS_FAULT_DELAY", 3},
    {"LINE_CHECK", "LINE_FAULT_DELAY", 4},
};

}  // namespace

const QStringList &DeviceTypeTexts()
{
    static const QStringList texts{QStringLiteral("ΣΕΙΡΗΝΑ"), QStringLiteral("ΣΕΙΡΗΝΑ + ΚΩΔΙΚΟΠΟΙΗΤΗΣ"), QStringLiteral("ΣΕΙΡΗΝΑ + ΤΗΛΕΦΩΝΗΤΗΣ"), QStringLiteral("ΣΕΙΡΗΝΑ + ΤΗΛΕΦΩΝΗΤΗΣ + ΚΩΔΙΚΟΠΟΙΗΤΗΣ")};
    return texts;
}

const QStringList &ArmOpenZonesActionTexts()
{
    static const QStringList texts{QStringLiteral("ΟΠΛΙΣΗ - ΣΥΝΑΓΕΡΜΟΣ"), QStringLiteral("ΟΠΛΙΣΗ - BYPASS ΣΙΩΠΗΡΟ"), QStringLiteral("ΟΠΛΙΣΗ - BYPASS ΗΧΗΡΟ"), QStringLiteral("FORCE ARM")};
    return texts;
}

const QStringList &AlarmTypeTexts()
{
    static const QStringList texts{QStringLiteral("ΣΥΝΕΧΗΣ"), QStringLiteral("ΔΙΑΚΟΠΤΟΜΕΝΟΣ")};
    return texts;
}

const QStringList &DialModeTexts()
{
    static const QStringList texts{QStringLiteral("ΠΑΛΜΙΚΟΣ"), QStringLiteral("ΤΟΝΙΚΟΣ")};
    return texts;
}

const QStringList &LineAlarmTypeTexts()
{
    static const QStringList texts{QStringLiteral("ΒΟΜΒΗΤΗΣ"), QStringLiteral("ΒΟΜΒΗΤΗΣ + ΣΕΙΡΗΝΑ")};
    return texts;
}

QByteArray EncodeParameters(const Row &parameters)
{
    const Row &p = parameters;
    QByteArray image(kParametersImageSize, 0);
    image[0] = char(PutBitField(ListValue(DeviceTypeTexts(), p.value("DEVICE_TYPE")), 0, 2)
                    | PutBitField(ListValue(AlarmTypeTexts(), p.value("ALARM_TYPE")), 3, 1)
                    | PutBitField(ListValue(ArmOpenZonesActionTexts(), p.value("ARM_OPEN_ZONES_ACTION")), 4, 2)
                    | BitIf(RowFlag(p, "AUTO_HOME"), 6));
    image[1] = char(RowByte(p, "ZONE_DEACTIVATE_NUMBER"));
    image[2] = char(PutBitField(ListValue(DialModeTexts(), p.value("DIAL_MODE")), 0, 1)
                    | PutBitField(ListValue(LineAlarmTypeTexts(), p.value("LINE_ALARM_TYPE")), 1, 1)
                    | BitIf(!RowFlag(p, "WAIT_DIAL_TONE"), 2));
    for (const FaultDelay &delay : kFaultDelays)
        image[delay.offset] = char(RowFlag(p, delay.checkColumn) ? RowByte(p, delay.delayColumn) : 0);
    const QString message = RowText(p, "DISPLAY_MESSAGE").left(kDisplayMessageSize);
    PutTextSlot(image, kDisplayMessageOffset, kDisplayMessageSize, TextToPanel(message, PanelTextMode::Message));
    return image;
}

bool DecodeParameters(const QByteArray &image, Row &parameters)
{
    if (!HasImage(image, kParametersImageSize))
        return false;
    Row &p = parameters;
    const quint8 general = ByteAt(image, 0);
    p.insert("DEVICE_TYPE", ListText(DeviceTypeTexts(), BitField(general, 0, 2)));
    p.insert("ALARM_TYPE", ListText(AlarmTypeTexts(), BitField(general, 3, 1)));
    p.insert("ARM_OPEN_ZONES_ACTION", ListText(ArmOpenZonesActionTexts(), BitField(general, 4, 2)));
    p.insert("AUTO_HOME", BitSet(general, 6));
    p.insert("ZONE_DEACTIVATE_NUMBER", int(ByteAt(image, 1)));
    const quint8 dialler = ByteAt(image, 2);
    p.insert("DIAL_MODE", ListText(DialModeTexts(), BitField(dialler, 0, 1)));
    p.insert("LINE_ALARM_TYPE", ListText(LineAlarmTypeTexts(), BitField(dialler, 1, 1)));
    p.insert("WAIT_DIAL_TONE", !BitSet(dialler, 2));
    for (const FaultDelay &delay : kFaultDelays) {
        const quint8 minutes = ByteAt(image, delay.offset);
        p.insert(delay.checkColumn, minutes != 0);
        if (minutes != 0)
            p.insert(delay.delayColumn, int(minutes));
    }
    p.insert("DISPLAY_MESSAGE", PanelToText(image.mid(kDisplayMessageOffset, kDisplayMessageSize)));
    return true;
}

QByteArray EncodeBells(const Row &parameters)
{
    return QByteArray(1, char(BitIf(RowFlag(parameters, "BELL_PART1"), 0) | BitIf(RowFlag(parameters, "BELL_PART2"), 1)));
}

bool DecodeBells(const QByteArray &reply, Row &parameters)
{
    if (!HasImage(reply, 1))
        return false;
    parameters.insert("BELL_PART1", BitSet(ByteAt(reply, 0), 0));
    parameters.insert("BELL_PART2", BitSet(ByteAt(reply, 0), 1));
    return true;
}

QByteArray EncodeDaylight(const Row &parameters)
{
    return QByteArray(1, char(RowFlag(parameters, "AUTO_DAYLIGHT") ? 1 : 0));
}

bool DecodeDaylight(const QByteArray &reply, Row &parameters)
{
    if (!HasImage(reply, 1))
        return false;
    parameters.insert("AUTO_DAYLIGHT", ByteAt(reply, 0) != 0);
    return true;
}

bool SupportsAutoDaylight(int panelModel, int firmwareVersion)
{
    switch (panelModel) {
    case kKestra16:
        return firmwareVersion >= kKestra16DaylightFirmware;
    case kKestra32:
        return firmwareVersion >= kKestra32DaylightFirmware;
    case kLumen:
        return true;
    default:
        return false;
    }
}

}  // namespace delvo
