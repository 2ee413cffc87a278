#pragma once
// A program with one customer, its main window, one of its pages and the simulated panel on the
// link, on line: what a page test needs.
//   AreaPageRig<TfrmPGM> rig; QVERIFY(rig.open("tabPGM")); rig.page->btnGetPGM->click();

#include "core/database/data_module.h"
#include "support/panel_rig.h"
#include "support/shell_fixture.h"
#include "support/widget_recording_front.h"
#include "ui/shell/main_window.h"

namespace delvo::test {

template <typename PageType>
struct AreaPageRig {
    WidgetRecordingFront front;
    ShellFixture fx;
    PanelRig panel;
    TFMain *main = nullptr;
    PageType *page = nullptr;

    bool open(const char *sheet)
    {
        if (!fx.isOpen() || fx.customers().add() < 0 || !panel.open())
            return false;
        main = &fx.mainWindow();
        front.setMainWindow(main);
        main->setPanelLink(&panel.link);
        main->EnablePanelCommands(QString(), true, false);  // as the connection does once on line
        page = qobject_cast<PageType *>(main->page(QString::fromLatin1(sheet)));
        return page != nullptr;
    }
    sim::SimPanel &sim() { return panel.panel(); }
    int customer() { return fx.data().currentCustomerId(); }
    TableSet stored() { return fx.data().readCustomerRows(customer()); }
};

}  // namespace delvo::test
