#pragma once
// TFTransportKey ("Κλειδί μεταφοράς TCP/IP"): the transport key and initialisation vector with which
// the station keys travel to and from the Nexor modules, entered in the program. The stored values
// are never shown; their check value is, so that two workstations can see that they hold the same
// pair. Reached from the TCP/IP page and from the Communication menu.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace delvo {

class DataModule;

class TFTransportKey : public QDialog {
    Q_OBJECT
public:
    // data: the open databases and the settings file (null: nothing can be stored).
    explicit TFTransportKey(DataModule *data, QWidget *parent = nullptr);

    QLineEdit *edtTransportKey = nullptr;
    QLineEdit *edtTransportIV = nullptr;
    QLabel *lblFormatRule = nullptr;
    QLabel *lblStoredCheckValue = nullptr;  // of what is stored
    QLabel *lblTypedCheckValue = nullptr;   // of what the boxes hold
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // "Αποθήκευση": a box out of the format rule gets its message and keeps the dialog open;
    // otherwise both values are stored and the dialog closes. False when nothing was stored.
    bool btnOKClick();

    // The check value line for a pair of values ("Τιμή ελέγχου: 50FE67", or that none is set).
    static QString checkValueText(const QString &checkValue);

private:
    void showCheckValues();

    DataModule *m_data;
};

// Shows the dialog modally (the TCP/IP page's button and the Communication menu's entry).
void ShowTransportKeyDialog(DataModule *data, QWidget *parent);

}  // namespace delvo
