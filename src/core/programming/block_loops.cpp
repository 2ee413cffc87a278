#include "core/programming/block_loops.h"

#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transport.h"
#include "core/base/front.h"

namespace delvo {

namespace {

QByteArray twoBytes(quint8 first, quint8 second)
{
    QByteArray bytes;
    bytes.append(char(first)).append(char(second));
    return bytes;
}

// Bytes of block i (0-based) of an image of size bytes.
int blockBytes(int size, int i)
{
    return qMin(kBlockDataBytes, size - i * kBlockDataBytes);
}

int blockCount(int size)
{
    return (size + kBlockDataBytes - 1) / kBlockDataBytes;
}

}  // namespace

std::optional<QByteArray> ReadAreaBlocks(PanelLink &link, const AreaBlocks &blocks)
{
    Q_ASSERT(blocks.percents.size() == blockCount(blocks.size));
    QByteArray image;
    image.reserve(blocks.size);
    for (int i = 0; i < blockCount(blocks.size); ++i) {
        const QByteArray payload =
            i == 0 ? twoBytes(Cmd::ReadArea, blocks.area) : QByteArray(1, char(Cmd::ReadNext));
        // Continue mode: a later block that failed is asked for again with a repeat request.
        if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, blocks.percents.value(i), blocks.statusText,
                                 MakeRequest(payload), i + 1, true))
            return std::nullopt;
        const int wanted = blockBytes(blocks.size, i);
        // The reply's data without its two trailer bytes.
        const QByteArray data = link.ReceivedData.left(link.ReceivedData.size() - 2);
        if (data.size() < wanted) {
            Front::instance().showMessage(PanelLink::failureCaption(), PanelLink::failureText(), MessageIcon::Error);
            return std::nullopt;
        }
        image.append(data.left(wanted));
    }
    return image;
}

bool WriteAreaBlocks(PanelLink &link, const AreaBlocks &blocks, const QByteArray &image)
{
    Q_ASSERT(blocks.percents.size() == blockCount(blocks.size) && image.size() == blocks.size);
    for (int i = 0; i < blockCount(blocks.size); ++i) {
        const QByteArray head = i == 0 ? twoBytes(Cmd::WriteArea, blocks.area) : twoBytes(Cmd::WriteNext, quint8(i));
        const QByteArray payload = head + image.mid(i * kBlockDataBytes, blockBytes(blocks.size, i));
        if (!link.WritePanelBlock(link.timing().programmingTimeoutMs, blocks.percents.value(i), blocks.statusText,
                                  MakeRequest(payload)))
            return false;
    }
    return true;
}

namespace {

QByteArray memoryHeader(quint8 command, const MemoryBlock &block)
{
    QByteArray head;
    head.append(char(command)).append(char(block.address >> 8)).append(char(block.address & 0xFF));
    head.append(char(block.count));
    return head;
}

}  // namespace

std::optional<QByteArray> ReadMemoryBlocks(PanelLink &link, const MemoryBlocks &blocks)
{
    QByteArray bytes;
    for (const MemoryBlock &block : blocks.blocks) {
        Q_ASSERT(block.count > 0 && block.count <= 0xFF);
        if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, block.percent, blocks.statusText,
                                 MakeRequest(memoryHeader(Cmd::ReadMemory, block)), blocks.blockIndex, false))
            return std::nullopt;
        const QByteArray data = link.ReceivedData.left(link.ReceivedData.size() - 2);
        if (data.size() < block.count) {
            Front::instance().showMessage(PanelLink::failureCaption(), PanelLink::failureText(), MessageIcon::Error);
            return std::nullopt;
        }
        bytes.append(data.left(block.count));
    }
    return bytes;
}

bool WriteMemoryBlocks(PanelLink &link, const MemoryBlocks &blocks, const QByteArray &bytes)
{
    int offset = 0;
    for (const MemoryBlock &block : blocks.blocks) {
        Q_ASSERT(offset + block.count <= bytes.size());
        const QByteArray payload = memoryHeader(Cmd::WriteMemory, block) + bytes.mid(offset, block.count);
        if (!link.WritePanelBlock(link.timing().programmingTimeoutMs, block.percent, blocks.statusText,
                                  MakeRequest(payload)))
            return false;
        offset += block.count;
    }
    return true;
}

Row &SingleRow(TableSet &tables, const QString &table)
{
    Rows &rows = tables[table];
    if (rows.isEmpty())
        rows.append(Row());
    return rows.first();
}

}  // namespace delvo
