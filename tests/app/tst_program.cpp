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

// A window's title as the window manager shows it (UTF-8, _NET_WM_NAME), else its plain name.
QByteArray windowTitle(Display *display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QByteArray title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title = QByteArray(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    char *windowName = nullptr;
    if (title.isEmpty() && XFetchName(display, window, &windowName) && windowName) {
        title = windowName;
        XFree(windowName);
    }
    return title;
}

// A window of the display with this name, anywhere in the window tree.
bool hasWindowNamed(Display *display, Window window, const QByteArray &name)
{
    if (windowTitle(display, window) == name)
        return true;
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

// An X server of the test's own (Xvfb) and a connection to it; display is null when there is none.
struct XServer {
    QProcess server;
    QString name;
    Display *display = nullptr;

    // Empty when it came up, else why not.
    QString start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("no X server (Xvfb) on this machine");
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x800x24")});
        if (!server.waitForStarted())
            return QStringLiteral("the X server (Xvfb) does not start");
        // Xvfb writes its display number once it takes connections.
        if (!QTest::qWaitFor([this] { return server.canReadLine() || server.state() != QProcess::Running; }, 30000) ||
            !server.canReadLine())
            return QStringLiteral("the X server (Xvfb) did not come up");
        name = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        display = XOpenDisplay(name.toLatin1().constData());
        return QString();
    }
    ~XServer()
    {
        if (display)
            XCloseDisplay(display);
        server.terminate();
        server.waitForFinished();
    }
    // The program on this display, with these arguments.
    void run(QProcess &program, const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(DELVO_PROGRAM_EXECUTABLE), arguments);
    }
    bool shows(const QString &title) const { return hasWindowNamed(display, DefaultRootWindow(display), title.toUtf8()); }
};

// A data root of an earlier first start: administrator "Admin" / "secret".
bool prepareData(const QString &root)
{
    test::RecordingFront front;
    DataModule data;
    DataModuleOptions options;
    options.dataRoot = root;
    options.askAdministrator = [] {
        return std::optional<AdministratorAccount>({QStringLiteral("Admin"), QStringLiteral("secret")});
    };
    if (!data.DataModuleCreate(options))
        return false;
    data.DataModuleDestroy();
    return true;
}

}  // namespace

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logsInAndQuitsWithStatusZero()
    {
        XServer x;
        if (const QString why = x.start(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(x.display);
        QTemporaryDir root;
        QVERIFY(prepareData(root.path()));

        QProcess program;
        x.run(program, {QStringLiteral("--data-dir"), root.path(), QStringLiteral("--login-from-stdin")});
        QVERIFY(program.waitForStarted());
        program.write("Admin\nsecret\n");
        program.closeWriteChannel();

        // Logged in: the main window is on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(x.shows(ProgramTitle()) || program.state() != QProcess::Running, 120000);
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
    }

    // Another copy of the program holds the data folder: the start shows its box, and SIGTERM
    // closes it and ends the program.
    void signalEndsTheFolderInUseBox()
    {
        XServer x;
        if (const QString why = x.start(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(x.display);
        QTemporaryDir root;
        QVERIFY(prepareData(root.path()));
        test::RecordingFront front;
        DataModule holder;  // the other copy
        DataModuleOptions options;
        options.dataRoot = root.path();
        QVERIFY(holder.DataModuleCreate(options));

        QProcess program;
        x.run(program, {QStringLiteral("--data-dir"), root.path()});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(x.shows(DatabaseErrorCaption()) || program.state() != QProcess::Running, 120000);
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());

        program.terminate();
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        holder.DataModuleDestroy();
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
