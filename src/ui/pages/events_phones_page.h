#pragma once
// TfrmEventsPhones ("Ενημέρωση"): per partition, which of the panel's 77 events go by SMS to which
// of the six telephones, with the column commands of the grid, and the (hidden) SMS language of
// each telephone; Get and Send of the sms area for the partition of the selected tab.

#include <QList>

#include "ui/widgets/area_page.h"
#include "ui/widgets/grid_widgets.h"

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QTabBar;

namespace delvo {

class RowBinding;

class TfrmEventsPhones : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmEventsPhones(TFMain &main);

    QTabBar *tabEventsPhones = nullptr;
    QGroupBox *grbEventsPhones = nullptr;
    BandedGrid *grdEventsPhones = nullptr;
    QGroupBox *grbSMSLanguage = nullptr;
    QComboBox *cmbLanguage[6] = {};
    QPushButton *btnGetEventsPhones = nullptr;
    QPushButton *btnSendEventsPhones = nullptr;
    QMenu *popColumn = nullptr;
    QAction *actCopyColumn = nullptr;
    QAction *actPasteColumn = nullptr;
    QAction *actClearColumn = nullptr;
    QAction *actSelectColumn = nullptr;
    QAction *actClearAllColumns = nullptr;
    DetailGridModel *gridModel() const { return m_grid; }

    // The partition of the selected tab: 1 or 2.
    int partition() const;

    void btnGetEventsPhonesClick();
    void btnSendEventsPhonesClick();

    // Get all and Send all show each partition as they transfer it. Get all ends on the first
    // partition; Send all leaves the second one shown.
    void showPart(const QString &part) override;
    bool runInSequence(const AreaDescription &area, const QString &part, bool send) override;

    // The column commands on the remembered telephone column (a column name of the grid).
    void rememberColumn(const QString &column) { m_column = column; }
    void copyColumn();
    void pasteColumn();
    void setColumn(bool on);
    void clearAllColumns();

protected:
    void getClicked() override { btnGetEventsPhonesClick(); }
    void sendClicked() override { btnSendEventsPhonesClick(); }
    void sendRows(TableSet &tables) override;
    // A partition by its tab ("Τμήμα 1").
    QString transferCaption(const AreaDescription &area, const QString &partition,
                            const QString &pageCaption) const override
    {
        return AreaPage::transferCaption(area, tabEventsPhones->tabText(partition.toInt() - 1), pageCaption);
    }

private:
    void showPartition();
    void showColumnMenu(const QPoint &position);

    DetailGridModel *m_grid = nullptr;
    RowBinding *m_languages = nullptr;
    QString m_column;
    QList<bool> m_columnBuffer;
};

}  // namespace delvo
