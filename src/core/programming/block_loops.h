#pragma once
// The block loops every area transfer is made of. An area is read with "read area" (0x56 + area)
// and then "read next block" (0x57) until its image is whole, 70 data bytes a block; it is written
// with "write area" (0x58 + area + the first 70 bytes) and "write next block" (0x59 + k + the bytes
// from 70k). Each block goes through the exchange engine with the area's progress percent and
// status text; the first block that fails ends the loop (the engine has told the user).
//
// A transfer runs these inside its OperationFrame:
//   OperationFrame frame(link);
//   if (!frame.started()) return false;
//   const std::optional<QByteArray> image = ReadAreaBlocks(link, {area, size, status, percents});
//   if (!image) return false;
//   ... decode only now, so a failed read changes nothing ...

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;

struct AreaBlocks {
    quint8 area = 0;
    int size = 0;           // bytes of the whole image
    QString statusText;     // shown with every block
    QList<int> percents;    // progress per block, one entry per block of 70 bytes
};

// Reads the whole image; nothing when a block failed or a reply carried fewer data bytes than its
// block needs (that one is reported like a block that never came).
std::optional<QByteArray> ReadAreaBlocks(PanelLink &link, const AreaBlocks &blocks);

// Writes image (blocks.size bytes) block by block; false at the first block not acknowledged.
// Blocks already written stay written in the panel.
bool WriteAreaBlocks(PanelLink &link, const AreaBlocks &blocks, const QByteArray &image);

// One block of panel memory, read with "read memory" (0x66 + address high, low + count) or written
// with "write memory" (0x67 + address high, low + count + the bytes).
struct MemoryBlock {
    quint16 address = 0;
    int count = 0;    // bytes of the block, at most 255
    int percent = 0;  // progress shown with the block
};

// Areas kept in panel memory: their blocks in transfer order, with the status text of each block
// and the block index the exchange is told (continue mode is off: a failed block is asked again).
struct MemoryBlocks {
    QString statusText;
    QList<MemoryBlock> blocks;
    int blockIndex = 1;
};

// Reads every block and returns their bytes one after the other; nothing when a block failed or a
// reply carried fewer bytes than its block (reported like a block that never came).
std::optional<QByteArray> ReadMemoryBlocks(PanelLink &link, const MemoryBlocks &blocks);

// Writes bytes (the blocks' counts one after the other) block by block; false at the first block
// not acknowledged. Blocks already written stay written in the panel.
bool WriteMemoryBlocks(PanelLink &link, const MemoryBlocks &blocks, const QByteArray &bytes);

// The first row of a customer's one-row table (created empty when the table has none yet).
Row &SingleRow(TableSet &tables, const QString &table);

}  // namespace delvo
