/*
 * Provides building helpers for pages (title labels, button rows, a white background) and the Page
 * base's lists of registered controls. Controls are held as QPointer, and each list is read
 * through alive(), so controls already deleted drop out. RightGranted reads one right from an
 * Access row.
 */
#include "ui/widgets/page.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace delvo {

QLabel *makeTitleLabel(const QString &text, QWidget *parent, int growPoints)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    // Example: a 9-point font with the default growPoints of 4 becomes 13-point bold.
    font.setPointSize(font.pointSize() + growPoints);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QList<QPushButton *> addButtonRow(QWidget *parent, QBoxLayout *layout,
                                  const QList<QPair<const char *, const char *>> &buttons)
{
    auto *row = new QHBoxLayout;
    QList<QPushButton *> made;
    // Names are read as Latin-1 and captions as UTF-8. The buttons are returned in the order
    // given, and the trailing stretch keeps the row left aligned.
    for (const auto &[name, caption] : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(caption), parent);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
        made.append(button);
    }
    row->addStretch();
    layout->addLayout(row);
    return made;
}

void paintWhite(QWidget *window)
{
    // Without autoFillBackground, the palette's Window colour is not painted.
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
}

PlaceholderPage::PlaceholderPage(TFMain &main, const QString &title, QWidget *parent) : Page(main, parent)
{
    auto *layout = new QVBoxLayout(this);
    QLabel *label = makeTitleLabel(title, this);
    label->setObjectName(QStringLiteral("lblPageTitle"));
    layout->addWidget(label);
    layout->addStretch();
}

namespace {

// The controls of a list that still exist.
QList<QWidget *> alive(const QList<QPointer<QWidget>> &list)
{
    QList<QWidget *> controls;
    for (const QPointer<QWidget> &control : list)
        if (control)
            controls.append(control);
    return controls;
}

}  // namespace

QList<QWidget *> Page::panelCommands() const
{
    return alive(m_panelCommands);
}

QList<QWidget *> Page::customerEditingControls() const
{
    return alive(m_editingControls);
}

void Page::applyPanelCommands(const QString &senderName, bool enable, bool connectEnable)
{
    // The default gives every registered command the same state, whatever the sender.
    Q_UNUSED(senderName);
    Q_UNUSED(connectEnable);
    for (QWidget *control : panelCommands())
        control->setEnabled(enable);
}

bool RightGranted(const Row &access, const QString &right)
{
    const QVariant value = access.value(right);
    // A missing field gives an invalid QVariant and a null value is also null, so both count as
    // not granted. Otherwise, for example, 1 is true and 0 false.
    return !value.isNull() && value.toBool();
}

}  // namespace delvo
