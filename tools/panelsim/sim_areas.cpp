#include "panelsim/sim_areas.h"

namespace delvo::sim {

// One row per area. Each programming area adds its row here; its content starts as zeros
// (the access area is built from the panel's identity) and can be preloaded from a state file.
static const QList<SimArea> kAreas = {
    {0x01, 27, "parameters"},
    {0x02, 15, "times"},
    {0x03, 64, "zone data"},
    {0x04, 490, "codes"},
    {0x05, 9, "outputs"},
    {0x06, 117, "phones"},
    {0x07, 110, "encoder"},
    {kAccessArea, 11, "access"},
    {0x09, 288, "zone descriptions"},
    {0x0A, 32, "alarm codes"},
    {0x0B, 1, "partition bells"},
};

// One row per memory range a programming page uses.
static const QList<SimMemoryRange> kMemoryRanges = {
    {0x0009, 1, "auto daylight"},
    {0x0080, 10, "zone follower bits (2 per zone table)"},
    {0x0100, 64, "expansion zone data"},
    {0x0506, 30, "outputs 3 to 12 (output 3 is also in area 05)"},
    {0x07CB, 1, "option byte"},
    {0x0920, 288, "expansion zone descriptions"},
    {0x0D70, 49, "bus power supplies"},
    {0x0EC0, 32, "expansion alarm codes"},
    {0x1580, 246, "TCP/IP module"},
    {0x20F0, 6, "encoder test codes (Contact ID)"},
    {0x3400, 0x5C60 - 0x3400, "wireless peripherals and receiver (17 blocks)"},
    {0x5600, 77, "SMS events of partition 1"},
    {0x5700, 77, "SMS events of partition 2"},
    {0x5800, 6, "SMS languages"},
};

const QList<SimArea> &SimAreas()
{
    return kAreas;
}

const QList<SimMemoryRange> &SimMemoryRanges()
{
    return kMemoryRanges;
}

const SimArea *FindSimArea(quint8 number)
{
    for (const SimArea &a : kAreas) {
        if (a.number == number)
            return &a;
    }
    return nullptr;
}

}  // namespace delvo::sim
