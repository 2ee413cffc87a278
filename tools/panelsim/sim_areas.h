#pragma once
// The programming areas the simulated panel knows: area number -> size of its byte image.
// Read with 0x56/0x57 and written with 0x58/0x59 in blocks of kBlockDataBytes.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace delvo::sim {

struct SimArea {
    quint8 number;
    int size;          // bytes in the area's image
    const char *name;  // shown in the log and the --help text
};

// The whole table, in area-number order.
const QList<SimArea> &SimAreas();

// The row for an area number, or nullptr when the panel has no such area.
const SimArea *FindSimArea(quint8 number);

// Named ranges of the flat panel memory that programming pages read and write with 0x66/0x67.
// Every address can be read and written; the table names them for the log and --help, and a
// factory restore clears them.
struct SimMemoryRange {
    quint16 address;
    int size;
    const char *name;
};

// The whole table, in address order.
const QList<SimMemoryRange> &SimMemoryRanges();

// The one-byte command that returns the panel to its factory settings (frame "(646464)").
constexpr quint8 kFactoryRestoreCommand = 0x64;

// The area that holds the panel code, access code and call-back code.
constexpr quint8 kAccessArea = 0x08;

}  // namespace delvo::sim
