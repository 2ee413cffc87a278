/*
 * Gives the front's default behaviour, which does nothing, and the process-wide pointer behind
 * instance. The pointer starts at a static silent front and goes back to it when install gets
 * nullptr, so instance never dereferences null.
 */
#include "shell/front.h"

namespace delvo {

void Front::showMessage(const QString &, const QString &, MessageIcon, bool) {}
Answer Front::ask(const QString &, const QString &, Buttons buttons, MessageIcon)
{
    // With no one to ask, an Ok-only box counts as acknowledged and every other question is
    // answered No.
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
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

namespace {
Front g_silentFront;
Front *g_front = &g_silentFront;
}  // namespace

Front &Front::instance()
{
    return *g_front;
}

void Front::install(Front *front)
{
    g_front = front ? front : &g_silentFront;
}

}  // namespace delvo
