#pragma once
// Controls other than edit boxes bound to one column of the first row of a customer's one-row
// table (EncoderParameters, Phones …): a check box, a spin box, a drop-down list of fixed texts or
// a time box. The control shows what is stored whenever the table is read again or changed
// elsewhere; a change the user makes is posted at once, as a data-aware control does.

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTimeEdit;

namespace delvo {

class SchemaTableModel;

class ValueBinding : public QObject {
    Q_OBJECT
public:
    static ValueBinding *bind(QCheckBox *box, SchemaTableModel *table, const QString &column);
    static ValueBinding *bind(QSpinBox *box, SchemaTableModel *table, const QString &column);
    // The stored text is selected; a text that is none of the items selects nothing.
    static ValueBinding *bind(QComboBox *box, SchemaTableModel *table, const QString &column);
    // Stored as "HH:mm:ss"; a stored text that is not a time of day shows 00:00.
    static ValueBinding *bind(QTimeEdit *box, SchemaTableModel *table, const QString &column);

    QString column() const { return m_column; }
    QVariant stored() const;
    // Shows the stored value again.
    void refresh();
    // Writes what the control shows into the row; an unchanged value writes nothing.
    bool post();

private:
    ValueBinding(QObject *control, SchemaTableModel *table, const QString &column,
                 std::function<QVariant()> shown, std::function<void(const QVariant &)> show);
    void changedByUser();

    SchemaTableModel *m_table;
    QString m_column;
    std::function<QVariant()> m_shown;
    std::function<void(const QVariant &)> m_show;
    bool m_showing = false;
};

}  // namespace delvo
