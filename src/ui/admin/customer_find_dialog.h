#pragma once
// The find dialog ("Εύρεση πελάτη"): customers whose chosen column holds the typed text anywhere.
// The list is filled as far as it is shown (scrolling reads on), so that a keystroke costs the
// same with a hundred customers or a hundred thousand.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableView;

namespace delvo {

class CustomerRecords;
class MatchesModel;

class TFFindCustomer : public QDialog {
    Q_OBJECT
public:
    TFFindCustomer(CustomerRecords &records, QWidget *parent = nullptr);

    QTableView *grdCustomers;
    QLineEdit *edtSearch;
    QButtonGroup *rdgField;
    QPushButton *btnExit;

    // Re-runs the search with the chosen column and the search text.
    void runSearch();
    // Makes the customer of a grid row current and closes (the grid's double click).
    void chooseRow(int row);
    // The customer id of a listed row (-1 past the rows read so far).
    int idAt(int row) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    CustomerRecords &m_records;
    MatchesModel *m_matches;
};

}  // namespace delvo
