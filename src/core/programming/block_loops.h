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
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;

struct AreaBlocks {
    quint8 area = 0;
    int size = 0;           // bytes of the whole image
    QString statusText;     // shown with every block
    QList<int> percents;    // progress per block, one entry per block of 70 bytes
    QStringList blockStatusTexts = {};  // when given, one per block instead of statusText

    QString statusOf(int block) const { return blockStatusTexts.value(block, statusText); }
};

// Reads the whole image; nothing when a block failed or a reply carried fewer data bytes than its
// block needs (that one is reported like a block that never came).
std::optional<QByteArray> ReadAreaBlocks(PanelLink &link, const AreaBlocks &blocks);

// Writes image (blocks.size bytes) block by block; false at the first block not acknowledged.
// Blocks already written stay written in the panel.
bool WriteAreaBlocks(PanelLink &link, const AreaBlocks &blocks, const QByteArray &image);

// One range of panel memory in one request: "read memory" (0x66 + address high, low + count) gives
// count bytes (nothing when the request failed or the reply was short, reported like a block that
// never came); "write memory" (0x67 + address + count + the bytes) is acknowledged like a block.
std::optional<QByteArray> ReadMemoryBlock(PanelLink &link, quint16 address, int count, int percent,
                                          const QString &statusText);
bool WriteMemoryBlock(PanelLink &link, quint16 address, const QByteArray &bytes, int percent,
                      const QString &statusText);

// An area kept in panel memory as one image from base (size bytes), moved in blocks of its own in
// the order they travel, each at its own progress percent; bytes no block moves stay 0.
struct MemoryBlock {
    quint16 address = 0;
    int count = 0;
    int percent = 0;
};
struct MemoryBlocks {
    quint16 base = 0;
    int size = 0;
    QString statusText;
    QList<MemoryBlock> blocks;
};

// Reads every block into a fresh image; nothing at the first block that failed.
std::optional<QByteArray> ReadMemoryBlocks(PanelLink &link, const MemoryBlocks &memory);
// Writes every block from image (memory.size bytes); false at the first block not acknowledged.
// Blocks already written stay written in the panel.
bool WriteMemoryBlocks(PanelLink &link, const MemoryBlocks &memory, const QByteArray &image);

// Where a byte sits in the panel: at an offset of an area's image, or at an address of the memory.
struct PanelPlace {
    int area = kMemoryPlace;  // the area number, or kMemoryPlace
    int offset = 0;           // offset in the image, or the memory address
    static constexpr int kMemoryPlace = -1;
    bool operator<(const PanelPlace &other) const
    {
        return area != other.area ? area < other.area : offset < other.offset;
    }
    bool operator==(const PanelPlace &other) const = default;
};

// While one lives, the block loops of its link note every byte that a panel acknowledged or sent,
// with the label set at that moment (the area being moved): what a Send wrote can then be read
// back and compared byte for byte. The last write or read of a place wins.
class BlockRecorder {
public:
    explicit BlockRecorder(PanelLink &link);
    ~BlockRecorder();
    BlockRecorder(const BlockRecorder &) = delete;
    BlockRecorder &operator=(const BlockRecorder &) = delete;

    struct Byte {
        quint8 value = 0;
        QString label;
    };
    // One piece as a Send writes it: an area image whole (its write-area / write-next sequence,
    // start {area, 0}) or one memory block (start {kMemoryPlace, address}).
    struct Piece {
        PanelPlace start;
        QByteArray bytes;
        QString label;
        // Blocks of 70 bytes the piece travels in (a memory block is one).
        int blocks() const;
    };
    QString label;
    QMap<PanelPlace, Byte> written;
    QMap<PanelPlace, Byte> read;
    QList<Piece> pieces;  // the pieces written, in order

    // The recorder of the link, or nullptr.
    static BlockRecorder *of(const PanelLink &link);
    void record(bool write, int area, int offset, const QByteArray &bytes);
    void recordPiece(const PanelPlace &start, const QByteArray &bytes);

private:
    const PanelLink &m_link;
    BlockRecorder *m_previous = nullptr;
};

// While one lives, the write loops of its link write only the pieces it names (an area image by
// {area, 0}, a memory block by its address; see BlockRecorder::Piece) and pass over every other
// one as if it had been written, without a request: an area's own Send then writes only what
// differs from what the panel holds.
class WriteFilter {
public:
    WriteFilter(PanelLink &link, const QList<PanelPlace> &wanted);
    ~WriteFilter();
    WriteFilter(const WriteFilter &) = delete;
    WriteFilter &operator=(const WriteFilter &) = delete;

    // Whether the piece starting at start goes out (always without a filter on the link).
    static bool writes(const PanelLink &link, const PanelPlace &start);

private:
    const PanelLink &m_link;
    QList<PanelPlace> m_wanted;
    WriteFilter *m_previous = nullptr;
};

// The first row of a customer's one-row table (created empty when the table has none yet).
Row &SingleRow(TableSet &tables, const QString &table);

}  // namespace delvo
