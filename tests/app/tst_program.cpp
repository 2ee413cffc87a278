// The real program on a real X server: started with its data, logged in as a person would (the
// user name and password typed into the login window), its main window shown, and ended as the
// system ends a session (SIGTERM) with exit status 0 and its settings written. Under the
// sanitizer build this also shows that an ordinary exit reports no leak.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/ini_file.h"
#include "core/base/version.h"
#include "core/database/data_module.h"
#include "support/recording_front.h"

// Last: Xlib's macros (Status, None, Bool) would clash with the headers above.
#include <X11/Xlib.h>

using namespace delvo;

namespace {

// A window of the display with this name, anywhere in the window tree.
bool hasWindowNamed(Display *display, Window window, const QByteArray &name)
{
    char *windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName) {
        const bool same = name == windowName;
        XFree(windowName);
        if (same)
            return true;
    }
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = hasWindowNamed(display, children[i], name);
    if (children)
        XFree(children);
    return found;
}

}  // namespace

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logsInAndQuitsWithStatusZero()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("no X server (Xvfb) on this machine");
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x800x24")});
        if (!server.waitForStarted())
            QSKIP("the X server (Xvfb) does not start");
        // Xvfb writes its display number once it takes connections.
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() != QProcess::Running, 30000);
        if (!server.canReadLine())
            QSKIP("the X server (Xvfb) did not come up");
        const QString displayName = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        Display *display = XOpenDisplay(displayName.toLatin1().constData());
        QVERIFY(display);

        // The data of an earlier first start: administrator "Admin" / "secret".
        QTemporaryDir root;
        {
            test::RecordingFront front;
            DataModule data;
            DataModuleOptions options;
            options.dataRoot = root.path();
            options.askAdministrator = [] {
                return std::optional<AdministratorAccount>({QStringLiteral("Admin"), QStringLiteral("secret")});
            };
            QVERIFY(data.DataModuleCreate(options));
            data.DataModuleDestroy();
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), displayName);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(DELVO_PROGRAM_EXECUTABLE),
                      {QStringLiteral("--data-dir"), root.path(), QStringLiteral("--login-from-stdin")});
        QVERIFY(program.waitForStarted());
        program.write("Admin\nsecret\n");
        program.closeWriteChannel();

        // Logged in: the main window is on the screen.
        const QByteArray title = ProgramTitle().toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT(hasWindowNamed(display, DefaultRootWindow(display), title) ||
                                     program.state() != QProcess::Running,
                                 120000);
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());

        program.terminate();  // SIGTERM: the window closes as by the Exit command
        QVERIFY(program.waitForFinished(120000));
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, errors.constData());
        QVERIFY2(!errors.contains("LeakSanitizer"), errors.constData());
        // Only a main window that ran writes its placement.
        IniFile settings;
        QVERIFY(settings.load(QDir(root.path()).filePath(QStringLiteral("DelvoLite.ini"))));
        QVERIFY(settings.value(QStringLiteral("Form"), QStringLiteral("Width")).toInt() > 0);

        XCloseDisplay(display);
        server.terminate();
        server.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
