/*
 * Builds report requests from the main window's state and opens them in the modal preview. The
 * three Show*Report entry points take the session's data module, build a request with
 * ReportRequestFor and pass it to ShowReport, which makes the report under a wait cursor and hands
 * it to TFPreview. The event report first counts rows in the events database and stops when there
 * are none. Each entry point returns false without a session.
 */
#include "ui/reports/reports.h"

#include <QApplication>

#include "core/base/front.h"
#include "core/database/data_module.h"
#include "core/history/snapshot_store.h"
#include "core/link/connection.h"
#include "core/session/session.h"
#include "ui/reports/preview_window.h"
#include "report/report_document.h"
#include "ui/shell/main_window.h"

namespace delvo {

namespace {

const QString kPrintCaption = QStringLiteral("Εκτύπωση");

}  // namespace

bool ShowReport(QWidget *parent, DataModule &data, const ReportRequest &request)
{
    // A negative customer id returns false before any report is made, and nothing is shown to the
    // person.
    if (request.customerId < 0)
        return false;
    QString error;
    // The wait cursor covers only the making; it is restored before the error message or the
    // preview, so neither appears under the busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<ReportDocument> report = MakeReport(data, request, &error);
    QApplication::restoreOverrideCursor();
    if (!report) {
        Front::instance().showMessage(kPrintCaption, error, MessageIcon::Error);
        return false;
    }
    // The preview takes ownership of the report; exec blocks until it closes, and the result is
    // true whatever the person did there.
    TFPreview preview(std::move(report), parent);
    preview.exec();
    return true;
}

ReportRequest ReportRequestFor(TFMain &main, ReportKind kind)
{
    ReportRequest request;
    request.kind = kind;
    // Without a session, customerId and printedBy keep ReportRequest's defaults.
    if (Session *session = main.session()) {
        request.customerId = session->data().currentCustomerId();
        request.printedBy = session->currentUser().value(QStringLiteral("USERNAME")).toString();
    }
    // The model is known once a code exchange has identified a panel in this run.
    if (const ConnectionManager *connection = main.connectionManager();
        connection && !connection->FirmwareVersionText.isEmpty())
        request.panelModel = connection->PanelModel;
    else if (Session *session = main.session(); session && request.customerId >= 0) {
        // Falls back to the customer's last stored panel model, or -1 when none is stored.
        try {
            request.panelModel = PanelHistory::of(session->data()).lastPanelModel(request.customerId).value_or(-1);
        } catch (const DatabaseError &) {
            // The model stays unknown: the report names what it can.
        }
    }
    return request;
}

bool ShowEventReport(TFMain &main)
{
    Session *session = main.session();
    if (!session)
        return false;
    DataModule &data = session->data();
    try {
        // When the query yields no row, the check passes and the report is made anyway; only a
        // count of exactly 0 stops it.
        QSqlQuery count = data.connection(DatabaseId::Events).exec(QStringLiteral("SELECT COUNT(*) FROM \"Event\""));
        if (count.next() && count.value(0).toInt() == 0) {
            Front::instance().showMessage(QStringLiteral("Πληροφορία"),
                                          QStringLiteral("Δεν υπάρχουν συμβάντα προς εκτύπωση."),
                                          MessageIcon::Information);
            return false;
        }
    } catch (const DatabaseError &e) {
        // A database error on the count is shown, and no report is made.
        Front::instance().showMessage(DatabaseErrorCaption(), e.message(), MessageIcon::Error);
        return false;
    }
    return ShowReport(&main, data, ReportRequestFor(main, ReportKind::Events));
}

bool ShowCustomerReport(TFMain &main)
{
    Session *session = main.session();
    // The && short-circuits, so ShowReport runs only with a session.
    return session && ShowReport(&main, session->data(), ReportRequestFor(main, ReportKind::Customer));
}

bool ShowProgrammingReport(TFMain &main)
{
    Session *session = main.session();
    return session && ShowReport(&main, session->data(), ReportRequestFor(main, ReportKind::Programming));
}

}  // namespace delvo
