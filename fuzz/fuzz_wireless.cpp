#include <cstddef>
#include <cstdint>

#include "core/areas/wireless.h"

// The first byte picks the panel model; the rest arrives as the replies of the 17 blocks, one
// after the other, the last one possibly short. Decoding never reads past what arrived.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int model = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    delvo::Rows rows(delvo::kWirelessPeripherals);
    delvo::Row receiver;
    delvo::DecodeWirelessArea(bytes, model, rows, receiver);

    QByteArray memory(delvo::kWirelessMemoryBytes, '\0');
    qsizetype pos = 0;
    for (const delvo::WirelessBlock &block : delvo::kWirelessBlocks) {
        if (!delvo::StoreWirelessBlock(memory, block, bytes.mid(pos, block.count)))
            break;
        pos += block.count;
    }
    if (!delvo::DecodeWirelessArea(memory, model, rows, receiver))
        __builtin_trap();
    if (delvo::EncodeWirelessArea(rows, receiver).size() != delvo::kWirelessMemoryBytes)
        __builtin_trap();
    return 0;
}
