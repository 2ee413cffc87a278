/*
 * Lists the recorded snapshots of the current customer's panel transfers grouped by visit,
 * compares two of them and restores the customer record from one. refresh() reads the snapshots
 * and builds a tree with the newest visit first; each leaf stores its index into m_snapshots under
 * kSnapshotRole, which chosen() uses to map the selection back in m_snapshots order. The page also
 * gives SetSnapshotOrigin a function returning the user, the visit and the connection used, and
 * clears it in the destructor. m_visit is renewed each time the link comes online, which starts a
 * new visit group.
 */
#include "ui/pages/history_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/areas/registry.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/database/secrets.h"
#include "core/database/table_model.h"
#include "core/history/history_compare.h"
#include "core/link/connection.h"
#include "core/programming/area.h"
#include "core/session/session.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

// Holds a leaf's index into m_snapshots; visit items have no such value, so chosen() skips them.
constexpr int kSnapshotRole = Qt::UserRole + 1;

QString directionCaption(SnapshotDirection direction)
{
    return direction == SnapshotDirection::Write ? u("Αποστολή") : u("Λήψη");
}

QString localTime(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString areaCaption(const Snapshot &s)
{
    const QString page = AreaPageCaption(s.area);
    // With part "2" the caption is the page caption followed by " (2)"; an empty part gives the
    // page caption alone.
    return s.part.isEmpty() ? page : page + QStringLiteral(" (") + s.part + QLatin1Char(')');
}

void showDatabaseError(const DatabaseError &e)
{
    Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
}

}  // namespace

const QString &TfrmHistory::restoreCaption()
{
    static const QString caption = u("Επαναφορά στην εγγραφή");
    return caption;
}

TfrmHistory::TfrmHistory(TFMain &main) : Page(main)
{
    setObjectName(QStringLiteral("frmHistory"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Ιστορικό πίνακα"), this));

    lstSnapshots = new QTreeWidget(this);
    lstSnapshots->setObjectName(QStringLiteral("lstSnapshots"));
    lstSnapshots->setHeaderLabels({u("Πότε"), u("Περιοχή"), u("Ενέργεια"), u("Χρήστης"), u("Σταθμός εργασίας"),
                                   u("Τρόπος σύνδεσης"), u("Πίνακας")});
    lstSnapshots->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lstSnapshots, 2);

    auto *buttons = new QHBoxLayout;
    btnCompare = new QPushButton(u("Σύγκριση επιλεγμένων"), this);
    btnCompare->setObjectName(QStringLiteral("btnCompare"));
    btnRestore = new QPushButton(restoreCaption(), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRefresh = new QPushButton(u("Ανανέωση"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    buttons->addWidget(btnCompare);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnRefresh);
    buttons->addStretch();
    layout->addLayout(buttons);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(lblSummary);
    lstDifferences = new QTreeWidget(this);
    lstDifferences->setObjectName(QStringLiteral("lstDifferences"));
    lstDifferences->setHeaderLabels({u("Σελίδα"), u("Γραμμή"), u("Πεδίο"), u("Πριν"), u("Μετά")});
    lstDifferences->setRootIsDecorated(false);
    layout->addWidget(lstDifferences, 2);

    connect(btnCompare, &QPushButton::clicked, this, &TfrmHistory::btnCompareClick);
    connect(btnRestore, &QPushButton::clicked, this, &TfrmHistory::btnRestoreClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmHistory::refresh);
    connect(lstSnapshots, &QTreeWidget::itemSelectionChanged, this, &TfrmHistory::updateButtons);
    // A change of customer lists that customer's snapshots at once.
    if (DataModule *d = data())
        connect(d, &DataModule::currentCustomerChanged, this, &TfrmHistory::refresh);
    registerCustomerEditing(btnRestore);
    updateButtons();

    // Every transfer of the program records who made it and over which connection.
    if (ConnectionManager *manager = mainWindow().connectionManager())
        connect(manager, &ConnectionManager::linkStatusChanged, this, [this](bool onLine, const QString &) {
            // Each time the link comes online the visit becomes the current UTC time in ISO form;
            // transfers sharing it, the host and the way are grouped under one item.
            if (onLine)
                m_visit = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        });
    // The function captures this page; the destructor resets it so no call reaches a destroyed
    // page.
    SetSnapshotOrigin([this] { return origin(); });
}

TfrmHistory::~TfrmHistory()
{
    SetSnapshotOrigin({});
}

SnapshotOrigin TfrmHistory::origin() const
{
    SnapshotOrigin o;
    // Without a session the user stays empty.
    if (mainWindow().session())
        o.user = mainWindow().session()->currentUser().value(QStringLiteral("USERNAME")).toString();
    o.visit = m_visit;
    ConnectionManager *manager = mainWindow().connectionManager();
    if (!manager)
        return o;
    const LinkSettings &s = manager->modem().settings;
    // A typed port takes precedence over the modem's port text.
    const QString port = s.typedPort.isEmpty() ? manager->modem().portText : s.typedPort;
    // Direct gives "serial" and the port, modem adds the panel phone, TCP callback gives the
    // dynamic port; otherwise the panel address for addressKind 0, else the parts of panelIP
    // joined by dots, followed by the panel port.
    if (s.connectionKind == DirectConnection)
        o.way = QStringLiteral("serial ") + port;
    else if (s.connectionKind == ModemConnection)
        o.way = QStringLiteral("modem %1 %2").arg(port, s.panelPhone);
    else if (s.tcpKind == 1)
        o.way = QStringLiteral("TCP/IP callback :") + s.dynamicIPPort;
    else
        o.way = QStringLiteral("TCP/IP %1:%2")
                    .arg(s.addressKind == 0 ? s.panelAddress : QStringList(std::begin(s.panelIP), std::end(s.panelIP)).join(QLatin1Char('.')),
                         s.panelPort);
    return o;
}

DataModule *TfrmHistory::data() const
{
    return mainWindow().session() ? &mainWindow().session()->data() : nullptr;
}

void TfrmHistory::enterSheet()
{
    refresh();
}

void TfrmHistory::refresh()
{
    lstSnapshots->clear();
    lstDifferences->clear();
    lblSummary->clear();
    m_snapshots.clear();
    DataModule *d = data();
    // No customer: both lists stay empty and both buttons are disabled.
    if (!d || d->currentCustomerId() < 0)
        return updateButtons();
    try {
        // On a DatabaseError m_snapshots stays empty, so the list stays empty after the message.
        m_snapshots = PanelHistory::of(*d).snapshots(d->currentCustomerId());
    } catch (const DatabaseError &e) {
        showDatabaseError(e);
    }
    // One item a visit, newest first, its transfers in the order they ran.
    QTreeWidgetItem *visit = nullptr;
    QString visitKey;
    // Walked from the last snapshot back; a new visit item starts whenever the key differs from
    // the one before, so the same visit met non-adjacently gets two items.
    for (int i = int(m_snapshots.size()) - 1; i >= 0; --i) {
        const Snapshot &s = m_snapshots.at(i);
        const QString key = s.origin.visit + QLatin1Char('|') + s.origin.host + QLatin1Char('|') + s.origin.way;
        if (!visit || key != visitKey) {
            // The visit item shows the time of the first snapshot met in this backward walk, its
            // latest.
            visit = new QTreeWidgetItem(lstSnapshots, {localTime(s.takenAt), QString(), QString(), s.origin.user,
                                                       s.origin.host, s.origin.way, s.firmware});
            // Only enabled, not selectable: a visit item can never be chosen for compare or
            // restore.
            visit->setFlags(Qt::ItemIsEnabled);
            visit->setExpanded(true);
            visitKey = key;
        }
        auto *item = new QTreeWidgetItem({localTime(s.takenAt), areaCaption(s), directionCaption(s.direction),
                                          s.origin.user, s.origin.host, s.origin.way, s.firmware});
        item->setData(0, kSnapshotRole, i);
        // Inserting at the front undoes the backward walk: with snapshots A, B of one visit, B is
        // added first and A put before it, giving A, B.
        visit->insertChild(0, item);
    }
    lstSnapshots->expandAll();
    for (int c = 0; c < lstSnapshots->columnCount(); ++c)
        lstSnapshots->resizeColumnToContents(c);
    updateButtons();
}

QList<Snapshot> TfrmHistory::chosen() const
{
    QList<int> positions;
    for (QTreeWidgetItem *item : lstSnapshots->selectedItems())
        if (item->data(0, kSnapshotRole).isValid())
            positions << item->data(0, kSnapshotRole).toInt();
    // Sorted by index, so first() and last() follow m_snapshots order whatever order the items
    // were selected in.
    std::sort(positions.begin(), positions.end());
    QList<Snapshot> list;
    for (int p : positions)
        list << m_snapshots.at(p);
    return list;
}

void TfrmHistory::updateButtons()
{
    const int count = int(chosen().size());
    // Compare needs exactly two snapshots and restore exactly one.
    btnCompare->setEnabled(count == 2);
    btnRestore->setEnabled(count == 1);
}

void TfrmHistory::showDifference(const AreaDifference &difference)
{
    lstDifferences->clear();
    for (const FieldChange &c : difference.changes)
        new QTreeWidgetItem(lstDifferences, {c.page, c.rowLabel, c.caption, c.before, c.after});
    for (int c = 0; c < lstDifferences->columnCount(); ++c)
        lstDifferences->resizeColumnToContents(c);
    // The count of changed fields and the count of equal ones.
    lblSummary->setText(u("Διαφορές: %1, ίδια πεδία: %2").arg(difference.changes.size()).arg(difference.equal));
}

void TfrmHistory::btnCompareClick()
{
    const QList<Snapshot> two = chosen();
    DataModule *d = data();
    if (two.size() != 2 || !d)
        return;
    try {
        QString problem;
        const std::optional<AreaDifference> difference =
            CompareSnapshots(PanelHistory::of(*d), two.first(), two.last(), d->readCustomerRows(d->currentCustomerId()), &problem);
        // No difference means the two could not be compared; problem says why, and the old result
        // is cleared.
        if (!difference) {
            lstDifferences->clear();
            lblSummary->clear();
            Front::instance().showMessage(u("Σύγκριση"), problem, MessageIcon::Warning);
            return;
        }
        showDifference(*difference);
    } catch (const DatabaseError &e) {
        showDatabaseError(e);
    }
}

void TfrmHistory::btnRestoreClick()
{
    const QList<Snapshot> one = chosen();
    DataModule *d = data();
    if (one.size() != 1 || !d)
        return;
    const int customer = d->currentCustomerId();
    try {
        QString problem;
        const std::optional<RestorePlan> plan =
            PlanRestore(PanelHistory::of(*d), one.first(), d->readCustomerRows(customer), &problem);
        if (!plan) {
            Front::instance().showMessage(restoreCaption(), problem, MessageIcon::Warning);
            return;
        }
        // The preview: what the record holds now → what the snapshot holds.
        showDifference(plan->changes);
        // Nothing to change: the preview stays shown and nothing is written.
        if (plan->changes.changes.isEmpty()) {
            Front::instance().showMessage(restoreCaption(),
                                          u("Η εγγραφή έχει ήδη ό,τι κρατά το στιγμιότυπο (%1 ίδια πεδία).")
                                              .arg(plan->changes.equal),
                                          MessageIcon::Information);
            return;
        }
        // Only Yes goes on; on any other answer the preview stays shown and nothing is written.
        if (Front::instance().ask(restoreCaption(),
                                  u("Θα αλλάξουν %1 πεδία της εγγραφής, όπως φαίνονται στη λίστα. Να γίνει η "
                                    "επαναφορά;")
                                      .arg(plan->changes.changes.size()))
            != Answer::Yes)
            return;
        // An edit like any other: it joins the customer's transaction.
        d->beginIfNeeded(DatabaseId::Customer);
        // The rows are written for the customer read before, then each model of a written table is
        // reopened so pages show the restored values.
        d->writeCustomerRows(customer, plan->rows);
        for (auto it = plan->rows.cbegin(); it != plan->rows.cend(); ++it)
            if (SchemaTableModel *model = d->table(it.key()))
                model->open();
    } catch (const DatabaseError &e) {
        showDatabaseError(e);
    }
}

}  // namespace delvo
