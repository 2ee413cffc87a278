#pragma once
// The base of every programming page: its tables of the current customer, its "Λήψη" and
// "Αποστολή" buttons (reported to the main window's EnablePanelCommands as panel commands), and
// the Get and Send of its area run through the transfer runner:
//
//   Get:  the customer's rows of the area's tables -> the area's get over the program's link ->
//         on success the rows go back into the database inside the customer's transaction (saved
//         or discarded with the Save command like any edit) and the page's tables are read again.
//   Send: edits in progress are posted, the customer's rows are read, the page puts in what its
//         boxes show (sendRows), and the area's send runs.
//
// The transfer itself (guard, blocks, progress, finishing steps) lives in core; a page adds only
// its rules. A new area page, as the codes page does it:
//   1. core (core/areas/<area>.h/.cpp): its column names, Encode…/Decode…, Get…Area / Send…Area
//      (an OperationFrame around ReadAreaBlocks / WriteAreaBlocks), and its AreaDescription;
//      one line in core/areas/registry.cpp;
//   2. ui (ui/pages/<area>_page.h/.cpp): a class on AreaPage(main, <Area>Area()); a BandedGrid over
//      a DetailGridModel subclass that holds the grid's rules (ui/widgets/grid_widgets.h); bindBox
//      for the boxes of one-row tables; addGetSendButtons; registerCustomerEditing for its groups;
//   3. one entry in the page table (ui/pages/page_table.cpp).

#include <QStringList>

#include <functional>

#include "core/base/rows.h"
#include "core/transfer/transfer_runner.h"
#include "ui/widgets/page.h"

class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace delvo {

class DataModule;
class FieldBinding;
class PanelLink;
class SchemaTableModel;
class TransferRunner;
struct AreaDescription;

// A page bound to the current customer's tables: its boxes and grids edit their rows.
class BoundPage : public Page {
    Q_OBJECT
public:
    explicit BoundPage(TFMain &main, QWidget *parent = nullptr) : Page(main, parent) {}

    DataModule *data() const;
    // A table of the current customer (nullptr without databases).
    SchemaTableModel *table(const QString &name) const;
    PanelLink *link() const;

    // Ends the edits in progress of every grid and bound box of the page and posts them.
    virtual void postEdits();

protected:
    // A box bound to a column of the first row of one of the page's tables.
    FieldBinding *bindBox(QLineEdit *box, const QString &table, const QString &column);
};

// A bound page with the Get and Send of its area.
class AreaPage : public BoundPage {
    Q_OBJECT
public:
    AreaPage(TFMain &main, const AreaDescription &area, QWidget *parent = nullptr);

    const AreaDescription &area() const { return m_area; }
    // Whether the page shows and transfers that area (its own, or one it also shows).
    bool transfers(const AreaDescription &area) const { return m_areas.contains(&area); }

    // One step of Get all / Send all for an area the page shows: by default its Get or Send of that
    // part; a page whose button asks something first (the wireless page) asks it here too.
    virtual bool runInSequence(const AreaDescription &area, const QString &part, bool send)
    {
        return send ? runSendOf(area, part) : runGetOf(area, part);
    }

    // The part of a parted area the page shows (the zones page's tab), and showing another one;
    // Get all shows each part as it transfers it and the part shown before at its end.
    virtual QString shownPart() const { return QString(); }
    virtual void showPart(const QString &part) { Q_UNUSED(part); }
    // A transfer of an area the page shows, as the summary of Get all names it: by default the
    // page's caption, with the part in brackets.
    virtual QString transferCaption(const AreaDescription &area, const QString &part, const QString &pageCaption) const
    {
        Q_UNUSED(area);
        return part.isEmpty() ? pageCaption : pageCaption + QStringLiteral(" (") + part + QLatin1Char(')');
    }

    // Runs the area's Get / Send from the page (part: one part of an area sent in parts, empty:
    // every part of the connected model); false when nothing was done or it failed (the user has
    // been told). A second one while a transfer runs does nothing.
    bool runGet(const QString &part = QString()) { return runGetOf(m_area, part); }
    bool runSend(const QString &part = QString()) { return runSendOf(m_area, part); }
    // The same for another area the page also shows (the zones page's descriptions).
    bool runGetOf(const AreaDescription &area, const QString &part);
    bool runSendOf(const AreaDescription &area, const QString &part);
    // Runs an operation of the area's own over the customer's rows of its tables (a panel command
    // that reads the area again): the rows go back as a Get's do, the tables are read again and
    // afterGet runs. False when nothing was written back.
    bool runOnRows(const std::function<bool(PanelLink &link, TableSet &tables, int panelModel)> &operation);

    // "Σύγκριση με τον πίνακα": the areas the page shows read back from the panel and compared with
    // the record in the compare view, which can take the panel's values into the record or send
    // the record (every compared area, or only those that differ).
    virtual void compareClicked();
    QPushButton *compareButton() const { return m_compareButton; }
    // The area's rows changed outside the page (the panel's values taken into the record): its
    // tables are read again and afterGet runs, as after a Get.
    void rowsChanged(const AreaDescription &area);

    // What the page's boxes show put into rows as its Send would put them (Send changes works out
    // from them what a Send would write).
    void adjustSent(TableSet &tables) { sendRows(tables); }

    // The connected panel's model (the program starts with Kestra32 / Tamrin).
    int panelModel() const;
    // The last Get or Send of the page failed on the database (a full disk, say), not on the link:
    // every later step of Get all would fail the same way.
    bool lastRunFailedInDatabase() const { return m_databaseFailed; }

protected:
    // Another area the page shows and transfers with runGetOf / runSendOf.
    void addArea(const AreaDescription &area) { m_areas.append(&area); }

    // The "Λήψη" and "Αποστολή" buttons under their names, in a row added to layout, wired to
    // getClicked() and sendClicked(), and registered as the page's panel commands.
    QPair<QPushButton *, QPushButton *> addGetSendButtons(QBoxLayout *layout, const char *getName,
                                                          const char *sendName);

    // The page's compare button (one a page), wired to compareClicked, a panel command.
    void wireCompareButton(QPushButton *button);
    // Compares the areas with the panel, shows the compare and does what the person chose there:
    // the panel's values taken into the record (the tables read again, afterGet run), or the
    // areas named sent through sendAreas. False when nothing could be compared.
    bool runCompare(const QList<const AreaDescription *> &areas,
                    const std::function<void(const QStringList &areas)> &sendAreas);

    // The page that shows an area of a compare: this one for its own areas.
    virtual AreaPage *pageShowing(const AreaDescription &area) { return transfers(area) ? this : nullptr; }

    // The button handlers (btnGet…Click / btnSend…Click); a page may wrap them.
    virtual void getClicked() { runGet(); }
    virtual void sendClicked() { runSend(); }
    // What the page's boxes show, put into the rows a Send takes (values still being edited go out
    // as shown).
    virtual void sendRows(TableSet &tables) { Q_UNUSED(tables); }
    // After a Get wrote the rows and the tables were read again.
    virtual void afterGet() {}

private:
    TransferRunner makeRunner(DataModule &data, PanelLink &link) const;
    // Runs run with a transfer runner over the program's link for the current customer; on success
    // the area's tables are read again and afterGet runs.
    bool runWithRunner(const AreaDescription &area, const std::function<bool(TransferRunner &runner, int customer)> &run);

    const AreaDescription &m_area;
    QList<const AreaDescription *> m_areas;
    QPointer<QPushButton> m_compareButton;
    bool m_databaseFailed = false;
};

}  // namespace delvo
