#pragma once
// Reporting encoder: how the panel reports to one or two central stations: stations, dialling
// attempts, each station's format, the periodic test report, the customer (account) code of each
// partition per station and a two-digit report code for each of 41 event kinds. Area 0x07 holds
// 110 bytes in two blocks; the Contact ID test codes are six digit bytes at memory 0x20F0.
//
// Image layout (area 0x07):
//   0       CENTRAL_STATIONS          1       ATTEMPTS
//   2, 3    format value of station A, B (1..8; 0 when none is selected)
//   4       TEST_DAYS                 5       PER_HOURS
//   6, 7    test hour and minute; FF FF when TEST_DAYS is 0
//   8..11   zero when sent, ignored when received
//   12..23  customer codes A1, A2, B1, B2: two bytes of four hex digits then 00; FF FF FF when empty
//   24..105 report code of Encoder row n at 24+2(n-1): one byte of two hex digits then 00; FF FF
//           when empty
//   106..109 zero when sent, ignored when received
// Test codes (memory 0x20F0, 6 bytes): the three decimal digits of TEST_CODE_CONTACT_ID_A, hundreds
// first, one digit value a byte, then those of TEST_CODE_CONTACT_ID_B.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

inline constexpr char kEncoderParametersTable[] = "EncoderParameters";
inline constexpr char kEncoderTable[] = "Encoder";
// The columns of EncoderParameters and Encoder, as the conversion, the page and the row checks
// name them.
namespace EncoderColumn {
inline constexpr char CentralStations[] = "CENTRAL_STATIONS";
inline constexpr char Attempts[] = "ATTEMPTS";
inline constexpr char FormatA[] = "FORMAT_A";
inline constexpr char FormatB[] = "FORMAT_B";
inline constexpr char TestDays[] = "TEST_DAYS";
inline constexpr char PerHours[] = "PER_HOURS";
inline constexpr char TestTime[] = "TEST_TIME";
inline constexpr char CustomerCodeA1[] = "CUSTOMER_CODE_A1";
inline constexpr char CustomerCodeA2[] = "CUSTOMER_CODE_A2";
inline constexpr char CustomerCodeB1[] = "CUSTOMER_CODE_B1";
inline constexpr char CustomerCodeB2[] = "CUSTOMER_CODE_B2";
inline constexpr char TestCodeA[] = "TEST_CODE_CONTACT_ID_A";
inline constexpr char TestCodeB[] = "TEST_CODE_CONTACT_ID_B";
inline constexpr char Serial[] = "SERIAL";
inline constexpr char Description[] = "DESCRIPTION";
inline constexpr char Code[] = "CODE";
}  // namespace EncoderColumn

constexpr quint8 kEncoderArea = 0x07;
constexpr int kEncoderImageSize = 110;
constexpr int kReportCodeCount = 41;            // rows of table Encoder
constexpr quint16 kTestCodesAddress = 0x20F0;
constexpr int kTestCodesImageSize = 6;
constexpr int kTestCodeMax = 999;
constexpr int kTestCodeReplacement = 602;       // taken for received digits that make 1000 or more
constexpr int kCustomerCodeDigits = 4;

// FORMAT_A, FORMAT_B: the eight formats; the value sent is the number in front (1 to 8).
const QStringList &ReportFormatTexts();
// DESCRIPTION of the Encoder rows by SERIAL 1 to 41.
const QStringList &ReportEventTexts();
// The customer-code columns in image order (station A partitions 1 and 2, then station B).
const QStringList &CustomerCodeColumns();

// What stops a Send of the area.
enum class EncoderFault {
    None,
    CustomerCodeLength,  // a customer code that is neither empty nor 4 characters long
    CustomerCodeDigits,  // a 4-character customer code that is not hexadecimal
    ReportCode,          // a report code that is not one or two hexadecimal digits
    TestTime,            // test days set and the test time is not a time of day
    TestCode,            // a test code that is empty or not a number 0 to 999
};

// A value that cannot be sent, and where it is: the EncoderParameters column, or the 0-based
// Encoder row of a report code.
struct EncoderProblem {
    EncoderFault fault = EncoderFault::None;
    QString column;
    int row = -1;
};

// The message of a problem: its caption, the sentence, and the name of the box that holds the value
// ("Κωδικοί πελάτη - Σταθμός Β' - 2ο τμήμα").
QString EncoderProblemCaption(const EncoderProblem &problem);
QString EncoderProblemText(const EncoderProblem &problem);
QString EncoderProblemBox(const EncoderProblem &problem, const Rows &reportCodes);

// A report code as the grid keeps it: upper case, and a single digit gets a "0" behind it
// ("3" -> "30"), so every non-empty code has two digits.
QString NormalizeReportCode(const QString &code);

// 110-byte image from the EncoderParameters row and the Encoder rows in creation order (missing
// rows are sent empty). Fails on the first value that cannot be sent (test time, customer codes
// A1, A2, B1, B2, then the report codes in order), leaving image alone.
bool EncodeEncoder(const Row &parameters, const Rows &reportCodes, QByteArray &image,
                   EncoderProblem *problem = nullptr);

// Sets the EncoderParameters row and the CODE of the Encoder rows (those present, up to 41).
// A format value 0 or above 8, a test time FF in either byte or not a time of day, and PER_HOURS
// while test days are set keep their stored values. Refuses (false, rows untouched) an image
// shorter than 110 bytes.
bool DecodeEncoder(const QByteArray &image, Row &parameters, Rows &reportCodes);

// True when a test code is a number 0 to 999.
bool TestCodeValid(const QVariant &code);

// Six digit bytes: the three decimal digits of TEST_CODE_CONTACT_ID_A, then of _B. Fails (bytes
// alone) when either code is not valid.
bool EncodeTestCodes(const Row &parameters, QByteArray &bytes);

// Each three bytes written as their decimal numbers one after the other and read as a number;
// 1000 or more becomes 602. Refuses (false, row untouched) fewer than six bytes.
bool DecodeTestCodes(const QByteArray &bytes, Row &parameters);

// The first test code (A, then B) that is not valid; none when both are.
std::optional<EncoderProblem> CheckTestCodes(const Row &parameters);
// Everything a Send checks, in its order: the test codes, then what EncodeEncoder checks.
std::optional<EncoderProblem> CheckEncoderValues(const Row &parameters, const Rows &reportCodes);

// Get: area 0x07 (two blocks) and the test codes; the rows change only once all three blocks have
// arrived. Send: invalid test codes stop it before the operation starts, a value EncodeEncoder
// refuses inside it before anything is sent (each with its message naming the box); then the two
// area blocks and the test codes, a failed block ending the sequence with what was written before
// it kept. False when nothing (or not everything) was done; the user has been told.
bool GetEncoderArea(PanelLink &link, Row &parameters, Rows &reportCodes);
bool SendEncoderArea(PanelLink &link, const Row &parameters, const Rows &reportCodes);

// The area as the registry lists it ("encoder": tables EncoderParameters and Encoder).
const AreaDescription &EncoderArea();

}  // namespace delvo
