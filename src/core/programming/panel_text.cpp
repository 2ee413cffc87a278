/*
 * Converts between Unicode text and single bytes. Code page 1253 uses kUpperHalf for bytes 0x80 to
 * 0xFF and passes lower bytes through unchanged. Panel bytes add one step through the
 * PanelTextCodes rows. TextToPanel encodes each character to its code page byte and swaps in a
 * row's panel byte when one matches. PanelToText finds a row by panel byte and decodes that row's
 * code page byte, or else decodes the byte itself.
 */
#include "core/programming/panel_text.h"

namespace delvo {

namespace {

// Upper half of code page 1253 (bytes 0x80 to 0xFF); the lower half is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf{
    /* 80 */ 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    /* 88 */ 0x0088, 0x2030, 0x008A, 0x2039, 0x008C, 0x008D, 0x008E, 0x008F,
    /* 90 */ 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    /* 98 */ 0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x009D, 0x009E, 0x009F,
    /* A0 */ 0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    /* A8 */ 0x00A8, 0x00A9, 0xF8F9, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,
    /* B0 */ 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7,
    /* B8 */ 0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F,
    /* C0 */ 0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397,
    /* C8 */ 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F,
    /* D0 */ 0x03A0, 0x03A1, 0xF8FA, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7,
    /* D8 */ 0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
    /* E0 */ 0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7,
    /* E8 */ 0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF,
    /* F0 */ 0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7,
    /* F8 */ 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0xF8FB,
};

// Sent for a character found neither below 0x80 nor in the table.
constexpr quint8 kUnmappable = '?';

// The row whose field equals value, or nullptr.
const PanelTextCode *FindRow(quint8 PanelTextCode::*field, int value)
{
    // Linear scan, first match wins; the member pointer lets one scan search either column.
    for (const PanelTextCode &row : PanelTextCodes)
        if (row.*field == value)
            return &row;
    return nullptr;
}

// One byte per character, and one character per byte.
template <typename CharToByte>
QByteArray MapChars(const QString &text, CharToByte toByte)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Iteration is by UTF-16 unit, so a character outside the Basic Multilingual Plane yields two
    // bytes, each encoded on its own.
    for (const QChar ch : text)
        bytes.append(char(toByte(ch)));
    return bytes;
}

template <typename ByteToChar>
QString MapBytes(const QByteArray &bytes, ByteToChar toChar)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(toChar(quint8(byte)));
    return text;
}

constexpr quint8 kFirstSmallLetter = 0xE1;  // α
constexpr quint8 kLastSmallLetter = 0xF9;   // ω
constexpr quint8 kSmallLetterOffset = 0x20;

}  // namespace

QChar CodePage1253ToChar(quint8 byte)
{
    // A byte of 0x80 or above indexes the table at byte - 0x80, so 0xC1 reads kUpperHalf[0x41].
    return byte < 0x80 ? QChar(char16_t(byte)) : QChar(kUpperHalf[byte - 0x80]);
}

quint8 CharToCodePage1253(QChar ch)
{
    const char16_t unicode = ch.unicode();
    if (unicode < 0x80)
        return quint8(unicode);
    // The byte is 0x80 plus the index of the first matching entry.
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == unicode)
            return quint8(0x80 + i);
    return kUnmappable;
}

QByteArray ToCodePage1253(const QString &text) { return MapChars(text, CharToCodePage1253); }

QString FromCodePage1253(const QByteArray &bytes) { return MapBytes(bytes, CodePage1253ToChar); }

QByteArray TextToPanel(const QString &text, PanelTextMode mode)
{
    const bool description = mode == PanelTextMode::Description;
    return MapChars(text, [description](QChar ch) {
        // Only ASCII a to z is upper-cased here; Greek small letters reach their capitals below
        // through the row offset.
        if (description && ch >= u'a' && ch <= u'z')
            ch = QChar(char16_t(ch.unicode() - u'a' + u'A'));
        const quint8 codePageByte = CharToCodePage1253(ch);
        const PanelTextCode *row = FindRow(&PanelTextCode::codePageByte, codePageByte);
        // The word-final ς (0xF2) has no capital row: 0xF2 - 0x20 is unassigned, so it stays itself.
        if (!row && description && codePageByte >= kFirstSmallLetter && codePageByte <= kLastSmallLetter)
            row = FindRow(&PanelTextCode::codePageByte, codePageByte - kSmallLetterOffset);
        // In description mode 0xE1 has no row of its own, so the row of 0xE1 - 0x20 = 0xC1
        // supplies the panel byte; a byte with no row, such as 'B' (0x42), is sent unchanged.
        return row ? row->panelByte : codePageByte;
    });
}

QString PanelToText(const QByteArray &bytes)
{
    return MapBytes(bytes, [](quint8 byte) {
        const PanelTextCode *row = FindRow(&PanelTextCode::panelByte, byte);
        return CodePage1253ToChar(row ? row->codePageByte : byte);
    });
}

}  // namespace delvo
