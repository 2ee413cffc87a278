/*
 * Shows the user accounts of UserRecords as a grid with one row per user and one column per field,
 * where every column other than ACCESS_ID, USERNAME and PASSWORD is a right shown as a check box.
 * AccessGridModel sits between the records model and the view: it masks the password, turns rights
 * into check states, keeps row 0 (drawn as the administrator) from having its rights changed and
 * sends typed passwords to a writer supplied by the page. A second view over the grid's left edge
 * shows only the user name, sharing the model, the selection and the vertical scrolling. reattach
 * redoes hiding, delegates, widths and selection after every change of rows.
 */
#include "ui/admin/users_page.h"

#include <QBrush>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/database/data_module.h"
#include "core/database/table_model.h"
#include "core/database/user_records.h"
#include "ui/shell/main_window.h"
#include "core/session/session.h"
#include "core/base/front.h"
#include "core/base/text.h"

namespace delvo {

namespace {


// Band captions of the grid by column; TEMPLATES has none and stays hidden.
const QList<QPair<const char *, const char *>> kBands = {
    {"USERNAME", "Όνομα χρήστη"},
    {"PASSWORD", "Κωδικός χρήστη"},
    {"CUSTOMERS", "Στοιχεία πελατών"},
    {"STATUS", "Κατάσταση συστήματος"},
    {"PARAMETERS", "Παράμετροι πίνακα"},
    {"TIMES", "Προγραμματισμός χρόνων"},
    {"ZONES", "Προγραμματισμός ζωνών"},
    {"CODES", "Προγραμματισμός κωδικών"},
    {"PGM", "Προγραμματισμός PGM's"},
    {"PHONES", "Προγραμματισμός τηλεφώνων"},
    {"ENCODER", "Παράμετροι κωδικοποιητή"},
    {"DOWNLOAD", "Ρυθμίσεις πρόσβασης"},
    {"EVENTS", "Συμβάντα συστήματος"},
    {"USERS", "Δικαιώματα χρηστών"},
    {"COMMUNICATION", "Ρυθμίσεις επικοινωνίας"},
    {"STATIONS", "Κεντρικοί σταθμοί"},
    {"WIRELESS", "Ασύρματα περιφερειακά"},
    {"TCP", "Παράμετροι TCP"},
    {"EVENTSPHONES", "Ενημέρωση συμβάντων"},
    {"POWERSUPPLIES", "Τροφοδοτικά bus"},
};

// Linear search of kBands; any column not listed, such as TEMPLATES or ACCESS_ID, gets an empty
// caption.
QString bandCaption(const QString &column)
{
    for (const auto &[name, caption] : kBands)
        if (column == QLatin1String(name))
            return u(caption);
    return {};
}

// The credential cell is typed into like a password box.
class PasswordDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a QLineEdit editor is switched to password echo; any other editor is returned as
    // created.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

}  // namespace

QString AccessGridModel::columnName(int column) const
{
    // Field names are read from the source's record and compared in upper case; a source that is
    // not a SchemaTableModel gives an empty name, which no rule matches.
    auto *source = qobject_cast<SchemaTableModel *>(sourceModel());
    return source ? source->record().fieldName(column).toUpper() : QString();
}

bool AccessGridModel::isRight(int column) const
{
    // Every named column outside the three identity columns counts as a right, TEMPLATES included
    // even though the page hides it.
    const QString name = columnName(column);
    return !name.isEmpty() && name != QLatin1String("ACCESS_ID") && name != QLatin1String("USERNAME") &&
           name != QLatin1String("PASSWORD");
}

QVariant AccessGridModel::data(const QModelIndex &index, int role) const
{
    const QString column = columnName(index.column());
    // Row 0 is treated as the administrator: its rights are greyed and its other cells drawn in
    // blue.
    const bool administrator = index.row() == 0;
    if (column == QLatin1String("PASSWORD") && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (role == Qt::EditRole)
            return QString();  // a new password is typed from empty
        // The display shows kMask when any password is stored and nothing otherwise, so the stored
        // value never reaches the view.
        return QIdentityProxyModel::data(index, Qt::EditRole).toString().isEmpty() ? QString() : kMask;
    }
    if (isRight(index.column())) {
        if (role == Qt::CheckStateRole) {
            // A null value counts as unchecked; any value that converts to true counts as checked.
            const QVariant value = QIdentityProxyModel::data(index, Qt::EditRole);
            return !value.isNull() && value.toBool() ? Qt::Checked : Qt::Unchecked;
        }
        // Right cells carry no text, only the check box.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
        if (administrator && role == Qt::ForegroundRole)
            return QBrush(Qt::gray);
        if (administrator && role == Qt::BackgroundRole)
            return QApplication::palette().brush(QPalette::Button);
    } else if (administrator && role == Qt::ForegroundRole) {
        return QBrush(Qt::blue);
    }
    return QIdentityProxyModel::data(index, role);
}

bool AccessGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (isRight(index.column())) {
        // Rights change only through the check box and never on row 0, so the administrator's
        // rights stay as stored.
        if (role != Qt::CheckStateRole || index.row() == 0)
            return false;
        const bool ok =
            QIdentityProxyModel::setData(index, value.toInt() == Qt::Checked, Qt::EditRole);
        // Emitted even when the source refuses the value, so the check box is redrawn from what is
        // stored.
        Q_EMIT dataChanged(index, index);
        return ok;
    }
    bool ok = false;
    if (columnName(index.column()) == QLatin1String("PASSWORD")) {
        // The credential: what was typed is stored hashed with a fresh salt; empty means no password.
        if (role != Qt::EditRole || !m_passwordWriter)
            return false;
        // The writer's result is the result of the edit; the masked cell is refreshed either way
        // by the dataChanged below.
        ok = m_passwordWriter(index.row(), value.toString());
    } else {
        ok = QIdentityProxyModel::setData(index, value, role);
    }
    Q_EMIT dataChanged(index, index);
    return ok;
}

Qt::ItemFlags AccessGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isRight(index.column()))
        return index.row() == 0 ? f : f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant AccessGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The caption, and the whole caption again as the hint where a narrow column cuts it.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return bandCaption(columnName(section));
    return QIdentityProxyModel::headerData(section, orientation, role);
}

namespace {

// The width a caption needs on two lines, broken at the blank nearest its middle (one line when
// it is a single word).
int twoLineWidth(const QFontMetrics &metrics, const QString &caption)
{
    // Starts from the caption on one line; each blank then offers a break whose width is the
    // longer half, and the narrowest wins. With 10-pixel letters, "AB CDEF" is 70 on one line and
    // max(20, 40) = 40 when broken.
    int best = metrics.horizontalAdvance(caption);
    for (int i = 0; i < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' '))
            best = qMin(best, qMax(metrics.horizontalAdvance(caption.left(i)), metrics.horizontalAdvance(caption.mid(i + 1))));
    return best;
}

}  // namespace

TfrmUsers::TfrmUsers(TFMain &main) : Page(main)
{
    setObjectName(QStringLiteral("frmUsers"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Χρήστες"), this));
    auto *group = new QGroupBox(u("Δικαιώματα χρηστών"), this);
    group->setObjectName(QStringLiteral("grbUsers"));
    auto *groupLayout = new QVBoxLayout(group);
    grdUsers = new QTableView(group);
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    grdUsers->verticalHeader()->hide();
    grdUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    // Captions are centred and wrap, which sizeColumns relies on when it makes each column wide
    // enough for two lines.
    grdUsers->horizontalHeader()->setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    grdUsers->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    groupLayout->addWidget(grdUsers);
    layout->addWidget(group, 1);

    const QList<QPushButton *> buttons = addButtonRow(
        this, layout, {{"btnNewUser", "Νέος χρήστης"}, {"btnSaveUsers", "Αποθήκευση"}, {"btnDeleteUser", "Διαγραφή"}});
    btnNewUser = buttons[0];
    btnSaveUsers = buttons[1];
    btnDeleteUser = buttons[2];

    // Without a session the grid has no model, no frozen column exists and the buttons are not
    // connected.
    if (Session *session = mainWindow().session()) {
        m_records = std::make_unique<UserRecords>(session->data());
        m_grid = new AccessGridModel(this);
        m_passwordDelegate = new PasswordDelegate(this);
        m_grid->setSourceModel(m_records->model());
        // Passwords typed in the grid go through UserRecords::setPassword for the row, whose
        // result decides whether the edit counts.
        m_grid->setPasswordWriter([this](int row, const QString &password) {
            return m_records->setPassword(row, password);
        });
        grdUsers->setModel(m_grid);
        // The name column in a view of its own over the grid's left edge, sharing model and
        // selection, so that it stays in view however far the rights are scrolled.
        m_frozen = new QTableView(grdUsers);
        m_frozen->setObjectName(QStringLiteral("grdUsersName"));
        m_frozen->setModel(m_grid);
        // Sharing the selection model makes a row picked in either view selected in both.
        m_frozen->setSelectionModel(grdUsers->selectionModel());
        m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The frozen view takes no focus, so keyboard editing happens in the main grid.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->horizontalHeader()->setDefaultAlignment(grdUsers->horizontalHeader()->defaultAlignment());
        // Its own scroll bars are off; its vertical position follows the grid through the two
        // connections below, and it never scrolls sideways.
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(mid); }"));
        // Puts the grid's viewport below the frozen view, so the name column is drawn over the
        // scrolled cells.
        grdUsers->viewport()->stackUnder(m_frozen);
        // Each scroll bar follows the other; setting a slider to the value it already has emits
        // nothing, so the pair does not loop.
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, grdUsers->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(grdUsers->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
                &QScrollBar::setValue);
        // Resizing the name column in the grid gives the frozen copy the same width and moves it
        // into place; other columns are ignored.
        connect(grdUsers->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (column == columnOfName()) {
                m_frozen->setColumnWidth(column, size);
                placeFrozenColumn();
            }
        });
        // The filter repositions the frozen column when the grid is resized or shown.
        grdUsers->installEventFilter(this);
        reattach();
        connect(btnNewUser, &QPushButton::clicked, this, &TfrmUsers::btnNewUserClick);
        connect(btnDeleteUser, &QPushButton::clicked, this, &TfrmUsers::btnDeleteUserClick);
        connect(btnSaveUsers, &QPushButton::clicked, this, &TfrmUsers::btnSaveUsersClick);
    }
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::reattach()
{
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        const QString name = m_grid->columnName(column);
        // ACCESS_ID and TEMPLATES are hidden in the grid, and the frozen view shows nothing but
        // USERNAME.
        grdUsers->setColumnHidden(column, name == QLatin1String("ACCESS_ID") || name == QLatin1String("TEMPLATES"));
        m_frozen->setColumnHidden(column, name != QLatin1String("USERNAME"));
        if (name == QLatin1String("PASSWORD"))
            grdUsers->setItemDelegateForColumn(column, m_passwordDelegate);
    }
    sizeColumns();
    // When there are users, the first one is made current after every rebuild, at column 1 of the
    // grid.
    if (m_grid->rowCount() > 0)
        grdUsers->setCurrentIndex(m_grid->index(0, 1));
}

void TfrmUsers::sizeColumns()
{
    // Every column as wide as its contents and its caption on two lines, so no caption is cut.
    QHeaderView *header = grdUsers->horizontalHeader();
    // Measured in bold: some styles draw the captions of the header in bold.
    QFont captionFont = header->font();
    captionFont.setBold(true);
    const QFontMetrics metrics(captionFont);
    // Room around the caption: the style's header margin on both sides plus 8 pixels; with a
    // margin of 4 this is 16.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        if (grdUsers->isColumnHidden(column))
            continue;
        const QString caption = bandCaption(m_grid->columnName(column));
        const bool right = m_grid->isRight(column);
        int contents = 0;
        // Only non-right columns are sized to their contents; for a right column the caption alone
        // sets the width.
        if (!right) {
            grdUsers->resizeColumnToContents(column);
            contents = grdUsers->columnWidth(column);
        }
        // Text columns are at least ten widths of "M" wide.
        const int minimum = right ? 0 : metrics.horizontalAdvance(QLatin1Char('M')) * 10;
        // The widest of the caption on two lines plus margin, the contents and the minimum.
        grdUsers->setColumnWidth(column, std::max({twoLineWidth(metrics, caption) + margin, contents, minimum}));
    }
    // Room for two lines of caption; the frozen header takes the same height so its rows line up
    // with the grid's.
    header->setFixedHeight(2 * metrics.lineSpacing() + 2 * margin);
    m_frozen->horizontalHeader()->setFixedHeight(header->height());
    const int name = columnOfName();
    // With no USERNAME column there is no frozen width to copy.
    if (name >= 0)
        m_frozen->setColumnWidth(name, grdUsers->columnWidth(name));
    placeFrozenColumn();
}

int TfrmUsers::columnOfName() const
{
    for (int column = 0; column < m_grid->columnCount(); ++column)
        if (m_grid->columnName(column) == QLatin1String("USERNAME"))
            return column;
    return -1;
}

void TfrmUsers::placeFrozenColumn()
{
    // The user name stays at the grid's left edge while the rights scroll under it.
    const int name = columnOfName();
    if (name < 0)
        return;
    const int frame = grdUsers->frameWidth();
    // Placed inside the grid's frame, past its vertical header, as wide as the name column and
    // tall enough to cover the header and the visible rows.
    m_frozen->setGeometry(grdUsers->verticalHeader()->width() + frame, frame, grdUsers->columnWidth(name),
                          grdUsers->viewport()->height() + grdUsers->horizontalHeader()->height());
}

bool TfrmUsers::eventFilter(QObject *watched, QEvent *event)
{
    // Only the grid's resize and show events are acted on; every event still goes on to Page's
    // filter.
    if (watched == grdUsers && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeFrozenColumn();
    return Page::eventFilter(watched, event);
}

int TfrmUsers::currentRow() const
{
    return grdUsers->currentIndex().isValid() ? grdUsers->currentIndex().row() : -1;
}

void TfrmUsers::btnNewUserClick()
{
    // addUser returns the new row; after reattach rebuilds the columns, the new user becomes
    // current instead of the first.
    const int row = m_records->addUser();
    reattach();
    grdUsers->setCurrentIndex(m_grid->index(row, 1));
}

void TfrmUsers::btnDeleteUserClick()
{
    // reattach afterwards makes the first user current again.
    m_records->removeUser(currentRow());
    reattach();
}

void TfrmUsers::btnSaveUsersClick()
{
    // A user without a name or a password is never stored: the cell is shown and the person told.
    if (const std::optional<IncompleteUser> incomplete = m_records->incompleteUser()) {
        // Finds the grid column named in the report and makes the offending cell current before
        // the warning is shown; nothing is saved.
        for (int column = 0; column < m_grid->columnCount(); ++column)
            if (m_grid->columnName(column) == incomplete->column)
                grdUsers->setCurrentIndex(m_grid->index(incomplete->row, column));
        Front::instance().showMessageAbout(grdUsers, IncompleteUserCaption(), incomplete->text, MessageIcon::Warning);
        return;
    }
    // The status text appears only when save reports success; the grid is rebuilt either way.
    if (m_records->save())
        Front::instance().showStatusText(u("Οι αλλαγές των χρηστών αποθηκεύτηκαν."));
    reattach();
}

void TfrmUsers::leaveSheet()
{
    if (!m_records)
        return;
    // After leave the grid is rebuilt for whatever rows remain.
    m_records->leave();
    reattach();
}

}  // namespace delvo
