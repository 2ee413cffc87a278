#pragma once
// The front of the program's windows: real message boxes with Greek buttons, the blinking frame
// around a box whose input is missing, the pop-up notification, and the status bar of the main
// window once one exists.

#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include "core/base/front.h"

class QDialog;
class QMessageBox;
class QTimer;

namespace delvo {

class TFMain;

// Greek texts for the parts of Qt's own windows the program shows (standard buttons, context
// menus of edit boxes, text areas and spin boxes, file dialogs, print preview); Debian's Qt ships
// no Greek translation.
class GreekQtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};

// The caption of a standard answer button.
QString answerButtonText(Answer answer);

// A red frame that blinks every 300 ms around a widget until it is destroyed.
class BlinkFrame : public QWidget {
public:
    explicit BlinkFrame(QWidget *target, int intervalMs = 300);
    static constexpr int kMargin = 3;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
};

// A pop-up notification in the bottom right corner of the screen that hides itself.
class NotificationPopup : public QWidget {
public:
    NotificationPopup(const QString &title, const QString &text, int visibleMs = 5000);
};

class WidgetFront : public Front {
public:
    WidgetFront();
    ~WidgetFront() override;

    void setMainWindow(TFMain *mainWindow) { m_main = mainWindow; }

    void showMessage(const QString &caption, const QString &text, MessageIcon icon, bool topmost) override;
    Answer ask(const QString &caption, const QString &text, Buttons buttons, MessageIcon icon) override;
    void showMessageAbout(QObject *box, const QString &caption, const QString &text, MessageIcon icon) override;
    Answer askWithVerification(const QString &title, const QString &instruction, const QString &content,
                               const QString &verification, bool &verified) override;
    void showStatusText(const QString &text) override;
    void setProgress(int percent) override;
    void enablePanelCommands(bool enable, bool connectEnable) override;
    void notify(const QString &title, const QString &text) override;
    void setCloseAllowed(bool allowed) override;
    void lightReceiveLamp() override;
    void lightSendLamp() override;
    void clearReceiveLamp() override;
    void clearSendLamp() override;
    void setOnLine(bool onLine) override;
    void showCallbackSms(const QString &smsText, const QString &phone) override;
    void showAddressError(const QString &exampleLine) override;
    void beginCallbackWait(const std::function<void()> &cancel) override;
    void endCallbackWait() override;
    QString askSaveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix) override;
    CompareChoice reviewPanelComparison(
        PanelComparison &comparison,
        const std::function<void(const QString &area, const QList<FieldChange> &fields)> &take) override;
    // The file name the next save dialog proposes (a page that knows a good name sets it first).
    void proposeFileName(const QString &name) { m_proposedFileName = name; }
    QString proposedFileName() const { return m_proposedFileName; }
    void stopStatusTimer() override;
    void startStatusTimer() override;
    void restartStatusTimer() override;

    // Builds the message box that showMessage and ask show; tests inspect it.
    static QMessageBox *makeBox(const QString &caption, const QString &text, MessageIcon icon, Buttons buttons,
                                bool topmost);

private:
    QPointer<TFMain> m_main;
    QPointer<QDialog> m_callbackWait;

protected:
    QString m_proposedFileName;  // taken by the next save dialog
};

}  // namespace delvo
