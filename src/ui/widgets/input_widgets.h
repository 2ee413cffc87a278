#pragma once
// Small helpers of the input boxes of pages and dialogs.
//
// Key filters of edit boxes that take only some characters: a character key outside the allowed
// set is dropped, Backspace always passes, Enter either runs an action or is dropped. Keys that
// type nothing (arrows, Tab, Delete) pass unchanged.

#include <QList>
#include <QObject>

#include <functional>

class QLineEdit;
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(QChar)> m_allowed;
    std::function<void()> m_onEnter;
};

// Makes the buttons one exclusive group of their own (radio buttons of nested groups under one
// parent would otherwise clear each other).
void makeRadioGroup(const QList<QRadioButton *> &group);
// A group of radio buttons as one choice: the index of the chosen button, -1 for none (which a
// settings file may ask for, though a person cannot click the group into that state).
int chosenRadio(const QList<QRadioButton *> &group);
void chooseRadio(const QList<QRadioButton *> &group, int index);

}  // namespace delvo
