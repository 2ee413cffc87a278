#pragma once
// A report laid out on A4 pages: the rich text of a rendered template, paged, with a header and a
// footer painted on every page (title, customer, panel, page x of y, who printed it and when).
// The layout unit is the typographic point: a length written in a template without a unit is a
// point on paper at any printer resolution. The preview, the PDF file and the printer all paint
// the pages through paintPage, so what the preview shows is what the paper gets.

#include <QImage>
#include <QPageSize>
#include <QString>
#include <QTextDocument>

#include "core/database/report_data.h"

class QPagedPaintDevice;
class QPainter;

namespace delvo {

class ReportDocument {
public:
    // Page and margins in points: A4, 15 mm at the sides, the header and footer bands inside the
    // top and bottom margins.
    static constexpr qreal kMarginSide = 42.5;
    static constexpr qreal kMarginTop = 70.0;
    static constexpr qreal kMarginBottom = 56.0;
    static constexpr qreal kBodyFontSize = 9.0;
    static constexpr qreal kBandFontSize = 8.0;
    // The font every report is set in; the setup script installs it and the PDF embeds it.
    static QString fontFamily();

    ReportDocument(const QString &html, const ReportData &facts);
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const;
    QSizeF pageSize() const;  // in points
    const ReportData &facts() const { return m_facts; }
    // "Σελίδα x από y", as the footer prints it (x and y from 1).
    static QString pageText(int page, int count);

    // Paints page `index` (from 0). The painter's unit must be the point, its origin the paper's
    // top left corner.
    void paintPage(QPainter &painter, int index) const;

    // Writes the whole report as a PDF file (fonts embedded); false with a sentence in *error.
    bool writePdf(const QString &path, QString *error) const;
    // Paints pages `from` to `to` (from 0, inclusive) on a paged device (a PDF writer, a printer)
    // of `dotsPerInch`, one page of the device each; false when the device cannot be painted on.
    bool paintOn(QPagedPaintDevice &device, qreal dotsPerInch, int from, int to) const;

private:
    QSizeF bodySize() const;
    void paintBands(QPainter &painter, int index) const;

    ReportData m_facts;
    QImage m_layoutDevice;  // 72 dots per inch: one layout unit is one point
    QTextDocument m_document;
};

}  // namespace delvo
