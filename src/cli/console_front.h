#pragma once
// The command line's front: every message of the engine and the database goes to standard error
// as one line "caption: text"; the progress is one line that rewrites itself, shown only when
// standard error is a terminal; questions are never put to a person but answered at once with
// the cautious answer (No, Cancel, or OK when that is the only button), and the question and its
// answer are printed so that the run can be followed.

#include <QString>

#include "core/base/front.h"

namespace delvo::cli {

class ConsoleFront : public Front {
public:
    ConsoleFront();
    ~ConsoleFront() override;

    // Status texts as lines of their own (off: they only show in the progress line).
    void setVerbose(bool verbose) { m_verbose = verbose; }
    bool progressShown() const { return m_terminal; }

    // The answer a question gets without a person to ask.
    static Answer defaultAnswer(Buttons buttons);

    void showMessage(const QString &caption, const QString &text, MessageIcon icon, bool topmost = true) override;
    Answer ask(const QString &caption, const QString &text, Buttons buttons = Buttons::YesNo,
               MessageIcon icon = MessageIcon::Question) override;
    void showStatusText(const QString &text) override;
    void setProgress(int percent) override;
    void notify(const QString &title, const QString &text) override;
    void showCallbackSms(const QString &smsText, const QString &phone) override;
    void showAddressError(const QString &exampleLine) override;
    void beginCallbackWait(const std::function<void()> &cancel) override;

    // A line of the program's own (not from the engine): the progress line is cleared first.
    void printLine(const QString &line);

private:
    void clearProgressLine();
    void drawProgressLine();

    bool m_terminal = false;
    bool m_verbose = false;
    bool m_lineShown = false;
    int m_percent = 0;
    QString m_status;
};

}  // namespace delvo::cli
