/*
 * Decodes the 49-byte status reply into a PanelStatus and builds the bypass and arm requests.
 * DecodePanelStatus splits bytes with DecodeZoneByte, DecodePartitionByte and bit.
 * HasThirtyTwoZones decides, by model, whether the second zone block and the extra PGM bytes are
 * read. The battery helpers turn the raw measurement into millivolts and then into the page's
 * text.
 */
#include "core/monitoring/panel_status.h"

#include <cmath>

#include "core/base/text.h"
#include "core/link/connection.h"

namespace delvo {

namespace {

constexpr int kSecondZoneBlock = 30;

bool bit(quint8 byte, int n)
{
    return (byte >> n) & 1;
}

}  // namespace

const QStringList &ZoneLineStateTexts()
{
    static const QStringList texts{QStringLiteral("N.C."), QStringLiteral("1K3"),  QStringLiteral("2K2"),
                                   QStringLiteral("3K3"),  QStringLiteral("5K5"),  QStringLiteral("N.0."),
                                   u("ΕΚΤΟΣ ΠΕΡΙΟΧΗΣ"),   QStringLiteral("Error")};
    return texts;
}

const QStringList &PartitionStateTexts()
{
    static const QStringList texts{u("ΑΦΟΠΛΙΣΜΕΝΟ"),       u("ΟΠΛΙΣΗ"),
                                   u("ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ"), u("ΟΠΛΙΣΗ AUTO"),
                                   u("ΟΠΛΙΣΗ BYPASS"),      u("ΟΠΛΙΣΗ STAY-BYPASS"),
                                   u("ΟΠΛΙΣΗ STAY-DELAY"),  u("STAY-DELAY-BYPASS")};
    return texts;
}

ZoneState DecodeZoneByte(quint8 byte)
{
    // 0x5A gives line state 2 ("2K2"), in use, violated, not tampered, bypassed.
    return {byte & 0x07, bit(byte, 3), bit(byte, 4), bit(byte, 5), bit(byte, 6)};
}

PartitionState DecodePartitionByte(quint8 byte)
{
    // 0x24 gives mode 2 ("ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ") with the alarm bit set.
    return {(byte >> 1) & 0x07, bit(byte, 5)};
}

bool HasThirtyTwoZones(int panelModel)
{
    return panelModel == Kestra32Model;
}

std::optional<PanelStatus> DecodePanelStatus(const QByteArray &payload, int panelModel)
{
    if (payload.size() < kStatusBytes)
        return std::nullopt;
    const auto at = [&payload](int i) { return quint8(payload.at(i)); };
    const bool wide = HasThirtyTwoZones(panelModel);
    PanelStatus s;
    for (int z = 0; z < 16; ++z)
        s.zones.append(DecodeZoneByte(at(z)));
    // Zones 17..32 sit at offset 30, after the partition, flag and clock bytes, so the list stays
    // in zone order.
    if (wide)
        for (int z = 0; z < 16; ++z)
            s.zones.append(DecodeZoneByte(at(kSecondZoneBlock + z)));
    s.partitions[0] = DecodePartitionByte(at(16));
    s.partitions[1] = DecodePartitionByte(at(17));
    s.mainsFailure = bit(at(18), 0);
    s.fuseBlown = bit(at(18), 3);
    s.sirenTrouble = bit(at(18), 4);
    s.sirenSounding = bit(at(18), 5);
    s.outputs = {bit(at(19), 0), bit(at(19), 1)};
    // Outputs are appended in PGM order: 1 and 2 from byte 19, then 3..10 from byte 46, then 11
    // and 12 from byte 47.
    if (wide) {
        for (int n = 0; n < 8; ++n)
            s.outputs.append(bit(at(46), n));
        s.outputs.append(bit(at(47), 0));
        s.outputs.append(bit(at(47), 1));
    }
    s.keypads = at(20) & 0x0F;
    s.zoneExpansion = bit(at(20), 4);
    s.pgmExpansion = bit(at(20), 5);
    s.wirelessReceiver = bit(at(20), 6);
    s.batteryRaw = at(21) * 256 + at(22);
    s.clock = {at(23), at(24), at(25), at(26), at(27), at(28)};
    s.alarmCause = at(29);
    s.gprsModule = bit(at(48), 0);
    s.tcpModule = bit(at(48), 1);
    return s;
}

int BatteryMillivolts(int raw)
{
    // Raw 600 gives 600 × 5000 / 1023 ≈ 2932.6, times 4.08 ≈ 11964.8, so 11965 mV, shown as "12.0
    // V".
    return int(std::lround(raw * 5000.0 / 1023.0 * 4.08));
}

QString BatteryText(int millivolts, const QLocale &locale)
{
    if (millivolts == 0)
        return QStringLiteral("----");
    return QStringLiteral("%1 V").arg(locale.toString(millivolts / 1000.0, 'f', 1), -3);
}

bool BatteryLow(int millivolts)
{
    return millivolts <= kBatteryLowMv;
}

quint8 BypassZoneByte(bool onTicked, bool onEnabled, bool offTicked)
{
    // A zone bypassed now with its "off" box ticked gives 0x00. An enabled "on" box left unticked
    // also gives 0x00.
    return onTicked || (!onEnabled && !offTicked) ? kZoneBypassedByte : 0x00;
}

QByteArray BypassBlock(const QByteArray &zoneBytes)
{
    return QByteArray(1, char(kBypassCommand)) + zoneBytes;
}

QByteArray ArmBlock(int partition, int mode)
{
    QByteArray block;
    block.append(char(kArmCommand)).append(char(partition)).append(char(mode));
    return block;
}

}  // namespace delvo
