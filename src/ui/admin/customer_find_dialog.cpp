/*
 * Lets the user find a customer in a dialog with a result grid, a search box and one radio button
 * per searchable column. Every keystroke and every column click calls runSearch, which resets
 * MatchesModel and reads its first page of matches. The view then asks for more through
 * canFetchMore and fetchMore as it scrolls, and each page continues after the id of the last match
 * listed. A double click moves the customer records to that row's id and accepts the dialog.
 * Database errors empty or end the list and are reported through the front.
 */
#include "ui/admin/customer_find_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/database/secrets.h"
#include "core/base/front.h"

namespace delvo {

namespace {

// Radio-button captions, in the order of CustomerRecords::searchColumns().
const char *const kFieldCaptions[] = {"Επώνυμο", "Όνομα", "Διεύθυνση", "Πόλη", "Ταχ. κώδικας", "Επάγγελμα", "e-mail",
                                      "Κωδικός πελάτη", "Fax", "1ο Τηλέφωνο", "2ο Τηλέφωνο", "Κινητό",
                                      "Τηλέφωνο πίνακα"};

}  // namespace

// The matches of the last search, read a page at a time as the view asks: each page continues
// after the last customer listed, and a short page is the last.
class MatchesModel : public QAbstractTableModel {
public:
    // A page of exactly kBatch rows means more may follow, and a shorter page ends the list. For
    // 450 matches the reads give 200, 200 and 50.
    static constexpr int kBatch = 200;

    MatchesModel(CustomerRecords &records, QObject *parent) : QAbstractTableModel(parent), m_records(records) {}

    // Lists the first page of a new search; engine errors throw DatabaseError with the list empty.
    void setSearch(const QString &column, const QString &text)
    {
        // The reset drops the old rows from the view before the new search starts. m_more is set
        // true here, and readPage then sets it from the page size.
        beginResetModel();
        m_rows.clear();
        m_column = column;
        m_text = text;
        m_more = true;
        endResetModel();
        // Runs outside the reset. If it throws, the model stays reset with no rows and the
        // exception reaches the caller.
        readPage();
    }
    void clear()
    {
        beginResetModel();
        m_rows.clear();
        m_more = false;
        endResetModel();
    }
    // -1 for any row outside the rows read so far. chooseRow uses it to ignore such rows.
    int idAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : -1; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const CustomerRecords::Match &m = m_rows.at(index.row());
        // Column 0 shows the last name and column 1 the first name.
        return index.column() == 0 ? m.lastName : m.firstName;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QString::fromUtf8("Επώνυμο") : QString::fromUtf8("Όνομα");
    }
    // Only the top level has rows. More are offered until a short page or an error clears m_more.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_more; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || !m_more)
            return;
        // Asked by the view as it scrolls: a failure ends the list where it is and is said once.
        try {
            // fetchMore is called from the view, where no caller of this class could catch the
            // error, so it is handled here.
            readPage();
        } catch (const DatabaseError &e) {
            // With m_more cleared, the view stops asking, so the message appears only once.
            m_more = false;
            Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        }
    }

private:
    void readPage()
    {
        const QList<CustomerRecords::Match> page =
            m_records.search(m_column, m_text, m_rows.isEmpty() ? 0 : m_rows.last().id, kBatch);
        // When the matches fill the last page exactly, one more read returns an empty page, which
        // ends the list.
        m_more = page.size() == kBatch;
        // An empty page sends no insert notification, which would otherwise have an end row before
        // its start row.
        if (page.isEmpty())
            return;
        // With 200 rows listed and a full page read, the new rows are 200 to 399.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
        m_rows.append(page);
        endInsertRows();
    }

    CustomerRecords &m_records;
    QString m_column;
    QString m_text;
    QList<CustomerRecords::Match> m_rows;
    bool m_more = false;
};

TFFindCustomer::TFFindCustomer(CustomerRecords &records, QWidget *parent) : QDialog(parent), m_records(records)
{
    setObjectName(QStringLiteral("FFindCustomer"));
    setWindowTitle(QString::fromUtf8("Εύρεση πελάτη"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_matches = new MatchesModel(m_records, this);
    grdCustomers = new QTableView(this);
    grdCustomers->setObjectName(QStringLiteral("grdCustomers"));
    grdCustomers->setModel(m_matches);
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
    // Each button's id is its index into kFieldCaptions, which runSearch uses to look up
    // searchColumns().
    for (int i = 0; i < int(std::size(kFieldCaptions)); ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(kFieldCaptions[i]), fields);
        rdgField->addButton(radio, i);
        fieldLayout->addWidget(radio);
    }
    // Starts with the first column chosen, so checkedId is not −1 on the first search.
    rdgField->button(0)->setChecked(true);
    right->addWidget(fields);
    right->addStretch();
    btnExit = new QPushButton(QString::fromUtf8("Έξοδος"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    right->addWidget(btnExit);
    layout->addLayout(right);

    connect(edtSearch, &QLineEdit::textChanged, this, &TFFindCustomer::runSearch);
    connect(rdgField, &QButtonGroup::idClicked, this, &TFFindCustomer::runSearch);
    connect(grdCustomers, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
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
    // qMax turns −1, meaning no button checked, into column 0. value() gives an empty string past
    // the end of the list.
    const QString column = CustomerRecords::searchColumns().value(qMax(0, rdgField->checkedId()));
    try {
        m_matches->setSearch(column, edtSearch->text());
    } catch (const DatabaseError &e) {
        // clear also sets m_more to false, so the view does not ask for more rows of the failed
        // search.
        m_matches->clear();
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
    }
}

int TFFindCustomer::idAt(int row) const
{
    return m_matches->idAt(row);
}

void TFFindCustomer::chooseRow(int row)
{
    const int id = m_matches->idAt(row);
    // A double click below the listed rows does nothing.
    if (id < 0)
        return;
    // The customer is made current before the dialog closes.
    m_records.moveToId(id);
    accept();
}

}  // namespace delvo
