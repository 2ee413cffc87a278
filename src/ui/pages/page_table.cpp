/*
 * Holds the two static tables the main window reads to build its navigation bar, sheets and menus,
 * plus a lookup over the page table. Each table is a function-local static, built once on its
 * first call and never changed, so pointers into it stay valid for the life of the program.
 * NavigationGroups lists groups in navigation-bar order, while PageTable lists pages in sheet
 * order. GroupPages picks one group's pages from the page table and re-sorts them by navOrder,
 * because sheet order and navigation order differ.
 */
#include "ui/pages/page_table.h"

#include <algorithm>

#include "ui/admin/customers_page.h"
#include "ui/admin/modem_page.h"
#include "ui/admin/stations_page.h"
#include "ui/admin/users_page.h"
#include "ui/pages/access_page.h"
#include "ui/pages/codes_page.h"
#include "ui/pages/encoder_page.h"
#include "ui/pages/events_page.h"
#include "ui/pages/events_phones_page.h"
#include "ui/pages/history_page.h"
#include "ui/pages/norva_page.h"
#include "ui/pages/parameters_page.h"
#include "ui/pages/pgm_page.h"
#include "ui/pages/phones_page.h"
#include "ui/pages/power_supplies_page.h"
#include "ui/pages/status_page.h"
#include "ui/pages/system_info_page.h"
#include "ui/pages/tcp_page.h"
#include "ui/pages/times_page.h"
#include "ui/pages/wireless_page.h"
#include "ui/pages/zones_page.h"

namespace delvo {

const QList<NavigationGroup> &NavigationGroups()
{
    // Fields in order: id, caption, object name, right and hidden-at-start. Only Templates and
    // Norva start hidden. An empty right leaves the group's visibility to its pages.
    static const QList<NavigationGroup> groups = {
        {NavGroup::Customers, "Πελάτες", "nvbGroupCustomers", "CUSTOMERS", false},
        {NavGroup::Status, "Κατάσταση Συστήματος", "nvbGroupStatus", "STATUS", false},
        {NavGroup::PanelSettings, "Ρυθμίσεις Πίνακα", "nvbGroupPanelSettings", "", false},
        {NavGroup::Peripherals, "Περιφερειακά", "nvbGroupPeripherals", "", false},
        {NavGroup::Communication, "Επικοινωνία", "nvbGroupCommunication", "COMMUNICATION", false},
        {NavGroup::Users, "Πρόσβαση", "nvbGroupUsers", "USERS", false},
        {NavGroup::Stations, "Κεντρικοί Σταθμοί", "nvbGroupStations", "STATIONS", false},
        {NavGroup::Templates, "Πρότυπα Ρυθμίσεων", "nvbGroupTemplates", "TEMPLATES", true},
        {NavGroup::Norva, "N O R V A", "nvbGroupNorva", "", true},
    };
    return groups;
}

// The sheet order here doesn't set the navigation order. PanelSettings entries appear with
// navOrder 0,1,2,3,4,5,6,9,7,8, because tabDownload comes before tabTCPIP and tabEventsPhones.
const QList<PageEntry> &PageTable()
{
    using G = NavGroup;
    // A page not built yet keeps a null factory: its sheet shows a placeholder with its caption.
    static const QList<PageEntry> pages = {
        {"tabCustomers", "Στοιχεία πελατών", G::Customers, 0, "", "CUSTOMERS", &makePage<TfrmCustomers>},
        {"tabStatus", "Κατάσταση συστήματος", G::Status, 0, "", "STATUS", &makePage<TfrmStatus>},
        {"tabParameters", "Παράμετροι πίνακα", G::PanelSettings, 0, "Παράμετροι", "PARAMETERS", &makePage<TfrmParameters>},
        {"tabTimes", "Προγραμματισμός χρόνων", G::PanelSettings, 1, "Χρόνοι", "TIMES", &makePage<TfrmTimes>},
        {"tabZones", "Προγραμματισμός ζωνών", G::PanelSettings, 2, "Ζώνες", "ZONES", &makePage<TfrmZones>},
        {"tabCodes", "Προγραμματισμός κωδικών", G::PanelSettings, 3, "Κωδικοί", "CODES", &makePage<TfrmCodes>},
        {"tabPGM", "Προγραμματισμός PGM's", G::PanelSettings, 4, "PGM", "PGM", &makePage<TfrmPGM>},
        {"tabPhones", "Προγραμματισμός τηλεφώνων", G::PanelSettings, 5, "Τηλέφωνα", "PHONES", &makePage<TfrmPhones>},
        {"tabEncoder", "Παράμετροι κωδικοποιητή", G::PanelSettings, 6, "Κωδικοποιητής", "ENCODER", &makePage<TfrmEncoder>},
        {"tabDownload", "Ρυθμίσεις πρόσβασης", G::PanelSettings, 9, "Πρόσβαση", "DOWNLOAD", &makePage<TfrmDownload>},
        {"tabEvents", "Συμβάντα συστήματος", G::Status, 1, "", "EVENTS", &makePage<TfrmEvents>},
        {"tabUsers", "Δικαιώματα χρηστών", G::Users, 0, "", "USERS", &makePage<TfrmUsers>},
        {"tabCommunication", "Ρυθμίσεις επικοινωνίας", G::Communication, 0, "Ρυθμίσεις", "COMMUNICATION",
         &makePage<TfrmModem>},
        {"tabStations", "Κεντρικοί σταθμοί", G::Stations, 0, "", "STATIONS", &makePage<TfrmStations>},
        {"tabTemplates", "Πρότυπα", G::Templates, 0, "", "TEMPLATES", nullptr},
        {"tabNorva", "NORVA Settings", G::Norva, 0, "", "", &makePage<TfrmNorva>},
        {"tabWireless", "Ασύρματα περιφερειακά", G::Peripherals, 0, "", "WIRELESS", &makePage<TfrmWireless>},
        {"tabTCPIP", "Ρυθμίσεις TCP/IP", G::PanelSettings, 7, "TCP", "TCP", &makePage<TfrmTCPIP>},
        {"tabEventsPhones", "Ενημέρωση με SMS", G::PanelSettings, 8, "Ενημέρωση με SMS", "EVENTSPHONES",
         &makePage<TfrmEventsPhones>},
        {"tabSystemInfo", "Πληροφορίες συστήματος", G::Status, 2, "", "", &makePage<TfrmSystemInfo>},
        {"tabPowerSupplies", "Τροφοδοτικά bus", G::Peripherals, 1, "", "POWERSUPPLIES",
         &makePage<TfrmPowerSupplies>},
        {"tabHistory", "Ιστορικό πίνακα", G::Status, 3, "", "", &makePage<TfrmHistory>},
    };
    return pages;
}

// Returns pointers into PageTable's static list, not copies. A group with no pages gives an empty
// list.
QList<const PageEntry *> GroupPages(NavGroup group)
{
    QList<const PageEntry *> entries;
    for (const PageEntry &entry : PageTable())
        if (entry.group == group)
            entries.append(&entry);
    // Sorting the example above gives Parameters, Times, Zones, Codes, PGM, Phones, Encoder, TCP,
    // SMS, Access. std::sort isn't stable, so two pages with the same navOrder in one group would
    // come out in unspecified order; each group here uses distinct values.
    std::sort(entries.begin(), entries.end(),
              [](const PageEntry *a, const PageEntry *b) { return a->navOrder < b->navOrder; });
    return entries;
}

}  // namespace delvo
