/*
 * Builds the times page from two identical partition groups and one alarm-duration group shared by
 * both. Each partition is bound through its own RowBinding to its own table. The shared durations
 * use the first binding, so they go to partition 1's table. After any load, and on any click of an
 * auto-arm or auto-disarm check box, applyEnabling enables each time box only while its check box
 * is ticked.
 */
#include "ui/pages/times_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/areas/times.h"
#include "core/base/text.h"
#include "ui/widgets/input_widgets.h"
#include "ui/widgets/row_binding.h"

namespace delvo {

namespace {

namespace C = TimesColumn;

// For example, named("spnExitInterval", 2) gives "spnExitInterval2".
QString named(const char *name, int number)
{
    return QString::fromLatin1(name) + QString::number(number);
}

QTimeEdit *makeTimeBox(QWidget *parent, const QString &name)
{
    auto *box = new QTimeEdit(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("HH:mm"));
    // Wrapping lets the time step past 23:59 back to 00:00, and the other way round.
    box->setWrapping(true);
    return box;
}

QSpinBox *makeSpin(QWidget *parent, const QString &name, int maximum)
{
    // Every spin box starts at 0; the caller gives the maximum from the times constants.
    auto *box = new RangeSpinBox(0, maximum, parent);
    box->setObjectName(name);
    box->setMaximumWidth(80);
    return box;
}

// A check box and its time box side by side.
QWidget *timeRow(QWidget *parent, QCheckBox *check, QTimeEdit *time)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Widgets created on the group are reparented into the row before the form layout takes the
    // row.
    check->setParent(row);
    time->setParent(row);
    layout->addWidget(check);
    layout->addWidget(time);
    layout->addStretch();
    return row;
}

}  // namespace

TfrmTimes::Partition TfrmTimes::makePartition(int number, const char *tableName)
{
    Partition p;
    p.group = new QGroupBox(number == 1 ? u("1ο Τμήμα") : u("2ο Τμήμα"), this);
    p.group->setObjectName(named("grbTimesPart", number));
    auto *centre = new QHBoxLayout(p.group);
    auto *form = new QFormLayout;
    centre->addStretch();
    centre->addLayout(form);
    centre->addStretch();

    p.spnExitInterval = makeSpin(p.group, named("spnExitInterval", number), kTimesByteMax);
    p.chkAutoArm = new QCheckBox(p.group);
    p.chkAutoArm->setObjectName(named("chkAutoArm", number));
    p.edtAutoArmTime = makeTimeBox(p.group, named("edtAutoArmTime", number));
    p.chkAutoDisarm = new QCheckBox(p.group);
    p.chkAutoDisarm->setObjectName(named("chkAutoDisarm", number));
    p.edtAutoDisarmTime = makeTimeBox(p.group, named("edtAutoDisarmTime", number));
    p.lstAutoDisarmDays = new QListWidget(p.group);
    p.lstAutoDisarmDays->setObjectName(named("lstAutoDisarmDays", number));
    for (const QString &day : AutoDisarmDayTexts()) {
        auto *item = new QListWidgetItem(day, p.lstAutoDisarmDays);
        // Items are checkable but not selectable, so only the check states carry the days that are
        // bound below to AutoDisarmDays.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The height fits seven rows, the frame on both sides and 4 pixels. For example, 20-pixel rows
    // with a 1-pixel frame give 20·7 + 2 + 4 = 146.
    p.lstAutoDisarmDays->setFixedHeight(p.lstAutoDisarmDays->sizeHintForRow(0) * 7 + 2 * p.lstAutoDisarmDays->frameWidth() + 4);
    p.lstAutoDisarmDays->setMaximumWidth(180);

    form->addRow(u("Χρόνος εξόδου (0..255 δευτ.)"), p.spnExitInterval);
    form->addRow(u("Ώρα αυτόματης όπλισης"), timeRow(p.group, p.chkAutoArm, p.edtAutoArmTime));
    form->addRow(u("Ώρα αυτόματης αφόπλισης"), timeRow(p.group, p.chkAutoDisarm, p.edtAutoDisarmTime));
    form->addRow(u("Ημέρες αυτόματης αφόπλισης"), p.lstAutoDisarmDays);

    // Each partition gets its own binding on its own table, and m_bindings keeps them in the order
    // made, so partition 1's binding comes first.
    auto *binding = new RowBinding(table(QLatin1String(tableName)), this);
    binding->bind(p.spnExitInterval, C::ExitInterval);
    binding->bind(p.chkAutoArm, C::AutoArmEnable);
    binding->bind(p.edtAutoArmTime, C::AutoArmTime);
    binding->bind(p.chkAutoDisarm, C::AutoDisarmEnable);
    binding->bind(p.edtAutoDisarmTime, C::AutoDisarmTime);
    binding->bind(p.lstAutoDisarmDays, C::AutoDisarmDays);
    m_bindings.append(binding);
    // clicked comes only from the user; changes made by a load are covered by the loaded
    // connection in the constructor.
    for (QCheckBox *check : {p.chkAutoArm, p.chkAutoDisarm})
        connect(check, &QCheckBox::clicked, this, &TfrmTimes::applyEnabling);
    registerCustomerEditing(p.group);
    return p;
}

TfrmTimes::TfrmTimes(TFMain &main) : AreaPage(main, TimesArea())
{
    setObjectName(QStringLiteral("frmTimes"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleLabel(u("Χρόνοι"), this));

    part1 = makePartition(1, kTimesPart1Table);
    part2 = makePartition(2, kTimesPart2Table);
    auto *partitions = new QHBoxLayout;
    partitions->addWidget(part1.group);
    partitions->addWidget(part2.group);
    layout->addLayout(partitions);

    grbAlarmDuration = new QGroupBox(u("Διάρκεια συναγερμών (κοινή για όλα τα τμήματα)"), this);
    grbAlarmDuration->setObjectName(QStringLiteral("grbAlarmDuration"));
    {
        auto *centre = new QHBoxLayout(grbAlarmDuration);
        auto *form = new QFormLayout;
        centre->addStretch();
        centre->addLayout(form);
        centre->addStretch();
        spnGeneralAlarmDuration = makeSpin(grbAlarmDuration, QStringLiteral("spnGeneralAlarmDuration"), kTimesMinutesMax);
        spnZones24AlarmDuration = makeSpin(grbAlarmDuration, QStringLiteral("spnZones24AlarmDuration"), kTimesByteMax);
        spnFireZonesAlarmDuration = makeSpin(grbAlarmDuration, QStringLiteral("spnFireZonesAlarmDuration"), kTimesMinutesMax);
        form->addRow(u("Γενική (0..99 λεπτά)"), spnGeneralAlarmDuration);
        form->addRow(u("24ωρων ζωνών (0..255 δευτερόλεπτα)"), spnZones24AlarmDuration);
        form->addRow(u("Ζώνης πυρανίχνευσης (0..99 λεπτά)"), spnFireZonesAlarmDuration);
    }
    // The shared durations are bound on partition 1's binding, so they are read from and written
    // to that partition's table only.
    m_bindings.first()->bind(spnGeneralAlarmDuration, C::GeneralAlarmDuration);
    m_bindings.first()->bind(spnZones24AlarmDuration, C::Zones24AlarmDuration);
    m_bindings.first()->bind(spnFireZonesAlarmDuration, C::FireZonesAlarmDuration);
    registerCustomerEditing(grbAlarmDuration);
    layout->addWidget(grbAlarmDuration);

    std::tie(btnGetTimes, btnSendTimes) = addGetSendButtons(layout, "btnGetTimes", "btnSendTimes");
    layout->addStretch();

    // loaded is connected before load, so the first load already sets the enabling.
    for (RowBinding *binding : std::as_const(m_bindings)) {
        connect(binding, &RowBinding::loaded, this, &TfrmTimes::applyEnabling);
        binding->load();
    }
    // Called directly as well, so the enabling is right without depending on a load emitting
    // loaded.
    applyEnabling();
}

TfrmTimes::~TfrmTimes() = default;

void TfrmTimes::applyEnabling()
{
    for (const Partition *p : {&part1, &part2}) {
        p->edtAutoArmTime->setEnabled(p->chkAutoArm->isChecked());
        p->edtAutoDisarmTime->setEnabled(p->chkAutoDisarm->isChecked());
    }
}

}  // namespace delvo
