// The simulated panel serves the outputs, phones, encoder and zone-description areas and memory
// ranges: images made by the conversions go in the way a Send writes them (area blocks of 70 bytes,
// memory pieces) and come back the way a Get reads them, and decode to the same rows.

#include <QTest>

#include "core/link/frame.h"
#include "panelsim/sim_areas.h"
#include "panelsim/sim_panel.h"
#include "core/areas/encoder.h"
#include "core/areas/pgm.h"
#include "core/areas/phones.h"
#include "core/areas/zone_descriptions.h"

using namespace delvo;
using namespace delvo::sim;

namespace {

// The whole reply payload of an accepted write is this one byte, and every write helper compares
// the reply with it exactly.
const QByteArray kAck(1, char(Cmd::WriteAck));

// The program's side of the line, in process: one request, its reply's payload.
class Line {
public:
    // Every piece of text the panel emits is appended to m_in; ask() clears it first, so only the
    // output of the current request is parsed.
    Line() { QObject::connect(&panel, &SimPanel::output, [this](const QByteArray &text) { m_in += text; }); }

    QByteArray ask(const QByteArray &payload)
    {
        m_in.clear();
        // The reply is parsed straight after receive() returns, so only output emitted during
        // receive() reaches m_in; an unparsable reply gives an empty payload, which never equals
        // kAck.
        panel.receive(RequestText(MakeRequest(payload)).toLatin1());
        QByteArray reply;
        if (!ParseReplyFrame(QString::fromLatin1(m_in), reply))
            return {};
        return reply.left(reply.size() - 2);  // without sum and exclusive-or
    }

    // Area write as a Send does it: 0x58 with offsets 0..69, then 0x59 k with offsets 70k on.
    bool writeArea(quint8 area, const QByteArray &image)
    {
        // One request per 70-byte slice; for 117 bytes, k = 0 (0 < 117) and k = 1 (70 < 117) run
        // and k = 2 (140) stops, giving bytes 0..69 and 70..116.
        for (int k = 0; k * kBlockDataBytes < image.size(); ++k) {
            QByteArray payload;
            // The first block carries the area byte after the command, and later blocks carry
            // their index k in that place.
            payload.append(char(k == 0 ? Cmd::WriteArea : Cmd::WriteNext)).append(char(k == 0 ? area : k));
            // A block that is not acknowledged stops the write at once, so no later block is sent.
            if (ask(payload + image.mid(k * kBlockDataBytes, kBlockDataBytes)) != kAck)
                return false;
        }
        return true;
    }

    // Area read as a Get does it: 0x56 then 0x57, using the first bytes of each reply.
    QByteArray readArea(quint8 area, int size)
    {
        QByteArray image;
        // Runs until enough bytes are collected; an empty reply aborts with an empty image, which
        // can never equal a real one.
        for (int k = 0; image.size() < size; ++k) {
            const QByteArray reply = ask(k == 0 ? QByteArray().append(char(Cmd::ReadArea)).append(char(area))
                                                : QByteArray(1, char(Cmd::ReadNext)));
            if (reply.isEmpty())
                return {};
            // At most 70 bytes are taken from each reply, and the last reply is cut to what
            // remains: for 117 bytes, 70 and then min(70, 47) = 47.
            image += reply.left(std::min<int>(kBlockDataBytes, size - int(image.size())));
        }
        return image;
    }

    bool writeMemory(quint16 address, const QByteArray &bytes)
    {
        return ask(MemoryHeader(Cmd::WriteMemory, address, int(bytes.size())) + bytes) == kAck;
    }

    QByteArray readMemory(quint16 address, int count) { return ask(MemoryHeader(Cmd::ReadMemory, address, count)); }

    SimPanel panel;

private:
    static QByteArray MemoryHeader(quint8 command, quint16 address, int count)
    {
        // The address goes high byte first, and the count fills a single byte.
        return QByteArray().append(char(command)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(count));
    }

    QByteArray m_in;
};

// A recognisable image: byte i is (i * 7 + seed) mod 256.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, 0);
    // Tests pass the area byte as the seed, so each area gets a different image.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

}  // namespace

class TestSimOutputsToDescriptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void areaSizes_data();
    void areaSizes();
    void areaImagesRoundTrip_data();
    void areaImagesRoundTrip();
    void outputsInAreaAndMemory();
    void encoderTestCodesInMemory();
    void expansionDescriptionsInMemory();
};

void TestSimOutputsToDescriptions::areaSizes_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("size");
    QTest::newRow("outputs") << int(kPgmArea) << kPgmAreaBytes;
    QTest::newRow("phones") << int(kPhonesArea) << kPhonesImageSize;
    QTest::newRow("encoder") << int(kEncoderArea) << kEncoderImageSize;
    QTest::newRow("zone descriptions") << int(kZoneDescriptionsArea) << kZoneDescriptionsImageSize;
}

void TestSimOutputsToDescriptions::areaSizes()
{
    QFETCH(int, area);
    // Checks that the panel's table of areas uses the same sizes as the conversions; a missing
    // area fails at QVERIFY.
    const SimArea *row = FindSimArea(quint8(area));
    QVERIFY(row);
    QTEST(row->size, "size");
}

void TestSimOutputsToDescriptions::areaImagesRoundTrip_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blocks");
    QTest::newRow("phones: 70 + 47") << int(kPhonesArea) << kPhonesImageSize << 2;
    QTest::newRow("encoder: 70 + 40") << int(kEncoderArea) << kEncoderImageSize << 2;
    QTest::newRow("descriptions: 4 x 70 + 8") << int(kZoneDescriptionsArea) << kZoneDescriptionsImageSize << 5;
}

void TestSimOutputsToDescriptions::areaImagesRoundTrip()
{
    QFETCH(int, area);
    QFETCH(int, size);
    QFETCH(int, blocks);
    Line line;
    // The image is written through the line and then checked twice: directly in the panel's store,
    // and by reading it back through the line.
    const QByteArray image = Pattern(size, area);
    QVERIFY(line.writeArea(quint8(area), image));
    // One acknowledgement is expected per 70-byte block, for example 2 for 117 bytes and 5 for
    // 288.
    QCOMPARE(line.panel.counters().acks, blocks);
    QCOMPARE(line.panel.area(quint8(area)), image);
    // Counters are cleared so that the reply count covers only the read.
    line.panel.resetCounters();
    QCOMPARE(line.readArea(quint8(area), size), image);
    QCOMPARE(line.panel.counters().replies, blocks);
}

void TestSimOutputsToDescriptions::outputsInAreaAndMemory()
{
    Rows rows;
    // The output number drives the type, output and reason values, so neighbouring outputs differ.
    for (int n = 1; n <= kPgmOutputCount; ++n)
        rows.append(Row{{"NUMBER", n}, {"TYPE", PgmTypeTexts().at(n * 3)}, {"OUTPUT", PgmOutputTexts().at(n % 2)},
                        {"REASON_NUMBER", n % 3}, {"INTERVAL", n}});
    for (Row &row : rows)
        ApplyPgmRules(row, 32);
    const QByteArray image = EncodePgm(rows);

    Line line;
    // The encoded image is split, with its head going to the area and the part from
    // kPgmMemoryOffset going to memory, in the same two requests a Send makes.
    QVERIFY(line.writeArea(kPgmArea, image.left(kPgmAreaBytes)));
    QVERIFY(line.writeMemory(kPgmMemoryAddress, image.mid(kPgmMemoryOffset)));
    // The read covers kPgmAreaReadBytes of the area and then the memory range, and the
    // concatenation must equal the full encoding byte for byte.
    const QByteArray back = line.readArea(kPgmArea, kPgmAreaReadBytes) + line.readMemory(kPgmMemoryAddress, kPgmMemoryBytes);
    // The comparison is made in hex so that a failure shows the differing bytes.
    QCOMPARE(back.toHex(' '), image.toHex(' '));
    QCOMPARE(line.panel.memory(0x0521, 3), image.right(3));  // output 12 ends at 0x0523

    // TYPE is reset so that its expected value can only come from decoding the bytes.
    Rows decoded = rows;
    for (Row &row : decoded)
        row["TYPE"] = PgmTypeTexts().at(0);
    QVERIFY(DecodePgm(back, kPgmOutputCount, decoded));
    QCOMPARE(decoded, rows);
}

void TestSimOutputsToDescriptions::encoderTestCodesInMemory()
{
    Row parameters{{"TEST_CODE_CONTACT_ID_A", 7}, {"TEST_CODE_CONTACT_ID_B", 350}};
    QByteArray codes;
    QVERIFY(EncodeTestCodes(parameters, codes));
    Line line;
    QVERIFY(line.writeMemory(kTestCodesAddress, codes));
    QCOMPARE(line.panel.memory(0x20F0, 6), QByteArray::fromHex("000007030500"));
    Row decoded;
    QVERIFY(DecodeTestCodes(line.readMemory(kTestCodesAddress, kTestCodesImageSize), decoded));
    QCOMPARE(decoded, parameters);
}

void TestSimOutputsToDescriptions::expansionDescriptionsInMemory()
{
    Rows rows;
    // Odd zones take a preset text and even zones a padded "n DR" text, for example "18 DR"
    // followed by 10 spaces to make 16 characters.
    for (int z = 17; z <= 32; ++z)
        rows.append(Row{{"ZONE_NUMBER", z},
                        {"DESCRIPTION", z % 2 ? ZoneDescriptionPresets().at(z) : QStringLiteral("%1 DR").arg(z).leftJustified(16)}});
    const QByteArray image = EncodeZoneDescriptions(rows);
    Line line;
    for (const ZoneDescriptionMemoryBlock &block : kZoneDescriptionMemoryBlocks)
        QVERIFY(line.writeMemory(block.address, image.mid(block.offset, block.count)));
    // The written blocks must together rebuild the whole image as one contiguous range.
    QCOMPARE(line.panel.memory(0x0920, kZoneDescriptionsImageSize), image);
    // Tables 0 and 2 untouched: blank texts (spaces), no presets, as a fresh panel has them.
    QCOMPARE(line.panel.area(kZoneDescriptionsArea), QByteArray(272, ' ') + QByteArray(16, 0));
    QByteArray back;
    // Reading block by block in the same order reassembles the image that the decoder expects.
    for (const ZoneDescriptionMemoryBlock &block : kZoneDescriptionMemoryBlocks)
        back += line.readMemory(block.address, block.count);
    Rows decoded = rows;
    // DESCRIPTION is emptied so that the compare holds only if decoding fills it from memory.
    for (Row &row : decoded)
        row["DESCRIPTION"] = QString();
    QVERIFY(DecodeZoneDescriptions(back, decoded));
    QCOMPARE(decoded, rows);
}

QTEST_GUILESS_MAIN(TestSimOutputsToDescriptions)
#include "tst_sim_outputs_to_descriptions.moc"
