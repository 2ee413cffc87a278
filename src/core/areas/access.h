#pragma once
// Access settings area (area 0x08, 11 bytes, one block): the codes with which the panel accepts a
// remote programming call, the answering-machine bypass and the rings before it answers.
//
// Image layout:
//   0..1   panel code, four hex digits as four nibbles, first digit in the high nibble of byte 0
//   2      0 when sending; ignored when receiving
//   3..4   access code, the same way
//   5      0 when sending; ignored when receiving
//   6..7   call-back bypass code, the same way; FF FF when there is none
//   8      0 with a call-back code, FF without (on receiving FF means none, whatever 6..7 hold)
//   9      answering-machine bypass: 1 on, 0 off (any non-zero value reads as on)
//   10     rings before the panel answers, 0 to 99 (0: the panel does not answer)

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;

constexpr quint8 kAccessArea = 0x08;
constexpr int kAccessImageSize = 11;
inline constexpr char kAccessTable[] = "Downloading";
// The columns of Downloading, as the conversion, the page and the row checks name them.
namespace AccessColumn {
inline constexpr char DeviceCode[] = "DEVICE_CODE";
inline constexpr char AccessCode[] = "ACCESS_CODE";
inline constexpr char CallBackCode[] = "CALLBACK_CODE";
inline constexpr char AutoAnswerBypass[] = "AUTOANSWER_BYPASS";
inline constexpr char Rings[] = "RINGS";
}  // namespace AccessColumn

// The boxes of the access page, as shown.
struct AccessValues {
    QString panelCode;
    QString accessCode;
    QString callBackCode;  // empty: none
    bool answerMachineBypass = false;
    int rings = 0;
};

// The 11-byte image, or none with the message that tells which code is wrong (checked in the
// order panel code, access code, call-back code).
std::optional<QByteArray> EncodeAccessArea(const AccessValues &values, QString *error = nullptr);
// Reply bytes -> DEVICE_CODE, ACCESS_CODE, CALLBACK_CODE, AUTOANSWER_BYPASS, RINGS of the
// Downloading row. Fewer than 11 bytes: false, the row unchanged.
bool DecodeAccessArea(const QByteArray &reply, Row &downloading);
// The values of a Downloading row.
AccessValues AccessValuesOf(const Row &downloading);

// Get and Send of the area through the operation frame. False when nothing was done (another
// operation runs, a code is wrong, the panel did not answer); the user has been told.
bool GetAccessArea(PanelLink &link, Row &downloading);
bool SendAccessArea(PanelLink &link, const AccessValues &values);

struct AreaDescription;
// The area as the registry lists it ("access": table Downloading, secret).
const AreaDescription &AccessArea();

}  // namespace delvo
