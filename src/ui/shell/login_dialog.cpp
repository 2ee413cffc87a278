/*
 * Provides the login dialog and two dialogs that set a password. TFLogin fades in, sends the typed
 * name and password to its verifier, and accepts, asks for a new password, or counts a refusal
 * until kMaxAttempts ends the dialog. Its done() override fades out in a nested event loop, then
 * closes with a result taken from m_loginSucceeded. TFFirstAdmin and TFSetPassword accept only
 * once PasswordPairFault finds no fault in their two password boxes.
 */
#include "ui/shell/login_dialog.h"

#include "ui/widgets/page.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace delvo {

namespace {

// Window opacity where the platform has it (the off-screen test platform has not).
void setOpacity(QWidget *window, int level)
{
    // The platform check is computed once per process. The level is clamped to 0..255 and scaled
    // to 0.0..1.0; for example, 128 gives about 0.502.
    static const bool supported = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                                  QGuiApplication::platformName() != QLatin1String("minimal");
    if (supported)
        window->setWindowOpacity(qBound(0, level, 255) / 255.0);
}

// The buttons are connected to the virtual QDialog::accept, so a subclass's accept override, such
// as the checks in TFFirstAdmin and TFSetPassword, runs on OK.
QDialogButtonBox *addOkCancel(QDialog *dialog, QFormLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Άκυρο"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addRow(buttons);
    return buttons;
}

QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblError"));
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

}  // namespace

// The two password boxes of a dialog: taken, or the fault shown and the box to mend focused.
static bool passwordPairTaken(QLineEdit *password, QLineEdit *again, QLabel *error)
{
    // Only the second box is cleared. Focus goes to the first box when it is empty, otherwise to
    // the second. For example, "abc" and "abd" give the mismatch message, with the second box
    // cleared and focused.
    const QString fault = PasswordPairFault(password->text(), again->text());
    if (fault.isEmpty())
        return true;
    error->setText(fault);
    again->clear();
    (password->text().isEmpty() ? password : again)->setFocus();
    return false;
}

// Emptiness is tested before equality, so two empty boxes report the empty-password message, not a
// mismatch. An empty return means the pair is acceptable.
QString PasswordPairFault(const QString &password, const QString &again)
{
    if (password.isEmpty())
        return QString::fromUtf8("Δώστε κωδικό: ο κωδικός δεν μπορεί να είναι κενός.");
    if (password != again)
        return QString::fromUtf8("Οι δύο κωδικοί δεν είναι ίδιοι.");
    return {};
}

// The default askNewPassword opens a TFSetPassword parented to this dialog and returns nullopt
// when it is cancelled. The beep defaults to QApplication::beep.
TFLogin::TFLogin(Verifier verify, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      m_verify(std::move(verify)),
      m_beep([] { QApplication::beep(); }),
      m_fadeInTimer(new QTimer(this))
{
    askNewPassword = [this](const QString &userName) -> std::optional<QString> {
        TFSetPassword dialog(userName, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.password();
    };
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Delvo Lite Login"));
    paintWhite(this);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 8, 8, 16);
    QLabel *title = makeTitleLabel(QStringLiteral("Delvo Lite"), this, 6);
    btnCancel = new QToolButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("✕"));
    btnCancel->setAutoRaise(true);
    lblUserName = new QLabel(QString::fromUtf8("Χρήστης"), this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblPassword = new QLabel(QString::fromUtf8("Κωδικός"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnEnter = new QToolButton(this);
    btnEnter->setObjectName(QStringLiteral("btnEnter"));
    btnEnter->setText(QStringLiteral("➜"));
    lblUserName->setBuddy(edtUserName);
    lblPassword->setBuddy(edtPassword);

    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(btnCancel, 0, 2, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(lblUserName, 1, 0);
    layout->addWidget(edtUserName, 1, 1);
    layout->addWidget(lblPassword, 2, 0);
    layout->addWidget(edtPassword, 2, 1);
    layout->addWidget(btnEnter, 2, 2);
    layout->setColumnMinimumWidth(1, 200);

    edtUserName->installEventFilter(this);
    edtPassword->installEventFilter(this);
    connect(btnEnter, &QToolButton::clicked, this, &TFLogin::checkLogin);
    connect(btnCancel, &QToolButton::clicked, this, &TFLogin::btnCancelClick);

    // Fade in: every tick the opacity grows by 5 of 255.
    setOpacity(this, 0);
    m_fadeInTimer->setInterval(kFadeTickMs);
    connect(m_fadeInTimer, &QTimer::timeout, this, [this] {
        setOpacity(this, m_fadeIn);
        m_fadeIn += kFadeInStep;
        // Once the count reaches 255, full opacity is set explicitly, so the dialog ends fully
        // opaque even when the last step overshoots.
        if (m_fadeIn >= 255) {
            setOpacity(this, 255);
            m_fadeInTimer->stop();
        }
    });
    m_fadeInTimer->start();
    adjustSize();
}

// Return or Enter in either box runs checkLogin; any other key is passed on normally.
bool TFLogin::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == edtUserName || watched == edtPassword) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            checkLogin();
            return true;  // the Enter key is swallowed
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFLogin::checkLogin()
{
    // Once done() has started, checks are ignored. The fade-out runs a nested event loop in which
    // key presses and clicks can still arrive.
    if (m_closing)
        return;
    // Without a verifier, every attempt is refused.
    const Verdict verdict = m_verify ? m_verify(edtUserName->text(), edtPassword->text()) : Verdict::Refused;
    if (verdict == Verdict::PasswordNeeded) {
        // An account without a password opens only once it has one.
        const std::optional<QString> password =
            askNewPassword ? askNewPassword(edtUserName->text().trimmed()) : std::nullopt;
        // Cancelling, an empty password, a missing setter, or a setter returning false all leave
        // the dialog open with the password box cleared. This path does not count as a failed
        // attempt. On success, login proceeds without verifying again.
        if (!password || password->isEmpty() || !m_setPassword || !m_setPassword(*password)) {
            edtPassword->clear();
            edtPassword->setFocus();
            return;
        }
    } else if (verdict != Verdict::Accepted) {
        refuse();
        return;
    }
    // The flag is set before accept because done() ignores its argument and takes the result from
    // this flag.
    m_loginSucceeded = true;
    accept();
}

void TFLogin::setUserName(const QString &userName)
{
    edtUserName->setText(userName);
    edtPassword->setFocus();
}

void TFLogin::refuse()
{
    if (m_beep)
        m_beep();
    edtPassword->clear();
    edtPassword->setFocus();
    // Each refusal counts. On the kMaxAttempts-th one, the dialog ends as rejected.
    if (++m_failedAttempts >= kMaxAttempts) {
        m_loginSucceeded = false;
        reject();
    }
}

void TFLogin::btnCancelClick()
{
    m_loginSucceeded = false;
    reject();
}

// done() runs only once. When the dialog is visible, the caller is blocked in a nested loop until
// the fade-out reaches 15 or less. A hidden dialog closes at once. Escape, the cross button, or
// any other accept or reject call ends as Accepted only if m_loginSucceeded is true.
void TFLogin::done(int result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_fadeInTimer->stop();
    // Fade out: every tick the opacity drops by 20; the dialog closes once it is 15 or less.
    if (isVisible()) {
        QEventLoop loop;
        QTimer fadeOut;
        fadeOut.setInterval(kFadeTickMs);
        connect(&fadeOut, &QTimer::timeout, &loop, [this, &loop, &fadeOut] {
            setOpacity(this, m_fadeOut);
            m_fadeOut -= kFadeOutStep;
            if (m_fadeOut <= 15) {
                fadeOut.stop();
                loop.quit();
            }
        });
        fadeOut.start();
        loop.exec();
    }
    QDialog::done(m_loginSucceeded ? QDialog::Accepted : QDialog::Rejected);
    Q_UNUSED(result);
}

// startSystemMove hands the drag to the window system. When it is unavailable or fails, the offset
// from the frame's top-left corner is kept, and mouseMoveEvent moves the window by hand.
void TFLogin::mousePressEvent(QMouseEvent *event)
{
    // A click anywhere on the surface drags the dialog, as the caption would.
    if (event->button() == Qt::LeftButton) {
        if (windowHandle() && windowHandle()->startSystemMove())
            return;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void TFLogin::mouseMoveEvent(QMouseEvent *event)
{
    // A null offset means no manual drag was started, so the move is skipped.
    if (event->buttons() & Qt::LeftButton && !m_dragOffset.isNull())
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

TFFirstAdmin::TFFirstAdmin(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FFirstAdmin"));
    setWindowTitle(QStringLiteral("Delvo Lite"));
    auto *layout = new QFormLayout(this);
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = passwordBox(this, "edtPassword");
    edtPasswordAgain = passwordBox(this, "edtPasswordAgain");
    lblError = errorLabel(this);
    layout->addRow(new QLabel(QString::fromUtf8("Διαχειριστής"), this));
    layout->addRow(QString::fromUtf8("Χρήστης"), edtUserName);
    layout->addRow(QString::fromUtf8("Κωδικός"), edtPassword);
    layout->addRow(QString::fromUtf8("Κωδικός (ξανά)"), edtPasswordAgain);
    layout->addRow(lblError);
    addOkCancel(this, layout);
}

// The name is trimmed; password() returns the password exactly as typed.
QString TFFirstAdmin::userName() const
{
    return edtUserName->text().trimmed();
}

QString TFFirstAdmin::password() const
{
    return edtPassword->text();
}

// Overriding accept means the OK button runs these checks first. On any fault the dialog stays
// open with the message shown.
void TFFirstAdmin::accept()
{
    // The name must be given and the password typed the same twice.
    if (userName().isEmpty()) {
        lblError->setText(QString::fromUtf8("Δώστε όνομα χρήστη."));
        edtUserName->setFocus();
        return;
    }
    if (passwordPairTaken(edtPassword, edtPasswordAgain, lblError))
        QDialog::accept();
}

TFSetPassword::TFSetPassword(const QString &userName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FSetPassword"));
    setWindowTitle(QStringLiteral("Delvo Lite"));
    auto *layout = new QFormLayout(this);
    edtPassword = passwordBox(this, "edtPassword");
    edtPasswordAgain = passwordBox(this, "edtPasswordAgain");
    lblError = errorLabel(this);
    // The user's name is put into the intro text, so it is clear which account is getting a
    // password.
    auto *intro = new QLabel(QString::fromUtf8("Ο χρήστης \"%1\" δεν έχει κωδικό.\n"
                                               "Ορίστε κωδικό για να συνεχίσετε.").arg(userName), this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    layout->addRow(intro);
    layout->addRow(QString::fromUtf8("Νέος κωδικός"), edtPassword);
    layout->addRow(QString::fromUtf8("Νέος κωδικός (ξανά)"), edtPasswordAgain);
    layout->addRow(lblError);
    addOkCancel(this, layout);
}

QString TFSetPassword::password() const
{
    return edtPassword->text();
}

// The same pair check as TFFirstAdmin, without a name field.
void TFSetPassword::accept()
{
    if (passwordPairTaken(edtPassword, edtPasswordAgain, lblError))
        QDialog::accept();
}

}  // namespace delvo
