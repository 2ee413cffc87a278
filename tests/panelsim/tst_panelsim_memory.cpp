// The second-group areas (SMS notification, TCP/IP module, wireless peripherals, bus power
// supplies) moved to and from the simulated panel as the program moves them: memory blocks
// 0x66 / 0x67 and the wireless commands 0x68 / 0x69, over a TCP line on loopback.

#include <QTcpSocket>
#include <QTest>

#include <optional>

#include "core/link/frame.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_memory.h"
#include "panelsim/sim_panel.h"
#include "core/areas/events_phones.h"
#include "core/areas/power_supplies.h"
#include "core/areas/tcp_module.h"
#include "core/areas/wireless.h"

using namespace delvo;
using namespace delvo::sim;

namespace {

// The model value passed to DecodeWirelessArea in each wireless test.
constexpr int kKestra32 = 1;

QByteArray H(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A panel behind a TCP/IP module with a fixed address, and the program's socket to it.
struct ModuleRig {
    SimPanel panel;
    TcpListenEndpoint module;
    QTcpSocket line;
    QByteArray in;

    // Starts listening on a free loopback port, attaches the panel, and connects the program's
    // socket to it; returns false if any step fails.
    bool open()
    {
        QString error;
        if (!module.listen(QHostAddress::LocalHost, 0, &error)) {
            qWarning() << error;
            return false;
        }
        Attach(&module, &panel);
        QObject::connect(&line, &QTcpSocket::readyRead, &line, [this] { in += line.readAll(); });
        line.connectToHost(QHostAddress::LocalHost, module.port());
        return line.waitForConnected(5000);
    }

    // One request; the reply payload without its trailer, or nothing when the panel stays silent.
    std::optional<QByteArray> exchange(const QByteArray &payload)
    {
        in.clear();
        // A request the panel ignores raises unanswered, which ends the wait early instead of
        // running to the timeout.
        const int unanswered = panel.counters().unanswered;
        line.write(RequestText(MakeRequest(payload)).toLatin1() + "\r\n");
        // Gives nothing on timeout, on a reply without CRLF, or on a frame that does not parse, so
        // callers can compare the result with std::nullopt.
        if (!QTest::qWaitFor([&] { return in.endsWith("\r\n") || panel.counters().unanswered > unanswered; }))
            return std::nullopt;
        QByteArray reply;
        if (!in.endsWith("\r\n") || !ParseReplyFrame(QString::fromLatin1(in), reply))
            return std::nullopt;
        // The parsed bytes end with the two trailer bytes, which are cut off here.
        return reply.left(reply.size() - 2);
    }

    bool write(quint16 address, const QByteArray &data)
    {
        QByteArray block;
        // Command byte, then the address high byte first, then a one-byte count, then the data.
        block.append(char(Cmd::WriteMemory)).append(char(address >> 8)).append(char(address & 0xFF));
        block.append(char(data.size())).append(data);
        // Only an exact 5A payload counts as an acknowledged write.
        return exchange(block) == H("5A");
    }

    std::optional<QByteArray> read(quint16 address, int count)
    {
        QByteArray block;
        block.append(char(Cmd::ReadMemory)).append(char(address >> 8)).append(char(address & 0xFF));
        block.append(char(count));
        return exchange(block);
    }

    // Writes the memory image block by block, in table order, and stops at the first block that is
    // not acknowledged.
    bool sendWireless(const QByteArray &memory)
    {
        for (const WirelessBlock &b : kWirelessBlocks) {
            if (!write(b.address, WirelessBlockBytes(memory, b)))
                return false;
        }
        return true;
    }

    std::optional<QByteArray> getWireless()
    {
        // A zeroed buffer that StoreWirelessBlock fills in. Index 0 stands for 0x3400, as the
        // offsets in deleteEmptiesMarkedPositions show.
        QByteArray memory(kWirelessMemoryBytes, '\0');
        for (const WirelessBlock &b : kWirelessBlocks) {
            const auto reply = read(b.address, b.count);
            if (!reply || !StoreWirelessBlock(memory, b, *reply))
                return std::nullopt;
        }
        return memory;
    }
};

// Gives each peripheral different values by taking n modulo small numbers, so a field that is
// swapped or shifted shows up in the comparison.
Rows wirelessRows()
{
    Rows rows;
    for (int n = 1; n <= kWirelessPeripherals; ++n) {
        Row r{{"TYPE", WirelessTypeTexts()[(n - 1) % 11]},
              {"ON_OFF", n % 5 == 0},
              {"TAMPER", n % 2 == 0},
              {"ZONE_PART", n % 17},
              {"DELETE", false},
              {"PGM1", n % 3},
              {"PGM2", n % 7},
              {"PANIC_BUTTON_TYPE", RemotePanicTexts()[n % 4]},
              {"LOSS_INTERVAL", n},
              {"SOUND_LEVEL", 1 + n % 3},
              {"SHOCK_SENSOR_SENSITIVITY", n % 9},
              {"SIREN_FLASH", SirenFlashTexts()[n % 2]},
              {"REMOTE_PANIC_BUTTON_PGM", n % 12}};
        for (int p = 1; p <= 4; ++p) {
            r[QStringLiteral("SIREN_PART%1").arg(p)] = (n + p) % 2 == 0;
            r[QStringLiteral("SIREN_SIGNAL%1").arg(p)] = (n + p) % 3 == 0;
            r[QStringLiteral("SIREN_FIRE%1").arg(p)] = (n * p) % 4 == 0;
            r[QStringLiteral("SOUND_TYPE_PART_%1").arg(p)] = SirenSoundTexts()[(n + p) % 5];
        }
        for (int t = 1; t <= 2; ++t) {
            r[QStringLiteral("MAGNETIC_IO_%1_TYPE").arg(t)] = TerminalTypeTexts()[0];
            r[QStringLiteral("MAGNETIC_IO_%1_ZONE_PGM").arg(t)] = 1;
            r[QStringLiteral("MAGNETIC_IO_%1_CORRESPONDENCE_TYPE").arg(t)] = QString();
        }
        if (n % 11 == 10 || n % 11 == 8) {  // panic buttons take only their two modes
            r["PANIC_BUTTON_TYPE"] = PanicButtonTexts()[n % 2];
        }
        rows.append(r);
    }
    // Peripheral 10 gets both I/O terminals in use, with different types, zones and
    // correspondence. Every other peripheral keeps the first terminal type with empty
    // correspondence.
    rows[9]["MAGNETIC_IO_1_TYPE"] = TerminalTypeTexts()[1];  // peripheral 10: contact with I/O
    rows[9]["MAGNETIC_IO_1_ZONE_PGM"] = 5;
    rows[9]["MAGNETIC_IO_1_CORRESPONDENCE_TYPE"] = TerminalCorrespondenceTexts()[0];
    rows[9]["MAGNETIC_IO_2_TYPE"] = TerminalTypeTexts()[2];
    rows[9]["MAGNETIC_IO_2_ZONE_PGM"] = 3;
    rows[9]["MAGNETIC_IO_2_CORRESPONDENCE_TYPE"] = TerminalCorrespondenceTexts()[1];
    return rows;
}

// Every peripheral is registered: 32 bits in the first mask and 16 in the second, 48 in all.
Row wirelessReceiver()
{
    return Row{{"TAMPER", false},
               {"JAMMING_OPTIONS", JammingTexts()[3]},
               {"JAMMING_INTERVAL", 15},
               {"PERIPHERAL_LOSS_OPTIONS", PeripheralLossTexts()[2]},
               {"PERIPHERAL_LOSS_INTERVAL", 20},
               {"REGISTERED_0_31", 0xFFFFFFFFLL},
               {"REGISTERED_32_47", 0xFFFFLL}};
}

}  // namespace

class TestPanelSimMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wirelessSendThenGet();
    void freshPanelWireless();
    void deleteEmptiesMarkedPositions();
    void resetRestoresFactoryState();
    void badWirelessCommandsGoUnanswered();
    void powerSupplies();
    void tcpModule();
    void smsPartitionTwo();
};

void TestPanelSimMemory::wirelessSendThenGet()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    const Rows rows = wirelessRows();
    const Row receiver = wirelessReceiver();
    QVERIFY(rig.sendWireless(EncodeWirelessArea(rows, receiver)));
    // The bytes the panel holds, at the addresses of its memory map.
    QCOMPARE(rig.panel.memory(0x3400, 2), H("8091"));  // receiver tamper off; remote, tamper off, silent
    // 0F and 14 are the intervals 15 and 20 from wirelessReceiver.
    QCOMPARE(rig.panel.memory(0x3800, 4), H("030F0314"));
    QCOMPARE(rig.panel.memory(0x5C00 + 2 * 9, 2), H("0583"));
    QCOMPARE(rig.panel.memory(0x3D00 + 2 * 47, 2), H("0006"));  // peripheral 48: PGM 0 and 6

    const auto memory = rig.getWireless();
    QVERIFY(memory);
    Rows back = wirelessRows();
    for (Row &r : back) {
        // TYPE and LOSS_INTERVAL are cleared before decoding, so equality with rows shows that
        // decoding filled them from memory.
        r["TYPE"] = QString();
        r["LOSS_INTERVAL"] = 0;
    }
    Row rx;
    QVERIFY(DecodeWirelessArea(*memory, kKestra32, back, rx));
    QCOMPARE(back, rows);
    QCOMPARE(rx, receiver);
}

void TestPanelSimMemory::freshPanelWireless()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    const auto memory = rig.getWireless();
    QVERIFY(memory);
    // A panel that was never written reads back as the factory image.
    QCOMPARE(*memory, WirelessFactoryMemory());
    Rows rows = wirelessRows();
    Row rx = wirelessReceiver();
    WirelessReceiverEnabling enabling;
    QVERIFY(DecodeWirelessArea(*memory, kKestra32, rows, rx, &enabling));
    QCOMPARE(rx.value("REGISTERED_0_31").toLongLong(), 0LL);
    QCOMPARE(rx.value("REGISTERED_32_47").toLongLong(), 0LL);
    QCOMPARE(rx.value("TAMPER").toBool(), true);
    QCOMPARE(rx.value("JAMMING_OPTIONS").toString(), JammingTexts()[0]);
    QCOMPARE(rx.value("JAMMING_INTERVAL").toInt(), 15);  // no action: the stored time stays
    QVERIFY(!enabling.jammingTime);
    QCOMPARE(rx.value("PERIPHERAL_LOSS_OPTIONS").toString(), PeripheralLossTexts()[1]);
    QCOMPARE(rx.value("PERIPHERAL_LOSS_INTERVAL").toInt(), 12);
    // The loss time is enabled here, unlike the jamming time.
    QVERIFY(enabling.lossTime);
    // Peripheral 21 comes back with sound level 3 and the first siren flash text.
    QCOMPARE(rows[20].value("SOUND_LEVEL").toInt(), 3);
    QCOMPARE(rows[20].value("SIREN_FLASH").toString(), SirenFlashTexts()[0]);
    // Sending rows that were never read leaves the panel without peripherals.
    Row unread = wirelessReceiver();
    unread["REGISTERED_0_31"] = 0;
    unread["REGISTERED_32_47"] = 0;
    QVERIFY(rig.sendWireless(EncodeWirelessArea(wirelessRows(), unread)));
    // Clearing both registration masks empties all 48 per-peripheral bytes from 0x3401 on.
    QCOMPARE(rig.panel.memory(0x3401, 48), QByteArray(48, '\0'));
}

void TestPanelSimMemory::deleteEmptiesMarkedPositions()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    Rows rows = wirelessRows();
    QVERIFY(rig.sendWireless(EncodeWirelessArea(rows, wirelessReceiver())));
    const QByteArray before = *rig.getWireless();
    for (int n : {1, 17, 48})
        rows[n - 1]["DELETE"] = true;
    const QByteArray mask = WirelessDeleteMask(rows);
    QCOMPARE(mask, H("800000010001"));
    // 6800 followed by the six-byte mask deletes peripherals 1, 17 and 48, and the panel answers
    // 5A.
    QCOMPARE(rig.exchange(H("6800") + mask), H("5A"));

    const auto after = rig.getWireless();
    QVERIFY(after);
    const QByteArray factory = WirelessFactoryMemory();
    for (int i = 0; i < kWirelessPeripherals; ++i) {
        const bool deleted = i == 0 || i == 16 || i == 47;
        // A deleted peripheral's byte at 1 + i becomes zero; every other byte must keep its old
        // value.
        QCOMPARE(after->at(1 + i), deleted ? '\0' : before.at(1 + i));
        // Offset of peripheral i's six-byte entry at 0x4F00. Deletion returns that entry to its
        // factory bytes.
        const int sound = 0x4F00 - 0x3400 + 6 * i;
        QCOMPARE(after->mid(sound, 6), (deleted ? factory : before).mid(sound, 6));
    }
    Rows back = wirelessRows();
    Row rx;
    QVERIFY(DecodeWirelessArea(*after, kKestra32, back, rx));
    // Peripherals 1 and 17 are bits 0 and 16 of the first mask. Peripheral 48 is bit 15 of the
    // second, which leaves 0x7FFF.
    QCOMPARE(rx.value("REGISTERED_0_31").toLongLong(), 0xFFFFFFFFLL & ~1LL & ~(1LL << 16));
    QCOMPARE(rx.value("REGISTERED_32_47").toLongLong(), 0x7FFFLL);
}

void TestPanelSimMemory::resetRestoresFactoryState()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    QVERIFY(rig.sendWireless(EncodeWirelessArea(wirelessRows(), wirelessReceiver())));
    QVERIFY(*rig.getWireless() != WirelessFactoryMemory());
    // 69 with no payload resets the wireless area to its factory image.
    QCOMPARE(rig.exchange(H("69")), H("5A"));
    QCOMPARE(*rig.getWireless(), WirelessFactoryMemory());
}

void TestPanelSimMemory::badWirelessCommandsGoUnanswered()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    const QByteArray before = rig.panel.memory(0x3400, kWirelessMemoryBytes);
    // None of these changes memory: a mask with five bytes instead of six, a second byte that is
    // not 00, and a 69 carrying an extra byte.
    QCOMPARE(rig.exchange(H("6800FFFFFFFFFF")), std::nullopt);      // five mask bytes
    QCOMPARE(rig.exchange(H("6801FFFFFFFFFFFF")), std::nullopt);    // second byte not 00
    QCOMPARE(rig.exchange(H("6900")), std::nullopt);
    QCOMPARE(rig.panel.memory(0x3400, kWirelessMemoryBytes), before);
}

void TestPanelSimMemory::powerSupplies()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    // A panel whose supplies were never programmed answers all FF.
    UnprogramPowerSupplies(rig.panel);
    // Reads 0x31 = 49 bytes at 0D70, the full power-supply block.
    auto reply = rig.exchange(H("660D7031"));
    QVERIFY(reply);
    QCOMPARE(*reply, QByteArray(kPowerSuppliesBytes, char(0xFF)));
    Row row;
    QVERIFY(DecodePowerSupplies(*reply, row));
    // Decoding an all-FF block gives these defaults.
    QCOMPARE(row.value("PS_3_MAX_CURRENT_2").toDouble(), 700.0);
    QCOMPARE(row.value("PS_1_POWER_LOSS_INTERVAL").toInt(), 30);
    row["PS_2_OUTPUT_2"] = false;
    row["PS_2_OUTPUT_4"] = false;
    row["PS_2_OUTPUT_5"] = false;
    row["PS_2_MAX_CURRENT_3"] = 1500.0;
    row["PS_4_POWER_LOSS"] = false;
    QVERIFY(rig.write(kPowerSuppliesAddress, EncodePowerSupplies(row)));
    QCOMPARE(rig.panel.memory(0x0D70 + 45, 1), H("05"));
    // 1500 written as two bytes, high byte first, is 05DC.
    QCOMPARE(rig.panel.memory(0x0D70 + 18, 2), H("05DC"));
    reply = rig.read(kPowerSuppliesAddress, kPowerSuppliesBytes);
    QVERIFY(reply);
    Row back;
    // Set beforehand to the value row holds, so that the comparison with row does not depend on
    // whether decoding fills this column.
    back["PS_4_POWER_LOSS_INTERVAL"] = 30;
    QVERIFY(DecodePowerSupplies(*reply, back));
    QCOMPARE(back, row);
}

void TestPanelSimMemory::tcpModule()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    StationKeySettings settings;
    settings.transportKey = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
    settings.initVector = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    Row row;
    for (int s = 1; s <= 2; ++s) {
        for (int a = 1; a <= 2; ++a) {
            const QString c = QStringLiteral("STATION%1_IP%2").arg(s).arg(a);
            row[c] = QStringLiteral("receiver%1.station%2.example.net").arg(a).arg(s);
            row[c + "_PORT"] = QStringLiteral("502");
            row[c + "_ENCRYPTION"] = true;
            row[c + "_PROTOCOL"] = 0;
            row[c + "_CHANNEL_GPRS"] = false;
            row[c + "_CHANNEL_TCPIP"] = true;
        }
        row[QStringLiteral("STATION%1_TEST_HOURS").arg(s)] = 0;
        row[QStringLiteral("STATION%1_TEST_MINUTES").arg(s)] = 5;
        row[QStringLiteral("STATION%1_ENCRYPTION_KEY").arg(s)] = QString(32, s == 1 ? QChar('A') : QChar('7'));
    }
    row["SIM_APN"] = QStringLiteral("internet");
    row["SIM_USER_NAME"] = QString();
    row["SIM_PASSWORD"] = QStringLiteral("gprs");
    QByteArray image;
    QString error;
    QVERIFY(EncodeTcpArea(row, settings, image, error));
    for (const TcpBlock &b : kTcpBlocks)
        QVERIFY(rig.write(b.address, image.mid(b.offset, b.count)));
    // 01F6 equals 502, the port value every receiver has in row.
    QCOMPARE(rig.panel.memory(0x1580 + 32, 3), H("01F60B"));
    QByteArray got;
    for (const TcpBlock &b : kTcpBlocks) {
        const auto reply = rig.read(b.address, b.count);
        QVERIFY(reply);
        got += *reply;
    }
    Row back;
    // Decoding uses the same key settings as encoding, so the round trip must give back the
    // original row.
    QVERIFY2(DecodeTcpArea(got, settings, back, error), qPrintable(error));
    QCOMPARE(back, row);
}

void TestPanelSimMemory::smsPartitionTwo()
{
    ModuleRig rig;
    QVERIFY(rig.open());
    Rows rows;
    for (int n = 1; n <= kSmsEventCount; ++n) {
        Row r;
        for (int bit = 0; bit < SmsEventPhoneColumns().size(); ++bit)
            r[SmsEventPhoneColumns()[bit]] = ((n >> bit) & 1) != 0;
        rows.append(r);
    }
    const QByteArray events = EncodeEventsPhones(rows);
    const quint16 base = SmsEventsBase(2);
    // The events go as two writes, split at kSmsFirstBlockEvents.
    QVERIFY(rig.write(base, events.left(kSmsFirstBlockEvents)));
    QVERIFY(rig.write(base + kSmsFirstBlockEvents, events.mid(kSmsFirstBlockEvents)));
    Row languages;
    for (int i = 0; i < kSmsLanguageCount; ++i)
        languages[SmsLanguageColumns()[i]] = SmsLanguageTexts()[i % 3];
    QVERIFY(rig.write(kSmsLanguagesAddress, EncodeSmsLanguages(languages)));
    // 0D matches the low four bits of 77, which are 1101.
    QCOMPARE(rig.panel.memory(0x5700 + 76, 1), H("0D"));  // event 77
    // Writing partition two leaves the block at 0x5600 all zero.
    QCOMPARE(rig.panel.memory(0x5600, kSmsEventCount), QByteArray(kSmsEventCount, '\0'));
    QCOMPARE(rig.panel.memory(0x5800, 6), H("000102000102"));

    const auto first = rig.read(base, kSmsFirstBlockEvents);
    const auto second = rig.read(base + kSmsFirstBlockEvents, kSmsEventCount - kSmsFirstBlockEvents);
    const auto langs = rig.read(kSmsLanguagesAddress, kSmsLanguageCount);
    QVERIFY(first && second && langs);
    Rows back(kSmsEventCount);
    QVERIFY(DecodeEventsPhones(*first + *second, back));
    QCOMPARE(back, rows);
    Row langBack;
    QVERIFY(DecodeSmsLanguages(*langs, langBack));
    QCOMPARE(langBack, languages);
}

QTEST_GUILESS_MAIN(TestPanelSimMemory)
#include "tst_panelsim_memory.moc"
