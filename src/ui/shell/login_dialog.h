#pragma once
// TFLogin: user name and password before anything else is shown; three attempts.
// TFFirstAdmin: at the first start with no users, asks for the administrator's name and password.
// TFSetPassword: a user who has no password yet sets one (typed twice) before the program opens.

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace delvo {

class TFLogin : public QDialog {
    Q_OBJECT
public:
    // What the check of a user name and password found.
    enum class Verdict {
        Refused,         // no such user, or the password does not verify
        Accepted,        // the pair matches a user
        PasswordNeeded,  // the user has no password yet: one is set before the login succeeds
    };
    using Verifier = std::function<Verdict(const QString &userName, const QString &password)>;
    // Stores the new password of the user the last check answered PasswordNeeded for.
    using PasswordSetter = std::function<bool(const QString &password)>;
    static constexpr int kMaxAttempts = 3;
    static constexpr int kFadeTickMs = 1;
    static constexpr int kFadeInStep = 5;
    static constexpr int kFadeOutStep = 20;

    explicit TFLogin(Verifier verify, QWidget *parent = nullptr);

    bool LoginSucceeded() const { return m_loginSucceeded; }
    int failedAttempts() const { return m_failedAttempts; }
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }
    void setPasswordSetter(PasswordSetter setter) { m_setPassword = std::move(setter); }
    // Asks for the new password (TFSetPassword by default); nothing when the person cancels.
    std::function<std::optional<QString>(const QString &userName)> askNewPassword;
    // The user box filled in (the administrator just named at the first start); the password
    // box takes the focus.
    void setUserName(const QString &userName);

    QLineEdit *edtUserName;
    QLineEdit *edtPassword;
    QToolButton *btnEnter;
    QToolButton *btnCancel;
    QLabel *lblUserName;
    QLabel *lblPassword;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void checkLogin();
    void btnCancelClick();

    void refuse();

    Verifier m_verify;
    PasswordSetter m_setPassword;
    std::function<void()> m_beep;
    bool m_loginSucceeded = false;
    int m_failedAttempts = 0;
    int m_fadeIn = 0;
    int m_fadeOut = 255;
    bool m_closing = false;
    QTimer *m_fadeInTimer;
    QPoint m_dragOffset;
};

class TFFirstAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TFFirstAdmin(QWidget *parent = nullptr);
    QString userName() const;
    QString password() const;

    QLineEdit *edtUserName;
    QLineEdit *edtPassword;
    QLineEdit *edtPasswordAgain;
    QLabel *lblError;

    void accept() override;
};

class TFSetPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFSetPassword(const QString &userName, QWidget *parent = nullptr);
    QString password() const;

    QLineEdit *edtPassword;
    QLineEdit *edtPasswordAgain;
    QLabel *lblError;

    void accept() override;
};

// Why a password typed twice cannot be taken (empty, or the two differ); empty when it can.
QString PasswordPairFault(const QString &password, const QString &again);

}  // namespace delvo
