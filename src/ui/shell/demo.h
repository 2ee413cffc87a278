#pragma once
// Demonstration mode (--demo): the program on the simulated panel, without any hardware and
// without touching the user's own data. A throw-away data root holds one sample customer and an
// administrator with a password made up at this start (the login is skipped); the simulated panel
// runs as a separate process on a pseudo-terminal, with the sample customer's codes; the
// communication page is pointed at it and the title bar says so. Everything goes away at the end.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "core/database/data_module.h"

namespace delvo {

class Session;
class TFMain;

class DemoMode {
public:
    DemoMode() = default;
    ~DemoMode();
    DemoMode(const DemoMode &) = delete;
    DemoMode &operator=(const DemoMode &) = delete;

    // The throw-away data root and the simulated panel; false with *error when either cannot be had.
    bool start(QString *error);
    QString dataRoot() const { return m_root.path(); }
    QString devicePath() const { return m_device; }

    // The data module's options: the throw-away root, and the administrator made up for this start.
    DataModuleOptions dataOptions() const;
    // After the data module opened: the sample customer, and the session logged in as that
    // administrator; false with *error.
    bool open(DataModule &data, Session &session, QString *error) const;

    // The communication page on the simulated panel's cable, and the title bar.
    void prepare(TFMain &main) const;

    // Where the simulated panel's program is: beside this program, or in its build tree.
    static QString simulatorProgram();

private:
    QTemporaryDir m_root;
    QProcess m_simulator;
    QString m_device;
    QString m_password;
};

}  // namespace delvo
