#pragma once
// The checks a customer's programming values must pass before they are stored: the column's
// declared type and width (from the schema) and the rule of the page that edits it (a list text,
// a range, a code of the right length and digits, a time of day). Declared once here, over the
// conversions' own lists, so that an import and the pages apply the same rules.

#include <QString>
#include <QVariant>

#include <optional>

#include "core/base/rows.h"

namespace delvo {

struct Table;
struct Column;

// Where a value failed and why. row is 1-based (0: the table as a whole).
struct RowProblem {
    QString table;
    int row = 0;
    QString column;
    QString message;

    // "Zones row 3, column TYPE: ..." (the parts that are known).
    QString text() const;
};

// The most characters a memo column (notes) takes.
constexpr int kMemoMaxChars = 65535;

// Which rule a value must pass. A page lets a person type less than a panel can hold: a Get
// stores what the panel holds (a delay of 235, a code in partition 15, a display message with a
// control byte), and an export of it must import back unchanged.
enum class RuleSet {
    Page,   // what a person may type on the page
    Panel,  // what the panel can hold and a Get store: what an import takes
};

// The value's fault against the column's type and width; empty when it fits. Integer columns
// take integral numbers, logical ones booleans, text columns text of the Greek code page without
// control characters (memo columns keep line ends and tabs; with panelText, the panel's own text,
// every byte of its code page, control bytes included); a missing value (null) fits a column that is not required.
QString CheckColumnType(const Column &column, const QVariant &value, bool panelText = false);

// The value's fault against the rule of table.column, seeing the whole row (some rules depend on
// another column of it) and its 0-based position; empty when it passes or when the column has no
// rule.
QString CheckColumnRule(const QString &table, const QString &column, const QVariant &value, const Row &row,
                        int rowIndex, RuleSet set = RuleSet::Page);

// Type first, then the rule.
QString CheckValue(const Table &table, const Column &column, const QVariant &value, const Row &row, int rowIndex,
                   RuleSet set = RuleSet::Page);

// Every named column of every row (key columns aside). The first problem found.
std::optional<RowProblem> CheckRows(const Table &table, const Rows &rows, RuleSet set = RuleSet::Page);

}  // namespace delvo
