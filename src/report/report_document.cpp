/*
 * Lays out a rendered report's rich text on A4 pages and paints them, with a header and footer
 * band on each page. The constructor sets the document up on a 72-dots-per-inch image, so layout
 * lengths are points, and gives it the body size as its page height. paintPage draws the bands,
 * then the page's vertical slice of the one continuous layout. paintOn scales a painter from
 * points to the device's dots and paints a range of pages. writePdf paints every page into a PDF
 * held in memory and writes the bytes to the path only after painting has succeeded.
 */
#include "report/report_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

#include "core/base/safe_file.h"

namespace delvo {

namespace {

// A font of `points` size for text painted directly on `painter`, whose unit is the point: the
// painter's device turns point sizes into its own dots, which the point scale would apply twice.
QFont bandFont(const QPainter &painter, qreal points, bool bold)
{
    QFont font(ReportDocument::fontFamily());
    // paintOn has already scaled the painter by dpi/72, and the device also turns point sizes into
    // its own dots, so the size is divided by dpi/72 once. At 300 dpi, 8 points becomes 8 × 72 /
    // 300 = 1.92; the device makes that 8 dots, and the painter's scale makes it 33.3 dots, which
    // is 8 points on paper.
    font.setPointSizeF(points * 72.0 / painter.device()->logicalDpiY());
    font.setBold(bold);
    // The same hinting choice as the body font, so band text measures alike at every resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

QString ReportDocument::fontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

ReportDocument::ReportDocument(const QString &html, const ReportData &facts)
    : m_facts(facts), m_layoutDevice(1, 1, QImage::Format_ARGB32)
{
    // 72 dots per inch, 2835 dots per metre.
    m_layoutDevice.setDotsPerMeterX(2835);
    m_layoutDevice.setDotsPerMeterY(2835);
    // The layout measures fonts on this 72 dpi image rather than on the screen, so line breaks and
    // page breaks do not depend on the monitor.
    m_document.documentLayout()->setPaintDevice(&m_layoutDevice);
    QFont font(fontFamily());
    font.setPointSizeF(kBodyFontSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    m_document.setDefaultFont(font);
    // Unhinted advances: the same line breaks at every resolution the pages are painted at.
    QTextOption option = m_document.defaultTextOption();
    option.setUseDesignMetrics(true);
    m_document.setDefaultTextOption(option);
    m_document.setDocumentMargin(0);
    // Pagination uses this height, and paintPage cuts slices of the same bodySize height. The two
    // must stay equal or lines would be cut at the page edges.
    m_document.setPageSize(bodySize());
    m_document.setHtml(html);
}

QSizeF ReportDocument::pageSize() const
{
    // A4 in points is about 595 × 842. With the margins, the body is about 510 × 716.
    return QPageSize(QPageSize::A4).size(QPageSize::Point);
}

QSizeF ReportDocument::bodySize() const
{
    const QSizeF page = pageSize();
    return {page.width() - 2 * kMarginSide, page.height() - kMarginTop - kMarginBottom};
}

int ReportDocument::pageCount() const
{
    // Counted by the document's own pagination at the body height set in the constructor.
    return m_document.pageCount();
}

QString ReportDocument::pageText(int page, int count)
{
    return QStringLiteral("Σελίδα %1 από %2").arg(page).arg(count);
}

void ReportDocument::paintBands(QPainter &painter, int index) const
{
    const QSizeF page = pageSize();
    const qreal width = page.width() - 2 * kMarginSide;
    const qreal left = kMarginSide;
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    painter.setPen(Qt::black);

    // Header: the title and the panel, then the customer, above a rule.
    painter.setFont(bandFont(painter, kBandFontSize + 3, true));
    // Band positions are in points from the paper's top. The title takes the left 60% at y 24, the
    // panel text is right-aligned in the right 60% of the same line, and the customer line is at y
    // 42. The rule sits at kMarginTop − 10 = 60.
    painter.drawText(QRectF(left, 24, width * 0.6, 16), flags | Qt::AlignLeft, m_facts.title);
    painter.setFont(bandFont(painter, kBandFontSize, false));
    if (!m_facts.panelText.isEmpty())
        painter.drawText(QRectF(left + width * 0.4, 24, width * 0.6, 16), flags | Qt::AlignRight,
                         QStringLiteral("Πίνακας: ") + m_facts.panelText);
    painter.drawText(QRectF(left, 42, width, 14), flags | Qt::AlignLeft,
                     QStringLiteral("Πελάτης: ") + m_facts.customerName);
    painter.setPen(QPen(Qt::darkGray, 0.5));
    painter.drawLine(QPointF(left, kMarginTop - 10), QPointF(left + width, kMarginTop - 10));

    // Footer: a rule, who printed and when, the page.
    const qreal footer = page.height() - kMarginBottom + 14;
    // The footer rule is at page height − kMarginBottom + 14, about 842 − 56 + 14 = 800, and the
    // footer text is 4 points below it.
    painter.drawLine(QPointF(left, footer), QPointF(left + width, footer));
    painter.setPen(Qt::black);
    QString printed = QStringLiteral("Εκτύπωση: ") + m_facts.printedAt;
    if (!m_facts.printedBy.isEmpty())
        printed += QStringLiteral(", ") + m_facts.printedBy;
    painter.drawText(QRectF(left, footer + 4, width * 0.7, 14), flags | Qt::AlignLeft, printed);
    // index starts at 0 and the footer counts from 1. The total is always the whole document's
    // page count, even when paintOn paints only a range.
    painter.drawText(QRectF(left + width * 0.5, footer + 4, width * 0.5, 14), flags | Qt::AlignRight,
                     pageText(index + 1, pageCount()));
}

void ReportDocument::paintPage(QPainter &painter, int index) const
{
    // The painter's state is restored at the end, so each page starts from the painter paintOn
    // handed over.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBands(painter, index);

    // The body: this page's slice of the paged text.
    const QSizeF body = bodySize();
    // The page's band of the continuous layout. Page index 2 with a body height of 716 covers y
    // 1432 to 2148.
    const QRectF slice(0, index * body.height(), body.width(), body.height());
    // Moves the slice's top to kMarginTop on the paper. The clip, given in document coordinates
    // after the translation, keeps lines of the neighbouring pages off this one.
    painter.translate(kMarginSide, kMarginTop - slice.top());
    painter.setClipRect(slice, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    // Limits the layout's drawing to this slice instead of the whole document.
    context.clip = slice;
    // Text is black whatever the application palette holds.
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document.documentLayout()->draw(&painter, context);
    painter.restore();
}

bool ReportDocument::paintOn(QPagedPaintDevice &device, qreal dotsPerInch, int from, int to) const
{
    QPainter painter;
    // A device that cannot be painted on gives false with no pages.
    if (!painter.begin(&device))
        return false;
    for (int index = from; index <= to; ++index) {
        // begin has already opened the first page, so a new page is asked for only from the second
        // index on. A device that refuses a new page ends the loop.
        if (index > from && !device.newPage())
            break;
        painter.save();
        // Turns point coordinates into device dots. At 300 dpi the factor is 300 / 72 ≈ 4.17.
        painter.scale(dotsPerInch / 72.0, dotsPerInch / 72.0);
        paintPage(painter, index);
        painter.restore();
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString &path, QString *error) const
{
    // The writer is destroyed at the inner block's closing brace, which finishes the PDF in the
    // buffer before its bytes are written to the file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Zero margins put the painting origin at the paper's top left corner, as paintPage
        // requires.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(m_facts.title + QStringLiteral(" - ") + m_facts.customerName);
        writer.setCreator(QStringLiteral("Delvo Lite"));
        if (!paintOn(writer, writer.resolution(), 0, pageCount() - 1)) {
            if (error)
                *error = QStringLiteral("Δεν ήταν δυνατή η δημιουργία του αρχείου PDF.");
            return false;
        }
    }
    return WriteFileSafely(path, buffer.data(), error);
}

}  // namespace delvo
