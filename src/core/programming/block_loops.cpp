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

// The first wanted bytes of the last reply's data (its two trailer bytes left off); a shorter
// reply is reported like a block that never came.
std::optional<QByteArray> replyData(const PanelLink &link, int wanted)
{
    const QByteArray data = link.ReceivedData.left(link.ReceivedData.size() - 2);
    if (data.size() < wanted) {
        Front::instance().showMessage(PanelLink::failureCaption(), PanelLink::failureText(), MessageIcon::Error);
        return std::nullopt;
    }
    return data.left(wanted);
}

// Address high, address low, count.
QByteArray memoryHead(const MemoryBlock &block)
{
    QByteArray head;
    head.append(char(block.address >> 8)).append(char(block.address & 0xFF)).append(char(block.count));
    return head;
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
        if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, blocks.percents.value(i), blocks.statusOf(i),
                                 MakeRequest(payload), i + 1, true))
            return std::nullopt;
        const std::optional<QByteArray> data = replyData(link, blockBytes(blocks.size, i));
        if (!data)
            return std::nullopt;
        image.append(*data);
    }
    return image;
}

bool WriteAreaBlocks(PanelLink &link, const AreaBlocks &blocks, const QByteArray &image)
{
    Q_ASSERT(blocks.percents.size() == blockCount(blocks.size) && image.size() == blocks.size);
    for (int i = 0; i < blockCount(blocks.size); ++i) {
        const QByteArray head = i == 0 ? twoBytes(Cmd::WriteArea, blocks.area) : twoBytes(Cmd::WriteNext, quint8(i));
        const QByteArray payload = head + image.mid(i * kBlockDataBytes, blockBytes(blocks.size, i));
        if (!link.WritePanelBlock(link.timing().programmingTimeoutMs, blocks.percents.value(i), blocks.statusOf(i),
                                  MakeRequest(payload)))
            return false;
    }
    return true;
}

std::optional<QByteArray> ReadMemoryBlock(PanelLink &link, const MemoryBlock &block)
{
    Q_ASSERT(block.count > 0 && block.count <= kBlockDataBytes);
    QByteArray payload(1, char(Cmd::ReadMemory));
    payload.append(memoryHead(block));
    if (!link.ReadPanelBlock(link.timing().programmingTimeoutMs, block.percent, block.statusText, MakeRequest(payload), 1,
                             false))
        return std::nullopt;
    return replyData(link, block.count);
}

bool WriteMemoryBlock(PanelLink &link, const MemoryBlock &block, const QByteArray &bytes)
{
    Q_ASSERT(block.count > 0 && block.count <= kBlockDataBytes && bytes.size() == block.count);
    QByteArray payload(1, char(Cmd::WriteMemory));
    payload.append(memoryHead(block)).append(bytes);
    return link.WritePanelBlock(link.timing().programmingTimeoutMs, block.percent, block.statusText,
                                MakeRequest(payload));
}

Row &SingleRow(TableSet &tables, const QString &table)
{
    Rows &rows = tables[table];
    if (rows.isEmpty())
        rows.append(Row());
    return rows.first();
}

}  // namespace delvo
