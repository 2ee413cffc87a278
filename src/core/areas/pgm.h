#pragma once
// Programmable outputs (PGM): per output its function (type), its level at rest, a parameter
// (the partition, zone, code or keypad the output follows) and a time. Kestra16 and Lumen have
// two outputs, Kestra32 / Tamrin twelve.
//
// Image layout (36 bytes, output n at 3(n-1)):
//   +0  bits 0-6 type value 0..41, bit 7 set when the level at rest is "+12V"
//   +1  REASON_NUMBER
//   +2  INTERVAL
// On the panel outputs 1 to 3 (offsets 0..8) are area 0x05 and outputs 3 to 12 (offsets 6..35)
// memory 0x0506 to 0x0523: output 3 lies in both. A Get reads offsets 0..5 of the area and, on a
// Kestra32 / Tamrin, the memory; a Send writes offsets 0..8 to the area and, on a Kestra32 /
// Tamrin, offsets 6..35 to the memory.

#include <QByteArray>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

inline constexpr char kPgmTable[] = "PGM";
// The columns of PGM, as the conversion, the page and the row checks name them.
namespace PgmColumn {
inline constexpr char Number[] = "NUMBER";
inline constexpr char Type[] = "TYPE";
inline constexpr char Output[] = "OUTPUT";
inline constexpr char Reason[] = "REASON";
inline constexpr char ReasonNumber[] = "REASON_NUMBER";
inline constexpr char Interval[] = "INTERVAL";
}  // namespace PgmColumn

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
int PgmOutputCountForModel(int panelModel);
int PgmZoneLimitForModel(int panelModel);

// 36-byte image from the PGM rows in creation order. A TYPE that is none of the 42 texts is sent
// as type 0 (output off); missing rows are sent as zeros.
QByteArray EncodePgm(const Rows &rows);

// Decodes outputs 1 to outputCount into the rows in creation order and sets each decoded row's
// REASON label by its type. The parameter number and the time are kept as the panel holds them,
// also where the grid's rules would change them: a Get must not alter what the panel holds
// behind the user's back (the grid shows such values marked, see PgmParameterOutsideRules). A type
// value above 41 has no text: TYPE and REASON keep their stored texts. Refuses (false, rows
// untouched) an image shorter than outputCount outputs.
bool DecodePgm(const QByteArray &image, int outputCount, Rows &rows);

// The REASON label of a type value ("ΤΜΗΜΑ", "ΖΩΝΗ", "ΚΩΔΙΚΟΣ", "ΠΛΗΚΤΡΟΛΟΓΙΟ" or empty).
QString PgmReasonFor(int type);

// Parameter rules of the row's type: sets REASON and holds REASON_NUMBER within the type's limits
// (zone limit for type 11, 97 for 24, always 0 for 37, 1 to 8 for 38, 2 for the others). A TYPE
// with no entry leaves the row alone. Run when the type or the parameter number changes.
void ApplyPgmRules(Row &row, int zoneLimit);

// Time rules of the row's type: an INTERVAL of 0 becomes 1 for types 5, 14, 15, 16, 20, 21, 23
// and 24; types 27 and 38 always have INTERVAL 0. Run when the time changes.
void ApplyPgmTimeRules(Row &row);

// Whether the rules above would change the row's REASON_NUMBER / INTERVAL (a value the panel gave).
bool PgmParameterOutsideRules(const Row &row, int zoneLimit);
bool PgmTimeOutsideRules(const Row &row);

// The parts of the area: the two outputs of a Kestra16 or Lumen ("2") and the twelve of a
// Kestra32 / Tamrin ("12"). A panel has one of them; the model picks it.
inline constexpr char kPgmPartSmallPanel[] = "2";
inline constexpr char kPgmPartKestra32[] = "12";

// Get and Send of the outputs of a panel with outputCount outputs (2 or 12) through the operation
// frame. The Get changes the rows only once every read has arrived. False when nothing (or not
// everything) was done; the user has been told.
bool GetPgmArea(PanelLink &link, Rows &rows, int outputCount);
bool SendPgmArea(PanelLink &link, const Rows &rows, int outputCount);

// The area as the registry lists it ("pgm": table PGM, in part "2" or "12" by the model).
const AreaDescription &PgmArea();

}  // namespace delvo
