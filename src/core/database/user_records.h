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
    Row access;                    // the Access row (PASSWORD left out)
    bool administrator;            // the first row in table order
    bool mustSetPassword = false;  // no password stored yet: one is set before the program opens
};

// A user that may not be stored: without a name, or without a password.
struct IncompleteUser {
    int row;
    QString column;  // "USERNAME" or "PASSWORD"
    QString text;    // the message, IncompleteUserText
};

// The caption and text of the message about a user without a name or a password.
QString IncompleteUserCaption();
QString IncompleteUserText(bool nameMissing, const QString &userName);

// The login: DataModule::checkLogin (the first Access row in table order whose USERNAME equals
// `userName` without regard to letter case, verified and, when stored in the clear, re-hashed),
// with that user's row and whether it is the administrator. A user without a password (an older
// file may hold one) matches an empty entry only with mustSetPassword set.
std::optional<LoginUser> CheckLogin(DataModule &data, const QString &userName, const QString &password);
// The password of a user who logged in without one: stored hashed and committed. False for an
// empty password or on an engine error (shown).
bool SetFirstPassword(DataModule &data, int accessId, const QString &password);

class UserRecords {
public:
    explicit UserRecords(DataModule &data);  // opens Access when it is not open
    SchemaTableModel *model() const;

    // "Νέος χρήστης": a row with empty name and password, CUSTOMERS and STATUS granted, the other
    // rights left to their column defaults. Returns its row.
    int addUser();
    // "Διαγραφή": refused (false) for the administrator's row and when fewer than two users exist.
    bool removeUser(int row);
    // The first user without a name or a password, in table order.
    std::optional<IncompleteUser> incompleteUser() const;
    // "Αποθήκευση": commit and reopen (the first row becomes current). Refused (false, nothing
    // stored) while incompleteUser() names a user.
    bool save();
    // The exit handler: asks about a pending transaction (Yes commits, No rolls back); reopens.
    // Yes with an incomplete user shows why and rolls back.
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
