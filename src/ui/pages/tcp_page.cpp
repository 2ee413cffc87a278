/*
 * Lays out the TCP/IP module page and ties its boxes to the single row of the Tcp table.
 * Addresses, ports, encryption, test intervals and GPRS texts go through RowBinding or bindBox,
 * while the two station keys are handled by hand. showKeys fills a key box from the row after each
 * load. The event filter and keyBoxExit check the box when focus leaves it, and writeKey writes it
 * back only when it holds 32 hex digits. sendRows puts the bound values into the outgoing row and
 * adds the whole keys. The transport-key label is refreshed on construction, after its dialog and
 * on entering the sheet.
 */
#include "ui/pages/tcp_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "core/areas/tcp_module.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/programming/block_loops.h"
#include "ui/admin/customers_page.h"
#include "ui/shell/transport_key_dialog.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/widgets/input_widgets.h"
#include "ui/widgets/row_binding.h"

namespace delvo {

namespace {

constexpr int kAddressChars = 32;
// A key is exactly this many hex digits, the same count keyPattern requires.
constexpr int kKeyDigits = 32;
constexpr int kMaxPort = 65535;
// Upper bound of both test-interval spin boxes of each station.
constexpr int kMaxTestValue = 255;
constexpr int kApnChars = 29;       // one less than its slot, as the module expects a closing zero
constexpr int kSimTextChars = 19;

// The pattern is anchored and accepts upper case only, so a key typed in lower case would fail
// here; the textEdited handler in the constructor upper-cases typing for that reason.
const QRegularExpression &keyPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{32}$"));
    return re;
}

}  // namespace

TfrmTCPIP::TfrmTCPIP(TFMain &main) : AreaPage(main, TcpModuleArea())
{
    setObjectName(QStringLiteral("frmTCPIP"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("TCP/IP"), this));
    SchemaTableModel *tcp = table(QLatin1String(kTcpTable));
    m_binder = new RowBinding(tcp, this);

    auto *stations = new QHBoxLayout;
    // Both stations are built the same way: s runs 1..2 for object names and the TcpColumn
    // helpers, and s - 1 indexes station.
    for (int s = 1; s <= 2; ++s) {
        Station &st = station[s - 1];
        st.group = new QGroupBox(s == 1 ? u("Παράμετροι 1ου σταθμού") : u("Παράμετροι 2ου σταθμού"), this);
        st.group->setObjectName(QStringLiteral("grbStation%1").arg(s));
        auto *stationLayout = new QVBoxLayout(st.group);
        for (int a = 1; a <= 2; ++a) {
            Address &ad = st.address[a - 1];
            ad.group = new QGroupBox(a == 1 ? u("Κύρια IP") : u("Εναλλακτική IP"), st.group);
            auto *form = new QFormLayout(ad.group);
            ad.edtIP = new QLineEdit(ad.group);
            ad.edtIP->setObjectName(QStringLiteral("edtStation%1IP%2").arg(s).arg(a));
            ad.edtIP->setMaxLength(kAddressChars);
            ad.edtPort = new QLineEdit(ad.group);
            ad.edtPort->setObjectName(QStringLiteral("edtStation%1IP%2Port").arg(s).arg(a));
            ad.edtPort->setMaxLength(5);
            ad.edtPort->setAlignment(Qt::AlignCenter);
            ad.edtPort->setMaximumWidth(80);
            new NumberBoxGuard(ad.edtPort, kMaxPort);
            ad.chkEncryption = new QCheckBox(ad.group);
            ad.chkEncryption->setObjectName(QStringLiteral("chkStation%1IP%2Encryption").arg(s).arg(a));
            form->addRow(u("IP"), ad.edtIP);
            form->addRow(u("Θύρα"), ad.edtPort);
            form->addRow(u("Κρυπτογράφηση"), ad.chkEncryption);
            bindBox(ad.edtIP, QLatin1String(kTcpTable), TcpColumn::Address(s, a));
            bindBox(ad.edtPort, QLatin1String(kTcpTable), TcpColumn::Port(s, a));
            m_binder->bind(ad.chkEncryption, TcpColumn::Encryption(s, a));
            stationLayout->addWidget(ad.group);
        }
        auto *keyGroup = new QGroupBox(u("Κλειδί"), st.group);
        auto *keyForm = new QFormLayout(keyGroup);
        // The key box is left out of the binding: showKeys fills it and writeKey stores it, so a
        // half-typed key never reaches the row.
        st.edtKey = new QLineEdit(keyGroup);
        st.edtKey->setObjectName(QStringLiteral("edtStation%1Key").arg(s));
        st.edtKey->setMaxLength(kKeyDigits);
        st.edtKey->setEchoMode(QLineEdit::Password);
        st.edtKey->setMinimumWidth(260);
        (new KeyFilter(st.edtKey, &KeyFilter::hexCharacter))->setAllowedText(KeyFilter::hexAllowedText());
        // The validator lets lower-case hex through; the handler below upper-cases it and puts the
        // cursor back where it was.
        st.edtKey->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,32}")), st.edtKey));
        QLineEdit *key = st.edtKey;
        // textEdited fires only on user edits, so the setText inside the handler does not trigger
        // it again.
        connect(key, &QLineEdit::textEdited, key, [key](const QString &text) {
            if (text != text.toUpper()) {
                const int cursor = key->cursorPosition();
                key->setText(text.toUpper());
                key->setCursorPosition(cursor);
            }
        });
        // The page watches the key box's focus events to remember the key on entry and to check it
        // on exit.
        key->installEventFilter(this);
        keyForm->addRow(u("Κλειδί κρυπτογράφησης"), st.edtKey);
        stationLayout->addWidget(keyGroup);

        auto *testGroup = new QGroupBox(u("Περιοδικό τεστ (IP polling)"), st.group);
        auto *testLayout = new QGridLayout(testGroup);
        st.lblTestMinutes = new QLabel(u("Ανά λεπτά"), testGroup);
        st.spnTestMinutes = new QSpinBox(testGroup);
        st.spnTestMinutes->setObjectName(QStringLiteral("spnStation%1TestMinutes").arg(s));
        st.lblTestHours = new QLabel(u("Ανά ώρες"), testGroup);
        st.spnTestHours = new QSpinBox(testGroup);
        st.spnTestHours->setObjectName(QStringLiteral("spnStation%1TestHours").arg(s));
        for (QSpinBox *spin : {st.spnTestMinutes, st.spnTestHours})
            spin->setRange(0, kMaxTestValue);
        testLayout->addWidget(st.lblTestMinutes, 0, 0);
        testLayout->addWidget(st.spnTestMinutes, 0, 1);
        testLayout->addWidget(st.lblTestHours, 1, 0);
        testLayout->addWidget(st.spnTestHours, 1, 1);
        // Of the two boxes one is enabled at a time, the minutes at start.
        st.lblTestHours->setEnabled(false);
        st.spnTestHours->setEnabled(false);
        m_binder->bind(st.spnTestMinutes, TcpColumn::TestMinutes(s));
        m_binder->bind(st.spnTestHours, TcpColumn::TestHours(s));
        const int index = s - 1;
        // Each handler passes its station index and whether it is the minutes box, so one method
        // serves all four spin boxes.
        connect(st.spnTestMinutes, &QSpinBox::valueChanged, this,
                [this, index](int value) { testIntervalChanged(index, true, value); });
        connect(st.spnTestHours, &QSpinBox::valueChanged, this,
                [this, index](int value) { testIntervalChanged(index, false, value); });
        stationLayout->addWidget(testGroup);
        stations->addWidget(st.group);
        registerCustomerEditing(st.group);
    }
    layout->addLayout(stations);

    grbGPRS = new QGroupBox(u("Κωδικοί GPRS"), this);
    grbGPRS->setObjectName(QStringLiteral("grbGPRS"));
    auto *gprs = new QHBoxLayout(grbGPRS);
    auto *gprsForm = new QFormLayout;
    edtAPN = new QLineEdit(grbGPRS);
    edtAPN->setObjectName(QStringLiteral("edtAPN"));
    edtAPN->setMaxLength(kApnChars);
    edtUserName = new QLineEdit(grbGPRS);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setMaxLength(kSimTextChars);
    edtPassword = new QLineEdit(grbGPRS);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setMaxLength(kSimTextChars);
    edtPassword->setEchoMode(QLineEdit::Password);
    gprsForm->addRow(u("APN"), edtAPN);
    gprsForm->addRow(u("Όνομα χρήστη"), edtUserName);
    gprsForm->addRow(u("Κωδικός"), edtPassword);
    gprs->addStretch();
    gprs->addLayout(gprsForm);
    gprs->addStretch();
    bindBox(edtAPN, QLatin1String(kTcpTable), QLatin1String(TcpColumn::SimApn));
    bindBox(edtUserName, QLatin1String(kTcpTable), QLatin1String(TcpColumn::SimUserName));
    bindBox(edtPassword, QLatin1String(kTcpTable), QLatin1String(TcpColumn::SimPassword));
    registerCustomerEditing(grbGPRS);
    layout->addWidget(grbGPRS);

    // The transport key the station keys travel with: whether it is set, and where it is set.
    auto *transport = new QHBoxLayout;
    lblTransportKey = new QLabel(this);
    lblTransportKey->setObjectName(QStringLiteral("lblTransportKey"));
    lblTransportKey->setWordWrap(true);
    btnTransportKey = new QPushButton(TransportKeyDialogName() + QStringLiteral("..."), this);
    btnTransportKey->setObjectName(QStringLiteral("btnTransportKey"));
    transport->addWidget(lblTransportKey, 1);
    transport->addWidget(btnTransportKey);
    layout->addLayout(transport);
    // The label is refreshed right after the dialog call, so it shows the state the dialog left.
    connect(btnTransportKey, &QPushButton::clicked, this, [this] {
        ShowTransportKeyDialog(data(), this);
        showTransportKeyState();
    });
    showTransportKeyState();
    layout->addStretch();
    std::tie(btnGetTCP, btnSendTCP) = addGetSendButtons(layout, "btnGetTCP", "btnSendTCP");

    // The key boxes sit outside the binding, so showKeys follows every load. Connecting before
    // load means the first load fills them as well.
    connect(m_binder, &RowBinding::loaded, this, &TfrmTCPIP::showKeys);
    m_binder->load();
}

void TfrmTCPIP::showTransportKeyState()
{
    // An empty check value selects the "not set" text; otherwise the check value is shown in the
    // label.
    const QString check = StationKeyCheckValue(InstalledStationKeySettings());
    lblTransportKey->setText(check.isEmpty()
                                 ? u("Δεν έχει οριστεί το κλειδί μεταφοράς των μονάδων NEXOR: η «Αποστολή» δεν "
                                     "γίνεται και η «Λήψη» κρατά τα αποθηκευμένα κλειδιά των σταθμών.")
                                 : u("Κλειδί μεταφοράς των μονάδων NEXOR: τιμή ελέγχου %1.").arg(check));
}

void TfrmTCPIP::enterSheet()
{
    showTransportKeyState();
}

void TfrmTCPIP::showKeys()
{
    SchemaTableModel *tcp = table(QLatin1String(kTcpTable));
    for (int s = 1; s <= 2; ++s) {
        QLineEdit *box = station[s - 1].edtKey;
        // A box the user is typing in is skipped, so a reload does not overwrite an unfinished
        // key. Without an open table or a row, the box is emptied.
        if (box->hasFocus() && box->isModified())
            continue;  // a key being typed stays
        box->setText(tcp && tcp->isOpen() && tcp->rowCount() > 0 ? tcp->value(0, TcpColumn::Key(s)).toString()
                                                                  : QString());
    }
}

void TfrmTCPIP::writeKey(int stationIndex, const QString &key)
{
    SchemaTableModel *tcp = table(QLatin1String(kTcpTable));
    const QString column = TcpColumn::Key(stationIndex + 1);
    // The key is written only when a row exists and the value differs, so leaving an unchanged key
    // sets nothing.
    if (tcp && tcp->isOpen() && tcp->rowCount() > 0 && tcp->value(0, column).toString() != key)
        tcp->setValue(0, column, key);
}

bool TfrmTCPIP::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != station[i].edtKey)
            continue;
        // The text on entry is remembered in one field shared by both boxes; keyBoxExit restores
        // it if the box is left holding anything but a whole key.
        if (event->type() == QEvent::FocusIn) {
            m_rememberedKey = station[i].edtKey->text();
        } else if (event->type() == QEvent::FocusOut) {
            // A message box or another window taking the focus is not leaving the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                keyBoxExit(i);
        }
    }
    // Nothing is consumed here, so the base filter still sees every event.
    return AreaPage::eventFilter(watched, event);
}

void TfrmTCPIP::keyBoxExit(int stationIndex)
{
    // The flag stops a nested call while this one runs, for example one caused by a focus change
    // during the message. The rollback clears it on every return path.
    if (m_inKeyExit)
        return;
    const QScopedValueRollback<bool> guard(m_inKeyExit, true);
    QLineEdit *box = station[stationIndex].edtKey;
    const QString text = box->text();
    // Clearing the modified flag lets showKeys refresh this box again, even while it keeps focus.
    box->setModified(false);
    // For example, 31 digits or an empty box fails and falls through to the restore below, while
    // 32 upper-case hex digits are written and kept.
    if (keyPattern().match(text).hasMatch()) {
        writeKey(stationIndex, text);
        return;
    }
    // The key the box held when it was entered comes back, in the box and in the row.
    box->setText(m_rememberedKey);
    writeKey(stationIndex, m_rememberedKey);
    Front::instance().showMessage(u("Σφάλμα κλειδιού κρυπτογράφησης"),
                                  text.isEmpty()
                                      ? u("Δεν μπορείτε να διαγράψετε το κλειδί κρυπτογράφησης.")
                                      : u("Το πλήθος των ψηφίων του κλειδιού κρυπτογράφησης πρέπει να είναι 32 (hex)."),
                                  MessageIcon::Error, true);
    // The focus is put back through a zero timer, so it happens after the current focus change has
    // finished.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

void TfrmTCPIP::testIntervalChanged(int stationIndex, bool minutes, int value)
{
    Station &st = station[stationIndex];
    QSpinBox *changed = minutes ? st.spnTestMinutes : st.spnTestHours;
    // Only the enabled box reaching 0 swaps them. For example, with minutes enabled and set to 0,
    // hours becomes enabled and minutes disabled. A value set on the disabled box, as by a load,
    // changes nothing, and a nonzero value never swaps back.
    if (value != 0 || !changed->isEnabled())
        return;
    // The enabled box went to 0: the other one takes over.
    QLabel *changedLabel = minutes ? st.lblTestMinutes : st.lblTestHours;
    QLabel *otherLabel = minutes ? st.lblTestHours : st.lblTestMinutes;
    QSpinBox *other = minutes ? st.spnTestHours : st.spnTestMinutes;
    changed->setEnabled(false);
    changedLabel->setEnabled(false);
    other->setEnabled(true);
    otherLabel->setEnabled(true);
}

void TfrmTCPIP::sendRows(TableSet &tables)
{
    // What the boxes show; the text boxes were posted before the Send. A key box being typed in
    // that does not hold a whole key sends the stored key.
    Row &row = SingleRow(tables, QLatin1String(kTcpTable));
    // The bound boxes are copied in first, so a key inserted below overrides whatever is already
    // in the row for that column.
    m_binder->putInto(row);
    for (int s = 1; s <= 2; ++s) {
        const QString key = station[s - 1].edtKey->text();
        if (keyPattern().match(key).hasMatch())
            row.insert(TcpColumn::Key(s), key);
    }
}

}  // namespace delvo
