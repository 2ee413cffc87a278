/*
 * Compares two snapshots of an area's tables field by field and describes each difference in the
 * pages' own terms. CompareAreaRows pairs the rows by position and labels a row by the first
 * row-number column it holds. It skips the columns IsComparedField rejects and counts the equal
 * fields. Secret columns report a masked value on both sides. FieldChange::describe then joins the
 * page, the row label and the caption into one line.
 */
#include "core/history/field_difference.h"

#include "core/database/schema.h"
#include "core/programming/captions.h"
#include "core/programming/area.h"

namespace delvo {

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Booleans compare by truth value, so 1 and true are equal; everything else compares as text,
    // so 5 and "5" are equal.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return a.toString() == b.toString();
}

}  // namespace

bool IsComparedField(const QString &table, const QString &column)
{
    const Table *declared = FindTable(table);
    const Column *c = declared ? declared->column(column) : nullptr;
    // A column missing from the schema is still compared, unless it is CUSTOMER_ID or a row-number
    // column.
    return column != QLatin1String("CUSTOMER_ID") && !(c && c->type == ColumnType::AutoIncrement)
           && !RowNumberColumns().contains(column);
}

QString FieldChange::describe() const
{
    QStringList where{page};
    if (!rowLabel.isEmpty())
        where << rowLabel;
    where << caption;
    if (secret)
        return where.join(QStringLiteral(", ")) + QString::fromUtf8(": άλλαξε (") + SecretMask() + QLatin1Char(')');
    return where.join(QStringLiteral(", ")) + QStringLiteral(": ") + before + QString::fromUtf8(" → ") + after;
}

AreaDifference CompareAreaRows(const AreaDescription &area, const TableSet &before, const TableSet &after)
{
    AreaDifference result;
    for (const QString &tableName : area.tables) {
        const Table *table = FindTable(tableName);
        const Rows a = before.value(tableName);
        const Rows b = after.value(tableName);
        // Rows pair by position up to the longer list; a missing row reads as an empty Row. With
        // two rows before and three after, each field of the third row is compared against an
        // empty value.
        const int rows = int(qMax(a.size(), b.size()));
        for (int r = 0; r < rows; ++r) {
            const Row ra = a.value(r);
            const Row rb = b.value(r);
            QString rowLabel;
            // A one-row table gets no label. Otherwise the label starts as position plus one and
            // is replaced by the first row-number column present, read from the before row when it
            // has that column.
            if (rows > 1) {
                rowLabel = QString::number(r + 1);
                for (auto it = RowNumberColumns().cbegin(); it != RowNumberColumns().cend(); ++it)
                    if (ra.contains(it.key()) || rb.contains(it.key())) {
                        rowLabel = it.value() + QLatin1Char(' ') + (ra.contains(it.key()) ? ra : rb).value(it.key()).toString();
                        break;
                    }
            }
            // The columns of both rows are merged: those of the before row first, then any only
            // the after row has.
            QStringList columns = ra.keys();
            for (const QString &c : rb.keys())
                if (!columns.contains(c))
                    columns << c;
            for (const QString &column : std::as_const(columns)) {
                if (!IsComparedField(tableName, column))
                    continue;
                const Column *declared = table ? table->column(column) : nullptr;
                if (sameValue(ra.value(column), rb.value(column))) {
                    ++result.equal;
                    continue;
                }
                FieldChange change;
                change.area = area.name;
                change.table = tableName;
                change.row = r;
                change.column = column;
                change.page = AreaPageCaption(area.name);
                change.rowLabel = rowLabel;
                change.caption = FieldCaption(tableName, column);
                // Only a column the schema declares as secret is masked; an undeclared column
                // shows its values.
                change.secret = declared && declared->secret != Secret::None;
                change.before = change.secret ? SecretMask() : ShownValue(ra.value(column));
                change.after = change.secret ? SecretMask() : ShownValue(rb.value(column));
                result.changes << change;
            }
        }
    }
    return result;
}

}  // namespace delvo
