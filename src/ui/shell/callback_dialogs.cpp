/*
 * Builds the three call-back dialogs from shared parts: plain labels for instructions, boldLabel
 * for the values the person must send, and finishWithOk for the closing row. TFSMS and TFIPError
 * are fixed-size notices closed by OK. TFConnection has an endless progress bar and a cancel
 * button instead, and runs the caller's cancel callback each time the dialog is rejected.
 */
#include "ui/shell/callback_dialogs.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/text.h"

namespace delvo {

namespace {

// For values the person has to copy: bold, two points larger than the label's font, and selectable
// with the mouse.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The OK button centred under the labels; the dialog as wide as its widest label needs.
void finishWithOk(QDialog *dialog, QVBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // SetFixedSize pins the dialog to the layout's size hint, so the person cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

TFSMS::TFSMS(const QString &smsText, const QString &phone, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSMS"));
    setWindowTitle(u("Αποστολή SMS"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u("Παρακαλώ στείλτε το παρακάτω SMS:"), this));
    layout->addWidget(boldLabel(smsText, this));
    layout->addWidget(new QLabel(u("στο τηλέφωνο:"), this));
    layout->addWidget(boldLabel(phone, this));
    layout->addWidget(new QLabel(u("και πιέστε το πλήκτρο OK."), this));
    finishWithOk(this, layout);
}

TFIPError::TFIPError(const QString &exampleLine, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FIPError"));
    setWindowTitle(u("Σφάλμα ανάκτησης IP"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u("Δεν στάθηκε δυνατόν να γίνει ανάκτηση της εξωτερικής IP."), this));
    layout->addWidget(new QLabel(u("Παρακαλώ στείλτε την εξωτερική σας IP μέσω SMS, π.χ.:"), this));
    layout->addWidget(boldLabel(exampleLine, this));
    layout->addWidget(new QLabel(u("και πιέστε το πλήκτρο OK."), this));
    finishWithOk(this, layout);
}

TFConnection::TFConnection(std::function<void()> cancel, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FConnection"));
    setWindowTitle(u("Αναμονή για σύνδεση..."));
    // ApplicationModal blocks input to every other window of the program, even when the dialog is
    // shown without exec.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0);  // a running marquee
    bar->setMinimumWidth(300);
    layout->addWidget(bar);
    auto *buttons = new QDialogButtonBox(this);
    btnCancel = buttons->addButton(u("Ακύρωση"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    // Ακύρωση and the window's close both cancel the wait.
    connect(this, &QDialog::rejected, this, [cancel] {
        if (cancel)
            cancel();
    });
    // The cancel button goes through reject, so it takes the same path as Escape or the close box.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

}  // namespace delvo
