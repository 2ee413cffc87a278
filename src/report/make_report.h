#pragma once
// Making a printed report: its template is read from the data root's Reports/ folder when a copy
// with the program's file name is there, else the one built into the program; it is rendered
// with the customer's data and laid out on pages, which the preview shows and the printer or a
// PDF file receives. Qt GUI alone: the program and the command line make reports the same way.

#include <QString>

#include <memory>
#include <optional>

#include "core/database/report_data.h"

namespace delvo {

class DataModule;
class ReportDocument;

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

}  // namespace delvo
