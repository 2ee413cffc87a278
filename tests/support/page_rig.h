#pragma once
// A program with one customer and its main window on the simulated panel's link, as a programming
// page's test needs it, and the focus and key steps of a person editing a box.
//   ProgramRig rig; QVERIFY(rig.open()); auto *page = rig.page<TfrmTimes>("tabTimes");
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

struct ProgramRig {
    WidgetRecordingFront front;
    ShellFixture fx;
    PanelRig panel;
    TFMain *main = nullptr;

    // A customer, the main window, the panel on its link and the panel commands enabled, as the
    // connection leaves them once on line.
    bool open();
    template <class P>
    P *page(const char *sheet) const
    {
        return main ? qobject_cast<P *>(main->page(QString::fromLatin1(sheet))) : nullptr;
    }
    sim::SimPanel &sim() { return panel.panel(); }
    int customer() { return fx.data().currentCustomerId(); }
    TableSet stored() { return fx.data().readCustomerRows(customer()); }
};

// The rig with one of its pages at hand.
template <typename PageType>
struct AreaPageRig : ProgramRig {
    PageType *page = nullptr;

    bool open(const char *sheet)
    {
        if (!ProgramRig::open())
            return false;
        page = ProgramRig::page<PageType>(sheet);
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
