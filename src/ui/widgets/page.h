#pragma once
// The base of every page hosted on a sheet of the main window.

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "core/base/rows.h"

class QBoxLayout;
class QLabel;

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

    // The buttons that talk to the panel, enabled and disabled together by EnablePanelCommands.
    QList<QWidget *> panelCommands() const;
    // The groups that edit the current customer, disabled as a whole while no customer exists.
    QList<QWidget *> customerEditingControls() const;

    // The page's own Get and Send (the keyboard's Get and Send of the current page press them);
    // null when the page has none.
    QPushButton *getButton() const { return m_getButton; }
    QPushButton *sendButton() const { return m_sendButton; }

    // EnablePanelCommands: enable the page's panel commands (a page with a command of its own
    // that follows other rules, such as a connect or cancel button, adds it here). senderName
    // names the button whose operation starts or ends, when one does.
    virtual void applyPanelCommands(const QString &senderName, bool enable, bool connectEnable);
    // The logged-in user's rights (a row of Access), for parts of the page a right shows.
    virtual void applyUserRights(const Row &access) { Q_UNUSED(access); }

protected:
    TFMain &mainWindow() const { return m_main; }
    void registerPanelCommand(QWidget *control) { m_panelCommands.append(control); }
    void registerCustomerEditing(QWidget *control) { m_editingControls.append(control); }
    // The page's main Get and Send (the first pair registered); send may be null.
    void registerGetSend(QPushButton *get, QPushButton *send)
    {
        if (!m_getButton) {
            m_getButton = get;
            m_sendButton = send;
        }
    }

private:
    TFMain &m_main;
    QList<QPointer<QWidget>> m_panelCommands;
    QList<QPointer<QWidget>> m_editingControls;
    QPointer<QPushButton> m_getButton;
    QPointer<QPushButton> m_sendButton;
};

// Whether a right of the logged-in user (a field of an Access row) is granted; unset is not.
bool RightGranted(const Row &access, const QString &right);

// A page that a later part of the program fills: its sheet shows only the title.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(TFMain &main, const QString &title, QWidget *parent = nullptr);
};

}  // namespace delvo
