#include "ui/shell/user_guide.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// The guide lives in a resource of the user-interface library, which a static link would drop
// unless asked for by name.
static void loadHelpResource()
{
    Q_INIT_RESOURCE(help);
}

namespace delvo {

QString TFUserGuide::address()
{
    return QStringLiteral("qrc:/help/user_guide.html");
}

TFUserGuide::TFUserGuide(QWidget *parent) : QDialog(parent)
{
    loadHelpResource();
    setObjectName(QStringLiteral("FUserGuide"));
    setWindowTitle(QString::fromUtf8("Οδηγός χρήσης"));
    auto *layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("brwUserGuide"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setSource(QUrl(address()));
    layout->addWidget(m_browser);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("Κλείσιμο"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 620);
}

}  // namespace delvo
