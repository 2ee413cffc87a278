/*
 * Edits the single Access row of the current customer (panel code, access code, callback bypass
 * code, answering machine bypass, rings) and runs the panel transfers: Get/Send for this area, Get
 * all, Send all, Send changes and Compare. Every control writes straight into row 0 of the Access
 * table through writeField, and loadFields fills the controls back from that row, raising
 * m_loading so the change handlers do not write back what was just read. A code box is written as
 * soon as it holds a whole code; when it is left, a code of the wrong length gives way to the one
 * it held on entry. The run-all paths build an AllSequence, hand each step through wire() to the
 * page that transfers that area, put each page's shown part back afterwards and report a summary,
 * and m_allRunning keeps them from overlapping.
 */
#include "ui/pages/access_page.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/link/exchange.h"
#include "core/areas/access.h"
#include "core/areas/registry.h"
#include "core/programming/block_loops.h"
#include "core/base/front.h"
#include "ui/pages/page_table.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/widgets/input_widgets.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"
#include "core/base/text.h"

namespace delvo {

namespace {


// Column names of the Access row, used as keys by field, writeField and sendRows alike.
const QString kDeviceCode = QLatin1String(AccessColumn::DeviceCode);
const QString kAccessCode = QLatin1String(AccessColumn::AccessCode);
const QString kCallBackCode = QLatin1String(AccessColumn::CallBackCode);
const QString kBypass = QLatin1String(AccessColumn::AutoAnswerBypass);
const QString kRings = QLatin1String(AccessColumn::Rings);
// Length of a whole code; the write-on-edit rule and the leave rule both test against it.
constexpr int kCodeDigits = 4;

}  // namespace

// The controls are built and wired first and loadFields runs last, so every box it fills already
// exists and its handlers are already guarded by m_loading.
TfrmDownload::TfrmDownload(TFMain &main) : AreaPage(main, AccessArea())
{
    setObjectName(QStringLiteral("frmDownload"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Ρυθμίσεις πρόσβασης"), this));

    grbDownloadOptions = new QGroupBox(u("Παράμετροι πρόσβασης"), this);
    grbDownloadOptions->setObjectName(QStringLiteral("grbDownloadOptions"));
    auto *optionsLayout = new QVBoxLayout(grbDownloadOptions);
    // The fields sit in a panel centred in the group, whatever its width.
    auto *centre = new QHBoxLayout;
    auto *fields = new QFormLayout;
    // Each code box is masked and capped at four characters; keys and pasted text are both held to
    // hexadecimal, and the page's event filter is installed for the remember-on-entry and
    // check-on-leave rules.
    auto makeCodeBox = [this](const char *name) {
        auto *box = new QLineEdit(grbDownloadOptions);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(kCodeDigits);
        box->setEchoMode(QLineEdit::Password);
        box->setMaximumWidth(80);
        auto *keys = new KeyFilter(box, &KeyFilter::hexCharacter);
        keys->setAllowedText(KeyFilter::hexAllowedText());
        keys->setUpperCase(true);
        keys->setSelectAllOnEntry(true);
        // A paste from the context menu keeps to hexadecimal digits as well.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), box));
        // Letters show in upper case, also when pasted.
        connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
            // The text is only replaced when it holds lower-case letters, and the cursor is saved
            // and restored because setText moves it to the end: typing "a" after "1B" gives "1BA"
            // with the cursor still after the third character.
            if (text != text.toUpper()) {
                const int cursor = box->cursorPosition();
                box->setText(text.toUpper());
                box->setCursorPosition(cursor);
            }
        });
        // A whole code goes into the row as soon as it is typed, as every other box of a page
        // does: a code that a connection or a Send just used is never lost because its box was
        // not left before the program closed. The leave rules still put a partial code right.
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            const int length = int(box->text().size());
            // Example: "12A" is not written and "12AB" is; an emptied callback box is written
            // because an empty callback code is valid, while an emptied panel or access code box
            // is not.
            if (!m_loading && (length == kCodeDigits || (length == 0 && box == edtCallbackBypassCode)))
                writeField(columnOf(box), box->text());
        });
        // Focus events on the box reach eventFilter, which remembers the code on entry and checks
        // it on exit.
        box->installEventFilter(this);
        return box;
    };
    edtPanelCode = makeCodeBox("edtPanelCode");
    edtPanelAccessCode = makeCodeBox("edtPanelAccessCode");
    edtCallbackBypassCode = makeCodeBox("edtCallbackBypassCode");
    chkAnswerMachineBypass = new QCheckBox(grbDownloadOptions);
    chkAnswerMachineBypass->setObjectName(QStringLiteral("chkAnswerMachineBypass"));
    spnRingsNumber = new QSpinBox(grbDownloadOptions);
    spnRingsNumber->setObjectName(QStringLiteral("spnRingsNumber"));
    spnRingsNumber->setRange(0, 99);
    spnRingsNumber->setMaximumWidth(80);
    // Filtered so the value on entry is remembered and a change to zero can be confirmed on leave.
    spnRingsNumber->installEventFilter(this);
    fields->addRow(u("Κώδικας πίνακα"), edtPanelCode);
    fields->addRow(u("Κωδικός πρόσβασης"), edtPanelAccessCode);
    fields->addRow(u("Κωδικός παράκαμψης callback"), edtCallbackBypassCode);
    fields->addRow(u("Παράκαμψη αυτόματου τηλεφωνητή"), chkAnswerMachineBypass);
    fields->addRow(u("Αριθμός κουδουνισμάτων"), spnRingsNumber);
    centre->addStretch();
    centre->addLayout(fields);
    centre->addStretch();
    optionsLayout->addLayout(centre);
    const QList<QPushButton *> transfer =
        addButtonRow(grbDownloadOptions, optionsLayout, {{"btnGetDownload", "Λήψη"}, {"btnSendDownload", "Αποστολή"}});
    btnGetDownload = transfer[0];
    btnSendDownload = transfer[1];
    registerGetSend(btnGetDownload, btnSendDownload);
    registerPanelCommand(btnGetDownload);
    registerPanelCommand(btnSendDownload);
    registerCustomerEditing(grbDownloadOptions);
    layout->addWidget(grbDownloadOptions);

    grbSendGetAll = new QGroupBox(u("Αποστολή και λήψη όλων των σελίδων"), this);
    grbSendGetAll->setObjectName(QStringLiteral("grbSendGetAll"));
    auto *allLayout = new QVBoxLayout(grbSendGetAll);
    const QList<QPushButton *> all =
        addButtonRow(grbSendGetAll, allLayout,
                     {{"btnGetAll", "Λήψη όλων"}, {"btnSendAll", "Αποστολή όλων"}, {"btnSendChanges", "Αποστολή αλλαγών"},
                      {"btnCompareAll", "Σύγκριση όλων με τον πίνακα"}});
    btnGetAll = all[0];
    btnSendAll = all[1];
    btnSendChanges = all[2];
    btnSendChanges->setToolTip(u("Στέλνει μόνο όσα διαφέρουν από ό,τι κρατά ο πίνακας σε αυτή τη σύνδεση (ό,τι δεν "
                                 "έχει διαβαστεί διαβάζεται πρώτα) και τα διαβάζει ξανά για έλεγχο."));
    btnCompareAll = all[3];
    wireCompareButton(btnCompareAll);
    registerPanelCommand(btnGetAll);
    registerPanelCommand(btnSendAll);
    registerPanelCommand(btnSendChanges);
    registerCustomerEditing(grbSendGetAll);
    prgSendGetAll = new QProgressBar(grbSendGetAll);
    prgSendGetAll->setObjectName(QStringLiteral("prgSendGetAll"));
    prgSendGetAll->setRange(0, 100);
    prgSendGetAll->setValue(0);
    allLayout->addWidget(prgSendGetAll);
    chkVerifyAfterSend = new QCheckBox(u("Έλεγχος με ανάγνωση μετά την αποστολή όλων"), grbSendGetAll);
    chkVerifyAfterSend->setObjectName(QStringLiteral("chkVerifyAfterSend"));
    chkVerifyAfterSend->setToolTip(u("Μετά την αποστολή όλων, κάθε σελίδα διαβάζεται ξανά από τον πίνακα και "
                                     "συγκρίνεται byte προς byte με ό,τι στάλθηκε."));
    allLayout->addWidget(chkVerifyAfterSend);
    memAllSummary = new QPlainTextEdit(grbSendGetAll);
    memAllSummary->setObjectName(QStringLiteral("memAllSummary"));
    memAllSummary->setReadOnly(true);
    memAllSummary->setPlaceholderText(u("Εδώ φαίνεται τι έκανε η τελευταία λήψη ή αποστολή όλων."));
    memAllSummary->setMaximumHeight(160);
    allLayout->addWidget(memAllSummary);
    layout->addWidget(grbSendGetAll);
    layout->addStretch();

    connect(btnGetDownload, &QPushButton::clicked, this, &TfrmDownload::btnGetDownloadClick);
    connect(btnSendDownload, &QPushButton::clicked, this, &TfrmDownload::btnSendDownloadClick);
    // Clicks pass askFirst as true so a confirmation comes first; compareClicked calls runAll
    // directly without asking.
    connect(btnGetAll, &QPushButton::clicked, this, [this] { btnGetAllClick(true); });
    connect(btnSendAll, &QPushButton::clicked, this, [this] { btnSendAllClick(true); });
    connect(btnSendChanges, &QPushButton::clicked, this, &TfrmDownload::btnSendChangesClick);
    // toggled and valueChanged are also emitted by the setChecked and setValue calls in
    // loadFields, so the m_loading test keeps a reload from writing the loaded values back.
    connect(chkAnswerMachineBypass, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            writeField(kBypass, on);
    });
    connect(spnRingsNumber, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_loading)
            writeField(kRings, value);
    });

    // The connection manager asks this page for the codes whenever it needs them, so it always
    // gets what the boxes show at that moment.
    if (ConnectionManager *manager = mainWindow().connectionManager())
        manager->accessCodes = [this] { return accessCodes(); };
    if (Session *session = mainWindow().session()) {
        // A change of customer or a reopening of the tables refills every control from the new
        // row.
        connect(&session->data(), &DataModule::currentCustomerChanged, this, &TfrmDownload::loadFields);
        connect(&session->data(), &DataModule::tablesReopened, this, &TfrmDownload::loadFields);
    }
    loadFields();
}

TfrmDownload::~TfrmDownload() = default;

// Null when there is no session, the Access table is not open or it has no rows; field then gives
// an invalid QVariant and writeField does nothing. Only row 0 is ever used.
SchemaTableModel *TfrmDownload::table() const
{
    Session *session = mainWindow().session();
    SchemaTableModel *model = session ? session->data().table(QString::fromLatin1(kAccessTable)) : nullptr;
    return model && model->isOpen() && model->rowCount() > 0 ? model : nullptr;
}

QVariant TfrmDownload::field(const QString &column) const
{
    SchemaTableModel *model = table();
    // An invalid QVariant becomes "", false or 0 in loadFields, so a missing row shows empty
    // codes, an unchecked box and zero rings.
    return model ? model->value(0, column) : QVariant();
}

void TfrmDownload::writeField(const QString &column, const QVariant &value)
{
    // Posted at once; the first change starts the customer database's transaction.
    if (SchemaTableModel *model = table(); model && model->value(0, column) != value)
        model->setValue(0, column, value);
}

void TfrmDownload::loadFields()
{
    // Set for the whole reload so the check box and spin box handlers ignore the values being
    // loaded.
    m_loading = true;
    edtPanelCode->setText(field(kDeviceCode).toString());
    edtPanelAccessCode->setText(field(kAccessCode).toString());
    edtCallbackBypassCode->setText(field(kCallBackCode).toString());
    chkAnswerMachineBypass->setChecked(field(kBypass).toBool());
    spnRingsNumber->setValue(field(kRings).toInt());
    m_loading = false;
}

AccessCodes TfrmDownload::accessCodes() const
{
    // The codes are the current customer's: the connection they open is that customer's.
    DataModule *d = data();
    // The customer id is -1 when there is no data module.
    return {edtPanelCode->text(), edtPanelAccessCode->text(), edtCallbackBypassCode->text(),
            d ? d->currentCustomerId() : -1};
}

// Any box other than the panel and access code boxes maps to the callback column.
QString TfrmDownload::columnOf(QLineEdit *box) const
{
    if (box == edtPanelCode)
        return kDeviceCode;
    if (box == edtPanelAccessCode)
        return kAccessCode;
    return kCallBackCode;
}

bool TfrmDownload::eventFilter(QObject *watched, QEvent *event)
{
    // Only the three code boxes and the rings box are handled here; every event still goes on to
    // the base filter, so none is consumed.
    const bool codeBox = watched == edtPanelCode || watched == edtPanelAccessCode || watched == edtCallbackBypassCode;
    if (!codeBox && watched != spnRingsNumber)
        return Page::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // The value on entry is what a failed leave check restores.
        if (codeBox)
            m_rememberedCode = static_cast<QLineEdit *>(watched)->text();
        else
            m_rememberedRings = spnRingsNumber->value();
    } else if (event->type() == QEvent::FocusOut) {
        // A message box or another window taking the focus is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (codeBox)
                codeBoxExit(static_cast<QLineEdit *>(watched));
            else
                spnRingsNumberExit();
        }
    }
    return Page::eventFilter(watched, event);
}

void TfrmDownload::codeBoxExit(QLineEdit *box)
{
    // The message box and the setFocus call below can bring further focus events while this runs;
    // the flag makes those nested calls return at once.
    if (m_inExit)
        return;
    m_inExit = true;
    const QString column = columnOf(box);
    const int length = int(box->text().size());
    const bool callBack = box == edtCallbackBypassCode;
    // Example: a panel code "12" is invalid and reverts; a callback code "" or "12AB" is kept.
    const bool valid = callBack ? (length == 0 || length == kCodeDigits) : length == kCodeDigits;
    if (valid) {
        writeField(column, box->text());
    } else {
        // The code the box held when it was entered comes back.
        box->setText(m_rememberedCode);
        // The remembered code is written too, because the partial code may already have reached
        // the row.
        writeField(column, m_rememberedCode);
        // Only the panel and access code boxes show a message; the callback box reverts silently.
        if (box == edtPanelCode)
            Front::instance().showMessage(u("Σφάλμα κωδικού πίνακα"), u("Ο κωδικός πίνακα πρέπει να περιέχει 4 ψηφία."),
                                          MessageIcon::Error, true);
        else if (box == edtPanelAccessCode)
            Front::instance().showMessage(u("Σφάλμα κωδικού πρόσβασης"),
                                          u("Ο κωδικός πρόσβασης πρέπει να περιέχει 4 ψηφία."), MessageIcon::Error,
                                          true);
        // Focus goes back to the box that failed the check.
        box->setFocus();
    }
    m_inExit = false;
}

void TfrmDownload::spnRingsNumberExit()
{
    if (m_inExit)
        return;
    m_inExit = true;
    // Only a change to zero from a non-zero value asks: with 3 remembered and 0 entered, any
    // answer but Yes restores 3 and writes it, since valueChanged has already written the 0.
    if (spnRingsNumber->value() == 0 && m_rememberedRings != 0) {
        const Answer answer = Front::instance().ask(
            u("Απενεργοποίηση download"),
            u("Αν ο αριθμός κουδουνισμάτων γίνει 0, στην επόμενη προσπάθεια") + QStringLiteral("\n\r")
                + u("σύνδεσης ο πίνακας δεν θα απαντήσει. Είστε βέβαιοι;"),
            Buttons::YesNo, MessageIcon::Warning);
        if (answer != Answer::Yes) {
            spnRingsNumber->setValue(m_rememberedRings);
            writeField(kRings, m_rememberedRings);
        }
        // The rings box keeps the focus whatever the answer.
        spnRingsNumber->setFocus();
    }
    m_inExit = false;
}

void TfrmDownload::ApplyCodeVisibility(bool inClear)
{
    // inClear true shows all three codes in clear; false masks them.
    for (QLineEdit *box : {edtPanelCode, edtPanelAccessCode, edtCallbackBypassCode})
        SetCodeBoxMasked(box, !inClear);
}

void TfrmDownload::btnGetDownloadClick()
{
    runGet();
}

void TfrmDownload::btnSendDownloadClick()
{
    runSend();
}

void TfrmDownload::btnGetAllClick(bool askFirst)
{
    runAll(AllDirection::Get, askFirst);
}

void TfrmDownload::btnSendAllClick(bool askFirst)
{
    runAll(AllDirection::Send, askFirst);
}

bool TfrmDownload::confirmAll(AllDirection direction)
{
    // Both directions ask with OK and Cancel; only OK goes ahead.
    const Answer answer =
        direction == AllDirection::Send
            ? Front::instance().ask(u("Επιβεβαίωση αποστολής όλων"),
                                    u("Είστε βέβαιοι ότι θέλετε να κάνετε αποστολή όλων των προγραμματισμών;"),
                                    Buttons::OkCancel, MessageIcon::Warning)
            : Front::instance().ask(u("Επιβεβαίωση λήψης όλων"),
                                    u("Είστε βέβαιοι ότι θέλετε να κάνετε λήψη όλων των προγραμματισμών;"),
                                    Buttons::OkCancel, MessageIcon::Warning);
    return answer == Answer::Ok;
}

// Returns the first page, in PageTable order, that is an AreaPage and transfers the area, or null
// when none does.
AreaPage *TfrmDownload::pageOf(const AreaDescription &area) const
{
    for (const PageEntry &entry : PageTable())
        if (auto *p = qobject_cast<AreaPage *>(mainWindow().page(QString::fromLatin1(entry.sheet))); p && p->transfers(area))
            return p;
    return nullptr;
}

void TfrmDownload::runAll(AllDirection direction, bool askFirst, const QStringList &only)
{
    const bool send = direction == AllDirection::Send;
    PanelLink *l = link();
    Session *session = mainWindow().session();
    // One Get all or Send all at a time: the buttons come back between its steps.
    if (m_allRunning || !l || !session)
        return;
    // The check on m_allRunning comes before the question, so a second click during a run asks
    // nothing.
    if (askFirst && !confirmAll(direction))
        return;
    m_allRunning = true;
    // Each page shows the part it transfers; the parts shown before come back at the end.
    const QList<QPair<AreaPage *, QString>> shown = shownParts();

    AllSequence sequence(*l);
    wire(sequence, send);
    const AllOutcome outcome = sequence.run(request(direction, only));
    showParts(shown);
    tellSummary(outcome, direction);
    // Verifying needs a send that ran to its end (not cancelled, not refused), the check box
    // ticked and a link still connected.
    if (send && chkVerifyAfterSend->isChecked() && !outcome.cancelled && !outcome.refused && l->LinkConnected)
        verifySent(sequence);
    // Cleared only after any verification, so no new run starts while the panel is being read
    // back.
    m_allRunning = false;
}

QList<QPair<AreaPage *, QString>> TfrmDownload::shownParts() const
{
    QList<QPair<AreaPage *, QString>> shown;
    for (const PageEntry &entry : PageTable())
        if (auto *p = qobject_cast<AreaPage *>(mainWindow().page(QString::fromLatin1(entry.sheet))))
            shown.append({p, p->shownPart()});
    return shown;
}

void TfrmDownload::showParts(const QList<QPair<AreaPage *, QString>> &shown)
{
    // Pages that showed no part are left as the run left them.
    for (const auto &[p, part] : shown)
        if (!part.isEmpty())
            p->showPart(part);
}

void TfrmDownload::wire(AllSequence &sequence, bool send)
{
    // repaint paints at once rather than waiting for the event loop, so the bar moves during the
    // run.
    sequence.progress = [this](int percent) {
        prgSendGetAll->setValue(percent);
        prgSendGetAll->repaint();
    };
    // A step whose area has no page reports failure; a database failure stops the rest of the run.
    sequence.transfer = [this, send, &sequence](const AreaDescription &area, const QString &part) {
        AreaPage *p = pageOf(area);
        if (!p)
            return false;  // its page is not built yet
        if (!part.isEmpty())
            p->showPart(part);
        const bool done = p->runInSequence(area, part, send);
        // A database that cannot take the rows (a full disk) fails every later step alike: the
        // person is told once and the run stops.
        if (!done && p->lastRunFailedInDatabase())
            sequence.halt();
        return done;
    };
}

AllRequest TfrmDownload::request(AllDirection direction, const QStringList &only) const
{
    AllRequest request;
    request.direction = direction;
    Session *session = mainWindow().session();
    // The customer id is -1 without a session.
    request.customerId = session ? session->data().currentCustomerId() : -1;
    request.only = only;
    if (ConnectionManager *manager = mainWindow().connectionManager())
        request.panelModel = manager->PanelModel;
    // An administrator gets no rights filter; for anyone else each step is tested against the
    // rights of the user row captured here.
    if (session && !session->isAdministrator()) {
        const Row user = session->currentUser();
        request.granted = [user](const QString &right) { return RightGranted(user, right); };
    }
    return request;
}

void TfrmDownload::btnSendChangesClick()
{
    PanelLink *l = link();
    DataModule *d = data();
    // Same guard as runAll: no overlapping runs and no run without a link, data module or session.
    if (m_allRunning || !l || !d || !mainWindow().session())
        return;
    m_allRunning = true;
    const QList<QPair<AreaPage *, QString>> shown = shownParts();
    TransferRunner runner(*d, *l, WriteBack::JoinTransaction);
    if (ConnectionManager *manager = mainWindow().connectionManager())
        runner.panelModel = manager->PanelModel;
    const int customer = d->currentCustomerId();
    AllSequence sequence(*l);
    wire(sequence, true);
    AllSequence::ChangesCalls calls;
    // Reads an area back from the panel for parts this connection does not know yet, so there is
    // something to compare against.
    calls.readFirst = [&runner, customer](const AreaDescription &area, const QString &part) {
        return runner.readBack(area, customer, part);
    };
    // The rows as the area's page would send them: its edits posted, its boxes as shown.
    calls.rowsToSend = [this, &runner, customer](const AreaDescription &area) -> std::optional<TableSet> {
        AreaPage *p = pageOf(area);
        // An area without a page has nothing to send.
        if (!p)
            return std::nullopt;
        // Edits pending in the page are posted before its rows are read.
        p->postEdits();
        return runner.rowsToSend(area, customer, [p](TableSet &tables) { p->adjustSent(tables); });
    };
    // Before such reads the status line names what will be read, by caption.
    calls.aboutToRead = [this](const QStringList &whats) {
        QStringList names;
        for (const QString &what : whats)
            names.append(transferCaption(what));
        Front::instance().showStatusText(u("Δεν είναι γνωστά σε αυτή τη σύνδεση και διαβάζονται πρώτα (κοστίζει μια "
                                           "ανάγνωση): ") + names.join(QStringLiteral(", ")));
    };
    const ChangesOutcome outcome = sequence.runChanges(request(AllDirection::Send), calls);
    showParts(shown);
    // The first line of the summary goes to the status line; the full text goes to the summary
    // box.
    const QStringList lines = ChangesSummary(outcome, [this](const QString &what) { return transferCaption(what); });
    memAllSummary->setPlainText(lines.join(QLatin1Char('\n')));
    Front::instance().showStatusText(lines.value(0));
    // After a refusal nothing more is shown; success gets a short notice of the first two lines,
    // anything else a warning with every line.
    if (!outcome.sending.refused) {
        if (outcome.ok())
            Front::instance().notify(u("Αποστολή αλλαγών"), lines.mid(0, 2).join(QLatin1Char('\n')));
        else
            Front::instance().showMessage(u("Αποστολή αλλαγών"), lines.join(QLatin1Char('\n')), MessageIcon::Warning);
    }
    m_allRunning = false;
}

QString TfrmDownload::transferCaption(const QString &what) const
{
    // A key such as "A/p" splits into area "A" and part "p"; without a slash the part is empty. A
    // key whose area or page is not found comes back unchanged.
    const AreaDescription *area = FindArea(what.section(QLatin1Char('/'), 0, 0));
    const QString part = what.section(QLatin1Char('/'), 1);
    for (const PageEntry &entry : PageTable())
        if (auto *p = qobject_cast<AreaPage *>(mainWindow().page(QString::fromLatin1(entry.sheet)));
            p && area && p->transfers(*area))
            return p->transferCaption(*area, part, u(entry.caption));
    return what;
}

void TfrmDownload::tellSummary(const AllOutcome &outcome, AllDirection direction)
{
    const QStringList lines = Summary(outcome, direction, [this](const QString &what) { return transferCaption(what); });
    memAllSummary->setPlainText(lines.join(QLatin1Char('\n')));
    const QString caption = direction == AllDirection::Send ? u("Αποστολή όλων") : u("Λήψη όλων");
    Front::instance().showStatusText(lines.value(0));
    if (outcome.refused)
        return;  // the refusal has been told already
    // An incomplete run shows every line in a warning; a complete one only the first line in a
    // notice.
    if (outcome.incomplete())
        Front::instance().showMessage(caption, lines.join(QLatin1Char('\n')), MessageIcon::Warning);
    else
        Front::instance().notify(caption, lines.value(0));
}

// Each area the sequence sent is read back with its own runner and compared; a cancelled read-back
// ends silently.
void TfrmDownload::verifySent(AllSequence &sequence)
{
    DataModule *d = data();
    PanelLink *l = link();
    if (!d || !l)
        return;
    TransferRunner runner(*d, *l, WriteBack::JoinTransaction);
    if (ConnectionManager *manager = mainWindow().connectionManager())
        runner.panelModel = manager->PanelModel;
    const int customer = d->currentCustomerId();
    const VerifyOutcome checked = sequence.verify(
        [&runner, customer](const AreaDescription &area, const QString &part) {
            return runner.readBack(area, customer, part);
        });
    if (checked.reading.cancelled)
        return;
    if (checked.ok()) {
        Front::instance().notify(u("Έλεγχος αποστολής"), u("Ο πίνακας διαβάστηκε ξανά: κρατά ό,τι στάλθηκε."));
        return;
    }
    Front::instance().showMessage(u("Έλεγχος αποστολής"),
                                  u("Ο πίνακας δεν κρατά ό,τι στάλθηκε:") + QLatin1Char('\n')
                                      + checked.describe().join(QLatin1Char('\n')),
                                  MessageIcon::Error);
}

void TfrmDownload::sendRows(TableSet &tables)
{
    // The boxes as shown: a value still being edited is sent as it stands.
    Row &row = SingleRow(tables, QLatin1String(kAccessTable));
    // These values replace whatever the outgoing Access row held, so unposted box contents are
    // sent too.
    row.insert(kDeviceCode, edtPanelCode->text());
    row.insert(kAccessCode, edtPanelAccessCode->text());
    row.insert(kCallBackCode, edtCallbackBypassCode->text());
    row.insert(kBypass, chkAnswerMachineBypass->isChecked());
    row.insert(kRings, spnRingsNumber->value());
}

// Compares only areas that have a page and that the user may transfer: an administrator gets them
// all, anyone else only areas whose AllStep exists and whose right is granted.
void TfrmDownload::compareClicked()
{
    Session *session = mainWindow().session();
    if (m_allRunning || !session)
        return;
    QList<const AreaDescription *> areas;
    for (const AreaDescription *a : Areas()) {
        const AllStep *step = FindAllStep(a->name);
        if (pageOf(*a) && (session->isAdministrator() || (step && RightGranted(session->currentUser(), QString::fromLatin1(step->right)))))
            areas << a;
    }
    // Areas the person chooses to send after comparing go to runAll as the only list, without a
    // second confirmation.
    runCompare(areas, [this](const QStringList &names) { runAll(AllDirection::Send, false, names); });
}

}  // namespace delvo
