#include "ui/reports/reports.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/data_root.h"
#include "core/base/front.h"
#include "core/database/data_module.h"
#include "core/link/connection.h"
#include "core/session/session.h"
#include "ui/reports/preview_window.h"
#include "ui/reports/report_document.h"
#include "ui/shell/main_window.h"

// The built-in templates live in a resource of the user-interface library, which a static link
// would drop unless asked for by name.
static void loadReportResource()
{
    Q_INIT_RESOURCE(reports);
}

namespace delvo {

namespace {

// A template is a page of markup; anything larger is not one.
constexpr qint64 kMaxTemplateBytes = 1 << 20;

const QString kPrintCaption = QStringLiteral("Εκτύπωση");

}  // namespace

std::optional<ReportTemplate> LoadReportTemplate(const QString &dataRoot, ReportKind kind, QString *error)
{
    loadReportResource();
    const QString name = ReportTemplateFileName(kind);
    QString path = FindProgramFile(dataRoot, QStringLiteral("Reports/") + name);
    if (!QFileInfo::exists(path))
        path = QStringLiteral(":/reports/") + name;
    QFile file(path);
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
    return report && report->writePdf(pdfPath, error);
}

bool ShowReport(QWidget *parent, DataModule &data, const ReportRequest &request)
{
    if (request.customerId < 0)
        return false;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<ReportDocument> report = MakeReport(data, request, &error);
    QApplication::restoreOverrideCursor();
    if (!report) {
        Front::instance().showMessage(kPrintCaption, error, MessageIcon::Error);
        return false;
    }
    TFPreview preview(std::move(report), parent);
    preview.exec();
    return true;
}

ReportRequest ReportRequestFor(TFMain &main, ReportKind kind)
{
    ReportRequest request;
    request.kind = kind;
    if (Session *session = main.session()) {
        request.customerId = session->data().currentCustomerId();
        request.printedBy = session->currentUser().value(QStringLiteral("USERNAME")).toString();
    }
    // The model is known once a code exchange has identified a panel in this run.
    if (const ConnectionManager *connection = main.connectionManager();
        connection && !connection->FirmwareVersionText.isEmpty())
        request.panelModel = connection->PanelModel;
    return request;
}

bool ShowEventReport(TFMain &main)
{
    Session *session = main.session();
    if (!session)
        return false;
    DataModule &data = session->data();
    try {
        QSqlQuery count = data.connection(DatabaseId::Events).exec(QStringLiteral("SELECT COUNT(*) FROM \"Event\""));
        if (count.next() && count.value(0).toInt() == 0) {
            Front::instance().showMessage(QStringLiteral("Πληροφορία"),
                                          QStringLiteral("Δεν υπάρχουν συμβάντα προς εκτύπωση."),
                                          MessageIcon::Information);
            return false;
        }
    } catch (const DatabaseError &e) {
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        return false;
    }
    return ShowReport(&main, data, ReportRequestFor(main, ReportKind::Events));
}

bool ShowCustomerReport(TFMain &main)
{
    Session *session = main.session();
    return session && ShowReport(&main, session->data(), ReportRequestFor(main, ReportKind::Customer));
}

}  // namespace delvo
