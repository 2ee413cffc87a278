#pragma once
// What one transfer moved between the program and the panel, exactly as it travelled: the bytes of
// each area image (by area number and offset) and of each memory range (by address), as runs of
// consecutive bytes in panel order. A Get's image is what the panel sent, a Send's what the panel
// acknowledged. The text form (one run a line: "area 04 0 <hex>" / "memory 07cb <hex>") is what
// the history stores; equal images have equal text.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "core/programming/block_loops.h"

namespace delvo {

struct ImageRun {
    PanelPlace start;  // area and offset of the first byte, or memory and its address
    QByteArray bytes;
    bool operator==(const ImageRun &other) const = default;
};

struct PanelImage {
    QList<ImageRun> runs;  // in panel order, none touching another

    bool isEmpty() const { return runs.isEmpty(); }
    int byteCount() const;
    bool operator==(const PanelImage &other) const = default;

    // From the bytes a BlockRecorder noted (read or written).
    static PanelImage fromBytes(const QMap<PanelPlace, BlockRecorder::Byte> &bytes);
    // From single runs (tests, hand-written images); runs that touch are joined.
    static PanelImage fromRuns(const QList<ImageRun> &runs);

    // The bytes at place, count of them, when the image holds every one of them.
    std::optional<QByteArray> bytesAt(const PanelPlace &place, int count) const;

    QString toText() const;
    // nullopt for a text that is not an image's.
    static std::optional<PanelImage> fromText(const QString &text);
};

}  // namespace delvo
