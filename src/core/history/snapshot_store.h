#pragma once
// The panel's history of a customer: a snapshot of every area (or part) the program read from or
// wrote to the panel, with when (UTC), who, on which workstation, by which way, the panel's model
// and firmware, and the image exactly as it travelled. An image equal to one already kept for the
// same customer and area is stored once and referred to (found by its SHA-256; the images of areas
// that carry codes or keys are enciphered at rest like the secret columns, carry no hash, and are
// found by comparing them deciphered). A snapshot is never changed after it is written; only its
// pin can be set.
//
// While the customer database has a transaction open (an edit not saved yet), new snapshots wait
// and are written as soon as that transaction has ended, whether it was saved or discarded: what
// the panel held does not depend on whether the edit is kept. Waiting ones are listed with the
// others (negative ids) and can be compared like them.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QString>

#include <functional>
#include <optional>

#include "core/history/panel_image.h"

namespace delvo {

class DataModule;
enum class DatabaseId;

// Who moved the image, and how: filled by the program (the logged-in user, the connection made on
// the communication page) or the command line (the system user, its connection options).
struct SnapshotOrigin {
    QString user;
    QString host;
    QString way;    // "serial /dev/ttyUSB0", "modem 2101234567", "tcp 192.168.1.20:5000"
    QString visit;  // the same for every transfer of one connection (when it was made, UTC)
};

// The origin every snapshot from now on records; unset parts take the system's (the system user,
// the host name, the start of this process as the visit).
void SetSnapshotOrigin(const std::function<SnapshotOrigin()> &origin);
SnapshotOrigin CurrentSnapshotOrigin();

enum class SnapshotDirection { Read, Write };

struct Snapshot {
    int id = -1;
    int customerId = -1;
    QDateTime takenAt;  // UTC, to the second
    SnapshotOrigin origin;
    int panelModel = 1;
    QString firmware;   // "7.0"
    SnapshotDirection direction = SnapshotDirection::Read;
    QString area;       // the registry's name
    QString part;       // empty for an area of one piece
    int imageId = -1;
    bool pinned = false;

    // "area" or "area/part".
    QString what() const { return part.isEmpty() ? area : area + QLatin1Char('/') + part; }
};

class PanelHistory : public QObject {
    Q_OBJECT
public:
    // The history kept in the data module's customer database (made on first use).
    static PanelHistory &of(DataModule &data);

    // Records one snapshot (takenAt, id and imageId are set here). secret: the image carries codes
    // or keys. Throws DatabaseError.
    void record(Snapshot snapshot, const PanelImage &image, bool secret);

    // The customer's snapshots, oldest first; of one area when named. Those still waiting for the
    // transaction to end come last, with negative ids.
    QList<Snapshot> snapshots(int customerId, const QString &area = QString());
    std::optional<Snapshot> snapshot(int snapshotId);
    // The model of the panel the customer's latest snapshot came from or went to; none before the
    // first transfer. Throws DatabaseError.
    std::optional<int> lastPanelModel(int customerId);
    // The image of a snapshot, deciphered. Throws DatabaseError.
    PanelImage image(const Snapshot &snapshot);
    // The images kept for a customer (for the test that equal images are kept once).
    int imageCount(int customerId);

    // Keeps the last `keep` snapshots of each area (and part) of the customer and every pinned
    // one; removes the others and the images no snapshot refers to any more. Returns how many
    // snapshots went. Throws DatabaseError.
    int prune(int customerId, int keep);
    void setPinned(int snapshotId, bool pinned);

    // Snapshots waiting for the customer's transaction to end.
    int pending() const { return int(m_pending.size()); }
    // Writes the waiting snapshots when no transaction is open (also done every second while some
    // wait, and at every record and listing).
    void flush();

private:
    explicit PanelHistory(DataModule &data);
    void write(const Snapshot &snapshot, const PanelImage &image, bool secret);
    int storedImage(const Snapshot &snapshot, const PanelImage &image, bool secret);

    DataModule &m_data;
    struct Pending {
        Snapshot snapshot;
        PanelImage image;
        bool secret;
    };
    QList<Pending> m_pending;
    QTimer m_flushTimer;
};

QString DirectionText(SnapshotDirection direction);  // "read" / "write"

}  // namespace delvo
