#pragma once
// Check boxes, spin boxes and drop-down lists bound to the columns of the first row of a one-row
// table of the current customer (PowerSupplies, Tcp, SMSLanguage …). Each shows what is stored
// whenever the table is read again, changed elsewhere or follows another customer; a change a
// person makes is written into the row at once (the first one starts the customer's transaction).
// Edit boxes of such tables use FieldBinding (grid_widgets.h), which posts when the box is left.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/base/rows.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace delvo {

class DataModule;
class SchemaTableModel;

class RowBinder : public QObject {
    Q_OBJECT
public:
    // table may be null (no databases): the widgets then show their defaults and write nothing.
    RowBinder(DataModule *data, SchemaTableModel *table, QObject *parent);

    void bind(QCheckBox *box, const QString &column);
    // An integer or floating-point column, shown as a whole number.
    void bind(QSpinBox *box, const QString &column);
    // A column stored as one of texts; the list shows the texts, nothing chosen for another one.
    void bind(QComboBox *box, const QString &column, const QStringList &texts);

    // Shows the stored values again.
    void load();
    // Puts what the widgets show into row (for a Send: values as shown).
    void putInto(Row &row) const;

Q_SIGNALS:
    // The widgets show the stored values again (a page reapplies its enabling rules).
    void loaded();

private:
    struct Binding {
        QString column;
        std::function<void(const QVariant &)> show;
        std::function<QVariant()> shown;
    };
    void write(const QString &column, const QVariant &value);
    QVariant stored(const QString &column) const;

    SchemaTableModel *m_table;
    QList<Binding> m_bindings;
    bool m_loading = false;
};

}  // namespace delvo
