/*
 * Runs the program against a panel simulator and throw-away data. start finds the simulator near
 * the program, launches it on a pseudo-terminal, reads the device path it prints and makes a
 * random password. dataOptions points the data module at the temporary folder and answers the
 * administrator request with the demo user and that password. open adds a sample customer and logs
 * the demo user in, and prepare points the communication page at the simulated device. The other
 * methods use the device path and password that start sets, so start must succeed first; the
 * destructor stops the simulator.
 */
#include "ui/shell/demo.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QRandomGenerator>

#include "core/base/text.h"
#include "core/base/version.h"
#include "core/database/customer_records.h"
#include "core/database/data_module.h"
#include "core/database/user_records.h"
#include "core/session/session.h"
#include "ui/admin/modem_page.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

constexpr int kSimulatorStartMs = 10000;
constexpr int kSimulatorStopMs = 3000;
constexpr char kDemoUser[] = "demo";

}  // namespace

DemoMode::~DemoMode()
{
    // There is nothing to stop if the simulator was never started or has already exited.
    if (m_simulator.state() == QProcess::NotRunning)
        return;
    // terminate asks the process to end; kill follows only if it is still running after 3000 ms,
    // and the second wait collects it.
    m_simulator.terminate();
    if (!m_simulator.waitForFinished(kSimulatorStopMs)) {
        m_simulator.kill();
        m_simulator.waitForFinished(kSimulatorStopMs);
    }
}

QString DemoMode::simulatorProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    // The simulator beside the executable is tried first, then the one at a path relative to the
    // executable's folder.
    for (const QString &candidate : {here.filePath(QStringLiteral("delvolite-panelsim")),
                                     here.filePath(QStringLiteral("../tools/panelsim/delvolite-panelsim"))}) {
        const QFileInfo file(candidate);
        // A directory, or a file that cannot be executed, is skipped; the canonical path resolves
        // the ".." of the second candidate.
        if (file.isFile() && file.isExecutable())
            return file.canonicalFilePath();
    }
    return QString();
}

bool DemoMode::start(QString *error)
{
    if (!m_root.isValid()) {
        *error = u("Δεν δημιουργήθηκε προσωρινός φάκελος για την επίδειξη: %1").arg(m_root.errorString());
        return false;
    }
    const QString program = simulatorProgram();
    if (program.isEmpty()) {
        *error = u("Δεν βρέθηκε ο προσομοιωτής πίνακα (delvolite-panelsim) δίπλα στο πρόγραμμα.");
        return false;
    }
    // The panel answers the codes every new customer gets (panel code and access code 0000).
    m_simulator.setProgram(program);
    // Firmware 10.5 is the first Kestra32 firmware that tells its system information (keypads,
    // module), so the demonstration fills that page too.
    m_simulator.setArguments({QStringLiteral("--pty"), QStringLiteral("--model"), QStringLiteral("kestra32"),
                              QStringLiteral("--firmware"), QStringLiteral("10.5"), QStringLiteral("--panel-code"),
                              QStringLiteral("0000"), QStringLiteral("--access-code"), QStringLiteral("0000")});
    // The simulator's stderr goes to the program's own stderr, so only the simulator's stdout is
    // read here.
    m_simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_simulator.start();
    if (!m_simulator.waitForStarted(kSimulatorStartMs)) {
        *error = u("Ο προσομοιωτής πίνακα δεν ξεκίνησε: %1").arg(m_simulator.errorString());
        return false;
    }
    // Its first line is the pseudo-terminal's device path.
    while (!m_simulator.canReadLine() && m_simulator.state() == QProcess::Running)
        m_simulator.waitForReadyRead(kSimulatorStartMs);
    m_device = QString::fromLocal8Bit(m_simulator.readLine()).trimmed();
    if (m_device.isEmpty() || !QFileInfo::exists(m_device)) {
        *error = u("Ο προσομοιωτής πίνακα δεν έδωσε τερματικό.");
        return false;
    }
    // A password for this start only: the throw-away databases go with the program's end.
    m_password = QString::number(QRandomGenerator::system()->generate64(), 36);
    return true;
}

DataModuleOptions DemoMode::dataOptions() const
{
    DataModuleOptions options;
    options.dataRoot = m_root.path();
    options.holdCurrentCustomer = true;
    // The lambda captures a copy, so it does not refer to this DemoMode.
    const QString password = m_password;
    options.askAdministrator = [password]() -> std::optional<AdministratorAccount> {
        return AdministratorAccount{QLatin1String(kDemoUser), password};
    };
    return options;
}

bool DemoMode::open(DataModule &data, Session &session, QString *error) const
{
    CustomerRecords customers(data);
    const Row fields{{QStringLiteral("LASTNAME"), u("Δείγμα")},
                     {QStringLiteral("FIRSTNAME"), u("Πελάτης επίδειξης")},
                     {QStringLiteral("TOWN"), u("Αθήνα")}};
    // add returns a negative id on failure, with error filled in.
    if (customers.add(fields, error) < 0)
        return false;
    // Uses the same user and password that askAdministrator gave, so the login succeeds only for
    // data opened with dataOptions.
    const std::optional<LoginUser> user = CheckLogin(data, QLatin1String(kDemoUser), m_password);
    if (!user) {
        *error = u("Η σύνδεση του χρήστη της επίδειξης απέτυχε.");
        return false;
    }
    session.setCurrentUser(user->access, user->administrator);
    return true;
}

void DemoMode::prepare(TFMain &main) const
{
    // Only a communication page that is a TfrmModem gets the device; otherwise only the title
    // changes.
    if (auto *communication = qobject_cast<TfrmModem *>(main.page(QStringLiteral("tabCommunication")))) {
        // click emits clicked as well as toggled, so the page reacts as if the person had chosen
        // the option.
        communication->rdbDirectConnection->click();
        communication->cmbComPort->setEditText(m_device);
    }
    main.setWindowTitle(ProgramTitle() + u(" — Επίδειξη: προσομοιωμένος πίνακας στο %1, προσωρινά δεδομένα").arg(m_device));
}

}  // namespace delvo
