#pragma once
// The front: everything core asks of whoever shows the program to a person. The GUI shows
// dialogs and panes, the command line prints, tests script the answers. Parts that do not exist
// yet are reached through the default implementations here, which do nothing.

#include <QString>

namespace delvo {

enum class MessageIcon { Error, Warning, Information, Question };
enum class Answer { Yes, No, Cancel, Ok };
enum class Buttons { Ok, YesNo, YesNoCancel };

class Front {
public:
    virtual ~Front() = default;

    // A modal message box with caption and text; topmost unless said otherwise.
    virtual void showMessage(const QString &caption, const QString &text, MessageIcon icon,
                             bool topmost = true);
    // A modal question; Yes/No or Yes/No/Cancel.
    virtual Answer ask(const QString &caption, const QString &text, Buttons buttons = Buttons::YesNo,
                       MessageIcon icon = MessageIcon::Question);

    // Status pane text (ShowStatusText) and progress pane (prgActionProgress), 0..100.
    virtual void showStatusText(const QString &text);
    virtual void setProgress(int percent);

    // EnablePanelCommands(enable, connect enable) of the main window.
    virtual void enablePanelCommands(bool enable, bool connectEnable);

    // The pop-up notification (title, text, at most 5 s).
    virtual void notify(const QString &title, const QString &text);

    // The live-status polling timer.
    virtual void stopStatusTimer();
    virtual void startStatusTimer();
    virtual void restartStatusTimer();

    // The main window's Close entry, greyed during a serial wait.
    virtual void setCloseAllowed(bool allowed);

    // The RXD / TXD lamps of the status bar; the link switches them off again after a short time.
    virtual void lightReceiveLamp();
    virtual void lightSendLamp();
    virtual void clearReceiveLamp();
    virtual void clearSendLamp();

    // The process-wide front; never null (a silent one until a real front is installed).
    static Front &instance();
    static void install(Front *front);  // nullptr puts the silent front back
};

}  // namespace delvo
