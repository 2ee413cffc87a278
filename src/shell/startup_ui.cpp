/*
 * Parses the command line, installs the Greek translator and the widget front, then runs the login
 * dialog. After a successful login, a splash screen shows while the main window is built, and then
 * the event loop runs. The front and the main window are locals that live until app.exec returns.
 */
#include "shell/startup_ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include "shell/front_ui.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"

namespace delvo {

int RunProgram(QApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder of the settings and databases."),
                               QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.process(app);

    auto *translator = new GreekQtTranslator(&app);
    QCoreApplication::installTranslator(translator);
    WidgetFront front;

    // Without --data-dir, the current directory is the data root.
    const QString dataRoot = parser.isSet(dataDir) ? parser.value(dataDir) : QDir::currentPath();

    TFLogin login([](const QString &, const QString &) { return true; });
    login.exec();
    // A login dialog closed without success ends the program with exit code 0, before any window
    // is built.
    if (!login.LoginSucceeded())
        return 0;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto splash = std::make_unique<TFSplash>();
    splash->show();
    splash->repaint();
    // repaint and processEvents get the splash drawn before the main window's construction keeps
    // the event loop from running.
    QApplication::processEvents();
    TFMain main(nullptr, dataRoot);
    front.setMainWindow(&main);
    // The splash is destroyed once the main window exists, before the window is shown.
    splash.reset();
    QApplication::restoreOverrideCursor();
    main.show();
    return app.exec();
}

}  // namespace delvo
