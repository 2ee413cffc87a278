/*
 * Wires the rig's parts in order: the shell fixture and a customer, then the simulated panel, then
 * a main window given to the widget front and to the panel's link. The free functions send
 * synthetic focus and key events straight to a widget.
 */
#include "support/page_panel_rig.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "core/link/connection.h"

namespace delvo::test {

bool PagePanelRig::open()
{
    return openFor(Row(), true);
}

bool PagePanelRig::openFor(const Row &user, bool administrator)
{
    // Each step runs only if the one before succeeded; a negative customer id from add() counts as
    // failure.
    if (!fx.isOpen() || fx.customers().add() < 0 || !panel.open())
        return false;
    // An empty user with administrator rights takes the fixture's default main window; any other
    // pair asks for a window built for that user.
    main = user.isEmpty() && administrator ? &fx.mainWindow() : &fx.mainWindowFor(user, administrator);
    front.setMainWindow(main);
    main->setPanelLink(&panel.link);
    main->EnablePanelCommands(QString(), true, false);
    return true;
}

void PagePanelRig::identify(int model)
{
    // The model is set and the signal emitted by hand, as the connection would after identifying a
    // panel.
    main->connectionManager()->PanelModel = model;
    Q_EMIT main->connectionManager()->panelModelChanged(model);
}

void EnterBox(QWidget *box)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
}

void LeaveBox(QWidget *box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

void TypeText(QWidget *box, const QString &text)
{
    for (const QChar c : text) {
        // Key_unknown with the character as the event text, so the widget takes the text rather
        // than a key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

void RetypeSpin(QAbstractSpinBox *box, const QString &typed)
{
    EnterBox(box);
    // Selecting all and then Delete empties the box before the new text is typed.
    box->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(box, &del);
    TypeText(box, typed);
    LeaveBox(box);
}

}  // namespace delvo::test
