#pragma once
// TfrmNorva ("NORVA"): the maker's settings page. The default code of the panel (travelling in the
// codes area), the switch that shows the codes of the codes and access pages in clear, a code-bypass
// switch without effect, a box for modem data and a memory inspection group without behaviour. Its
// navigation group is hidden; the program's --maker-page switch shows it for maintenance.

#include "ui/widgets/area_page.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTextEdit;

namespace delvo {

class TfrmNorva : public BoundPage {
    Q_OBJECT
public:
    explicit TfrmNorva(TFMain &main);

    QLineEdit *edtDefaultCode = nullptr;
    QCheckBox *chkShowCodes = nullptr;
    QCheckBox *chkBypassCodes = nullptr;
    QTextEdit *edtModemData = nullptr;

    // "Εμφάνιση" clicked: the codes and access pages show their codes in clear or masked.
    void chkShowCodesClick();
    // The modem data box's pop-up menu, its entries enabled for the box's state.
    QMenu *modemDataMenu() const { return m_modemMenu; }
    void updateModemDataMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *makeGroup(const char *name, const char *caption);
    void buildModemData();
    void buildRamDebug(QWidget *parent);

    QMenu *m_modemMenu = nullptr;
};

}  // namespace delvo
