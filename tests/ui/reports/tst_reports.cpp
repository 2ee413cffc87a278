// Printed reports as the paper gets them: the text of the PDF file (pdftotext) holds the customer,
// every event, the table headers on every page and the page numbers; a template in the data root's
// Reports/ folder replaces the built-in one; customer text never turns into markup; secrets stay
// off the paper. The preview window pages, zooms and saves the same pages.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <numeric>

#include "core/database/connection.h"
#include "core/database/schema.h"
#include "ui/admin/customers_page.h"
#include "ui/reports/preview_window.h"
#include "report/report_document.h"
#include "ui/reports/reports.h"
#include "support/recording_front.h"
#include "support/shell_fixture.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// The output of a poppler tool, or a null string when it is not installed.
QString popplerOutput(const QString &toolName, const QStringList &arguments)
{
    // findExecutable searches PATH; an empty result means the tool is missing, and the
    // default-constructed result is a null string.
    const QString tool = QStandardPaths::findExecutable(toolName);
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, arguments);
    // A run that times out after 30 seconds or exits non-zero yields text starting with "<tool>
    // failed:", not a null string, so callers can tell a broken run from a missing tool.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return toolName + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    // Read as UTF-8 to match the "-enc UTF-8" that pdfText requests, so the Greek comes through
    // intact.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of one page of a PDF file (0: every page), or a null string without pdftotext.
QString pdfText(const QString &pdf, int page = 0)
{
    // With -layout, each table row stays on one line in column order, which the expected strings
    // depend on.
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // Pages are 1-based here: -f and -l, both set to page, limit the output to that page, and 0
    // leaves them out.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // "-" as the output file sends the text to standard output; pdftotext ends each page with a
    // form feed, which the tests count as pages.
    return popplerOutput(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
}

// With DELVO_SCREENSHOT_DIR set, a picture of the window for looking at.
void keepPicture(QWidget &window, const QString &name)
{
    // Without the variable the function does nothing, so pictures are only taken on request.
    const QString dir = qEnvironmentVariable("DELVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The scroll bars follow the window's first layout.
    QTest::qWaitFor([&window] {
        const auto *scroll = window.findChild<QScrollArea *>();
        return !scroll || !scroll->horizontalScrollBar()->isVisible() ||
               scroll->widget()->width() > scroll->viewport()->width();
    });
    window.grab().save(QDir(dir).filePath(name));
}

// The darkness of a grey picture summed along each row (or column).
QList<double> inkProfile(const QImage &grey, bool byRow)
{
    // One sum per row when byRow is set (height entries), otherwise one per column (width
    // entries); the image must be one byte per pixel, which is why callers convert to Grayscale8
    // first.
    QList<double> ink(byRow ? grey.height() : grey.width(), 0.0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ink[byRow ? y : x] += 255 - line[x];
    }
    return ink;
}

// The shift of b against a (within 8 dots) under which the two profiles agree best.
int bestShift(const QList<double> &a, const QList<double> &b)
{
    // Dot product of the two profiles for each shift from -8 to 8; if b is a moved down two rows,
    // then b[i+2] equals a[i] and shift 2 scores highest.
    int best = 0;
    // Starting below zero makes the first shift win even when both pictures are blank and every
    // score is 0.
    double bestScore = -1;
    for (int shift = -8; shift <= 8; ++shift) {
        double score = 0;
        for (int i = 0; i < a.size(); ++i)
            if (i + shift >= 0 && i + shift < b.size())
                score += a[i] * b[i + shift];
        // The strict comparison keeps the earliest of equal scores, so ties go to the more
        // negative shift.
        if (score > bestScore) {
            bestScore = score;
            best = shift;
        }
    }
    return best;
}

// Counts non-overlapping matches of pattern read as a regular expression, so callers pass regex
// text and not plain literals.
int occurrences(const QString &text, const QString &pattern)
{
    return int(text.count(QRegularExpression(pattern)));
}

// Builds a fresh fixture with one customer whose names and panel version the tests expect to see
// printed; it adds events, edits customer columns, writes override templates and renders PDF files
// into its own temporary folder, numbering each file it makes.
class ReportRig {
public:
    ReportRig()
    {
        // These three values come back in the printed header: "Πελάτης: Παπαδόπουλος Γιώργος", and
        // the panel line ends with the version text.
        const Row fields{{QStringLiteral("LASTNAME"), QStringLiteral("Παπαδόπουλος")},
                         {QStringLiteral("FIRSTNAME"), QStringLiteral("Γιώργος")},
                         {QStringLiteral("PANEL_VERSION"), QStringLiteral("7.0 - 15/03/21")}};
        // The new customer's id goes into every request and into each UPDATE made by
        // setCustomerField.
        customerId = fx.customers().add(fields);
    }

    // Each row is serial, description, date, time and source, in that order; only the serial is
    // turned into a number.
    void addEvents(const QList<QStringList> &rows)
    {
        Connection &events = fx.data().connection(DatabaseId::Events);
        for (const QStringList &r : rows)
            events.exec(QStringLiteral("INSERT INTO \"Event\" (\"SERIAL\", \"DESCRIPTION\", \"DATE\", \"TIME\", \"SOURCE\") "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {r.at(0).toInt(), r.at(1), r.at(2), r.at(3), r.at(4)});
    }

    // The column name is formatted into the statement as a quoted identifier, while the value and
    // id are bound; only column names written in these tests reach it.
    void setCustomerField(const QString &column, const QString &value)
    {
        fx.data().connection(DatabaseId::Customer)
            .exec(QStringLiteral("UPDATE \"Customers\" SET \"%1\" = ? WHERE \"CUST_ID\" = ?").arg(column), {value, customerId});
    }

    // The print moment and user are fixed, so the footer "Εκτύπωση: … 14:30, Admin" reads the same
    // on every run.
    ReportRequest request(ReportKind kind) const
    {
        ReportRequest r;
        r.kind = kind;
        r.customerId = customerId;
        r.printedBy = QStringLiteral("Admin");
        r.printedAt = QDateTime(QDate(2026, 12, 16), QTime(14, 30));
        r.panelModel = 1;
        return r;
    }

    // The report as a PDF file; its path.
    QString pdf(ReportKind kind)
    {
        // The pre-increment gives every call its own file, report-1.pdf, report-2.pdf and so on,
        // so a test that renders twice keeps both files.
        const QString path = dir.filePath(QStringLiteral("report-%1.pdf").arg(++made));
        QString error;
        // A failed render only warns and still returns the path; pdftotext then reports "pdftotext
        // failed: …", and the test's text checks fail on that.
        if (!RenderReportPdf(fx.data(), request(kind), path, &error))
            qWarning() << error;
        // For looking at: DELVO_SCREENSHOT_DIR keeps a copy of every report made.
        if (const QString keep = qEnvironmentVariable("DELVO_SCREENSHOT_DIR"); !keep.isEmpty())
            QFile::copy(path, QDir(keep).filePath(QStringLiteral("%1-%2").arg(QTest::currentTestFunction()).arg(made) +
                                                  QStringLiteral(".pdf")));
        return path;
    }

    void writeOverride(ReportKind kind, const QByteArray &text)
    {
        // The Reports folder is created under the data root on first use; mkpath succeeds when it
        // already exists.
        QDir(fx.dataRoot()).mkpath(QStringLiteral("Reports"));
        // The file name comes from the report kind; for the event list it holds "Events.mustache",
        // which the broken-template test looks for in the error.
        QFile file(QDir(fx.dataRoot()).filePath(QStringLiteral("Reports/") + ReportTemplateFileName(kind)));
        // On failure, QVERIFY records the failure and returns from this helper only, so nothing is
        // written.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    ShellFixture fx;
    // Removed with the rig, together with every PDF and picture the test wrote into it.
    QTemporaryDir dir;
    int customerId = -1;
    // Counts the PDF files made; pdf() uses it to name each file.
    int made = 0;
};

// Builds count events whose descriptions end in their serial, so each can be found alone; the
// minutes are i modulo 60, zero-padded, so event 7 gets "09:07" and event 75 gets "09:15".
QList<QStringList> numberedEvents(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("ΑΦΟΠΛΙΣΗ ΑΠΟ ΚΩΔΙΚΟ %1").arg(i),
                            QStringLiteral("ΤΕΤ 16 ΔΕΚ"), QStringLiteral("09:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                            QStringLiteral("ΤΜΗΜΑ 1")};
    return rows;
}

}  // namespace

// The tests that read a PDF need poppler-utils (scripts/setup-deps installs it).
#define REQUIRE_POPPLER()                                                                                        \
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())                                   \
    QSKIP("pdftotext (poppler-utils) is not installed")

// Each slot builds its own ReportRig, so no test sees another's customers, events or templates.
class TestReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventListHoldsTheCustomerAndEveryEvent()
    {
        // Without pdftotext the test is skipped, not failed; the tests that read no PDF have no
        // such check.
        REQUIRE_POPPLER();
        ReportRig rig;
        rig.addEvents({{"1", "ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ  5", "ΔΕΥ 12 ΜΑΡ", "20:30", "ΤΜΗΜΑ 1"},
                       {"2", "ΑΦΟΠΛΙΣΗ ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ 3", "ΔΕΥ 12 ΜΑΡ", "20:41", "ΤΜΗΜΑ 2"},
                       {"3", "TAMPER ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ 7", "ΤΡΙ 13 ΜΑΡ", "07:05", "ΔΕΚΤΗΣ 1"}});
        // simplified() folds the layout spacing into single spaces, which is why the double space
        // in "ΖΩΝΗ  5" is expected as one.
        const QString text = pdfText(rig.pdf(ReportKind::Events)).simplified();
        for (const char *expected :
             {"Συμβάντα συστήματος", "Πελάτης: Παπαδόπουλος Γιώργος", "Πίνακας: Kestra32 - Tamrin 7.0 - 15/03/21",
              "Περιγραφή συμβάντος Ημερομηνία Ώρα Προέλευση",
              "1 ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ 5 ΔΕΥ 12 ΜΑΡ 20:30 ΤΜΗΜΑ 1",
              "2 ΑΦΟΠΛΙΣΗ ΑΠΟ ΧΕΙΡΙΣΤΗΡΙΟ 3 ΔΕΥ 12 ΜΑΡ 20:41 ΤΜΗΜΑ 2",
              "3 TAMPER ΑΣΥΡΜΑΤΟΥ ΠΕΡΙΦΕΡΕΙΑΚΟΥ 7 ΤΡΙ 13 ΜΑΡ 07:05 ΔΕΚΤΗΣ 1",
              "Εκτύπωση: 16/12/2026 14:30, Admin", "Σελίδα 1 από 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // The fonts travel inside the PDF; the preview paints what the PDF holds (both at 72 dots per
    // inch, compared in 6-point squares).
    void pdfEmbedsItsFontsAndMatchesThePreview()
    {
        REQUIRE_POPPLER();
        ReportRig rig;
        rig.addEvents(numberedEvents(12));
        const QString pdf = rig.pdf(ReportKind::Events);
        // The first two lines of pdffonts output are the column heading and its rule, so mid(2)
        // leaves one line per font.
        const QStringList fonts = popplerOutput(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n')).mid(2);
        // Requires at least one font line, so the loop below cannot pass on an empty list.
        QVERIFY(!fonts.join(QString()).trimmed().isEmpty());
        for (const QString &font : fonts)
            if (!font.trimmed().isEmpty())
                QVERIFY2(font.contains(QStringLiteral("DejaVuSans")) && font.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\b"))),
                         qPrintable(font));  // embedded, with a Unicode map

        // -singlefile renders only the first page, as paper.png in the rig's folder, at 72 dots
        // per inch in grey.
        QVERIFY(!popplerOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                          rig.dir.filePath(QStringLiteral("paper"))})
                     .contains(QStringLiteral("failed")));
        const QImage paper = QImage(rig.dir.filePath(QStringLiteral("paper.png"))).convertToFormat(QImage::Format_Grayscale8);
        QString error;
        const std::unique_ptr<ReportDocument> report = MakeReport(rig.fx.data(), rig.request(ReportKind::Events), &error);
        QVERIFY2(report, qPrintable(error));
        QImage screen(paper.size(), QImage::Format_RGB32);
        // 2835 dots per metre is about 72 per inch (72 / 0.0254 ≈ 2834.6), so the painted page
        // uses the same scale as the rendered paper.
        screen.setDotsPerMeterX(2835);
        screen.setDotsPerMeterY(2835);
        screen.fill(Qt::white);
        {
            QPainter painter(&screen);
            // Page indexes here are 0-based, unlike pdfText's 1-based page numbers.
            report->paintPage(painter, 0);
        }
        // Same ink, in the same places: the darkness profiles along both axes line up best unshifted.
        const QImage printed = screen.convertToFormat(QImage::Format_Grayscale8);
        for (bool byRow : {true, false}) {
            const QList<double> pdfInk = inkProfile(paper, byRow);
            const QList<double> previewInk = inkProfile(printed, byRow);
            QCOMPARE(bestShift(pdfInk, previewInk), 0);
            // The total darkness must agree within 15 percent; a preview with 0.9 of the paper's
            // ink passes and one with 0.8 fails.
            const double ratio = std::accumulate(previewInk.cbegin(), previewInk.cend(), 0.0) /
                                 std::accumulate(pdfInk.cbegin(), pdfInk.cend(), 0.0);
            QVERIFY2(ratio > 0.85 && ratio < 1.15, qPrintable(QString::number(ratio)));
        }
    }

    void longEventListRepeatsHeadersOnEveryPage()
    {
        REQUIRE_POPPLER();
        ReportRig rig;
        // 150 events is enough for the report to need three or more pages, which the next checks
        // require.
        const int count = 150;
        rig.addEvents(numberedEvents(count));
        const QString pdf = rig.pdf(ReportKind::Events);
        const QString all = pdfText(pdf);
        // Counts pdftotext's form feeds, one per page, as the page count.
        const int pages = int(all.count(QLatin1Char('\f')));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Every event once, none lost or doubled at a page break.
        for (int i = 1; i <= count; ++i)
            QCOMPARE(occurrences(all, QStringLiteral("ΑΠΟ ΚΩΔΙΚΟ %1\\b").arg(i)), 1);
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(pdf, page).simplified();
            // The first caption may take two lines.
            QVERIFY2(occurrences(text, QStringLiteral("Αριθμός (συμβάντος )?Περιγραφή συμβάντος Ημερομηνία Ώρα Προέλευση")) == 1,
                     qPrintable(QString::number(page)));
            // Each page must carry its own number together with the report's total.
            QVERIFY(text.contains(ReportDocument::pageText(page, pages)));
            QVERIFY(text.contains(QStringLiteral("Πελάτης: Παπαδόπουλος Γιώργος")));
        }
    }

    // The printer gets the range the print dialog asked for, numbered as in the whole report.
    void printerGetsTheChosenPages()
    {
        REQUIRE_POPPLER();
        ReportRig rig;
        rig.addEvents(numberedEvents(150));
        QString error;
        const std::unique_ptr<ReportDocument> report = MakeReport(rig.fx.data(), rig.request(ReportKind::Events), &error);
        QVERIFY2(report, qPrintable(error));
        // The page count comes from the document itself, before any printing, so the numbering
        // checks use the whole report's total.
        const int pages = report->pageCount();
        QVERIFY(pages >= 3);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(rig.dir.filePath(QStringLiteral("printed.pdf")));
        // Stands in for a range chosen in the print dialog: pages 2 to 3 of the report.
        printer.setFromTo(2, 3);
        QVERIFY(PrintReport(*report, printer));
        const QString printed = pdfText(printer.outputFileName());
        // Two form feeds mean exactly the two chosen pages were printed.
        QCOMPARE(int(printed.count(QLatin1Char('\f'))), 2);
        QVERIFY(printed.contains(ReportDocument::pageText(2, pages)));
        QVERIFY(printed.contains(ReportDocument::pageText(3, pages)));
        QVERIFY(!printed.contains(ReportDocument::pageText(1, pages)));
    }

    // Customer text is text, whatever the template's braces: it never becomes markup.
    void customerTextStaysLiteral()
    {
        REQUIRE_POPPLER();
        ReportRig rig;
        // Tags and an entity in the last name: read as markup, the <b> would vanish and &amp;
        // would print as &.
        rig.setCustomerField(QStringLiteral("LASTNAME"), QStringLiteral("Σμιθ <b>&amp; Υιοί"));
        rig.setCustomerField(QStringLiteral("NOTES"), QStringLiteral("<i>πρώτη</i>\nδεύτερη γραμμή"));
        // The text is not simplified here, so the newline from the notes can be checked.
        const QString text = pdfText(rig.pdf(ReportKind::Customer));
        QVERIFY(text.contains(QStringLiteral("Πελάτης: Σμιθ <b>&amp; Υιοί Γιώργος")));  // header
        QCOMPARE(occurrences(text, QStringLiteral("Σμιθ <b>&amp; Υιοί")), 2);           // header and card
        // The italic tags print as written, and the notes' line break still ends a line after
        // "πρώτη</i>".
        QVERIFY(text.contains(QStringLiteral("<i>πρώτη</i>\n")));
    }

    void templateInReportsFolderOverridesTheBuiltInOne()
    {
        REQUIRE_POPPLER();
        ReportRig rig;
        // A last name that would break markup if inserted unescaped.
        rig.setCustomerField(QStringLiteral("LASTNAME"), QStringLiteral("<b>&"));
        // Even the triple-brace insertion, which in mustache skips escaping, has to print "[<b>&]"
        // as plain characters.
        rig.writeOverride(ReportKind::Customer, "<p>ΠΡΟΤΥΠΟ ΕΓΚΑΤΑΣΤΑΤΗ {{#frDBCustomers}}[{{{LASTNAME}}}]{{/frDBCustomers}} "
                                                "{{Events.Event15}}</p>");
        const QString text = pdfText(rig.pdf(ReportKind::Customer)).simplified();
        QVERIFY2(text.contains(QStringLiteral("ΠΡΟΤΥΠΟ ΕΓΚΑΤΑΣΤΑΤΗ [<b>&] ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ")), qPrintable(text));
        // The built-in card's heading is absent, so the override replaced it and was not added to
        // it.
        QVERIFY(!text.contains(QStringLiteral("Στοιχεία πελάτη")));
        // The event list keeps its built-in template.
        QVERIFY(pdfText(rig.pdf(ReportKind::Events)).contains(QStringLiteral("Δεν υπάρχουν συμβάντα.")));
    }

    void brokenTemplateIsReportedWithItsFile()
    {
        ReportRig rig;
        // The section frDBEvent is opened and never closed.
        rig.writeOverride(ReportKind::Events, "<p>{{#frDBEvent}}{{SERIAL}}</p>");
        QString error;
        QVERIFY(!MakeReport(rig.fx.data(), rig.request(ReportKind::Events), &error));
        QVERIFY2(error.contains(QStringLiteral("Events.mustache")), qPrintable(error));
        RecordingFront front;
        // With a null parent, ShowReport gives up and reports through the front, which must record
        // exactly one message, an error.
        QVERIFY(!ShowReport(nullptr, rig.fx.data(), rig.request(ReportKind::Events)));
        QCOMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages.at(0).icon, MessageIcon::Error);
    }

    // Codes, keys and passwords never reach a template.
    void secretColumnsAreNotOffered()
    {
        ReportRig rig;
        rig.setCustomerField(QStringLiteral("CODE"), QStringLiteral("Π-17"));
        const ReportData data = CollectReportData(rig.fx.data(), rig.request(ReportKind::Customer));
        // frDBCodes holds rows, so the loops below really check some master-code values.
        QVERIFY(!data.datasets.value(QStringLiteral("frDBCodes")).isEmpty());
        // For every dataset and its table, each column marked secret must be null in every row
        // handed to templates.
        for (const auto &[dataset, tableName] : ReportDatasets())
            for (const Column &c : TableNamed(tableName).columns)
                if (c.secret != Secret::None)
                    for (const Row &row : data.datasets.value(dataset))
                        QVERIFY2(row.value(c.name).isNull(), qPrintable(dataset + QLatin1Char('.') + c.name));
        // The customer's code is no secret; the master code is.
        QCOMPARE(data.datasets.value(QStringLiteral("frDBCustomers")).first().value(QStringLiteral("CODE")).toString(),
                 QStringLiteral("Π-17"));
        const Row master = data.datasets.value(QStringLiteral("frDBCodes")).first();
        // The CODE key is present but null, which tells a withheld value apart from a missing
        // column (value() of an absent key is null too).
        QVERIFY(master.contains(QStringLiteral("CODE")) && master.value(QStringLiteral("CODE")).isNull());
    }

    void previewPagesZoomsAndSaves()
    {
        REQUIRE_POPPLER();
        ReportRig rig;
        rig.addEvents(numberedEvents(150));
        QString error;
        std::unique_ptr<ReportDocument> report = MakeReport(rig.fx.data(), rig.request(ReportKind::Events), &error);
        QVERIFY2(report, qPrintable(error));
        // Read before the move, because report is empty afterwards.
        const int pages = report->pageCount();
        // The preview takes ownership of the document.
        TFPreview preview(std::move(report));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Προεπισκόπηση εκτύπωσης"));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const QString last = QStringLiteral("%1 από %1").arg(pages);
        QCOMPARE(preview.lblPosition->text(), QStringLiteral("1 από %1").arg(pages));
        // On the first page there is no previous page to go to.
        QVERIFY(!preview.actPriorPage->isEnabled());
        keepPicture(preview, QStringLiteral("preview_events.png"));
        preview.actNextPage->trigger();
        QCOMPARE(preview.lblPosition->text(), QStringLiteral("2 από %1").arg(pages));
        preview.actLastPage->trigger();
        QCOMPARE(preview.lblPosition->text(), last);
        QVERIFY(!preview.actNextPage->isEnabled());
        preview.actPriorPage->trigger();
        QCOMPARE(preview.lblPosition->text(), QStringLiteral("%1 από %2").arg(pages - 1).arg(pages));
        preview.actFirstPage->trigger();
        QCOMPARE(preview.lblPosition->text(), QStringLiteral("1 από %1").arg(pages));

        preview.actZoomIn->trigger();
        // QCOMPARE on doubles compares fuzzily, so 1.0 plus one step of 0.1 equals 1.1.
        QCOMPARE(preview.zoom(), 1.1);
        preview.actZoomOut->trigger();
        QCOMPARE(preview.zoom(), 1.0);
        // Ctrl with the wheel: a tenth per notch, never below 0.3.
        QWidget *viewport = preview.findChild<QScrollArea *>(QStringLiteral("scrPages"))->viewport();
        for (int notch = 0; notch < 10; ++notch) {
            // An angle delta of -120 is one notch toward the user; with Ctrl held, ten of them
            // would take 1.0 down to 0.0, so the zoom must stop at kMinimumZoom.
            QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        QCOMPARE(preview.zoom(), TFPreview::kMinimumZoom);
        preview.actFitPage->trigger();
        QVERIFY(preview.zoom() > TFPreview::kMinimumZoom && preview.zoom() < 1.0);
        keepPicture(preview, QStringLiteral("preview_events_whole_page.png"));

        const QString saved = rig.dir.filePath(QStringLiteral("saved.pdf"));
        QString suggested;
        // Replaces the file dialog: records the suggested name and answers with a path in the
        // rig's folder.
        preview.askPdfPath = [&](const QString &name) {
            suggested = name;
            return saved;
        };
        preview.actSavePdf->trigger();
        // The suggested name joins the report title and the customer's full name.
        QCOMPARE(suggested, QStringLiteral("Συμβάντα συστήματος - Παπαδόπουλος Γιώργος.pdf"));
        // The saved file holds every page of the report, not only the one shown.
        QCOMPARE(int(pdfText(saved).count(QLatin1Char('\f'))), pages);
    }

    void customersPagePrintButtonOpensTheCard()
    {
        RecordingFront front;
        ReportRig rig;
        TFMain &main = rig.fx.mainWindow();
        rig.fx.customers().moveToId(rig.customerId);
        auto *page = qobject_cast<TfrmCustomers *>(main.page(QStringLiteral("tabCustomers")));
        QVERIFY(page);
        QString title;
        QString firstPage;
        // Runs once the modal preview's event loop is running, since click() below does not return
        // while the preview is open; if no preview is active, the strings stay empty and the
        // comparisons fail.
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<TFPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            title = preview->windowTitle();
            firstPage = preview->lblPosition->text();
            keepPicture(*preview, QStringLiteral("preview_customer.png"));
            // Closing the preview lets click() return.
            preview->actExit->trigger();
        });
        page->btnPrint->click();
        QCOMPARE(title, QStringLiteral("Προεπισκόπηση εκτύπωσης"));
        QCOMPARE(firstPage, QStringLiteral("1 από 1"));
        // No message means the card opened without any error or notice.
        QVERIFY(front.messages.isEmpty());
    }

    // "Φύλλο προγραμματισμού..." of the File menu and of the customers page: the preview of the
    // current customer's sheet, several pages long, with the sheet's title; Save as PDF writes it.
    void programmingSheetOpensForTheCurrentCustomer_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("File menu") << true;
        QTest::newRow("customers page") << false;
    }

    void programmingSheetOpensForTheCurrentCustomer()
    {
        QFETCH(bool, fromMenu);
        REQUIRE_POPPLER();
        RecordingFront front;
        ReportRig rig;
        TFMain &main = rig.fx.mainWindow();
        // Another customer first, so that "current" is what decides.
        rig.fx.customers().add(Row{{QStringLiteral("LASTNAME"), QStringLiteral("Άλλος")}});
        rig.fx.customers().moveToId(rig.customerId);
        auto *page = qobject_cast<TfrmCustomers *>(main.page(QStringLiteral("tabCustomers")));
        QVERIFY(page);
        QString title;
        QString position;
        QString text;
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<TFPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            title = preview->report().facts().title;
            position = preview->lblPosition->text();
            keepPicture(*preview, QStringLiteral("preview_programming.png"));
            const QString saved = rig.dir.filePath(QStringLiteral("sheet.pdf"));
            // Stands in for the save dialog; the saved file's first page is read next.
            preview->askPdfPath = [&](const QString &) { return saved; };
            preview->actSavePdf->trigger();
            text = pdfText(saved, 1);
            preview->actExit->trigger();
        });
        if (fromMenu)
            main.command(QStringLiteral("actPrintProgramming"))->trigger();
        else
            page->btnPrintProgramming->click();
        QCOMPARE(title, QStringLiteral("Φύλλο προγραμματισμού"));
        // "1 από N" with N from 2 to 99: "1 από 4" matches, and "1 από 1" and "1 από 120" do not.
        QVERIFY2(QRegularExpression(QStringLiteral("^1 από ([2-9]|\\d\\d)$")).match(position).hasMatch(), qPrintable(position));
        QVERIFY2(text.contains(QStringLiteral("Πελάτης: Παπαδόπουλος Γιώργος")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Παράμετροι πίνακα")));
        // value(0) yields an empty message when none was recorded, so the failure text is safe to
        // build.
        QVERIFY2(front.messages.isEmpty(), qPrintable(front.messages.value(0).text));
    }

    void eventPrintWithoutEventsSaysSo()
    {
        RecordingFront front;
        ReportRig rig;
        // The rig adds no events, so the event report declines and says why, with one information
        // message.
        QVERIFY(!ShowEventReport(rig.fx.mainWindow()));
        QCOMPARE(front.messages.size(), 1);
        QCOMPARE(front.messages.at(0).caption, QStringLiteral("Πληροφορία"));
        QCOMPARE(front.messages.at(0).text, QStringLiteral("Δεν υπάρχουν συμβάντα προς εκτύπωση."));
    }
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
