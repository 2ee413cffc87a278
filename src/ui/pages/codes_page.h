#pragma once
// TfrmCodes ("Κωδικοί"): the 97 user codes of the current customer with their level, partition
// and controlled partitions, the technician code and the (hidden) quick-arm digit, and the Get and
// Send of the codes area.

#include "ui/widgets/area_page.h"
#include "ui/widgets/grid_widgets.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace delvo {

// The codes grid's rules over table Codes.
class CodesGridModel : public DetailGridModel {
    Q_OBJECT
public:
    explicit CodesGridModel(QObject *parent = nullptr);

    // The level rule of the grid: the four rights of the row's level (a level the grid does not
    // offer keeps the stored rights).
    void applyLevelRights(int row);

protected:
    bool cellLocked(int row, const QString &column) const override;
    bool validate(int row, const QString &column, const QVariant &value) override;
    void afterChange(int row, const QString &column) override;
};

class TfrmCodes : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmCodes(TFMain &main);

    BandedGrid *grdCodes = nullptr;
    QGroupBox *grbCodes = nullptr;
    QGroupBox *grbQuickArmDigit = nullptr;
    QGroupBox *grbTechnicianCode = nullptr;
    QLineEdit *edtTechnicianCode = nullptr;
    QLineEdit *edtQuickArmDigit = nullptr;
    QPushButton *btnGetCodes = nullptr;
    QPushButton *btnSendCodes = nullptr;
    CodesGridModel *gridModel() const { return m_grid; }

    // The level choices of the grid: levels 1 to 6.
    static QStringList levelChoices();

    void btnGetCodesClick() { runGet(); }
    void btnSendCodesClick() { runSend(); }
    // The technician code box was left: anything but four digits puts back what it held on entry.
    void edtTechnicianCodeExit();

    // Shows the code column and the technician code in clear, or masked.
    void ApplyCodeVisibility(bool inClear) override;
    bool codesMasked() const { return m_masked; }

    void enterSheet() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void sendRows(TableSet &tables) override;

private:
    void attachGrid();

    CodesGridModel *m_grid = nullptr;
    QString m_rememberedTechnician;
    bool m_inTechnicianExit = false;
    bool m_masked = true;
};

}  // namespace delvo
