/*
 * Lets the person type the transport key and IV into two masked hex boxes and store them through
 * the data module. Each edit recomputes the check value of what is typed, shown beside that of
 * what is stored, so two stations can be compared without either pair being shown. Saving trims,
 * upper-cases and checks both values before storing them; with no data module Save stays disabled.
 */
#include "ui/shell/transport_key_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/areas/tcp_module.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/database/transport_settings.h"
#include "core/programming/station_key.h"
#include "ui/widgets/input_widgets.h"

namespace delvo {

namespace {

// The box's maximum length, the same 32 digits the rule text and the save message state.
constexpr int kMaxDigits = 32;

QLineEdit *hexBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(kMaxDigits);
    // A secret: typed like a password, never filled with the stored value.
    box->setEchoMode(QLineEdit::Password);
    box->setMinimumWidth(300);
    // Typed characters pass through KeyFilter's hex test with upper case set; btnOKClick still
    // trims and upper-cases before checking.
    auto *filter = new KeyFilter(box, &KeyFilter::hexCharacter);
    filter->setUpperCase(true);
    return box;
}

}  // namespace

TFTransportKey::TFTransportKey(DataModule *data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("FTransportKey"));
    setWindowTitle(TransportKeyDialogName());
    auto *layout = new QVBoxLayout(this);

    lblFormatRule = new QLabel(u("Το κλειδί μεταφοράς και το διάνυσμα (IV) κρυπτογραφούν τα κλειδιά των κεντρικών "
                                 "σταθμών στη διαδρομή τους προς και από τις μονάδες NEXOR και πρέπει να είναι ίδια "
                                 "με αυτά των μονάδων.\n"
                                 "Μορφή: από 1 έως 32 δεκαεξαδικά ψηφία (0-9, A-F) το καθένα· με λιγότερα από 32 "
                                 "ψηφία η τιμή συμπληρώνεται με μηδενικά στο τέλος."),
                               this);
    lblFormatRule->setObjectName(QStringLiteral("lblFormatRule"));
    lblFormatRule->setWordWrap(true);
    layout->addWidget(lblFormatRule);

    auto *form = new QFormLayout;
    edtTransportKey = hexBox(this, "edtTransportKey");
    edtTransportIV = hexBox(this, "edtTransportIV");
    form->addRow(u("Κλειδί μεταφοράς (TransportKey)"), edtTransportKey);
    form->addRow(u("Διάνυσμα (TransportIV)"), edtTransportIV);
    lblTypedCheckValue = new QLabel(this);
    lblTypedCheckValue->setObjectName(QStringLiteral("lblTypedCheckValue"));
    form->addRow(u("Όσα πληκτρολογήθηκαν"), lblTypedCheckValue);
    lblStoredCheckValue = new QLabel(this);
    lblStoredCheckValue->setObjectName(QStringLiteral("lblStoredCheckValue"));
    form->addRow(u("Αποθηκευμένα"), lblStoredCheckValue);
    layout->addLayout(form);

    auto *note = new QLabel(u("Οι αποθηκευμένες τιμές δεν εμφανίζονται. Δύο σταθμοί εργασίας με την ίδια τιμή "
                              "ελέγχου έχουν το ίδιο κλειδί και διάνυσμα."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    addSaveCancelRow(this, layout, &btnOK, &btnCancel);

    connect(btnOK, &QPushButton::clicked, this, &TFTransportKey::btnOKClick);
    connect(edtTransportKey, &QLineEdit::textChanged, this, &TFTransportKey::showCheckValues);
    connect(edtTransportIV, &QLineEdit::textChanged, this, &TFTransportKey::showCheckValues);
    btnOK->setEnabled(m_data != nullptr);
    // Called once here so both labels show a value before any typing; afterwards each edit of
    // either box calls it.
    showCheckValues();
}

QString TFTransportKey::checkValueText(const QString &checkValue)
{
    // An empty check value reads as not set; otherwise, for 50FE67, the label reads "τιμή ελέγχου
    // 50FE67".
    return checkValue.isEmpty() ? u("δεν έχουν οριστεί") : u("τιμή ελέγχου %1").arg(checkValue);
}

void TFTransportKey::showCheckValues()
{
    lblTypedCheckValue->setText(
        checkValueText(StationKeyCheckValue({edtTransportKey->text(), edtTransportIV->text()})));
    // The stored pair is read again on each call, so after a save the stored line matches the
    // typed one.
    lblStoredCheckValue->setText(checkValueText(m_data ? StationKeyCheckValue(StoredTransportSettings(*m_data)) : QString()));
}

bool TFTransportKey::btnOKClick()
{
    if (!m_data)
        return false;
    // " ab12 " is checked and stored as "AB12".
    const StationKeySettings typed{edtTransportKey->text().trimmed().toUpper(),
                                   edtTransportIV->text().trimmed().toUpper()};
    const QString problem = StationKeySettingsProblem(typed);
    if (!problem.isEmpty()) {
        // The problem text is compared with the key's setting name; any other problem is put on
        // the IV box.
        QLineEdit *box = problem == QLatin1String(kTransportKeySetting) ? edtTransportKey : edtTransportIV;
        Front::instance().showMessageAbout(box, TransportSettingsMissingCaption(),
                                           u("Το %1 πρέπει να έχει από 1 έως 32 δεκαεξαδικά ψηφία (0-9, A-F).")
                                               .arg(box == edtTransportKey ? u("κλειδί μεταφοράς") : u("διάνυσμα")),
                                           MessageIcon::Error);
        box->setFocus();
        return false;
    }
    QString error;
    // A failed save shows its error and keeps the dialog open with the typed values.
    if (!SaveTransportSettings(*m_data, typed, &error)) {
        Front::instance().showMessage(TransportSettingsMissingCaption(), error, MessageIcon::Error);
        return false;
    }
    showCheckValues();
    accept();
    return true;
}

void ShowTransportKeyDialog(DataModule *data, QWidget *parent)
{
    // A stack dialog, run modally and destroyed on return.
    TFTransportKey dialog(data, parent);
    dialog.exec();
}

}  // namespace delvo
