/*
 * Builds and runs the panel connection settings page: it lays out the connection kind choice, the
 * serial and TCP/IP groups and the packet counters, then links the boxes to the connection manager
 * and its modem. The page shows and edits the modem's LinkSettings. showSettings copies the
 * settings into the widgets, and readBoxes copies the widgets back into the settings. The
 * m_loading flag is raised while code fills widgets, so their change signals do not write
 * half-filled values back. Settings are loaded from the session in the constructor and saved on
 * formClose. Connect, disconnect and port changes are handed to the connection manager.
 */
#include "ui/admin/modem_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/database/data_module.h"
#include "core/link/connection.h"
#include "core/link/exchange.h"
#include "core/link/external_address.h"
#include "core/link/link_settings.h"
#include "ui/admin/customers_page.h"
#include "ui/widgets/input_widgets.h"
#include "ui/shell/main_window.h"
#include "ui/admin/modem_settings_dialog.h"
#include "core/session/session.h"
#include "core/base/text.h"

namespace delvo {

namespace {


// Sets the Qt object name and returns the same widget, so a widget can be created, named and
// stored in one expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

const char *const kKindHints[] = {"Σύνδεση μέσω modem", "Απευθείας σύνδεση (μέσω interface)",
                                  "Σύνδεση μέσω TCP/IP - GPRS"};

}  // namespace

TfrmModem::TfrmModem(TFMain &main)
    : Page(main), m_manager(*main.connectionManager()), m_modem(m_manager.modem())
{
    setObjectName(QStringLiteral("frmModem"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Ρυθμίσεις επικοινωνίας"), this));

    // The three kind buttons' positions, 0, 1 and 2, are the kind numbers that chooseKind,
    // connectionKindChosen and the main window's actConnectionKind actions use.
    auto *kinds = named(new QGroupBox(u("Τρόπος σύνδεσης με πίνακα"), this), "grbConnectionKind");
    auto *kindsLayout = new QHBoxLayout(kinds);
    rdbModemConnection = named(new QRadioButton(u("Σύνδεση με χρήση modem"), kinds), "rdbModemConnection");
    rdbDirectConnection = named(new QRadioButton(u("Άμεση σύνδεση"), kinds), "rdbDirectConnection");
    rdbGPRSConnection = named(new QRadioButton(u("Σύνδεση μέσω TCP/IP - GPRS"), kinds), "rdbGPRSConnection");
    for (QRadioButton *r : {rdbModemConnection, rdbDirectConnection, rdbGPRSConnection})
        kindsLayout->addWidget(r);
    kindsLayout->addStretch();
    layout->addWidget(kinds);

    // The two groups must be built here, before the manager and the signal connections below take
    // pointers to their boxes and buttons.
    auto *groups = new QHBoxLayout;
    buildSerialGroup(this);
    buildTcpGroup(this);
    groups->addWidget(grbSerial, 1);
    groups->addWidget(grbTCP, 1);
    layout->addLayout(groups);

    auto *statistics = named(new QGroupBox(u("Στατιστικά σύνδεσης"), this), "grbStatistics");
    auto *statisticsLayout = new QHBoxLayout(statistics);
    // These boxes are read-only and filled only by showCounters.
    edtPacketTotals = named(new QLineEdit(statistics), "edtPacketTotals");
    edtErrorTotals = named(new QLineEdit(statistics), "edtErrorTotals");
    statisticsLayout->addWidget(new QLabel(u("Σύνολο πακέτων"), statistics));
    statisticsLayout->addWidget(edtPacketTotals);
    statisticsLayout->addWidget(new QLabel(u("Σύνολο λαθών"), statistics));
    statisticsLayout->addWidget(edtErrorTotals);
    for (QLineEdit *box : {edtPacketTotals, edtErrorTotals}) {
        box->setReadOnly(true);
        box->setMaximumWidth(100);
        box->setAlignment(Qt::AlignRight);
    }
    statisticsLayout->addStretch();
    layout->addWidget(statistics);
    layout->addStretch();

    const QList<QPushButton *> bottom = addButtonRow(
        this, layout, {{"btnModemAddons", "Πρόσθετα..."}, {"btnConnect", "Σύνδεση"}, {"btnDisconnect", "Αποσύνδεση"}});
    btnModemAddons = bottom[0];
    btnConnect = bottom[1];
    btnDisconnect = bottom[2];
    btnModemAddons->setVisible(false);
    btnDisconnect->installEventFilter(this);

    // The modem settings dialog: opened by "Πρόσθετα...", and run by every modem initialisation.
    Session *session = main.session();
    m_modemSettings = new TFModemSettings(session ? &session->data() : nullptr, m_modem.options, this);
    // The modem calls back into the page's settings dialog through these function objects, so the
    // modem needs no reference to the page.
    m_modem.dialogActivate = [this] { m_modemSettings->activate(); };
    m_modem.dialogDeactivate = [this] { m_modemSettings->deactivate(true); };
    m_modem.currentTemplate = [this] { return m_modemSettings->currentTemplate(); };
    // The manager reads and writes the panel's phone and address through these boxes, so they must
    // already exist (see buildSerialGroup and buildTcpGroup).
    m_manager.phoneBox = edtModemPanelPhone;
    m_manager.panelAddressBox = edtPanelAddress;
    m_manager.panelIPBox = edtPanelIP[0];
    m_manager.panelPortBox = edtPanelPort;
    m_manager.dynamicPhoneBox = edtDynamicIPPhone;
    m_manager.dynamicPortBox = edtDynamicIPPort;
    // Without a session no external address services are set, and the manager keeps whatever it
    // had.
    if (Session *s = main.session())
        m_manager.externalAddressServices = [s] { return ExternalAddressServices(s->data().settings()); };

    connect(btnConnect, &QPushButton::clicked, this, &TfrmModem::btnConnectClick);
    connect(btnDisconnect, &QPushButton::clicked, this, &TfrmModem::btnDisconnectClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmModem::btnRefreshClick);
    connect(btnModemAddons, &QPushButton::clicked, this, &TfrmModem::btnModemAddonsClick);
    const QList<QRadioButton *> kindButtons {rdbModemConnection, rdbDirectConnection, rdbGPRSConnection};
    // Each kind button passes its own index, and only the button being switched on acts; the one
    // being switched off also emits toggled and is ignored.
    for (int kind = 0; kind < kindButtons.size(); ++kind)
        connect(kindButtons[kind], &QRadioButton::toggled, this, [this, kind](bool on) {
            if (on && !m_loading)
                chooseKind(kind);
        });
    // Checking a radio here fires its toggled signal, which reaches chooseKind through the handler
    // above unless a load is running; kinds outside 0..2 are ignored.
    connect(&main, &TFMain::connectionKindChosen, this, [this, kindButtons](int kind) {
        if (kind >= 0 && kind < kindButtons.size())
            kindButtons[kind]->setChecked(true);
    });
    // This covers every radio on the page, the kind buttons included, so a kind change both stores
    // the boxes and re-applies enabling.
    for (QRadioButton *r : findChildren<QRadioButton *>())
        connect(r, &QRadioButton::toggled, this, [this] {
            if (!m_loading) {
                readBoxes();
                applyEnabling();
            }
        });
    // Any line edit on the page, the read-only counters included, stores the whole form on each
    // keystroke unless a load is running.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                readBoxes();
        });
    for (QCheckBox *check : {chkTRAVOX, chkUpdatePhone, chkUpdateIP})
        connect(check, &QCheckBox::toggled, this, [this] {
            if (!m_loading)
                readBoxes();
        });
    // clicked fires only on a user click, not on setChecked, so showSettings ticking these boxes
    // does not pull data from the customer's card.
    connect(chkUpdatePhone, &QCheckBox::clicked, this, &TfrmModem::updateFromCustomer);
    connect(chkUpdateIP, &QCheckBox::clicked, this, &TfrmModem::updateFromCustomer);
    connect(cmbComPort, &QComboBox::currentTextChanged, this, [this] {
        if (!m_loading)
            readBoxes();
    });
    // activated fires only when the user picks or confirms an entry, not when code changes the
    // list.
    connect(cmbComPort, &QComboBox::activated, this, &TfrmModem::portChosen);
    // The rate goes to the modem straight away; settings.baudrate picks it up at the next
    // readBoxes.
    connect(cmbBaudRate, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The open port takes the new rate at once.
        if (!m_loading && index >= 0)
            m_modem.setBaudIndex(index);
    });
    connect(cmbSpeakerVolume, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            readBoxes();
    });
    connect(&m_manager.link(), &PanelLink::countersChanged, this, &TfrmModem::showCounters);
    // The flag keeps the text change from calling readBoxes, so settings.panelPhone is updated
    // only at the next readBoxes.
    connect(&m_manager, &ConnectionManager::panelPhoneChanged, this, [this](const QString &phone) {
        m_loading = true;
        edtModemPanelPhone->setText(phone);
        m_loading = false;
    });
    // Each busy=true pushes one override cursor and each busy=false pops one, so the calls must
    // come in pairs.
    connect(&m_manager, &ConnectionManager::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    // These sets are the same lists that showSettings and readBoxes pass to chooseRadio and
    // chosenRadio.
    for (const QList<QRadioButton *> &group :
         {QList<QRadioButton *>{rdbModemConnection, rdbDirectConnection, rdbGPRSConnection},
          {rdbSpeakerMuted, rdbSpeakerUntilConnection, rdbSpeakerAlwaysOn}, {rdbConnectStaticIP, rdbConnectDynamicIP},
          {rdbStaticAddress, rdbStaticIP}, {rdbSMSByModem, rdbSMSByPhone, rdbMissedCall}})
        makeRadioGroup(group);
    // Loading runs last, once every widget exists and every signal is connected. Its chooseKind
    // call then brings the main window's kind commands into line.
    LoadLinkSettings();
    showCounters();
}

TfrmModem::~TfrmModem() = default;

// Builds a three-column grid: the label in column 0, the control in column 1 and the refresh
// button in column 2. The row counter moves down one row for each control.
void TfrmModem::buildSerialGroup(QWidget *parent)
{
    grbSerial = named(new QGroupBox(u("Ρυθμίσεις σύνδεσης μέσω σειριακής θύρας"), parent), "grbSerial");
    auto *grid = new QGridLayout(grbSerial);
    int row = 0;
    cmbComPort = named(new QComboBox(grbSerial), "cmbComPort");
    // A device path may be typed in as well (a pseudo-terminal, a port the system does not list).
    cmbComPort->setEditable(true);
    // With NoInsert, a typed path stays only as edit text and is never added to the list;
    // readBoxes relies on this to tell a typed path from a listed port.
    cmbComPort->setInsertPolicy(QComboBox::NoInsert);
    cmbComPort->setMinimumContentsLength(16);
    btnRefresh = named(new QPushButton(u("Ανανέωση θυρών"), grbSerial), "btnRefresh");
    grid->addWidget(new QLabel(u("Θύρα επικοινωνίας"), grbSerial), row, 0);
    grid->addWidget(cmbComPort, row, 1);
    grid->addWidget(btnRefresh, row++, 2);
    cmbBaudRate = named(new QComboBox(grbSerial), "cmbBaudRate");
    cmbBaudRate->addItems(BaudRateTexts());
    grid->addWidget(new QLabel(u("Ρυθμός μετάδοσης"), grbSerial), row, 0);
    grid->addWidget(cmbBaudRate, row++, 1);
    chkTRAVOX = named(new QCheckBox(u("Norva Technology TRAVOX"), grbSerial), "chkTRAVOX");
    grid->addWidget(chkTRAVOX, row++, 1, 1, 2);
    edtModemPanelPhone = named(new QLineEdit(grbSerial), "edtModemPanelPhone");
    grid->addWidget(new QLabel(u("Τηλέφωνο πίνακα"), grbSerial), row, 0);
    grid->addWidget(edtModemPanelPhone, row++, 1);
    chkUpdatePhone = named(new QCheckBox(u("Ενημέρωση από την καρτέλα του πελάτη"), grbSerial), "chkUpdatePhone");
    grid->addWidget(chkUpdatePhone, row++, 1, 1, 2);
    rdbSpeakerMuted = named(new QRadioButton(u("Μεγάφωνο κλειστό"), grbSerial), "rdbSpeakerMuted");
    rdbSpeakerUntilConnection =
        named(new QRadioButton(u("Μεγάφωνο ανοιχτό μέχρι την σύνδεση"), grbSerial), "rdbSpeakerUntilConnection");
    rdbSpeakerAlwaysOn = named(new QRadioButton(u("Μεγάφωνο μόνιμα ανοιχτό"), grbSerial), "rdbSpeakerAlwaysOn");
    for (QRadioButton *r : {rdbSpeakerMuted, rdbSpeakerUntilConnection, rdbSpeakerAlwaysOn})
        grid->addWidget(r, row++, 1, 1, 2);
    cmbSpeakerVolume = named(new QComboBox(grbSerial), "cmbSpeakerVolume");
    cmbSpeakerVolume->addItems(SpeakerVolumeTexts());
    grid->addWidget(new QLabel(u("Ένταση μεγαφώνου"), grbSerial), row, 0);
    grid->addWidget(cmbSpeakerVolume, row++, 1);
    // The stretch row below the last control keeps the controls at the top of the group.
    grid->setRowStretch(row, 1);
    // Phone boxes take digits and commas; Enter presses Connect.
    new KeyFilter(edtModemPanelPhone, &KeyFilter::phoneCharacter, [this] {
        if (btnConnect->isEnabled())
            btnConnect->click();
    });
}

// The static address controls sit in one indented widget and the dynamic address controls in
// another, each under its own radio button. applyEnabling switches each set on or off as a whole.
void TfrmModem::buildTcpGroup(QWidget *parent)
{
    grbTCP = named(new QGroupBox(u("Ρυθμίσεις σύνδεσης μέσω TCP/IP - GPRS"), parent), "grbTCP");
    auto *grid = new QGridLayout(grbTCP);
    int row = 0;
    rdbConnectStaticIP = named(new QRadioButton(u("Σύνδεση σε NEXOR με στατική IP"), grbTCP), "rdbConnectStaticIP");
    rdbConnectDynamicIP =
        named(new QRadioButton(u("Σύνδεση σε NEXOR-G με δυναμική IP"), grbTCP), "rdbConnectDynamicIP");
    grid->addWidget(rdbConnectStaticIP, row++, 0, 1, 3);
    // The two address choices of the fixed address form a group of their own.
    auto *addressChoice = new QWidget(grbTCP);
    auto *addressGrid = new QGridLayout(addressChoice);
    addressGrid->setContentsMargins(16, 0, 0, 0);
    rdbStaticAddress = named(new QRadioButton(u("Διεύθυνση"), addressChoice), "rdbStaticAddress");
    rdbStaticIP = named(new QRadioButton(u("IP NEXOR"), addressChoice), "rdbStaticIP");
    edtPanelAddress = named(new QLineEdit(addressChoice), "edtPanelAddress");
    addressGrid->addWidget(rdbStaticAddress, 0, 0);
    addressGrid->addWidget(edtPanelAddress, 0, 1);
    addressGrid->addWidget(rdbStaticIP, 1, 0);
    auto *octets = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        edtPanelIP[i] = new QLineEdit(addressChoice);
        // Names run backwards: box 0 is edtPanelIP3 and box 3 is edtPanelIP0. This matches
        // updateFromCustomer, which fills box 0 from the customer field IP3.
        edtPanelIP[i]->setObjectName(QStringLiteral("edtPanelIP%1").arg(3 - i));
        edtPanelIP[i]->setMaximumWidth(48);
        octets->addWidget(edtPanelIP[i]);
    }
    new NumberBoxGuard(edtPanelIP[0], 255);
    addressGrid->addLayout(octets, 1, 1);
    edtPanelPort = named(new QLineEdit(addressChoice), "edtPanelPort");
    // 65535 is the largest TCP port number, so for example a typed 70000 becomes 65535.
    new NumberBoxGuard(edtPanelPort, 65535);
    addressGrid->addWidget(new QLabel(u("Θύρα"), addressChoice), 2, 0);
    addressGrid->addWidget(edtPanelPort, 2, 1);
    chkUpdateIP = named(new QCheckBox(u("Ενημέρωση από την καρτέλα του πελάτη"), addressChoice), "chkUpdateIP");
    addressGrid->addWidget(chkUpdateIP, 3, 1);
    grid->addWidget(addressChoice, row++, 0, 1, 3);
    grid->addWidget(rdbConnectDynamicIP, row++, 0, 1, 3);
    auto *changing = new QWidget(grbTCP);
    auto *changingGrid = new QGridLayout(changing);
    changingGrid->setContentsMargins(16, 0, 0, 0);
    edtDynamicIPPhone = named(new QLineEdit(changing), "edtDynamicIPPhone");
    edtDynamicIPPort = named(new QLineEdit(changing), "edtDynamicIPPort");
    new NumberBoxGuard(edtDynamicIPPort, 65535);
    new KeyFilter(edtDynamicIPPhone, &KeyFilter::phoneCharacter, [this] {
        if (btnConnect->isEnabled())
            btnConnect->click();
    });
    changingGrid->addWidget(new QLabel(u("Τηλέφωνο NEXOR-G"), changing), 0, 0);
    changingGrid->addWidget(edtDynamicIPPhone, 0, 1);
    changingGrid->addWidget(new QLabel(u("Θύρα"), changing), 1, 0);
    changingGrid->addWidget(edtDynamicIPPort, 1, 1);
    // The panel-triggering choice comes from the settings file; its buttons are not shown.
    rdbSMSByModem = named(new QRadioButton(u("Αποστολή SMS μέσω GSM Modem"), changing), "rdbSMSByModem");
    rdbSMSByPhone = named(new QRadioButton(u("Αποστολή SMS μέσω κινητού τηλεφώνου"), changing), "rdbSMSByPhone");
    rdbMissedCall = named(new QRadioButton(u("Αναπάντητη κλήση"), changing), "rdbMissedCall");
    for (QRadioButton *r : {rdbSMSByModem, rdbSMSByPhone, rdbMissedCall})
        r->setVisible(false);
    grid->addWidget(changing, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
}

// Clearing and refilling the combo changes its text, so the flag keeps readBoxes from storing the
// transient empty or first entry. The caller chooses the selection afterwards.
void TfrmModem::fillPortList()
{
    m_loading = true;
    cmbComPort->clear();
    QStringList entries = BuildComPortList();
    entries.sort();
    cmbComPort->addItems(entries);
    m_loading = false;
}

void TfrmModem::btnRefreshClick()
{
    fillPortList();
    // After a refresh the first listed port is selected, or none if the list is empty. readBoxes
    // then stores it, because fillPortList's changes were not stored.
    cmbComPort->setCurrentIndex(cmbComPort->count() > 0 ? 0 : -1);
    readBoxes();
}

void TfrmModem::LoadLinkSettings()
{
    // The port list has to be filled before showSettings, which treats a stored comPort beyond the
    // list's length as no selection.
    fillPortList();
    // Without a session, the settings the modem already holds are shown unchanged.
    if (Session *session = mainWindow().session())
        delvo::LoadLinkSettings(session->data().settings(), m_modem.settings);
    showSettings();
    chooseKind(m_modem.settings.connectionKind);
}

void TfrmModem::SaveLinkSettings()
{
    // Takes the boxes' current state first, so edits made during a load (when readBoxes was
    // suppressed) are not lost.
    readBoxes();
    if (Session *session = mainWindow().session())
        delvo::SaveLinkSettings(session->data().settings(), m_modem.settings);
}

void TfrmModem::showSettings()
{
    // The settings are copied into a local value, so the widget setters below read a fixed
    // snapshot.
    const LinkSettings s = m_modem.settings;
    m_loading = true;
    chkUpdatePhone->setChecked(s.autoUpdatePanelPhone);
    chkTRAVOX->setChecked(s.travox);
    // An index outside the list becomes -1, meaning no selection. For example, a stored comPort 5
    // with three ports listed shows an empty choice.
    cmbComPort->setCurrentIndex(s.comPort >= 0 && s.comPort < cmbComPort->count() ? s.comPort : -1);
    // A typed device path overrides the list choice as the combo's edit text.
    if (!s.typedPort.isEmpty())
        cmbComPort->setEditText(s.typedPort);
    cmbBaudRate->setCurrentIndex(s.baudrate >= 0 && s.baudrate < cmbBaudRate->count() ? s.baudrate : -1);
    cmbSpeakerVolume->setCurrentIndex(s.speakerVolume >= 0 && s.speakerVolume < cmbSpeakerVolume->count() ? s.speakerVolume : -1);
    chooseRadio({rdbSpeakerMuted, rdbSpeakerUntilConnection, rdbSpeakerAlwaysOn}, s.speakerMode);
    chooseRadio({rdbModemConnection, rdbDirectConnection, rdbGPRSConnection}, s.connectionKind);
    chooseRadio({rdbConnectStaticIP, rdbConnectDynamicIP}, s.tcpKind);
    chooseRadio({rdbSMSByModem, rdbSMSByPhone, rdbMissedCall}, s.smsTrigger);
    edtModemPanelPhone->setText(s.panelPhone);
    chooseRadio({rdbStaticAddress, rdbStaticIP}, s.addressKind);
    edtPanelAddress->setText(s.panelAddress);
    for (int i = 0; i < 4; ++i)
        edtPanelIP[i]->setText(s.panelIP[i]);
    edtPanelPort->setText(s.panelPort);
    chkUpdateIP->setChecked(s.autoUpdatePanelIP);
    edtDynamicIPPhone->setText(s.dynamicIPPhone);
    edtDynamicIPPort->setText(s.dynamicIPPort);
    m_loading = false;
    // Storing the boxes back normalises the settings to what is shown. For example, the
    // out-of-range comPort 5 above is stored as -1.
    readBoxes();
}

void TfrmModem::readBoxes()
{
    LinkSettings &s = m_modem.settings;
    s.autoUpdatePanelPhone = chkUpdatePhone->isChecked();
    s.travox = chkTRAVOX->isChecked();
    s.comPort = cmbComPort->currentIndex();
    // portText keeps the untrimmed text, while typedPort below is trimmed.
    m_modem.portText = cmbComPort->currentText();
    // A text that is no entry of the list is a device path the person typed.
    s.typedPort = cmbComPort->findText(m_modem.portText) < 0 ? m_modem.portText.trimmed() : QString();
    s.baudrate = cmbBaudRate->currentIndex();
    s.speakerVolume = cmbSpeakerVolume->currentIndex();
    s.speakerMode = chosenRadio({rdbSpeakerMuted, rdbSpeakerUntilConnection, rdbSpeakerAlwaysOn});
    s.connectionKind = chosenRadio({rdbModemConnection, rdbDirectConnection, rdbGPRSConnection});
    s.tcpKind = chosenRadio({rdbConnectStaticIP, rdbConnectDynamicIP});
    s.smsTrigger = chosenRadio({rdbSMSByModem, rdbSMSByPhone, rdbMissedCall});
    s.panelPhone = edtModemPanelPhone->text();
    s.addressKind = chosenRadio({rdbStaticAddress, rdbStaticIP});
    s.panelAddress = edtPanelAddress->text();
    for (int i = 0; i < 4; ++i)
        s.panelIP[i] = edtPanelIP[i]->text();
    s.panelPort = edtPanelPort->text();
    s.autoUpdatePanelIP = chkUpdateIP->isChecked();
    s.dynamicIPPhone = edtDynamicIPPhone->text();
    s.dynamicIPPort = edtDynamicIPPort->text();
}

// The kind argument only selects the main window action; the stored kind and the enabling both
// come from the radio buttons.
void TfrmModem::chooseKind(int kind)
{
    readBoxes();
    applyEnabling();
    // The main window's connection check buttons follow, with the Connect command's hint.
    if (kind >= 0 && kind < 3)
        if (QAction *action = mainWindow().command(QStringLiteral("actConnectionKind%1").arg(kind)))
            if (!action->isChecked() || action->toolTip() != mainWindow().command(QStringLiteral("actConnect"))->toolTip())
                action->trigger();
}

// Works out the page state from the radios and enables only the controls that apply to it. The
// serial controls are for the modem and direct kinds, and the static or dynamic TCP controls for
// GPRS with that address kind.
void TfrmModem::applyEnabling()
{
    const int kind = chosenRadio({rdbModemConnection, rdbDirectConnection, rdbGPRSConnection});
    const bool modem = kind == ModemConnection;
    const bool direct = kind == DirectConnection;
    const bool tcp = kind == TcpConnection;
    const bool fixed = tcp && rdbConnectStaticIP->isChecked();
    const bool changing = tcp && rdbConnectDynamicIP->isChecked();
    const bool gsmTrigger = changing && rdbSMSByModem->isChecked();

    // Since m_loading is normally false here, this change also fires currentIndexChanged and sets
    // the modem's open port to the interface rate.
    if (direct && cmbBaudRate->currentIndex() != kInterfaceBaudIndex)
        cmbBaudRate->setCurrentIndex(kInterfaceBaudIndex);  // the interface cable runs at 9600
    // The port choice also stays available in the dynamic TCP case when SMS by GSM modem is the
    // trigger.
    cmbComPort->setEnabled(modem || direct || gsmTrigger);
    btnRefresh->setEnabled(modem || direct || gsmTrigger);
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBaudRate, chkTRAVOX, edtModemPanelPhone, chkUpdatePhone,
                                                       rdbSpeakerMuted, rdbSpeakerUntilConnection, rdbSpeakerAlwaysOn})
        w->setEnabled(modem);
    // The volume is meaningless with the speaker muted, so it is disabled then.
    cmbSpeakerVolume->setEnabled(modem && !rdbSpeakerMuted->isChecked());

    rdbConnectStaticIP->setEnabled(tcp);
    rdbConnectDynamicIP->setEnabled(tcp);
    for (QWidget *w : std::initializer_list<QWidget *>{rdbStaticAddress, rdbStaticIP, edtPanelPort, chkUpdateIP})
        w->setEnabled(fixed);
    edtPanelAddress->setEnabled(fixed && rdbStaticAddress->isChecked());
    for (QLineEdit *octet : edtPanelIP)
        octet->setEnabled(fixed && rdbStaticIP->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{edtDynamicIPPhone, edtDynamicIPPort, rdbSMSByModem,
                                                       rdbSMSByPhone, rdbMissedCall})
        w->setEnabled(changing);
}

// Copies data from the current customer's card. The phone goes through the manager when its box is
// ticked. Host name, IP octets and port are copied when the IP box is ticked and a session with at
// least one customer exists.
void TfrmModem::updateFromCustomer()
{
    if (chkUpdatePhone->isChecked())
        m_manager.updatePanelPhone();
    Session *session = mainWindow().session();
    if (!chkUpdateIP->isChecked() || !session || session->customerCount() == 0)
        return;
    const CustomerRecords &customers = session->customers();
    edtPanelAddress->setText(customers.field(QStringLiteral("DYNDNS")).toString());
    for (int i = 0; i < 4; ++i)
        edtPanelIP[i]->setText(customers.field(QStringLiteral("IP%1").arg(3 - i)).toString());
    edtPanelPort->setText(customers.field(QStringLiteral("PORT")).toString());
    // By host name, unless the card has none.
    (edtPanelAddress->text().isEmpty() ? rdbStaticIP : rdbStaticAddress)->setChecked(true);
    readBoxes();
    applyEnabling();
}

// Reports whether the chosen kind lacks text it needs; a box holding only spaces counts as empty.
// The direct kind, and GPRS with neither address choice ticked, never report missing data.
// Example: GPRS, static IP, octets "192", "168", "" and "1" gives true.
bool TfrmModem::connectDataMissing() const
{
    auto empty = [](const QLineEdit *box) { return box->text().trimmed().isEmpty(); };
    if (rdbModemConnection->isChecked())
        return empty(edtModemPanelPhone);
    if (!rdbGPRSConnection->isChecked())
        return false;
    if (rdbConnectDynamicIP->isChecked())
        return empty(edtDynamicIPPhone) || empty(edtDynamicIPPort);
    if (rdbStaticIP->isChecked())
        return std::any_of(std::begin(edtPanelIP), std::end(edtPanelIP), empty) || empty(edtPanelPort);
    return rdbStaticAddress->isChecked() && empty(edtPanelAddress);
}

// The boxes are stored before the manager connects, so it uses what is on screen.
void TfrmModem::btnConnectClick()
{
    readBoxes();
    // The fixed address from the customer's card, when its box is ticked.
    if (rdbGPRSConnection->isChecked() && chkUpdateIP->isChecked())
        updateFromCustomer();
    m_manager.btnConnectClick();
}

void TfrmModem::btnDisconnectClick()
{
    m_manager.btnDisconnectClick();
}

// Runs when the user picks a port. If the modem's open port is a different device, any connection
// or operation on it is ended first, and then the port is closed.
void TfrmModem::portChosen()
{
    readBoxes();
    // Another port: the one in use is let go (a connection on it ends first).
    auto location = [](const QString &name) {
        // Normalises names before comparing. For example, "ttyUSB0" becomes "/dev/ttyUSB0" and so
        // equals an open port named "/dev/ttyUSB0", and in that case nothing is closed.
        return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    };
    // A closed modem has nothing to let go, and the same device needs no change.
    if (!m_modem.isOpen()
        || location(m_modem.transport().port().portName()) == location(PortNameOfEntry(m_modem.portText)))
        return;
    if (m_manager.link().LinkConnected || m_manager.link().OperationInProgress)
        m_manager.DisconnectPanel();
    m_modem.CloseComPort();
}

void TfrmModem::btnModemAddonsClick()
{
    m_modemSettings->exec();
}

// Runs on each countersChanged from the link and once at construction.
void TfrmModem::showCounters()
{
    edtPacketTotals->setText(QString::number(m_manager.link().PacketTotal));
    edtErrorTotals->setText(QString::number(m_manager.link().ErrorTotal));
}

// Handles only Disconnect's enter and leave events, and only while an override cursor is active.
// All events then go on to Page.
bool TfrmModem::eventFilter(QObject *watched, QEvent *event)
{
    // Over Disconnect the pointer is a plain arrow even while a connection attempt shows the
    // hourglass, so the person sees that the button can be pressed.
    if (watched == btnDisconnect && QApplication::overrideCursor()) {
        if (event->type() == QEvent::Enter)
            QApplication::changeOverrideCursor(Qt::ArrowCursor);
        else if (event->type() == QEvent::Leave && !btnConnect->isEnabled() && !m_manager.link().LinkConnected)
            QApplication::changeOverrideCursor(Qt::WaitCursor);
    }
    return Page::eventFilter(watched, event);
}

// The customer may have changed since the page was last shown, so each entry re-reads the card and
// re-applies enabling.
void TfrmModem::enterSheet()
{
    updateFromCustomer();
    applyEnabling();
}

void TfrmModem::formClose()
{
    // Saving stores the boxes first, through readBoxes in SaveLinkSettings.
    SaveLinkSettings();
}

void TfrmModem::applyPanelCommands(const QString &senderName, bool enable, bool connectEnable)
{
    // After the base handling, the page's own Connect button follows the connectEnable flag.
    Page::applyPanelCommands(senderName, enable, connectEnable);
    btnConnect->setEnabled(connectEnable);
}

}  // namespace delvo
