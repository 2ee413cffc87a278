#pragma once
// Packings shared by the area conversions, so that each Encode…/Decode… reads like its byte table:
// bit fields, list positions, row values, digit nibbles, hexadecimal-digit codes, big-endian
// numbers, text slots and times of day.
//
// Every reader here is bounded: it never looks past the bytes it is given.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include "core/base/rows.h"

namespace delvo {

// ---- Bit fields ------------------------------------------------------------------------------

// The width-bit field of byte that starts at bit shift (shift 0 = least significant bit).
constexpr int BitField(quint8 byte, int shift, int width)
{
    return (byte >> shift) & ((1 << width) - 1);
}

// value placed in a width-bit field at bit shift; bits of value beyond the field are dropped.
constexpr quint8 PutBitField(int value, int shift, int width)
{
    return quint8((value & ((1 << width) - 1)) << shift);
}

constexpr bool BitSet(quint8 byte, int bit) { return (byte >> bit) & 1; }

// 1 << bit when on, else 0.
constexpr quint8 BitIf(bool on, int bit) { return on ? quint8(1u << bit) : quint8(0); }

// ---- List texts ------------------------------------------------------------------------------
// A choice is stored as its display text; the panel gets the text's position in its list.

// Position of text in texts (exact comparison), or -1 when it is none of them.
int ListPosition(const QStringList &texts, const QVariant &text);

// The position to send: ListPosition, or noMatch when the text is none of the list's.
int ListValue(const QStringList &texts, const QVariant &text, int noMatch = 0);

// Text at position, or an empty text when the position has no entry.
QString ListText(const QStringList &texts, int position);

// Sets column to the text at position; a position with no entry leaves the stored text.
void SetListTextOrKeep(Row &row, const QString &column, const QStringList &texts, int position);

// Texts whose list value is the number in front of them ("1. …"): position p of the list holds
// value p + 1. These give the value (1-based), 0 for no match / empty text for no entry.
int NumberedListValue(const QStringList &texts, const QVariant &text);
QString NumberedListText(const QStringList &texts, int value);

// ---- Row values ------------------------------------------------------------------------------

bool RowFlag(const Row &row, const QString &column);
int RowInt(const Row &row, const QString &column);
QString RowText(const Row &row, const QString &column);
// An integer column as one panel byte, held to 0..255 (a value outside cannot travel).
quint8 RowByte(const Row &row, const QString &column);

// ---- Images ----------------------------------------------------------------------------------

// Byte at offset as unsigned; callers check the image size first.
inline quint8 ByteAt(const QByteArray &image, int offset) { return quint8(image.at(offset)); }

// True when a reply holds at least size bytes (a shorter one is treated as a failed transfer).
inline bool HasImage(const QByteArray &reply, int size) { return reply.size() >= size; }

// ---- Digit nibbles ---------------------------------------------------------------------------
// Nibble 2j is the high half of byte j, nibble 2j+1 its low half.

// byteCount bytes from nibbles; positions beyond the list take fill; extra nibbles are dropped.
QByteArray PackNibbles(const QList<quint8> &nibbles, int byteCount, quint8 fill = 0x0F);

// All nibbles of bytes in order (two per byte, high half first).
QList<quint8> UnpackNibbles(const QByteArray &bytes);

// Decimal digits as nibble values; nullopt when text holds anything but 0 to 9.
std::optional<QList<quint8>> DecimalDigitNibbles(const QString &text);

// Every nibble other than skip appended as its decimal number ("0" … "14").
QString NibbleNumbersText(const QByteArray &bytes, quint8 skip = 0x0F);

// ---- Hexadecimal-digit codes -----------------------------------------------------------------
// A code such as "1234" or "1A2F" is read as a hexadecimal number, so each digit becomes one
// nibble: "1234" -> 12 34.

// text read as a hexadecimal number in byteCount big-endian bytes; nullopt when text is empty,
// holds a non-hexadecimal character or does not fit in byteCount bytes.
std::optional<QByteArray> HexCodeBytes(const QString &text, int byteCount);

// Each byte as two upper-case hexadecimal digits ("1A2F" from 1A 2F).
QString HexDigitsText(const QByteArray &bytes);

// Value 0..15 of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(QChar c);

// ---- Big-endian numbers ----------------------------------------------------------------------

// value in size bytes at offset, most significant byte first (image must be large enough).
void PutBigEndian(QByteArray &image, int offset, quint32 value, int size);
quint32 BigEndianAt(const QByteArray &image, int offset, int size);

// ---- Text slots ------------------------------------------------------------------------------

// Fills size bytes at offset with fill, then writes content from the slot's start; content
// longer than the slot is cut, so the next slot is never touched.
void PutTextSlot(QByteArray &image, int offset, int size, const QByteArray &content, char fill = ' ');

// The printable characters (32 to 126) from the slot's start up to the first other byte or the
// slot's end.
QString PrintableSlotText(const QByteArray &image, int offset, int size);

// ---- Times of day ----------------------------------------------------------------------------
// Stored as text: written "HH:mm:ss" (the long time form); read from "H:mm" or "H:mm:ss".

std::optional<QTime> ParseTimeOfDay(const QString &text);
// Text for hour and minute (seconds 0); empty text when hour > 23 or minute > 59.
QString TimeOfDayText(int hour, int minute);

// Two bytes hour, minute of a time text; nullopt when the text is not a time of day.
std::optional<QByteArray> TimePairBytes(const QString &text);

// The two bytes that mark an unused time.
inline QByteArray TimeOffPair() { return QByteArray(2, char(0xFF)); }

}  // namespace delvo
