/*
 * Keeps a set of controls in step with the first row of a SchemaTableModel. Each bind overload
 * connects its control's change signal to write and registers a show/shown pair through add. Model
 * resets, data changes and row inserts or removals all call load, which pushes the stored values
 * back into every control while m_loading is set. The control signals fired by that push therefore
 * reach write and are dropped. putInto reads the controls, not the table.
 */
#include "ui/widgets/row_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTimeEdit>

#include "core/database/table_model.h"
#include "core/programming/packing.h"

namespace delvo {

RowBinding::RowBinding(SchemaTableModel *table, QObject *parent) : QObject(parent), m_table(table)
{
    if (!m_table)
        return;
    // Another customer or a reopened table selects the rows again, which resets the model.
    connect(m_table, &QAbstractItemModel::modelReset, this, &RowBinding::load);
    // Any change to the model, including one made outside these controls, reloads every bound
    // control.
    connect(m_table, &QAbstractItemModel::dataChanged, this, &RowBinding::load);
    connect(m_table, &QAbstractItemModel::rowsInserted, this, &RowBinding::load);
    connect(m_table, &QAbstractItemModel::rowsRemoved, this, &RowBinding::load);
}

QVariant RowBinding::stored(const QString &column) const
{
    // With no table, a closed table or no row, each show lambda gets an invalid QVariant: a check
    // box shows false, a spin box 0, a time box 00:00 and a day list no checked item.
    if (!m_table || !m_table->isOpen() || m_table->rowCount() == 0)
        return QVariant();
    return m_table->value(0, column);
}

void RowBinding::write(const QString &column, const QVariant &value)
{
    // Drops writes made while controls are being filled, writes with no row to go to, and values
    // equal to what is stored. Showing a stored value therefore never posts it back or starts a
    // transaction.
    if (m_loading || !m_table || !m_table->isOpen() || m_table->rowCount() == 0 || stored(column) == value)
        return;
    // Posted at once; the first change starts the customer database's transaction.
    m_table->setValue(0, column, value);
}

void RowBinding::add(const QString &column, std::function<void(const QVariant &)> show,
                     std::function<QVariant()> shown)
{
    m_bindings.append({column, std::move(show), std::move(shown)});
    // bind has already connected the control's change signal, so the first show must also run
    // under m_loading or it would write back the value it just read.
    m_loading = true;
    m_bindings.last().show(stored(column));
    m_loading = false;
}

void RowBinding::load()
{
    m_loading = true;
    for (const Binding &b : std::as_const(m_bindings))
        b.show(stored(b.column));
    m_loading = false;
    // Emitted only after every control shows the row, so a slot reading several controls sees one
    // consistent state.
    Q_EMIT loaded();
}

void RowBinding::putInto(Row &row) const
{
    // Values come from the controls, so a time box showing 00:00 for an unreadable stored text
    // puts 00:00 into row.
    for (const Binding &b : m_bindings)
        row.insert(b.column, b.shown());
}

void RowBinding::bind(QCheckBox *box, const QString &column)
{
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) { write(column, on); });
    add(column, [box](const QVariant &v) { box->setChecked(v.toBool()); }, [box] { return QVariant(box->isChecked()); });
}

void RowBinding::bind(QSpinBox *box, const QString &column)
{
    const Column *declared = m_table ? m_table->schemaTable().column(column) : nullptr;
    // For a Float column the box's whole number goes out as a double (a box showing 5 writes 5.0);
    // otherwise it goes out as an int.
    const bool floating = declared && declared->type == ColumnType::Float;
    auto shown = [box, floating] { return floating ? QVariant(double(box->value())) : QVariant(box->value()); };
    connect(box, &QSpinBox::valueChanged, this, [this, column, shown] { write(column, shown()); });
    // A stored 2.6 is rounded and shown as 3.
    add(column, [box](const QVariant &v) { box->setValue(qRound(v.toDouble())); }, shown);
}

void RowBinding::bind(QComboBox *box, const QString &column)
{
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, column](int index) {
        // An index of -1 (cleared box or unmatched text) writes nothing, so the stored text stays.
        if (index >= 0)
            write(column, box->itemText(index));
    });
    add(
        column, [box](const QVariant &v) { box->setCurrentIndex(box->findText(v.toString(), Qt::MatchExactly)); },
        [box] { return box->currentIndex() < 0 ? QVariant() : QVariant(box->currentText()); });
}

void RowBinding::bind(QComboBox *box, const QString &column, const QStringList &texts)
{
    // The items are replaced before bind connects the signal, so the index changes from clear and
    // addItems write nothing.
    box->clear();
    box->addItems(texts);
    bind(box, column);
}

void RowBinding::bind(QTimeEdit *box, const QString &column)
{
    auto shown = [box] { return QVariant(TimeOfDayText(box->time().hour(), box->time().minute())); };
    connect(box, &QTimeEdit::timeChanged, this, [this, column, shown](QTime time) {
        // A stored "00:05" shown as 00:05 is no change.
        if (ParseTimeOfDay(stored(column).toString()) != QTime(time.hour(), time.minute()))
            write(column, shown());
    });
    add(column, [box](const QVariant &v) { box->setTime(ParseTimeOfDay(v.toString()).value_or(QTime(0, 0))); }, shown);
}

void RowBinding::bind(QListWidget *list, const QString &column)
{
    auto shown = [list] {
        int mask = 0;
        // Item i sets bit i: with items 0 and 2 checked, the mask is 1 | 4 = 5.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                mask |= 1 << i;
        return QVariant(mask);
    };
    // itemChanged fires for any change to an item, not only its check state; write drops the mask
    // when it equals the stored one.
    connect(list, &QListWidget::itemChanged, this, [this, column, shown] { write(column, shown()); });
    add(
        column,
        [list](const QVariant &v) {
            // Setting each check state fires itemChanged; m_loading keeps those signals from
            // writing during a load.
            const int mask = v.toInt();
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState((mask >> i) & 1 ? Qt::Checked : Qt::Unchecked);
        },
        shown);
}

}  // namespace delvo
