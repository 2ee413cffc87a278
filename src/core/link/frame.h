#pragma once
// Panel frame format: binary blocks written as "(" + two upper-case hex digits per byte + ")",
// the last two bytes being the 8-bit sum and the 8-bit exclusive-or of the bytes before them.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace delvo {

// Command bytes that open the request and reply blocks.
namespace Cmd {
constexpr quint8 CodeExchange = 0x50;          // P: access code high, low
constexpr quint8 CodeExchangeCallBack = 0x51;  // Q: access code, call-back bypass code
constexpr quint8 AccessGranted = 0x52;         // R: panel code, firmware date and version, model
constexpr quint8 CallBackFollows = 0x53;       // S: the panel hangs up and calls back
constexpr quint8 WrongAccessCode = 0x54;       // T
constexpr quint8 RepeatLast = 0x55;
constexpr quint8 ReadArea = 0x56;              // V: area number
constexpr quint8 ReadNext = 0x57;              // W
constexpr quint8 WriteArea = 0x58;             // X: area number, first block of data
constexpr quint8 WriteNext = 0x59;             // Y: sequence number, next block of data
constexpr quint8 WriteAck = 0x5A;              // Z
constexpr quint8 EndOfConnection = 0x5F;       // _
constexpr quint8 ReadMemory = 0x66;            // address high, low, count
constexpr quint8 WriteMemory = 0x67;           // address high, low, count, data
}  // namespace Cmd

// The one-byte control frames, as they travel.
inline constexpr char kAckFrame[] = "(5A5A5A)";
inline constexpr char kRepeatFrame[] = "(555555)";
inline constexpr char kNextFrame[] = "(575757)";
inline constexpr char kEndFrame[] = "(5F5F5F)";

// Data bytes in one block of an area transfer.
constexpr int kBlockDataBytes = 70;

// Stores the sum of bytes 0..h-2 at index h-1 and their exclusive-or at index h.
// h is the index of the last element (length - 1); h < 2 leaves the block alone.
void AppendChecksum(QByteArray &block, int h);

// Appends one two-digit upper-case hex entry per byte 0..h to list (no parentheses).
void BytesToHexList(const QByteArray &block, int h, QStringList &list);

// Checks a reply text and, on success, stores every byte of its frame (trailer included) in
// receivedData. A frame that passes the text checks but fails the trailer leaves its bytes there.
bool ParseReplyFrame(const QString &replyText, QByteArray &receivedData);

// Convenience: payload bytes (without trailer) -> complete request list "(" .. ")".
QStringList MakeRequest(const QByteArray &payload);

// Joins a request list into the frame text.
QString RequestText(const QStringList &list);

}  // namespace delvo
