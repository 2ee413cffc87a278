#pragma once
// A program with one customer, its main window on the widget front (dialogs scripted) and the
// simulated panel on the link, connected as the program is once on line: what a page test needs;
// and the focus and key steps of a person editing a box.
//   PagePanelRig rig; QVERIFY(rig.open()); auto *page = rig.page<TfrmTimes>("tabTimes");
//   AreaPageRig<TfrmPGM> rig; QVERIFY(rig.open("tabPGM")); rig.page->btnGetPGM->click();

#include <QString>

#include "core/database/data_module.h"
#include "support/panel_rig.h"
#include "support/shell_fixture.h"
#include "support/widget_recording_front.h"
#include "ui/shell/main_window.h"

class QAbstractSpinBox;
class QWidget;

namespace delvo::test {

struct PagePanelRig {
    WidgetRecordingFront front;
    ShellFixture fx;
    PanelRig panel;
    TFMain *main = nullptr;

    ~PagePanelRig() { front.setMainWindow(nullptr); }
    // A customer, the administrator's main window, the panel on its link and the panel commands
    // enabled, as the connection leaves them once on line.
    bool open();
    // The same with the main window of a user with these rights.
    bool openFor(const Row &user, bool administrator);
    template <class P>
    P *page(const char *sheet) const
    {
        return main ? qobject_cast<P *>(main->page(QString::fromLatin1(sheet))) : nullptr;
    }
    sim::SimPanel &sim() { return panel.panel(); }
    int customer() { return fx.data().currentCustomerId(); }
    // The customer's stored rows: all of them, one table's, or the first row of a one-row table.
    TableSet stored() { return fx.data().readCustomerRows(customer()); }
    Rows rows(const QString &table) { return stored().value(table); }
    Row row(const QString &table) { return rows(table).value(0); }
    // The connection identified a panel of this model.
    void identify(int model);
};

// The rig with one of its pages at hand.
template <typename PageType>
struct AreaPageRig : PagePanelRig {
    PageType *page = nullptr;

    bool open(const char *sheet)
    {
        if (!PagePanelRig::open())
            return false;
        page = PagePanelRig::page<PageType>(sheet);
        return page != nullptr;
    }
};

// Focus in and out as a person tabbing through the page.
void EnterBox(QWidget *box);
void LeaveBox(QWidget *box);
// Typed key by key, Greek letters included (QTest::keyClicks takes ASCII only).
void TypeText(QWidget *box, const QString &text);
// Enters a spin box, replaces its text by typed and leaves it.
void RetypeSpin(QAbstractSpinBox *box, const QString &typed);

}  // namespace delvo::test
