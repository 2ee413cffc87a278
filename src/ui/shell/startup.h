#pragma once
// The program's start sequence: data module, first-start administrator, login, splash, main
// window and the other dialogs, then the message loop.

#include <QObject>
#include <QStringList>

class QSocketNotifier;

class QApplication;

namespace delvo {

class IniFile;
class PanelLink;

int RunProgram(QApplication &app);

// SIGTERM as a request to end the program the ordinary way (the login cancelled, the main window
// closed with its close query), so the settings are saved and the exit status is 0.
class TerminationRequest : public QObject {
    Q_OBJECT
public:
    TerminationRequest();
    ~TerminationRequest() override;

Q_SIGNALS:
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

// Switches the link's protocol trace on when "--trace FILE" is given or the settings file's
// "[Trace Settings] TraceFile" names a file.
void openProtocolTrace(PanelLink &link, const QStringList &arguments, const IniFile &settings);

}  // namespace delvo
