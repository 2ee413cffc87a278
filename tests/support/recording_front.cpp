/*
 * Out-of-line overrides of the recording front: each appends its arguments to the matching public
 * list, and ask also takes the next scripted answer, falling back to No.
 */
#include "support/recording_front.h"

namespace delvo::test {

void RecordingFront::showMessage(const QString &caption, const QString &text, MessageIcon icon, bool)
{
    messages.append({caption, text, icon});
}

Answer RecordingFront::ask(const QString &caption, const QString &text, Buttons, MessageIcon)
{
    questions.append(caption + QLatin1Char('|') + text);
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

void RecordingFront::enablePanelCommands(bool enable, bool connectEnable)
{
    commandStates.append({enable, connectEnable});
}

}  // namespace delvo::test
