/*
 * Default front implementations that show nothing and give the "no" or "not done" answer, plus the
 * process-wide pointer that starts at a silent default object and can be swapped by install.
 */
#include "core/base/front.h"

namespace delvo {

void Front::showMessage(const QString &, const QString &, MessageIcon, bool) {}
Answer Front::ask(const QString &, const QString &, Buttons buttons, MessageIcon)
{
    // Without a screen an Ok-only question gives Ok, OkCancel gives Cancel, and YesNo or
    // YesNoCancel give No, so the default never agrees to anything.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
}
Answer Front::askWithVerification(const QString &, const QString &instruction, const QString &content,
                                  const QString &, bool &)
{
    // Goes through the virtual ask, so a front that overrides only ask answers here too; verified
    // is never touched.
    return ask(instruction, content, Buttons::YesNo, MessageIcon::Warning);
}
void Front::showStatusText(const QString &) {}
void Front::setProgress(int) {}
void Front::enablePanelCommands(bool, bool) {}
void Front::notify(const QString &, const QString &) {}
void Front::stopStatusTimer() {}
void Front::startStatusTimer() {}
void Front::restartStatusTimer() {}
void Front::setCloseAllowed(bool) {}
void Front::lightReceiveLamp() {}
void Front::lightSendLamp() {}
void Front::clearReceiveLamp() {}
void Front::clearSendLamp() {}
void Front::showMessageAbout(QObject *, const QString &caption, const QString &text, MessageIcon icon)
{
    // The box is ignored and the virtual showMessage does the showing.
    showMessage(caption, text, icon);
}
void Front::setOnLine(bool) {}
void Front::showCallbackSms(const QString &, const QString &) {}
void Front::showAddressError(const QString &) {}
void Front::beginCallbackWait(const std::function<void()> &) {}
void Front::endCallbackWait() {}
CompareChoice Front::reviewPanelComparison(PanelComparison &,
                                           const std::function<void(const QString &, const QList<FieldChange> &)> &)
{
    // Close means the record is not sent.
    return CompareChoice::Close;
}

namespace {
Front g_silentFront;
// Starts at the silent object, so instance() has something to return before any install.
Front *g_front = &g_silentFront;
}  // namespace

Front &Front::instance()
{
    return *g_front;
}

void Front::install(Front *front)
{
    // A null front puts the silent one back, keeping g_front never null.
    g_front = front ? front : &g_silentFront;
}

QString Front::askSaveFileName(const QString &, const QString &, const QString &)
{
    // The empty text is the cancelled answer.
    return QString();
}

}  // namespace delvo
