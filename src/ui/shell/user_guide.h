#pragma once
// The program's own short user guide in Greek (getting started, connecting, the simulated panel),
// shipped inside the program and shown in a window of its own from the Help menu.

#include <QDialog>

class QTextBrowser;

namespace delvo {

class TFUserGuide : public QDialog {
    Q_OBJECT
public:
    explicit TFUserGuide(QWidget *parent = nullptr);
    QTextBrowser *browser() const { return m_browser; }

    // The guide's address inside the program.
    static QString address();

private:
    QTextBrowser *m_browser;
};

}  // namespace delvo
