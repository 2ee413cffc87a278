#pragma once
// A stored image turned back into rows through the area's own Get and its Decode conversion: the
// Get runs against a panel that lives in memory and answers every read from the image, so the
// rows come out exactly as a Get of that panel would have left them. Nothing reaches the person
// (no message, status or progress) and no real link is touched.
//
// The same panel in memory tells what an area's Send would write, without writing: the Send runs
// against it (a Send that reads something first reads it from the image) and every piece it
// writes is noted.

#include <QString>

#include <optional>

#include "core/base/rows.h"
#include "core/history/panel_image.h"
#include "core/link/connected_panel.h"
#include "core/programming/block_loops.h"

namespace delvo {

struct AreaDescription;

// The area's rows as the image gives them, starting from base (the rows a Get would have changed:
// a Get changes only what the panel sends). nullopt when the image does not hold everything the
// area's Get reads (a Send that wrote less than its Get reads) or the Get refused it.
std::optional<TableSet> DecodeImage(const AreaDescription &area, const QString &part, int panelModel,
                                    quint8 firmwareVersion, const PanelImage &image, const TableSet &base);

// The pieces the area's Send of tables (the part's) would write to a panel connected as panel that
// holds held, in the order it would write them; nullopt when that Send would fail (it reads
// something held lacks, or refuses the rows).
std::optional<QList<BlockRecorder::Piece>> SendPieces(const AreaDescription &area, const QString &part,
                                                      const ConnectedPanel &panel, const PanelImage &held,
                                                      const TableSet &tables);

}  // namespace delvo
