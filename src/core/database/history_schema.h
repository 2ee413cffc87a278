#pragma once
// The tables of the panel's history (core/history) and of the unattended jobs (core/jobs: their
// state and the events they collected), declared with every other table in schema.cpp: kept per
// customer beside the programming but not part of it, deleted with the customer, so they are left out of the
// per-customer tables (the customer's rows, export, defaults, pages) and created by the upgrade
// without rows.

#include <QList>
#include <QStringList>

#include "core/database/schema.h"

namespace delvo {

// "PanelSnapshots", "PanelImages", "PanelJobState", "PanelEvents".
const QStringList &HistoryTableNames();
QList<const Table *> HistoryTables();

}  // namespace delvo
