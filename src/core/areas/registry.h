#pragma once
// The programming areas the program can transfer, each as {name, Get, Send} over a customer's
// rows. Get all, the command line and tests walk this list; pages call the same transfers.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;

struct AreaTransfer {
    QString name;  // short name used by the command line ("access")
    // Reads the area from the panel into the customer's rows; false when nothing was read.
    std::function<bool(PanelLink &link, TableSet &tables)> get;
    // Writes the customer's rows to the panel; false when nothing was written.
    std::function<bool(PanelLink &link, const TableSet &tables)> send;
    // The customer's tables the area reads and writes (what a caller puts into `tables`).
    QStringList tables;
};

// Every area, in the order Get all runs them.
const QList<AreaTransfer> &Areas();
const AreaTransfer *FindArea(const QString &name);

}  // namespace delvo
