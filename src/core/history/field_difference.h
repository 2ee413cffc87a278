#pragma once
// The difference of two states of an area field by field, named as the pages name them: the page,
// the row ("Αριθμός κωδικού 5"; none for a one-row table) and the column's caption, with the old
// and the new value as shown. Codes and keys are masked, as the pages mask them: a changed code is
// reported as changed without either value.

#include <QList>
#include <QString>
#include <QVariant>

#include "core/base/rows.h"
#include "core/programming/captions.h"

namespace delvo {

struct AreaDescription;

struct FieldChange {
    QString area;     // the registry's name
    QString table;    // "Codes"
    int row = 0;      // position in creation order
    QString column;   // "CODE"
    QString page;     // "Προγραμματισμός κωδικών"
    QString rowLabel; // "Αριθμός κωδικού 5", empty for a one-row table
    QString caption;  // "Κωδικός"
    QString before;   // as shown; "••••" for a secret
    QString after;
    bool secret = false;

    // "Προγραμματισμός κωδικών, Αριθμός κωδικού 5, Κωδικός: 1234 → 5678".
    QString describe() const;
};

struct AreaDifference {
    QList<FieldChange> changes;
    int equal = 0;  // fields compared and found equal
};

// The fields of the area's tables that differ between before and after (rows by position; the
// key and CUSTOMER_ID columns are not fields).
AreaDifference CompareAreaRows(const AreaDescription &area, const TableSet &before, const TableSet &after);

// Whether the column of the table is a field the comparison looks at (not the key, CUSTOMER_ID or
// the row's number).
bool IsComparedField(const QString &table, const QString &column);

}  // namespace delvo
