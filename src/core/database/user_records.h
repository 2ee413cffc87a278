#pragma once
// Users (table Access) and central stations (table Station): the login check, and the edits of the
// users and stations pages, each inside its own database's transaction.

#include <QString>
#include <optional>

#include "core/base/rows.h"

namespace delvo {

class DataModule;
class SchemaTableModel;

struct LoginUser {
    Row access;          // the Access row (PASSWORD left out)
    bool administrator;  // the first row in table order
};

// The login: DataModule::checkLogin (the first Access row in table order whose USERNAME equals
// `userName` without regard to letter case, verified and, when stored in the clear, re-hashed),
// with that user's row and whether it is the administrator.
std::optional<LoginUser> CheckLogin(DataModule &data, const QString &userName, const QString &password);

class UserRecords {
public:
    explicit UserRecords(DataModule &data);  // opens Access when it is not open
    SchemaTableModel *model() const;

    // "Νέος χρήστης": a row with empty name and password, CUSTOMERS and STATUS granted, the other
    // rights left to their column defaults. Returns its row.
    int addUser();
    // "Διαγραφή": refused (false) for the administrator's row and when fewer than two users exist.
    bool removeUser(int row);
    // "Αποθήκευση": commit and reopen (the first row becomes current).
    bool save();
    // The exit handler: asks about a pending transaction (Yes commits, No rolls back); reopens.
    void leave();
    // Sets a new password for a row through DataModule::setUserPassword (stored hashed; empty: no
    // password), inside the users transaction like every other edit of the page.
    bool setPassword(int row, const QString &password);
    static bool isAdministratorRow(int row) { return row == 0; }

private:
    DataModule &m_data;
};

class StationRecords {
public:
    explicit StationRecords(DataModule &data);  // opens Station when it is not open
    SchemaTableModel *model() const;

    // "Νέος σταθμός" with the entered name; returns the new row (-1 on failure).
    int addStation(const QString &name);
    // "Διαγραφή" after the question; commits. Returns false when nothing was deleted.
    bool removeStation(int row);
    // "Αποθήκευση": commit and reopen; returns the row to make current again.
    int save(int row);
    // The exit handler.
    void leave();

private:
    DataModule &m_data;
};

}  // namespace delvo
