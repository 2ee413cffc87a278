/*
 * Builds a hint label that wraps its text, uses a fixed colour and padding, and carries the given
 * object name.
 */
#include "ui/widgets/hint_label.h"

#include <QLabel>

namespace delvo {

QLabel *makeHintLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: #0000C0; padding: 6px; }"));
    return label;
}

}  // namespace delvo
