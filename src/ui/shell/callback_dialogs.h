#pragma once
// The dialogs of a call-back over TCP/IP: the SMS to send (TFSMS), the external address that could
// not be found (TFIPError), and the wait for the panel's connection (TFConnection).

#include <QDialog>

#include <functional>

class QPushButton;

namespace delvo {

// "Αποστολή SMS": the text to send and the phone to send it to, closed by OK.
class TFSMS : public QDialog {
    Q_OBJECT
public:
    TFSMS(const QString &smsText, const QString &phone, QWidget *parent = nullptr);
};

// "Σφάλμα ανάκτησης IP": asks the user to send the address by SMS himself, with an example line.
class TFIPError : public QDialog {
    Q_OBJECT
public:
    explicit TFIPError(const QString &exampleLine, QWidget *parent = nullptr);
};

// "Αναμονή για σύνδεση...": a running bar and "Ακύρωση", which calls cancel. Shown without
// blocking: the program listens meanwhile, and closes it when the panel connects.
class TFConnection : public QDialog {
    Q_OBJECT
public:
    TFConnection(std::function<void()> cancel, QWidget *parent = nullptr);
    QPushButton *btnCancel = nullptr;
};

}  // namespace delvo
