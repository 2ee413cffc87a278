/*
 * Lays out thirteen telephone boxes in five groups: four groups of three slots and one call-back
 * slot, each box with a slow-dial check box. A running slot index ties box k and check box k to
 * PhoneSlots().at(k). Each number box is bound with bindBox to its number column, and all the
 * check boxes share one RowBinding on the slow columns. Keys are filtered as they are typed, and
 * whole texts are checked on every change. The maximum length follows the slow box but never drops
 * below the current text. sendRows writes the shown texts and ticks into the row directly.
 */
#include "ui/pages/phones_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/areas/phones.h"
#include "core/base/front.h"
#include "core/base/text.h"
#include "core/database/table_model.h"
#include "core/programming/block_loops.h"
#include "ui/widgets/grid_widgets.h"
#include "ui/widgets/input_widgets.h"
#include "ui/widgets/row_binding.h"

namespace delvo {

namespace {

// Only the last group, the call-back, has one slot instead of this count.
constexpr int kSlotsPerGroup = 3;

struct PhoneGroup {
    const char *name;     // object name of the group
    const char *caption;
    const char *prefix;   // of the boxes' object names
};

const PhoneGroup kGroups[] = {
    {"grbChannel1Phones", "Τηλέφωνα τηλεφωνητή - 1ο κανάλι", "ChannelA"},
    {"grbChannel2Phones", "Τηλέφωνα τηλεφωνητή - 2ο κανάλι", "ChannelB"},
    {"grbStationAPhones", "Τηλέφωνα Α' κεντρικού σταθμού", "StationA"},
    {"grbStationBPhones", "Τηλέφωνα Β' κεντρικού σταθμού", "StationB"},
    {"grbCallbackPhone", "Τηλέφωνο callback", "Callback"},
};

const char *const kSlotLabels[] = {"1ο Τηλέφωνο", "2ο Τηλέφωνο", "3ο Τηλέφωνο"};

bool validPhoneText(const QString &text)
{
    // Accepts empty text, or digits optionally followed by one comma and more digits. "210,5" and
    // "210," pass, while ",5" and "1,2,3" fail.
    static const QRegularExpression re(QStringLiteral("^([0-9]+(,[0-9]*)?)?$"));
    return re.match(text).hasMatch();
}

}  // namespace

TfrmPhones::TfrmPhones(TFMain &main) : AreaPage(main, PhonesArea())
{
    setObjectName(QStringLiteral("frmPhones"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Τηλέφωνα"), this));
    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    SchemaTableModel *phones = table(QLatin1String(kPhonesTable));
    // A number read again is never cut by the length of the number shown before it.
    if (phones)
        connect(phones, &QAbstractItemModel::modelReset, this, [this] {
            // Connected before the applyMaxLengths reset hook below, so Qt runs it first. The
            // limits are lifted before the new numbers are shown, then tightened again.
            for (QLineEdit *box : std::as_const(phoneBoxes))
                box->setMaxLength(kPhoneMaxDigits);
        });
    auto *slowBinding = new RowBinding(phones, this);
    int slot = 0;
    for (int g = 0; g < int(std::size(kGroups)); ++g) {
        const PhoneGroup &group = kGroups[g];
        // The call-back group gets one slot, no number suffix in its object names, and a full grid
        // row.
        const bool callBack = g == int(std::size(kGroups)) - 1;
        QList<QWidget *> rows;
        // The numbers of a group in a panel of their own, centred in the group.
        auto *panel = new QWidget(this);
        auto *form = new QGridLayout(panel);
        form->setContentsMargins(0, 0, 0, 0);
        // slot advances across groups, so it runs from 0 to 12 and indexes PhoneSlots and both box
        // lists alike.
        for (int i = 0; i < (callBack ? 1 : kSlotsPerGroup); ++i, ++slot) {
            const QString suffix = callBack ? QString() : QString::number(i + 1);
            auto *box = new QLineEdit(panel);
            box->setObjectName(QStringLiteral("edt%1Phone%2").arg(QLatin1String(group.prefix), suffix));
            box->setMaxLength(PhoneMaxLength(false));
            // Wide enough for the longest number plus three digit widths.
            box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (kPhoneMaxDigits + 3));
            // Digits, and one comma that is never the first character.
            auto *keys = new KeyFilter(box, [box](QChar c) {
                if (c == u',')
                    return box->cursorPosition() > 0 && !box->text().contains(u',');
                return c >= u'0' && c <= u'9';
            });
            keys->setAllowedText(KeyFilter::phoneAllowedText() + u(" Έως 18 χαρακτήρες, 17 με αργή επιλογή."));
            connect(box, &QLineEdit::textChanged, this, [this, box] { phoneBoxChanged(box); });
            auto *slow = new QCheckBox(u("Αργή επιλογή"), panel);
            slow->setObjectName(QStringLiteral("chk%1Slow%2").arg(QLatin1String(group.prefix), suffix));
            // clicked fires only for the user, so the cut and its message follow a user's click.
            // toggled also follows bindings, so lengths always track the shown tick.
            connect(slow, &QCheckBox::clicked, this, &TfrmPhones::slowBoxClick);
            connect(slow, &QCheckBox::toggled, this, &TfrmPhones::applyMaxLengths);
            form->addWidget(new QLabel(callBack ? u("Τηλ. Callback") : u(kSlotLabels[i]), panel), i, 0);
            form->addWidget(box, i, 1);
            form->addWidget(slow, i, 2);
            phoneBoxes.append(box);
            slowBoxes.append(slow);
            bindBox(box, QLatin1String(kPhonesTable), PhoneSlots().at(slot).numberColumn);
            slowBinding->bind(slow, PhoneSlots().at(slot).slowColumn);
        }
        QGroupBox *groupBox = CentredGroup(this, group.name, u(group.caption), {panel});
        groups.append(groupBox);
        registerCustomerEditing(groupBox);
        if (callBack)
            grid->addWidget(groupBox, g / 2, 0, 1, 2);
        else
            grid->addWidget(groupBox, g / 2, g % 2);
    }
    layout->addStretch();
    std::tie(btnGetPhones, btnSendPhones) = addGetSendButtons(layout, "btnGetPhones", "btnSendPhones");
    if (phones) {
        connect(phones, &QAbstractItemModel::modelReset, this, &TfrmPhones::applyMaxLengths);
        // A changed slow column alters the allowed length, so cell changes reapply the limits as
        // well.
        connect(phones, &QAbstractItemModel::dataChanged, this, &TfrmPhones::applyMaxLengths);
    }
    applyMaxLengths();
}

void TfrmPhones::applyMaxLengths()
{
    // 18 characters, 17 with slow dialling; a longer number stored with slow dialling keeps its
    // length until its slow-dial box is clicked.
    for (int k = 0; k < phoneBoxes.size(); ++k)
        phoneBoxes[k]->setMaxLength(
            std::max<int>(PhoneMaxLength(slowBoxes[k]->isChecked()), int(phoneBoxes[k]->text().size())));
}

void TfrmPhones::phoneBoxChanged(QLineEdit *box)
{
    if (validPhoneText(box->text()))
        return;
    // Copied first because clear() empties the text. The empty text then fires textChanged again
    // and passes the check, so this does not loop.
    const QString refused = box->text();
    box->clear();
    Front::instance().showStatusText(u("Το τηλέφωνο «%1» δεν έγινε δεκτό και το κουτί άδειασε. ").arg(refused) +
                                     KeyFilter::phoneAllowedText());
}

void TfrmPhones::slowBoxClick()
{
    for (int k = 0; k < phoneBoxes.size(); ++k) {
        QLineEdit *box = phoneBoxes[k];
        const bool slow = slowBoxes[k]->isChecked();
        const int max = PhoneMaxLength(slow);
        // Every slot is checked, not only the clicked one.
        if (slow && box->text().size() > max) {
            Front::instance().showMessage(
                u("Σφάλμα"),
                u("Όταν έχετε επιλέξει αργή επιλογή ο μέγιστος αριθμός χαρακτήρων του τηλεφώνου είναι 17."),
                MessageIcon::Error, true);
            box->setText(box->text().left(max));
            // The cut text reaches the table only when the box's own field bindings post it.
            for (FieldBinding *binding : box->findChildren<FieldBinding *>(Qt::FindDirectChildrenOnly))
                binding->post();
        }
    }
    applyMaxLengths();
}

void TfrmPhones::sendRows(TableSet &tables)
{
    // What is shown is sent.
    Row &row = SingleRow(tables, QLatin1String(kPhonesTable));
    for (int k = 0; k < phoneBoxes.size(); ++k) {
        // Reads the widgets, not the table, in the same slot order as PhoneSlots.
        row.insert(PhoneSlots().at(k).numberColumn, phoneBoxes[k]->text());
        row.insert(PhoneSlots().at(k).slowColumn, slowBoxes[k]->isChecked());
    }
}

}  // namespace delvo
