#include "panelsim/sim_memory.h"

#include "panelsim/sim_panel.h"

namespace delvo::sim {

namespace {

constexpr quint8 kDeleteCommand = 0x68;
constexpr quint8 kResetCommand = 0x69;
constexpr quint8 kAck = 0x5A;
constexpr int kPeripherals = 48;
constexpr int kMaskBytes = 6;
constexpr quint16 kWirelessEnd = 0x5C60;
constexpr quint16 kPowerSupplies = 0x0D70;
constexpr int kPowerSuppliesSize = 49;
constexpr quint16 kOptionByte = 0x07CB;
constexpr quint8 kParametersArea = 0x01;
constexpr quint8 kTimesArea = 0x02;
constexpr quint8 kOutputsArea = 0x05;
constexpr quint16 kOutputsMemory = 0x0506;
constexpr int kExpansionOutputs = 10;
constexpr quint8 kPhonesArea = 0x06;
constexpr int kPhonesSize = 117;
constexpr quint8 kEncoderArea = 0x07;
constexpr quint16 kTestCodes = 0x20F0;

// Stations, attempts, formats A and B, test days, hours, test time, four reserved bytes, the four
// customer codes, the 41 report codes and four reserved bytes.
QByteArray EncoderFactoryImage()
{
    QByteArray image = QByteArray::fromHex("010A010101010005") + QByteArray(4, '\0');
    image += QByteArray(12 + 41 * 2, char(0xFF));
    image += QByteArray(4, '\0');
    return image;
}

// One image per peripheral: first address, bytes per peripheral, factory bytes of one peripheral.
struct PeripheralImage {
    quint16 address;
    QByteArray factory;
};

const QList<PeripheralImage> &PeripheralImages()
{
    static const QList<PeripheralImage> images = {
        {0x3401, QByteArray::fromHex("00")},            // type
        {0x3600, QByteArray::fromHex("00")},            // zone / partition
        {0x3D00, QByteArray::fromHex("0000")},          // PGM of keys 1 and 2
        {0x4D00, QByteArray::fromHex("03")},            // loss time
        {0x4E00, QByteArray::fromHex("FF")},            // siren partitions and signalling
        {0x4F00, QByteArray::fromHex("010101010205")},  // sounds, level - 1, shock sensitivity
        {0x5400, QByteArray::fromHex("01")},            // remote panic PGM
        {0x5B00, QByteArray::fromHex("8F")},            // fire partitions and flash
        {0x5C00, QByteArray::fromHex("0000")},          // terminals 1 and 2
    };
    return images;
}

// Puts peripheral i (0-based) of the wireless image back to its factory bytes.
void resetPeripheral(QByteArray &wireless, int i)
{
    for (const PeripheralImage &image : PeripheralImages()) {
        const int at = image.address - kSimWirelessBase + int(image.factory.size()) * i;
        wireless.replace(at, image.factory.size(), image.factory);
    }
}

// Factory zones, the same in every zone group: type 2 (perimeter), EOL, in use, affecting arming;
// restore at rest, dialler channel 1, no bell; partition 1; zone 1 with entry time 10. No alarm
// codes, no follower zones; descriptions blank (spaces, no preset).
QByteArray factoryZoneData()
{
    QByteArray data(64, '\0');
    data.replace(0, 16, QByteArray(16, char(0x52)));
    data.replace(16, 16, QByteArray(16, char(0x48)));
    data.replace(32, 16, QByteArray(16, char(0x01)));
    data[48] = char(10);
    return data;
}

QByteArray factoryZoneDescriptions()
{
    return QByteArray(272, ' ') + QByteArray(16, '\0');
}

void installZones(SimPanel &panel)
{
    panel.setArea(0x03, factoryZoneData());
    panel.setArea(0x0A, QByteArray(32, char(0xFF)));
    panel.setArea(0x09, factoryZoneDescriptions());
    panel.setMemory(0x0080, QByteArray(10, char(0xFF)));
    panel.setMemory(0x0100, factoryZoneData());
    panel.setMemory(0x0EC0, QByteArray(32, char(0xFF)));
    panel.setMemory(0x0920, factoryZoneDescriptions());
}

}  // namespace

QByteArray WirelessFactoryMemory()
{
    QByteArray wireless(kWirelessEnd - kSimWirelessBase, '\0');
    for (int i = 0; i < kPeripherals; ++i)
        resetPeripheral(wireless, i);
    wireless[0] = 0x00;  // receiver tamper supervised
    wireless.replace(0x3800 - kSimWirelessBase, 4, QByteArray::fromHex("0000020C"));
    return wireless;
}

QByteArray FreshPowerSupplies()
{
    const QByteArray supplies = QByteArray::fromHex("1E1E0000"                  // mains check delays
                                                    "02BC03E805DC02BC02BC"      // supply 1 currents
                                                    "02BC02BC02BC02BC02BC"      // supply 2
                                                    "00000000000000000000"      // supply 3
                                                    "00000000000000000000"      // supply 4
                                                    "071F0000"                  // outputs in use
                                                    "03");                      // tamper
    Q_ASSERT(supplies.size() == kPowerSuppliesSize);
    return supplies;
}

void UnprogramPowerSupplies(SimPanel &panel)
{
    panel.setMemory(kPowerSupplies, QByteArray(kPowerSuppliesSize, char(0xFF)));
}

void InstallMemoryAreas(SimPanel &panel)
{
    panel.setMemory(kSimWirelessBase, WirelessFactoryMemory());
    panel.setMemory(kPowerSupplies, FreshPowerSupplies());
    // Bit 1 of the option byte is set, as the program's parameters Send leaves it; bit 7 stands for
    // an option of the panel's own that the program must keep.
    panel.setMemory(kOptionByte, QByteArray(1, char(0x82)));
    // Parameters: siren and encoder, continuous, arm with alarm, no deactivation, tone dialling
    // with wait for dial tone, no line or mains check, a message; the bells byte stays 0.
    panel.setArea(kParametersArea, QByteArray::fromHex("0100010000000000000000") + QByteArray("  ALARM SYSTEM  "));
    // Times: exit 30 s in both partitions, general alarm 4 min, 24-hour zones 60 s, every auto time
    // off, no days, fire zones 5 min.
    panel.setArea(kTimesArea, QByteArray::fromHex("1E1E043CFFFFFFFFFFFFFFFF000005"));
    installZones(panel);
    panel.setArea(kOutputsArea, QByteArray::fromHex("990100" "A10100" "000100"));
    panel.setMemory(kOutputsMemory, QByteArray::fromHex("000100").repeated(kExpansionOutputs));
    panel.setArea(kPhonesArea, QByteArray(kPhonesSize, char(0xFF)));
    panel.setArea(kEncoderArea, EncoderFactoryImage());
    panel.setMemory(kTestCodes, QByteArray::fromHex("060002060002"));

    SimPanel *p = &panel;
    panel.setCommandHandler(kDeleteCommand, [p](const QByteArray &payload) -> std::optional<QByteArray> {
        if (payload.size() != 2 + kMaskBytes || payload[1] != 0)
            return std::nullopt;
        QByteArray wireless = p->memory(kSimWirelessBase, kWirelessEnd - kSimWirelessBase);
        for (int i = 0; i < kPeripherals; ++i) {
            // Mask byte k (after 0x68 0x00) holds peripherals 8(5-k)+1 .. 8(5-k)+8.
            const auto mask = quint8(payload[2 + (kMaskBytes - 1 - i / 8)]);
            if (mask & (1u << (i % 8)))
                resetPeripheral(wireless, i);
        }
        p->setMemory(kSimWirelessBase, wireless);
        return QByteArray(1, char(kAck));
    });
    panel.setCommandHandler(kResetCommand, [p](const QByteArray &payload) -> std::optional<QByteArray> {
        if (payload.size() != 1)
            return std::nullopt;
        p->setMemory(kSimWirelessBase, WirelessFactoryMemory());
        return QByteArray(1, char(kAck));
    });
}

}  // namespace delvo::sim
