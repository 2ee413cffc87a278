#pragma once
// The front: everything core asks of whoever shows the program to a person. The GUI shows
// dialogs and panes, the command line prints, tests script the answers. Parts that do not exist
// yet are reached through the default implementations here, which do nothing.

#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace delvo {

struct PanelComparison;
struct FieldChange;

enum class MessageIcon { Error, Warning, Information, Question };
enum class Answer { Yes, No, Cancel, Ok };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
// How the person left the compare of the record with the panel.
enum class CompareChoice { Close, SendAll, SendDiffering };

class Front {
public:
    virtual ~Front() = default;

    // A modal message box with caption and text; topmost unless said otherwise.
    virtual void showMessage(const QString &caption, const QString &text, MessageIcon icon,
                             bool topmost = true);
    // A modal question; Yes/No or Yes/No/Cancel.
    virtual Answer ask(const QString &caption, const QString &text, Buttons buttons = Buttons::YesNo,
                       MessageIcon icon = MessageIcon::Question);

    // A task dialog with window title, main instruction, content, Yes and No, and a verification
    // check box (its text) below them; verified tells how the box was left. Without a dialog the
    // question is asked as a plain one and the box stays as it was.
    virtual Answer askWithVerification(const QString &title, const QString &instruction, const QString &content,
                                       const QString &verification, bool &verified);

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

    // A modal message box about a box whose input is missing or wrong: the box is highlighted by a
    // frame blinking every 300 ms while the message is shown. Without a screen it is a plain message.
    virtual void showMessageAbout(QObject *box, const QString &caption, const QString &text,
                                  MessageIcon icon = MessageIcon::Warning);

    // A save dialog asking for a file name (filter as "Text Files (*.txt)", the suffix added when
    // none is typed, overwriting confirmed); empty when the person cancelled.
    virtual QString askSaveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix);

    // The ON LINE indicator of the status bar (blinks while the link is up).
    virtual void setOnLine(bool onLine);

    // The call-back of a module with a changing address. The SMS dialog (TFSMS): the text to send
    // and the module's phone, modal until OK. The address-error dialog (TFIPError): the external
    // address could not be found, the example line shows what to send instead.
    virtual void showCallbackSms(const QString &smsText, const QString &phone);
    virtual void showAddressError(const QString &exampleLine);
    // The waiting dialog (TFConnection, "Αναμονή για σύνδεση..." with "Ακύρωση"): shown while the
    // program listens; its Ακύρωση calls cancel. endCallbackWait closes it.
    virtual void beginCallbackWait(const std::function<void()> &cancel);
    virtual void endCallbackWait();

    // The compare of the customer's record with the panel ("Σύγκριση με τον πίνακα"): per area and
    // field the record's value and the panel's, with the counts and the areas changed on the panel
    // since this program last read or wrote them. take puts the panel's values of an area (every
    // field when fields is empty) into the record and updates comparison; the choice says whether
    // the record is to be sent (every compared area or only those that differ). Without a dialog
    // nothing is sent.
    virtual CompareChoice reviewPanelComparison(
        PanelComparison &comparison,
        const std::function<void(const QString &area, const QList<FieldChange> &fields)> &take);

    // The process-wide front; never null (a silent one until a real front is installed).
    static Front &instance();
    static void install(Front *front);  // nullptr puts the silent front back
};

}  // namespace delvo
