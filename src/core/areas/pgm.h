#pragma once
// Programmable outputs (PGM): per output its function (type), its level at rest, a parameter
// (the partition, zone, code or keypad the output follows) and a time. Kestra16 and Lumen have
// two outputs, Kestra32 / Tamrin twelve. The 36-byte image holds three bytes per output: type
// (bit 7 set for "+12V" at rest), parameter number, time. Outputs 1 to 3 are area 0x05 and
// outputs 3 to 12 memory 0x0506 to 0x0523 (output 3 lies in both).

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

constexpr int kPgmOutputCount = 12;        // rows of table PGM
constexpr int kPgmOutputsSmallPanel = 2;   // Kestra16 and Lumen
constexpr int kPgmBytesPerOutput = 3;
constexpr int kPgmImageSize = kPgmOutputCount * kPgmBytesPerOutput;  // 36
constexpr quint8 kPgmArea = 0x05;
constexpr int kPgmAreaBytes = 9;           // image offsets 0 to 8 (outputs 1 to 3) on a Send
constexpr int kPgmAreaReadBytes = 6;       // image offsets 0 to 5 (outputs 1 and 2) on a Get
constexpr quint16 kPgmMemoryAddress = 0x0506;
constexpr int kPgmMemoryOffset = 6;        // image offsets 6 to 35 (outputs 3 to 12)
constexpr int kPgmMemoryBytes = kPgmImageSize - kPgmMemoryOffset;  // 30
constexpr int kPgmTypeCount = 42;          // type values 0 to 41

// Type values whose parameter or time has a rule of its own.
namespace PgmType {
constexpr int Threatened = 5;
constexpr int ZoneAlarm = 11;
constexpr int KeysOneThree = 14;
constexpr int KeysFourSix = 15;
constexpr int KeysSevenNine = 16;
constexpr int CommunicationDone = 20;
constexpr int CommunicationFailed = 21;
constexpr int KeypadTamper = 23;
constexpr int ArmedByCode = 24;
constexpr int ThreePulses = 27;
constexpr int DtmfRemote = 37;
constexpr int Thermostat = 38;
}  // namespace PgmType

// Field TYPE: the 42 output functions; the value sent is the position (0 to 41).
const QStringList &PgmTypeTexts();
// Field OUTPUT: the level at rest, "+12V" or "0V".
const QStringList &PgmOutputTexts();
// Field REASON: the label of the parameter ("ΤΜΗΜΑ", "ΖΩΝΗ", "ΚΩΔΙΚΟΣ", "ΠΛΗΚΤΡΟΛΟΓΙΟ").
const QStringList &PgmReasonTexts();

// Outputs the panel model has, and the highest zone a type-11 output may follow.
int PgmOutputCountFor(bool kestra32);
int PgmZoneLimitFor(bool kestra32);

// 36-byte image from the PGM rows in creation order. A TYPE that is none of the 42 texts is sent
// as type 0 (output off); missing rows are sent as zeros.
QByteArray EncodePgm(const Rows &rows);

// Decodes outputs 1 to outputCount into the rows in creation order, then applies the parameter
// rules to each decoded row with the zone limit of the panel (16 or 32). A type value above 41 has
// no text: TYPE keeps its stored text and the row's parameter rules are skipped. Refuses (false,
// rows untouched) an image shorter than outputCount outputs.
bool DecodePgm(const QByteArray &image, int outputCount, int zoneLimit, Rows &rows);

// Parameter rules of the row's type: sets REASON and holds REASON_NUMBER within the type's limits
// (zone limit for type 11, 97 for 24, always 0 for 37, 1 to 8 for 38, 2 for the others). A TYPE
// with no entry leaves the row alone. Run when the type or the parameter number changes.
void ApplyPgmRules(Row &row, int zoneLimit);

// Time rules of the row's type: an INTERVAL of 0 becomes 1 for types 5, 14, 15, 16, 20, 21, 23
// and 24; types 27 and 38 always have INTERVAL 0. Run when the time changes.
void ApplyPgmTimeRules(Row &row);

}  // namespace delvo
