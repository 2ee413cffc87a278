#pragma once
// The base of every page hosted on a sheet of the main window.

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace delvo {

// A bold title label, `growPoints` larger than the parent's font.
QLabel *makeTitleLabel(const QString &text, QWidget *parent, int growPoints = 4);
// A row of push buttons {object name, caption} added to `layout`, left aligned.
QList<QPushButton *> addButtonRow(QWidget *parent, QBoxLayout *layout,
                                  const QList<QPair<const char *, const char *>> &buttons);
// A plain white background for borderless windows.
void paintWhite(QWidget *window);

class TFMain;

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(TFMain &main, QWidget *parent = nullptr) : QWidget(parent), m_main(main) {}

    // The maker's settings page's "Εμφάνιση" box changed: pages with code boxes show them in clear
    // (inClear) or masked.
    virtual void ApplyCodeVisibility(bool inClear) { Q_UNUSED(inClear); }

    // The page's sheet was shown (the sheet's show event).
    virtual void enterSheet() {}
    // The focus left the page: the exit handler of pages that ask about their own transactions.
    virtual void leaveSheet() {}
    // The main window closes (after its close query agreed): pages save their settings.
    virtual void formClose() {}

protected:
    TFMain &mainWindow() const { return m_main; }

private:
    TFMain &m_main;
};

// A page that a later part of the program fills: its sheet shows only the title.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(TFMain &main, const QString &title, QWidget *parent = nullptr);
};

using PageFactory = Page *(*)(TFMain &main);

template <typename T>
Page *makePage(TFMain &main)
{
    return new T(main);
}

struct PageSlot {
    const char *sheet;   // object name of the sheet that hosts the page
    PageFactory create;  // nullptr until the page is built
};

// The pages in the order the main window creates them.
const QList<PageSlot> &pageSlots();

}  // namespace delvo
