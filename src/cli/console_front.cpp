/*
 * Implements the command line's front: every engine call becomes text on standard error, written
 * as UTF-8 and flushed at once. Messages, questions and notices all pass through printLine, which
 * erases the progress line, writes the message and draws the progress line again, so the line that
 * rewrites itself always stays last. The progress line is drawn only when standard error is a
 * terminal and the percent is above zero. m_lineShown records whether it is on screen, so clearing
 * never erases a message line. The constructor installs this object as the Front, and the
 * destructor clears the line and uninstalls it.
 */
#include "cli/console_front.h"

#include "cli/cli.h"

#include <cstdio>
#include <unistd.h>

namespace delvo::cli {

namespace {

void writeErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The bytes are written raw and flushed at once, so a progress line that has no line end still
    // appears immediately.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString iconWord(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QStringLiteral("error");
    case MessageIcon::Warning:
        return QStringLiteral("warning");
    case MessageIcon::Information:
        return QStringLiteral("info");
    case MessageIcon::Question:
        return QStringLiteral("question");
    }
    return QString();
}

QString answerWord(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    case Answer::Cancel:
        return QStringLiteral("Cancel");
    case Answer::Ok:
        return QStringLiteral("OK");
    }
    return QString();
}

// Message texts may hold line breaks ("\n\r" in some of them); one message is one line here.
QString oneLine(const QString &text)
{
    QString line = text;
    // Carriage returns are dropped and line feeds become spaces, then simplified() collapses runs
    // of whitespace and trims the ends: "a\n\rb" becomes "a b".
    line.replace(QLatin1String("\r"), QString());
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.simplified();
}

}  // namespace

// isatty returns 1 only for a terminal; on a pipe or file m_terminal stays false, and no progress
// line is ever drawn.
ConsoleFront::ConsoleFront() : m_terminal(::isatty(STDERR_FILENO) == 1)
{
    Front::install(this);
}

ConsoleFront::~ConsoleFront()
{
    clearProgressLine();
    Front::install(nullptr);
}

Answer ConsoleFront::defaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        break;
    }
    // YesNo breaks out of the switch to reach this No; the same return also covers any value the
    // switch does not list.
    return Answer::No;
}

void ConsoleFront::printLine(const QString &line)
{
    clearProgressLine();
    writeErr(line + QLatin1Char('\n'));
    drawProgressLine();
}

void ConsoleFront::showMessage(const QString &caption, const QString &text, MessageIcon icon, bool)
{
    // An error is also handed to NoteError as caption and flattened text, without the icon word.
    if (icon == MessageIcon::Error)
        NoteError(caption + QStringLiteral(": ") + oneLine(text));
    printLine(QStringLiteral("%1: %2: %3").arg(iconWord(icon), caption, oneLine(text)));
}

Answer ConsoleFront::ask(const QString &caption, const QString &text, Buttons buttons, MessageIcon)
{
    const Answer answer = defaultAnswer(buttons);
    printLine(QStringLiteral("question: %1: %2 -> %3").arg(caption, oneLine(text), answerWord(answer)));
    return answer;
}

void ConsoleFront::showStatusText(const QString &text)
{
    m_status = oneLine(text);
    if (m_verbose && !m_status.isEmpty())
        printLine(m_status);
    else
        drawProgressLine();
}

void ConsoleFront::setProgress(int percent)
{
    // The value is clamped to 0..100, so setProgress(150) draws "[100%]"; 0 removes the line
    // instead of drawing "[  0%]".
    m_percent = qBound(0, percent, 100);
    if (m_percent == 0)
        clearProgressLine();
    else
        drawProgressLine();
}

void ConsoleFront::notify(const QString &title, const QString &text)
{
    printLine(QStringLiteral("%1: %2").arg(title, oneLine(text)));
}

void ConsoleFront::showCallbackSms(const QString &smsText, const QString &phone)
{
    // The text itself alone on standard output, for a script to pick up.
    printLine(QStringLiteral("send this SMS to %1, then the panel connects back:").arg(phone));
    // The SMS text goes to standard output, apart from the messages on standard error.
    std::fputs(qPrintable(smsText + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void ConsoleFront::showAddressError(const QString &exampleLine)
{
    printLine(QStringLiteral("the external address could not be found; send it by SMS yourself, for example %1")
                  .arg(exampleLine));
}

void ConsoleFront::beginCallbackWait(const std::function<void()> &)
{
    printLine(QStringLiteral("waiting for the panel to connect (Ctrl-C cancels)"));
}

void ConsoleFront::clearProgressLine()
{
    if (!m_lineShown)
        return;
    // \r returns to column 0 and ESC [K erases to the end of the line, so the next write starts on
    // a blank line.
    writeErr(QStringLiteral("\r\x1b[K"));
    m_lineShown = false;
}

void ConsoleFront::drawProgressLine()
{
    if (!m_terminal || m_percent == 0)
        return;
    // The percent is right-aligned in three columns: 7 gives "[  7%] " followed by the status.
    writeErr(QStringLiteral("\r\x1b[K[%1%] %2").arg(m_percent, 3).arg(m_status));
    m_lineShown = true;
}

}  // namespace delvo::cli
