/*
 * Turns a customer's data into the values a mustache report template renders. CollectReportData
 * reads the customer record, the customer's table rows and the event rows into ReportData, empties
 * the secret columns and marks highlighted events. RenderReportTemplate then builds the mustache
 * data: every text passes once through richText, and the template's own escaping is replaced by
 * one that returns its input unchanged. The programming sheet becomes nested lists of sections,
 * tables, card pairs and grid slices. Event codes are positions in PanelEventNames.
 */
#include "core/database/report_data.h"

#include <kainjow/mustache.hpp>

#include <algorithm>

#include "core/database/customer_json.h"
#include "core/database/data_module.h"
#include "core/database/defaults.h"
#include "core/database/schema.h"
#include "core/database/table_io.h"
#include "core/programming/captions.h"

namespace delvo {

namespace {

namespace mst = kainjow::mustache;

bool isHighlightedCode(int code)
{
    // Codes 14..36, 63..72, 75 and 76; ReportEventVariables uses the same ranges without 75 and
    // 76.
    return (code >= 14 && code <= 36) || (code >= 63 && code <= 72) || code == 75 || code == 76;
}

// Plain text as rich text: escaped, line breaks kept.
std::string richText(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    // Escaping runs before the breaks become <br/>, so the tag itself is not escaped; each CRLF
    // pair gives a single <br/>.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return escaped.toStdString();
}

// A table's rows with the secret columns emptied (still present, so that a template's name
// cannot fall through to a column of the same name in an enclosing section).
Rows withoutSecrets(const Table &table, Rows rows)
{
    // Overwrites each secret column with a null value instead of removing it; valueData later
    // turns that value into false.
    for (const Column &c : table.columns)
        if (c.secret != Secret::None)
            for (Row &row : rows)
                row.insert(c.name, QVariant());
    return rows;
}

// An empty value is false, so that a section can test for it; it prints as nothing.
mst::data valueData(const QVariant &value)
{
    const QString text = ShownValue(value);
    // Returns false rather than an empty text, so {{#X}} skips the section and {{X}} prints
    // nothing.
    if (text.isEmpty())
        return mst::data(mst::data::type::bool_false);
    return mst::data(richText(text));
}

// The columns of a grid in one slice of the page's width at most; wider grids are printed as
// several slices, each led by the grid's first column (the row's number).
constexpr int kGridSliceColumns = 8;

mst::data textList(const QStringList &texts)
{
    mst::data list{mst::data::type::list};
    for (const QString &t : texts)
        list.push_back(mst::data(richText(t)));
    return list;
}

mst::data flag(bool on)
{
    return mst::data(on ? mst::data::type::bool_true : mst::data::type::bool_false);
}

mst::data cardData(const SheetTable &table)
{
    mst::data pairs{mst::data::type::list};
    const QStringList values = table.rows.value(0);
    // Two columns per line: 5 columns give 3 pairs, and the third pair's Caption2 and Value2 are
    // empty because value() returns an empty string past the end.
    for (int c = 0; c < table.columns.size(); c += 2) {
        mst::data pair;
        pair.set("Caption1", richText(table.columns.at(c)));
        pair.set("Value1", richText(values.value(c)));
        pair.set("Caption2", richText(table.columns.value(c + 1)));
        pair.set("Value2", richText(values.value(c + 1)));
        pairs.push_back(pair);
    }
    return pairs;
}

mst::data gridData(const SheetTable &table)
{
    mst::data grids{mst::data::type::list};
    const int count = int(table.columns.size());
    // Each slice is column 0 plus up to 7 more. With 16 columns, first takes 1, 8 and 15, giving
    // columns 1..7, 8..14 and 15. qMax(count, 2) makes at least one slice, so a grid of 0 or 1
    // columns still prints column 0.
    for (int first = 1; first < qMax(count, 2); first += kGridSliceColumns - 1) {
        QList<int> slice{0};
        for (int c = first; c < qMin(count, first + kGridSliceColumns - 1); ++c)
            slice << c;
        QStringList header;
        for (int c : std::as_const(slice))
            header << table.columns.value(c);
        mst::data rows{mst::data::type::list};
        for (const QStringList &values : table.rows) {
            QStringList cells;
            for (int c : std::as_const(slice))
                cells << values.value(c);
            mst::data row;
            row.set("Cells", textList(cells));
            rows.push_back(row);
        }
        mst::data grid;
        grid.set("Header", textList(header));
        grid.set("Rows", rows);
        grids.push_back(grid);
    }
    return grids;
}

mst::data sheetData(const QList<SheetSection> &sheet)
{
    mst::data sections{mst::data::type::list};
    for (const SheetSection &s : sheet) {
        mst::data tables{mst::data::type::list};
        for (const SheetTable &t : s.tables) {
            mst::data table;
            // Through valueData, so an empty caption (the section's only table) is false for a
            // section.
            table.set("Caption", valueData(t.caption));
            table.set("Note", valueData(t.note));
            // Only a grid can be empty; Pairs and Grids are false when they do not apply, so the
            // template's sections skip them.
            table.set("Empty", flag(!t.card && t.rows.isEmpty()));
            table.set("Card", flag(t.card));
            table.set("Pairs", t.card ? cardData(t) : flag(false));
            table.set("Grids", !t.card && !t.rows.isEmpty() ? gridData(t) : flag(false));
            tables.push_back(table);
        }
        mst::data section;
        section.set("Caption", richText(s.caption));
        section.set("Tables", tables);
        sections.push_back(section);
    }
    return sections;
}

mst::data rowData(const Row &row)
{
    mst::data d;
    // Each column becomes a key of the same name, so a template reaches a value as {{COLUMN}}
    // inside the dataset's section.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        d.set(it.key().toStdString(), valueData(it.value()));
    return d;
}

}  // namespace

QString ReportTemplateFileName(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Events:
        return QStringLiteral("Events.mustache");
    case ReportKind::Customer:
        return QStringLiteral("Customer.mustache");
    case ReportKind::Programming:
        break;
    }
    // Reached for Programming and for any value outside the enum.
    return QStringLiteral("Programming.mustache");
}

QString ReportTitle(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Events:
        return QStringLiteral("Συμβάντα συστήματος");
    case ReportKind::Customer:
        return QStringLiteral("Καρτέλα πελάτη");
    case ReportKind::Programming:
        break;
    }
    return QStringLiteral("Φύλλο προγραμματισμού");
}

const QList<QPair<QString, QString>> &ReportDatasets()
{
    // Built once; each pair maps a template's dataset name to a schema table name, and
    // CollectReportData reads the datasets in this order.
    static const QList<QPair<QString, QString>> datasets = {
        {QStringLiteral("frDBCustomers"), QStringLiteral("Customers")},
        {QStringLiteral("frDBParameters"), QStringLiteral("Parameters")},
        {QStringLiteral("frDBZones"), QStringLiteral("Zones")},
        {QStringLiteral("frDBCodes"), QStringLiteral("Codes")},
        {QStringLiteral("frDBPGM"), QStringLiteral("PGM")},
        {QStringLiteral("frDBEncoder"), QStringLiteral("Encoder")},
        {QStringLiteral("frDBEncoderParameters"), QStringLiteral("EncoderParameters")},
        {QStringLiteral("frDBPhones"), QStringLiteral("Phones")},
        {QStringLiteral("frDBTechnician"), QStringLiteral("Technician")},
        {QStringLiteral("frDBTimesPart1"), QStringLiteral("TimesPart1")},
        {QStringLiteral("frDBTimesPart2"), QStringLiteral("TimesPart2")},
        {QStringLiteral("frDBDownloading"), QStringLiteral("Downloading")},
        {QStringLiteral("frDBEvent"), QStringLiteral("Event")},
        {QStringLiteral("frDBExpansion1"), QStringLiteral("Expansion1")},
        {QStringLiteral("frDBWirelessPeripherals"), QStringLiteral("WirelessPeripherals1")},
        {QStringLiteral("frDBWirelessReceiver"), QStringLiteral("WirelessReceiver1")},
        {QStringLiteral("frDBTcp"), QStringLiteral("Tcp")},
    };
    return datasets;
}

QMap<QString, QString> ReportEventVariables()
{
    QMap<QString, QString> variables;
    const QStringList &names = PanelEventNames();
    for (int code = 0; code < names.size(); ++code)
        if ((code >= 14 && code <= 36) || (code >= 63 && code <= 72))
            variables.insert(QStringLiteral("Event%1").arg(code), names.at(code));
    return variables;
}

bool IsHighlightedEvent(const QString &description)
{
    const QStringList &names = PanelEventNames();
    // Substring match: a description counts when it contains the name of any highlighted code.
    for (int code = 0; code < names.size(); ++code)
        if (isHighlightedCode(code) && description.contains(names.at(code)))
            return true;
    return false;
}

QString PanelModelName(int panelModel)
{
    switch (panelModel) {
    case 0:
        return QStringLiteral("Kestra16");
    case 1:
        return QStringLiteral("Kestra32 - Tamrin");
    case 2:
        return QStringLiteral("Lumen");
    default:
        return {};
    }
}

ReportData CollectReportData(DataModule &data, const ReportRequest &request)
{
    ReportData report;
    report.title = ReportTitle(request.kind);
    report.printedBy = request.printedBy;
    // A null printedAt means the time of collection.
    const QDateTime at = request.printedAt.isNull() ? QDateTime::currentDateTime() : request.printedAt;
    report.printedAt = at.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    report.eventVariables = ReportEventVariables();

    Connection &customers = data.connection(DatabaseId::Customer);
    const std::optional<Row> customer = ReadCustomerRecord(customers, data.cipher(), request.customerId);
    // An unknown customer yields no record and an empty TableSet, so every dataset except Event is
    // empty.
    const TableSet tables = customer ? data.readCustomerRows(request.customerId) : TableSet();
    for (const auto &[dataset, tableName] : ReportDatasets()) {
        const Table &table = TableNamed(tableName);
        Rows rows;
        if (tableName == QLatin1String("Customers")) {
            if (customer)
                rows.append(*customer);
        } else if (tableName == QLatin1String("Event")) {
            // The Event rows come from the events database rather than the customer's tables; each
            // gets a HIGHLIGHT truth value.
            rows = SelectRows(data.connection(DatabaseId::Events), table, -1, data.cipher());
            for (Row &row : rows)
                row.insert(QStringLiteral("HIGHLIGHT"), IsHighlightedEvent(row.value(QStringLiteral("DESCRIPTION")).toString()));
        } else {
            rows = tables.value(tableName);
        }
        // Secrets are emptied in every dataset, including Customers and Event.
        report.datasets.insert(dataset, withoutSecrets(table, rows));
    }
    // Only models 0, 1 and 2 have a name, so any other value, including -1, counts as unknown.
    report.modelKnown = !PanelModelName(request.panelModel).isEmpty();
    if (customer && request.kind == ReportKind::Programming)
        report.sheet = BuildProgrammingSheet(tables, request.panelModel);

    if (customer) {
        const QString name = customer->value(QStringLiteral("LASTNAME")).toString() + QLatin1Char(' ') +
                             customer->value(QStringLiteral("FIRSTNAME")).toString();
        // Trimming drops the space when a name part is empty.
        report.customerName = name.trimmed();
        QStringList panel;
        if (const QString model = PanelModelName(request.panelModel); !model.isEmpty())
            panel << model;
        if (const QString version = customer->value(QStringLiteral("PANEL_VERSION")).toString().trimmed();
            !version.isEmpty())
            panel << version;
        // Model 2 with PANEL_VERSION "3.1" gives "Lumen 3.1"; neither known gives an empty text.
        report.panelText = panel.join(QLatin1Char(' '));
    }
    return report;
}

std::optional<QString> RenderReportTemplate(const QString &templateText, const ReportData &data, QString *error)
{
    mst::mustache tmpl(templateText.toStdString());
    // A parse error is reported before any data is built.
    if (!tmpl.is_valid()) {
        if (error)
            *error = QString::fromStdString(tmpl.error_message());
        return std::nullopt;
    }
    // Every value below is escaped already.
    tmpl.set_custom_escape([](const std::string &s) { return s; });

    mst::data root;
    for (auto it = data.datasets.cbegin(); it != data.datasets.cend(); ++it) {
        mst::data list{mst::data::type::list};
        for (const Row &row : it.value()) {
            // rowData makes every column a text; HIGHLIGHT is then set again below as a real truth
            // value.
            mst::data item = rowData(row);
            // The highlight flag is a truth value, for a section, not a text.
            if (row.contains(QStringLiteral("HIGHLIGHT")))
                item.set("HIGHLIGHT", mst::data(row.value(QStringLiteral("HIGHLIGHT")).toBool() ? mst::data::type::bool_true
                                                                                       : mst::data::type::bool_false));
            list.push_back(item);
        }
        // Each dataset becomes a top-level list named after the dataset, one item per row.
        root.set(it.key().toStdString(), list);
    }
    mst::data events;
    for (auto it = data.eventVariables.cbegin(); it != data.eventVariables.cend(); ++it)
        events.set(it.key().toStdString(), richText(it.value()));
    root.set("Events", events);
    mst::data report;
    report.set("Title", richText(data.title));
    report.set("Customer", richText(data.customerName));
    report.set("Panel", richText(data.panelText));
    report.set("PrintedBy", richText(data.printedBy));
    report.set("PrintedAt", richText(data.printedAt));
    report.set("ModelUnknown", flag(!data.modelKnown));
    root.set("Report", report);
    // Always set; the list is empty unless the sheet was built.
    root.set("Sheet", sheetData(data.sheet));

    const std::string html = tmpl.render(root);
    // Rendering can also fail, for example on a partial, and is checked again afterwards.
    if (!tmpl.is_valid()) {
        if (error)
            *error = QString::fromStdString(tmpl.error_message());
        return std::nullopt;
    }
    return QString::fromStdString(html);
}

}  // namespace delvo
