/*
 * Shows a ReportDocument in a dialog. ReportPages draws the pages one under the other inside a
 * scroll area at a zoom. TFPreview owns the document and the toolbar, and works out the current
 * page from the vertical scroll bar. Zooming, page navigation and the position label all use that
 * page, so they stay in step. Printing goes through PrintReport with the range from the print
 * dialog. Saving asks for a path through the replaceable askPdfPath and writes with writePdf.
 * Ctrl+wheel on the viewport zooms through an event filter.
 */
#include "ui/reports/preview_window.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "core/base/front.h"
#include "report/report_document.h"

namespace delvo {

// The pages one under the other on a grey ground, at the preview's zoom.
class ReportPages : public QWidget {
public:
    // Space above the first page, between pages and beside them; currentPage and showPage use it
    // for their offsets too.
    static constexpr int kGap = 16;

    // Keeps a reference to the document TFPreview owns. paintEvent fills every exposed pixel, so
    // the widget is marked opaque and Qt skips erasing it.
    ReportPages(const ReportDocument &report, QWidget *parent) : QWidget(parent), m_report(report)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Inside a non-resizable scroll area the widget's size sets the scroll range, so it is resized
    // to the new hint.
    void setZoom(qreal zoom)
    {
        m_zoom = zoom;
        resize(sizeHint());
        update();
    }
    // Screen dots per point at zoom 1: the page in its real size.
    qreal naturalDotsPerPoint() const { return logicalDpiX() / 72.0; }
    QSize pageSizeAt(qreal zoom) const
    {
        const QSizeF points = m_report.pageSize();
        const qreal dots = zoom * naturalDotsPerPoint();
        return {qRound(points.width() * dots), qRound(points.height() * dots)};
    }
    // Page i starts at kGap + i * pitch; each pitch includes the gap below a page.
    int pitch() const { return pageSizeAt(m_zoom).height() + kGap; }
    QRect pageRect(int index) const
    {
        const QSize page = pageSizeAt(m_zoom);
        // Centred horizontally in the widget's width.
        return {(width() - page.width()) / 2, kGap + index * pitch(), page.width(), page.height()};
    }
    QSize sizeHint() const override
    {
        const QSize page = pageSizeAt(m_zoom);
        // Height = top gap + count × pitch, which leaves a gap under the last page.
        return {page.width() + 2 * kGap, kGap + m_report.pageCount() * pitch()};
    }

protected:
    // Each page is drawn only if its rectangle, grown by the shadow, meets the exposed area. The
    // painter is clipped to the page and scaled so paintPage draws in points.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        const qreal dots = m_zoom * naturalDotsPerPoint();
        for (int index = 0; index < m_report.pageCount(); ++index) {
            const QRect page = pageRect(index);
            if (!page.adjusted(0, 0, 4, 4).intersects(event->rect()))
                continue;
            // A 3 px offset shadow, which the 4 px growth above covers.
            painter.fillRect(page.translated(3, 3), QColor(0x50, 0x50, 0x50));
            painter.fillRect(page, Qt::white);
            painter.save();
            painter.setClipRect(page);
            painter.translate(page.topLeft());
            painter.scale(dots, dots);
            m_report.paintPage(painter, index);
            painter.restore();
        }
    }

private:
    const ReportDocument &m_report;
    qreal m_zoom = 1.0;
};

namespace {

QAction *addCommand(QToolBar *bar, const QString &text, const QString &hint, const QIcon &icon = QIcon())
{
    QAction *action = bar->addAction(icon, text);
    action->setToolTip(hint);
    return action;
}

// A file name made of the report's title and the customer, without characters a file system
// might refuse.
QString suggestedFileName(const ReportDocument &report)
{
    QString name = report.facts().title;
    if (!report.facts().customerName.isEmpty())
        name += QStringLiteral(" - ") + report.facts().customerName;
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

}  // namespace

TFPreview::TFPreview(std::unique_ptr<ReportDocument> report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("FPreview"));
    setWindowTitle(QStringLiteral("Προεπισκόπηση εκτύπωσης"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    tlbPreview = new QToolBar(this);
    tlbPreview->setObjectName(QStringLiteral("tlbPreview"));
    tlbPreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle *s = style();
    actPrint = addCommand(tlbPreview, QStringLiteral("Εκτύπωση..."), QStringLiteral("Εκτύπωση"),
                          QIcon::fromTheme(QStringLiteral("document-print")));
    actPrint->setShortcut(QKeySequence::Print);
    actSavePdf = addCommand(tlbPreview, QStringLiteral("Αποθήκευση PDF..."), QStringLiteral("Αποθήκευση PDF"),
                            s->standardIcon(QStyle::SP_DialogSaveButton));
    actSavePdf->setShortcut(QKeySequence::Save);
    tlbPreview->addSeparator();
    actZoomIn = addCommand(tlbPreview, QStringLiteral("Μεγέθυνση"), QStringLiteral("Μεγέθυνση"));
    actZoomIn->setShortcut(QKeySequence::ZoomIn);
    actZoomOut = addCommand(tlbPreview, QStringLiteral("Σμίκρυνση"), QStringLiteral("Σμίκρυνση"));
    actZoomOut->setShortcut(QKeySequence::ZoomOut);
    actFitPage = addCommand(tlbPreview, QStringLiteral("Ολόκληρη σελίδα"),
                            QStringLiteral("Προσαρμογή ολόκληρης της σελίδας"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    tlbPreview->addWidget(m_zoomLabel);
    tlbPreview->addSeparator();
    tlbPreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actFirstPage = addCommand(tlbPreview, QString(), QStringLiteral("Αρχική σελίδα"),
                              s->standardIcon(QStyle::SP_MediaSkipBackward));
    actPriorPage = addCommand(tlbPreview, QString(), QStringLiteral("Προηγούμενη σελίδα"),
                              s->standardIcon(QStyle::SP_MediaSeekBackward));
    lblPosition = new QLabel(this);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    lblPosition->setMinimumWidth(70);
    lblPosition->setAlignment(Qt::AlignCenter);
    tlbPreview->addWidget(lblPosition);
    actNextPage = addCommand(tlbPreview, QString(), QStringLiteral("Επόμενη σελίδα"),
                             s->standardIcon(QStyle::SP_MediaSeekForward));
    actLastPage = addCommand(tlbPreview, QString(), QStringLiteral("Τελευταία σελίδα"),
                             s->standardIcon(QStyle::SP_MediaSkipForward));
    tlbPreview->addSeparator();
    actExit = addCommand(tlbPreview, QStringLiteral("Έξοδος"), QStringLiteral("Έξοδος"),
                         s->standardIcon(QStyle::SP_DialogCloseButton));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The pages view is given *m_report after the move, so it refers to the document the dialog
    // owns.
    m_pages = new ReportPages(*m_report, m_scroll);
    m_scroll->setWidget(m_pages);
    // Ctrl+wheel must reach eventFilter before the scroll area scrolls.
    m_scroll->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tlbPreview);
    layout->addWidget(m_scroll, 1);

    connect(actPrint, &QAction::triggered, this, &TFPreview::btnPrintClick);
    connect(actSavePdf, &QAction::triggered, this, &TFPreview::btnSavePdfClick);
    connect(actZoomIn, &QAction::triggered, this, [this] { setZoom(m_zoom * kZoomStep); });
    connect(actZoomOut, &QAction::triggered, this, [this] { setZoom(m_zoom / kZoomStep); });
    connect(actFitPage, &QAction::triggered, this, &TFPreview::fitWholePage);
    connect(actFirstPage, &QAction::triggered, this, [this] { showPage(0); });
    connect(actPriorPage, &QAction::triggered, this, [this] { showPage(currentPage() - 1); });
    connect(actNextPage, &QAction::triggered, this, [this] { showPage(currentPage() + 1); });
    connect(actLastPage, &QAction::triggered, this, [this] { showPage(m_report->pageCount() - 1); });
    connect(actExit, &QAction::triggered, this, &QDialog::accept);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // rangeChanged is also watched, because a zoom changes the range even when the value stays.
    connect(bar, &QScrollBar::valueChanged, this, &TFPreview::updatePosition);
    connect(bar, &QScrollBar::rangeChanged, this, &TFPreview::updatePosition);

    // Opens in the Documents folder with the suggested name and adds .pdf when missing; an empty
    // string means cancelled.
    askPdfPath = [this](const QString &suggested) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QFileDialog dialog(this, QStringLiteral("Αποθήκευση PDF"), QDir(folder).filePath(suggested),
                           QStringLiteral("PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    resize(960, 860);
    // Sets the zoom label, shows page 0 and enables the actions.
    setZoom(1.0);
}

TFPreview::~TFPreview() = default;

void TFPreview::setZoom(qreal zoom)
{
    // The page is taken before rescaling, so the same page is brought back into view afterwards.
    const int page = currentPage();
    // Every zoom path is clamped to [kMinimumZoom, kMaximumZoom] here.
    m_zoom = qBound(kMinimumZoom, zoom, kMaximumZoom);
    m_pages->setZoom(m_zoom);
    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    showPage(page);
    updatePosition();
}

int TFPreview::currentPage() const
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // At the bottom of the scroll the last page is current, even if it never reaches the upper
    // third.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return m_report->pageCount() - 1;
    // The page that holds the upper third of the view.
    const int y = bar->value() + m_scroll->viewport()->height() / 3 - ReportPages::kGap;
    return qBound(0, y / m_pages->pitch(), m_report->pageCount() - 1);
}

void TFPreview::showPage(int index)
{
    // Out-of-range requests from Prior and Next are clamped, for example −1 becomes page 0.
    index = qBound(0, index, m_report->pageCount() - 1);
    // The page's top is placed half a gap below the top of the view.
    m_scroll->verticalScrollBar()->setValue(m_pages->pageRect(index).top() - ReportPages::kGap / 2);
    updatePosition();
}

void TFPreview::updatePosition()
{
    // Called after every scroll, range change and zoom, so the label and the enabled actions
    // always match the position.
    const int page = currentPage();
    const int count = m_report->pageCount();
    lblPosition->setText(QStringLiteral("%1 από %2").arg(page + 1).arg(count));
    actFirstPage->setEnabled(page > 0);
    actPriorPage->setEnabled(page > 0);
    actNextPage->setEnabled(page < count - 1);
    actLastPage->setEnabled(page < count - 1);
    actZoomIn->setEnabled(m_zoom < kMaximumZoom);
    actZoomOut->setEnabled(m_zoom > kMinimumZoom);
}

void TFPreview::fitWholePage()
{
    const QSize natural = m_pages->pageSizeAt(1.0);
    // The view less the gaps on each side. Example: view 928 × 828 becomes 896 × 796. With a
    // natural page of 793 × 1123 the zoom is min(1.13, 0.709) = 0.709, and setZoom then clamps it.
    const QSize view = m_scroll->viewport()->size() - QSize(2 * ReportPages::kGap, 2 * ReportPages::kGap);
    setZoom(std::min(qreal(view.width()) / natural.width(), qreal(view.height()) / natural.height()));
}

bool TFPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // One wheel notch is 120 units. The wheel adds kWheelZoomStep per notch, while the
            // buttons multiply by kZoomStep. Returning true stops the scroll area from also
            // scrolling.
            const qreal notches = wheel->angleDelta().y() / 120.0;
            setZoom(m_zoom + notches * kWheelZoomStep);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool PrintReport(const ReportDocument &report, QPrinter &printer)
{
    int from = printer.fromPage();
    int to = printer.toPage();
    // A zero page means no range was chosen, so every page prints.
    if (from <= 0 || to <= 0) {
        from = 1;
        to = report.pageCount();
    }
    // The range is clamped to the document, then turned from 1-based to 0-based. With 5 pages, 3
    // to 9 becomes 3 to 5 and then indices 2 to 4. setFullPage lets drawing start at the paper's
    // edge.
    from = qBound(1, from, report.pageCount());
    to = qBound(from, to, report.pageCount());
    printer.setFullPage(true);
    return report.paintOn(printer, printer.resolution(), from - 1, to - 1);
}

void TFPreview::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(m_report->facts().title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Εκτύπωση"));
    // The dialog's range choices are limited to the document's pages.
    dialog.setMinMax(1, m_report->pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!PrintReport(*m_report, printer))
        Front::instance().showMessage(QStringLiteral("Εκτύπωση"), QStringLiteral("Η εκτύπωση δεν ήταν δυνατή."),
                                      MessageIcon::Error);
}

void TFPreview::btnSavePdfClick()
{
    const QString path = askPdfPath(suggestedFileName(*m_report));
    // A cancelled dialog writes nothing.
    if (path.isEmpty())
        return;
    QString error;
    // writePdf's error text becomes the message; success shows only a status text.
    if (!m_report->writePdf(path, &error))
        Front::instance().showMessage(QStringLiteral("Αποθήκευση PDF"), error, MessageIcon::Error);
    else
        Front::instance().showStatusText(QStringLiteral("Το αρχείο PDF αποθηκεύτηκε."));
}

}  // namespace delvo
