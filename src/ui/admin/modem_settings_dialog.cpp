/*
 * Edits the modem's ModemOptions in place and keeps the modem templates of the data module through
 * ModemTemplates. Spin boxes and radio buttons write straight into the referenced options as they
 * change, while typed template text goes into the current row of the templates model. Each showing
 * runs activate, which begins the template transaction, loads the keys from the settings file and
 * selects the remembered template; done runs deactivate, which keeps or drops the work depending
 * on whether the dialog was accepted. Without a data module the dialog still edits the options but
 * has no template list and reads or writes no keys.
 */
#include "ui/admin/modem_settings_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/database/data_module.h"
#include "core/database/modem_templates.h"
#include "core/database/table_model.h"
#include "core/link/link_settings.h"
#include "core/base/front.h"
#include "ui/shell/input_name_dialog.h"
#include "ui/widgets/input_widgets.h"
#include "core/base/text.h"

namespace delvo {

namespace {


// Column names of the templates model that the two custom boxes write into through templateEdited.
const QString kInitString = QStringLiteral("INIT_STRING");
const QString kSRegisters = QStringLiteral("S_REGISTERS");

// Every spin box of the dialog takes values from 0 to 100 and carries the given object name.
QSpinBox *makeSpin(QWidget *parent, const char *name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, 100);
    return spin;
}

}  // namespace

TFModemSettings::TFModemSettings(DataModule *data, ModemOptions &options, QWidget *parent)
    : QDialog(parent), m_data(data), m_options(options)
{
    setObjectName(QStringLiteral("FModemSettings"));
    setWindowTitle(u("Ρυθμίσεις modem"));
    auto *layout = new QVBoxLayout(this);

    auto *bypass = new QGroupBox(u("Παράκαμψη αυτόματου τηλεφωνητή"), this);
    bypass->setObjectName(QStringLiteral("grbAnswerMachineBypass"));
    auto *bypassGrid = new QGridLayout(bypass);
    spnFirstCallWaitTime = makeSpin(bypass, "spnFirstCallWaitTime");
    spnSecondCallWaitTime = makeSpin(bypass, "spnSecondCallWaitTime");
    bypassGrid->addWidget(new QLabel(u("Χρόνος αναμονής πρώτης κλήσης (δευτερόλεπτα)"), bypass), 0, 0);
    bypassGrid->addWidget(spnFirstCallWaitTime, 0, 1);
    bypassGrid->addWidget(new QLabel(u("Χρόνος αναμονής για δεύτερη κλήση (δευτερόλεπτα)"), bypass), 1, 0);
    bypassGrid->addWidget(spnSecondCallWaitTime, 1, 1);
    layout->addWidget(bypass);

    auto *calls = new QGroupBox(u("Ρυθμίσεις κλήσεων"), this);
    calls->setObjectName(QStringLiteral("grbCalls"));
    auto *callsGrid = new QGridLayout(calls);
    spnHangUpTimeout = makeSpin(calls, "spnHangUpTimeout");
    rdbToneMode = new QRadioButton(u("Τονική επιλογή"), calls);
    rdbToneMode->setObjectName(QStringLiteral("rdbToneMode"));
    rdbPulseMode = new QRadioButton(u("Παλμική επιλογή"), calls);
    rdbPulseMode->setObjectName(QStringLiteral("rdbPulseMode"));
    callsGrid->addWidget(new QLabel(u("Χρόνος τερματισμού αναπάντητης κλήσης (δευτερόλεπτα)"), calls), 0, 0);
    callsGrid->addWidget(spnHangUpTimeout, 0, 1);
    callsGrid->addWidget(rdbToneMode, 1, 0);
    callsGrid->addWidget(rdbPulseMode, 2, 0);
    layout->addWidget(calls);

    auto *callBack = new QGroupBox(u("Ρυθμίσεις callback"), this);
    callBack->setObjectName(QStringLiteral("grbCallBack"));
    auto *callBackGrid = new QGridLayout(callBack);
    spnCallBackAnswerDials = makeSpin(callBack, "spnCallBackAnswerDials");
    callBackGrid->addWidget(new QLabel(u("Αριθμός κουδουνισμάτων απάντησης σε callback"), callBack), 0, 0);
    callBackGrid->addWidget(spnCallBackAnswerDials, 0, 1);
    layout->addWidget(callBack);

    // The template list and its buttons sit in one group, so applyEnabling can switch them all
    // together with the custom boxes.
    grbModemTemplates = new QGroupBox(u("Πρότυπα modem"), this);
    grbModemTemplates->setObjectName(QStringLiteral("grbModemTemplates"));
    auto *templatesLayout = new QHBoxLayout(grbModemTemplates);
    grdModemTemplates = new QListView(grbModemTemplates);
    grdModemTemplates->setObjectName(QStringLiteral("grdModemTemplates"));
    grdModemTemplates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    templatesLayout->addWidget(grdModemTemplates, 1);
    auto *templateButtons = new QVBoxLayout;
    auto addButton = [this, templateButtons](const char *name, const char *caption) {
        auto *button = new QPushButton(u(caption), grbModemTemplates);
        button->setObjectName(QString::fromLatin1(name));
        templateButtons->addWidget(button);
        return button;
    };
    btnNewTemplate = addButton("btnNewTemplate", "Νέο πρότυπο");
    btnDeleteTemplate = addButton("btnDeleteTemplate", "Διαγραφή");
    btnSaveTemplates = addButton("btnSaveTemplates", "Αποθήκευση");
    templateButtons->addStretch();
    templatesLayout->addLayout(templateButtons);
    layout->addWidget(grbModemTemplates);

    auto *init = new QGroupBox(u("Αρχικοποίηση modem"), this);
    init->setObjectName(QStringLiteral("grbInitialization"));
    auto *initGrid = new QGridLayout(init);
    rdbDefaultInitialization = new QRadioButton(u("Προεπιλεγμένη αρχικοποίηση"), init);
    rdbDefaultInitialization->setObjectName(QStringLiteral("rdbDefaultInitialization"));
    rdbCustomInitialization = new QRadioButton(u("Προσαρμοσμένη αρχικοποίηση"), init);
    rdbCustomInitialization->setObjectName(QStringLiteral("rdbCustomInitialization"));
    lblDefaultCommands = new QLabel(u("Προεπιλεγμένες εντολές"), init);
    // Filled once with the default commands and read-only; it only shows what default
    // initialisation uses.
    edtDefaultCommands = new QLineEdit(DefaultInitializationText(), init);
    edtDefaultCommands->setObjectName(QStringLiteral("edtDefaultCommands"));
    edtDefaultCommands->setReadOnly(true);
    lblInitString = new QLabel(u("Προσαρμοσμένες εντολές"), init);
    edtInitString = new QLineEdit(init);
    edtInitString->setObjectName(QStringLiteral("edtInitString"));
    edtInitString->setToolTip(u("Γράψτε τις εντολές συνεχόμενα χωρίς το πρόθεμα ΑΤ και χωρίς κενά μεταξύ των εντολών, π.χ Ε0Κ1Μ1"));
    lblSRegisters = new QLabel(u("Προσαρμοσμένες τιμές καταχωρητών"), init);
    edtSRegisters = new QLineEdit(init);
    edtSRegisters->setObjectName(QStringLiteral("edtSRegisters"));
    edtSRegisters->setToolTip(u("Γράψτε τις τιμές των καταχωρητών συνεχόμενα χωρίς το πρόθεμα ΑΤ και χωρίς κενά μεταξύ τους, π.χ. S7=10S8=20S10=123"));
    initGrid->addWidget(rdbDefaultInitialization, 0, 0, 1, 2);
    initGrid->addWidget(lblDefaultCommands, 1, 0);
    initGrid->addWidget(edtDefaultCommands, 1, 1);
    initGrid->addWidget(rdbCustomInitialization, 2, 0, 1, 2);
    initGrid->addWidget(lblInitString, 3, 0);
    initGrid->addWidget(edtInitString, 3, 1);
    initGrid->addWidget(lblSRegisters, 4, 0);
    initGrid->addWidget(edtSRegisters, 4, 1);
    layout->addWidget(init);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    bottom->addWidget(btnOK);
    layout->addLayout(bottom);

    // Tone and pulse form one exclusive group and default and custom another, so each pair holds
    // exactly one choice.
    makeRadioGroup({rdbToneMode, rdbPulseMode});
    makeRadioGroup({rdbDefaultInitialization, rdbCustomInitialization});
    // Without a data module there is no template model, so the list stays empty and no selection
    // signal is connected.
    if (m_data) {
        m_templates = std::make_unique<ModemTemplates>(*m_data);
        grdModemTemplates->setModel(m_templates->model());
        // The list shows the NAME column; the check keeps a missing model from being asked for a
        // field index.
        if (m_templates->model())
            grdModemTemplates->setModelColumn(m_templates->model()->fieldIndex(QStringLiteral("NAME")));
        // Moving through the list refills the two custom boxes from the newly current template.
        connect(grdModemTemplates->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TFModemSettings::showTemplate);
    }

    // OK accepts, and done then keeps the changes; closing any other way rejects, and the template
    // edits are rolled back.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNewTemplate, &QPushButton::clicked, this, &TFModemSettings::btnNewTemplateClick);
    connect(btnDeleteTemplate, &QPushButton::clicked, this, &TFModemSettings::btnDeleteTemplateClick);
    connect(btnSaveTemplates, &QPushButton::clicked, this, &TFModemSettings::btnSaveTemplatesClick);
    // Connects a spin box to one int member of ModemOptions, so every new value lands at once in
    // the referenced options; for example moving spnHangUpTimeout to 30 sets hangUpTimeout to 30.
    auto spinTo = [this](QSpinBox *spin, int ModemOptions::*member) {
        connect(spin, &QSpinBox::valueChanged, this, [this, member](int value) { m_options.*member = value; });
    };
    spinTo(spnFirstCallWaitTime, &ModemOptions::firstCallWaitTime);
    spinTo(spnSecondCallWaitTime, &ModemOptions::secondCallWaitTime);
    spinTo(spnHangUpTimeout, &ModemOptions::hangUpTimeout);
    spinTo(spnCallBackAnswerDials, &ModemOptions::callBackAnswerDials);
    // Both buttons of a pair are connected, so one click fires toggled twice (one unchecked, one
    // checked); each time the choice is read again from the whole pair, which leaves it right
    // after the second signal.
    for (QRadioButton *radio : {rdbToneMode, rdbPulseMode})
        connect(radio, &QRadioButton::toggled, this,
                [this] { m_options.dialMode = chosenRadio({rdbToneMode, rdbPulseMode}); });
    // Besides storing the choice, switching initialisation re-runs the enabling of the default and
    // custom boxes.
    for (QRadioButton *radio : {rdbDefaultInitialization, rdbCustomInitialization})
        connect(radio, &QRadioButton::toggled, this, [this] {
            m_options.initialization = chosenRadio({rdbDefaultInitialization, rdbCustomInitialization});
            applyEnabling();
        });
    // textEdited fires only for typing, not for setText in showTemplate, so showing a template
    // never writes it back into the model.
    connect(edtInitString, &QLineEdit::textEdited, this, [this](const QString &t) { templateEdited(kInitString, t); });
    connect(edtSRegisters, &QLineEdit::textEdited, this, [this](const QString &t) { templateEdited(kSRegisters, t); });

    // Shows the values the options held on entry and sets the enabling to match before the dialog
    // first appears.
    showOptions();
    applyEnabling();
}

TFModemSettings::~TFModemSettings() = default;

void TFModemSettings::showOptions()
{
    m_loading = true;
    spnFirstCallWaitTime->setValue(m_options.firstCallWaitTime);
    spnSecondCallWaitTime->setValue(m_options.secondCallWaitTime);
    spnHangUpTimeout->setValue(m_options.hangUpTimeout);
    spnCallBackAnswerDials->setValue(m_options.callBackAnswerDials);
    // Checking the radio buttons one at a time fires the toggled handlers, which write a half-set
    // pair back into m_options; the copy taken here is restored afterwards so the options end up
    // exactly as they were read.
    const ModemOptions shown = m_options;  // setting the buttons one by one must not change it
    chooseRadio({rdbToneMode, rdbPulseMode}, shown.dialMode);
    chooseRadio({rdbDefaultInitialization, rdbCustomInitialization}, shown.initialization);
    m_options = shown;
    m_loading = false;
}

// Custom initialisation enables the custom command and register boxes and the template group and
// greys out the default commands; default initialisation does the reverse.
void TFModemSettings::applyEnabling()
{
    const bool custom = rdbCustomInitialization->isChecked();
    lblDefaultCommands->setEnabled(!custom);
    edtDefaultCommands->setEnabled(!custom);
    for (QWidget *w : std::initializer_list<QWidget *>{lblInitString, edtInitString, lblSRegisters, edtSRegisters,
                                                       grbModemTemplates})
        w->setEnabled(custom);
}

// -1 with no model; with a model but no current index, row() of the invalid index is -1 as well.
int TFModemSettings::currentRow() const
{
    return grdModemTemplates->model() ? grdModemTemplates->currentIndex().row() : -1;
}

// Rows outside 0..rowCount-1 leave the current index as it was, but the boxes are refreshed from
// whatever is current in every case.
void TFModemSettings::setCurrentRow(int row)
{
    if (QAbstractItemModel *model = grdModemTemplates->model(); model && row >= 0 && row < model->rowCount())
        grdModemTemplates->setCurrentIndex(model->index(row, grdModemTemplates->modelColumn()));
    showTemplate();
}

std::optional<ModemTemplate> TFModemSettings::currentTemplate() const
{
    // Without templates there is nothing to return; otherwise the current row, which may be -1, is
    // handed to ModemTemplates.
    return m_templates ? m_templates->at(currentRow()) : std::nullopt;
}

void TFModemSettings::showTemplate()
{
    const std::optional<ModemTemplate> t = currentTemplate();
    // With no template both boxes are cleared.
    edtInitString->setText(t ? t->initString : QString());
    edtSRegisters->setText(t ? t->sRegisters : QString());
}

void TFModemSettings::templateEdited(const QString &column, const QString &text)
{
    // Only edits on a current row are stored; with no templates or no current row the typed text
    // stays in the box only.
    const int row = currentRow();
    if (m_templates && row >= 0)
        m_templates->model()->setValue(row, column, text);
}

void TFModemSettings::activate()
{
    // The template transaction is begun before anything is read, so every edit until deactivate
    // belongs to it.
    if (m_templates)
        m_templates->begin();
    if (m_data)
        LoadModemOptions(m_data->settings(), m_options);
    showOptions();
    applyEnabling();
    // currentRecord counts from 1 while rows count from 0: a stored 3 selects row 2, and a stored
    // 0 gives -1, which setCurrentRow does not apply.
    setCurrentRow(m_options.currentRecord - 1);
}

void TFModemSettings::deactivate(bool keep)
{
    if (keep) {
        // Stored back counting from 1, so row 2 is kept as 3 and no current row as 0.
        m_options.currentRecord = currentRow() + 1;
        if (m_data)
            SaveModemOptions(m_data->settings(), m_options);
    }
    // The row is taken before finish so the same template can be made current again once the
    // transaction ends, and the boxes show it.
    const int row = currentRow();
    if (m_templates)
        m_templates->finish(keep);
    setCurrentRow(row);
}

void TFModemSettings::showEvent(QShowEvent *event)
{
    // The base handler runs first, then activate, so every showing reloads the keys and templates.
    QDialog::showEvent(event);
    activate();
}

void TFModemSettings::done(int result)
{
    // Only an accepted result keeps the keys and commits; rejecting or closing rolls the template
    // edits back. Deactivate runs before the base done ends the dialog.
    deactivate(result == QDialog::Accepted);
    QDialog::done(result);
}

void TFModemSettings::btnNewTemplateClick()
{
    TFInputName input(this);
    // Cancelling the name dialog leaves the templates untouched.
    if (input.exec() != QDialog::Accepted)
        return;
    addTemplate(input.name());
}

void TFModemSettings::addTemplate(const QString &name)
{
    // An empty name is refused with an error message before the template store is looked at.
    if (name.isEmpty()) {
        Front::instance().showMessage(u("Σφάλμα ονομασίας"), u("Λανθασμένη ονομασία!"), MessageIcon::Error, true);
        return;
    }
    if (!m_templates)
        return;
    // add returns the new template's row, which becomes current so its empty boxes can be filled
    // in.
    const int row = m_templates->add(name);
    setCurrentRow(row);
    grdModemTemplates->setFocus();
}

void TFModemSettings::btnDeleteTemplateClick()
{
    // With no templates there is nothing to delete and no question is asked.
    if (!m_templates || m_templates->count() == 0)
        return;
    const Answer answer = Front::instance().ask(u("Επιβεβαίωση διαγραφής"),
                                                u("Είστε βέβαιοι ότι θέλετε να διαγράψετε το πρότυπο modem;"),
                                                Buttons::YesNo, MessageIcon::Question);
    if (answer == Answer::Yes) {
        const int row = currentRow();
        m_templates->remove(row);
        // Stays at the same position or steps back to the new last row: deleting row 2 of 3
        // templates leaves 2 and selects row 1; deleting the only one gives qMin(0, -1) = -1,
        // which setCurrentRow does not apply.
        setCurrentRow(qMin(row, m_templates->count() - 1));
    }
    grdModemTemplates->setFocus();
}

void TFModemSettings::btnSaveTemplatesClick()
{
    if (!m_templates)
        return;
    // save is given the current row and returns the row to make current afterwards.
    setCurrentRow(m_templates->save(currentRow()));
}

}  // namespace delvo
