/*
 * A test double for the program's front that records every call and scripts the answers to
 * questions. Construction installs the object as the front and destruction installs null, so a
 * test creates one before any code that reports through the front and keeps it alive until that
 * code is gone. Every override appends to a public list that the test reads afterwards; ask
 * replies from answers in order.
 */
#pragma once
// A front for tests: records every call and answers questions from a script.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/front.h"

namespace delvo::test {

// One recorded showMessage call; the topmost flag is not kept.
struct ShownMessage {
    QString caption;
    QString text;
    MessageIcon icon;
};

class RecordingFront : public Front {
public:
    RecordingFront() { Front::install(this); }
    ~RecordingFront() override { Front::install(nullptr); }

    void showMessage(const QString &caption, const QString &text, MessageIcon icon, bool topmost) override;
    Answer ask(const QString &caption, const QString &text, Buttons buttons, MessageIcon icon) override;
    void showStatusText(const QString &text) override { statusTexts.append(text); }
    void setProgress(int percent) override { progress.append(percent); }
    void enablePanelCommands(bool enable, bool connectEnable) override;
    void notify(const QString &title, const QString &text) override { notifications.append(title + QLatin1Char('|') + text); }
    void stopStatusTimer() override { calls.append(QStringLiteral("stopStatusTimer")); }
    void startStatusTimer() override { calls.append(QStringLiteral("startStatusTimer")); }
    void restartStatusTimer() override { calls.append(QStringLiteral("restartStatusTimer")); }

    QList<ShownMessage> messages;
    QStringList questions;
    QList<Answer> answers;  // taken in order; No when exhausted
    QStringList statusTexts;
    QList<int> progress;
    // Each pair holds the enable and connectEnable arguments of one enablePanelCommands call.
    QList<QPair<bool, bool>> commandStates;
    QStringList notifications;
    QStringList calls;  // timers and other hooks, in order
};

}  // namespace delvo::test
