#pragma once
// Greek text written in the source: string literals are UTF-8, and u("…") makes them a QString.

#include <QString>

namespace delvo {

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace delvo
