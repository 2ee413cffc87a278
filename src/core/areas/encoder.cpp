#include "core/areas/encoder.h"

#include <algorithm>

#include "core/programming/packing.h"

namespace delvo {

namespace {

const QString kCentralStations = QStringLiteral("CENTRAL_STATIONS");
const QString kAttempts = QStringLiteral("ATTEMPTS");
const QString kFormatA = QStringLiteral("FORMAT_A");
const QString kFormatB = QStringLiteral("FORMAT_B");
const QString kTestDays = QStringLiteral("TEST_DAYS");
const QString kPerHours = QStringLiteral("PER_HOURS");
const QString kTestTime = QStringLiteral("TEST_TIME");
const QString kCode = QStringLiteral("CODE");
const QString kTestCodeA = QStringLiteral("TEST_CODE_CONTACT_ID_A");
const QString kTestCodeB = QStringLiteral("TEST_CODE_CONTACT_ID_B");

// Image offsets.
constexpr int kStationsAt = 0;
constexpr int kAttemptsAt = 1;
constexpr int kFormatAAt = 2;
constexpr int kFormatBAt = 3;
constexpr int kTestDaysAt = 4;
constexpr int kPerHoursAt = 5;
constexpr int kTestTimeAt = 6;        // hour, minute
constexpr int kCustomerCodesAt = 12;  // four triples
constexpr int kCustomerCodeBytes = 3;
constexpr int kReportCodesAt = 24;    // 41 pairs
constexpr int kReportCodeBytes = 2;

constexpr quint8 kEmpty = 0xFF;
constexpr int kTestCodeDigits = 3;

void Fail(EncoderFault *fault, EncoderFault what)
{
    if (fault)
        *fault = what;
}

}  // namespace

const QStringList &ReportFormatTexts()
{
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
    static const QStringList columns = {
        QStringLiteral("CUSTOMER_CODE_A1"),
        QStringLiteral("CUSTOMER_CODE_A2"),
        QStringLiteral("CUSTOMER_CODE_B1"),
        QStringLiteral("CUSTOMER_CODE_B2"),
    };
    return columns;
}

QString NormalizeReportCode(const QString &code)
{
    const QString upper = code.toUpper();
    return upper.size() == 1 ? upper + u'0' : upper;
}

bool EncodeEncoder(const Row &parameters, const Rows &reportCodes, QByteArray &image, EncoderFault *fault,
                   int *faultRow)
{
    Fail(fault, EncoderFault::None);
    QByteArray out(kEncoderImageSize, 0);
    out[kStationsAt] = char(RowByte(parameters, kCentralStations));
    out[kAttemptsAt] = char(RowByte(parameters, kAttempts));
    out[kFormatAAt] = char(NumberedListValue(ReportFormatTexts(), parameters.value(kFormatA)));
    out[kFormatBAt] = char(NumberedListValue(ReportFormatTexts(), parameters.value(kFormatB)));
    out[kTestDaysAt] = char(RowByte(parameters, kTestDays));
    out[kPerHoursAt] = char(RowByte(parameters, kPerHours));

    QByteArray time = TimeOffPair();
    if (RowInt(parameters, kTestDays) != 0) {
        const std::optional<QByteArray> pair = TimePairBytes(RowText(parameters, kTestTime));
        if (!pair) {
            Fail(fault, EncoderFault::TestTime);
            return false;
        }
        time = *pair;
    }
    out.replace(kTestTimeAt, time.size(), time);

    for (int i = 0; i < CustomerCodeColumns().size(); ++i) {
        const QString code = RowText(parameters, CustomerCodeColumns().at(i));
        QByteArray triple(kCustomerCodeBytes, char(kEmpty));
        if (!code.isEmpty()) {
            if (code.size() != kCustomerCodeDigits) {
                Fail(fault, EncoderFault::CustomerCodeLength);
                return false;
            }
            const std::optional<QByteArray> digits = HexCodeBytes(code, 2);
            if (!digits) {
                Fail(fault, EncoderFault::CustomerCodeDigits);
                return false;
            }
            triple = *digits + '\0';
        }
        out.replace(kCustomerCodesAt + i * kCustomerCodeBytes, kCustomerCodeBytes, triple);
    }

    for (int n = 0; n < kReportCodeCount; ++n) {
        const QString code = n < reportCodes.size() ? RowText(reportCodes.at(n), kCode) : QString();
        QByteArray pair(kReportCodeBytes, char(kEmpty));
        if (!code.isEmpty()) {
            const std::optional<QByteArray> digit = HexCodeBytes(NormalizeReportCode(code), 1);
            if (!digit) {
                Fail(fault, EncoderFault::ReportCode);
                if (faultRow)
                    *faultRow = n;
                return false;
            }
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
    SetListTextOrKeep(parameters, kFormatA, ReportFormatTexts(), ByteAt(image, kFormatAAt) - 1);
    SetListTextOrKeep(parameters, kFormatB, ReportFormatTexts(), ByteAt(image, kFormatBAt) - 1);
    const int testDays = ByteAt(image, kTestDaysAt);
    parameters.insert(kTestDays, testDays);
    if (testDays == 0)
        parameters.insert(kPerHours, int(ByteAt(image, kPerHoursAt)));
    const quint8 hour = ByteAt(image, kTestTimeAt);
    const quint8 minute = ByteAt(image, kTestTimeAt + 1);
    const QString time = TimeOfDayText(hour, minute);
    if (hour != kEmpty && minute != kEmpty && !time.isEmpty())
        parameters.insert(kTestTime, time);

    for (int i = 0; i < CustomerCodeColumns().size(); ++i) {
        const int at = kCustomerCodesAt + i * kCustomerCodeBytes;
        const bool empty = ByteAt(image, at + 2) == kEmpty;
        parameters.insert(CustomerCodeColumns().at(i), empty ? QString() : HexDigitsText(image.mid(at, 2)));
    }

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
    if (code.isNull() || code.toString().trimmed().isEmpty())
        return false;
    bool ok = false;
    const int value = code.toString().trimmed().toInt(&ok);
    return ok && value >= 0 && value <= kTestCodeMax;
}

bool EncodeTestCodes(const Row &parameters, QByteArray &bytes)
{
    QByteArray out;
    for (const QString &column : {kTestCodeA, kTestCodeB}) {
        const QVariant code = parameters.value(column);
        if (!TestCodeValid(code))
            return false;
        const QString digits = QString::number(code.toString().trimmed().toInt()).rightJustified(kTestCodeDigits, u'0');
        for (const QChar digit : digits)
            out.append(char(digit.unicode() - u'0'));
    }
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

}  // namespace delvo
