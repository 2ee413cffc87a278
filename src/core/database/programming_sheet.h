#pragma once
// The programming sheet: the whole programming of a customer as the pages show it, area by area
// in the order of Get all, for the areas and zone groups the panel model has. Each area is one
// section under its page's caption; each of its tables either a card of caption and value pairs
// (a table of one row) or a grid with the pages' column captions (the rows that hold something:
// set codes, registered peripherals, events sent to some telephone). Codes, keys and passwords
// never appear: a set one shows as the mask, and the codes' section counts them.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

struct SheetTable {
    QString caption;                 // empty: the section's only table
    QStringList columns;             // the captions
    QList<QStringList> rows;         // the values as shown, one list per row, in column order
    bool card = false;               // one row, printed as caption / value pairs
    QString note;                    // a sentence under the table ("Ορισμένοι κωδικοί: 3 από 97")
};

struct SheetSection {
    QString area;     // the registry's name
    QString caption;  // the page's caption
    QList<SheetTable> tables;
};

// The sheet of a customer's rows for a panel model (PanelModelValue; -1: not known, every zone
// group and every output).
QList<SheetSection> BuildProgrammingSheet(const TableSet &tables, int panelModel);

}  // namespace delvo
