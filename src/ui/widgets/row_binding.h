#pragma once
// Controls bound to the columns of the first row of a one-row table (Parameters, TimesPart1 …):
// check boxes, spin boxes, drop-down lists (the list text is stored), time boxes (stored as
// "HH:mm:ss") and day lists (a bit mask, item i is bit i). Each control shows what is stored
// whenever the table is read again or changed, and a change is posted at once, as every edit of
// a programming page is.
//
//   auto *binding = new RowBinding(table(kParametersTable), this);
//   binding->bindCheck(chkAutoHome, ParametersColumn::AutoHome);
//   connect(binding, &RowBinding::loaded, this, &TfrmParameters::applyEnabling);

#include <QList>
#include <QSpinBox>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QTimeEdit;

namespace delvo {

class SchemaTableModel;

// A spin box with the leave rule of the program's number boxes: any number of up to as many digits
// as its maximum may be typed; when the box is left holding a value outside its range (or
// nothing), the value it had when it was entered comes back and the message "Λάθος τιμή" /
// "Η τιμή πρέπει να είναι από <min> έως <max>." is shown.
class RangeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    RangeSpinBox(int minimum, int maximum, QWidget *parent = nullptr);

    static QString rangeCaption();
    static QString rangeText(int minimum, int maximum);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_remembered = 0;
};

class RowBinding : public QObject {
    Q_OBJECT
public:
    // table may be null (no databases): the controls then stay as they are.
    RowBinding(SchemaTableModel *table, QObject *parent);

    void bindCheck(QCheckBox *box, const char *column);
    void bindSpin(QSpinBox *box, const char *column);
    // The stored text's position in the box's items; a text that is none of them selects nothing.
    void bindList(QComboBox *box, const char *column);
    // Hours and minutes; a stored text that is no time of day shows 00:00 and stays stored until
    // the box is changed.
    void bindTime(QTimeEdit *box, const char *column);
    void bindDays(QListWidget *list, const char *column);

    // Shows the stored row in every control (call it once the controls are bound; later the
    // table's changes call it).
    void load();

Q_SIGNALS:
    // After load(): the controls show the stored row.
    void loaded();

private:
    void write(const char *column, const QVariant &value);
    QVariant stored(const char *column) const;
    void bind(std::function<void()> show);

    SchemaTableModel *m_table;
    QList<std::function<void()>> m_bound;  // each shows the stored value in its control
    bool m_loading = false;
};

}  // namespace delvo
