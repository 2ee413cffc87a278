#pragma once
// What every programming page's grid shares: the main window's cell styles, a row model over a
// customer's detail table with check-box columns, locked cells and a page's rules, and a banded
// grid (captions over groups of columns instead of column headers) with list, spin and masked
// code editors. A page declares its bands and editors and writes only its own rules.

#include <QColor>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QGroupBox;
class QLineEdit;

namespace delvo {

class SchemaTableModel;

// ---- Cell styles of the main window ------------------------------------------------------------

struct CellStyle {
    QColor text;        // invalid: the grid's own
    QColor background;  // invalid: the grid's own
};

const CellStyle &stlPanel();                // blue text on light grey: the panel's own items
const CellStyle &stlExpansion();            // blue text on light yellow: expansion items
const CellStyle &stlPGMExpansion();         // light green: PGM expansion items
const CellStyle &stlFireZone();             // red text
const CellStyle &stlMasterFieldDisabled();  // grey text on the button face: a locked cell
const CellStyle &stlEvenRow();              // every second row
const CellStyle &stlReadOnly();             // grey background: shown, never edited

// ---- Row model ---------------------------------------------------------------------------------

// The rows of one table of the current customer, as the grid shows them. Columns are addressed by
// their upper-case names. Logical columns declared as check columns show check boxes; read-only
// columns and the cells a page locks cannot be edited. Every accepted change is posted at once
// (the table posts on every field change); a page refuses a change in validate() and answers one
// in afterChange(), where it may set other cells of the row with setValue().
class DetailGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit DetailGridModel(QObject *parent = nullptr);

    void setTable(SchemaTableModel *table);
    SchemaTableModel *table() const { return m_table; }

    void setCheckColumns(const QStringList &columns) { m_checks = QSet<QString>(columns.begin(), columns.end()); }
    void setReadOnlyColumns(const QStringList &columns) { m_readOnly = QSet<QString>(columns.begin(), columns.end()); }

    // A read-only copy of a column shown once more under a name of its own (the zone number in the
    // middle and at the end of a wide grid). Mirrors follow the table's own columns.
    void addMirrorColumn(const QString &name, const QString &source);

    QString columnName(int column) const;
    int columnOf(const QString &name) const;  // -1 when the table has no such column
    QVariant value(int row, const QString &column) const;
    // Writes one cell as a rule does: no validation, no rules of its own; an unchanged value is not
    // written (so that nothing starts a transaction for nothing).
    bool setValue(int row, const QString &column, const QVariant &value);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;

protected:
    // The page's rules. A locked cell is drawn in stlMasterFieldDisabled unless cellStyle says
    // otherwise.
    virtual bool cellLocked(int row, const QString &column) const;
    virtual const CellStyle *cellStyle(int row, const QString &column) const;
    // False refuses the change: the cell keeps its value (the page has said why).
    virtual bool validate(int row, const QString &column, const QVariant &value);
    virtual void afterChange(int row, const QString &column);

private:
    int tableColumns() const;
    QString mirroredName(const QString &name) const;  // the table column a name stands for

    SchemaTableModel *m_table = nullptr;
    QList<QPair<QString, QString>> m_mirrors;  // name, source column
    QSet<QString> m_checks;
    QSet<QString> m_readOnly;
};

// ---- Banded grid -------------------------------------------------------------------------------

struct Band {
    QString caption;
    QStringList columns;  // upper-case column names, shown in this order under the caption
};

// The header row of a banded grid: one caption drawn across the columns of each band.
class BandHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandHeader(QWidget *parent = nullptr);
    void setBands(const QList<QPair<int, int>> &spans, const QStringList &captions);  // logical first, count
    QString captionOf(int logicalColumn) const;
    // A second line under a band's caption, over one of its columns (a partition number).
    void setColumnCaption(int logicalColumn, const QString &caption);
    QString columnCaptionOf(int logicalColumn) const { return m_columnCaptions.value(logicalColumn); }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // The band's whole caption as the hint of every one of its sections.
    bool viewportEvent(QEvent *event) override;

private:
    int bandOf(int logicalColumn) const;
    QList<QPair<int, int>> m_spans;
    QStringList m_captions;
    QMap<int, QString> m_columnCaptions;
};

// The editors of a banded grid's columns.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Editor {
        enum Kind { Text, List, Spin, Code } kind = Text;
        QStringList items;              // List: the fixed choices
        int minimum = 0;                // Spin
        int maximum = 0;
        QRegularExpression mask;        // Code: what may be typed
        int maxLength = 32767;
    };
    void setEditor(int column, const Editor &editor) { m_editors.insert(column, editor); }
    void setMasked(bool masked) { m_masked = masked; }
    bool isMasked() const { return m_masked; }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QMap<int, Editor> m_editors;
    bool m_masked = false;
};

class BandedGrid : public QTableView {
    Q_OBJECT
public:
    explicit BandedGrid(QWidget *parent = nullptr);

    // Shows the model's columns named in the bands, in band order, under the captions; every other
    // column is hidden. Call after setModel.
    void setBands(const QList<Band> &bands);
    BandHeader *bandHeader() const { return m_header; }
    GridDelegate *gridDelegate() const { return m_delegate; }
    DetailGridModel *detailModel() const;

    void setColumnEditor(const QString &column, const GridDelegate::Editor &editor);
    void setListColumn(const QString &column, const QStringList &items);
    void setSpinColumn(const QString &column, int minimum, int maximum);
    // A code: digits as the mask allows, shown as dots while masked.
    void setCodeColumn(const QString &column, const QRegularExpression &mask, int maxLength);
    void setCodesMasked(bool masked);
    // Second-line captions over single columns of a band (column name -> caption).
    void setColumnCaptions(const QMap<QString, QString> &captions);

    // Shows only the rows the filter passes (by row of the model); the filter runs again whenever
    // the model's rows or values change, and on applyRowFilter().
    void setRowFilter(const std::function<bool(int row)> &filter);
    void applyRowFilter();
    // The rows shown, in order.
    QList<int> shownRows() const;

    // Ends an edit in progress and posts it (before a Send, or when the page is left).
    void postEdits();
    // The focused row, or -1.
    int focusedRow() const;

private:
    void applyBands();

    BandHeader *m_header;
    GridDelegate *m_delegate;
    QList<Band> m_bands;
    QMap<QString, QString> m_columnCaptions;
    std::function<bool(int)> m_rowFilter;
    QList<QMetaObject::Connection> m_filterConnections;
    QMetaObject::Connection m_resetConnection;
};

// ---- Boxes bound to a one-row table ------------------------------------------------------------

// An edit box showing one column of the first row of a table (Technician, Downloading …). It shows
// what is stored whenever the table is read again or changed elsewhere, unless the box holds an
// edit of its own; what it shows is posted when the box is left, or by post().
class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(QLineEdit *box, SchemaTableModel *table, const QString &column);
    QLineEdit *box() const { return m_box; }
    QString column() const { return m_column; }
    QVariant stored() const;
    // Writes the box's text into the row (posted at once); an unchanged value writes nothing.
    bool post();
    // Shows the stored value again, dropping an edit of the box.
    void refresh();

private:
    void refreshUnlessEdited();

    QLineEdit *m_box;
    SchemaTableModel *m_table;
    QString m_column;
};

// A group box (object name, caption) whose widgets stand in one row kept centred as the page is
// resized.
QGroupBox *CentredGroup(QWidget *parent, const char *name, const QString &caption,
                        const QList<QWidget *> &widgets);

// Shows a code box's text as dots (masked) or in clear.
void SetCodeBoxMasked(QLineEdit *box, bool masked);

}  // namespace delvo
