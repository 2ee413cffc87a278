#pragma once
// TFLogin: user name and password before anything else is shown; three attempts.
// TFFirstAdmin: at the first start with no users, asks for the administrator's name and password.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace delvo {

class TFLogin : public QDialog {
    Q_OBJECT
public:
    // verify(user name, password) -> the pair matches a user.
    using Verifier = std::function<bool(const QString &userName, const QString &password)>;
    static constexpr int kMaxAttempts = 3;
    static constexpr int kFadeTickMs = 1;
    static constexpr int kFadeInStep = 5;
    static constexpr int kFadeOutStep = 20;

    explicit TFLogin(Verifier verify, QWidget *parent = nullptr);

    bool LoginSucceeded() const { return m_loginSucceeded; }
    int failedAttempts() const { return m_failedAttempts; }
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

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

    Verifier m_verify;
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

}  // namespace delvo
