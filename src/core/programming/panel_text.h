#pragma once
// Text as the panel's keypads show it. The program works in Unicode; what travels to and from the
// panel is single bytes of the Windows Greek code page (1253), except that Greek capitals go through
// the display's own character set, PanelTextCodes: some as their Latin look-alikes, eight as special
// codes 0x00 to 0x07, and Θ and Σ as 0xF2 and 0xF6.

#include <QByteArray>
#include <QString>

#include <array>

namespace delvo {

// One Greek capital of the display's character set: its code page 1253 byte and its panel byte.
// The Greek small letter of the same row is the code page byte + 0x20.
struct PanelTextCode {
    quint8 codePageByte;
    quint8 panelByte;
};

// The 24 rows, Α to Ω in alphabet order; no two rows share a panel byte.
inline constexpr std::array<PanelTextCode, 24> PanelTextCodes{{
    {0xC1, 0x41}, {0xC2, 0x42}, {0xC3, 0x00}, {0xC4, 0x01}, {0xC5, 0x45}, {0xC6, 0x5A},
    {0xC7, 0x48}, {0xC8, 0xF2}, {0xC9, 0x49}, {0xCA, 0x4B}, {0xCB, 0x03}, {0xCC, 0x4D},
    {0xCD, 0x4E}, {0xCE, 0x04}, {0xCF, 0x4F}, {0xD0, 0x05}, {0xD1, 0x50}, {0xD3, 0xF6},
    {0xD4, 0x54}, {0xD5, 0x59}, {0xD6, 0x06}, {0xD7, 0x58}, {0xD8, 0x07}, {0xD9, 0x02},
}};

// How TextToPanel treats letters.
enum class PanelTextMode {
    Description,  // zone descriptions: a-z upper-cased, Greek small letters sent as their capitals
    Message,      // the display message: characters taken as they are
};

// Code page 1253. Every byte decodes to one character and encodes back to the same byte (the
// eleven bytes the code page leaves unassigned decode to U+0080..U+009F or, for 0xAA, 0xD2 and 0xFF,
// to U+F8F9..U+F8FB, as Windows does). A character the code page cannot hold encodes as '?'.
QChar CodePage1253ToChar(quint8 byte);
quint8 CharToCodePage1253(QChar ch);
QByteArray ToCodePage1253(const QString &text);
QString FromCodePage1253(const QByteArray &bytes);

// Text -> panel bytes, one byte per character of text.
QByteArray TextToPanel(const QString &text, PanelTextMode mode);

// Panel bytes -> text, one character per byte: a PanelTextCodes panel byte gives its Greek capital
// (so Latin look-alikes such as 'A' come back as 'Α'); any other byte is its code page character.
QString PanelToText(const QByteArray &bytes);

}  // namespace delvo
