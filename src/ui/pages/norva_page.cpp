/*
 * Builds the page's widgets and wires them. The default-code box is bound to the codes area's
 * Technician row, so the page keeps no area of its own. "Εμφάνιση" pushes its state to the codes
 * and access pages through the main window. The modem-data box gets a hand-made pop-up menu whose
 * entries are re-enabled just before each showing, and a double click on the box clears it through
 * the page's event filter. The RAM debug group is laid out but only its main-board address box is
 * enabled.
 */
#include "ui/pages/norva_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/areas/codes.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/shell/main_window.h"
#include "core/base/text.h"

namespace delvo {

namespace {


}  // namespace

// Not an area of its own: the page binds its box to the codes area's Technician row.
TfrmNorva::TfrmNorva(TFMain &main) : BoundPage(main)
{
    setObjectName(QStringLiteral("frmNorva"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(QStringLiteral("NORVA"), this));

    auto *top = new QHBoxLayout;
    edtDefaultCode = new QLineEdit(this);
    edtDefaultCode->setObjectName(QStringLiteral("edtDefaultCode"));
    edtDefaultCode->setMaxLength(4);
    edtDefaultCode->setMaximumWidth(80);
    bindBox(edtDefaultCode, QLatin1String(kTechnicianTable), QLatin1String(CodesColumn::DefaultCode));
    top->addWidget(CentredGroup(this, "grbDefaultCode", u("Default κωδικός"), {new QLabel(u("Κωδικός"), this), edtDefaultCode}));

    chkShowCodes = new QCheckBox(u("Εμφάνιση"), this);
    chkShowCodes->setObjectName(QStringLiteral("chkShowCodes"));
    connect(chkShowCodes, &QCheckBox::clicked, this, &TfrmNorva::chkShowCodesClick);
    top->addWidget(CentredGroup(this, "grbShowCodes", u("Εμφάνιση κωδικών"), {chkShowCodes}));

    chkBypassCodes = new QCheckBox(u("Παράκαμψη"), this);
    chkBypassCodes->setObjectName(QStringLiteral("chkBypassCodes"));
    top->addWidget(CentredGroup(this, "grbBypassCodes", u("Παράκαμψη κωδικών"), {chkBypassCodes}));
    layout->addLayout(top);

    buildModemData();
    // findChild looks the group up by the object name that makeGroup gave it, so the two names
    // must match or a null widget reaches the layout.
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("grbModemData")), 1);
    buildRamDebug(this);
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("grbRamDebug")));
}

QGroupBox *TfrmNorva::makeGroup(const char *name, const char *caption)
{
    auto *group = new QGroupBox(u(caption), this);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

void TfrmNorva::chkShowCodesClick()
{
    // Checked means codes are shown in clear; unchecked means masked.
    const bool inClear = chkShowCodes->isChecked();
    // Each sheet is looked up by object name. A name with no page behind it returns null and is
    // skipped, so a missing codes or access page doesn't stop the other one from updating.
    for (const char *sheet : {"tabCodes", "tabDownload"})
        if (Page *page = mainWindow().page(QString::fromLatin1(sheet)))
            page->ApplyCodeVisibility(inClear);
}

void TfrmNorva::buildModemData()
{
    QGroupBox *group = makeGroup("grbModemData", "Δεδομένα modem");
    auto *groupLayout = new QVBoxLayout(group);
    edtModemData = new QTextEdit(group);
    edtModemData->setObjectName(QStringLiteral("edtModemData"));
    edtModemData->setAcceptRichText(true);
    edtModemData->setLineWrapMode(QTextEdit::NoWrap);
    edtModemData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtModemData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtModemData->setToolTip(u("Κάντε διπλό κλικ για να διαγράψετε τα περιεχόμενα."));
    // The filter goes on the viewport, not on the text edit, because a QTextEdit's mouse events
    // arrive at its viewport; eventFilter compares against the same viewport.
    edtModemData->viewport()->installEventFilter(this);
    groupLayout->addWidget(edtModemData);

    m_modemMenu = new QMenu(edtModemData);
    m_modemMenu->setObjectName(QStringLiteral("mnuModemData"));
    // slot may be a QTextEdit member or a lambda. Using edtModemData as the connection context
    // drops the connection when the box is destroyed.
    auto add = [this](const char *name, const char *caption, auto slot) {
        QAction *action = m_modemMenu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, edtModemData, slot);
        return action;
    };
    add("mnuUndo", "Undo", &QTextEdit::undo);
    m_modemMenu->addSeparator();
    add("mnuCut", "Cut", &QTextEdit::cut);
    add("mnuCopy", "Copy", &QTextEdit::copy);
    add("mnuPaste", "Paste", &QTextEdit::paste);
    // QTextEdit has no delete slot, so the selection is removed through a cursor on the box's
    // document.
    add("mnuDelete", "Delete", [this] { edtModemData->textCursor().removeSelectedText(); });
    m_modemMenu->addSeparator();
    add("mnuSelectAll", "Select All", &QTextEdit::selectAll);
    // CustomContextMenu stops QTextEdit's own menu and makes it emit customContextMenuRequested
    // with a point in widget coordinates, which mapToGlobal turns into a screen position for
    // popup.
    edtModemData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edtModemData, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Entry states are refreshed on every request, so they match the selection, undo stack and
        // clipboard at the moment the menu opens.
        updateModemDataMenu();
        m_modemMenu->popup(edtModemData->mapToGlobal(at));
    });
}

void TfrmNorva::updateModemDataMenu()
{
    const bool selected = edtModemData->textCursor().hasSelection();
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    // Actions are found by the object names set in buildModemData; a name that doesn't match gives
    // a null action here.
    auto action = [this](const char *name) { return m_modemMenu->findChild<QAction *>(QString::fromLatin1(name)); };
    action("mnuUndo")->setEnabled(edtModemData->document()->isUndoAvailable());
    action("mnuCut")->setEnabled(selected);
    action("mnuCopy")->setEnabled(selected);
    action("mnuDelete")->setEnabled(selected);
    // The clipboard's mime data may be null, and Paste is enabled only when it holds non-empty
    // text.
    action("mnuPaste")->setEnabled(clip && clip->hasText() && !clip->text().isEmpty());
}

void TfrmNorva::buildRamDebug(QWidget *parent)
{
    QGroupBox *group = makeGroup("grbRamDebug", "RAM debug (HEX)");
    group->setParent(parent);
    auto *row = new QHBoxLayout(group);
    row->addStretch();
    auto *grid = new QGridLayout;
    auto *mainBoard = new QRadioButton(u("Κεντρική πλακέτα"), group);
    mainBoard->setObjectName(QStringLiteral("rdbMainBoard"));
    mainBoard->setChecked(true);
    auto *peripheral = new QRadioButton(u("Περιφερειακό"), group);
    peripheral->setObjectName(QStringLiteral("rdbPeripheral"));
    peripheral->setEnabled(false);
    grid->addWidget(mainBoard, 0, 0);
    grid->addWidget(peripheral, 0, 1);
    const QList<QPair<const char *, const char *>> boxes = {{"edtRamAddress", "Διεύθυνση RAM"},
                                                          {"edtPeripheralAddress", "Διεύθυνση περιφερειακού"},
                                                          {"edtRamBank", "RAM bank"},
                                                          {"edtPeripheralRamAddress", "Διεύθυνση RAM"}};
    // Row 0 holds the two radio buttons. The four boxes take rows 1 to 4, the RAM content takes
    // row 5 and the Λήψη button takes row 6.
    int line = 1;
    for (const auto &[name, caption] : boxes) {
        auto *box = new QLineEdit(group);
        box->setObjectName(QString::fromLatin1(name));
        box->setEnabled(line == 1);  // only the main board's address
        grid->addWidget(new QLabel(u(caption), group), line, 0);
        grid->addWidget(box, line++, 1);
    }
    grid->addWidget(new QLabel(u("Περιεχόμενο RAM"), group), line, 0);
    auto *content = new QPlainTextEdit(group);
    content->setObjectName(QStringLiteral("memRamContent"));
    content->setReadOnly(true);
    content->setMaximumHeight(60);
    grid->addWidget(content, line++, 1);
    auto *get = new QPushButton(u("Λήψη"), group);
    get->setObjectName(QStringLiteral("btnGetRam"));  // no action
    grid->addWidget(get, line, 1, Qt::AlignRight);
    row->addLayout(grid);
    row->addStretch();
}

bool TfrmNorva::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the box clears its contents. Returning true consumes the event, so
    // QTextEdit doesn't also select a word; all other events go to BoundPage.
    if (watched == edtModemData->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        edtModemData->clear();
        return true;
    }
    return BoundPage::eventFilter(watched, event);
}

}  // namespace delvo
