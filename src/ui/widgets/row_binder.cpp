/*
 * Keeps widgets in step with row 0 of a table model. Each bind stores the column with a show
 * function (stored value into widget) and a shown function (widget value out), and connects the
 * widget's change signal to write. load pushes stored values into every widget with m_loading set,
 * so the change signals it fires write nothing back. putInto collects the values as shown.
 */
#include "ui/widgets/row_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "core/database/data_module.h"
#include "core/database/table_model.h"

namespace delvo {

RowBinder::RowBinder(DataModule *data, SchemaTableModel *table, QObject *parent) : QObject(parent), m_table(table)
{
    if (data) {
        // Customer changes, reopened tables, a model reset and any dataChanged, whichever cell,
        // each reload every binding.
        connect(data, &DataModule::currentCustomerChanged, this, &RowBinder::load);
        connect(data, &DataModule::tablesReopened, this, &RowBinder::load);
    }
    if (table) {
        connect(table, &QAbstractItemModel::modelReset, this, &RowBinder::load);
        connect(table, &QAbstractItemModel::dataChanged, this, &RowBinder::load);
    }
}

QVariant RowBinder::stored(const QString &column) const
{
    // A missing, closed or empty table gives an invalid QVariant: a check box shows unchecked, a
    // spin box 0 and a list nothing chosen.
    if (!m_table || !m_table->isOpen() || m_table->rowCount() == 0)
        return QVariant();
    return m_table->value(0, column);
}

void RowBinder::write(const QString &column, const QVariant &value)
{
    if (m_loading || !m_table || !m_table->isOpen() || m_table->rowCount() == 0)
        return;
    // An unchanged value is not written, so repeated signals cause no extra changes to the row.
    if (m_table->value(0, column) != value)
        m_table->setValue(0, column, value);
}

void RowBinder::bind(QCheckBox *box, const QString &column)
{
    // Binding does not load; the widget shows the stored value only from the next load().
    m_bindings.append({column, [box](const QVariant &v) { box->setChecked(v.toBool()); },
                       [box] { return QVariant(box->isChecked()); }});
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) { write(column, on); });
}

void RowBinder::bind(QSpinBox *box, const QString &column)
{
    // Example: a Float column holding 12.6 shows 13 and, when changed, writes back doubles such as
    // 13.0. An unknown column counts as an integer.
    const bool floating = m_table && m_table->schemaTable().column(column)
                          && m_table->schemaTable().column(column)->type == ColumnType::Float;
    m_bindings.append({column, [box](const QVariant &v) { box->setValue(qRound(v.toDouble())); },
                       [box, floating] { return floating ? QVariant(double(box->value())) : QVariant(box->value()); }});
    connect(box, &QSpinBox::valueChanged, this, [this, column, floating](int value) {
        write(column, floating ? QVariant(double(value)) : QVariant(value));
    });
}

void RowBinder::bind(QComboBox *box, const QString &column, const QStringList &texts)
{
    // The signal is connected after the list is refilled, so clearing it writes nothing. An index
    // of -1 is also skipped below.
    box->clear();
    box->addItems(texts);
    // A stored text not in texts gives index -1, and shown() then returns the empty current text.
    m_bindings.append({column, [box, texts](const QVariant &v) { box->setCurrentIndex(texts.indexOf(v.toString())); },
                       [box] { return QVariant(box->currentText()); }});
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, column](int index) {
        if (index >= 0)
            write(column, box->itemText(index));
    });
}

void RowBinder::load()
{
    m_loading = true;
    for (const Binding &b : std::as_const(m_bindings))
        b.show(stored(b.column));
    m_loading = false;
    // loaded is emitted after m_loading is cleared, so widget changes made by its handlers are
    // written.
    Q_EMIT loaded();
}

void RowBinder::putInto(Row &row) const
{
    // Every bound column is set from its widget, whether or not it differs from the stored value.
    for (const Binding &b : m_bindings)
        row.insert(b.column, b.shown());
}

}  // namespace delvo
