#pragma once
// Controls other than edit boxes bound to the columns of the first row of a customer's one-row
// table (Parameters, TimesPart1, EncoderParameters, Phones, PowerSupplies, Tcp, SMSLanguage …):
// check boxes, spin boxes, drop-down lists (the list text is stored), time boxes (stored as
// "HH:mm:ss") and day lists (a bit mask, item i is bit i). Each control shows what is stored
// whenever the table is read again, changed elsewhere or follows another customer; a change a
// person makes is written into the row at once (the first one starts the customer's transaction).
// Edit boxes use FieldBinding (grid_widgets.h), which posts when the box is left.
//
//   auto *binding = new RowBinding(table(kParametersTable), this);
//   binding->bind(chkAutoHome, ParametersColumn::AutoHome);
//   connect(binding, &RowBinding::loaded, this, &TfrmParameters::applyEnabling);
//   binding->load();

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "core/base/rows.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;
class QTimeEdit;

namespace delvo {

class SchemaTableModel;

class RowBinding : public QObject {
    Q_OBJECT
public:
    // table may be null (no databases): the controls then show their defaults and write nothing.
    RowBinding(SchemaTableModel *table, QObject *parent);

    void bind(QCheckBox *box, const QString &column);
    // An integer or floating-point column, shown as a whole number.
    void bind(QSpinBox *box, const QString &column);
    // The stored text's position in the box's items; a text that is none of them selects nothing.
    void bind(QComboBox *box, const QString &column);
    // The same, after filling the box with texts.
    void bind(QComboBox *box, const QString &column, const QStringList &texts);
    // Hours and minutes; a stored text that is no time of day shows 00:00 and stays stored until
    // the box is changed.
    void bind(QTimeEdit *box, const QString &column);
    // A bit mask: item i of the list is bit i.
    void bind(QListWidget *list, const QString &column);

    // Shows the stored row in every control (the table's changes call it too).
    void load();
    // Puts what the controls show into row (for a Send: values as shown).
    void putInto(Row &row) const;

Q_SIGNALS:
    // After load(): the controls show the stored row (a page reapplies its enabling rules).
    void loaded();

private:
    struct Binding {
        QString column;
        std::function<void(const QVariant &)> show;
        std::function<QVariant()> shown;
    };
    void add(const QString &column, std::function<void(const QVariant &)> show, std::function<QVariant()> shown);
    void write(const QString &column, const QVariant &value);
    QVariant stored(const QString &column) const;

    SchemaTableModel *m_table;
    QList<Binding> m_bindings;
    bool m_loading = false;
};

}  // namespace delvo
