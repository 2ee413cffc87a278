#pragma once
// Small helpers of the input boxes of pages and dialogs.
//
// Key filters of edit boxes that take only some characters: a character key outside the allowed
// set is dropped, Backspace always passes, Enter either runs an action or is dropped. Keys that
// type nothing (arrows, Tab, Delete) and the usual editing keys (select all, copy, cut, undo,
// redo) pass unchanged; a paste inserts only the allowed characters of the clipboard.

#include <QList>
#include <QObject>
#include <QSpinBox>

#include <functional>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace delvo {

class KeyFilter : public QObject {
    Q_OBJECT
public:
    KeyFilter(QLineEdit *box, std::function<bool(QChar)> allowed, std::function<void()> onEnter = {});

    // Digits and the comma (phone boxes).
    static bool phoneCharacter(QChar c);
    // 0-9, A-F, a-f (code boxes).
    static bool hexCharacter(QChar c);

    // What the box takes, in a sentence: shown as the box's hint, and in the status bar with the
    // character when one is dropped (a character refused silently looks like a broken key).
    void setAllowedText(const QString &text);
    static QString phoneAllowedText();
    static QString hexAllowedText();

    // Typed and pasted letters go in in upper case (undo keeps working, unlike a rewrite of the text).
    void setUpperCase(bool upper) { m_upperCase = upper; }
    // The whole text is selected whenever the box is entered (by Tab or a click), so a code typed
    // next replaces the old one even when the box is full.
    void setSelectAllOnEntry(bool select) { m_selectAllOnEntry = select; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString allowedPart(const QString &text) const;
    void sayRefused(const QString &characters) const;

    QLineEdit *m_box;
    std::function<bool(QChar)> m_allowed;
    std::function<void()> m_onEnter;
    bool m_upperCase = false;
    bool m_selectAllOnEntry = false;
    QString m_allowedText;
};

// Makes the buttons one exclusive group of their own (radio buttons of nested groups under one
// parent would otherwise clear each other).
// A settings dialog's closing row, added to `layout` on the right: "Αποθήκευση" (btnOK, the
// default button) and "Άκυρο" (btnCancel, which rejects the dialog).
void addSaveCancelRow(QDialog *dialog, QBoxLayout *layout, QPushButton **save, QPushButton **cancel);

void makeRadioGroup(const QList<QRadioButton *> &group);
// A group of radio buttons as one choice: the index of the chosen button, -1 for none (which a
// settings file may ask for, though a person cannot click the group into that state).
int chosenRadio(const QList<QRadioButton *> &group);
void chooseRadio(const QList<QRadioButton *> &group, int index);

// A spin box with the leave rule of the program's number boxes: any number of up to as many digits
// as its maximum may be typed; when the box is left holding a value outside its range (or
// nothing), the value it had when it was entered comes back, the message "Λάθος τιμή" /
// "Η τιμή πρέπει να είναι από <min> έως <max>." is shown and the status bar names the value
// refused. Its hint shows the range.
class RangeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    RangeSpinBox(int minimum, int maximum, QWidget *parent = nullptr);

    static QString rangeCaption();
    static QString rangeText(int minimum, int maximum);
    // The hint: "Από <min> έως <max>".
    static QString rangeHint(int minimum, int maximum);
    // The status line of a refused value: "Η τιμή 120 δεν έγινε δεκτή (από 0 έως 99)· έμεινε 30."
    static QString refusedText(const QString &typed, int minimum, int maximum, int kept);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_remembered = 0;
};

}  // namespace delvo
