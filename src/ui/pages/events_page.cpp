/*
 * Shows the panel's event memory in a read-only grid and runs the event commands: reading from the
 * panel (all events or between two dates), cancelling a read, clearing the panel's memory, saving
 * the shown rows to a text file and printing them. EventGridModel holds the rows as plain Row
 * values; TfrmEvents fills it from the event table when the page is entered. During a read it
 * appends each arriving row both to the model and to a local list, which is written to the table
 * in one call once the read returns. emptyEvents clears the grid and the table together and is
 * handed as a callback to the read and to the clear, so the panel code decides when the old rows
 * go. m_readComplete, updated after each started read, is passed to SaveEventFile.
 */
#include "ui/pages/events_page.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/base/front.h"
#include "ui/reports/reports.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/monitoring/event_log.h"
#include "core/session/session.h"
#include "ui/shell/gui_front.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

const QColor kHighlightText(210, 66, 87);
const QColor kHighlightBack(255, 255, 102);

// The caption shared by this page's information and database-error messages.
QString information()
{
    return u("Πληροφορία");
}

}  // namespace

// The Row keys in grid order: data() maps a column index to a key through this list and
// columnCount() uses its size, so headerData's captions must keep the same order and the same
// count of five.
const QList<const char *> &EventGridModel::columns()
{
    static const QList<const char *> list{EventColumn::Serial, EventColumn::Description, EventColumn::Date,
                                          EventColumn::Time, EventColumn::Source};
    return list;
}

int EventGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: an index with a valid parent would be a child of a cell, so it has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EventGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant EventGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Row &row = m_rows.at(index.row());
    // The highlight is decided once per row from its description text, so every cell of that row
    // gets the same foreground and background.
    const bool highlighted = IsHighlightedEvent(row.value(EventColumn::Description).toString());
    switch (role) {
    case Qt::DisplayRole:
        // The display value is looked up by column name; a row without that key yields a null
        // QVariant, shown as an empty cell.
        return row.value(QLatin1String(columns().at(index.column())));
    case Qt::ForegroundRole:
        return highlighted ? QVariant(kHighlightText) : QVariant();
    case Qt::BackgroundRole:
        return highlighted ? QVariant(kHighlightBack) : QVariant();
    default:
        return {};
    }
}

QVariant EventGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions are given; the vertical header is hidden and every other
    // role falls back to the view's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const captions[] = {"Αριθμός συμβάντος", "Περιγραφή συμβάντος", "Ημερομηνία", "Ώρα",
                                           "Προέλευση"};
    // section runs from 0 to 4, the count of columns(), so it indexes within the five captions in
    // the same order.
    return u(captions[section]);
}

void EventGridModel::setRows(const Rows &rows)
{
    // A reset rather than row signals: the whole list is replaced, so views drop their selection
    // and current index.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void EventGridModel::append(const Row &row)
{
    // Signals one inserted row at the end, so the view shows each event as it arrives during a
    // read without a full reset.
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

TfrmEvents::TfrmEvents(TFMain &main) : Page(main)
{
    setObjectName(QStringLiteral("frmEvents"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(makeTitleLabel(u("Συμβάντα συστήματος"), this));

    auto *events = new QGroupBox(u("Συμβάντα"), this);
    auto *ev = new QVBoxLayout(events);
    m_model = new EventGridModel(this);
    grdEvents = new QTableView(events);
    grdEvents->setObjectName(QStringLiteral("grdEvents"));
    grdEvents->setModel(m_model);
    grdEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEvents->verticalHeader()->hide();
    // The description takes the room left; the other columns are as wide as their caption or text.
    grdEvents->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Section 1 is the description in the order of columns().
    grdEvents->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ev->addWidget(grdEvents);
    layout->addWidget(events, 1);

    auto *options = new QGroupBox(u("Επιλογές"), this);
    auto *og = new QGridLayout(options);
    rdbAllEvents = new QRadioButton(u("Όλα τα συμβάντα"), options);
    rdbBetweenDates = new QRadioButton(u("Μεταξύ ημερομηνιών"), options);
    // All events is the default; chooseRange() at the end of the constructor then disables the
    // date widgets.
    rdbAllEvents->setChecked(true);
    lblFromDate = new QLabel(u("Από"), options);
    lblToDate = new QLabel(u("Έως"), options);
    edtFromDate = new QDateEdit(QDate::currentDate(), options);
    edtToDate = new QDateEdit(QDate::currentDate(), options);
    for (QDateEdit *box : {edtFromDate, edtToDate}) {
        // A date before 2000 typed in is taken as 1 January 2000.
        box->setMinimumDate(EarliestEventDate());
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    edtFromDate->setObjectName(QStringLiteral("edtFromDate"));
    edtToDate->setObjectName(QStringLiteral("edtToDate"));
    btnToday = new QPushButton(u("Σήμερα"), options);
    og->addWidget(rdbAllEvents, 0, 0);
    og->addWidget(rdbBetweenDates, 1, 0);
    og->addWidget(lblFromDate, 0, 1);
    og->addWidget(edtFromDate, 0, 2);
    og->addWidget(lblToDate, 1, 1);
    og->addWidget(edtToDate, 1, 2);
    og->addWidget(btnToday, 0, 3, 2, 1);
    og->setColumnStretch(4, 1);
    layout->addWidget(options);

    // The buttons come back in the order given, which the indices 0 to 4 below rely on.
    const QList<QPushButton *> buttons = addButtonRow(this, layout,
                                                      {{"btnPrintEvents", "Εκτύπωση"},
                                                       {"btnSaveEvents", "Αποθήκευση"},
                                                       {"btnDeleteEvents", "Διαγραφή"},
                                                       {"btnCancelEvents", "Διακοπή"},
                                                       {"btnGetEvents", "Ανάκτηση"}});
    btnPrintEvents = buttons.at(0);
    btnSaveEvents = buttons.at(1);
    btnDeleteEvents = buttons.at(2);
    btnCancelEvents = buttons.at(3);
    btnGetEvents = buttons.at(4);
    // Get has no matching Send on this page; Get and Delete talk to the panel, while Cancel starts
    // disabled and is enabled by applyPanelCommands.
    registerGetSend(btnGetEvents, nullptr);
    registerPanelCommand(btnGetEvents);
    registerPanelCommand(btnDeleteEvents);
    btnCancelEvents->setEnabled(false);

    // toggled fires on both check and uncheck, and the two radios are exclusive, so this one
    // connection covers every change of range.
    connect(rdbAllEvents, &QRadioButton::toggled, this, &TfrmEvents::chooseRange);
    connect(btnToday, &QPushButton::clicked, this, [this] {
        edtFromDate->setDate(QDate::currentDate());
        edtToDate->setDate(QDate::currentDate());
    });
    connect(btnGetEvents, &QPushButton::clicked, this, &TfrmEvents::btnGetEventsClick);
    connect(btnCancelEvents, &QPushButton::clicked, this, &TfrmEvents::btnCancelEventsClick);
    connect(btnDeleteEvents, &QPushButton::clicked, this, &TfrmEvents::btnDeleteEventsClick);
    connect(btnSaveEvents, &QPushButton::clicked, this, &TfrmEvents::btnSaveEventsClick);
    connect(btnPrintEvents, &QPushButton::clicked, this, &TfrmEvents::btnPrintEventsClick);
    chooseRange();
}

void TfrmEvents::chooseRange()
{
    // The dates, their labels and Today are usable only with "between dates" chosen.
    const bool between = rdbBetweenDates->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(edtFromDate), static_cast<QWidget *>(edtToDate),
                       static_cast<QWidget *>(lblFromDate), static_cast<QWidget *>(lblToDate),
                       static_cast<QWidget *>(btnToday)})
        w->setEnabled(between);
}

void TfrmEvents::enterSheet()
{
    // The rows of the last read, as the table holds them.
    if (Session *session = mainWindow().session()) {
        try {
            // A DatabaseError while reading the table leaves the grid with the rows it held
            // before, and shows the message.
            m_model->setRows(ReadEventTable(session->data().connection(DatabaseId::Events)));
        } catch (const DatabaseError &e) {
            Front::instance().showMessage(information(), e.message(), MessageIcon::Error);
        }
    }
}

void TfrmEvents::applyPanelCommands(const QString &senderName, bool enable, bool connectEnable)
{
    Page::applyPanelCommands(senderName, enable, connectEnable);
    // "Διακοπή" is live while an operation runs on the open link.
    btnCancelEvents->setEnabled(!enable && mainWindow().linkConnected());
}

bool TfrmEvents::isEmpty() const
{
    // Empty means the grid shows no rows; the table is not consulted.
    return m_model->rows().isEmpty();
}

void TfrmEvents::emptyEvents()
{
    // The grid is cleared first; without a session only the grid is cleared.
    m_model->setRows({});
    if (Session *session = mainWindow().session())
        EmptyEventTable(session->data().connection(DatabaseId::Events));
}

void TfrmEvents::btnGetEventsClick()
{
    Front &front = Front::instance();
    // Example: from 10/05 to 01/05 shows the message, sets the start to 01/05 and reads nothing;
    // the user must click Get again.
    if (edtFromDate->date() > edtToDate->date()) {
        front.showMessage(ReversedDatesCaption(), ReversedDatesText(), MessageIcon::Error);
        edtFromDate->setDate(edtToDate->date());
        return;
    }
    PanelLink *link = mainWindow().panelLink();
    // Without a link nothing is read and no message is shown.
    if (!link)
        return;
    // The range carries the radio choice and both dates; the dates travel even when all events are
    // asked for.
    const EventRange range{rdbBetweenDates->isChecked(), edtFromDate->date(), edtToDate->date()};
    Session *session = mainWindow().session();
    // The grid shows each event as it arrives; the table takes the read in one write at its end
    // (also after a failed or cancelled read, whose events stay). One commit per event made the
    // page wait for the disk 292 times after a full read: over a minute on a slow disk.
    Rows read;
    try {
        const EventReadResult result = ReadPanelEvents(*link, range,
                        {[this] { emptyEvents(); },
                         [this, &read](const Row &row) {
                             m_model->append(row);
                             read.append(row);
                         }});
        // The rows gathered so far are written even when the read ended early; if this write
        // throws, they stay in the grid but not in the table.
        if (session)
            AppendEventRows(session->data().connection(DatabaseId::Events), read);
        // A read that never started leaves m_readComplete as it was, so the state of the rows
        // already shown is kept; Complete sets it, any other started outcome clears it.
        if (result != EventReadResult::NotStarted)
            m_readComplete = result == EventReadResult::Complete;
    } catch (const DatabaseError &e) {
        front.showMessage(information(), e.message(), MessageIcon::Error);
    }
}

void TfrmEvents::btnCancelEventsClick()
{
    // Only asks the link to cancel; btnGetEventsClick learns the outcome from the read's result.
    if (PanelLink *link = mainWindow().panelLink())
        link->requestCancel();
}

void TfrmEvents::btnDeleteEventsClick()
{
    Front &front = Front::instance();
    // Refused only when the grid is empty and no link is open; with a link open the delete goes on
    // even with an empty grid, for the panel's memory is cleared through it.
    if (isEmpty() && !mainWindow().linkConnected()) {
        front.showMessage(information(), u("Δεν υπάρχουν συμβάντα προς διαγραφή."), MessageIcon::Information);
        return;
    }
    // Anything but OK leaves both the panel and the grid untouched.
    if (front.ask(u("Επιβεβαίωση διαγραφής"), u("Είστε βέβαιοι ότι θέλετε να διαγράψετε τα συμβάντα του πίνακα;"),
                  Buttons::OkCancel, MessageIcon::Warning) != Answer::Ok)
        return;
    PanelLink *link = mainWindow().panelLink();
    if (!link)
        return;
    try {
        // emptyEvents is handed to the clear, which decides when grid and table are emptied.
        ClearPanelEvents(*link, [this] { emptyEvents(); });
    } catch (const DatabaseError &e) {
        front.showMessage(information(), e.message(), MessageIcon::Error);
    }
}

QByteArray TfrmEvents::eventFileBytes() const
{
    // Fields whose source is missing (no connection manager, no session) keep their default
    // values.
    EventFileHeading heading;
    if (ConnectionManager *manager = mainWindow().connectionManager())
        heading.panelModel = manager->PanelModel;
    if (Session *session = mainWindow().session()) {
        // The customer name is written as last name, a space, then first name.
        heading.customerName = session->customers().field(QStringLiteral("LASTNAME")).toString() + QLatin1Char(' ') +
                               session->customers().field(QStringLiteral("FIRSTNAME")).toString();
        heading.webAddress =
            session->data().settings().value(QLatin1String(kReportsSection), QLatin1String(kWebAddressKey));
    }
    // The save date is in the current locale's short date format.
    heading.savedDate = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    return EventFileBytes(EventFileLines(m_model->rows(), heading));
}

void TfrmEvents::btnSaveEventsClick()
{
    Front &front = Front::instance();
    // Nothing to save: no dialog is shown.
    if (isEmpty()) {
        front.showMessage(information(), u("Δεν υπάρχουν συμβάντα προς αποθήκευση."), MessageIcon::Information);
        return;
    }
    const QByteArray bytes = eventFileBytes();
    QString customer;
    if (Session *session = mainWindow().session())
        customer = session->customers().field(QStringLiteral("LASTNAME")).toString() + QLatin1Char(' ') +
                   session->customers().field(QStringLiteral("FIRSTNAME")).toString();
    // The program's own front proposes a name in its save dialog.
    if (auto *widgets = dynamic_cast<WidgetFront *>(&front))
        widgets->proposeFileName(EventFileName(customer, QDate::currentDate()));
    const QString path = front.askSaveFileName(u("Αποθήκευση"), QStringLiteral("Text Files (*.txt)"),
                                               QStringLiteral("txt"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString notice;
    QString error;
    // A failure is reported through error and shown as an error; a successful save may still
    // return a notice, shown as a warning; otherwise nothing is shown.
    if (!SaveEventFile(path, bytes, m_readComplete, &notice, &error))
        front.showMessage(u("Σφάλμα"), error, MessageIcon::Error);
    else if (!notice.isEmpty())
        front.showMessage(information(), notice, MessageIcon::Warning);
}

void TfrmEvents::btnPrintEventsClick()
{
    if (isEmpty()) {
        Front::instance().showMessage(information(), u("Δεν υπάρχουν συμβάντα προς εκτύπωση."),
                                      MessageIcon::Information);
        return;
    }
    // The current cell is remembered and set again after printing, so the grid's position is the
    // same as before.
    const QModelIndex current = grdEvents->currentIndex();
    if (printHook)
        printHook(*this);
    else
        ShowEventReport(mainWindow());
    grdEvents->setCurrentIndex(current);
}

}  // namespace delvo
