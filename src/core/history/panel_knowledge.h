#pragma once
// What the panel at the other end of a link holds, as far as this connection has seen it: for each
// area (and part of a parted area) the bytes its Gets read and its Sends wrote, exactly as they
// travelled (the same PanelImage the history stores), the last transfer of a place winning.
//
// The transfer runner notes every Get, Send and read-back that succeeds (a Send that failed or
// was cancelled part way forgets its area's part: some of its blocks may have been written). Send
// changes writes only what differs from it; a compare with the panel can read it instead of the
// panel when it is known.
//
// Knowledge belongs to one connection: it is valid only while the link is on line and the panel's
// connection number (ConnectedPanel::connection) is the one it was noted under. A new identified
// connection, a link that went off line, or a change no transfer noted (a factory restore, an
// area's own command such as a wireless delete) leaves nothing known: what an older connection or
// a stored snapshot showed is never taken for what the panel holds now.
//
//   if (const std::optional<PanelImage> held = PanelKnowledge::known(link, area.name, part))
//       ... compare *held with what a Send would write ...

#include <QString>

#include <optional>

#include "core/history/panel_image.h"

namespace delvo {

class PanelLink;

class PanelKnowledge {
public:
    // What the connection has seen of the area's part (empty part: an area of one piece); nothing
    // when no transfer of this connection moved it.
    static std::optional<PanelImage> known(const PanelLink &link, const QString &area, const QString &part = QString());
    // The panel holds image for the area's part now: its bytes are put over what was known.
    static void note(const PanelLink &link, const QString &area, const QString &part, const PanelImage &image);
    // The area's part (empty: every part of the area) is no longer known.
    static void forget(const PanelLink &link, const QString &area, const QString &part = QString());
    // Nothing of the link's panel is known any more.
    static void forgetAll(const PanelLink &link);
};

}  // namespace delvo
