#pragma once
// How the pages name the programming: the caption of the page that shows an area, the caption of
// a column on it, the columns that number a table's rows, and a value as a page shows it. The
// history's differences and the printed programming sheet name fields through these, so a field
// reads the same on the screen, in a comparison and on paper.

#include <QHash>
#include <QString>
#include <QVariant>

namespace delvo {

// The caption of the page that shows the area (the registry's name), and of one of its columns
// (the column name itself when no page names it).
QString AreaPageCaption(const QString &area);
QString FieldCaption(const QString &table, const QString &column);

// The caption of one of an area's tables where the page shows it under a tab or a group of its
// own ("Ζώνες πίνακα Lumen"); empty when the page shows it alone.
QString TableCaption(const QString &table);

// The columns that tell rows of one customer apart, with their captions ("ZONE_NUMBER": "Αριθμός
// ζώνης").
const QHash<QString, QString> &RowNumberColumns();

// A value as the pages show it: a truth value as "Ναι" or "Όχι", nothing as an empty text.
QString ShownValue(const QVariant &value);

// The mask shown instead of a secret value.
QString SecretMask();

}  // namespace delvo
