#pragma once
// Memory ranges of the simulated panel that the program moves with the read- and write-memory
// requests (0x66, 0x67), with the content a fresh panel holds there, and the wireless commands
// that change that memory: delete peripherals (0x68) and the wireless factory reset (0x69).
//
// Factory state of the wireless memory (a fresh panel, and the state a reset 0x69 restores):
//   0x3400 receiver tamper 00 (supervised); 0x3401..0x3430 type bytes 00 (no peripheral enrolled);
//   0x3800 receiver 00 00 02 0C (jamming: no action, no time; loss: central station, 12 h);
//   per peripheral n: zone/part 00, PGM pair 00 00, loss time 03, siren byte FF (partitions 1-4
//   control it and signal), sound bytes 01 01 01 01 02 05 (sound 1, level 3, shock sensitivity 5),
//   remote panic PGM 01, fire/flash 8F (fire from partitions 1-4, flash on), terminals 00 00.
// A delete (0x68 00, six mask bytes for peripherals 41-48 first ... 1-8 last) puts every marked
// position back to that state, its type byte 00. The bus power supplies at 0x0D70 (49 bytes)
// start programmed (FreshPowerSupplies below); UnprogramPowerSupplies gives the state of a panel
// whose supplies were never programmed, all FF. The option byte 0x07CB holds 0x82, the parameters area (0x01) and the
// times area (0x02) a panel's factory programming (sim_memory.cpp). Every zone group (areas 0x03,
// 0x0A, 0x09; memory 0x0100, 0x0EC0, 0x0920) starts as 16 perimeter zones in use on partition 1
// with EOL termination, no alarm codes (FF FF), blank descriptions (spaces, no preset), and no
// follower zones (0x0080: all FF). The outputs (area 05, and outputs 3 to 12 at 0x0506) are those of
// a new customer: output 1 type 25 and output 2 type 33, both +12V at rest, the others off at 0V,
// each on partition 1 with time 0. The phone numbers (area 06) start empty (all FF); the encoder
// (area 07) reports to one station, 10 attempts, Contact ID on both, a test every day at 00:05,
// no customer or report codes (all FF); the Contact ID test codes at 0x20F0 are 602 and 602.
// Everything else starts at 00.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include "panelsim/sim_areas.h"

namespace delvo::sim {

class SimPanel;

// The wireless map from 0x3400 to 0x5C5F in its factory state.
QByteArray WirelessFactoryMemory();
constexpr quint16 kSimWirelessBase = 0x3400;

// The bus power supplies of a fresh panel: supplies 1 and 2 check the mains with 30 minutes
// delay, supply 1 has outputs 1-3 in use at 700, 1000 and 1500 mA and supply 2 all five at 700 mA,
// supplies 3 and 4 are not used; supplies 1 and 2 report tamper.
QByteArray FreshPowerSupplies();
// The power supplies of a panel on which they were never programmed: all FF (the program reads
// them as its defaults, so they do not come back as they were after a Get and a Send).
void UnprogramPowerSupplies(SimPanel &panel);

// Puts the fresh-panel content into the panel (the memory and areas above, the factory
// parameters and times) and answers 0x68 and 0x69 there.
void InstallMemoryAreas(SimPanel &panel);

}  // namespace delvo::sim
