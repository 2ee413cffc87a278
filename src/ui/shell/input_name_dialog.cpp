/*
 * A small modal dialog that asks for a single name: a line edit with OK as the default button,
 * which accepts, and Cancel, which rejects. The caller checks exec's result and then reads name()
 * or edtInputName directly.
 */
#include "ui/shell/input_name_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace delvo {

TFInputName::TFInputName(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FInputName"));
    setWindowTitle(QString::fromUtf8("Ονομασία"));
    auto *layout = new QVBoxLayout(this);
    edtInputName = new QLineEdit(this);
    edtInputName->setObjectName(QStringLiteral("edtInputName"));
    edtInputName->setMinimumWidth(260);
    layout->addWidget(edtInputName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QString::fromUtf8("ΟΚ"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);  // Enter in the box presses OK
    auto *cancel = new QPushButton(QString::fromUtf8("Άκυρο"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the text exactly as typed, without trimming.
QString TFInputName::name() const
{
    return edtInputName->text();
}

// The box is emptied and focused on every show, so a dialog that is reused starts blank and typing
// goes straight into it.
void TFInputName::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edtInputName->clear();
    edtInputName->setFocus();
}

}  // namespace delvo
