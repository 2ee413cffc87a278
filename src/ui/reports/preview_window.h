#pragma once
// TFPreview ("Προεπισκόπηση εκτύπωσης"): the pages of a report one under the other, with a
// toolbar to print them, save them as a PDF file, zoom, and go to the first, previous, next or
// last page; the position label reads "x από y". Ctrl with the mouse wheel zooms as well.

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace delvo {

class ReportDocument;
class ReportPages;

// Prints the pages the printer's range asks for (all when none), numbered as in the whole report.
bool PrintReport(const ReportDocument &report, QPrinter &printer);

class TFPreview : public QDialog {
    Q_OBJECT
public:
    TFPreview(std::unique_ptr<ReportDocument> report, QWidget *parent = nullptr);
    ~TFPreview() override;

    static constexpr qreal kZoomStep = 1.1;
    static constexpr qreal kWheelZoomStep = 0.1;
    static constexpr qreal kMinimumZoom = 0.3;
    static constexpr qreal kMaximumZoom = 5.0;

    const ReportDocument &report() const { return *m_report; }
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    int currentPage() const;  // from 0
    void showPage(int index);

    // The toolbar's commands.
    QAction *actPrint = nullptr;
    QAction *actSavePdf = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actFitPage = nullptr;
    QAction *actFirstPage = nullptr;
    QAction *actPriorPage = nullptr;
    QAction *actNextPage = nullptr;
    QAction *actLastPage = nullptr;
    QAction *actExit = nullptr;
    QLabel *lblPosition = nullptr;
    QToolBar *tlbPreview = nullptr;

    // Asks where "Αποθήκευση PDF" writes (empty: cancelled). A save dialog unless replaced.
    std::function<QString(const QString &suggestedName)> askPdfPath;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnPrintClick();
    void btnSavePdfClick();
    void fitWholePage();
    void updatePosition();

    std::unique_ptr<ReportDocument> m_report;
    QScrollArea *m_scroll = nullptr;
    ReportPages *m_pages = nullptr;
    QLabel *m_zoomLabel = nullptr;
    qreal m_zoom = 1.0;
};

}  // namespace delvo
