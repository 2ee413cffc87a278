/*
 * Gives the pages bound to the customer's record their data module, tables and panel link, and
 * runs an area's transfers through a TransferRunner that joins the customer's transaction. Get and
 * change share one path: find link and data, make a runner carrying the panel model, run it, keep
 * its database-failure flag and, on success, reopen the area's tables and call afterGet. Compare
 * posts edits, reads the panel, lets the person review and take values, then sends what the chosen
 * button names.
 */
#include "ui/widgets/area_page.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/transfer/transfer_runner.h"
#include "core/areas/registry.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/secrets.h"
#include "core/history/panel_compare.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"

namespace delvo {

AreaPage::AreaPage(TFMain &main, const AreaDescription &area, QWidget *parent)
    : BoundPage(main, parent), m_area(area), m_areas{&area}
{
}

DataModule *BoundPage::data() const
{
    // With no session there is no data module; every caller here checks for null.
    Session *session = mainWindow().session();
    return session ? &session->data() : nullptr;
}

SchemaTableModel *BoundPage::table(const QString &name) const
{
    DataModule *d = data();
    return d ? d->table(name) : nullptr;
}

PanelLink *BoundPage::link() const
{
    return mainWindow().panelLink();
}

QPair<QPushButton *, QPushButton *> AreaPage::addGetSendButtons(QBoxLayout *layout, const char *getName,
                                                                const char *sendName)
{
    // The indices below follow this list's order: Get, Send, Compare.
    const QList<QPushButton *> buttons = addButtonRow(
        this, layout, {{getName, "Λήψη"}, {sendName, "Αποστολή"}, {"btnComparePanel", "Σύγκριση με τον πίνακα"}});
    wireCompareButton(buttons.at(2));
    connect(buttons.at(0), &QPushButton::clicked, this, [this] { getClicked(); });
    connect(buttons.at(1), &QPushButton::clicked, this, [this] { sendClicked(); });
    registerPanelCommand(buttons.at(0));
    registerPanelCommand(buttons.at(1));
    registerGetSend(buttons.at(0), buttons.at(1));
    return {buttons.at(0), buttons.at(1)};
}

FieldBinding *BoundPage::bindBox(QLineEdit *box, const QString &tableName, const QString &column)
{
    return new FieldBinding(box, table(tableName), column);
}

void BoundPage::postEdits()
{
    // Posting every grid and bound box makes a send or compare see what the screen shows, edits in
    // progress included.
    for (BandedGrid *grid : findChildren<BandedGrid *>())
        grid->postEdits();
    for (FieldBinding *binding : findChildren<FieldBinding *>())
        binding->post();
}

int AreaPage::panelModel() const
{
    ConnectionManager *manager = mainWindow().connectionManager();
    return manager ? manager->PanelModel : Kestra32Model;
}

TransferRunner AreaPage::makeRunner(DataModule &data, PanelLink &link) const
{
    // The page's rows join the customer's transaction, like any edit.
    TransferRunner runner(data, link, WriteBack::JoinTransaction);
    runner.panelModel = panelModel();
    return runner;
}

bool AreaPage::runGetOf(const AreaDescription &area, const QString &part)
{
    return runWithRunner(area, [&](TransferRunner &runner, int customer) { return runner.get(area, customer, part); });
}

bool AreaPage::runOnRows(const std::function<bool(PanelLink &link, TableSet &tables, int panelModel)> &operation)
{
    const int model = panelModel();
    // The model is read once and captured, so the operation gets the same model the runner
    // carries.
    return runWithRunner(m_area, [this, &operation, model](TransferRunner &runner, int customer) {
        return runner.change(m_area, customer, [&](PanelLink &l, TableSet &tables) { return operation(l, tables, model); });
    });
}

bool AreaPage::runWithRunner(const AreaDescription &area,
                             const std::function<bool(TransferRunner &runner, int customer)> &run)
{
    PanelLink *l = link();
    DataModule *d = data();
    if (!l || !d)
        return false;
    TransferRunner runner = makeRunner(*d, *l);
    const bool done = run(runner, d->currentCustomerId());
    // Recorded whether or not the run succeeded; the tables are reopened only on success.
    m_databaseFailed = runner.databaseFailed();
    if (!done)
        return false;
    rowsChanged(area);
    return true;
}

void AreaPage::rowsChanged(const AreaDescription &area)
{
    // Reopening each of the area's tables reloads what the run wrote before afterGet updates the
    // page.
    for (const QString &name : area.tables)
        if (SchemaTableModel *t = table(name))
            t->open();
    afterGet();
}

void AreaPage::wireCompareButton(QPushButton *button)
{
    m_compareButton = button;
    button->setToolTip(u("Διαβάζει τον πίνακα και δείχνει τι διαφέρει από την εγγραφή, πριν από μια αποστολή"));
    connect(button, &QPushButton::clicked, this, [this] { compareClicked(); });
    registerPanelCommand(button);
}

void AreaPage::compareClicked()
{
    // Sends the chosen areas in this page's order and stops at the first whose send fails.
    runCompare(m_areas, [this](const QStringList &names) {
        for (const AreaDescription *a : std::as_const(m_areas))
            if (names.contains(a->name) && !runInSequence(*a, QString(), true))
                return;
    });
}

bool AreaPage::runCompare(const QList<const AreaDescription *> &areas,
                          const std::function<void(const QStringList &areas)> &sendAreas)
{
    PanelLink *l = link();
    DataModule *d = data();
    // Refused while another panel operation runs, or with no link or data; false means nothing was
    // shown.
    if (!l || !d || l->OperationInProgress)
        return false;
    // The record as the page shows it, edits in progress included.
    postEdits();
    TransferRunner runner = makeRunner(*d, *l);
    PanelComparison comparison;
    try {
        comparison = ComparePanel(runner, *l, *d, d->currentCustomerId(), areas);
    } catch (const DatabaseError &e) {
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        return false;
    }
    // A read that failed has been told; with nothing compared there is nothing to show.
    if (comparison.comparedAreas().isEmpty() && comparison.stopped)
        return false;
    // Each area named as its page names its transfers.
    for (AreaComparison &a : comparison.areas)
        if (AreaPage *p = pageShowing(*a.area))
            a.caption = p->transferCaption(*a.area, QString(), a.caption);
    // Each take writes the panel's values into the record and refreshes the page showing that
    // area; a database error is shown and the refresh still happens.
    const CompareChoice choice = Front::instance().reviewPanelComparison(
        comparison, [this, d, &comparison](const QString &area, const QList<FieldChange> &fields) {
            try {
                TakeFromPanel(*d, comparison, area, fields);
            } catch (const DatabaseError &e) {
                Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
            }
            // The page that shows the area shows the record as it now stands.
            if (const AreaDescription *taken = FindArea(area))
                if (AreaPage *p = pageShowing(*taken))
                    p->rowsChanged(*taken);
        });
    // Send all sends every compared area, send differing only those that differ; any other choice
    // sends nothing, and true is returned either way.
    const QStringList chosen = choice == CompareChoice::SendAll         ? comparison.comparedAreas()
                               : choice == CompareChoice::SendDiffering ? comparison.differingAreas()
                                                                        : QStringList();
    if (!chosen.isEmpty())
        sendAreas(chosen);
    return true;
}

bool AreaPage::runSendOf(const AreaDescription &area, const QString &part)
{
    PanelLink *l = link();
    DataModule *d = data();
    if (!l || !d || l->OperationInProgress)
        return false;
    postEdits();
    TransferRunner runner = makeRunner(*d, *l);
    // Rows go to the panel through sendRows; unlike a get, nothing is reopened afterwards.
    const bool done = runner.send(area, d->currentCustomerId(), part, [this](TableSet &tables) { sendRows(tables); });
    m_databaseFailed = runner.databaseFailed();
    return done;
}

}  // namespace delvo
