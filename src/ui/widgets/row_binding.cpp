#include "ui/widgets/row_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimeEdit>

#include "core/base/front.h"
#include "core/database/table_model.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

constexpr char kStoredTimeFormat[] = "HH:mm:ss";

int digitsOf(int number)
{
    return int(QString::number(number).size());
}

}  // namespace

RangeSpinBox::RangeSpinBox(int minimum, int maximum, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
}

QString RangeSpinBox::rangeCaption()
{
    return QStringLiteral("Λάθος τιμή");
}

QString RangeSpinBox::rangeText(int minimum, int maximum)
{
    return QStringLiteral("Η τιμή πρέπει να είναι από %1 έως %2.").arg(minimum).arg(maximum);
}

QValidator::State RangeSpinBox::validate(QString &input, int &pos) const
{
    // A number out of range can be typed (and is refused when the box is left), so that the
    // person learns the range instead of a key that does nothing.
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (digits.match(input).hasMatch() && input.size() <= digitsOf(maximum())) {
        const QValidator::State state = QSpinBox::validate(input, pos);
        return state == QValidator::Invalid ? QValidator::Intermediate : state;
    }
    return QValidator::Invalid;
}

void RangeSpinBox::focusInEvent(QFocusEvent *event)
{
    m_remembered = value();
    QSpinBox::focusInEvent(event);
}

void RangeSpinBox::focusOutEvent(QFocusEvent *event)
{
    // A message box or another window taking the focus is not leaving the box.
    const bool leaving = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (leaving && !hasAcceptableInput()) {
        setValue(m_remembered);
        Front::instance().showMessage(rangeCaption(), rangeText(minimum(), maximum()), MessageIcon::Error);
    }
    QSpinBox::focusOutEvent(event);
}

RowBinding::RowBinding(SchemaTableModel *table, QObject *parent) : QObject(parent), m_table(table)
{
    if (!m_table)
        return;
    connect(m_table, &QAbstractItemModel::modelReset, this, &RowBinding::load);
    connect(m_table, &QAbstractItemModel::dataChanged, this, &RowBinding::load);
    connect(m_table, &QAbstractItemModel::rowsInserted, this, &RowBinding::load);
    connect(m_table, &QAbstractItemModel::rowsRemoved, this, &RowBinding::load);
}

QVariant RowBinding::stored(const char *column) const
{
    return m_table->value(0, QLatin1String(column));
}

void RowBinding::write(const char *column, const QVariant &value)
{
    if (m_loading || !m_table || m_table->rowCount() == 0 || stored(column) == value)
        return;
    // Posted at once; the first change starts the customer database's transaction.
    m_table->setValue(0, QLatin1String(column), value);
}

void RowBinding::bind(std::function<void()> show)
{
    m_bound.append(std::move(show));
}

void RowBinding::load()
{
    if (!m_table || m_table->rowCount() == 0)
        return;
    m_loading = true;
    for (const std::function<void()> &show : std::as_const(m_bound))
        show();
    m_loading = false;
    Q_EMIT loaded();
}

void RowBinding::bindCheck(QCheckBox *box, const char *column)
{
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) { write(column, on); });
    bind([this, box, column] { box->setChecked(stored(column).toBool()); });
}

void RowBinding::bindSpin(QSpinBox *box, const char *column)
{
    connect(box, &QSpinBox::valueChanged, this, [this, column](int value) { write(column, value); });
    bind([this, box, column] { box->setValue(stored(column).toInt()); });
}

void RowBinding::bindList(QComboBox *box, const char *column)
{
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, column](int index) {
        if (index >= 0)
            write(column, box->itemText(index));
    });
    bind([this, box, column] { box->setCurrentIndex(box->findText(stored(column).toString(), Qt::MatchExactly)); });
}

void RowBinding::bindTime(QTimeEdit *box, const char *column)
{
    connect(box, &QTimeEdit::timeChanged, this,
            [this, column](QTime time) { write(column, time.toString(QLatin1String(kStoredTimeFormat))); });
    bind([this, box, column] { box->setTime(ParseTimeOfDay(stored(column).toString()).value_or(QTime(0, 0))); });
}

void RowBinding::bindDays(QListWidget *list, const char *column)
{
    connect(list, &QListWidget::itemChanged, this, [this, list, column] {
        int mask = 0;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                mask |= 1 << i;
        write(column, mask);
    });
    bind([this, list, column] {
        const int mask = stored(column).toInt();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState((mask >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    });
}

}  // namespace delvo
