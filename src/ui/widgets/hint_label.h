#pragma once
// The line that says why a page shows nothing and what to do first.

class QLabel;
class QString;
class QWidget;

namespace delvo {

// Wrapped, in blue, under its object name.
QLabel *makeHintLabel(const QString &text, const char *name, QWidget *parent);

}  // namespace delvo
