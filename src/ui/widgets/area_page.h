#pragma once
// The base of every programming page: its tables of the current customer, its "Λήψη" and
// "Αποστολή" buttons (enabled and disabled by the main window's EnablePanelCommands through their
// names), and the Get and Send of its registered area transfer run from the page:
//
//   Get:  the customer's rows of the area's tables -> the area's get over the program's link ->
//         on success the rows go back into the database inside the customer's transaction (saved
//         or discarded with the Save command like any edit) and the page's tables are read again.
//   Send: edits in progress are posted, the customer's rows are read, the page puts in what its
//         boxes show (sendRows), and the area's send runs.
//
// The transfer itself (guard, blocks, progress, finishing steps) lives in core; a page adds only
// its rules. A new area page, as the codes page does it:
//   1. core (programming/<area>.cpp): Encode…/Decode… and Get…Area / Send…Area, each an
//      OperationFrame around ReadAreaBlocks / WriteAreaBlocks (programming/area_transfer.h), and
//      one entry {name, get, send, tables} in area_registry.cpp;
//   2. ui (programming/<area>_page.cpp): a class on AreaPage(main, "<name>"); a BandedGrid over a
//      DetailGridModel subclass that holds the grid's rules (shell/grid_widgets.h); bindBox for the
//      boxes of one-row tables; addGetSendButtons with the button names EnablePanelCommands knows;
//   3. one line in pageSlots() (shell/page_widgets.cpp).

#include <QStringList>

#include "core/base/rows.h"
#include "ui/widgets/page.h"

class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace delvo {

class DataModule;
class FieldBinding;
class PanelLink;
class SchemaTableModel;
struct AreaTransfer;

class AreaPage : public Page {
    Q_OBJECT
public:
    AreaPage(TFMain &main, const QString &areaName, QWidget *parent = nullptr);

    const AreaTransfer *area() const;
    DataModule *data() const;
    // A table of the current customer (nullptr without databases).
    SchemaTableModel *table(const QString &name) const;
    PanelLink *link() const;

    // Runs the area's Get / Send from the page; false when nothing was done or it failed (the
    // user has been told). A second one while a transfer runs does nothing.
    bool runGet();
    bool runSend();

    // Ends the edits in progress of every grid and bound box of the page and posts them.
    virtual void postEdits();

protected:
    // The "Λήψη" and "Αποστολή" buttons under their names, in a row added to layout, wired to
    // getClicked() and sendClicked().
    QPair<QPushButton *, QPushButton *> addGetSendButtons(QBoxLayout *layout, const char *getName,
                                                          const char *sendName);

    // A box bound to a column of the first row of one of the page's tables.
    FieldBinding *bindBox(QLineEdit *box, const QString &table, const QString &column);

    // The button handlers (btnGet…Click / btnSend…Click); a page may wrap them.
    virtual void getClicked() { runGet(); }
    virtual void sendClicked() { runSend(); }
    // What the page's boxes show, put into the rows a Send takes (values still being edited go out
    // as shown).
    virtual void sendRows(TableSet &tables) { Q_UNUSED(tables); }
    // After a Get wrote the rows and the tables were read again.
    virtual void afterGet() {}

private:
    TableSet customerRows() const;

    QString m_areaName;
};

}  // namespace delvo
