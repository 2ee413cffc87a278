#pragma once
// The find dialog ("Εύρεση πελάτη"): customers whose chosen column begins with the typed text.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace delvo {

class CustomerRecords;

class TFFindCustomer : public QDialog {
    Q_OBJECT
public:
    TFFindCustomer(CustomerRecords &records, QWidget *parent = nullptr);

    QTableWidget *grdCustomers;
    QLineEdit *edtSearch;
    QButtonGroup *rdgField;
    QPushButton *btnExit;

    // Re-runs the search with the chosen column and the search text.
    void runSearch();
    // Makes the customer of a grid row current and closes (the grid's double click).
    void chooseRow(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CustomerRecords &m_records;
};

}  // namespace delvo
