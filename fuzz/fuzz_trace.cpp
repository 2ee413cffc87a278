#include <cstddef>
#include <cstdint>

#include "core/link/trace.h"

// The trace masks whatever a panel sends: it must neither crash nor let a digit of a secret reply
// through. The first byte picks the request that opened the exchange.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const requests[] = {"(501234960C)", "(56045A52)", "(5608", "(66158040FB91)", "(56015701)"};
    delvo::ProtocolTrace trace;
    trace.maskWritten(QString::fromLatin1(requests[data[0] % 5]));
    const QString received = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString masked = trace.maskReceived(received);
    if (masked.size() != received.size())
        __builtin_trap();
    return 0;
}
