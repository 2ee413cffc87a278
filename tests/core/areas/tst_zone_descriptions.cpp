/*
 * Tests the conversion between text and the panel's display bytes, the Windows code page 1253
 * mapping beneath it, the numbered description presets, and the packing of zone descriptions into
 * a fixed image. The image, as these tests use it, has 16 leading space bytes, then 16 text bytes
 * for each of zones 1 to 16 from offset 16, then one preset byte per zone from offset 272, for 288
 * bytes in all. EncodeZoneDescriptions builds the image from rows. DecodeZoneDescriptions writes
 * descriptions back into existing rows and reports failure on a short image. The memory block
 * table splits that same image into writable chunks.
 */
#include <QTest>

#include "core/programming/panel_text.h"
#include "core/areas/zone_descriptions.h"

using namespace delvo;

namespace {

// Greek capitals as the display's table lists them, and the eight with special codes.
const QString kCapitals = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
// Their panel bytes run 00 01 03 04 05 06 07 02 in this order, so Ω is 02; Θ and Σ also lack Latin
// look-alikes but use F2 and F6 instead.
const QString kSpecialCapitals = QStringLiteral("ΓΔΛΞΠΦΨΩ");
// Latin letters that look like Greek capitals, and those capitals.
const QString kLatinLookAlikes = QStringLiteral("ABEZHIKMNOPTYX");
// Paired position by position with kLatinLookAlikes, so Greek Ρ pairs with Latin P, and Latin
// letters such as R, D and S have no Greek counterpart.
const QString kGreekLookAlikes = QStringLiteral("ΑΒΕΖΗΙΚΜΝΟΡΤΥΧ");

// Builds one row per zone numbered from 1, each with an empty description and ON_OFF set, as input
// for both encoding and decoding.
Rows ZoneRows(int count = kZoneDescriptionZones)
{
    Rows rows;
    for (int z = 1; z <= count; ++z)
        rows.append(Row{{"ZONE_NUMBER", z}, {"DESCRIPTION", QString()}, {"ON_OFF", true}});
    return rows;
}

// Presets are numbered from 1, so preset p is list entry p - 1.
QString Preset(int p) { return ZoneDescriptionPresets().at(p - 1); }

QByteArray Spaces(int n) { return QByteArray(n, ' '); }

}  // namespace

class TestZoneDescriptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelTextCodes_data();
    void panelTextCodes();
    void codePageRoundTrip();
    void textToPanel_data();
    void textToPanel();
    void panelToText_data();
    void panelToText();
    void presetsAreNumbered();
    void encodeZone_data();
    void encodeZone();
    void decodeZone_data();
    void decodeZone();
    void longTextLeavesNextZone();
    void shortImageIsRefused();
    void memoryBlocksCoverTheImage();
};

// Each capital with its code page byte and its panel byte; code page byte 0xD2 has no row.
void TestZoneDescriptions::panelTextCodes_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("codePageByte");
    QTest::addColumn<int>("panelByte");
    QTest::newRow("0xC1") << QStringLiteral("Α") << 0xC1 << 0x41;
    QTest::newRow("0xC2") << QStringLiteral("Β") << 0xC2 << 0x42;
    QTest::newRow("0xC3") << QStringLiteral("Γ") << 0xC3 << 0x00;
    QTest::newRow("0xC4") << QStringLiteral("Δ") << 0xC4 << 0x01;
    QTest::newRow("0xC5") << QStringLiteral("Ε") << 0xC5 << 0x45;
    QTest::newRow("0xC6") << QStringLiteral("Ζ") << 0xC6 << 0x5A;
    QTest::newRow("0xC7") << QStringLiteral("Η") << 0xC7 << 0x48;
    QTest::newRow("0xC8") << QStringLiteral("Θ") << 0xC8 << 0xF2;
    QTest::newRow("0xC9") << QStringLiteral("Ι") << 0xC9 << 0x49;
    QTest::newRow("0xCA") << QStringLiteral("Κ") << 0xCA << 0x4B;
    QTest::newRow("0xCB") << QStringLiteral("Λ") << 0xCB << 0x03;
    QTest::newRow("0xCC") << QStringLiteral("Μ") << 0xCC << 0x4D;
    QTest::newRow("0xCD") << QStringLiteral("Ν") << 0xCD << 0x4E;
    QTest::newRow("0xCE") << QStringLiteral("Ξ") << 0xCE << 0x04;
    QTest::newRow("0xCF") << QStringLiteral("Ο") << 0xCF << 0x4F;
    QTest::newRow("0xD0") << QStringLiteral("Π") << 0xD0 << 0x05;
    QTest::newRow("0xD1") << QStringLiteral("Ρ") << 0xD1 << 0x50;
    QTest::newRow("0xD3") << QStringLiteral("Σ") << 0xD3 << 0xF6;
    QTest::newRow("0xD4") << QStringLiteral("Τ") << 0xD4 << 0x54;
    QTest::newRow("0xD5") << QStringLiteral("Υ") << 0xD5 << 0x59;
    QTest::newRow("0xD6") << QStringLiteral("Φ") << 0xD6 << 0x06;
    QTest::newRow("0xD7") << QStringLiteral("Χ") << 0xD7 << 0x58;
    QTest::newRow("0xD8") << QStringLiteral("Ψ") << 0xD8 << 0x07;
    QTest::newRow("0xD9") << QStringLiteral("Ω") << 0xD9 << 0x02;
}

void TestZoneDescriptions::panelTextCodes()
{
    QFETCH(QString, letter);
    QFETCH(int, codePageByte);
    QFETCH(int, panelByte);
    // Checks both directions of the single-character code page mapping.
    QCOMPARE(CharToCodePage1253(letter.at(0)), quint8(codePageByte));
    QCOMPARE(CodePage1253ToChar(quint8(codePageByte)), letter.at(0));
    const QByteArray panel(1, char(panelByte));
    // A capital gives the same panel byte in both modes, and Description mode upper-cases a small
    // letter before mapping it.
    QCOMPARE(TextToPanel(letter, PanelTextMode::Message), panel);
    QCOMPARE(TextToPanel(letter, PanelTextMode::Description), panel);
    QCOMPARE(TextToPanel(letter.toLower(), PanelTextMode::Description), panel);
    // Message mode keeps a small Greek letter as its own code page byte, which sits 0x20 above its
    // capital: for Α, 0xC1 becomes 0xE1.
    QCOMPARE(TextToPanel(letter.toLower(), PanelTextMode::Message), QByteArray(1, char(codePageByte + 0x20)));
    QCOMPARE(PanelToText(panel), letter);
}

// Every byte value decodes to a distinct character and encodes back to itself, so the conversion
// loses nothing on any byte string.
void TestZoneDescriptions::codePageRoundTrip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = FromCodePage1253(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToCodePage1253(text), all);
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);  // no two bytes share a character
    // Spot checks of bytes in the upper half of the code page.
    QCOMPARE(FromCodePage1253(QByteArray("\x80\xA2\xB4\xFE", 4)), QString::fromUtf8("\u20AC\u0386\u0384\u03CE"));
}

// Description mode upper-cases Latin and Greek letters, while Message mode keeps small letters as
// code page bytes; the special capitals get codes 00 to 07 in either mode.
void TestZoneDescriptions::textToPanel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("description");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("special capitals") << kSpecialCapitals << true << QByteArray::fromHex("0001030405060702");
    QTest::newRow("special capitals message") << kSpecialCapitals << false << QByteArray::fromHex("0001030405060702");
    QTest::newRow("small special letters") << kSpecialCapitals.toLower() << true << QByteArray::fromHex("0001030405060702");
    QTest::newRow("small letters in a message") << kSpecialCapitals.toLower() << false << QByteArray::fromHex("E3E4EBEEF0F6F8F9");
    QTest::newRow("latin upper-cased") << "Door 2a-z" << true << QByteArray("DOOR 2A-Z");
    QTest::newRow("latin kept in a message") << "Door 2a-z" << false << QByteArray("Door 2a-z");
    // Final sigma is not folded to Σ and keeps its code page byte F2; accented letters likewise
    // keep their own code page bytes.
    QTest::newRow("final sigma is its own byte") << QString(QChar(0x03C2)) << true << QByteArray::fromHex("F2");
    QTest::newRow("accented capital") << QString(QChar(0x0386)) << true << QByteArray::fromHex("A2");
    QTest::newRow("accented small") << QString(QChar(0x03AC)) << true << QByteArray::fromHex("DC");
    // A character outside the code page becomes '?' (0x3F).
    QTest::newRow("euro and unmappable") << QString::fromUtf8("\u20AC\u4E2D") << true << QByteArray::fromHex("803F");
    QTest::newRow("empty") << "" << true << QByteArray();
}

void TestZoneDescriptions::textToPanel()
{
    QFETCH(QString, text);
    QFETCH(bool, description);
    QFETCH(QByteArray, bytes);
    // Compared as spaced hex so a failure shows which byte differs.
    QCOMPARE(TextToPanel(text, description ? PanelTextMode::Description : PanelTextMode::Message).toHex(' '),
             bytes.toHex(' '));
}

// PanelToText reverses the mapping: special codes and F2/F6 give the capitals back, Latin
// look-alikes come back as Greek, and other bytes decode through the code page.
void TestZoneDescriptions::panelToText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("special codes") << QByteArray::fromHex("0001030405060702") << kSpecialCapitals;
    // Positions 7 and 17 of kCapitals are Θ and Σ, matching panel bytes F2 and F6.
    QTest::newRow("theta sigma") << QByteArray::fromHex("F2F6") << kCapitals.mid(7, 1) + kCapitals.mid(17, 1);
    QTest::newRow("look-alikes") << kLatinLookAlikes.toLatin1() << kGreekLookAlikes;
    QTest::newRow("other latin stays") << QByteArray("RDS 12") << "RDS 12";
    // E1 and C3 are not panel codes, so they decode as plain code page characters, a small letter
    // and a capital.
    QTest::newRow("code page bytes") << QByteArray::fromHex("E1C3") << QString(QChar(0x03B1)) + QChar(0x0393);
    // Only 00 to 07 are special codes, so byte 08 comes back as the control character itself.
    QTest::newRow("control byte") << QByteArray::fromHex("08") << QString(QChar(8));
}

void TestZoneDescriptions::panelToText()
{
    QFETCH(QByteArray, bytes);
    QTEST(PanelToText(bytes), "text");
}

// Every preset begins with its own number, a period and a space, e.g. "29. ".
void TestZoneDescriptions::presetsAreNumbered()
{
    QCOMPARE(ZoneDescriptionPresets().size(), kZoneDescriptionPresetCount);
    for (int p = 1; p <= kZoneDescriptionPresetCount; ++p)
        QVERIFY(Preset(p).startsWith(QString::number(p) + QStringLiteral(". ")));
    QCOMPARE(Preset(29), QStringLiteral("29. W.C."));
}

// Columns: the description put on zone 5, the 16 text bytes expected in its slot, and the expected
// preset byte.
void TestZoneDescriptions::encodeZone_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("preset");
    QTest::newRow("preset 29") << Preset(29) << Spaces(16) << 29;
    QTest::newRow("preset 1") << Preset(1) << Spaces(16) << 1;
    QTest::newRow("preset 41") << Preset(41) << Spaces(16) << 41;
    // Only an exact preset match sets the preset byte; the trailing space makes this free text,
    // upper-cased and padded with spaces to 16 bytes.
    QTest::newRow("preset with extra space is free text") << Preset(29) + u' ' << QByteArray("29. W.C.        ") << 0;
    QTest::newRow("empty") << "" << Spaces(16) << 0;
    QTest::newRow("special capitals") << kSpecialCapitals << QByteArray::fromHex("0001030405060702") + Spaces(8) << 0;
    // Text is cut to 16 bytes, so "garage door left side" keeps only "GARAGE DOOR LEFT".
    QTest::newRow("longer than 16") << "garage door left side" << QByteArray("GARAGE DOOR LEFT") << 0;
}

void TestZoneDescriptions::encodeZone()
{
    QFETCH(QString, description);
    QFETCH(QByteArray, text);
    QFETCH(int, preset);
    Rows rows = ZoneRows();
    // Row index 4 is zone 5, so its text sits at 16 + 16*4 = 80 and its preset byte at 272 + 4 =
    // 276.
    rows[4]["DESCRIPTION"] = description;
    const QByteArray image = EncodeZoneDescriptions(rows);
    QCOMPARE(image.size(), kZoneDescriptionsImageSize);
    // The 16 bytes before zone 1 stay spaces.
    QCOMPARE(image.left(16), Spaces(16));
    QCOMPARE(image.mid(16 + 16 * 4, 16).toHex(' '), text.toHex(' '));
    QCOMPARE(int(quint8(image[272 + 4])), preset);
    // every other zone blank
    QCOMPARE(image.mid(16, 64), Spaces(64));
    QCOMPARE(image.mid(16 + 16 * 5, 16 * 11), Spaces(16 * 11));
    // Zones whose description matches no preset get preset byte 0.
    QCOMPARE(image.mid(272, 4), QByteArray(4, 0));
    QCOMPARE(image.mid(277), QByteArray(11, 0));
}

// Columns: the 16 text bytes and the preset byte stored for zone 10, and the description the
// decoder should leave in that row.
void TestZoneDescriptions::decodeZone_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("description");
    QTest::newRow("preset 29") << Spaces(16) << 29 << Preset(29);
    // A valid preset byte overrides whatever text bytes the zone holds.
    QTest::newRow("preset wins over text") << QByteArray("ROOM            ") << 3 << Preset(3);
    // Panel bytes 03 and 05 decode to Λ and Π; all 16 bytes are decoded, so the trailing spaces
    // stay.
    QTest::newRow("short text padded") << QByteArray("12 \x03\x05") + Spaces(11) << 0
                                       << "12 " + kSpecialCapitals.mid(2, 1) + kSpecialCapitals.mid(4, 1) + QString(11, u' ');
    QTest::newRow("look-alikes become Greek") << QByteArray("RADAR") + Spaces(11) << 0
                                              << "R" + kGreekLookAlikes.left(1) + "D" + kGreekLookAlikes.left(1) + "R" + QString(11, u' ');
    QTest::newRow("blank text") << Spaces(16) << 0 << QString(16, u' ');
    // Preset bytes 42 and 255 are not taken as presets: the row keeps its stored description and
    // the text bytes are ignored.
    QTest::newRow("preset 42 keeps") << Spaces(16) << 42 << "STORED";
    QTest::newRow("preset 255 keeps") << QByteArray(16, 'X') << 255 << "STORED";
}

void TestZoneDescriptions::decodeZone()
{
    QFETCH(QByteArray, text);
    QFETCH(int, preset);
    // Starts from an all-space image with the preset area zeroed, then writes only zone 10's text
    // at 16 + 16*9 = 160 and its preset byte at 281.
    QByteArray image = Spaces(kZoneDescriptionsImageSize);
    image.replace(272, 16, QByteArray(16, 0));
    image.replace(16 + 16 * 9, 16, text);
    image[272 + 9] = char(preset);
    Rows rows = ZoneRows();
    // The rows carry earlier descriptions so the test can see which ones the decoder overwrites.
    rows[9]["DESCRIPTION"] = QStringLiteral("STORED");
    rows[10]["DESCRIPTION"] = QStringLiteral("NEXT");
    QVERIFY(DecodeZoneDescriptions(image, rows));
    QTEST(rows[9].value("DESCRIPTION").toString(), "description");
    // Zone 11 holds blank text and preset 0 in the image, so its old description is replaced by 16
    // spaces.
    QCOMPARE(rows[10].value("DESCRIPTION").toString(), QString(16, u' '));
    // Decoding changes only descriptions; zone numbers stay as they were.
    QCOMPARE(rows[9].value("ZONE_NUMBER").toInt(), 10);
}

// Over-long text is cut within its own slot and does not spill into the next zone's 16 bytes;
// decoding returns exactly 16 characters per zone.
void TestZoneDescriptions::longTextLeavesNextZone()
{
    Rows rows = ZoneRows();
    rows[0]["DESCRIPTION"] = QString(40, u'Q');
    rows[1]["DESCRIPTION"] = kSpecialCapitals;
    const QByteArray image = EncodeZoneDescriptions(rows);
    QCOMPARE(image.mid(16, 16), QByteArray(16, 'Q'));
    QCOMPARE(image.mid(32, 8), QByteArray::fromHex("0001030405060702"));
    Rows decoded = ZoneRows();
    QVERIFY(DecodeZoneDescriptions(image, decoded));
    QCOMPARE(decoded[0].value("DESCRIPTION").toString(), QString(16, u'Q'));
    QCOMPARE(decoded[1].value("DESCRIPTION").toString(), kSpecialCapitals + QString(8, u' '));
    // Fewer rows than zones: the missing zones are sent blank and nothing else is touched.
    const QByteArray few = EncodeZoneDescriptions(rows.mid(0, 1));
    // Offset 32 follows the leading bytes and zone 1; the rest is 15 blank zones (240 bytes) and
    // 16 zero preset bytes.
    QCOMPARE(few.mid(32), Spaces(240) + QByteArray(16, 0));
}

// An image one byte short makes DecodeZoneDescriptions return false and leaves every row
// unchanged.
void TestZoneDescriptions::shortImageIsRefused()
{
    Rows rows = ZoneRows();
    const Rows before = rows;
    QVERIFY(!DecodeZoneDescriptions(Spaces(kZoneDescriptionsImageSize - 1), rows));
    QCOMPARE(rows, before);
}

// The blocks must tile the image: each starts where the previous one ended, has address 0x0920
// plus its offset and holds at most 64 bytes, and their counts add up to the image size.
void TestZoneDescriptions::memoryBlocksCoverTheImage()
{
    int next = 0;
    for (const ZoneDescriptionMemoryBlock &block : kZoneDescriptionMemoryBlocks) {
        QCOMPARE(block.offset, next);
        QCOMPARE(int(block.address), 0x0920 + block.offset);
        QVERIFY(block.count <= 64);
        next += block.count;
    }
    QCOMPARE(next, kZoneDescriptionsImageSize);
}

QTEST_GUILESS_MAIN(TestZoneDescriptions)
#include "tst_zone_descriptions.moc"
