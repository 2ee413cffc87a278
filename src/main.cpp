/*
 * Starts the Qt application, sets its name and version, and shows a 1024 by 700 main window until
 * the event loop ends.
 */
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Delvo Lite"));
    QApplication::setApplicationVersion(QStringLiteral(DELVO_VERSION));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Delvo Lite"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
