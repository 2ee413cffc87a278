#include "ui/admin/customer_find_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/database/customer_records.h"
#include "core/database/data_module.h"

namespace delvo {

namespace {

// Radio-button captions, in the order of CustomerRecords::searchColumns().
const char *const kFieldCaptions[] = {"Επώνυμο", "Όνομα", "Διεύθυνση", "Πόλη", "Ταχ. κώδικας", "Επάγγελμα", "e-mail",
                                      "Κωδικός πελάτη", "Fax", "1ο Τηλέφωνο", "2ο Τηλέφωνο", "Κινητό",
                                      "Τηλέφωνο πίνακα"};

}  // namespace

TFFindCustomer::TFFindCustomer(CustomerRecords &records, QWidget *parent) : QDialog(parent), m_records(records)
{
    setObjectName(QStringLiteral("FFindCustomer"));
    setWindowTitle(QString::fromUtf8("Εύρεση πελάτη"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    grdCustomers = new QTableWidget(0, 2, this);
    grdCustomers->setObjectName(QStringLiteral("grdCustomers"));
    grdCustomers->setHorizontalHeaderLabels({QString::fromUtf8("Επώνυμο"), QString::fromUtf8("Όνομα")});
    grdCustomers->horizontalHeader()->setStretchLastSection(true);
    grdCustomers->verticalHeader()->hide();
    grdCustomers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCustomers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCustomers->setMinimumSize(360, 320);
    left->addWidget(grdCustomers);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    left->addWidget(edtSearch);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *fields = new QGroupBox(QString::fromUtf8("Πεδίο εύρεσης"), this);
    fields->setObjectName(QStringLiteral("grbSearchField"));
    auto *fieldLayout = new QVBoxLayout(fields);
    rdgField = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kFieldCaptions)); ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(kFieldCaptions[i]), fields);
        rdgField->addButton(radio, i);
        fieldLayout->addWidget(radio);
    }
    rdgField->button(0)->setChecked(true);
    right->addWidget(fields);
    right->addStretch();
    btnExit = new QPushButton(QString::fromUtf8("Έξοδος"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    right->addWidget(btnExit);
    layout->addLayout(right);

    connect(edtSearch, &QLineEdit::textChanged, this, &TFFindCustomer::runSearch);
    connect(rdgField, &QButtonGroup::idClicked, this, &TFFindCustomer::runSearch);
    connect(grdCustomers, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseRow(row); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFFindCustomer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reopening the customers makes the first customer current.
    m_records.data().ReopenDetailTables(true);
    runSearch();
    edtSearch->setFocus();
}

void TFFindCustomer::runSearch()
{
    const QString column = CustomerRecords::searchColumns().value(qMax(0, rdgField->checkedId()));
    const QList<CustomerRecords::Match> matches = m_records.search(column, edtSearch->text());
    grdCustomers->setRowCount(int(matches.size()));
    for (int row = 0; row < matches.size(); ++row) {
        auto *last = new QTableWidgetItem(matches[row].lastName);
        last->setData(Qt::UserRole, matches[row].id);
        grdCustomers->setItem(row, 0, last);
        grdCustomers->setItem(row, 1, new QTableWidgetItem(matches[row].firstName));
    }
}

void TFFindCustomer::chooseRow(int row)
{
    QTableWidgetItem *item = grdCustomers->item(row, 0);
    if (!item)
        return;
    m_records.moveToId(item->data(Qt::UserRole).toInt());
    accept();
}

}  // namespace delvo
