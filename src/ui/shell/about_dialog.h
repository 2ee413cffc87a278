#pragma once
// The About box with the program's version.

#include <QDialog>

namespace delvo {

class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget *parent = nullptr);
};

}  // namespace delvo
