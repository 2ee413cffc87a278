/*
 * Converts the encoder settings, one parameters row plus the report-code rows, to and from two
 * panel memories. The first is the kEncoderArea image, read and written in two blocks; the second
 * is a separate block at kTestCodesAddress that holds the two daily test codes as digits. A Get
 * reads both, decodes into copies of the rows, and assigns them back only when both decodes
 * succeed. A Send checks the test codes before opening the frame, then encodes the area, and
 * writes the test codes only after the area write has succeeded. Every refusal is an
 * EncoderProblem, which the caption, text and box functions turn into the message shown.
 */
#include "core/areas/encoder.h"

#include <algorithm>

#include "core/base/front.h"
#include "core/link/exchange.h"
#include "core/link/transport.h"
#include "core/programming/area.h"
#include "core/programming/block_loops.h"
#include "core/programming/packing.h"

namespace delvo {

namespace {

// Column names are converted once to QString for the row lookups below.
const QString kCentralStations = QLatin1String(EncoderColumn::CentralStations);
const QString kAttempts = QLatin1String(EncoderColumn::Attempts);
const QString kFormatA = QLatin1String(EncoderColumn::FormatA);
const QString kFormatB = QLatin1String(EncoderColumn::FormatB);
const QString kTestDays = QLatin1String(EncoderColumn::TestDays);
const QString kPerHours = QLatin1String(EncoderColumn::PerHours);
const QString kTestTime = QLatin1String(EncoderColumn::TestTime);
const QString kCode = QLatin1String(EncoderColumn::Code);
const QString kTestCodeA = QLatin1String(EncoderColumn::TestCodeA);
const QString kTestCodeB = QLatin1String(EncoderColumn::TestCodeB);

// Image offsets.
constexpr int kStationsAt = 0;
constexpr int kAttemptsAt = 1;
constexpr int kFormatAAt = 2;
constexpr int kFormatBAt = 3;
constexpr int kTestDaysAt = 4;
constexpr int kPerHoursAt = 5;
constexpr int kTestTimeAt = 6;        // hour, minute
// The four three-byte triples occupy 12..23, in the order of CustomerCodeColumns.
constexpr int kCustomerCodesAt = 12;  // four triples
constexpr int kCustomerCodeBytes = 3;
// The 41 two-byte pairs occupy 24..105, one per report-code row.
constexpr int kReportCodesAt = 24;    // 41 pairs
constexpr int kReportCodeBytes = 2;

// Fill byte of an unused test time, customer-code triple or report-code pair.
constexpr quint8 kEmpty = 0xFF;
// Each test code travels as three bytes, one decimal digit per byte.
constexpr int kTestCodeDigits = 3;

// Records the fault with its column and, for a report code, its row index (-1 otherwise). It
// returns false so a check can end with return Fail(...).
bool Fail(EncoderProblem *problem, EncoderFault fault, const QString &column, int row = -1)
{
    if (problem)
        *problem = {fault, column, row};
    return false;
}

// The test codes' memory block: where it is, its size, its progress and status text.
struct TestCodesBlock {
    quint16 address = 0;
    int count = 0;
    QString statusText;
    int percent = 0;
};

// Progress and status texts of the three blocks of a Get or a Send.
struct EncoderSteps {
    AreaBlocks area;
    TestCodesBlock testCodes;
};

EncoderSteps encoderSteps(bool send)
{
    const QString parameters = send ? QStringLiteral("Αποστολή προγραμματισμού κωδικοποιητή...")
                                    : QStringLiteral("Λήψη προγραμματισμού κωδικοποιητή...");
    const QString codes =
        send ? QStringLiteral("Αποστολή κωδικών κωδικοποιητή...") : QStringLiteral("Λήψη κωδικών κωδικοποιητή...");
    // The area goes in two blocks, reported at 35 % and then 70 % on Send or 75 % on Get, each
    // with its own status text. The test-codes block follows at 90 %.
    return {{kEncoderArea, kEncoderImageSize, parameters, {35, send ? 70 : 75}, {parameters, codes}},
            {kTestCodesAddress, kTestCodesImageSize, codes, 90}};
}

}  // namespace

const QStringList &ReportFormatTexts()
{
    // The format byte is one-based: byte 1 stands for the first text, which is why DecodeEncoder
    // subtracts 1.
    static const QStringList texts = {
        QStringLiteral("1. ADEMCO Contact ID"),
        QStringLiteral("2. ADEMCO Express 4+2"),
        QStringLiteral("3. ADEMCO 4+2 Slow"),
        QStringLiteral("4. ADEMCO SILENT KNIGHT 4+2 Slow"),
        QStringLiteral("5. SILENT KNIGHT 4+2 Fast"),
        QStringLiteral("6. SESCOA FRANKLIN 4+2 Fast"),
        QStringLiteral("7. RADIONICS 4+2 Fast"),
        QStringLiteral("8. RADIONICS 4+2 Fast"),
    };
    return texts;
}

const QStringList &ReportEventTexts()
{
    // There are 41 texts, as many as the report-code pairs in the image.
    static const QStringList texts = {
        QStringLiteral("ΟΠΛΙΣΗ"),
        QStringLiteral("ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ"),
        QStringLiteral("ΟΠΛΙΣΗ ΜΕ ΚΛΕΙΔΙ"),
        QStringLiteral("QUICK ARM"),
        QStringLiteral("ΟΠΛΙΣΗ ΜΕΣΩ D.L."),
        QStringLiteral("ΑΦΟΠΛΙΣΗ"),
        QStringLiteral("ΑΦΟΠΛΙΣΗ ΜΕ ΚΛΕΙΔΙ"),
        QStringLiteral("ΑΦΟΠΛΙΣΗ ΥΠΟ ΑΠΕΙΛΗ"),
        QStringLiteral("ΑΦΟΠΛΙΣΗ ΜΕΣΩ D.L."),
        QStringLiteral("ΚΑΘΥΣΤΕΡΗΣΗ ΟΠΛΙΣΗΣ"),
        QStringLiteral("ΠΡΟΩΡΗ ΑΦΟΠΛΙΣΗ"),
        QStringLiteral("ΑΥΤΟΜΑΤΗ ΟΠΛΙΣΗ"),
        QStringLiteral("ΑΥΤΟΜΑΤΗ ΑΦΟΠΛΙΣΗ"),
        QStringLiteral("BYPASS ΖΩΝΗΣ"),
        QStringLiteral("ΣΥΝΑΓΕΡΜΟΣ ΑΠΟ ΖΩΝΗ ΠΥΡΑΝΙΧΝΕΥΣΗΣ"),
        QStringLiteral("ΣΥΝΑΓΕΡΜΟΣ ΖΩΝΗΣ"),
        QStringLiteral("ΕΠΑΝΑΦΟΡΑ ΖΩΝΗΣ"),
        QStringLiteral("TAMPER ΑΝΙΧΝΕΥΤΩΝ"),
        QStringLiteral("ΕΠΑΝΑΦΟΡΑ TAMPER ΑΝΙΧΝΕΥΤΩΝ"),
        QStringLiteral("ΒΛΑΒΗ ΖΩΝΗΣ ΠΥΡΑΝΙΧΝΕΥΣΗΣ"),
        QStringLiteral("ΛΗΣΤΕΙΑ [7 - 9]"),
        QStringLiteral("ΙΑΤΡΙΚΗ ΒΟΗΘΕΙΑ [1 - 3]"),
        QStringLiteral("ΦΩΤΙΑ [4 - 6]"),
        QStringLiteral("ΠΑΡΕΝΟΧΛΗΣΗ ΠΛΗΚΤΡΟΛΟΓΙΟΥ"),
        QStringLiteral("ΒΛΑΒΗ ΣΕΙΡΗΝΑΣ"),
        QStringLiteral("ΕΠΑΝΑΦΟΡΑ ΒΛΑΒΗΣ ΣΕΙΡΗΝΑΣ"),
        QStringLiteral("ΑΠΩΛΕΙΑ ΠΕΡΙΦΕΡΕΙΑΚΟΥ"),
        QStringLiteral("ΕΠΑΝΑΦΟΡΑ ΠΕΡΙΦΕΡΕΙΑΚΟΥ"),
        QStringLiteral("ΒΛΑΒΗ ΤΗΛΕΦΩΝΙΚΗΣ ΓΡΑΜΜΗΣ"),
        QStringLiteral("ΕΠΑΝΑΦΟΡΑ ΤΗΛΕΦΩΝΙΚΗΣ ΓΡΑΜΜΗΣ"),
        QStringLiteral("ΑΠΟΤΥΧΙΑ ΕΠΙΚΟΙΝΩΝΙΑΣ ΚΩΔΙΚΟΠΟΙΗΤΗ"),
        QStringLiteral("ΔΙΑΚΟΠΗ 220V"),
        QStringLiteral("ΕΠΑΝΑΦΟΡΑ 220V"),
        QStringLiteral("ΧΑΜΗΛΗ ΜΠΑΤΑΡΙΑ [L.B.]"),
        QStringLiteral("ΕΠΑΝΑΦΟΡΑ ΜΠΑΤΑΡΙΑΣ"),
        QStringLiteral("ΚΑΜΜΕΝΕΣ ΑΣΦΑΛΕΙΕΣ"),
        QStringLiteral("ΑΠΟΚΑΤΑΣΤΑΣΗ ΑΣΦΑΛΕΙΩΝ"),
        QStringLiteral("ΚΩΔΙΚΟΣ TEST"),
        QStringLiteral("ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΣ ΜΕΣΩ D.L."),
        QStringLiteral("ΕΝΑΡΞΗ ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΥ ΠΙΝΑΚΑ"),
        QStringLiteral("ΛΗΞΗ ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΥ ΠΙΝΑΚΑ"),
    };
    return texts;
}

const QStringList &CustomerCodeColumns()
{
    // This order is the triple order in the image, and EncoderProblemBox takes station and part
    // from it. Positions 0 and 1 are station A, 2 and 3 are station B, and position 3 reads "Β' -
    // 2ο τμήμα".
    static const QStringList columns = {
        QLatin1String(EncoderColumn::CustomerCodeA1),
        QLatin1String(EncoderColumn::CustomerCodeA2),
        QLatin1String(EncoderColumn::CustomerCodeB1),
        QLatin1String(EncoderColumn::CustomerCodeB2),
    };
    return columns;
}

QString EncoderProblemCaption(const EncoderProblem &problem)
{
    // Only a wrong test time gets the general caption; every other fault is shown as a code error.
    return problem.fault == EncoderFault::TestTime ? QStringLiteral("Σφάλμα") : QStringLiteral("Σφάλμα κωδικού");
}

QString EncoderProblemText(const EncoderProblem &problem)
{
    switch (problem.fault) {
    case EncoderFault::CustomerCodeLength:
        return QStringLiteral("Το πλήθος των ψηφίων του κωδικού πελάτη πρέπει να είναι 4.");
    case EncoderFault::CustomerCodeDigits:
        return QStringLiteral("Ο κωδικός πελάτη δέχεται μόνο τα ψηφία 0 έως 9 και A έως F.");
    case EncoderFault::ReportCode:
        return QStringLiteral("Ο κωδικός αναφοράς είναι ένα ή δύο ψηφία 0 έως 9 και A έως F.");
    case EncoderFault::TestTime:
        return QStringLiteral("Η ώρα του τεστ δεν είναι έγκυρη.");
    case EncoderFault::TestCode:
        return QStringLiteral("Λάθος κωδικός 24ώρου test (0-999).");
    // None has no message and falls through to an empty text.
    case EncoderFault::None:
        break;
    }
    return QString();
}

QString EncoderProblemBox(const EncoderProblem &problem, const Rows &reportCodes)
{
    if (problem.fault == EncoderFault::ReportCode) {
        // value() gives an empty row for an index out of range, and the box then shows only the
        // number. Row 4, for example, shows "5. " followed by its description.
        const Row code = reportCodes.value(problem.row);
        return QStringLiteral("Κωδικοί αναφοράς - %1. %2")
            .arg(problem.row + 1)
            .arg(RowText(code, QLatin1String(EncoderColumn::Description)));
    }
    const int customer = CustomerCodeColumns().indexOf(problem.column);
    if (customer >= 0)
        return QStringLiteral("Κωδικοί πελάτη - Σταθμός %1' - %2ο τμήμα")
            .arg(customer < 2 ? QStringLiteral("Α") : QStringLiteral("Β"))
            .arg(customer % 2 + 1);
    if (problem.column == kTestCodeA)
        return QStringLiteral("Κωδικός 24ωρου Test A' σταθμού (Contact ID)");
    if (problem.column == kTestCodeB)
        return QStringLiteral("Κωδικός 24ωρου Test B' σταθμού (Contact ID)");
    if (problem.column == kTestTime)
        return QStringLiteral("Ημέρες και ώρες τεστ - Ώρα");
    // Any other column is shown by its own name.
    return problem.column;
}

QString NormalizeReportCode(const QString &code)
{
    const QString upper = code.toUpper();
    // Uppercases, and pads a single digit with a trailing zero: "a" becomes "A0". Two or more
    // characters pass unchanged.
    return upper.size() == 1 ? upper + u'0' : upper;
}

bool EncodeEncoder(const Row &parameters, const Rows &reportCodes, QByteArray &image, EncoderProblem *problem)
{
    // Cleared first, so a successful encode leaves no stale fault behind.
    if (problem)
        *problem = EncoderProblem();
    // Built in a local buffer and assigned to image only at the end, so a refused encode leaves
    // image as it was.
    QByteArray out(kEncoderImageSize, 0);
    out[kStationsAt] = char(RowByte(parameters, kCentralStations));
    out[kAttemptsAt] = char(RowByte(parameters, kAttempts));
    out[kFormatAAt] = char(NumberedListValue(ReportFormatTexts(), parameters.value(kFormatA)));
    out[kFormatBAt] = char(NumberedListValue(ReportFormatTexts(), parameters.value(kFormatB)));
    out[kTestDaysAt] = char(RowByte(parameters, kTestDays));
    out[kPerHoursAt] = char(RowByte(parameters, kPerHours));

    // With test days 0 the time text is not checked, and the off pair is sent instead.
    QByteArray time = TimeOffPair();
    if (RowInt(parameters, kTestDays) != 0) {
        const std::optional<QByteArray> pair = TimePairBytes(RowText(parameters, kTestTime));
        if (!pair)
            return Fail(problem, EncoderFault::TestTime, kTestTime);
        time = *pair;
    }
    out.replace(kTestTimeAt, time.size(), time);

    // Checks run in the order test time, customer codes A1 to B2, then report codes by row; the
    // first failure is the one reported.
    for (int i = 0; i < CustomerCodeColumns().size(); ++i) {
        const QString code = RowText(parameters, CustomerCodeColumns().at(i));
        QByteArray triple(kCustomerCodeBytes, char(kEmpty));
        // An empty text sends FF FF FF. A set code is its two bytes followed by 0, and
        // DecodeEncoder reads a triple as empty exactly when that third byte is FF.
        if (!code.isEmpty()) {
            if (code.size() != kCustomerCodeDigits)
                return Fail(problem, EncoderFault::CustomerCodeLength, CustomerCodeColumns().at(i));
            const std::optional<QByteArray> digits = HexCodeBytes(code, 2);
            if (!digits)
                return Fail(problem, EncoderFault::CustomerCodeDigits, CustomerCodeColumns().at(i));
            triple = *digits + '\0';
        }
        out.replace(kCustomerCodesAt + i * kCustomerCodeBytes, kCustomerCodeBytes, triple);
    }

    for (int n = 0; n < kReportCodeCount; ++n) {
        // Rows past the end of reportCodes are sent as empty pairs.
        const QString code = n < reportCodes.size() ? RowText(reportCodes.at(n), kCode) : QString();
        QByteArray pair(kReportCodeBytes, char(kEmpty));
        if (!code.isEmpty()) {
            const std::optional<QByteArray> digit = HexCodeBytes(NormalizeReportCode(code), 1);
            if (!digit)
                return Fail(problem, EncoderFault::ReportCode, kCode, n);
            // A set report code is one byte followed by 0; that 0 in the second byte is what marks
            // the code as present on decoding.
            pair = *digit + '\0';
        }
        out.replace(kReportCodesAt + n * kReportCodeBytes, kReportCodeBytes, pair);
    }
    image = out;
    return true;
}

bool DecodeEncoder(const QByteArray &image, Row &parameters, Rows &reportCodes)
{
    if (!HasImage(image, kEncoderImageSize))
        return false;
    parameters.insert(kCentralStations, int(ByteAt(image, kStationsAt)));
    parameters.insert(kAttempts, int(ByteAt(image, kAttemptsAt)));
    // The -1 turns the one-based format byte into a list index.
    SetListTextOrKeep(parameters, kFormatA, ReportFormatTexts(), ByteAt(image, kFormatAAt) - 1);
    SetListTextOrKeep(parameters, kFormatB, ReportFormatTexts(), ByteAt(image, kFormatBAt) - 1);
    const int testDays = ByteAt(image, kTestDaysAt);
    parameters.insert(kTestDays, testDays);
    // Hours per test are taken from the image only when test days is 0; otherwise the row keeps
    // its current value.
    if (testDays == 0)
        parameters.insert(kPerHours, int(ByteAt(image, kPerHoursAt)));
    const quint8 hour = ByteAt(image, kTestTimeAt);
    const quint8 minute = ByteAt(image, kTestTimeAt + 1);
    const QString time = TimeOfDayText(hour, minute);
    // The time is stored only when neither byte is FF and TimeOfDayText produced a text; otherwise
    // the row keeps its old time.
    if (hour != kEmpty && minute != kEmpty && !time.isEmpty())
        parameters.insert(kTestTime, time);

    for (int i = 0; i < CustomerCodeColumns().size(); ++i) {
        const int at = kCustomerCodesAt + i * kCustomerCodeBytes;
        const bool empty = ByteAt(image, at + 2) == kEmpty;
        parameters.insert(CustomerCodeColumns().at(i), empty ? QString() : HexDigitsText(image.mid(at, 2)));
    }

    // Only rows that already exist are filled, at most kReportCodeCount. The code text comes from
    // the first byte of the pair alone.
    const int count = std::min<int>(kReportCodeCount, int(reportCodes.size()));
    for (int n = 0; n < count; ++n) {
        const int at = kReportCodesAt + n * kReportCodeBytes;
        const bool empty = ByteAt(image, at + 1) == kEmpty;
        reportCodes[n].insert(kCode, empty ? QString() : HexDigitsText(image.mid(at, 1)));
    }
    return true;
}

bool TestCodeValid(const QVariant &code)
{
    // A null value, or one that is blank after trimming, is rejected before parsing.
    if (code.isNull() || code.toString().trimmed().isEmpty())
        return false;
    bool ok = false;
    const int value = code.toString().trimmed().toInt(&ok);
    // Accepts a trimmed integer from 0 to kTestCodeMax: " 12 " passes, while "-1" and "1.5" fail.
    return ok && value >= 0 && value <= kTestCodeMax;
}

bool EncodeTestCodes(const Row &parameters, QByteArray &bytes)
{
    QByteArray out;
    for (const QString &column : {kTestCodeA, kTestCodeB}) {
        const QVariant code = parameters.value(column);
        if (!TestCodeValid(code))
            return false;
        // Each code becomes three zero-padded digits, one byte per digit: A = 7 and B = 123 give
        // 00 00 07 01 02 03.
        const QString digits = QString::number(code.toString().trimmed().toInt()).rightJustified(kTestCodeDigits, u'0');
        for (const QChar digit : digits)
            out.append(char(digit.unicode() - u'0'));
    }
    // bytes is assigned only when both codes are valid.
    bytes = out;
    return true;
}

bool DecodeTestCodes(const QByteArray &bytes, Row &parameters)
{
    if (!HasImage(bytes, kTestCodesImageSize))
        return false;
    const QString columns[] = {kTestCodeA, kTestCodeB};
    for (int i = 0; i < 2; ++i) {
        QString text;
        for (int d = 0; d < kTestCodeDigits; ++d)
            text += QString::number(ByteAt(bytes, i * kTestCodeDigits + d));
        const qlonglong value = text.toLongLong();
        parameters.insert(columns[i], value > kTestCodeMax ? kTestCodeReplacement : int(value));
    }
    return true;
}

std::optional<EncoderProblem> CheckTestCodes(const Row &parameters)
{
    // Code A is checked before B, and only the first bad one is reported.
    for (const QString &column : {kTestCodeA, kTestCodeB})
        if (!TestCodeValid(parameters.value(column)))
            return EncoderProblem{EncoderFault::TestCode, column, -1};
    return std::nullopt;
}

std::optional<EncoderProblem> CheckEncoderValues(const Row &parameters, const Rows &reportCodes)
{
    // Runs the same checks as a Send, in the same order, without any link: test codes first, then
    // a full encode whose image is discarded.
    if (const std::optional<EncoderProblem> testCode = CheckTestCodes(parameters))
        return testCode;
    QByteArray image;
    EncoderProblem problem;
    if (!EncodeEncoder(parameters, reportCodes, image, &problem))
        return problem;
    return std::nullopt;
}

namespace {

void showProblem(const EncoderProblem &problem, const Rows &reportCodes)
{
    // The message joins the fault text and the box that names where the fault is, on two lines.
    Front::instance().showMessage(EncoderProblemCaption(problem),
                                  EncoderProblemText(problem) + QLatin1Char('\n') + EncoderProblemBox(problem, reportCodes),
                                  MessageIcon::Error);
}

}  // namespace

bool GetEncoderArea(PanelLink &link, Row &parameters, Rows &reportCodes)
{
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    const EncoderSteps steps = encoderSteps(false);
    const std::optional<QByteArray> image = ReadAreaBlocks(link, steps.area);
    if (!image)
        return false;
    // The test codes are read only after the whole area has arrived.
    const std::optional<QByteArray> testCodes = ReadMemoryBlock(link, steps.testCodes.address, steps.testCodes.count, steps.testCodes.percent, steps.testCodes.statusText);
    if (!testCodes)
        return false;
    // Decoding into copies keeps both tables unchanged unless the area and the test codes both
    // decode.
    Row newParameters = parameters;
    Rows newCodes = reportCodes;
    if (!DecodeEncoder(*image, newParameters, newCodes) || !DecodeTestCodes(*testCodes, newParameters))
        return false;
    parameters = newParameters;
    reportCodes = newCodes;
    return true;
}

bool SendEncoderArea(PanelLink &link, const Row &parameters, const Rows &reportCodes)
{
    // Wrong test codes stop the Send before the operation starts.
    if (const std::optional<EncoderProblem> testCode = CheckTestCodes(parameters)) {
        showProblem(*testCode, reportCodes);
        return false;
    }
    OperationFrame frame(link);
    if (!frame.started())
        return false;
    QByteArray image;
    EncoderProblem problem;
    // The remaining checks run inside the frame, before anything is written.
    if (!EncodeEncoder(parameters, reportCodes, image, &problem)) {
        showProblem(problem, reportCodes);
        return false;
    }
    QByteArray testCodes;
    EncodeTestCodes(parameters, testCodes);  // checked above
    const EncoderSteps steps = encoderSteps(true);
    // The && skips the test-codes write when the area write fails.
    return WriteAreaBlocks(link, steps.area, image) && WriteMemoryBlock(link, steps.testCodes.address, testCodes, steps.testCodes.percent, steps.testCodes.statusText);
}

const AreaDescription &EncoderArea()
{
    static const AreaDescription area{
        QStringLiteral("encoder"),
        {QLatin1String(kEncoderParametersTable), QLatin1String(kEncoderTable)},
        {{kEncoderArea, kEncoderImageSize}},
        {{kTestCodesAddress, kTestCodesAddress + kTestCodesImageSize - 1}},
        false,
        {},
        {},
        [](PanelLink &link, TableSet &tables, const QString &, int) {
            // The Get receives references into the table set; GetEncoderArea itself assigns them
            // only on full success.
            return GetEncoderArea(link, SingleRow(tables, QLatin1String(kEncoderParametersTable)),
                                  tables[QLatin1String(kEncoderTable)]);
        },
        [](PanelLink &link, const TableSet &tables, const QString &) {
            return SendEncoderArea(link, tables.value(QLatin1String(kEncoderParametersTable)).value(0),
                                   tables.value(QLatin1String(kEncoderTable)));
        },
    };
    return area;
}

}  // namespace delvo
