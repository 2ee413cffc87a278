/*
 * Binds one control to one column of a SchemaTableModel's first row. A static bind creates a
 * ValueBinding parented to the control, holding a shown lambda that reads the control and a show
 * lambda that sets it. Model signals call refresh, which sets the control while m_showing is
 * raised. The control's change signal calls changedByUser, which posts only when that flag is
 * down. Before writing, post checks in three ways whether the value really differs.
 */
#include "ui/widgets/value_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTimeEdit>

#include "core/database/table_model.h"
#include "core/programming/packing.h"

namespace delvo {

ValueBinding::ValueBinding(QObject *control, SchemaTableModel *table, const QString &column,
                           std::function<QVariant()> shown, std::function<void(const QVariant &)> show)
    : QObject(control), m_table(table), m_column(column), m_shown(std::move(shown)), m_show(std::move(show))
{
    if (m_table) {
        connect(m_table, &QAbstractItemModel::modelReset, this, &ValueBinding::refresh);
        connect(m_table, &QAbstractItemModel::dataChanged, this, &ValueBinding::refresh);
        connect(m_table, &QAbstractItemModel::rowsInserted, this, &ValueBinding::refresh);
        connect(m_table, &QAbstractItemModel::rowsRemoved, this, &ValueBinding::refresh);
    }
    // This runs before bind connects the control's change signal, so the first show cannot post
    // anything.
    refresh();
}

ValueBinding *ValueBinding::bind(QCheckBox *box, SchemaTableModel *table, const QString &column)
{
    auto *binding = new ValueBinding(
        box, table, column, [box] { return QVariant(box->isChecked()); },
        [box](const QVariant &value) { box->setChecked(value.toBool()); });
    connect(box, &QCheckBox::toggled, binding, &ValueBinding::changedByUser);
    return binding;
}

ValueBinding *ValueBinding::bind(QSpinBox *box, SchemaTableModel *table, const QString &column)
{
    auto *binding = new ValueBinding(
        box, table, column, [box] { return QVariant(box->value()); },
        [box](const QVariant &value) { box->setValue(value.toInt()); });
    connect(box, &QSpinBox::valueChanged, binding, &ValueBinding::changedByUser);
    return binding;
}

ValueBinding *ValueBinding::bind(QComboBox *box, SchemaTableModel *table, const QString &column)
{
    auto *binding = new ValueBinding(
        box, table, column, [box] { return box->currentIndex() < 0 ? QVariant() : QVariant(box->currentText()); },
        [box](const QVariant &value) { box->setCurrentIndex(box->findText(value.toString())); });
    connect(box, &QComboBox::currentIndexChanged, binding, &ValueBinding::changedByUser);
    return binding;
}

ValueBinding *ValueBinding::bind(QTimeEdit *box, SchemaTableModel *table, const QString &column)
{
    auto *binding = new ValueBinding(
        box, table, column,
        [box] { return QVariant(TimeOfDayText(box->time().hour(), box->time().minute())); },
        [box](const QVariant &value) { box->setTime(ParseTimeOfDay(value.toString()).value_or(QTime(0, 0))); });
    connect(box, &QTimeEdit::timeChanged, binding, &ValueBinding::changedByUser);
    return binding;
}

QVariant ValueBinding::stored() const
{
    // With no table or no row the result is an invalid QVariant, which each show lambda turns into
    // its control's default.
    return m_table && m_table->rowCount() > 0 ? m_table->value(0, m_column) : QVariant();
}

void ValueBinding::refresh()
{
    m_showing = true;
    m_show(stored());
    m_showing = false;
}

bool ValueBinding::post()
{
    // Returns false only when there is nowhere to write; an unchanged value returns true without
    // writing.
    if (!m_table || m_table->rowCount() == 0)
        return false;
    const QVariant shown = m_shown();
    // A time shown the same as the stored one ("00:05" and "00:05:00") is no change.
    if (stored() == shown || (stored().toString() == shown.toString() && !shown.isNull()))
        return true;
    const std::optional<QTime> storedTime = ParseTimeOfDay(stored().toString());
    // Only a shown string is parsed, so a check box or spin box value is never compared as a time.
    // An unparsable stored text leaves storedTime empty and falls through to the write.
    if (storedTime && shown.typeId() == QMetaType::QString && ParseTimeOfDay(shown.toString()) == storedTime)
        return true;
    return m_table->setValue(0, m_column, shown);
}

void ValueBinding::changedByUser()
{
    // refresh's m_show fires the control's change signal; m_showing keeps that from posting the
    // value just shown.
    if (!m_showing)
        post();
}

}  // namespace delvo
