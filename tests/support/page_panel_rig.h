#pragma once
// A program with one customer, its main window on the widget front (dialogs scripted) and the
// simulated panel on the link, connected as the program is once on line: what a page test needs.
//   PagePanelRig rig; QVERIFY(rig.open()); auto *page = rig.page<TfrmStatus>("tabStatus");

#include "support/panel_rig.h"
#include "support/shell_fixture.h"
#include "support/widget_recording_front.h"

namespace delvo::test {

struct PagePanelRig {
    WidgetRecordingFront front;
    ShellFixture fx;
    PanelRig panel;
    TFMain *main = nullptr;

    bool open()
    {
        if (!fx.isOpen() || fx.customers().add() < 0 || !panel.open())
            return false;
        main = &fx.mainWindow();
        front.setMainWindow(main);
        main->setPanelLink(&panel.link);
        main->EnablePanelCommands(QString(), true, false);  // as the connection does once on line
        return true;
    }
    template <typename P>
    P *page(const char *sheet) const
    {
        return qobject_cast<P *>(main->page(QString::fromLatin1(sheet)));
    }
};

}  // namespace delvo::test
