#pragma once
// TfrmWireless ("Ασύρματα περιφερειακά"): the wireless peripherals the panel reported, one tab per
// kind of peripheral over the same table WirelessPeripherals1, the receiver settings of
// WirelessReceiver1, and the four panel commands: Get, Send, the wireless factory reset and the
// deletion of the marked peripherals.

#include <functional>
#include <optional>

#include "core/areas/wireless.h"
#include "ui/widgets/area_page.h"
#include "ui/widgets/grid_widgets.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace delvo {

// One peripheral grid's rules over WirelessPeripherals1.
class WirelessGridModel : public DetailGridModel {
    Q_OBJECT
public:
    enum class Kind { Remotes, Sirens, Terminals, PanicButtons, Detectors };
    WirelessGridModel(Kind kind, std::function<int()> panelModel, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Whether the grid shows the row: its type is one of the grid's, its peripheral is enrolled
    // (by the receiver row's registration bits) and the panel's model has its position.
    bool rowShown(int row, const Row &receiver) const;

protected:
    bool cellLocked(int row, const QString &column) const override;
    const CellStyle *cellStyle(int row, const QString &column) const override;
    void afterChange(int row, const QString &column) override;

private:
    // The terminal rule: in zone-input use the number takes the model's zone limit and the
    // correspondence reads "ΖΩΝΗ"; otherwise the number is 1 and the correspondence empty.
    void applyTerminalRule(int row, int terminal);

    Kind m_kind;
    std::function<int()> m_panelModel;
};

class TfrmWireless : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmWireless(TFMain &main);

    QTabWidget *pgcWireless = nullptr;
    QGroupBox *grbRemotes = nullptr;
    QGroupBox *grbWirelessSirens = nullptr;
    QGroupBox *grbWPSTerminals = nullptr;
    QGroupBox *grbPanicButtons = nullptr;
    QGroupBox *grbVariousDetectors = nullptr;
    QGroupBox *grbWirelessReceiver = nullptr;
    BandedGrid *grdRemotes = nullptr;
    BandedGrid *grdSirens = nullptr;
    BandedGrid *grdWPSTerminals = nullptr;
    BandedGrid *grdPanicButtons = nullptr;
    BandedGrid *grdVariousDetectors = nullptr;
    QComboBox *cmbJammingOptions = nullptr;
    QSpinBox *spnJammingInterval = nullptr;
    QLabel *lblJammingInterval = nullptr;
    QComboBox *cmbPeripheralLossOptions = nullptr;
    QSpinBox *spnPeripheralLossInterval = nullptr;
    QLabel *lblPeripheralLossInterval = nullptr;
    QCheckBox *chkWirelessTamper = nullptr;
    QPushButton *btnGetWireless = nullptr;
    QPushButton *btnSendWireless = nullptr;
    QPushButton *btnRestoreWireless = nullptr;
    QPushButton *btnDeletePeripherals = nullptr;
    QMenu *mnuDeleteMarks = nullptr;
    QAction *mnuSelectAll = nullptr;
    QAction *mnuDeselectAll = nullptr;

    WirelessGridModel *gridModel(WirelessGridModel::Kind kind) const;
    BandedGrid *grid(WirelessGridModel::Kind kind) const;

    // The commands; Get and Send are also what Get all and Send all run. Each asks its question
    // first (Get and Send: unless the person asked not to be asked again).
    bool btnGetWirelessClick();
    bool btnSendWirelessClick();
    // Get all and Send all run the buttons' handlers: the page's question is asked there too.
    bool runInSequence(const AreaDescription &area, const QString &part, bool send) override;
    bool btnDeletePeripheralsClick();
    bool btnRestoreWirelessClick();
    // "Επιλογή όλων" / "Καθαρισμός όλων": every peripheral of the customer marked for deletion or
    // not, those the grids do not show included.
    void mnuSelectAllClick();
    void mnuDeselectAllClick();

    // The receiver enabling rule: a time box is enabled unless its list shows the choice that
    // sends no time.
    void applyReceiverEnabling();
    // The grids' row filters again (the registration bits or the panel's model changed).
    void applyRowFilters();

    void enterSheet() override;
    void leaveSheet() override;

protected:
    void getClicked() override { btnGetWirelessClick(); }
    void sendClicked() override { btnSendWirelessClick(); }
    void sendRows(TableSet &tables) override;
    void afterGet() override;

private:
    QWidget *buildReceiverTab();
    void attachGrids();
    void addGrid(WirelessGridModel::Kind kind, BandedGrid *grid);
    // A panel command of the area (delete, factory reset) that reads the area again on success.
    using WirelessCommand = bool (*)(PanelLink &, int, Rows &, Row &, const std::function<bool()> &,
                                     WirelessReceiverEnabling *);
    bool runCommand(WirelessCommand command);
    // The task dialog before a Get or Send, unless suppressed; true to go on.
    bool confirmTransfer(bool send);
    Row receiverRow() const;
    // The receiver row with what the boxes show.
    Row shownReceiver() const;
    void refreshReceiver();
    void storeReceiver(const char *column, const QVariant &value);
    void receiverTimeLeft(QSpinBox *box);
    void setAllDeleteMarks(bool marked);

    QList<QPair<WirelessGridModel *, BandedGrid *>> m_grids;
    bool m_skipGetQuestion = false;
    bool m_skipSendQuestion = false;
    bool m_refreshing = false;
    // The time boxes' enabling from the panel's answer, applied once the tables are read again.
    std::optional<WirelessReceiverEnabling> m_received;
};

}  // namespace delvo
