/*
 * Builds printable reports: a template is loaded, filled with data collected from the database,
 * and turned into a ReportDocument, which RenderReportPdf writes as a PDF. Each step stops the
 * chain at its first failure and returns nothing or false. When error is non-null, it receives a
 * message saying what failed.
 */
#include "report/make_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/data_root.h"
#include "core/database/data_module.h"
#include "report/report_document.h"

// The built-in templates live in a resource of the report library, which a static link would
// drop unless asked for by name.
static void loadReportResource()
{
    Q_INIT_RESOURCE(reports);
}

namespace delvo {

namespace {

// A template is a page of markup; anything larger is not one.
constexpr qint64 kMaxTemplateBytes = 1 << 20;

}  // namespace

std::optional<ReportTemplate> LoadReportTemplate(const QString &dataRoot, ReportKind kind, QString *error)
{
    // This must run before the resource path below can be opened.
    loadReportResource();
    const QString name = ReportTemplateFileName(kind);
    QString path = FindProgramFile(dataRoot, QStringLiteral("Reports/") + name);
    // A file found for Reports/name under the data root takes precedence over the built-in copy.
    if (!QFileInfo::exists(path))
        path = QStringLiteral(":/reports/") + name;
    QFile file(path);
    // Files above 1 MiB (1 << 20 bytes) are refused in the same way as unreadable ones.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTemplateBytes) {
        if (error)
            *error = QStringLiteral("Το πρότυπο εκτύπωσης \"%1\" δεν μπορεί να διαβαστεί.").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    return ReportTemplate{QString::fromUtf8(file.readAll()), path};
}

std::unique_ptr<ReportDocument> MakeReport(DataModule &data, const ReportRequest &request, QString *error)
{
    const std::optional<ReportTemplate> source = LoadReportTemplate(data.dataRoot(), request.kind, error);
    if (!source)
        return nullptr;
    ReportData facts;
    try {
        facts = CollectReportData(data, request);
    } catch (const DatabaseError &e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
    QString reason;
    const std::optional<QString> html = RenderReportTemplate(source->text, facts, &reason);
    if (!html) {
        if (error)
            *error = QStringLiteral("Το πρότυπο εκτύπωσης \"%1\" έχει λάθος: %2")
                         .arg(QDir::toNativeSeparators(source->origin), reason);
        return nullptr;
    }
    return std::make_unique<ReportDocument>(*html, facts);
}

bool RenderReportPdf(DataModule &data, const ReportRequest &request, const QString &pdfPath, QString *error)
{
    const std::unique_ptr<ReportDocument> report = MakeReport(data, request, error);
    // Returns false when the report could not be built, and otherwise whatever writePdf returns.
    return report && report->writePdf(pdfPath, error);
}

}  // namespace delvo
