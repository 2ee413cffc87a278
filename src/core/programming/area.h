#pragma once
// What the program knows about one programming area, in one place: its name, the customer's tables
// it owns, the panel images it travels in, whether its bytes are secret, and its Get and Send over
// a customer's rows. Each area file defines one (`const AreaDescription &CodesArea()`), and the
// registry lists them in the order of Get all. The command line, the transfer runner, the
// trace and the tests ask the description instead of keeping lists of their own.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/base/rows.h"
#include "core/link/frame.h"

namespace delvo {

class PanelLink;

// One image read with "read area" / "read next block" and written with "write area" /
// "write next block", 70 data bytes a block.
struct AreaImage {
    quint8 area = 0;
    int size = 0;  // bytes of the whole image
    int blocks() const { return (size + kBlockDataBytes - 1) / kBlockDataBytes; }
};

// A range of panel memory an area reads or writes by address, first to last inclusive.
struct MemoryRange {
    int first = 0;
    int last = 0;
};

struct AreaDescription {
    // Short name used by the command line and in messages ("codes", "access", "zones").
    QString name;
    // The customer's tables the area reads and writes: a Get's rows go back into exactly these.
    QStringList tables;
    // The images and memory ranges the area travels in.
    QList<AreaImage> images;
    QList<MemoryRange> memory;
    // Codes and keys travel in the area's bytes: the protocol trace leaves them out.
    bool secret = false;
    // Some areas travel in parts that are sent separately (the zone groups, the SMS partitions).
    // Empty: the area is one piece and `part` is always empty. Otherwise the names of the parts,
    // and partsFor gives the parts a panel of the model has, in the order Get all runs them (all
    // parts when null).
    QStringList parts;
    std::function<QStringList(int panelModel)> partsFor;

    // Reads the area (or its part) from the panel into tables, which hold the customer's rows of
    // `tables`. panelModel is the connected panel's model (PanelModelValue), for an area whose
    // positions or limits depend on it. The rows change only when the whole area has arrived;
    // false when nothing was read (the user has been told).
    std::function<bool(PanelLink &link, TableSet &tables, const QString &part, int panelModel)> get;
    // Writes the customer's rows to the panel; false when nothing, or not everything, was written.
    std::function<bool(PanelLink &link, const TableSet &tables, const QString &part)> send;

    // The panel models that have the area (PanelModelValue); empty: every model. Get all and Send
    // all leave the area out on any other.
    QList<int> models{};

    bool hasModel(int panelModel) const { return models.isEmpty() || models.contains(panelModel); }
    // Empty: the whole area (every part of the model); otherwise one of the parts.
    bool hasPart(const QString &part) const { return part.isEmpty() || parts.contains(part); }
};

}  // namespace delvo
