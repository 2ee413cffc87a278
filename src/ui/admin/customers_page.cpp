/*
 * Shows and edits the current customer. One line edit per Customers column is kept in m_edits
 * under its column name; a notes box and a read-only line of panel job state sit beside them.
 * loadFields fills every edit from CustomerRecords whenever the current row or the counter
 * changes, with m_loading set so the filling is not written back. User edits go through
 * fieldEdited to setField. The navigator buttons are wired straight to CustomerRecords.
 * NumberBoxGuard keeps the IP octet boxes and the port box to digits under a maximum. The search
 * and print buttons open the find dialog and the reports.
 */
#include "ui/admin/customers_page.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/jobs/job_state.h"
#include "core/database/schema.h"
#include "ui/admin/customer_find_dialog.h"
#include "ui/reports/reports.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"
#include "core/base/text.h"
#include "ui/widgets/hint_label.h"

namespace delvo {

namespace {


// A caption and a Customers column. The column also names the edit ("edt" + column) and is its key
// in m_edits.
struct FieldSpec {
    const char *caption;
    const char *column;
};

// The grid rows follow this order.
const QList<FieldSpec> kCustomerData = {
    {"Επώνυμο", "LASTNAME"},   {"Όνομα", "FIRSTNAME"},           {"Διεύθυνση", "ADDRESS"},
    {"Πόλη", "TOWN"},          {"Ταχ. κώδικας", "ZIPCODE"},      {"Επάγγελμα", "OCCUPATION"},
    {"e-mail", "EMAIL"},       {"Κωδικός πελάτη", "CODE"},       {"Ημερ/νία δημιουργίας", "CREATE_DATE"},
};

const QList<FieldSpec> kCustomerPhones = {
    {"Fax", "FAX"},       {"1o Τηλέφωνο", "PHONE1"},      {"2ο Τηλέφωνο", "PHONE2"},
    {"Κινητό", "MOBILE"}, {"Τηλέφωνο πίνακα", "PANELPHONE"}, {"Version πίνακα", "PANEL_VERSION"},
};

// The octet boxes, left to right, in this column order.
const char *const kOctetColumns[] = {"IP3", "IP2", "IP1", "IP0"};

// Captions and tips are read by the same index m_navigator is filled at. The connects below pick
// buttons by First, Prior, Next, Last, Insert, Delete and Store, so those indices and this order
// belong together.
const QList<QPair<const char *, const char *>> kNavigatorButtons = {
    {"|<", "Αρχική εγγραφή"},     {"<", "Προηγούμενη εγγραφή"},       {">", "Επόμενη εγγραφή"},
    {">|", "Τελευταία εγγραφή"},  {"+", "Δημιουργία νέας εγγραφής"},  {"-", "Διαγραφή εγγραφής"},
    {"\u2713", "Αποθήκευση εγγραφής"},
};

int columnWidth(const QString &column)
{
    // A column the schema lacks, or one with no width, gets 32767, the default maxLength of
    // QLineEdit.
    const Column *c = TableNamed(QStringLiteral("Customers")).column(column);
    return c && c->width > 0 ? c->width : 32767;
}

}  // namespace

// The guard is a child of the box, so it is deleted with it.
NumberBoxGuard::NumberBoxGuard(QLineEdit *box, int maximum) : QObject(box), m_box(box), m_maximum(maximum)
{
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, &NumberBoxGuard::check);
}

void NumberBoxGuard::check(const QString &text)
{
    // An empty box is allowed, so the user can clear it.
    if (text.isEmpty())
        return;
    bool digitsOnly = true;
    for (QChar c : text)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Any character other than 0 to 9, a minus sign or a space included, puts back the remembered
    // text. textEdited is emitted again so listeners such as fieldEdited see the restored value.
    if (!digitsOnly) {
        m_box->setText(m_remembered);
        Q_EMIT m_box->textEdited(m_remembered);
        return;
    }
    QString corrected = text;
    // Over nine digits, or over the maximum, the text becomes the maximum. In an octet box, "300"
    // becomes "255".
    if (text.size() > 9 || text.toLongLong() > m_maximum)
        corrected = QString::number(m_maximum);
    // The accepted text becomes the fallback for the next bad keystroke.
    m_remembered = corrected;
    if (corrected != text) {
        m_box->setText(corrected);
        Q_EMIT m_box->textEdited(corrected);
    }
}

bool NumberBoxGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Gaining focus remembers the current text as the first fallback.
    if (watched == m_box && event->type() == QEvent::FocusIn)
        m_remembered = m_box->text();
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+C passes. Ctrl+V passes only when the clipboard, trimmed, parses as an integer;
        // returning false lets the key through. A pasted "-5" passes here, and check then restores
        // the text because of the minus sign.
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_C)
                return false;
            if (key->key() == Qt::Key_V) {
                bool isNumber = false;
                QApplication::clipboard()->text().trimmed().toLongLong(&isNumber);
                return !isNumber;
            }
            return true;  // every other Ctrl combination is swallowed
        }
    }
    return QObject::eventFilter(watched, event);
}

TfrmCustomers::TfrmCustomers(TFMain &main) : Page(main)
{
    setObjectName(QStringLiteral("frmCustomers"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Πελάτες"), this));
    // With no customer every other page is locked: this says what to do first.
    lblNoCustomers = makeHintLabel(noCustomersText(), "lblNoCustomers", this);
    lblNoCustomers->hide();
    layout->addWidget(lblNoCustomers);

    // textEdited fires only for user edits, not for setText, so filling the box in loadFields is
    // not sent back through fieldEdited.
    auto addEdit = [this](QGridLayout *grid, int row, int column, const FieldSpec &spec) {
        auto *label = new QLabel(u(spec.caption), this);
        auto *edit = new QLineEdit(this);
        const QString name = QString::fromLatin1(spec.column);
        edit->setObjectName(QStringLiteral("edt") + name);
        edit->setMaxLength(columnWidth(name));
        label->setBuddy(edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        m_edits.insert(name, edit);
        connect(edit, &QLineEdit::textEdited, this, [this, name, edit] { fieldEdited(name, edit->text()); });
        return label;
    };

    auto *groups = new QHBoxLayout;
    auto *data = new QGroupBox(u("Στοιχεία πελάτη"), this);
    data->setObjectName(QStringLiteral("grbCustomerData"));
    registerCustomerEditing(data);
    auto *dataGrid = new QGridLayout(data);
    for (int i = 0; i < kCustomerData.size(); ++i) {
        QLabel *label = addEdit(dataGrid, i, 0, kCustomerData[i]);
        // The customer code caption is red.
        if (QLatin1String(kCustomerData[i].column) == QLatin1String("CODE"))
            label->setStyleSheet(QStringLiteral("color: red;"));
    }
    // Still kept in m_edits, so loadFields fills it even though the user cannot edit it.
    m_edits.value(QStringLiteral("CREATE_DATE"))->setReadOnly(true);
    groups->addWidget(data, 1);

    auto *phones = new QGroupBox(u("Τηλέφωνα πελάτη"), this);
    phones->setObjectName(QStringLiteral("grbCustomerPhones"));
    registerCustomerEditing(phones);
    auto *phoneGrid = new QGridLayout(phones);
    int row = 0;
    for (const FieldSpec &spec : kCustomerPhones)
        addEdit(phoneGrid, row++, 0, spec);
    phoneGrid->addWidget(new QLabel(u("NEXOR IP "), this), row, 0);
    auto *octets = new QHBoxLayout;
    for (const char *column : kOctetColumns) {
        auto *edit = new QLineEdit(this);
        const QString name = QString::fromLatin1(column);
        edit->setObjectName(QStringLiteral("edt") + name);
        edit->setMaxLength(3);
        edit->setMaximumWidth(48);
        // The octet boxes are in m_edits too, so loadFields fills them and fieldEdited stores them
        // by column.
        m_edits.insert(name, edit);
        // Every octet box keeps to 0..255, not only the first.
        new NumberBoxGuard(edit, 255);
        // The box's text, not the signal's: the guard may have corrected it in the meantime.
        connect(edit, &QLineEdit::textEdited, this, [this, name, edit] { fieldEdited(name, edit->text()); });
        octets->addWidget(edit);
    }
    octets->addStretch();
    phoneGrid->addLayout(octets, row++, 1);
    addEdit(phoneGrid, row++, 0, {"Διεύθυνση", "DYNDNS"});
    addEdit(phoneGrid, row++, 0, {"Θύρα", "PORT"});
    // The port box keeps to 0 to 65535.
    new NumberBoxGuard(m_edits.value(QStringLiteral("PORT")), 65535);
    groups->addWidget(phones, 1);
    layout->addLayout(groups);

    // What the unattended jobs last did with this customer's panel: shown, never edited here.
    auto *jobs = new QGroupBox(u("Εργασίες πίνακα"), this);
    jobs->setObjectName(QStringLiteral("grbPanelJobs"));
    auto *jobsLayout = new QVBoxLayout(jobs);
    m_jobState = new QLabel(jobs);
    m_jobState->setObjectName(QStringLiteral("lblPanelJobState"));
    m_jobState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    jobsLayout->addWidget(m_jobState);
    layout->addWidget(jobs);

    auto *notesGroup = new QGroupBox(u("Σημειώσεις"), this);
    notesGroup->setObjectName(QStringLiteral("grbCustomerNotes"));
    registerCustomerEditing(notesGroup);
    auto *notesLayout = new QVBoxLayout(notesGroup);
    m_notes = new QPlainTextEdit(notesGroup);
    m_notes->setObjectName(QStringLiteral("edtNOTES"));
    notesLayout->addWidget(m_notes);
    // textChanged also fires for setPlainText, so loading is filtered out here as well as in
    // fieldEdited.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            fieldEdited(QStringLiteral("NOTES"), m_notes->toPlainText());
    });
    layout->addWidget(notesGroup, 1);

    auto *bottom = new QHBoxLayout;
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("lblCustomerCounter"));
    bottom->addWidget(m_counter);
    bottom->addStretch();
    auto *navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("dbvDataNavigator"));
    auto *navLayout = new QHBoxLayout(navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *button = new QToolButton(navigator);
        button->setText(QString::fromUtf8(kNavigatorButtons[i].first));
        // The buttons are named btnNavigator0 to btnNavigator6 in table order.
        button->setObjectName(QStringLiteral("btnNavigator%1").arg(i));
        button->setToolTip(u(kNavigatorButtons[i].second));
        button->setStatusTip(u(kNavigatorButtons[i].second));
        button->setMinimumWidth(32);
        navLayout->addWidget(button);
        m_navigator[i] = button;
    }
    bottom->addWidget(navigator);
    btnSearch = new QPushButton(u("Αναζήτηση..."), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnPrint = new QPushButton(u("Εκτύπωση..."), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrintProgramming = new QPushButton(u("Φύλλο προγραμματισμού..."), this);
    btnPrintProgramming->setObjectName(QStringLiteral("btnPrintProgramming"));
    btnPrintProgramming->setToolTip(u("Εκτύπωση όλου του προγραμματισμού του πελάτη"));
    bottom->addWidget(btnSearch);
    bottom->addWidget(btnPrint);
    bottom->addWidget(btnPrintProgramming);
    layout->addLayout(bottom);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmCustomers::btnSearchClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmCustomers::btnPrintClick);
    connect(btnPrintProgramming, &QPushButton::clicked, this, &TfrmCustomers::btnPrintProgrammingClick);

    // Without a session, no navigator button is connected and the fields stay empty.
    if (CustomerRecords *r = records()) {
        connect(m_navigator[First], &QToolButton::clicked, r, &CustomerRecords::first);
        connect(m_navigator[Prior], &QToolButton::clicked, r, &CustomerRecords::prior);
        connect(m_navigator[Next], &QToolButton::clicked, r, &CustomerRecords::next);
        connect(m_navigator[Last], &QToolButton::clicked, r, &CustomerRecords::last);
        connect(m_navigator[Insert], &QToolButton::clicked, this, [this, r] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            r->add();
            QApplication::restoreOverrideCursor();
        });
        connect(m_navigator[Delete], &QToolButton::clicked, this, [this, r] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The whole navigator, the buttons' parent, is greyed while remove runs.
            m_navigator[Delete]->parentWidget()->setEnabled(false);
            r->remove();
            m_navigator[Delete]->parentWidget()->setEnabled(true);
            QApplication::restoreOverrideCursor();
        });
        connect(m_navigator[Store], &QToolButton::clicked, r, &CustomerRecords::store);
        connect(r, &CustomerRecords::counterChanged, this, &TfrmCustomers::showCounter);
        connect(r, &CustomerRecords::currentChanged, this, &TfrmCustomers::loadFields);
        loadFields();
    }
    // Runs with or without records. Without them it shows 0 of 0, the hint and locked customer
    // editing.
    showCounter(records() ? records()->position() : 0, records() ? records()->count() : 0);
}

CustomerRecords *TfrmCustomers::records() const
{
    Session *session = mainWindow().session();
    return session ? &session->customers() : nullptr;
}

void TfrmCustomers::enterSheet()
{
    // Re-emits the counter, which through showCounter also reloads the fields.
    if (CustomerRecords *r = records())
        r->ShowCustomerCounter();
}

void TfrmCustomers::loadFields()
{
    CustomerRecords *r = records();
    // Set while the boxes are filled so their change signals are not written back to the record.
    m_loading = true;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(r ? r->field(it.key()).toString() : QString());
    const QString notes = r ? r->field(QStringLiteral("NOTES")).toString() : QString();
    // setPlainText resets the cursor and the undo history, so it is called only when the notes
    // differ.
    if (m_notes->toPlainText() != notes)
        m_notes->setPlainText(notes);
    m_loading = false;
    Session *session = mainWindow().session();
    QStringList state;
    // The job state is read only when a customer exists. A database error leaves the line empty.
    if (session && r && r->count() > 0) {
        try {
            state = JobStateText(session->data().connection(DatabaseId::Customer), session->data().currentCustomerId());
        } catch (const DatabaseError &) {
            // The state is only shown: without it the page works as before.
        }
    }
    m_jobState->setText(state.join(QLatin1Char('\n')));
}

void TfrmCustomers::fieldEdited(const QString &column, const QString &text)
{
    // Edits that arrive while the fields are being loaded are dropped.
    if (m_loading)
        return;
    if (CustomerRecords *r = records())
        r->setField(column, text);
}

QString TfrmCustomers::noCustomersText()
{
    return u("Δεν υπάρχει ακόμη πελάτης. Πατήστε «+» («Δημιουργία νέας εγγραφής», κάτω δεξιά) για να προσθέσετε "
             "τον πρώτο: κάθε πελάτης κρατά τον προγραμματισμό ενός πίνακα, και οι σελίδες προγραμματισμού και η "
             "σύνδεση με πίνακα δουλεύουν για τον τρέχοντα πελάτη.");
}

void TfrmCustomers::showCounter(int position, int count)
{
    // With no customers, the hint shows and the main window locks customer editing.
    lblNoCustomers->setVisible(count == 0);
    m_counter->setText(CustomerRecords::counterText(position, count));
    // The fields are reloaded so they follow the new position.
    loadFields();
    mainWindow().EnableCustomerEditing(count > 0);
}

void TfrmCustomers::btnSearchClick()
{
    CustomerRecords *r = records();
    // The dialog makes the first customer current as it opens.
    if (!r || r->count() == 0 || !r->mayChange())
        return;
    // An open transaction first gets the save question, before the dialog changes the current
    // customer.
    if (r->transactionActive()) {
        r->askSaveQuestion();
    }
    TFFindCustomer find(*r, this);
    find.exec();
    // Whether a row was chosen or the dialog was left, the counter is shown again, and with it the
    // fields of the now-current customer.
    r->ShowCustomerCounter();
}

void TfrmCustomers::btnPrintClick()
{
    ShowCustomerReport(mainWindow());
}

void TfrmCustomers::btnPrintProgrammingClick()
{
    ShowProgrammingReport(mainWindow());
}

}  // namespace delvo
