/*
 * Builds the About box: a title label, the program and build versions, and a single OK button that
 * accepts the dialog.
 */
#include "ui/shell/about_dialog.h"

#include "core/base/version.h"
#include "ui/widgets/page.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace delvo {

TFAbout::TFAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QString::fromUtf8("Περί..."));
    auto *layout = new QVBoxLayout(this);
    QLabel *title = makeTitleLabel(QStringLiteral("Delvo Lite"), this, 8);
    layout->addWidget(title);
    auto *version = new QLabel(QString::fromUtf8("Έκδοση %1 (build %2)").arg(ProgramVersion(), BuildVersion()), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The text is set explicitly, so the button reads "OK" whatever text the standard button would
    // otherwise get.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace delvo
