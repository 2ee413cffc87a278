#pragma once
// Codes area (area 0x04, 490 bytes, seven blocks of 70): the 97 user codes with level, partition
// and controlled partitions, the quick-arm digit, the technician code and the default code.
//
// Image layout:
//   0..290    code n (1..97) at 3(n-1): six digit nibbles, high nibble first, 0xF after the last
//   291..387  code n at 290+n: bits 4-6 level value, bits 0-3 BELONG_PART (bit 7 ignored)
//   388..484  code n at 387+n: bit 0 CONTROL_PART1, bit 1 CONTROL_PART2
//   485       quick-arm digit, 0x0F when none
//   486..487  technician code, four digits as four nibbles
//   488..489  default code, the same way

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;

inline constexpr char kCodesTable[] = "Codes";
inline constexpr char kTechnicianTable[] = "Technician";
// The columns of Codes and Technician, as the conversion, the page and the row checks name them.
namespace CodesColumn {
inline constexpr char CodeNumber[] = "CODE_NUMBER";
inline constexpr char Code[] = "CODE";
inline constexpr char Level[] = "CODE_LEVEL";
inline constexpr char BelongPart[] = "BELONG_PART";
inline constexpr char ControlPart1[] = "CONTROL_PART1";
inline constexpr char ControlPart2[] = "CONTROL_PART2";
inline constexpr char TimeDate[] = "TIME_DATE";
inline constexpr char ChangeCode[] = "CHANGE_CODE";
inline constexpr char ChangePart[] = "CHANGE_PART";
inline constexpr char BypassZones[] = "BYPASS_ZONES";
inline constexpr char TechnicianCode[] = "TECHNICIAN_CODE";
inline constexpr char QuickArmDigit[] = "QUICK_ARM_DIGIT";
inline constexpr char DefaultCode[] = "DEFAULT_CODE";
}  // namespace CodesColumn

constexpr quint8 kCodesArea = 0x04;
constexpr int kCodesImageSize = 490;
constexpr int kCodeCount = 97;
constexpr int kCodeLevelOffset = 291;
constexpr int kCodeControlOffset = 388;
constexpr int kQuickArmOffset = 485;
constexpr int kTechnicianCodeOffset = 486;
constexpr int kDefaultCodeOffset = 488;

// Level value sent for a CODE_LEVEL text that is none of the levels, and the level a received
// value of 7 stands for: "no level" (an empty text, no rights). The value travels unchanged so
// that a code the panel reported without a level goes back the same.
constexpr int kNoCodeLevel = 7;

// The four rights of a code, in the order TIME_DATE, CHANGE_CODE, CHANGE_PART, BYPASS_ZONES.
struct CodeRights {
    bool timeDate = false;
    bool changeCode = false;
    bool changePart = false;
    bool bypassZones = false;
    friend bool operator==(const CodeRights &, const CodeRights &) = default;
};

struct CodeLevel {
    QString text;
    std::optional<CodeRights> gridRights;  // none: the level is not offered in the grid
    CodeRights decodedRights;              // what a code of this level gets from the panel
};

// The seven levels; the position is the level value in the image.
const QList<CodeLevel> &CodeLevels();
const QStringList &CodeLevelTexts();

// Writes TIME_DATE, CHANGE_CODE, CHANGE_PART and BYPASS_ZONES.
void SetCodeRights(Row &code, const CodeRights &rights);

// The grid's rule when CODE_LEVEL is changed: the rights of the level's grid column. A level that
// the grid does not offer (the master level, or no level) keeps the stored rights.
void ApplyGridLevelRights(Row &code);

// Rows of Codes in creation order (the first 97 are used; missing ones travel as empty codes with
// level and control bytes 0) and the texts of the technician code, quick-arm digit and default
// code -> 490 bytes. nullopt, with nothing to send, when a CODE is not 0 to 6 decimal digits, the
// technician or default code is not one to four hexadecimal digits, or the quick-arm text is
// neither empty nor one or two hexadecimal digits.
std::optional<QByteArray> EncodeCodesArea(const Rows &codes, const QString &technicianCode,
                                          const QString &quickArmDigit, const QString &defaultCode);

// 490 bytes -> the Codes rows (at most 97, in order) and the Technician row (TECHNICIAN_CODE,
// QUICK_ARM_DIGIT, DEFAULT_CODE). A shorter image is refused (false) and changes nothing.
bool DecodeCodesArea(const QByteArray &image, Rows &codes, Row &technician);

// Get and Send of the area through the operation frame, in seven blocks of 70 bytes. The Get
// changes the rows only once the seventh block has arrived. The Send takes TECHNICIAN_CODE,
// QUICK_ARM_DIGIT and DEFAULT_CODE from technician; a value that cannot be encoded ends it before
// any block is sent. False when nothing (or not everything) was done; the user has been told.
bool GetCodesArea(PanelLink &link, Rows &codes, Row &technician);
bool SendCodesArea(PanelLink &link, const Rows &codes, const Row &technician);

struct AreaDescription;
// The area as the registry lists it ("codes": tables Codes and Technician, secret).
const AreaDescription &CodesArea();

// The message of a Send refused because a code cannot be encoded.
const QString &CodesEncodeErrorCaption();
const QString &CodesEncodeErrorText();

}  // namespace delvo
