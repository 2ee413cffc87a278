#pragma once
// TFSplash ("Marlock"): the borderless white picture window shown while the main window is built.

#include <QWidget>

namespace delvo {

class TFSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFSplash(QWidget *parent = nullptr);
};

}  // namespace delvo
