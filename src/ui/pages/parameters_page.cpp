/*
 * Builds the panel-parameters page: four groups of lists, checks and spin boxes, an LCD message
 * box, a bells group and the get, send and factory-restore buttons. A RowBinding ties each list,
 * check and spin box to a column of the parameters table, and bindBox ties the message box to its
 * column. applyEnabling keeps each fault-delay field enabled only while its check is on, and
 * enables the daylight check as the connected panel allows. It runs after a load, on those checks'
 * clicks, on link status changes and on entering the sheet. Typed message text is rewritten live
 * into the capital, unaccented form the display shows.
 */
#include "ui/pages/parameters_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/areas/parameters.h"
#include "core/base/text.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/input_widgets.h"
#include "ui/widgets/row_binding.h"

namespace delvo {

namespace {

// The display shows Latin capitals, digits and signs, and Greek capitals: typed letters become
// capitals, and a Greek letter loses its accent (the display has none).
QString DisplayText(const QString &typed)
{
    // Capitals first, then NFD splits an accented letter into base and combining mark. For example
    // "ά" becomes "Ά", then "Α" plus U+0301, and the removal below leaves "Α". Likewise "ϊ" ends
    // as "Ι".
    QString text = typed.toUpper().normalized(QString::NormalizationForm_D);
    text.remove(QRegularExpression(QStringLiteral("[\\x{0300}-\\x{036F}]")));
    return text;
}

QComboBox *makeList(QWidget *parent, const char *name, const QStringList &texts)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(texts);
    // The box widens to its longest text rather than to a fixed width.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QCheckBox *makeCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QSpinBox *makeSpin(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = new RangeSpinBox(minimum, maximum, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaximumWidth(80);
    return box;
}

// A group whose fields stand in a panel centred in it, whatever its width.
QGroupBox *centredFormGroup(QWidget *parent, const char *name, const QString &caption, QFormLayout *&form)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(group);
    form = new QFormLayout;
    row->addStretch();
    row->addLayout(form);
    row->addStretch();
    return group;
}

}  // namespace

TfrmParameters::TfrmParameters(TFMain &main) : AreaPage(main, ParametersArea())
{
    namespace C = ParametersColumn;
    setObjectName(QStringLiteral("frmParameters"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Παράμετροι"), this));

    // form is reused. Each centredFormGroup call points it at the new group's form, so rows must
    // be added before the next group is made.
    QFormLayout *form = nullptr;
    grbPanelParameters = centredFormGroup(this, "grbPanelParameters", u("Παράμετροι πίνακα"), form);
    cmbDeviceType = makeList(grbPanelParameters, "cmbDeviceType", DeviceTypeTexts());
    cmbArmOpenZonesAction = makeList(grbPanelParameters, "cmbArmOpenZonesAction", ArmOpenZonesActionTexts());
    cmbAlarmType = makeList(grbPanelParameters, "cmbAlarmType", AlarmTypeTexts());
    spnZoneDeactivateNumber = makeSpin(grbPanelParameters, "spnZoneDeactivateNumber", 0, kZoneDeactivateMax);
    chkAutoHome = makeCheck(grbPanelParameters, "chkAutoHome", u("Ενεργοποίηση auto home"));
    chkAutoDaylight = makeCheck(grbPanelParameters, "chkAutoDaylight", u("Αυτόματη εναλλαγή θερινής ώρας"));
    form->addRow(u("Τρόπος εκδήλωσης συναγερμού"), cmbDeviceType);
    form->addRow(u("Όπλιση με ζώνες ανοικτές"), cmbArmOpenZonesAction);
    form->addRow(u("Τύπος συναγερμού"), cmbAlarmType);
    form->addRow(u("Απενεργοποίηση ζώνης μετά από συναγερμό"), spnZoneDeactivateNumber);
    form->addRow(chkAutoHome);
    form->addRow(chkAutoDaylight);

    grbDiallerParameters = centredFormGroup(this, "grbDiallerParameters", u("Παράμετροι τηλεφωνητή"), form);
    cmbDialMode = makeList(grbDiallerParameters, "cmbDialMode", DialModeTexts());
    chkWaitDialTone = makeCheck(grbDiallerParameters, "chkWaitDialTone", u("Αναμονή σήματος πόλεως"));
    chkLineCheck = makeCheck(grbDiallerParameters, "chkLineCheck", u("Έλεγχος τηλεφωνικής γραμμής"));
    // The label is kept as a member so applyEnabling can disable it together with its spin box.
    lblLineFaultDelay = new QLabel(u("Καθυστέρηση μετάδοσης βλάβης (1..99 λεπτά)"), grbDiallerParameters);
    spnLineFaultDelay = makeSpin(grbDiallerParameters, "spnLineFaultDelay", kFaultDelayMin, kFaultDelayMax);
    cmbLineAlarmType = makeList(grbDiallerParameters, "cmbLineAlarmType", LineAlarmTypeTexts());
    form->addRow(u("Τρόπος επιλογής"), cmbDialMode);
    form->addRow(chkWaitDialTone);
    form->addRow(chkLineCheck);
    form->addRow(lblLineFaultDelay, spnLineFaultDelay);
    form->addRow(u("Τύπος συναγερμού διακοπής τηλ. γραμμής"), cmbLineAlarmType);

    auto *upper = new QHBoxLayout;
    upper->addWidget(grbPanelParameters);
    upper->addWidget(grbDiallerParameters);
    layout->addLayout(upper);

    grbLCDMessage = new QGroupBox(u("Μήνυμα οθόνης LCD"), this);
    grbLCDMessage->setObjectName(QStringLiteral("grbLCDMessage"));
    {
        auto *row = new QHBoxLayout(grbLCDMessage);
        edtDisplayMessage = new QLineEdit(grbLCDMessage);
        edtDisplayMessage->setObjectName(QStringLiteral("edtDisplayMessage"));
        edtDisplayMessage->setMaxLength(kDisplayMessageSize);
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Fixedsys is tried first, falling back to the system fixed font's family; the size is
        // then raised by four points.
        fixed.setFamilies({QStringLiteral("Fixedsys"), fixed.family()});
        fixed.setPointSize(fixed.pointSize() + 4);
        edtDisplayMessage->setFont(fixed);
        QPalette green = edtDisplayMessage->palette();
        green.setColor(QPalette::Base, QColor(0x5B, 0xAA, 0x04));
        green.setColor(QPalette::Text, Qt::black);
        edtDisplayMessage->setPalette(green);
        // In a fixed font every character has the same width, so this reserves room for a full
        // message plus two characters.
        edtDisplayMessage->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(kDisplayMessageSize + 2, QLatin1Char('W'))));
        // Printable Latin characters and Greek letters; shown (and stored) as the display shows them.
        edtDisplayMessage->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[\\x{0020}-\\x{007E}\\x{0386}-\\x{03CE}]*")), edtDisplayMessage));
        // textEdited fires only for user edits, not for setText, so rewriting the text here
        // doesn't re-enter this handler. The text is replaced only when the display form differs,
        // and the cursor stays where it was, capped at the new text's length.
        connect(edtDisplayMessage, &QLineEdit::textEdited, edtDisplayMessage, [this](const QString &text) {
            const QString shown = DisplayText(text);
            if (shown != text) {
                const int cursor = edtDisplayMessage->cursorPosition();
                edtDisplayMessage->setText(shown.left(kDisplayMessageSize));
                edtDisplayMessage->setCursorPosition(qMin(cursor, int(shown.size())));
            }
        });
        auto *hint = new QLabel(u("Δεκτά Αγγλικά και κεφαλαία Ελληνικά") + QLatin1Char('\n') + u("(μέχρι 16 χαρακτήρες)"),
                                grbLCDMessage);
        row->addStretch();
        row->addWidget(edtDisplayMessage);
        row->addWidget(hint);
        row->addStretch();
    }

    grbMainsCheck = centredFormGroup(this, "grbMainsCheck", u("Έλεγχος τροφοδοσίας"), form);
    chkMainsCheck = makeCheck(grbMainsCheck, "chkMainsCheck", u("Έλεγχος διακοπής 220V"));
    lblMainsFaultDelay = new QLabel(u("Καθυστέρηση μετάδοσης διακοπής 220V (1..99 λεπτά)"), grbMainsCheck);
    spnMainsFaultDelay = makeSpin(grbMainsCheck, "spnMainsFaultDelay", kFaultDelayMin, kFaultDelayMax);
    form->addRow(chkMainsCheck);
    form->addRow(lblMainsFaultDelay, spnMainsFaultDelay);

    chkBellPart1 = makeCheck(this, "chkBellPart1", u("1ο τμήμα"));
    chkBellPart2 = makeCheck(this, "chkBellPart2", u("2ο τμήμα"));
    grbPartitionsBells = CentredGroup(this, "grbPartitionsBells", u("Κουδούνια τμημάτων"), {chkBellPart1, chkBellPart2});

    auto *lower = new QHBoxLayout;
    lower->addWidget(grbMainsCheck);
    lower->addWidget(grbPartitionsBells);
    layout->addWidget(grbLCDMessage);
    layout->addLayout(lower);

    auto *buttons = new QHBoxLayout;
    // addGetSendButtons returns the get and send buttons as a pair, which std::tie unpacks into
    // the two members.
    std::tie(btnGetParameters, btnSendParameters) = addGetSendButtons(buttons, "btnGetParameters", "btnSendParameters");
    btnRestoreSettings = new QPushButton(u("Επαναφορά αρχικών ρυθμίσεων"), this);
    btnRestoreSettings->setObjectName(QStringLiteral("btnRestoreSettings"));
    buttons->addWidget(btnRestoreSettings);
    // The restore button is reported as a panel command alongside get and send.
    registerPanelCommand(btnRestoreSettings);
    layout->addLayout(buttons);
    layout->addStretch();
    // These groups are registered as customer-editing controls; the button row isn't among them.
    for (QWidget *group : std::initializer_list<QWidget *>{grbDiallerParameters, grbLCDMessage, grbPanelParameters,
                                                            grbPartitionsBells, grbMainsCheck})
        registerCustomerEditing(group);

    connect(btnRestoreSettings, &QPushButton::clicked, this, &TfrmParameters::btnRestoreSettingsClick);
    // clicked fires only on user action. Values set by a load are handled through the loaded
    // connection below.
    for (QCheckBox *check : {chkLineCheck, chkMainsCheck})
        connect(check, &QCheckBox::clicked, this, &TfrmParameters::applyEnabling);

    m_binding = new RowBinding(table(QLatin1String(kParametersTable)), this);
    m_binding->bind(cmbDeviceType, C::DeviceType);
    m_binding->bind(cmbArmOpenZonesAction, C::ArmOpenZonesAction);
    m_binding->bind(cmbAlarmType, C::AlarmType);
    m_binding->bind(spnZoneDeactivateNumber, C::ZoneDeactivateNumber);
    m_binding->bind(chkAutoHome, C::AutoHome);
    m_binding->bind(chkAutoDaylight, C::AutoDaylight);
    m_binding->bind(cmbDialMode, C::DialMode);
    m_binding->bind(chkWaitDialTone, C::WaitDialTone);
    m_binding->bind(chkLineCheck, C::LineCheck);
    m_binding->bind(spnLineFaultDelay, C::LineFaultDelay);
    m_binding->bind(cmbLineAlarmType, C::LineAlarmType);
    m_binding->bind(chkMainsCheck, C::MainsCheck);
    m_binding->bind(spnMainsFaultDelay, C::MainsFaultDelay);
    m_binding->bind(chkBellPart1, C::BellPart1);
    m_binding->bind(chkBellPart2, C::BellPart2);
    bindBox(edtDisplayMessage, QLatin1String(kParametersTable), QLatin1String(C::DisplayMessage));
    // After each load the dependent fields follow the loaded check states.
    connect(m_binding, &RowBinding::loaded, this, &TfrmParameters::applyEnabling);
    // A panel that comes on line may or may not have the daylight byte.
    if (ConnectionManager *manager = mainWindow().connectionManager())
        connect(manager, &ConnectionManager::linkStatusChanged, this, &TfrmParameters::applyEnabling);
    // applyEnabling runs again after load so the page starts consistent even if loading emits
    // nothing.
    m_binding->load();
    applyEnabling();
}

TfrmParameters::~TfrmParameters() = default;

void TfrmParameters::applyEnabling()
{
    // The line-check and mains-check boxes each enable their own label and delay spin box.
    const bool line = chkLineCheck->isChecked();
    lblLineFaultDelay->setEnabled(line);
    spnLineFaultDelay->setEnabled(line);
    const bool mains = chkMainsCheck->isChecked();
    lblMainsFaultDelay->setEnabled(mains);
    spnMainsFaultDelay->setEnabled(mains);
    // Off line the box keeps its state: the panel it was set for is the last one known.
    if (PanelLink *l = link(); l && l->LinkConnected)
        chkAutoDaylight->setEnabled(SupportsAutoDaylight(l->panel.model, l->panel.firmwareVersion));
}

void TfrmParameters::enterSheet()
{
    // The link may have changed while another sheet was shown, so enabling is recomputed on entry.
    applyEnabling();
    // Focus goes to the first field only when the group can be edited.
    if (grbPanelParameters->isEnabled())
        cmbDeviceType->setFocus();
}

void TfrmParameters::btnRestoreSettingsClick()
{
    // Without a link nothing is sent.
    if (PanelLink *l = link())
        RestoreFactorySettings(*l);
}

}  // namespace delvo
