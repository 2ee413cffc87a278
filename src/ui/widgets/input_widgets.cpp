/*
 * Implements input helpers for pages and dialogs. KeyFilter sits between a QLineEdit and its key
 * events: it passes editing and navigation keys, keeps only characters that the allowed predicate
 * accepts, and names refused characters in the status bar through Front. The radio helpers treat a
 * list of buttons as one choice addressed by index. RangeSpinBox accepts any digits up to the
 * maximum's width while typing, then restores the value it held on entry if it is left out of
 * range. focusInEvent must run before focusOutEvent can restore that value.
 */
#include "ui/widgets/input_widgets.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "core/base/front.h"

namespace delvo {

// The filter is a child of the box, so it is deleted with it. onEnter may be empty, and Enter is
// still swallowed then.
KeyFilter::KeyFilter(QLineEdit *box, std::function<bool(QChar)> allowed, std::function<void()> onEnter)
    : QObject(box), m_box(box), m_allowed(std::move(allowed)), m_onEnter(std::move(onEnter))
{
    box->installEventFilter(this);
}

bool KeyFilter::phoneCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',');
}

bool KeyFilter::hexCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

QString KeyFilter::phoneAllowedText()
{
    return QStringLiteral("Επιτρέπονται τα ψηφία 0-9 και ένα κόμμα (όχι πρώτο).");
}

QString KeyFilter::hexAllowedText()
{
    return QStringLiteral("Επιτρέπονται τα ψηφία 0-9 και τα γράμματα A-F.");
}

void KeyFilter::setAllowedText(const QString &text)
{
    m_allowedText = text;
    // A hint the box already has is kept. The text is still stored, so refusals are reported
    // either way.
    if (m_box->toolTip().isEmpty())
        m_box->setToolTip(text);
}

void KeyFilter::sayRefused(const QString &characters) const
{
    // Until setAllowedText is called, refused characters are dropped silently.
    if (m_allowedText.isEmpty() || characters.isEmpty())
        return;
    Front::instance().showStatusText(QStringLiteral("Δεν έγινε δεκτό: «%1». %2").arg(characters, m_allowedText));
}

QString KeyFilter::allowedPart(const QString &text) const
{
    QString kept;
    // Example: hex filter in upper case, pasted "1a-2G" gives "1A2"; '-' and 'G' fail the
    // predicate.
    for (QChar c : text)
        if (c.isPrint() && m_allowed(c))
            kept.append(m_upperCase ? c.toUpper() : c);
    return kept;
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // selectAll is queued with a zero timer. Otherwise the mouse press that gave the focus would
    // place the cursor afterwards and undo the selection.
    if (event->type() == QEvent::FocusIn && m_selectAllOnEntry) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, m_box, &QLineEdit::selectAll);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Returning true means the line edit never sees Enter, whether or not there is an action.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_onEnter)
            m_onEnter();
        return true;
    }
    // The paste is consumed in every case. Allowed characters go in through insert, which replaces
    // any selection. Each refused printable character is listed once, in the order it first
    // appears.
    if (key->matches(QKeySequence::Paste)) {
        const QString pasted = QApplication::clipboard()->text();
        const QString kept = allowedPart(pasted);
        if (!kept.isEmpty() && !m_box->isReadOnly())
            m_box->insert(kept);
        QString dropped;
        for (QChar c : pasted)
            if (c.isPrint() && !m_allowed(c) && !dropped.contains(c))
                dropped.append(c);
        sayRefused(dropped);
        return true;
    }
    // These shortcuts carry control-character text, so they must pass before the character test
    // below, which would drop them.
    for (QKeySequence::StandardKey editing : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                              QKeySequence::Undo, QKeySequence::Redo})
        if (key->matches(editing))
            return false;
    // Keys with no text include the arrows and Tab.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->text().isEmpty())
        return false;
    // A character key: other control characters (Ctrl combinations) are dropped as well.
    const QChar c = key->text().at(0);
    // Non-printable text, such as Ctrl combinations, is dropped without a message. Only printable
    // refusals are named.
    if (!(c.isPrint() && m_allowed(c))) {
        if (c.isPrint())
            sayRefused(QString(c));
        return true;
    }
    // In a full box with no selection, the key is reported but returned as false. The line edit
    // then ignores the character itself.
    if (m_box->text().size() >= m_box->maxLength() && !m_box->hasSelectedText()) {
        sayRefused(QString(c));  // the box is full: the line edit drops it
        return false;
    }
    // The upper-case form is inserted in place of the key rather than rewriting the text, so the
    // edit stays on the line edit's undo stack.
    if (m_upperCase && c != c.toUpper()) {
        m_box->insert(QString(c.toUpper()));
        return true;
    }
    return false;
}

void makeRadioGroup(const QList<QRadioButton *> &group)
{
    // The group is parented to the first button's parent and is exclusive by default. The list
    // must not be empty.
    auto *buttons = new QButtonGroup(group.first()->parent());
    for (QRadioButton *button : group)
        buttons->addButton(button);
}

int chosenRadio(const QList<QRadioButton *> &group)
{
    for (int i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return i;
    return -1;
}

void chooseRadio(const QList<QRadioButton *> &group, int index)
{
    // With a valid index, the exclusive group unchecks the others.
    if (index >= 0 && index < group.size()) {
        group[index]->setChecked(true);
        return;
    }
    // An exclusive group refuses to clear its chosen button; for a moment it is not exclusive.
    QButtonGroup *buttons = group.first()->group();
    const bool exclusive = buttons && buttons->exclusive();
    if (buttons)
        buttons->setExclusive(false);
    for (QRadioButton *button : group) {
        const bool autoExclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(autoExclusive);
    }
    if (buttons)
        buttons->setExclusive(exclusive);
}

RangeSpinBox::RangeSpinBox(int minimum, int maximum, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setToolTip(rangeHint(minimum, maximum));
}

QString RangeSpinBox::rangeHint(int minimum, int maximum)
{
    return QStringLiteral("Από %1 έως %2").arg(minimum).arg(maximum);
}

QString RangeSpinBox::refusedText(const QString &typed, int minimum, int maximum, int kept)
{
    // An empty entry is shown by a placeholder word instead of empty quotes.
    return QStringLiteral("Η τιμή «%1» δεν έγινε δεκτή (από %2 έως %3)· έμεινε %4.")
        .arg(typed.isEmpty() ? QStringLiteral("(κενό)") : typed)
        .arg(minimum)
        .arg(maximum)
        .arg(kept);
}

QString RangeSpinBox::rangeCaption()
{
    return QStringLiteral("Λάθος τιμή");
}

QString RangeSpinBox::rangeText(int minimum, int maximum)
{
    return QStringLiteral("Η τιμή πρέπει να είναι από %1 έως %2.").arg(minimum).arg(maximum);
}

QValidator::State RangeSpinBox::validate(QString &input, int &pos) const
{
    // A number out of range can be typed (and is refused when the box is left), so that the
    // person learns the range instead of a key that does nothing.
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    // Example: range 20..50 allows two digits. "60" is mapped from Invalid to Intermediate, so it
    // stays typed; "600" is too long and "-" is not a digit, so both are Invalid. An empty text is
    // Intermediate.
    if (digits.match(input).hasMatch() && input.size() <= QString::number(maximum()).size()) {
        const QValidator::State state = QSpinBox::validate(input, pos);
        return state == QValidator::Invalid ? QValidator::Intermediate : state;
    }
    return QValidator::Invalid;
}

void RangeSpinBox::keyPressEvent(QKeyEvent *event)
{
    // A key that typed nothing (a third digit where two are the most) is named, not lost silently.
    const QString before = lineEdit()->text();
    QSpinBox::keyPressEvent(event);
    const QString typed = event->text();
    // Comparing text before and after finds keys the validator refused. Example: range 0..99
    // holding "45", typing "7" leaves "45". chopped(1) removes rangeText's final full stop because
    // the format adds its own.
    if (!typed.isEmpty() && typed.at(0).isPrint() && lineEdit()->text() == before)
        Front::instance().showStatusText(QStringLiteral("Δεν έγινε δεκτό: «%1». %2.")
                                             .arg(typed, rangeText(minimum(), maximum()).chopped(1)));
}

void RangeSpinBox::focusInEvent(QFocusEvent *event)
{
    // This is the value restored when the box is left holding something unacceptable.
    m_remembered = value();
    QSpinBox::focusInEvent(event);
}

void RangeSpinBox::focusOutEvent(QFocusEvent *event)
{
    // A message box or another window taking the focus is not leaving the box.
    const bool leaving = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    // hasAcceptableInput is false for an empty or out-of-range text. The typed text is captured
    // before setValue replaces it, so the status line can name it.
    if (leaving && !hasAcceptableInput()) {
        const QString typed = text();
        setValue(m_remembered);
        Front::instance().showStatusText(refusedText(typed, minimum(), maximum(), m_remembered));
        Front::instance().showMessage(rangeCaption(), rangeText(minimum(), maximum()), MessageIcon::Error);
    }
    QSpinBox::focusOutEvent(event);
}

// The stretch pushes both buttons right, and setDefault lets Enter press Save. Only Cancel is
// connected here; the caller wires Save through *save.
void addSaveCancelRow(QDialog *dialog, QBoxLayout *layout, QPushButton **save, QPushButton **cancel)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    *save = new QPushButton(QString::fromUtf8("Αποθήκευση"), dialog);
    (*save)->setObjectName(QStringLiteral("btnOK"));
    (*save)->setDefault(true);
    *cancel = new QPushButton(QString::fromUtf8("Άκυρο"), dialog);
    (*cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(*save);
    buttons->addWidget(*cancel);
    layout->addLayout(buttons);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace delvo
