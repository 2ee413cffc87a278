#pragma once
// A program run for GUI tests: a data module on a fresh temporary data root (first start with an
// administrator "Admin" / "secret"), the session and, on demand, the main window.

#include <QTemporaryDir>
#include <memory>

#include "core/database/data_module.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"

namespace delvo::test {

class ShellFixture {
public:
    static constexpr const char *kAdminName = "Admin";
    static constexpr const char *kAdminPassword = "secret";

    ShellFixture();
    ~ShellFixture();

    bool isOpen() const { return m_open; }
    QString dataRoot() const { return m_dir.path(); }
    DataModule &data() { return m_data; }
    Session &session() { return *m_session; }
    CustomerRecords &customers() { return m_session->customers(); }

    // The main window for the administrator (or for `user` when given).
    TFMain &mainWindow();
    TFMain &mainWindowFor(const Row &user, bool administrator);

    // Closes the databases and opens them again (as a new start of the program would).
    bool reopen();

private:
    bool open();

    QTemporaryDir m_dir;
    DataModule m_data;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<TFMain> m_main;
    bool m_open = false;
};

}  // namespace delvo::test
