#pragma once
// What a printed report shows: the current customer's tables as named datasets, the "Events"
// variables, and the facts of the page header and footer (title, customer, panel, who printed it
// and when). A report template (mustache) is rendered with them into rich text (HTML); painting
// that text on pages is the user interface's part.
//
// Every value reaches the template already HTML-escaped (line breaks become <br/>), and the
// template's own escaping is switched off, so customer text can never become markup, whichever
// braces a template uses. Secret columns (codes, keys, passwords) are never offered to a report:
// paper is not a safe place for them.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/rows.h"
#include "core/database/programming_sheet.h"

namespace delvo {

class DataModule;

enum class ReportKind { Events, Customer, Programming };

// The template's file name, fixed by the program: the built-in copy and the one in the data
// root's Reports/ folder that overrides it carry the same name.
QString ReportTemplateFileName(ReportKind kind);  // "Events.mustache", "Customer.mustache", "Programming.mustache"
// The report's title in the page header.
QString ReportTitle(ReportKind kind);

// The datasets a template can walk: {dataset name, table name}. Each holds the current
// customer's rows of its table (frDBEvent: the events last read).
const QList<QPair<QString, QString>> &ReportDatasets();

// The names of the event codes 14..36 and 63..72, as the variables Event14 .. Event72 of the
// "Events" category.
QMap<QString, QString> ReportEventVariables();

// Whether an event's description names an alarm or a trouble (event codes 14..36, 63..72, 75,
// 76 anywhere in it); such rows carry HIGHLIGHT in the Event dataset.
bool IsHighlightedEvent(const QString &description);

// The model's name as printed: "Kestra16", "Kestra32 - Tamrin", "Lumen" (empty when unknown).
QString PanelModelName(int panelModel);

// Who asks for a report, and about what.
struct ReportRequest {
    ReportKind kind = ReportKind::Events;
    int customerId = -1;
    QString printedBy;        // the logged-in user's name
    QDateTime printedAt;      // null: now
    int panelModel = -1;      // PanelModel of the panel identified in this run; -1: none yet
};

struct ReportData {
    QString title;
    QString customerName;  // LASTNAME FIRSTNAME
    QString panelText;     // the model's name and the customer's PANEL_VERSION, as known
    QString printedBy;
    QString printedAt;     // dd/MM/yyyy HH:mm
    QMap<QString, Rows> datasets;
    QMap<QString, QString> eventVariables;
    QList<SheetSection> sheet;  // the programming sheet's sections (that report only)
    bool modelKnown = false;    // the panel model the sheet was made for is known
};

// Reads the customer's rows and the events (plain values, secret columns empty), and for the
// programming sheet the sheet of the request's panel model. Database
// errors throw DatabaseError; an unknown customer gives empty customer datasets.
ReportData CollectReportData(DataModule &data, const ReportRequest &request);

// Renders a mustache template with the data. Top-level names: the datasets, "Events" (the
// variables), "Report" (Title, Customer, Panel, PrintedBy, PrintedAt, ModelUnknown), and "Sheet": the
// programming sheet's sections, each with Caption and Tables; a table has Caption, Note, Empty
// (a grid without rows), Card (a table of one row) with Pairs (its caption / value pairs two to
// a line: Caption1, Value1, Caption2, Value2), or Grids (its columns in slices that fit the page, the first column repeated
// in each: Header, the captions, and Rows, each with Cells). Rows expose their
// columns by their column names; an empty value is false for a section ({{#FAX}}...{{/FAX}}). None on a template that does not parse, with the reason in
// *error.
std::optional<QString> RenderReportTemplate(const QString &templateText, const ReportData &data,
                                            QString *error = nullptr);

}  // namespace delvo
