/*
 * Runs the request loops that move an area image, or blocks of panel memory, between the program
 * and the panel through PanelLink, one request per block. The write helpers first ask
 * WriteFilter::writes whether the piece goes out at all. After a success, both read and write
 * helpers report the bytes to the link's BlockRecorder, which passes them on to any outer
 * recorder. Recorders and filters install themselves in a static map keyed by the link when
 * constructed and put back the one they replaced when destroyed. So on one link they must end in
 * reverse order of creation.
 */
#include "core/programming/block_loops.h"

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transport.h"
#include "core/base/front.h"

#include <QHash>

namespace delvo {

namespace {

// The first two bytes of a request payload: the command, then the area number or the block index.
QByteArray twoBytes(quint8 first, quint8 second)
{
    QByteArray bytes;
    bytes.append(char(first)).append(char(second));
    return bytes;
}

// Bytes of block i (0-based) of an image of size bytes.
int blockBytes(int size, int i)
{
    // The last block takes what is left, so a 150-byte image moves as 70, 70 and 10 bytes.
    return qMin(kBlockDataBytes, size - i * kBlockDataBytes);
}

int blockCount(int size)
{
    // Rounds up: 150 bytes need 3 blocks, 140 need 2, and 0 need none.
    return (size + kBlockDataBytes - 1) / kBlockDataBytes;
}

QByteArray memoryHeader(quint8 command, quint16 address, int count)
{
    QByteArray header;
    // The address goes high byte first, and the count is cut to one byte, which is why callers
    // assert it is at most 0xFF. Address 0x6000 with count 64 gives the command, then 0x60, 0x00
    // and 0x40.
    header.append(char(command)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(count));
    return header;
}

QHash<const PanelLink *, BlockRecorder *> &recorders()
{
    // Holds only the innermost recorder of each link. The pointers are not owned, and the
    // recorders' destructors take them out again.
    static QHash<const PanelLink *, BlockRecorder *> map;
    return map;
}

void noteBytes(const PanelLink &link, bool write, int area, int offset, const QByteArray &bytes)
{
    // Does nothing when no recorder lives for the link.
    if (BlockRecorder *recorder = BlockRecorder::of(link))
        recorder->record(write, area, offset, bytes);
}

void notePiece(const PanelLink &link, const PanelPlace &start, const QByteArray &bytes)
{
    if (BlockRecorder *recorder = BlockRecorder::of(link))
        recorder->recordPiece(start, bytes);
}

QHash<const PanelLink *, WriteFilter *> &filters()
{
    // The same per-link registry for write filters, holding the innermost one.
    static QHash<const PanelLink *, WriteFilter *> map;
    return map;
}

// The reply's data without its two trailer bytes, when it holds at least wanted of them.
std::optional<QByteArray> replyData(PanelLink &link, int wanted)
{
    // Drops the reply's two trailer bytes before counting the data.
    const QByteArray data = link.ReceivedData.left(link.ReceivedData.size() - 2);
    // A short reply gets the same failure caption and text as a block that never came.
    if (data.size() < wanted) {
        Front::instance().showMessage(PanelLink::failureCaption(), PanelLink::failureText(), MessageIcon::Error);
        return std::nullopt;
    }
    // Bytes beyond the block's share are dropped.
    return data.left(wanted);
}

}  // namespace

std::optional<QByteArray> ReadAreaBlocks(PanelLink &link, const AreaBlocks &blocks)
{
    // The caller must give one progress percent per 70-byte block.
    Q_ASSERT(blocks.percents.size() == blockCount(blocks.size));
    QByteArray image;
    image.reserve(blocks.size);
    for (int i = 0; i < blockCount(blocks.size); ++i) {
        // Only the first request names the area; each later block is asked for with a bare "read
        // next", so blocks are read strictly in order.
        const QByteArray payload =
            i == 0 ? twoBytes(Cmd::ReadArea, blocks.area) : QByteArray(1, char(Cmd::ReadNext));
        // Continue mode: a later block that failed is asked for again with a repeat request.
        if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, blocks.percents.value(i), blocks.statusOf(i),
                                 MakeRequest(payload), i + 1, true))
            return std::nullopt;
        // Each reply is trimmed to this block's share, for example 10 bytes for the last block of
        // a 150-byte image.
        const std::optional<QByteArray> data = replyData(link, blockBytes(blocks.size, i));
        if (!data)
            return std::nullopt;
        image.append(*data);
    }
    // The image is recorded only once whole, so a read that fails records nothing.
    noteBytes(link, false, blocks.area, 0, image);
    return image;
}

bool WriteAreaBlocks(PanelLink &link, const AreaBlocks &blocks, const QByteArray &image)
{
    Q_ASSERT(blocks.percents.size() == blockCount(blocks.size) && image.size() == blocks.size);
    // A piece the filter passes over counts as written: no request goes out and nothing is
    // recorded.
    if (!WriteFilter::writes(link, {blocks.area, 0}))
        return true;
    for (int i = 0; i < blockCount(blocks.size); ++i) {
        // Later blocks carry their 0-based index, so block 2 carries image bytes 140 to 209.
        const QByteArray head = i == 0 ? twoBytes(Cmd::WriteArea, blocks.area) : twoBytes(Cmd::WriteNext, quint8(i));
        const QByteArray payload = head + image.mid(i * kBlockDataBytes, blockBytes(blocks.size, i));
        if (!link.WritePanelBlock(link.timing().programmingTimeoutMs, blocks.percents.value(i), blocks.statusOf(i),
                                  MakeRequest(payload)))
            return false;
        // Each acknowledged block is recorded at its offset right away. A write that stops part
        // way leaves the earlier blocks in written, but adds no piece.
        noteBytes(link, true, blocks.area, i * kBlockDataBytes, payload.mid(head.size()));
    }
    // The piece is noted only after every block was acknowledged.
    notePiece(link, {blocks.area, 0}, image);
    return true;
}

std::optional<QByteArray> ReadMemoryBlock(PanelLink &link, quint16 address, int count, int percent,
                                          const QString &statusText)
{
    Q_ASSERT(count > 0 && count <= 0xFF);
    // This is one request numbered as block 1, with false where the area loop passes true for
    // continue mode.
    if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, percent, statusText,
                             MakeRequest(memoryHeader(Cmd::ReadMemory, address, count)), 1, false))
        return std::nullopt;
    std::optional<QByteArray> data = replyData(link, count);
    // Bytes are recorded only when the reply held all count of them.
    if (data)
        noteBytes(link, false, PanelPlace::kMemoryPlace, address, *data);
    return data;
}

bool WriteMemoryBlock(PanelLink &link, quint16 address, const QByteArray &bytes, int percent,
                      const QString &statusText)
{
    Q_ASSERT(!bytes.isEmpty() && bytes.size() <= 0xFF);
    // Memory pieces are matched by their start address, with kMemoryPlace as the area.
    if (!WriteFilter::writes(link, {PanelPlace::kMemoryPlace, address}))
        return true;
    if (!link.WritePanelBlock(link.timing().programmingTimeoutMs, percent, statusText,
                              MakeRequest(memoryHeader(Cmd::WriteMemory, address, int(bytes.size())) + bytes)))
        return false;
    noteBytes(link, true, PanelPlace::kMemoryPlace, address, bytes);
    // A memory write is both recorded byte by byte and noted as one piece, so Piece::blocks counts
    // it as a single block.
    notePiece(link, {PanelPlace::kMemoryPlace, address}, bytes);
    return true;
}

BlockRecorder::BlockRecorder(PanelLink &link) : m_link(link), m_previous(recorders().value(&link))
{
    // Replaces the link's current recorder; m_previous keeps the outer one so record can pass
    // bytes on and the destructor can restore it.
    recorders().insert(&link, this);
}

BlockRecorder::~BlockRecorder()
{
    // This restores what the constructor replaced, which holds only while recorders on one link
    // end in reverse order of creation.
    if (m_previous)
        recorders().insert(&m_link, m_previous);
    else
        recorders().remove(&m_link);
}

BlockRecorder *BlockRecorder::of(const PanelLink &link)
{
    return recorders().value(&link);
}

void BlockRecorder::record(bool write, int area, int offset, const QByteArray &bytes)
{
    // insert replaces an earlier entry, so the last write or read of a place wins. The label is
    // copied as it stands at this call.
    QMap<PanelPlace, Byte> &into = write ? written : read;
    for (int i = 0; i < bytes.size(); ++i)
        into.insert({area, offset + i}, {quint8(bytes.at(i)), label});
    // Recorders nest: one made inside another's life (one transfer of a sequence, which the
    // history records) passes every byte on to the outer one too.
    if (m_previous)
        m_previous->record(write, area, offset, bytes);
}

void BlockRecorder::recordPiece(const PanelPlace &start, const QByteArray &bytes)
{
    pieces.append({start, bytes, label});
    if (m_previous)
        m_previous->recordPiece(start, bytes);
}

int BlockRecorder::Piece::blocks() const
{
    // A 150-byte area image counts 3 blocks; a memory block counts 1 whatever its size.
    return start.area == PanelPlace::kMemoryPlace ? 1 : blockCount(int(bytes.size()));
}

WriteFilter::WriteFilter(PanelLink &link, const QList<PanelPlace> &wanted)
    : m_link(link), m_wanted(wanted), m_previous(filters().value(&link))
{
    // Nests like BlockRecorder: the newest filter shadows the one kept in m_previous until it
    // ends.
    filters().insert(&link, this);
}

WriteFilter::~WriteFilter()
{
    if (m_previous)
        filters().insert(&m_link, m_previous);
    else
        filters().remove(&m_link);
}

bool WriteFilter::writes(const PanelLink &link, const PanelPlace &start)
{
    // Only the innermost filter is consulted; an outer filter's list is not checked. With no
    // filter, every piece goes out.
    const WriteFilter *filter = filters().value(&link);
    return !filter || filter->m_wanted.contains(start);
}

std::optional<QByteArray> ReadMemoryBlocks(PanelLink &link, const MemoryBlocks &memory)
{
    // The image starts zero-filled, so bytes that no block covers stay 0.
    QByteArray image(memory.size, '\0');
    for (const MemoryBlock &block : memory.blocks) {
        // A block's place in the image is its address minus base: with base 0x6000, a 16-byte
        // block at 0x6010 fills bytes 16 to 31.
        const int at = block.address - memory.base;
        Q_ASSERT(at >= 0 && at + block.count <= memory.size);
        const std::optional<QByteArray> data =
            ReadMemoryBlock(link, block.address, block.count, block.percent, memory.statusText);
        if (!data)
            return std::nullopt;
        image.replace(at, block.count, *data);
    }
    return image;
}

bool WriteMemoryBlocks(PanelLink &link, const MemoryBlocks &memory, const QByteArray &image)
{
    Q_ASSERT(image.size() == memory.size);
    for (const MemoryBlock &block : memory.blocks)
        if (!WriteMemoryBlock(link, block.address, image.mid(block.address - memory.base, block.count), block.percent,
                              memory.statusText))
            return false;
    return true;
}

Row &SingleRow(TableSet &tables, const QString &table)
{
    // Reached through operator[] on tables; the returned reference points into tables' rows.
    Rows &rows = tables[table];
    // An empty table gets one default row, so first() always has an element to return.
    if (rows.isEmpty())
        rows.append(Row());
    return rows.first();
}

}  // namespace delvo
