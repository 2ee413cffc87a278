#pragma once
// Reporting encoder: how the panel reports to one or two central stations: stations, dialling
// attempts, each station's format, the periodic test report, the customer (account) code of each
// partition per station and a two-digit report code for each of 41 event kinds. Area 0x07 holds
// 110 bytes in two blocks; the Contact ID test codes are six digit bytes at memory 0x20F0.

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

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

// What stopped EncodeEncoder.
enum class EncoderFault {
    None,
    CustomerCodeLength,  // a customer code that is neither empty nor 4 characters long
    CustomerCodeDigits,  // a 4-character customer code that is not hexadecimal
    ReportCode,          // a report code that is not one or two hexadecimal digits
    TestTime,            // test days set and the test time is not a time of day
};

// A report code as the grid keeps it: upper case, and a single digit gets a "0" behind it
// ("3" -> "30"), so every non-empty code has two digits.
QString NormalizeReportCode(const QString &code);

// 110-byte image from the EncoderParameters row and the Encoder rows in creation order (missing
// rows are sent empty). Fails on the faults above, leaving image alone; faultRow is the Encoder
// row of a ReportCode fault.
bool EncodeEncoder(const Row &parameters, const Rows &reportCodes, QByteArray &image,
                   EncoderFault *fault = nullptr, int *faultRow = nullptr);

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

}  // namespace delvo
