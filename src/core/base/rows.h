#pragma once
// A customer's programming as plain values: rows keyed by the specified column names
// (upper case, as in the schema). Conversions read and write these; they never see SQL or widgets.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace delvo {

using Row = QVariantMap;               // COLUMN_NAME -> value
using Rows = QList<Row>;               // rows of one table of one customer, in creation order
using TableSet = QMap<QString, Rows>;  // table name (mixed case, e.g. "Codes") -> rows

}  // namespace delvo
