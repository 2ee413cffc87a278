#pragma once
// Printed reports: the event list and the customer card. A report's template is read from the
// data root's Reports/ folder when a copy with the program's file name is there, else the one
// built into the program; it is rendered with the customer's data and laid out on pages, which
// the preview shows and the printer or a PDF file receives.

#include <QString>

#include <memory>
#include <optional>

#include "core/database/report_data.h"

class QWidget;

namespace delvo {

class DataModule;
class ReportDocument;
class TFMain;

// The template text of a report and where it came from (a file path, or ":/reports/<name>").
struct ReportTemplate {
    QString text;
    QString origin;
};
std::optional<ReportTemplate> LoadReportTemplate(const QString &dataRoot, ReportKind kind, QString *error = nullptr);

// The report laid out on pages; none with a sentence for the user in *error (a template that
// cannot be read or parsed, a database error).
std::unique_ptr<ReportDocument> MakeReport(DataModule &data, const ReportRequest &request, QString *error);

// Writes a report as a PDF file; false with a sentence in *error.
bool RenderReportPdf(DataModule &data, const ReportRequest &request, const QString &pdfPath, QString *error);

// Makes the report and shows it in the preview (modal). False when it could not be made: the
// person has been told why.
bool ShowReport(QWidget *parent, DataModule &data, const ReportRequest &request);

// The request of the main window's run: the current customer, the logged-in user, the panel
// identified in this run.
ReportRequest ReportRequestFor(TFMain &main, ReportKind kind);

// "Εκτύπωση" of the events page: with no events read, says so ("Δεν υπάρχουν συμβάντα προς
// εκτύπωση.") and shows nothing; otherwise the preview of the event list.
bool ShowEventReport(TFMain &main);
// "Εκτύπωση..." of the customers page: the preview of the current customer's card.
bool ShowCustomerReport(TFMain &main);

}  // namespace delvo
