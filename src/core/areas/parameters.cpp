/*
 * Converts the Parameters row into the panel's parameters area image, a one-byte bells area and a
 * one-byte daylight flag, and back. Get reads the image, the bells, the daylight byte (only when
 * model and firmware support it) and the option byte, decoding into a copy that replaces the row
 * only after every step succeeds. Send first makes sure the option byte of this connection is
 * known, then writes the image, the bells, the daylight byte when supported, and finally the
 * option byte. RestoreFactorySettings asks the user, clears what the link knows of the panel's
 * programming and sends the restore command.
 */
#include "core/areas/parameters.h"

#include "core/base/front.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"
#include "core/programming/panel_text.h"

namespace delvo {

namespace {

namespace C = ParametersColumn;

// These are the values compared with link.panel.model; the firmware numbers are the lowest
// versions that get the daylight byte.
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
    {C::MainsCheck, C::MainsFaultDelay, 3},
    {C::LineCheck, C::LineFaultDelay, 4},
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
    // PutBitField takes a value, a start bit and a width. Example: device type index 2, alarm type
    // index 1, arm action index 3 and auto home together give 0x02 | 0x08 | 0x30 | 0x40 = 0x7A;
    // bit 2 stays 0.
    image[0] = char(PutBitField(ListValue(DeviceTypeTexts(), p.value(C::DeviceType)), 0, 2)
                    | PutBitField(ListValue(AlarmTypeTexts(), p.value(C::AlarmType)), 3, 1)
                    | PutBitField(ListValue(ArmOpenZonesActionTexts(), p.value(C::ArmOpenZonesAction)), 4, 2)
                    | BitIf(RowFlag(p, C::AutoHome), 6));
    image[1] = char(RowByte(p, C::ZoneDeactivateNumber));
    image[2] = char(PutBitField(ListValue(DialModeTexts(), p.value(C::DialMode)), 0, 1)
                    | PutBitField(ListValue(LineAlarmTypeTexts(), p.value(C::LineAlarmType)), 1, 1)
                    | BitIf(!RowFlag(p, C::WaitDialTone), 2));
    for (const FaultDelay &delay : kFaultDelays)
        image[delay.offset] = char(RowFlag(p, delay.checkColumn) ? RowByte(p, delay.delayColumn) : 0);
    // The text is cut to the slot size in characters before it is converted to the panel's text.
    const QString message = RowText(p, C::DisplayMessage).left(kDisplayMessageSize);
    PutTextSlot(image, kDisplayMessageOffset, kDisplayMessageSize, TextToPanel(message, PanelTextMode::Message));
    return image;
}

bool DecodeParameters(const QByteArray &image, Row &parameters)
{
    // A short image is refused before any column changes.
    if (!HasImage(image, kParametersImageSize))
        return false;
    Row &p = parameters;
    const quint8 general = ByteAt(image, 0);
    p.insert(C::DeviceType, ListText(DeviceTypeTexts(), BitField(general, 0, 2)));
    p.insert(C::AlarmType, ListText(AlarmTypeTexts(), BitField(general, 3, 1)));
    p.insert(C::ArmOpenZonesAction, ListText(ArmOpenZonesActionTexts(), BitField(general, 4, 2)));
    p.insert(C::AutoHome, BitSet(general, 6));
    p.insert(C::ZoneDeactivateNumber, int(ByteAt(image, 1)));
    const quint8 dialler = ByteAt(image, 2);
    p.insert(C::DialMode, ListText(DialModeTexts(), BitField(dialler, 0, 1)));
    p.insert(C::LineAlarmType, ListText(LineAlarmTypeTexts(), BitField(dialler, 1, 1)));
    p.insert(C::WaitDialTone, !BitSet(dialler, 2));
    for (const FaultDelay &delay : kFaultDelays) {
        const quint8 minutes = ByteAt(image, delay.offset);
        p.insert(delay.checkColumn, minutes != 0);
        // When the byte is 0, only the check flag is cleared; the stored delay is kept for when
        // the check is turned back on.
        if (minutes != 0)
            p.insert(delay.delayColumn, int(minutes));
    }
    p.insert(C::DisplayMessage, PanelToText(image.mid(kDisplayMessageOffset, kDisplayMessageSize)));
    return true;
}

QByteArray EncodeBells(const Row &parameters)
{
    // Bit 0 holds the partition 1 bell and bit 1 the partition 2 bell; every other bit is sent as
    // 0.
    return QByteArray(1, char(BitIf(RowFlag(parameters, C::BellPart1), 0) | BitIf(RowFlag(parameters, C::BellPart2), 1)));
}

bool DecodeBells(const QByteArray &reply, Row &parameters)
{
    if (!HasImage(reply, 1))
        return false;
    parameters.insert(C::BellPart1, BitSet(ByteAt(reply, 0), 0));
    parameters.insert(C::BellPart2, BitSet(ByteAt(reply, 0), 1));
    return true;
}

QByteArray EncodeDaylight(const Row &parameters)
{
    return QByteArray(1, char(RowFlag(parameters, C::AutoDaylight) ? 1 : 0));
}

bool DecodeDaylight(const QByteArray &reply, Row &parameters)
{
    if (!HasImage(reply, 1))
        return false;
    // Any nonzero byte reads as daylight on, while EncodeDaylight only ever sends 1 or 0.
    parameters.insert(C::AutoDaylight, ByteAt(reply, 0) != 0);
    return true;
}

bool SupportsAutoDaylight(int panelModel, int firmwareVersion)
{
    // An unknown model gets no daylight byte.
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

namespace {

const QString &getStatusText()
{
    static const QString text = QStringLiteral("Λήψη προγραμματισμού παραμέτρων...");
    return text;
}

const QString &getBellsStatusText()
{
    static const QString text = QStringLiteral("Λήψη προγραμματισμού κουδουνιών τμημάτων...");
    return text;
}

// The daylight byte travels only to a panel that has it.
bool hasDaylight(const PanelLink &link)
{
    // Get and Send both decide from the model and firmware already on link.panel, so they agree on
    // whether the byte travels.
    return SupportsAutoDaylight(link.panel.model, link.panel.firmwareVersion);
}

// Reads the option byte into link.panel.
bool readOptionByte(PanelLink &link, int percent)
{
    const std::optional<QByteArray> option = ReadMemoryBlock(link, kOptionByteAddress, 1, percent, QString());
    if (!option)
        return false;
    // The byte is kept on link.panel, where SendParametersArea later takes it to build the value
    // it writes back.
    link.panel.setStoredOptionByte(ByteAt(*option, 0));
    return true;
}

}  // namespace

bool GetParametersArea(PanelLink &link, Row &parameters)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // Decoded into a copy: the row changes only when every step has arrived.
    Row row = parameters;
    const std::optional<QByteArray> image =
        ReadAreaBlocks(link, {kParametersArea, kParametersImageSize, getStatusText(), {40}});
    if (!image || !DecodeParameters(*image, row))
        return false;
    const std::optional<QByteArray> bells = ReadAreaBlocks(link, {kBellsArea, 1, getBellsStatusText(), {60}});
    if (!bells || !DecodeBells(*bells, row))
        return false;
    if (hasDaylight(link)) {
        // The daylight read shows the bells status text.
        const std::optional<QByteArray> daylight = ReadMemoryBlock(link, kDaylightAddress, 1, 70, getBellsStatusText());
        if (!daylight || !DecodeDaylight(*daylight, row))
            return false;
    }
    // The option byte is read last. A failure here still discards the decoded row, even though the
    // earlier blocks arrived.
    if (!readOptionByte(link, 90))
        return false;
    parameters = row;
    return true;
}

bool SendParametersArea(PanelLink &link, const Row &parameters)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // The option byte goes back with bit 1 set and every other bit as the panel holds it: never
    // written from a value of another connection (or from none).
    if (!link.panel.optionByteRead && !readOptionByte(link, 10))
        return false;
    // Each write that fails returns at once; blocks written before it stay on the panel.
    if (!WriteAreaBlocks(link, {kParametersArea, kParametersImageSize, QStringLiteral("Αποστολή προγραμματισμού παραμέτρων..."), {40}},
                         EncodeParameters(parameters)))
        return false;
    if (!WriteAreaBlocks(link, {kBellsArea, 1, QStringLiteral("Αποστολή προγραμματισμού κουδουνιών τμημάτων..."), {60}},
                         EncodeBells(parameters)))
        return false;
    if (hasDaylight(link) && !WriteMemoryBlock(link, kDaylightAddress, EncodeDaylight(parameters), 80, QString()))
        return false;
    return WriteMemoryBlock(link, kOptionByteAddress, QByteArray(1, char(OptionByteToSend(link.panel.StoredOptionByte))),
                            90, QString());
}

bool RestoreFactorySettings(PanelLink &link)
{
    // The check comes before the question, so no confirmation is shown while another operation
    // runs.
    if (link.OperationInProgress)
        return false;
    const Answer answer = Front::instance().ask(QStringLiteral("Επιβεβαίωση επαναφοράς"),
                                                QStringLiteral("Είστε βέβαιοι ότι θέλετε να επαναφέρετε τις αρχικές ρυθμίσεις;"),
                                                Buttons::OkCancel, MessageIcon::Warning);
    if (answer != Answer::Ok)
        return false;
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    // Whether or not its acknowledgement comes, what the connection saw of the panel may be gone.
    link.panel.forgetProgramming();
    // The restore command travels as a one-byte request with the programming timeout.
    return link.WritePanelBlock(link.timing().programmingTimeoutMs, 50,
                                QStringLiteral("Αποστολή προγραμματισμού αρχικών ρυθμίσεων..."),
                                MakeRequest(QByteArray(1, char(kFactoryRestoreCommand))));
}

const AreaDescription &ParametersArea()
{
    static const AreaDescription area{
        QStringLiteral("parameters"),
        {QLatin1String(kParametersTable)},
        {{kParametersArea, kParametersImageSize}, {kBellsArea, 1}},
        {{kDaylightAddress, kDaylightAddress}, {kOptionByteAddress, kOptionByteAddress}},
        false,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            // SingleRow gives the row to be decoded in place, and GetParametersArea assigns it
            // only on success.
            return GetParametersArea(link, SingleRow(tables, QLatin1String(kParametersTable)));
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            // Send takes row 0 of the Parameters table.
            return SendParametersArea(link, tables.value(QLatin1String(kParametersTable)).value(0));
        },
    };
    return area;
}

}  // namespace delvo
