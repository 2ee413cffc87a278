#pragma once
// TFInputName ("Ονομασία"): asks for a name; the caller reads edtInputName after an OK result.

#include <QDialog>

class QLineEdit;

namespace delvo {

class TFInputName : public QDialog {
    Q_OBJECT
public:
    explicit TFInputName(QWidget *parent = nullptr);
    QString name() const;
    QLineEdit *edtInputName;

protected:
    void showEvent(QShowEvent *event) override;
};

}  // namespace delvo
