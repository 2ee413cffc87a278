/*
 * Fuzzes the reply frame parser with any bytes read as Latin-1 text; a frame that parses must list
 * back as exactly one hex entry per received byte.
 */
#include <cstddef>
#include <cstdint>

#include "core/link/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Latin-1 maps every byte to one character, so each input reaches the parser whole.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QByteArray received;
    if (delvo::ParseReplyFrame(text, received)) {
        // A frame that parses round-trips through the request builder.
        QStringList list;
        delvo::BytesToHexList(received, static_cast<int>(received.size()) - 1, list);
        if (list.size() != received.size())
            __builtin_trap();
    }
    return 0;
}
