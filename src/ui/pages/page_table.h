#pragma once
// The page table: where every page of the main window sits. For each page its sheet, its caption
// (navigation item and title), its navigation group and place in it, its command in the
// "Προγραμματισμοί" or "Επικοινωνία" menu, the user right that shows it, and how it is made. The
// main window builds its sheets, navigation bar, menu commands and rights from these two tables
// alone; a page reports its own panel commands and editing controls.

#include <QList>

namespace delvo {

class Page;
class TFMain;

using PageFactory = Page *(*)(TFMain &main);

template <typename T>
Page *makePage(TFMain &main)
{
    return new T(main);
}

// The groups of the navigation bar, in its order.
enum class NavGroup { Customers, Status, PanelSettings, Peripherals, Communication, Users, Stations, Templates, Norva };

struct NavigationGroup {
    NavGroup id;
    const char *caption;
    const char *objectName;
    const char *right;  // right that shows the group itself, or empty (then: its pages decide)
    bool hiddenAtStart;
};

struct PageEntry {
    const char *sheet;        // object name of the sheet that hosts the page ("tabCodes")
    const char *caption;      // the navigation item's text and the page's title
    NavGroup group;
    int navOrder;             // place among the group's items, from 0
    const char *menuCommand;  // caption of its menu command, or empty
    const char *right;        // field of Access that shows the page, or empty
    PageFactory create;       // nullptr: the sheet shows a placeholder with the caption
};

const QList<NavigationGroup> &NavigationGroups();
// Every page, in the order of the sheets of the page control.
const QList<PageEntry> &PageTable();
// The pages of a navigation group, in their navigation order.
QList<const PageEntry *> GroupPages(NavGroup group);

}  // namespace delvo
