#pragma once
// TfrmPhones ("Τηλέφωνα"): the thirteen telephone numbers of the current customer with their
// slow-dialling boxes, and the Get and Send of the phones area.

#include <QList>

#include "ui/widgets/area_page.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace delvo {

class TfrmPhones : public AreaPage {
    Q_OBJECT
public:
    explicit TfrmPhones(TFMain &main);

    // The number boxes and slow-dial boxes in image order (channel A 1-3, channel B 1-3, station A
    // 1-3, station B 1-3, call-back), and the five groups in the same order.
    QList<QLineEdit *> phoneBoxes;
    QList<QCheckBox *> slowBoxes;
    QList<QGroupBox *> groups;
    QPushButton *btnGetPhones = nullptr;
    QPushButton *btnSendPhones = nullptr;

    void btnGetPhonesClick() { runGet(); }
    void btnSendPhonesClick() { runSend(); }

    // A slow-dial box was clicked: every number gets the length its box allows, and a slow-dial
    // number of 18 characters loses its last one, with the message.
    void slowBoxClick();

protected:
    void sendRows(TableSet &tables) override;

private:
    void applyMaxLengths();
    // The rule on every change of a number box: anything but digits and one comma (never first)
    // empties the box, as a paste would bring in.
    void phoneBoxChanged(QLineEdit *box);
};

}  // namespace delvo
