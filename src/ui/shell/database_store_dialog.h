#pragma once
// TFDatabaseStore ("Βάση δεδομένων"): where this workstation keeps its databases, the embedded
// files in the data folder or a PostgreSQL server that several workstations share. The choice is
// written to the settings file's "[Database Server]" section and takes effect at the next start;
// a password typed here goes to libpq's password file only, never to the settings file.
// Reached from the "Βάση Δεδομένων" menu.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace delvo {

class IniFile;
struct StoreCheck;
struct StoreSettings;

class TFDatabaseStore : public QDialog {
    Q_OBJECT
public:
    // settings: the program's settings file (null: nothing can be stored).
    explicit TFDatabaseStore(IniFile *settings, QWidget *parent = nullptr);

    QRadioButton *rbEmbedded = nullptr;
    QRadioButton *rbServer = nullptr;
    QLineEdit *edtHost = nullptr;
    QSpinBox *spnPort = nullptr;
    QLineEdit *edtDatabase = nullptr;
    QLineEdit *edtUser = nullptr;
    QComboBox *cmbSslMode = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnTest = nullptr;
    QLabel *lblTestResult = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The settings as the boxes hold them.
    StoreSettings typedSettings() const;
    // "Έλεγχος σύνδεσης": tries the server with the typed settings and password; the answer is
    // shown under the button.
    StoreCheck btnTestClick();
    // "Αποθήκευση": checks the typed settings, stores a typed password in the password file, writes
    // the settings file and says that the change applies at the next start. False when nothing was
    // stored (the reason has been shown).
    bool btnOKClick();

private:
    void showKind();
    void showSettings(const StoreSettings &settings);

    IniFile *m_settings;
};

// Shows the dialog modally.
void ShowDatabaseStoreDialog(IniFile *settings, QWidget *parent);

}  // namespace delvo
