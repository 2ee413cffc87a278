#include "ui/shell/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <unistd.h>
#include <QLocale>

#include "core/areas/registry.h"
#include "core/database/data_module.h"
#include "core/base/data_root.h"
#include "core/base/text.h"
#include "core/database/user_records.h"
#include "core/link/exchange.h"
#include "core/link/trace.h"
#include "core/link/transport.h"
#include "ui/shell/demo.h"
#include "ui/shell/gui_front.h"
#include "ui/shell/login_dialog.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"
#include "ui/shell/splash_window.h"
#include "ui/widgets/screen_fit.h"

namespace delvo {

namespace {

const char *const kFormKeys[] = {"Left", "Top", "Width", "Height", "State"};

QMap<QString, QVariant> readForm(const IniFile &settings)
{
    QMap<QString, QVariant> form;
    const QString section = QString::fromLatin1(ini::kFormSection);
    for (const char *key : kFormKeys) {
        bool ok = false;
        const int value = settings.value(section, QString::fromLatin1(key)).toInt(&ok);
        if (ok)
            form.insert(QString::fromLatin1(key), value);
    }
    return form;
}

void writeForm(IniFile &settings, const QMap<QString, QVariant> &form)
{
    const QString section = QString::fromLatin1(ini::kFormSection);
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        settings.setValue(section, it.key(), it.value().toInt());
}

}  // namespace

void openProtocolTrace(PanelLink &link, const QStringList &arguments, const IniFile &settings)
{
    // The command line wins over the settings file.
    QString path = ProtocolTrace::fileFromArguments(arguments);
    if (path.isEmpty())
        path = settings.value(QString::fromLatin1(kTraceSettingsSection), QString::fromLatin1(kTraceSettingsFileKey))
                   .trimmed();
    if (path.isEmpty())
        return;
    QString error;
    link.trace().setSecrets(AreaSecrets());
    if (!link.trace().open(path, &error))
        qWarning("Delvo Lite: the protocol trace %s cannot be written: %s", qPrintable(path), qPrintable(error));
}

namespace {

int g_terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_terminationPipe[1], &byte, 1);
}

// Two lines of standard input typed into the login window, then Enter: the same check as a
// person's typing, three attempts and all.
void typeLoginFromInput(TFLogin &login)
{
    QTextStream input(stdin);
    login.edtUserName->setText(input.readLine());
    login.edtPassword->setText(input.readLine());
    QTimer::singleShot(0, login.btnEnter, &QToolButton::click);
}

}  // namespace

TerminationRequest::TerminationRequest()
{
    // SIGTERM reaches the event loop through a pipe: a signal handler may only write a byte.
    if (g_terminationPipe[0] < 0 && ::pipe(g_terminationPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_terminationPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_terminationPipe[0], &byte, 1);
        Q_EMIT requested();
    });
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

TerminationRequest::~TerminationRequest()
{
    signal(SIGTERM, SIG_DFL);
}

int RunProgram(QApplication &app)
{
    InstallScreenFit();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption makerPage(QStringLiteral("maker-page"),
                                 QStringLiteral("Show the maker's settings page (maintenance)."));
    parser.addOption(makerPage);
    QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder of the settings and databases."),
                               QStringLiteral("DIR"));
    parser.addOption(dataDir);
    QCommandLineOption loginFromInput(
        QStringLiteral("login-from-stdin"),
        QStringLiteral("Type the first two lines of standard input (user name, password) into the login window."));
    parser.addOption(loginFromInput);
    QCommandLineOption trace(QStringLiteral("trace"),
                             QStringLiteral("Append every exchange with the panel to FILE (secrets masked)."),
                             QStringLiteral("FILE"));
    parser.addOption(trace);
    QCommandLineOption demoOption(QStringLiteral("demo"),
                                  QStringLiteral("Demonstration: a simulated panel and throw-away data with one sample "
                                                 "customer; the user's own data is not touched (--data-dir is "
                                                 "ignored)."));
    parser.addOption(demoOption);
    parser.process(app);

    TerminationRequest termination;
    // Asked to end while the start-up's own boxes are open ("data folder in use", the first
    // administrator, a warning): the box open is closed and the start goes no further.
    bool endRequested = false;
    const QMetaObject::Connection duringStart =
        QObject::connect(&termination, &TerminationRequest::requested, &app, [&endRequested] {
            endRequested = true;
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->done(QDialog::Rejected);
        });
    // Until the main window shows, closing a dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    auto *translator = new GreekQtTranslator(&app);
    QCoreApplication::installTranslator(translator);
    // Numbers, dates and the texts Qt takes from the locale in Greek, whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    WidgetFront front;
    // Declared before the data module, so that its databases close before its folder goes.
    DemoMode demo;
    const bool demonstration = parser.isSet(demoOption);
    if (demonstration) {
        QString error;
        if (!demo.start(&error)) {
            Front::instance().showMessage(u("Επίδειξη"), error, MessageIcon::Error);
            return 1;
        }
    }

    // The data module first: finds, upgrades and opens the databases; at the first start it asks
    // for the administrator.
    DataModule data;
    DataModuleOptions options;
    options.dataRoot = ResolveDataRoot(parser.value(dataDir));
    options.holdCurrentCustomer = true;
    QString firstAdministrator;  // named at this start: the login's user box shows it
    options.askAdministrator = [&firstAdministrator]() -> std::optional<AdministratorAccount> {
        TFFirstAdmin dialog;
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        firstAdministrator = dialog.userName();
        return AdministratorAccount{dialog.userName(), dialog.password()};
    };
    const bool created = data.DataModuleCreate(demonstration ? demo.dataOptions() : options);
    QObject::disconnect(duringStart);
    if (endRequested) {
        // Ended as asked, as the login's Cancel ends it.
        if (created)
            data.DataModuleDestroy();
        return 0;
    }
    if (!created)
        return 1;

    Session session(data);
    int result = 0;
    if (demonstration) {
        // The sample customer and the administrator of this start only: no login to type.
        QString error;
        if (!demo.open(data, session, &error)) {
            Front::instance().showMessage(u("Επίδειξη"), error, MessageIcon::Error);
            data.DataModuleDestroy();
            return 1;
        }
    } else {
        std::optional<LoginUser> user;
        TFLogin login([&](const QString &userName, const QString &password) {
            try {
                user = CheckLogin(data, userName, password);
            } catch (const DatabaseError &e) {
                Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
                user.reset();
            }
            if (!user)
                return TFLogin::Verdict::Refused;
            return user->mustSetPassword ? TFLogin::Verdict::PasswordNeeded : TFLogin::Verdict::Accepted;
        });
        login.setPasswordSetter([&](const QString &password) {
            return user && SetFirstPassword(data, user->access.value(QStringLiteral("ACCESS_ID")).toInt(), password);
        });
        if (!firstAdministrator.isEmpty())
            login.setUserName(firstAdministrator);
        if (parser.isSet(loginFromInput))
            typeLoginFromInput(login);
        QObject::connect(&termination, &TerminationRequest::requested, &login, &QDialog::reject);
        login.exec();
        if (!login.LoginSucceeded() || !user) {
            data.DataModuleDestroy();
            return 0;
        }
        session.setCurrentUser(user->access, user->administrator);
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto splash = std::make_unique<TFSplash>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    {
        TFMain main(&session, data.dataRoot());
        front.setMainWindow(&main);
        if (demonstration)
            demo.prepare(main);
        openProtocolTrace(*main.panelLink(), QCoreApplication::arguments(), data.settings());
        splash.reset();
        QApplication::restoreOverrideCursor();
        const QMap<QString, QVariant> form = readForm(data.settings());
        main.restorePlacement(form);
        QApplication::setQuitOnLastWindowClosed(true);
        if (parser.isSet(makerPage))
            main.showMakerPage();
        if (form.value(QStringLiteral("State")).toInt() == 1)
            main.showMinimized();
        else
            main.show();
        // Asked to end (the session ends, the system shuts down): as the Exit command.
        QObject::connect(&termination, &TerminationRequest::requested, &main, &QWidget::close);
        result = app.exec();
        writeForm(data.settings(), main.placement());
        front.setMainWindow(nullptr);
    }
    data.DataModuleDestroy();
    return result;
}

}  // namespace delvo
