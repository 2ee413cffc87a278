#pragma once
// Builds test rows from a base row and the columns a case changes.

#include "core/base/rows.h"

namespace delvo {

inline Row With(Row row, const QVariantMap &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

}  // namespace delvo
