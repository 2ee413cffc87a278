/*
 * Builds one group per bus power supply. Each group has its output check boxes with current
 * limits, a mains-loss check with its interval, and a tamper check. Every control is bound through
 * m_binder to a column of the single PowerSupplies row. applyEnabling runs after each load, on
 * each user click of an output or mains-loss box, and on entering the sheet. sendRows first
 * commits any spin box text still being typed, then has the binder fill the outgoing row.
 */
#include "ui/pages/power_supplies_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/areas/power_supplies.h"
#include "core/base/text.h"
#include "core/programming/block_loops.h"
#include "ui/widgets/row_binding.h"

namespace delvo {

namespace {
// Upper end of each output's current limit, in milliamperes.
constexpr int kMaxCurrentMa = 3000;
constexpr int kMaxDelayMinutes = 99;
}  // namespace

TfrmPowerSupplies::TfrmPowerSupplies(TFMain &main) : AreaPage(main, PowerSuppliesArea())
{
    setObjectName(QStringLiteral("frmPowerSupplies"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Τροφοδοτικά bus"), this));
    m_binder = new RowBinding(table(QLatin1String(kPowerSuppliesTable)), this);

    auto *groups = new QGridLayout;
    // Supplies and outputs count from 1 to match the captions and column names. Array slots count
    // from 0.
    for (int p = 1; p <= kPowerSupplies; ++p) {
        Supply &s = supply[p - 1];
        s.group = new QGroupBox(u("Τροφοδοτικό Νο %1").arg(p), this);
        s.group->setObjectName(QStringLiteral("grbPowerSupply%1").arg(p));
        auto *groupLayout = new QHBoxLayout(s.group);
        // The outputs panel and the parameters panel, centred in the group.
        auto *outputs = new QGridLayout;
        for (int o = 1; o <= kPowerSupplyOutputs; ++o) {
            s.chkOutput[o - 1] = new QCheckBox(u("Έξοδος %1").arg(o), s.group);
            s.chkOutput[o - 1]->setObjectName(QStringLiteral("chkPS%1Output%2").arg(p).arg(o));
            s.lblMaxCurrent[o - 1] = new QLabel(u("Μέγιστο ρεύμα (mA)"), s.group);
            auto *current = new QSpinBox(s.group);
            current->setObjectName(QStringLiteral("spnPS%1MaxCurrent%2").arg(p).arg(o));
            current->setRange(0, kMaxCurrentMa);
            current->setGroupSeparatorShown(true);
            current->setMinimumWidth(80);
            s.spnMaxCurrent[o - 1] = current;
            outputs->addWidget(s.chkOutput[o - 1], o - 1, 0);
            outputs->addWidget(s.lblMaxCurrent[o - 1], o - 1, 1);
            outputs->addWidget(current, o - 1, 2);
            m_binder->bind(s.chkOutput[o - 1], PowerSuppliesColumn::Output(p, o));
            m_binder->bind(current, PowerSuppliesColumn::MaxCurrent(p, o));
            // clicked covers only user changes. Loaded values reach the enabling rules through the
            // loaded signal.
            connect(s.chkOutput[o - 1], &QCheckBox::clicked, this, &TfrmPowerSupplies::applyEnabling);
        }
        auto *parameters = new QGridLayout;
        s.chkPowerLoss = new QCheckBox(u("Έλεγχος διακοπής ρεύματος"), s.group);
        s.chkPowerLoss->setObjectName(QStringLiteral("chkPS%1PowerLoss").arg(p));
        s.lblPowerLossInterval = new QLabel(u("Χρόνος διακοπής (λεπτά)"), s.group);
        s.spnPowerLossInterval = new QSpinBox(s.group);
        s.spnPowerLossInterval->setObjectName(QStringLiteral("spnPS%1PowerLossInterval").arg(p));
        // The interval starts at one minute, so a zero cannot be entered.
        s.spnPowerLossInterval->setRange(1, kMaxDelayMinutes);
        s.chkTamper = new QCheckBox(u("Ενεργοποίηση tamper"), s.group);
        s.chkTamper->setObjectName(QStringLiteral("chkPS%1Tamper").arg(p));
        parameters->addWidget(s.chkPowerLoss, 0, 0, 1, 2);
        parameters->addWidget(s.lblPowerLossInterval, 1, 0);
        parameters->addWidget(s.spnPowerLossInterval, 1, 1);
        parameters->addWidget(s.chkTamper, 2, 0, 1, 2);
        parameters->setRowStretch(3, 1);
        m_binder->bind(s.chkPowerLoss, PowerSuppliesColumn::PowerLoss(p));
        m_binder->bind(s.spnPowerLossInterval, PowerSuppliesColumn::PowerLossInterval(p));
        m_binder->bind(s.chkTamper, PowerSuppliesColumn::Tamper(p));
        connect(s.chkPowerLoss, &QCheckBox::clicked, this, &TfrmPowerSupplies::applyEnabling);
        groupLayout->addStretch();
        groupLayout->addLayout(outputs);
        groupLayout->addSpacing(24);
        groupLayout->addLayout(parameters);
        groupLayout->addStretch();
        // Two supplies per row: supplies 1 and 2 in row 0, supplies 3 and 4 in row 1.
        groups->addWidget(s.group, (p - 1) / 2, (p - 1) % 2);
        registerCustomerEditing(s.group);
    }
    layout->addLayout(groups);
    layout->addStretch();
    std::tie(btnGetPowerSupplies, btnSendPowerSupplies) =
        addGetSendButtons(layout, "btnGetPowerSupplies", "btnSendPowerSupplies");
    // Connected before load() so that the first load already sets the enabling.
    connect(m_binder, &RowBinding::loaded, this, &TfrmPowerSupplies::applyEnabling);
    m_binder->load();
}

void TfrmPowerSupplies::applyEnabling()
{
    for (const Supply &s : supply) {
        for (int o = 0; o < kPowerSupplyOutputs; ++o) {
            s.lblMaxCurrent[o]->setEnabled(s.chkOutput[o]->isChecked());
            s.spnMaxCurrent[o]->setEnabled(s.chkOutput[o]->isChecked());
        }
        s.lblPowerLossInterval->setEnabled(s.chkPowerLoss->isChecked());
        s.spnPowerLossInterval->setEnabled(s.chkPowerLoss->isChecked());
    }
}

void TfrmPowerSupplies::sendRows(TableSet &tables)
{
    // The boxes as shown: a value still being typed goes out as it stands.
    for (const Supply &s : supply)
        for (QSpinBox *box : s.spnMaxCurrent)
            box->interpretText();
    // The binder writes its bound values into the single row sent for this area.
    m_binder->putInto(SingleRow(tables, QLatin1String(kPowerSuppliesTable)));
}

}  // namespace delvo
