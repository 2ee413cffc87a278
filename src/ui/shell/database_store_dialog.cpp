/*
 * Lets the person choose between embedded files and a PostgreSQL server, loads the current choice
 * into the boxes and writes it back on save. The constructor reads StoreSettings from the settings
 * file, or uses defaults when there is no file, and shows them through showSettings; showKind then
 * enables the server boxes. typedSettings turns the boxes back into a StoreSettings. btnTestClick
 * tries the typed server without storing anything. btnOKClick checks the typed settings by a round
 * trip through a scratch IniFile, stores any typed password, and then writes and saves the real
 * file.
 */
#include "ui/shell/database_store_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/base/front.h"
#include "core/base/ini_file.h"
#include "core/base/text.h"
#include "core/database/store_check.h"
#include "core/database/store_settings.h"
#include "ui/widgets/input_widgets.h"

namespace delvo {

namespace {

QString dialogCaption()
{
    return u("Βάση δεδομένων");
}

// libpq's sslmode values with what each means for the person choosing.
struct SslChoice {
    const char *mode;
    const char *meaning;
};
// The combo lists these in this order; each item's data is the mode string, which showSettings
// finds again with findData.
const SslChoice kSslChoices[] = {
    {"disable", "χωρίς κρυπτογράφηση"},
    {"allow", "κρυπτογράφηση μόνο αν τη ζητήσει ο διακομιστής"},
    {"prefer", "κρυπτογράφηση όταν τη δέχεται ο διακομιστής"},
    {"require", "πάντα κρυπτογράφηση"},
    {"verify-ca", "κρυπτογράφηση, με έλεγχο του πιστοποιητικού"},
    {"verify-full", "κρυπτογράφηση, με έλεγχο του πιστοποιητικού και του ονόματος"},
};

QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(260);
    return box;
}

}  // namespace

TFDatabaseStore::TFDatabaseStore(IniFile *settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("FDatabaseStore"));
    setWindowTitle(dialogCaption());
    auto *layout = new QVBoxLayout(this);

    rbEmbedded = new QRadioButton(u("Αρχεία σε αυτόν τον υπολογιστή (ένας σταθμός εργασίας)"), this);
    rbEmbedded->setObjectName(QStringLiteral("rbEmbedded"));
    rbServer = new QRadioButton(u("Διακομιστής PostgreSQL (κοινή βάση για πολλούς σταθμούς εργασίας)"), this);
    rbServer->setObjectName(QStringLiteral("rbServer"));
    layout->addWidget(rbEmbedded);
    layout->addWidget(rbServer);

    auto *server = new QGroupBox(u("Σύνδεση με τον διακομιστή"), this);
    server->setObjectName(QStringLiteral("grpServer"));
    auto *form = new QFormLayout(server);
    edtHost = textBox(server, "edtHost");
    edtHost->setPlaceholderText(u("όνομα ή διεύθυνση IP"));
    spnPort = new QSpinBox(server);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    spnPort->setRange(1, 65535);
    edtDatabase = textBox(server, "edtDatabase");
    edtUser = textBox(server, "edtUser");
    cmbSslMode = new QComboBox(server);
    cmbSslMode->setObjectName(QStringLiteral("cmbSslMode"));
    // Each item shows "mode: meaning", but only the mode is kept as item data, so typedSettings
    // yields e.g. "require" rather than the shown text.
    for (const SslChoice &choice : kSslChoices)
        cmbSslMode->addItem(QStringLiteral("%1: %2").arg(QLatin1String(choice.mode), u(choice.meaning)),
                            QString::fromLatin1(choice.mode));
    edtPassword = textBox(server, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setPlaceholderText(u("κενό: όπως είναι στο αρχείο κωδικών"));
    form->addRow(u("Διακομιστής"), edtHost);
    form->addRow(u("Θύρα"), spnPort);
    form->addRow(u("Βάση"), edtDatabase);
    form->addRow(u("Χρήστης"), edtUser);
    form->addRow(u("Κρυπτογράφηση (sslmode)"), cmbSslMode);
    form->addRow(u("Κωδικός"), edtPassword);
    layout->addWidget(server);

    auto *passwordNote = new QLabel(u("Ο κωδικός δεν γράφεται στο αρχείο ρυθμίσεων: φυλάγεται στο αρχείο κωδικών της "
                                      "PostgreSQL (%1), που το διαβάζει μόνο ο χρήστης σας.")
                                        .arg(QDir::toNativeSeparators(PasswordFilePath())),
                                    this);
    passwordNote->setWordWrap(true);
    layout->addWidget(passwordNote);

    auto *testRow = new QHBoxLayout;
    btnTest = new QPushButton(u("Έλεγχος σύνδεσης"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    testRow->addWidget(btnTest);
    testRow->addStretch();
    layout->addLayout(testRow);
    lblTestResult = new QLabel(this);
    lblTestResult->setObjectName(QStringLiteral("lblTestResult"));
    lblTestResult->setWordWrap(true);
    lblTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblTestResult);

    auto *note = new QLabel(u("Η αλλαγή ισχύει από την επόμενη εκκίνηση του προγράμματος. Κάθε σταθμός εργασίας "
                              "χρειάζεται το κλειδί της εγκατάστασης με το οποίο είναι κρυπτογραφημένοι οι κωδικοί της "
                              "βάσης: «delvolite-cli key export» στον σταθμό που το έχει, «delvolite-cli key import» "
                              "στον νέο. Τα δεδομένα μεταφέρονται στον διακομιστή με «delvolite-cli db copy»."),
                            this);
    note->setObjectName(QStringLiteral("lblNextStart"));
    note->setWordWrap(true);
    layout->addWidget(note);

    addSaveCancelRow(this, layout, &btnOK, &btnCancel);

    // Only rbEmbedded's toggled is connected; the two radios share a parent and are
    // auto-exclusive, so it fires on every switch between them.
    connect(rbEmbedded, &QRadioButton::toggled, this, &TFDatabaseStore::showKind);
    connect(btnTest, &QPushButton::clicked, this, &TFDatabaseStore::btnTestClick);
    connect(btnOK, &QPushButton::clicked, this, &TFDatabaseStore::btnOKClick);
    // With no settings file the dialog can still show and test a server, but not save.
    btnOK->setEnabled(m_settings != nullptr);

    QString error;
    // A file that fails to parse shows the default settings, with the parse error in the result
    // label.
    const std::optional<StoreSettings> stored = m_settings ? StoreSettings::fromIni(*m_settings, &error) : StoreSettings();
    showSettings(stored.value_or(StoreSettings()));
    if (!stored)
        lblTestResult->setText(error);
}

void TFDatabaseStore::showSettings(const StoreSettings &settings)
{
    (settings.isServer() ? rbServer : rbEmbedded)->setChecked(true);
    edtHost->setText(settings.host);
    spnPort->setValue(settings.port);
    edtDatabase->setText(settings.database);
    edtUser->setText(settings.user);
    // An sslMode that is not in the list makes findData return -1, so the first entry, "disable",
    // is selected.
    cmbSslMode->setCurrentIndex(std::max(0, cmbSslMode->findData(settings.sslMode)));
    showKind();
}

void TFDatabaseStore::showKind()
{
    const bool server = rbServer->isChecked();
    // The password box and the test button follow the server choice too, so the embedded choice
    // can be neither tested nor given a password.
    for (QWidget *w : std::initializer_list<QWidget *>{edtHost, spnPort, edtDatabase, edtUser, cmbSslMode, edtPassword, btnTest})
        w->setEnabled(server);
}

StoreSettings TFDatabaseStore::typedSettings() const
{
    StoreSettings settings;
    // The embedded choice returns a default-constructed StoreSettings, ignoring whatever the
    // server boxes hold.
    if (!rbServer->isChecked())
        return settings;
    settings.kind = StoreSettings::Kind::Server;
    // Host, database and user are trimmed; the password is never part of these settings.
    settings.host = edtHost->text().trimmed();
    settings.port = spnPort->value();
    settings.database = edtDatabase->text().trimmed();
    settings.user = edtUser->text().trimmed();
    settings.sslMode = cmbSslMode->currentData().toString();
    return settings;
}

StoreCheck TFDatabaseStore::btnTestClick()
{
    lblTestResult->setText(u("Σύνδεση με τον διακομιστή..."));
    // repaint draws the label at once, because CheckStoreConnection answers before control returns
    // to the event loop.
    lblTestResult->repaint();
    const StoreCheck check = CheckStoreConnection(typedSettings(), edtPassword->text());
    lblTestResult->setText(check.message);
    return check;
}

bool TFDatabaseStore::btnOKClick()
{
    if (!m_settings)
        return false;
    const StoreSettings typed = typedSettings();
    // What the next start will read: the section as written, read back.
    IniFile scratch;
    // Nothing real is written until the section has been read back without error, so a bad
    // combination never reaches the settings or password file.
    typed.toIni(scratch);
    QString error;
    if (!StoreSettings::fromIni(scratch, &error)) {
        Front::instance().showMessage(dialogCaption(), error, MessageIcon::Error);
        return false;
    }
    // An empty password box leaves the password file as it is, and a password is stored only for
    // the server choice.
    if (typed.isServer() && !edtPassword->text().isEmpty() && !SavePassword(typed, edtPassword->text(), &error)) {
        Front::instance().showMessage(dialogCaption(), error, MessageIcon::Error);
        return false;
    }
    // The password is stored before the settings file is written, so a failed save below leaves a
    // stored password with the old settings.
    typed.toIni(*m_settings);
    if (!m_settings->save()) {
        Front::instance().showMessage(dialogCaption(), m_settings->saveError(), MessageIcon::Error);
        return false;
    }
    Front::instance().showMessage(dialogCaption(),
                                  u("Η βάση δεδομένων ορίστηκε: %1. Η αλλαγή ισχύει από την επόμενη εκκίνηση του "
                                    "προγράμματος.")
                                      .arg(typed.describe()),
                                  MessageIcon::Information);
    // The dialog closes only after every step has succeeded; any failure keeps it open with the
    // typed values.
    accept();
    return true;
}

void ShowDatabaseStoreDialog(IniFile *settings, QWidget *parent)
{
    // The dialog lives on the stack and is destroyed when exec returns.
    TFDatabaseStore dialog(settings, parent);
    dialog.exec();
}

}  // namespace delvo
