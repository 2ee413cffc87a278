/*
 * Keeps, for each PanelLink object, the images its present connection has seen, keyed by area and
 * part, in one process-wide table keyed by the link's address. Each entry records the connection
 * number it was noted under. Every lookup goes through current(), which drops an entry once the
 * link is off line or its panel reports another connection number. note() merges new runs over
 * held ones. forget() and forgetAll() remove entries.
 */
#include "core/history/panel_knowledge.h"

#include <QHash>
#include <QMap>
#include <QPair>

#include "core/link/exchange.h"
#include "core/link/transport.h"

namespace delvo {

namespace {

struct LinkKnowledge {
    quint64 connection = 0;
    QMap<QPair<QString, QString>, PanelImage> parts;
};

QHash<const PanelLink *, LinkKnowledge> &store()
{
    static QHash<const PanelLink *, LinkKnowledge> knowledge;
    return knowledge;
}

// The link's knowledge of its present connection, or nullptr; what an older connection left is
// dropped here.
LinkKnowledge *current(const PanelLink &link)
{
    auto it = store().find(&link);
    if (it == store().end())
        return nullptr;
    // A stale entry is erased on first sight, so a later note() starts from nothing instead of
    // mixing connections.
    if (!link.LinkConnected || it->connection != link.panel.connection) {
        store().erase(it);
        return nullptr;
    }
    return &*it;
}

}  // namespace

std::optional<PanelImage> PanelKnowledge::known(const PanelLink &link, const QString &area, const QString &part)
{
    const LinkKnowledge *knowledge = current(link);
    if (!knowledge)
        return std::nullopt;
    const auto it = knowledge->parts.constFind({area, part});
    if (it == knowledge->parts.cend())
        return std::nullopt;
    return *it;
}

void PanelKnowledge::note(const PanelLink &link, const QString &area, const QString &part, const PanelImage &image)
{
    // An off-line link or an empty image leaves the table untouched.
    if (!link.LinkConnected || image.isEmpty())
        return;
    LinkKnowledge *knowledge = current(link);
    if (!knowledge) {
        // current() has just erased any stale entry, so this makes a fresh one tagged with the
        // present connection.
        knowledge = &store()[&link];
        knowledge->connection = link.panel.connection;
    }
    PanelImage &held = knowledge->parts[{area, part}];
    QList<ImageRun> runs = held.runs;
    runs += image.runs;  // later runs win where they overlap
    // fromRuns joins touching runs, keeping the held image in its no-touching form.
    held = PanelImage::fromRuns(runs);
}

void PanelKnowledge::forget(const PanelLink &link, const QString &area, const QString &part)
{
    LinkKnowledge *knowledge = current(link);
    if (!knowledge)
        return;
    for (auto it = knowledge->parts.begin(); it != knowledge->parts.end();) {
        // An empty part matches every part of the area.
        if (it.key().first == area && (part.isEmpty() || it.key().second == part))
            it = knowledge->parts.erase(it);
        else
            ++it;
    }
}

void PanelKnowledge::forgetAll(const PanelLink &link)
{
    // Removes the entry whatever connection it was noted under.
    store().remove(&link);
}

}  // namespace delvo
