/*
 * Builds the encoder page: parameter controls, test days and hours, four hexadecimal customer
 * codes and a report-codes grid, bound to the encoder parameters table and the report codes table.
 * Code boxes are checked as the focus leaves them: eventFilter remembers the text on entry and, on
 * a leave, the customer or test code rule may call refuseExit, which restores that text, stores it
 * and gives the focus back. applyEnabling keeps the station B format and the choice between test
 * time and every-hours in step with the spin boxes. Before a Send, btnSendEncoderClick builds the
 * rows a Send would carry through sendRows, checks them with CheckEncoderValues and points at the
 * control at fault instead of sending.
 */
#include "ui/pages/encoder_page.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/areas/encoder.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"
#include "ui/widgets/input_widgets.h"
#include "ui/widgets/row_binding.h"

namespace delvo {

namespace {

const QString kParameters = QLatin1String(kEncoderParametersTable);
const QString kCode = QLatin1String(EncoderColumn::Code);
// Test codes hold up to three digits.
constexpr int kTestCodeDigits = 3;
// Maximum width of every small spin and code box on the page.
constexpr int kBoxWidth = 80;

// Built once on the first call, as a function-local static, and shared by every refused leave.
const QString &codeErrorCaption()
{
    static const QString caption = u("Σφάλμα κωδικού");
    return caption;
}

// Captions over the report-codes grid; only the code band is editable.
QList<Band> reportCodeBands()
{
    return {
        {u("Αριθμός κωδικού"), {QLatin1String(EncoderColumn::Serial)}},
        {u("Περιγραφή συμβάντος"), {QLatin1String(EncoderColumn::Description)}},
        {u("Κωδικός"), {kCode}},
    };
}

QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(minimum, maximum);
    spin->setMaximumWidth(kBoxWidth);
    return spin;
}

// The length cap and the pattern work together: a pattern alone would still let an over-long text
// be pasted in.
QLineEdit *codeBox(QWidget *parent, const char *name, int length, const QString &pattern)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(length);
    box->setMaximumWidth(kBoxWidth);
    // Typed keys and pasted text alike.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    return box;
}

}  // namespace

// ---- grid rule ----

ReportCodesGridModel::ReportCodesGridModel(QObject *parent) : DetailGridModel(parent)
{
    // Serial and description are fixed; only the code cell takes edits.
    setReadOnlyColumns({QLatin1String(EncoderColumn::Serial), QLatin1String(EncoderColumn::Description)});
}

void ReportCodesGridModel::afterChange(int row, const QString &column)
{
    // After each edit the code is replaced by NormalizeReportCode's form of it.
    if (column == kCode)
        setValue(row, kCode, NormalizeReportCode(value(row, kCode).toString()));
}

// ---- page ----

TfrmEncoder::TfrmEncoder(TFMain &main) : AreaPage(main, EncoderArea())
{
    setObjectName(QStringLiteral("frmEncoder"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Κωδικοποιητής"), this));
    // Fetched once and used by both the RowBinding and the box bindings below.
    SchemaTableModel *parameters = table(kParameters);

    // Parameters.
    grbEncoderParameters = new QGroupBox(u("Παράμετροι κωδικοποιητή"), this);
    grbEncoderParameters->setObjectName(QStringLiteral("grbEncoderParameters"));
    auto *form = new QFormLayout(grbEncoderParameters);
    // One or two stations; 1 to 99 attempts.
    spnCentralStations = spinBox(grbEncoderParameters, "spnCentralStations", 1, 2);
    spnAttempts = spinBox(grbEncoderParameters, "spnAttempts", 1, 99);
    cmbFormatA = new QComboBox(grbEncoderParameters);
    cmbFormatA->setObjectName(QStringLiteral("cmbFormatA"));
    cmbFormatB = new QComboBox(grbEncoderParameters);
    cmbFormatB->setObjectName(QStringLiteral("cmbFormatB"));
    // Both lists get the same texts; sendRows sends the chosen text, not its index.
    for (QComboBox *list : {cmbFormatA, cmbFormatB})
        list->addItems(ReportFormatTexts());
    // Up to three decimal digits while typing; TestCodeValid judges the whole code on leave.
    const QString digits = QStringLiteral("[0-9]{0,3}");
    edtTestCodeA = codeBox(grbEncoderParameters, "edtTestCodeA", kTestCodeDigits, digits);
    edtTestCodeB = codeBox(grbEncoderParameters, "edtTestCodeB", kTestCodeDigits, digits);
    lblFormatB = new QLabel(u("Format επικοινωνίας Β' σταθμού"), grbEncoderParameters);
    form->addRow(u("Αριθμός σταθμών"), spnCentralStations);
    form->addRow(u("Προσπάθειες επικοινωνίας"), spnAttempts);
    form->addRow(u("Format επικοινωνίας Α' σταθμού"), cmbFormatA);
    form->addRow(lblFormatB, cmbFormatB);
    form->addRow(u("Κωδικός 24ωρου Test A' σταθμού (Contact ID)"), edtTestCodeA);
    form->addRow(u("Κωδικός 24ωρου Test B' σταθμού (Contact ID)"), edtTestCodeB);

    // Test days and hours, in a panel centred in its group.
    spnTestDays = spinBox(this, "spnTestDays", 0, 99);
    tmeTestTime = new QTimeEdit(this);
    tmeTestTime->setObjectName(QStringLiteral("tmeTestTime"));
    // Only hours and minutes are shown, and sendRows sends only those.
    tmeTestTime->setDisplayFormat(QStringLiteral("HH:mm"));
    spnPerHours = spinBox(this, "spnPerHours", 1, 23);
    lblTestTime = new QLabel(u("Ώρα"), this);
    lblPerHours = new QLabel(u("Ανά ώρες"), this);
    grbDaysHoursTest = CentredGroup(this, "grbDaysHoursTest", u("Ημέρες και ώρες τεστ"),
                                {new QLabel(u("Ημέρες τεστ"), this), spnTestDays, lblTestTime, tmeTestTime,
                                 lblPerHours, spnPerHours});

    // Customer codes per station: four hexadecimal digits, shown in upper case.
    const QString hex = QStringLiteral("[0-9A-Fa-f]{0,4}");
    edtCustomerCodeA1 = codeBox(this, "edtCustomerCodeA1", kCustomerCodeDigits, hex);
    edtCustomerCodeA2 = codeBox(this, "edtCustomerCodeA2", kCustomerCodeDigits, hex);
    edtCustomerCodeB1 = codeBox(this, "edtCustomerCodeB1", kCustomerCodeDigits, hex);
    edtCustomerCodeB2 = codeBox(this, "edtCustomerCodeB2", kCustomerCodeDigits, hex);
    grbCustomerCodesStationA = CentredGroup(this, "grbCustomerCodesStationA", u("Κωδικοί πελάτη - Σταθμός Α'"),
                                     {new QLabel(u("1ο τμήμα"), this), edtCustomerCodeA1,
                                      new QLabel(u("2ο τμήμα"), this), edtCustomerCodeA2});
    grbCustomerCodesStationB = CentredGroup(this, "grbCustomerCodesStationB", u("Κωδικοί πελάτη - Σταθμός Β'"),
                                     {new QLabel(u("1ο τμήμα"), this), edtCustomerCodeB1,
                                      new QLabel(u("2ο τμήμα"), this), edtCustomerCodeB2});
    // A hex key filter on top of the validator, so typed keys are screened before the validator
    // sees them.
    for (QLineEdit *box : customerCodeBoxes()) {
        (new KeyFilter(box, &KeyFilter::hexCharacter))->setAllowedText(KeyFilter::hexAllowedText());
        // Lower-case letters become upper-case as typed; setText fires textChanged once more, but
        // the text is upper-case by then, so it stops. The cursor is restored because setText
        // moves it to the end: "12a" with the cursor at 3 becomes "12A" with the cursor at 3.
        connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
            if (text != text.toUpper()) {
                const int cursor = box->cursorPosition();
                box->setText(text.toUpper());
                box->setCursorPosition(cursor);
            }
        });
    }

    auto *top = new QHBoxLayout;
    top->addWidget(grbEncoderParameters);
    auto *right = new QVBoxLayout;
    right->addWidget(grbDaysHoursTest);
    right->addWidget(grbCustomerCodesStationA);
    right->addWidget(grbCustomerCodesStationB);
    right->addStretch();
    top->addLayout(right, 1);
    layout->addLayout(top);

    // Report codes.
    grbReportCodes = new QGroupBox(u("Κωδικοί αναφοράς"), this);
    grbReportCodes->setObjectName(QStringLiteral("grbReportCodes"));
    auto *codesLayout = new QVBoxLayout(grbReportCodes);
    grdReportCodes = new BandedGrid(grbReportCodes);
    grdReportCodes->setObjectName(QStringLiteral("grdReportCodes"));
    codesLayout->addWidget(grdReportCodes);
    layout->addWidget(grbReportCodes, 1);
    // Takes the space the report codes leave when they keep to the top (on a low screen).
    layout->addStretch(0);
    std::tie(btnGetEncoder, btnSendEncoder) = addGetSendButtons(layout, "btnGetEncoder", "btnSendEncoder");
    for (QWidget *group : std::initializer_list<QWidget *>{grbEncoderParameters, grbDaysHoursTest, grbCustomerCodesStationA,
                                                           grbCustomerCodesStationB, grbReportCodes})
        registerCustomerEditing(group);

    // Bindings.
    auto *binding = new RowBinding(parameters, this);
    binding->bind(spnCentralStations, QLatin1String(EncoderColumn::CentralStations));
    binding->bind(spnAttempts, QLatin1String(EncoderColumn::Attempts));
    binding->bind(cmbFormatA, QLatin1String(EncoderColumn::FormatA));
    binding->bind(cmbFormatB, QLatin1String(EncoderColumn::FormatB));
    binding->bind(spnTestDays, QLatin1String(EncoderColumn::TestDays));
    binding->bind(spnPerHours, QLatin1String(EncoderColumn::PerHours));
    binding->bind(tmeTestTime, QLatin1String(EncoderColumn::TestTime));
    const QList<QLineEdit *> customer = customerCodeBoxes();
    // The i-th box is bound to the i-th customer code column, so both lists must keep one order.
    for (int i = 0; i < customer.size(); ++i)
        bindBox(customer[i], kParameters, CustomerCodeColumns().at(i));
    bindBox(edtTestCodeA, kParameters, QLatin1String(EncoderColumn::TestCodeA));
    bindBox(edtTestCodeB, kParameters, QLatin1String(EncoderColumn::TestCodeB));
    // Focus is watched on these six code boxes only.
    for (QLineEdit *box : customer + QList<QLineEdit *>{edtTestCodeA, edtTestCodeB})
        box->installEventFilter(this);

    m_grid = new ReportCodesGridModel(this);
    // The grid is attached only when the report codes table exists.
    if (SchemaTableModel *codes = table(QLatin1String(kEncoderTable))) {
        m_grid->setTable(codes);
        grdReportCodes->setModel(m_grid);
        grdReportCodes->setBands(reportCodeBands());
        // Report codes take up to two hexadecimal digits.
        grdReportCodes->setCodeColumn(kCode, QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), 2);
        // About ten events shown even where the group keeps to the top.
        grdReportCodes->setMinimumHeight(grdReportCodes->bandHeader()->sizeHint().height() + 10 * grdReportCodes->verticalHeader()->defaultSectionSize());
    }

    // Each spin change re-runs the enabling rule; the call below sets it for the loaded values.
    for (QSpinBox *spin : {spnCentralStations, spnTestDays, spnPerHours})
        connect(spin, &QSpinBox::valueChanged, this, &TfrmEncoder::applyEnabling);
    applyEnabling();
}

// The index order is relied on by the bindings, sendRows and boxOf.
QList<QLineEdit *> TfrmEncoder::customerCodeBoxes() const
{
    // In the order of CustomerCodeColumns.
    return {edtCustomerCodeA1, edtCustomerCodeA2, edtCustomerCodeB1, edtCustomerCodeB2};
}

void TfrmEncoder::applyEnabling()
{
    // One station disables format B. Test days other than 0 enable the time and disable
    // every-hours: days 3 gives time on, every-hours off; days 0 the reverse.
    const bool stationB = spnCentralStations->value() != 1;
    cmbFormatB->setEnabled(stationB);
    lblFormatB->setEnabled(stationB);
    const bool days = spnTestDays->value() != 0;
    tmeTestTime->setEnabled(days);
    lblTestTime->setEnabled(days);
    spnPerHours->setEnabled(!days);
    lblPerHours->setEnabled(!days);
}

bool TfrmEncoder::eventFilter(QObject *watched, QEvent *event)
{
    // Any other watched object goes straight to the base filter.
    auto *box = qobject_cast<QLineEdit *>(watched);
    const bool customer = box && customerCodeBoxes().contains(box);
    const bool testCode = box == edtTestCodeA || box == edtTestCodeB;
    if (box && (customer || testCode)) {
        if (event->type() == QEvent::FocusIn) {
            // One remembered text serves all six boxes; it belongs to whichever box was entered
            // last.
            m_remembered = box->text();
        } else if (event->type() == QEvent::FocusOut) {
            // A message box or another window taking the focus is not leaving the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A leave by tab or click runs the box's rule.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                if (customer)
                    customerCodeExit(box);
                else
                    testCodeExit(box);
            }
        }
    }
    return AreaPage::eventFilter(watched, event);
}

void TfrmEncoder::customerCodeExit(QLineEdit *box)
{
    // Empty and full length pass; one to three characters, such as "AB", are refused.
    const int length = int(box->text().size());
    if (length > 0 && length < kCustomerCodeDigits)
        refuseExit(box, EncoderProblemText({EncoderFault::CustomerCodeLength, {}, -1}));
}

void TfrmEncoder::testCodeExit(QLineEdit *box)
{
    // TestCodeValid alone decides; a refused code puts back the text held on entry.
    if (!TestCodeValid(box->text()))
        refuseExit(box, EncoderProblemText({EncoderFault::TestCode, {}, -1}));
}

void TfrmEncoder::refuseExit(QLineEdit *box, const QString &text)
{
    // The message box takes the focus once more; that leave is not checked again.
    if (m_inExit)
        return;
    m_inExit = true;
    // The entry text is restored and posted, so the table holds it too, and the focus returns
    // before the message is shown.
    box->setText(m_remembered);
    for (FieldBinding *binding : box->findChildren<FieldBinding *>(Qt::FindDirectChildrenOnly))
        binding->post();
    box->setFocus();
    Front::instance().showMessage(codeErrorCaption(), text, MessageIcon::Error);
    m_inExit = false;
}

QLineEdit *TfrmEncoder::boxOf(const EncoderProblem &problem) const
{
    // Maps the problem's column to its box; any column other than the six code columns gives null,
    // and the caller picks the grid or the time edit itself.
    if (problem.column == QLatin1String(EncoderColumn::TestCodeA))
        return edtTestCodeA;
    if (problem.column == QLatin1String(EncoderColumn::TestCodeB))
        return edtTestCodeB;
    const int customer = CustomerCodeColumns().indexOf(problem.column);
    return customer >= 0 ? customerCodeBoxes().at(customer) : nullptr;
}

void TfrmEncoder::btnSendEncoderClick()
{
    PanelLink *l = link();
    DataModule *d = data();
    // Without a link or data, or while an operation runs, the click does nothing and says nothing.
    if (!l || !d || l->OperationInProgress)
        return;
    // Pending edits are stored first, so the rows read below include them.
    postEdits();
    // What the Send would take, checked first so that the box at fault can be shown.
    TableSet tables = d->readCustomerRows(d->currentCustomerId());
    sendRows(tables);
    const Rows codes = tables.value(QLatin1String(kEncoderTable));
    // Only the first parameters row and the report codes are checked; on a fault nothing is sent.
    if (const std::optional<EncoderProblem> problem = CheckEncoderValues(tables.value(kParameters).value(0), codes)) {
        QObject *box = boxOf(*problem);
        // A report code fault makes that row's code cell current and anchors the message to the
        // grid; a test time fault points at the time edit; otherwise boxOf's box is used, which
        // may be null.
        if (problem->fault == EncoderFault::ReportCode) {
            grdReportCodes->setCurrentIndex(m_grid->index(problem->row, m_grid->columnOf(kCode)));
            box = grdReportCodes;
        } else if (problem->fault == EncoderFault::TestTime) {
            box = tmeTestTime;
        }
        // The problem text and its detail are joined by a newline.
        Front::instance().showMessageAbout(box, EncoderProblemCaption(*problem),
                                           EncoderProblemText(*problem) + QLatin1Char('\n')
                                               + EncoderProblemBox(*problem, codes),
                                           MessageIcon::Error);
        return;
    }
    runSend();
}

void TfrmEncoder::sendRows(TableSet &tables)
{
    // The controls as shown; the report codes as stored.
    Row &row = SingleRow(tables, kParameters);
    row.insert(QLatin1String(EncoderColumn::CentralStations), spnCentralStations->value());
    row.insert(QLatin1String(EncoderColumn::Attempts), spnAttempts->value());
    // With no selection (index -1) an empty text is sent, otherwise the shown text.
    row.insert(QLatin1String(EncoderColumn::FormatA), cmbFormatA->currentIndex() < 0 ? QString() : cmbFormatA->currentText());
    row.insert(QLatin1String(EncoderColumn::FormatB), cmbFormatB->currentIndex() < 0 ? QString() : cmbFormatB->currentText());
    row.insert(QLatin1String(EncoderColumn::TestDays), spnTestDays->value());
    row.insert(QLatin1String(EncoderColumn::PerHours), spnPerHours->value());
    // The time goes as text built from its hour and minute; seconds are dropped.
    row.insert(QLatin1String(EncoderColumn::TestTime), TimeOfDayText(tmeTestTime->time().hour(), tmeTestTime->time().minute()));
    const QList<QLineEdit *> customer = customerCodeBoxes();
    // Customer codes in the order of CustomerCodeColumns, as typed.
    for (int i = 0; i < customer.size(); ++i)
        row.insert(CustomerCodeColumns().at(i), customer[i]->text());
    row.insert(QLatin1String(EncoderColumn::TestCodeA), edtTestCodeA->text());
    row.insert(QLatin1String(EncoderColumn::TestCodeB), edtTestCodeB->text());
}

}  // namespace delvo
