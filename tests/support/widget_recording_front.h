#pragma once
// The program's own widget front with its dialogs scripted: messages, questions and pop-ups are
// recorded (questions answered from a list), while status text, progress, panel commands and the
// ON LINE glyph reach the main window as they do in the program.

#include <functional>

#include "ui/shell/gui_front.h"
#include "ui/shell/panel_compare_dialog.h"
#include "support/recording_front.h"

namespace delvo::test {

class WidgetRecordingFront : public WidgetFront {
public:
    void showMessage(const QString &caption, const QString &text, MessageIcon icon, bool) override
    {
        messages.append({caption, text, icon});
    }
    Answer ask(const QString &caption, const QString &text, Buttons, MessageIcon) override
    {
        questions.append(caption + QLatin1Char('|') + text);
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    // The verification box is ticked when the next entry of verifications says so.
    Answer askWithVerification(const QString &title, const QString &instruction, const QString &content,
                               const QString &, bool &verified) override
    {
        questions.append(title + QLatin1Char('|') + instruction + QLatin1Char('|') + content);
        if (!verifications.isEmpty())
            verified = verifications.takeFirst();
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    void showMessageAbout(QObject *box, const QString &caption, const QString &text, MessageIcon icon) override
    {
        aboutBoxes.append(box);
        showMessage(caption, text, icon, true);
    }
    void notify(const QString &title, const QString &text) override
    {
        notifications.append(title + QLatin1Char('|') + text);
    }

    QString askSaveFileName(const QString &caption, const QString &, const QString &) override
    {
        questions.append(caption);
        proposedFileNames.append(std::exchange(m_proposedFileName, QString()));
        return saveFileName;
    }

    // The compare view as the program builds it, handed to onCompare, which presses its buttons
    // as a person would; closed at once without one.
    CompareChoice reviewPanelComparison(
        PanelComparison &comparison,
        const std::function<void(const QString &area, const QList<FieldChange> &fields)> &take) override
    {
        ++compares;
        TFPanelCompare dialog(comparison, take);
        if (onCompare)
            onCompare(dialog);
        return dialog.choice();
    }

    QStringList captions() const
    {
        QStringList c;
        for (const ShownMessage &m : messages)
            c.append(m.caption);
        return c;
    }

    QList<ShownMessage> messages;
    QStringList proposedFileNames;
    QStringList questions;
    QList<Answer> answers;  // taken in order; No when exhausted
    QList<bool> verifications;  // the verification box of task dialogs, in order
    QList<QObject *> aboutBoxes;
    QString saveFileName;  // the answer of a save dialog
    QStringList notifications;
    std::function<void(TFPanelCompare &dialog)> onCompare;
    int compares = 0;
};

}  // namespace delvo::test
