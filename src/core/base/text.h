#pragma once
// Greek text written in the source: string literals are UTF-8, and u("…") makes them a QString.
// The search key of a text.

#include <QString>

namespace delvo {

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The key a search compares: the text without accents or diaeresis, its case folded, the final
// sigma as sigma. "Ιωάννου", "ΙΩΑΝΝΟΥ" and "ιωαννου" have the same key; so do "ΐ" and "ι".
QString SearchKey(const QString &text);
// The smallest key above every key that begins with `prefixKey`: the keys beginning with it are
// exactly those from prefixKey up to (not including) this one. Empty when there is none.
QString SearchKeyEnd(const QString &prefixKey);

}  // namespace delvo
