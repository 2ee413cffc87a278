#pragma once
// TfrmPGM ("PGM"): the programmable outputs of the current customer (type, level at rest,
// parameter, time) and the Get and Send of the outputs area. Kestra16 and Lumen panels show
// outputs 1 and 2 only; Kestra32 / Tamrin all twelve.

#include "ui/widgets/area_page.h"
#include "ui/widgets/grid_widgets.h"

class QGroupBox;
class QPushButton;

namespace delvo {

// The outputs grid's rules over table PGM.
class PgmGridModel : public DetailGridModel {
    Q_OBJECT
public:
    explicit PgmGridModel(QObject *parent = nullptr);

    // The model of the connected panel: the zone limit of type 11 and the styles of the number cells.
    void setPanelModel(int panelModel);
    int zoneLimit() const;
    // Whether the cell holds a value from the panel that the rules would change (shown marked).
    bool outsideRules(int row, const QString &column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    const CellStyle *cellStyle(int row, const QString &column) const override;
    void afterChange(int row, const QString &column) override;

private:
    Row rowValues(int row) const;
    // The range the type of the output allows its parameter number.
    QPair<int, int> parameterRange(int row) const;
    int m_panelModel;
};

class TfrmPGM : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmPGM(TFMain &main);

    BandedGrid *grdPGM = nullptr;
    QGroupBox *grbPGM = nullptr;
    QPushButton *btnGetPGM = nullptr;
    QPushButton *btnSendPGM = nullptr;
    PgmGridModel *gridModel() const { return m_grid; }

    void btnGetPGMClick() { runGet(); }
    void btnSendPGMClick() { runSend(); }

    // Part of identifying the panel: the row filter (outputs 1 and 2 only on a Kestra16 or Lumen)
    // and the rules and styles of the model.
    void adaptToPanelModel(int panelModel);

private:
    void attachGrid();
    void applyRowFilter();

    PgmGridModel *m_grid = nullptr;
    int m_panelModel;
};

}  // namespace delvo
