#include "ui/widgets/area_page.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/areas/registry.h"
#include "core/base/front.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"

namespace delvo {

AreaPage::AreaPage(TFMain &main, const QString &areaName, QWidget *parent) : Page(main, parent), m_areaName(areaName)
{
}

const AreaTransfer *AreaPage::area() const
{
    return FindArea(m_areaName);
}

DataModule *AreaPage::data() const
{
    Session *session = mainWindow().session();
    return session ? &session->data() : nullptr;
}

SchemaTableModel *AreaPage::table(const QString &name) const
{
    DataModule *d = data();
    return d ? d->table(name) : nullptr;
}

PanelLink *AreaPage::link() const
{
    return mainWindow().panelLink();
}

QPair<QPushButton *, QPushButton *> AreaPage::addGetSendButtons(QBoxLayout *layout, const char *getName,
                                                                const char *sendName)
{
    const QList<QPushButton *> buttons = addButtonRow(this, layout, {{getName, "Λήψη"}, {sendName, "Αποστολή"}});
    connect(buttons.at(0), &QPushButton::clicked, this, [this] { getClicked(); });
    connect(buttons.at(1), &QPushButton::clicked, this, [this] { sendClicked(); });
    return {buttons.at(0), buttons.at(1)};
}

FieldBinding *AreaPage::bindBox(QLineEdit *box, const QString &tableName, const QString &column)
{
    return new FieldBinding(box, table(tableName), column);
}

void AreaPage::postEdits()
{
    for (BandedGrid *grid : findChildren<BandedGrid *>())
        grid->postEdits();
    for (FieldBinding *binding : findChildren<FieldBinding *>())
        binding->post();
}

TableSet AreaPage::customerRows() const
{
    TableSet rows;
    DataModule *d = data();
    const AreaTransfer *a = area();
    if (!d || !a)
        return rows;
    const TableSet all = d->readCustomerRows(d->currentCustomerId());
    for (const QString &name : a->tables)
        rows.insert(name, all.value(name));
    return rows;
}

bool AreaPage::runGet()
{
    PanelLink *l = link();
    const AreaTransfer *a = area();
    DataModule *d = data();
    if (!l || !a || !d || l->OperationInProgress || d->currentCustomerId() < 0)
        return false;
    const int customer = d->currentCustomerId();
    try {
        TableSet tables = customerRows();
        if (!a->get(*l, tables))
            return false;
        // The rows the panel gave are an edit like any other: they join the customer's
        // transaction, which the Save command or the question at leaving ends.
        d->beginIfNeeded(DatabaseId::Customer);
        d->writeCustomerRows(customer, tables);
    } catch (const DatabaseError &e) {
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        return false;
    }
    for (const QString &name : a->tables)
        if (SchemaTableModel *t = table(name))
            t->open();
    afterGet();
    return true;
}

bool AreaPage::runSend()
{
    PanelLink *l = link();
    const AreaTransfer *a = area();
    DataModule *d = data();
    if (!l || !a || !d || l->OperationInProgress || d->currentCustomerId() < 0)
        return false;
    postEdits();
    try {
        TableSet tables = customerRows();
        sendRows(tables);
        return a->send(*l, tables);
    } catch (const DatabaseError &e) {
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        return false;
    }
}

}  // namespace delvo
