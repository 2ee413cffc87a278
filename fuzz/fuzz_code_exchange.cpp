#include <cstddef>
#include <cstdint>

#include "core/link/connection.h"
#include "core/link/frame.h"

// The panel's first bytes: any reply text, parsed as a frame and read as an access-granted reply,
// ends without reading past what arrived; an identity that comes out has its texts filled.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // As raw reply bytes, and as the text the line carried.
    std::optional<delvo::PanelIdentity> identity = delvo::IdentifyPanel(bytes);
    if (identity && identity->firmwareVersionText.isEmpty())
        __builtin_trap();
    QByteArray received;
    if (delvo::ParseReplyFrame(QString::fromLatin1(bytes), received)) {
        identity = delvo::IdentifyPanel(received);
        if (identity && (identity->firmwareVersionText.isEmpty() || identity->panelVersion.isEmpty()))
            __builtin_trap();
    }
    return 0;
}
