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

void InstallMemoryAreas(SimPanel &panel)
{
    panel.setMemory(kSimWirelessBase, WirelessFactoryMemory());
    panel.setMemory(kPowerSupplies, QByteArray(kPowerSuppliesSize, char(0xFF)));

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
