// The images of the parameters, times, zones and codes areas travel to the simulated panel and
// back over a real pseudo-terminal, in the blocks and memory ranges the panel uses for them.

#include <QSerialPort>
#include <QTest>

#include "core/link/frame.h"
#include "panelsim/sim_areas.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_panel.h"
#include "core/areas/codes.h"
#include "core/areas/times.h"
#include "core/areas/zones.h"

using namespace delvo;
using namespace delvo::sim;

namespace {

// The whole reply payload of an accepted write. writeArea and writeMemory succeed only on an exact
// match, so an empty reply from a timed-out or unparsable exchange counts as a failure.
const QByteArray kAck(1, char(Cmd::WriteAck));

// Each int is narrowed to one char, so only its low byte travels. For example, address >> 8 for
// 0x0082 gives 0x00 and address & 0xFF gives 0x82.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// A panel on a pseudo-terminal, opened by the test as a serial port.
class PanelLine {
public:
    // The simulator is opened first because the port needs its device path. Every readyRead
    // appends to m_in, which exchange clears before each request. Returns false if either the
    // simulator or the port fails to open.
    bool open()
    {
        QString error;
        if (!m_sim.open(&error)) {
            qWarning() << error;
            return false;
        }
        m_port.setPortName(m_sim.devicePath());
        m_port.setBaudRate(9600);
        QObject::connect(&m_port, &QSerialPort::readyRead, &m_port, [this] { m_in += m_port.readAll(); });
        return m_port.open(QIODevice::ReadWrite);
    }

    // One request and its reply payload (trailer removed); empty when no good frame came back.
    QByteArray exchange(const QByteArray &payload)
    {
        // Clears the buffer so bytes left over from an earlier reply can neither end the wait nor
        // be parsed as this reply.
        m_in.clear();
        m_port.write(RequestText(MakeRequest(payload)).toLatin1());
        // Waits until a closing parenthesis has arrived, using qWaitFor's default timeout. A panel
        // that never answers yields an empty reply.
        if (!QTest::qWaitFor([this] { return m_in.contains(')'); }))
            return {};
        QByteArray reply;
        if (!ParseReplyFrame(QString::fromLatin1(m_in), reply))
            return {};
        return reply.left(reply.size() - 2);
    }

    // An area written as the program does: 0x58 with the first 70 bytes, then 0x59 k with 70k on.
    bool writeArea(quint8 area, const QByteArray &image)
    {
        // Sends ceil(size / kBlockDataBytes) blocks. With 70-byte blocks, a 141-byte image goes as
        // k = 0, 1 and 2, the last block carrying one byte. An empty image sends nothing and
        // returns true.
        for (int k = 0; k * kBlockDataBytes < image.size(); ++k) {
            // The first block names the area; each later block names only its index k.
            const QByteArray payload = k == 0 ? Bytes({Cmd::WriteArea, area}) : Bytes({Cmd::WriteNext, k});
            // Stops at the first block that is not acknowledged, and the blocks already written
            // stay on the panel.
            if (exchange(payload + image.mid(k * kBlockDataBytes, kBlockDataBytes)) != kAck)
                return false;
        }
        return true;
    }

    // 0x56 then 0x57 until size bytes have come.
    QByteArray readArea(quint8 area, int size)
    {
        // The first reply already carries the first block. The loop asks for more until at least
        // size bytes have come, and an empty reply ends it early with a short image. The result is
        // not trimmed to size.
        QByteArray image = exchange(Bytes({Cmd::ReadArea, area}));
        while (image.size() < size) {
            const QByteArray block = exchange(QByteArray(1, char(Cmd::ReadNext)));
            if (block.isEmpty())
                break;
            image += block;
        }
        return image;
    }

    bool writeMemory(quint16 address, const QByteArray &bytes)
    {
        // Header of command, address high byte, address low byte and count. The count is narrowed
        // to one byte like every value passed to Bytes.
        const QByteArray payload = Bytes({Cmd::WriteMemory, address >> 8, address & 0xFF, int(bytes.size())});
        return exchange(payload + bytes) == kAck;
    }

    QByteArray readMemory(quint16 address, int count)
    {
        // The reply payload is returned as the memory contents, with no check of its length
        // against count.
        return exchange(Bytes({Cmd::ReadMemory, address >> 8, address & 0xFF, count}));
    }

    // Reaches the simulated panel's state directly, without the line, so tests can seed it before
    // a transfer and inspect it after.
    SimPanel &panel() { return m_sim.panel; }

private:
    // Owns the pseudo-terminal and the simulated panel behind it.
    PtyPanel m_sim;
    QSerialPort m_port;
    // Everything received since the last exchange began.
    QByteArray m_in;
};

// Rows for all kCodeCount codes, varied so that a misplaced field shows after a round trip. Every
// fifth code (i = 4, 9, ...) is empty, and the others are 1000 + 37i, so i = 3 gives 1111.
// Partition membership and control alternate with i.
Rows SampleCodes()
{
    Rows codes;
    for (int i = 0; i < kCodeCount; ++i) {
        // Code 0 gets level 0, and the others cycle through levels 1 to 6: i = 1 gives 2, i = 5
        // gives 6, i = 6 gives 1.
        const int level = i == 0 ? 0 : 1 + i % 6;
        Row code{{"CODE", i % 5 == 4 ? QString() : QString::number(1000 + 37 * i)},
                 {"CODE_LEVEL", CodeLevelTexts().at(level)},
                 {"BELONG_PART", 1 + i % 2},
                 {"CONTROL_PART1", i % 2 == 0},
                 {"CONTROL_PART2", i % 2 == 1}};
        // The rights are taken from the level's table, so the row holds what a decode of that
        // level gives back.
        SetCodeRights(code, CodeLevels().at(level).decodedRights);
        codes.append(code);
    }
    return codes;
}

// One table's zones, shifted by k so that each table's image differs. Odd zones get a two-digit
// code, for example i = 13 gives 13 % 10 + 1 = 4, written "04". Even zones get none.
Rows SampleZones(int k)
{
    Rows zones;
    for (int i = 0; i < kZonesPerTable; ++i) {
        zones.append(Row{{"TYPE", ZoneTypeTexts().at((i + k) % 9)}, {"ON_OFF", i % 2 == 0}, {"FOLLOWING", i % 3 == k},
                         {"BELL", true}, {"DELAY", i + 10 * k}, {"TERMINATION", TerminationTexts().at(i < 8 ? i % 4 : 1)},
                         {"DIALLER", DiallerTexts().at(i % 4)}, {"PART1", true}, {"PART2", i % 2 == 1},
                         {"GROUP_BYPASS", i == k}, {"AFFECT_ARMING", i % 3 != 0}, {"RESTORE", RestoreTexts().at(i % 3)},
                         {"CODE", i % 2 ? QStringLiteral("%1").arg(i % 10 + 1, 2, 10, QChar(u'0')) : QString()}});
    }
    return zones;
}

}  // namespace

class TestFirstAreasOnPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void codesInSevenBlocks();
    void timesInOneBlock();
    void zoneTables_data();
    void zoneTables();
    void factoryRestore();

private:
    // Created in init and deleted in cleanup, so each test function gets its own pseudo-terminal
    // and a panel in its starting state.
    PanelLine *m_line = nullptr;
};

void TestFirstAreasOnPanel::init()
{
    m_line = new PanelLine;
    QVERIFY(m_line->open());
}

void TestFirstAreasOnPanel::cleanup()
{
    delete m_line;
    m_line = nullptr;
}

// Request counts are cumulative. The write takes 7 blocks, and the read adds one 0x56 and six
// 0x57, bringing the total to 14.
void TestFirstAreasOnPanel::codesInSevenBlocks()
{
    const Rows codes = SampleCodes();
    // An encode failure gives an empty image. writeArea then sends nothing, and the request count
    // of 7 fails.
    const QByteArray image = EncodeCodesArea(codes, "2580", "", "1470").value_or(QByteArray());
    QVERIFY(m_line->writeArea(kCodesArea, image));
    QCOMPARE(m_line->panel().area(kCodesArea), image);
    QCOMPARE(m_line->panel().counters().requests, 7);

    const QByteArray read = m_line->readArea(kCodesArea, kCodesImageSize);
    QCOMPARE(read, image);
    QCOMPARE(m_line->panel().counters().requests, 14);
    // The rows are sized to kCodeCount before decoding.
    Rows back(kCodeCount);
    Row technician;
    QVERIFY(DecodeCodesArea(read, back, technician));
    QCOMPARE(back, codes);
    QCOMPARE(technician.value("TECHNICIAN_CODE").toString(), QStringLiteral("2580"));
    QCOMPARE(technician.value("DEFAULT_CODE").toString(), QStringLiteral("1470"));
}

// Part 2 is given fields that part 1 lacks, so the decoded rows also show that no field crosses
// from one part to the other.
void TestFirstAreasOnPanel::timesInOneBlock()
{
    const Row part1{{"EXIT_INTERVAL", 30}, {"AUTO_ARM_ENABLE", true}, {"AUTO_ARM_TIME", "21:00:00"},
                    {"AUTO_DISARM_DAYS", 0x1F}, {"GENERAL_ALARM_DURATION", 5}};
    const Row part2{{"EXIT_INTERVAL", 255}, {"AUTO_DISARM_ENABLE", true}, {"AUTO_DISARM_TIME", "07:30:00"}};
    const QByteArray image = EncodeTimes(part1, part2).value_or(QByteArray());
    QVERIFY(m_line->writeArea(kTimesArea, image));
    const QByteArray read = m_line->readArea(kTimesArea, kTimesImageSize);
    QCOMPARE(read, image);
    Row back1;
    Row back2;
    QVERIFY(DecodeTimes(read, back1, back2));
    QCOMPARE(back2.value("AUTO_DISARM_TIME").toString(), QStringLiteral("07:30:00"));
    // Only part 2 enabled auto disarm, so part 1 must decode with the flag off.
    QCOMPARE(back1.value("AUTO_DISARM_ENABLE").toBool(), false);
}

// Tables 0 and 2 use areas 0x03 and 0x0A; table 1 the expansion memory. Each table's follower
// bytes are written at 0x0080 + 2k and read as the whole ten bytes.
void TestFirstAreasOnPanel::zoneTables_data()
{
    // One data row per zone table, named by ZoneTableName.
    QTest::addColumn<int>("k");
    for (int k = 0; k < kZoneTableCount; ++k)
        QTest::newRow(qPrintable(ZoneTableName(k))) << k;
}

void TestFirstAreasOnPanel::zoneTables()
{
    QFETCH(int, k);
    // Ten distinct bytes fill the whole follower range, so the comparison below can tell whether
    // the write touched anything beyond this table's two bytes.
    const QByteArray others = QByteArray::fromHex("A1A2A3A4A5A6A7A8A9AA");
    m_line->panel().setMemory(kFollowerBitsAddress, others);

    const Rows zones = SampleZones(k);
    const QByteArray data = EncodeZoneData(zones);
    const QByteArray codes = EncodeAlarmCodes(zones);
    if (k == 1) {
        QVERIFY(m_line->writeMemory(kExpansionZoneDataAddress, data));
        QVERIFY(m_line->writeMemory(kExpansionAlarmCodesAddress, codes));
    } else {
        QVERIFY(m_line->writeArea(kZoneDataArea, data));
        QVERIFY(m_line->writeArea(kAlarmCodesArea, codes));
    }
    QVERIFY(m_line->writeMemory(kFollowerBitsAddress + kFollowerBytesPerTable * k, EncodeFollowerBits(zones)));

    QByteArray expectedFollowers = others;
    // For k = 2 this replaces bytes 4 and 5 (A5 and A6) and leaves the other eight bytes as
    // seeded.
    expectedFollowers.replace(2 * k, 2, EncodeFollowerBits(zones));
    QCOMPARE(m_line->panel().memory(kFollowerBitsAddress, kFollowerBitsSize), expectedFollowers);

    // Sized to one table's zones, because the zone data, alarm codes and follower decoders each
    // fill their own columns of the same rows.
    Rows back(kZonesPerTable);
    if (k == 1) {
        QVERIFY(DecodeZoneData(m_line->readMemory(kExpansionZoneDataAddress, kZoneDataSize), back));
        QVERIFY(DecodeAlarmCodes(m_line->readMemory(kExpansionAlarmCodesAddress, kAlarmCodesSize), back));
    } else {
        QVERIFY(DecodeZoneData(m_line->readArea(kZoneDataArea, kZoneDataSize), back));
        QVERIFY(DecodeAlarmCodes(m_line->readArea(kAlarmCodesArea, kAlarmCodesSize), back));
    }
    // Reads the whole follower range, and k tells the decoder which table's bytes to take.
    QVERIFY(DecodeFollowerBits(k, m_line->readMemory(kFollowerBitsAddress, kFollowerBitsSize), back));
    QCOMPARE(back, zones);
}

void TestFirstAreasOnPanel::factoryRestore()
{
    // The codes area and the expansion zones are filled first, so the restore has something
    // visible to reset.
    QVERIFY(m_line->writeArea(kCodesArea, EncodeCodesArea(SampleCodes(), "2580", "1", "1470").value_or(QByteArray())));
    QVERIFY(m_line->writeMemory(kExpansionZoneDataAddress, EncodeZoneData(SampleZones(1))));
    // Taken before the restore to show that the restore leaves it as it was.
    const quint16 accessCode = m_line->panel().accessCode();

    QCOMPARE(m_line->exchange(QByteArray(1, char(kFactoryRestoreCommand))), kAck);
    QCOMPARE(m_line->panel().counters().factoryRestores, 1);
    // After the restore the codes image is all zero bytes.
    QCOMPARE(m_line->panel().area(kCodesArea), QByteArray(kCodesImageSize, 0));
    // The expansion's zones as a fresh panel has them: perimeter, EOL, in use; at rest, channel 1;
    // partition 1; zone 17 with entry time 10.
    QCOMPARE(m_line->panel().memory(kExpansionZoneDataAddress, kZoneDataSize),
             QByteArray::fromHex(QByteArray("52").repeated(16) + QByteArray("48").repeated(16) + QByteArray("01").repeated(16)
                                 + "0A" + QByteArray("00").repeated(15)));
    QCOMPARE(m_line->panel().accessCode(), accessCode);
}

QTEST_MAIN(TestFirstAreasOnPanel)
#include "tst_first_areas_on_panel.moc"
