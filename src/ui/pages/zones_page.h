#pragma once
// TfrmZones ("Ζώνες"): the zone tables of the current customer on three tabs (the panel's zones of
// a Tamrin / Kestra, the zone expansion, the Lumen's zones; which ones show depends on the panel's
// model), one banded grid with the zone rules, the copy / paste menus, and the Get and Send of the
// shown zone group's data and of its descriptions.

#include "core/base/rows.h"
#include "ui/widgets/area_page.h"
#include "ui/widgets/grid_widgets.h"

class QAbstractItemDelegate;
class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabBar;

namespace delvo {

// The zone grid's rules over the shown zone table (k = 0 Zones, 1 Expansion1, 2 ZonesLumen), and
// the zone clipboard shared by every tab for as long as the program runs.
class ZonesGridModel : public DetailGridModel {
    Q_OBJECT
public:
    explicit ZonesGridModel(QObject *parent = nullptr);

    // The names of the two extra zone-number columns (middle and end of the grid).
    static const QStringList &zoneNumberColumns();
    // The values a copy of a zone takes (FOLLOWING is not one of them).
    static const QStringList &clipboardColumns();

    void setZoneTable(int k, SchemaTableModel *table);
    int zoneTable() const { return m_k; }
    bool isLumen() const;

    // What the clipboard holds (as a new main window starts: a perimeter zone in use on partition
    // 1 with bell, 10 s, EOL, channel 1, restore at rest, affecting arming).
    const Row &clipboard() const { return m_clipboard; }
    void copyZone(int row);
    bool pasteZone(int row);
    void copyValue(int row, const QString &column);
    bool pasteColumn(const QString &column);
    // The hidden "paste to every zone": every clipboard value into every zone of the shown table
    // (the panel and expansion tables; the Lumen's is not offered).
    bool pasteToAll();

    // The type rules of a zone whose type changed (termination, follower, partitions).
    void applyTypeRules(int row);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

protected:
    bool cellLocked(int row, const QString &column) const override;
    const CellStyle *cellStyle(int row, const QString &column) const override;
    bool validate(int row, const QString &column, const QVariant &value) override;
    void afterChange(int row, const QString &column) override;

private:
    int typeOf(int row) const;
    bool isDoubleZone(int row) const;
    // The row whose double zone the row depends on (Kestra zones 9-16, Lumen zones 5-8), or -1.
    int pairOf(int row) const;
    bool terminationEditable(int row) const;  // by position alone: Kestra zones 1-8, Lumen 1-4
    bool fireRefused(int row) const;           // zones where a fire zone cannot be pasted
    bool isZoneNumber(const QString &column) const;

    int m_k = 0;
    Row m_clipboard;
};

class TfrmZones : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmZones(TFMain &main);

    QTabBar *tabZones = nullptr;
    QGroupBox *grbZones = nullptr;
    BandedGrid *grdZones = nullptr;
    QWidget *pnlWirelessLegend = nullptr;
    QPushButton *btnGetZonesData = nullptr;
    QPushButton *btnSendZonesData = nullptr;
    QPushButton *btnGetZonesDescriptions = nullptr;
    QPushButton *btnSendZonesDescriptions = nullptr;
    QMenu *pmnZone = nullptr;
    QAction *mnuCopyZone = nullptr;
    QAction *mnuPasteZone = nullptr;
    QAction *mnuPasteToAll = nullptr;
    QMenu *pmnColumn = nullptr;
    QAction *mnuCopyValue = nullptr;
    QAction *mnuPasteColumn = nullptr;
    ZonesGridModel *gridModel() const { return m_grid; }

    // The zone group of the shown tab ("panel", "expansion", "lumen").
    QString shownGroup() const;
    QString shownPart() const override { return shownGroup(); }
    void showPart(const QString &group) override;
    // The zone data and the descriptions of a group, by the group's tab.
    QString transferCaption(const AreaDescription &area, const QString &group, const QString &pageCaption) const override;

    void btnGetZonesDataClick() { runGet(shownGroup()); }
    void btnSendZonesDataClick() { runSend(shownGroup()); }
    void btnGetZonesDescriptionsClick();
    void btnSendZonesDescriptionsClick();

    // A right click on a cell: makes it current, remembers its column and gives the menu it opens
    // (the zone menu on a zone number, the column menu elsewhere).
    QMenu *menuForCell(const QModelIndex &cell);
    // The tabs a panel of the model has.
    void adaptToPanelModel(int model);

protected:
    void getClicked() override { btnGetZonesDataClick(); }
    void sendClicked() override { btnSendZonesDataClick(); }

private:
    void tabZonesChange(int k);
    void attachTable(int k);
    void buildMenus();

    ZonesGridModel *m_grid = nullptr;
    QAbstractItemDelegate *m_descriptionDelegate = nullptr;
    int m_descriptionColumn = -1;
    QString m_menuColumn;
};

}  // namespace delvo
