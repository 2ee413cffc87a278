#pragma once
// TFModemSettings ("Ρυθμίσεις modem"): the answering-machine bypass waits, the hang-up time-out,
// tone or pulse dialling, the rings before the call-back is answered, the modem templates of table
// Modem and the choice of default or custom initialisation. The modem initialisation runs its
// activate and deactivate handlers too, so the templates and keys are current for every call.

#include <QDialog>

#include <memory>
#include <optional>

#include "core/link/modem.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace delvo {

class DataModule;
class IniFile;
class ModemTemplates;

class TFModemSettings : public QDialog {
    Q_OBJECT
public:
    // data: the open databases and the settings file (null: no templates, keys not kept).
    // options: the values the dialog edits (the modem's own).
    TFModemSettings(DataModule *data, ModemOptions &options, QWidget *parent = nullptr);
    ~TFModemSettings() override;

    QSpinBox *spnFirstCallWaitTime = nullptr;
    QSpinBox *spnSecondCallWaitTime = nullptr;
    QSpinBox *spnHangUpTimeout = nullptr;
    QRadioButton *rdbToneMode = nullptr;
    QRadioButton *rdbPulseMode = nullptr;
    QSpinBox *spnCallBackAnswerDials = nullptr;
    QGroupBox *grbModemTemplates = nullptr;
    QListView *grdModemTemplates = nullptr;
    QPushButton *btnNewTemplate = nullptr;
    QPushButton *btnDeleteTemplate = nullptr;
    QPushButton *btnSaveTemplates = nullptr;
    QRadioButton *rdbDefaultInitialization = nullptr;
    QRadioButton *rdbCustomInitialization = nullptr;
    QLabel *lblDefaultCommands = nullptr;
    QLineEdit *edtDefaultCommands = nullptr;
    QLabel *lblInitString = nullptr;
    QLineEdit *edtInitString = nullptr;
    QLabel *lblSRegisters = nullptr;
    QLineEdit *edtSRegisters = nullptr;
    QPushButton *btnOK = nullptr;

    // FormActivate: a transaction on the modems database, the enabling, the keys from the settings
    // file and the template "CurrentRecord".
    void activate();
    // FormDeactivate: kept (OK, or run for a connection) saves the keys and commits; otherwise
    // the template edits are rolled back.
    void deactivate(bool keep);

    // The template of the current record, for custom initialisation.
    std::optional<ModemTemplate> currentTemplate() const;
    int currentRow() const;
    void setCurrentRow(int row);

    void btnNewTemplateClick();
    // The rest of "Νέο πρότυπο" once a name was entered.
    void addTemplate(const QString &name);
    void btnDeleteTemplateClick();
    void btnSaveTemplatesClick();
    void applyEnabling();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showOptions();
    void showTemplate();
    void templateEdited(const QString &column, const QString &text);

    DataModule *m_data;
    ModemOptions &m_options;
    std::unique_ptr<ModemTemplates> m_templates;
    bool m_loading = false;
};

}  // namespace delvo
