/*
 * Implements the program's Front interface with real Qt widgets. WidgetFront registers itself
 * through Front::install when built and installs null again when destroyed. It shows message boxes
 * built by makeBox with Greek button captions, and forwards status text, progress, lamps, on-line
 * state and status-timer calls to the main window once setMainWindow has supplied one. m_main is a
 * QPointer, so every forwarding call does nothing while there is no main window or after it is
 * destroyed. Alongside it, GreekQtTranslator answers Qt's own texts from a fixed table, BlinkFrame
 * outlines a widget in blinking red, and NotificationPopup shows a corner note that closes itself.
 */
#include "ui/shell/gui_front.h"

#include <utility>

#include "ui/shell/callback_dialogs.h"
#include "ui/shell/panel_compare_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <QFileDialog>

#include "ui/pages/status_page.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

// Qt's own texts, by source text, for the dialogs the program uses.
const QHash<QString, QString> &greekQtTexts()
{
    // Built once, on the first call. Keys must match Qt's source texts exactly, including the
    // ampersand mnemonic markers, which is why pairs such as "Cancel" and "&Cancel" each need
    // their own entry. A text that is not listed makes value() return an empty string.
    static const QHash<QString, QString> texts = {
        // standard buttons (QPlatformTheme, QDialogButtonBox, QMessageBox)
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("&OK"), QStringLiteral("OK")},
        {QStringLiteral("Cancel"), QStringLiteral("Άκυρο")},
        {QStringLiteral("&Cancel"), QStringLiteral("Άκυρο")},
        {QStringLiteral("&Yes"), QStringLiteral("Ναι")},
        {QStringLiteral("Yes"), QStringLiteral("Ναι")},
        {QStringLiteral("&No"), QStringLiteral("Όχι")},
        {QStringLiteral("No"), QStringLiteral("Όχι")},
        {QStringLiteral("Yes to &All"), QStringLiteral("Ναι σε όλα")},
        {QStringLiteral("N&o to All"), QStringLiteral("Όχι σε όλα")},
        {QStringLiteral("Close"), QStringLiteral("Κλείσιμο")},
        {QStringLiteral("&Close"), QStringLiteral("Κλείσιμο")},
        {QStringLiteral("Save"), QStringLiteral("Αποθήκευση")},
        {QStringLiteral("&Save"), QStringLiteral("Αποθήκευση")},
        {QStringLiteral("Save All"), QStringLiteral("Αποθήκευση όλων")},
        {QStringLiteral("Open"), QStringLiteral("Άνοιγμα")},
        {QStringLiteral("&Open"), QStringLiteral("Άνοιγμα")},
        {QStringLiteral("Discard"), QStringLiteral("Απόρριψη")},
        {QStringLiteral("Don't Save"), QStringLiteral("Χωρίς αποθήκευση")},
        {QStringLiteral("Abort"), QStringLiteral("Διακοπή")},
        {QStringLiteral("Retry"), QStringLiteral("Επανάληψη")},
        {QStringLiteral("Ignore"), QStringLiteral("Παράβλεψη")},
        {QStringLiteral("Help"), QStringLiteral("Βοήθεια")},
        {QStringLiteral("Apply"), QStringLiteral("Εφαρμογή")},
        {QStringLiteral("Reset"), QStringLiteral("Επαναφορά")},
        {QStringLiteral("Restore Defaults"), QStringLiteral("Επαναφορά προεπιλογών")},
        {QStringLiteral("Show Details..."), QStringLiteral("Λεπτομέρειες...")},
        {QStringLiteral("Hide Details..."), QStringLiteral("Απόκρυψη λεπτομερειών...")},
        // context menus of line edits, text areas and spin boxes
        {QStringLiteral("&Undo"), QStringLiteral("&Αναίρεση")},
        {QStringLiteral("&Redo"), QStringLiteral("Ε&πανάληψη")},
        {QStringLiteral("Cu&t"), QStringLiteral("Απο&κοπή")},
        {QStringLiteral("&Copy"), QStringLiteral("&Αντιγραφή")},
        {QStringLiteral("&Paste"), QStringLiteral("Επι&κόλληση")},
        {QStringLiteral("Delete"), QStringLiteral("Διαγραφή")},
        {QStringLiteral("Select All"), QStringLiteral("Επιλογή όλων")},
        {QStringLiteral("&Select All"), QStringLiteral("Επι&λογή όλων")},
        {QStringLiteral("Copy &Link Location"), QStringLiteral("Αντιγραφή διεύθυνσης &συνδέσμου")},
        {QStringLiteral("&Step up"), QStringLiteral("&Αύξηση")},
        {QStringLiteral("Step &down"), QStringLiteral("&Μείωση")},
        {QStringLiteral("Insert Unicode control character"), QStringLiteral("Εισαγωγή χαρακτήρα ελέγχου Unicode")},
        {QStringLiteral("LRM Left-to-right mark"), QStringLiteral("LRM Σήμανση από αριστερά προς τα δεξιά")},
        {QStringLiteral("RLM Right-to-left mark"), QStringLiteral("RLM Σήμανση από δεξιά προς τα αριστερά")},
        {QStringLiteral("ZWJ Zero width joiner"), QStringLiteral("ZWJ Σύνδεσμος μηδενικού πλάτους")},
        {QStringLiteral("ZWNJ Zero width non-joiner"), QStringLiteral("ZWNJ Μη σύνδεσμος μηδενικού πλάτους")},
        {QStringLiteral("ZWSP Zero width space"), QStringLiteral("ZWSP Κενό μηδενικού πλάτους")},
        {QStringLiteral("LRE Start of left-to-right embedding"), QStringLiteral("LRE Αρχή ένθεσης από αριστερά προς τα δεξιά")},
        {QStringLiteral("RLE Start of right-to-left embedding"), QStringLiteral("RLE Αρχή ένθεσης από δεξιά προς τα αριστερά")},
        {QStringLiteral("LRO Start of left-to-right override"), QStringLiteral("LRO Αρχή παράκαμψης από αριστερά προς τα δεξιά")},
        {QStringLiteral("RLO Start of right-to-left override"), QStringLiteral("RLO Αρχή παράκαμψης από δεξιά προς τα αριστερά")},
        {QStringLiteral("PDF Pop directional formatting"), QStringLiteral("PDF Τέλος μορφοποίησης κατεύθυνσης")},
        {QStringLiteral("LRI Left-to-right isolate"), QStringLiteral("LRI Απομόνωση από αριστερά προς τα δεξιά")},
        {QStringLiteral("RLI Right-to-left isolate"), QStringLiteral("RLI Απομόνωση από δεξιά προς τα αριστερά")},
        {QStringLiteral("FSI First strong isolate"), QStringLiteral("FSI Απομόνωση κατά τον πρώτο ισχυρό χαρακτήρα")},
        {QStringLiteral("PDI Pop directional isolate"), QStringLiteral("PDI Τέλος απομόνωσης κατεύθυνσης")},
        // file dialogs
        {QStringLiteral("Look in:"), QStringLiteral("Αναζήτηση σε:")},
        {QStringLiteral("File &name:"), QStringLiteral("Όνομα &αρχείου:")},
        {QStringLiteral("Files of type:"), QStringLiteral("Αρχεία τύπου:")},
        {QStringLiteral("Save As"), QStringLiteral("Αποθήκευση ως")},
        {QStringLiteral("Back"), QStringLiteral("Πίσω")},
        {QStringLiteral("Forward"), QStringLiteral("Μπροστά")},
        {QStringLiteral("Parent Directory"), QStringLiteral("Γονικός φάκελος")},
        {QStringLiteral("Create New Folder"), QStringLiteral("Νέος φάκελος")},
        {QStringLiteral("New Folder"), QStringLiteral("Νέος φάκελος")},
        {QStringLiteral("List View"), QStringLiteral("Λίστα")},
        {QStringLiteral("Detail View"), QStringLiteral("Λεπτομέρειες")},
        {QStringLiteral("All Files (*)"), QStringLiteral("Όλα τα αρχεία (*)")},
        {QStringLiteral("Name"), QStringLiteral("Όνομα")},
        {QStringLiteral("Size"), QStringLiteral("Μέγεθος")},
        {QStringLiteral("Type"), QStringLiteral("Τύπος")},
        {QStringLiteral("Date Modified"), QStringLiteral("Ημερομηνία τροποποίησης")},
        {QStringLiteral("&Delete"), QStringLiteral("&Διαγραφή")},
        {QStringLiteral("&Rename"), QStringLiteral("&Μετονομασία")},
        {QStringLiteral("Show &hidden files"), QStringLiteral("Εμφάνιση κρυφών αρχείων")},
        // print preview and printer dialog
        {QStringLiteral("Print Preview"), QStringLiteral("Προεπισκόπηση εκτύπωσης")},
        {QStringLiteral("Next page"), QStringLiteral("Επόμενη σελίδα")},
        {QStringLiteral("Previous page"), QStringLiteral("Προηγούμενη σελίδα")},
        {QStringLiteral("First page"), QStringLiteral("Πρώτη σελίδα")},
        {QStringLiteral("Last page"), QStringLiteral("Τελευταία σελίδα")},
        {QStringLiteral("Fit width"), QStringLiteral("Προσαρμογή στο πλάτος")},
        {QStringLiteral("Fit page"), QStringLiteral("Προσαρμογή στη σελίδα")},
        {QStringLiteral("Zoom in"), QStringLiteral("Μεγέθυνση")},
        {QStringLiteral("Zoom out"), QStringLiteral("Σμίκρυνση")},
        {QStringLiteral("Portrait"), QStringLiteral("Κατακόρυφα")},
        {QStringLiteral("Landscape"), QStringLiteral("Οριζόντια")},
        {QStringLiteral("Show single page"), QStringLiteral("Μία σελίδα")},
        {QStringLiteral("Show facing pages"), QStringLiteral("Αντικριστές σελίδες")},
        {QStringLiteral("Show overview of all pages"), QStringLiteral("Όλες οι σελίδες")},
        {QStringLiteral("Print"), QStringLiteral("Εκτύπωση")},
        {QStringLiteral("Page setup"), QStringLiteral("Διαμόρφωση σελίδας")},
        {QStringLiteral("Export to PDF"), QStringLiteral("Εξαγωγή σε PDF")},
        {QStringLiteral("&Print"), QStringLiteral("&Εκτύπωση")},
        {QStringLiteral("Printer"), QStringLiteral("Εκτυπωτής")},
        {QStringLiteral("Copies"), QStringLiteral("Αντίγραφα")},
    };
    return texts;
}

// The final return only covers a value outside the four listed enumerators.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Pairs a Qt standard button with the answer it stands for, so that makeBox adds buttons from the
// same list that ask later matches the clicked button against.
struct ButtonSpec {
    QMessageBox::StandardButton button;
    Answer answer;
};

// The list order is the order in which makeBox adds the buttons. An unknown value gives an empty
// list, and the box then has no buttons.
QList<ButtonSpec> buttonSpecs(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {{QMessageBox::Ok, Answer::Ok}};
    case Buttons::YesNo:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::OkCancel:
        return {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
    }
    return {};
}

// The topmost modal dialog is preferred, so that a box opened from inside another dialog stacks on
// that dialog. Otherwise the active window is used, which can be null and then gives a top-level
// box.
QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

}  // namespace

// Context, disambiguation and plural count are ignored, so one source text gets the same Greek
// text everywhere. An unlisted text returns an empty string, which QTranslator treats as no
// translation, leaving Qt's English text. The header's isEmpty returning false keeps the
// translator from being treated as empty.
QString GreekQtTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    return greekQtTexts().value(QString::fromUtf8(sourceText));
}

// makeBox uses this to recaption the standard buttons, so message boxes are Greek whether or not
// GreekQtTranslator is installed.
QString answerButtonText(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("Ναι");
    case Answer::No:
        return QStringLiteral("Όχι");
    case Answer::Cancel:
        return QStringLiteral("Άκυρο");
    case Answer::Ok:
        return QStringLiteral("OK");
    }
    return {};
}

// The frame is a sibling of the target, a child of the target's parent, so target->geometry() is
// already in the frame's coordinates. The frame's geometry is grown by kMargin (3) on each side: a
// 100x20 target at (10,10) gives a 106x26 frame at (7,7). The target must have a parent widget;
// showMessageAbout checks this. The frame is transparent to mouse events, so clicks still reach
// the widgets underneath. The timer is a child of the frame, so the toggling ends when the frame
// is destroyed.
BlinkFrame::BlinkFrame(QWidget *target, int intervalMs)
    : QWidget(target->parentWidget()), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("blinkFrame"));
    setGeometry(target->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
    connect(m_timer, &QTimer::timeout, this, [this] { setVisible(!isVisible()); });
    m_timer->start(intervalMs);
}

// The 2 px pen draws on the rectangle shrunk by 1 px, so that the whole line falls inside the
// widget and is not clipped at its edge.
void BlinkFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(Qt::red);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

// The popup is a parentless tool-tip window shown without activation, so keyboard focus stays
// where it was. The single-shot timer is tied to this widget and closes it after visibleMs; with
// WA_DeleteOnClose, the close also deletes it. adjustSize runs first so that width() and height()
// are final before the popup is placed 16 px inside the bottom-right corner of the primary
// screen's available area. If there is no primary screen, the position is left as it is.
NotificationPopup::NotificationPopup(const QString &title, const QString &text, int visibleMs)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("notificationPopup"));
    setStyleSheet(QStringLiteral("background: #fffbe6; border: 1px solid #888;"));
    auto *layout = new QVBoxLayout(this);
    auto *titleLabel = new QLabel(title, this);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    layout->addWidget(titleLabel);
    layout->addWidget(new QLabel(text, this));
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width() - 16, area.bottom() - height() - 16);
    }
    QTimer::singleShot(visibleMs, this, &QWidget::close);
}

WidgetFront::WidgetFront()
{
    Front::install(this);
}

WidgetFront::~WidgetFront()
{
    Front::install(nullptr);
}

// The box starts with no buttons; each one from buttonSpecs is added and then given its Greek
// caption. WA_DeleteOnClose is turned off so that the box outlives exec and clickedButton() can
// still be read afterwards. The caller owns the returned box: showMessage, ask and
// askWithVerification hold it in a unique_ptr.
QMessageBox *WidgetFront::makeBox(const QString &caption, const QString &text, MessageIcon icon, Buttons buttons,
                                  bool topmost)
{
    auto *box = new QMessageBox(boxIcon(icon), caption, text, QMessageBox::NoButton, dialogParent());
    for (const ButtonSpec &spec : buttonSpecs(buttons))
        box->addButton(spec.button)->setText(answerButtonText(spec.answer));
    if (topmost)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return box;
}

// Always an OK-only box. exec blocks until the box is closed, and the unique_ptr then deletes it.
void WidgetFront::showMessage(const QString &caption, const QString &text, MessageIcon icon, bool topmost)
{
    std::unique_ptr<QMessageBox> box(makeBox(caption, text, icon, Buttons::Ok, topmost));
    box->exec();
}

// Asks are always topmost. clickedButton() is null when the box was closed without a button, so
// the loop finds no match and the fallback below applies. For example, Escape on a YesNo box
// returns No, on an OkCancel box returns Cancel, and on an Ok box returns Ok.
Answer WidgetFront::ask(const QString &caption, const QString &text, Buttons buttons, MessageIcon icon)
{
    std::unique_ptr<QMessageBox> box(makeBox(caption, text, icon, buttons, true));
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    for (const ButtonSpec &spec : buttonSpecs(buttons))
        if (clicked && clicked == box->button(spec.button))
            return spec.answer;
    // Closed without a button (Escape or the window's Close): the safe answer.
    if (buttons == Buttons::YesNoCancel || buttons == Buttons::OkCancel)
        return Answer::Cancel;
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

// Always a topmost warning with Yes and No, with content as the informative text. The check box is
// parented to the box and starts from the incoming value of verified. verified is written back
// after exec whatever the answer. Any outcome other than a click on Yes, closing included, returns
// No.
Answer WidgetFront::askWithVerification(const QString &title, const QString &instruction, const QString &content,
                                        const QString &verification, bool &verified)
{
    std::unique_ptr<QMessageBox> box(makeBox(title, instruction, MessageIcon::Warning, Buttons::YesNo, true));
    box->setInformativeText(content);
    auto *check = new QCheckBox(verification, box.get());
    check->setChecked(verified);
    box->setCheckBox(check);
    box->exec();
    verified = check->isChecked();
    return box->clickedButton() && box->clickedButton() == box->button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
}

// A blinking frame is made only when the object is a widget with a parent, because BlinkFrame
// places itself in the target's parent. The unique_ptr destroys the frame when this function
// returns after the modal message closes, so the blinking lasts exactly as long as the message. An
// object that is not a widget gets the message alone.
void WidgetFront::showMessageAbout(QObject *box, const QString &caption, const QString &text, MessageIcon icon)
{
    auto *widget = qobject_cast<QWidget *>(box);
    std::unique_ptr<BlinkFrame> frame;
    if (widget && widget->parentWidget())
        frame = std::make_unique<BlinkFrame>(widget);
    // The box is focused, so the person can put the missing input right in.
    if (widget)
        widget->setFocus();
    showMessage(caption, text, icon, true);
}

void WidgetFront::showStatusText(const QString &text)
{
    if (m_main)
        m_main->ShowStatusText(text);
}

void WidgetFront::setProgress(int percent)
{
    if (m_main)
        m_main->setProgress(percent);
}

void WidgetFront::enablePanelCommands(bool enable, bool connectEnable)
{
    if (m_main)
        m_main->EnablePanelCommands(QString(), enable, connectEnable);
}

// The dialog is parented to the main window, or has no parent while there is none. The proposed
// name is used once: std::exchange hands it to the dialog and empties the member, so the next save
// dialog proposes nothing unless proposeFileName is called again. A cancelled dialog, or one with
// no selected file, returns an empty string.
QString WidgetFront::askSaveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(m_main, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!m_proposedFileName.isEmpty())
        dialog.selectFile(std::exchange(m_proposedFileName, QString()));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}

// The live-status page's poll timer; nothing before the page exists.
static TfrmStatus *statusPage(TFMain *main)
{
    // The page is found by object name and cast. The result is null when there is no main window,
    // no such page, or a page of another type, and the three timer calls below then do nothing.
    return main ? qobject_cast<TfrmStatus *>(main->page(QStringLiteral("tabStatus"))) : nullptr;
}

void WidgetFront::stopStatusTimer()
{
    if (TfrmStatus *page = statusPage(m_main))
        page->stopStatusTimer();
}

// Starting goes straight to the page's timer member, while stopping and restarting go through page
// methods.
void WidgetFront::startStatusTimer()
{
    if (TfrmStatus *page = statusPage(m_main))
        page->tmrStatusTimer.start();
}

void WidgetFront::restartStatusTimer()
{
    if (TfrmStatus *page = statusPage(m_main))
        page->RestartStatusTimer();
}

// Ownership passes to the popup itself: it deletes itself when its own timer closes it after the
// default 5000 ms.
void WidgetFront::notify(const QString &title, const QString &text)
{
    (new NotificationPopup(title, text))->show();
}

void WidgetFront::showCallbackSms(const QString &smsText, const QString &phone)
{
    TFSMS dialog(smsText, phone, m_main);
    dialog.exec();
}

void WidgetFront::showAddressError(const QString &exampleLine)
{
    TFIPError dialog(exampleLine, m_main);
    dialog.exec();
}

// The comparison goes to the dialog by non-const reference, together with the take callback. The
// answer is whatever choice() reports once the modal dialog has closed.
CompareChoice WidgetFront::reviewPanelComparison(
    PanelComparison &comparison, const std::function<void(const QString &, const QList<FieldChange> &)> &take)
{
    TFPanelCompare dialog(comparison, take, m_main);
    dialog.exec();
    return dialog.choice();
}

// Any earlier wait dialog is closed first, so at most one is open at a time. The new dialog is
// non-modal and deletes itself on close; m_callbackWait is a QPointer, so it reads null once the
// dialog is gone.
void WidgetFront::beginCallbackWait(const std::function<void()> &cancel)
{
    endCallbackWait();
    auto *dialog = new TFConnection(cancel, m_main);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_callbackWait = dialog;
    dialog->show();
}

// The member is cleared before the dialog is closed, so a call made while the close is in progress
// finds no dialog to close a second time.
void WidgetFront::endCallbackWait()
{
    if (QDialog *dialog = m_callbackWait.data()) {
        m_callbackWait = nullptr;
        dialog->disconnect();  // closing it is no cancel
        dialog->close();
    }
}

void WidgetFront::setCloseAllowed(bool allowed)
{
    if (m_main)
        m_main->setCloseAllowed(allowed);
}

void WidgetFront::lightReceiveLamp()
{
    if (m_main)
        m_main->lightLamp(TFMain::Lamp::Receive);
}

void WidgetFront::lightSendLamp()
{
    if (m_main)
        m_main->lightLamp(TFMain::Lamp::Send);
}

// Clearing switches the lamp widget off directly; lighting goes through TFMain::lightLamp.
void WidgetFront::clearReceiveLamp()
{
    if (m_main)
        m_main->gphRXD->setLit(false);
}

void WidgetFront::clearSendLamp()
{
    if (m_main)
        m_main->gphTXD->setLit(false);
}

void WidgetFront::setOnLine(bool onLine)
{
    if (m_main)
        m_main->setOnLine(onLine);
}

}  // namespace delvo
