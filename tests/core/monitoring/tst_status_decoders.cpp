// The live-status decoders and command blocks, byte by byte: zone, partition and status bytes,
// the battery, the clock, the system information, the module data, the wireless indicators and
// the bypass, arm and set-clock requests.

#include <QTest>

#include "core/base/text.h"
#include "core/link/connection.h"
#include "core/monitoring/panel_clock.h"
#include "core/monitoring/panel_status.h"
#include "core/monitoring/system_info.h"
#include "core/monitoring/wireless_status.h"

using namespace delvo;

// A column of the current data row, as an expression.
#define FETCHED(Type, name) (*static_cast<Type *>(QTest::qData(#name, ::qMetaTypeId<Type>())))

// Lets WirelessImage serve as a data column and be read back through FETCHED.
Q_DECLARE_METATYPE(delvo::WirelessImage)

namespace {

// A status reply with every byte 0 except those given.
QByteArray statusReply(const QList<QPair<int, int>> &bytes, int size = 49)
{
    // Zero-filled to size, then each (index, value) pair is written; every index must lie inside
    // size.
    QByteArray reply(size, '\0');
    for (const auto &[index, value] : bytes)
        reply[index] = char(value);
    return reply;
}

}  // namespace

class TestStatusDecoders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zoneByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("lineText");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("violated");
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<bool>("bypassed");
        // 0x1A (violated) and 0x48 (bypassed) are both in use, while 0x07 is not in use at all and
        // shows "Error".
        QTest::newRow("1A in use, violated, 2K2") << 0x1A << "2K2" << true << true << false << false;
        QTest::newRow("48 in use, bypassed, N.C.") << 0x48 << "N.C." << true << false << false << true;
        QTest::newRow("2E tamper, out of area") << 0x2E << u("ΕΚΤΟΣ ΠΕΡΙΟΧΗΣ") << true << false << true << false;
        QTest::newRow("07 not in use, Error") << 0x07 << "Error" << false << false << false << false;
        QTest::newRow("0D 5K5") << 0x0D << "N.0." << true << false << false << false;
        QTest::newRow("0C 5K5") << 0x0C << "5K5" << true << false << false << false;
    }
    void zoneByte()
    {
        QFETCH(int, byte);
        const ZoneState zone = DecodeZoneByte(quint8(byte));
        // lineState indexes ZoneLineStateTexts, so the table compares the shown text rather than
        // the raw number.
        QCOMPARE(ZoneLineStateTexts().at(zone.lineState), FETCHED(QString, lineText));
        QCOMPARE(zone.inUse, FETCHED(bool, inUse));
        QCOMPARE(zone.violated, FETCHED(bool, violated));
        QCOMPARE(zone.tamper, FETCHED(bool, tamper));
        QCOMPARE(zone.bypassed, FETCHED(bool, bypassed));
    }

    void partitionByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("alarm");
        // The rows fit mode in bits 1 to 3 and alarm in bit 5: 0x22 gives mode 1 with alarm, 0x04
        // mode 2, 0x0E mode 7, and 0xD1 mode 0 without alarm.
        QTest::newRow("00") << 0x00 << u("ΑΦΟΠΛΙΣΜΕΝΟ") << false;
        QTest::newRow("22 armed with alarm") << 0x22 << u("ΟΠΛΙΣΗ") << true;
        QTest::newRow("04 stay") << 0x04 << u("ΠΕΡΙΜΕΤΡΙΚΗ ΟΠΛΙΣΗ") << false;
        QTest::newRow("0E mode 7") << 0x0E << u("STAY-DELAY-BYPASS") << false;
        QTest::newRow("D1 bits 0, 4, 6, 7 ignored") << 0xD1 << u("ΑΦΟΠΛΙΣΜΕΝΟ") << false;
    }
    void partitionByte()
    {
        QFETCH(int, byte);
        const PartitionState p = DecodePartitionByte(quint8(byte));
        // mode indexes PartitionStateTexts.
        QCOMPARE(PartitionStateTexts().at(p.mode), FETCHED(QString, caption));
        QCOMPARE(p.alarm, FETCHED(bool, alarm));
    }

    // The bytes of each model: zones 17..32 and PGM 3..12 only on the 32-zone model.
    void statusReplyPerModel()
    {
        // Bytes 21 and 22 are the battery, 0x02A5 = 677. Bytes 23 to 28 are the clock as hour 9,
        // minute 5, day 1, weekday 7, month 3, year 26, and byte 29 is alarm cause 15.
        const QByteArray reply = statusReply({{0, 0x1A}, {15, 0x48}, {16, 0x22}, {17, 0x04}, {18, 0x39}, {19, 0x02},
                                              {20, 0x63}, {21, 0x02}, {22, 0xA5}, {23, 9}, {24, 5}, {25, 1},
                                              {26, 7}, {27, 3}, {28, 26}, {29, 15}, {30, 0x0A}, {45, 0x18},
                                              {46, 0x81}, {47, 0x02}, {48, 0x03}});
        const auto wide = DecodePanelStatus(reply, Kestra32Model);
        QVERIFY(wide);
        QCOMPARE(wide->zones.size(), 32);
        QVERIFY(wide->zones.at(0).violated);
        QVERIFY(wide->zones.at(15).bypassed);
        QVERIFY(wide->zones.at(16).inUse && !wide->zones.at(16).violated);
        QVERIFY(wide->zones.at(31).violated);
        QCOMPARE(wide->partitions[0].mode, 1);
        QVERIFY(wide->partitions[0].alarm);
        QCOMPARE(wide->partitions[1].mode, 2);
        QVERIFY(wide->mainsFailure && wide->fuseBlown && wide->sirenTrouble && wide->sirenSounding);
        // Twelve outputs on the 32-zone model and two on the others, from the same reply.
        const QList<bool> outputs{false, true, true, false, false, false, false, false, false, true, false, true};
        QCOMPARE(wide->outputs, outputs);
        QCOMPARE(wide->keypads, 3);
        QVERIFY(!wide->zoneExpansion && wide->pgmExpansion && wide->wirelessReceiver);
        QCOMPARE(wide->batteryRaw, 677);
        QCOMPARE(wide->alarmCause, 15);
        QVERIFY(wide->gprsModule && wide->tcpModule);
        QCOMPARE(PanelClockText(wide->clock), u("ΚΥΡ 01 ΜΑΡ 2026  09:05"));

        // The 16-zone models read the same 49 bytes but stop at 16 zones and 2 outputs, while the
        // module flags still decode.
        for (int model : {Kestra16Model, LumenModel}) {
            const auto narrow = DecodePanelStatus(reply, model);
            QVERIFY(narrow);
            QCOMPARE(narrow->zones.size(), 16);
            QCOMPARE(narrow->outputs, (QList<bool>{false, true}));
            QVERIFY(narrow->tcpModule);
        }
    }

    // A reply shorter than the 49 bytes a model uses is not decoded at all.
    void shortStatusReplyIsRefused()
    {
        for (int model : {Kestra16Model, Kestra32Model, LumenModel}) {
            // 48 bytes and an empty reply are refused for every model; exactly 49 is accepted.
            QVERIFY(!DecodePanelStatus(statusReply({}, 48), model));
            QVERIFY(!DecodePanelStatus(QByteArray(), model));
            QVERIFY(DecodePanelStatus(statusReply({}, 49), model));
        }
    }

    void battery_data()
    {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("millivolts");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("low_");
        // Raw 677 gives 13500 mV. The rows scale by about 19.94 mV per count: 512 gives 10210, 460
        // gives 9173, 1023 gives 20400.
        QTest::newRow("02 A5") << 0x02 << 0xA5 << 13500 << "13.5 V" << false;
        QTest::newRow("02 00") << 0x02 << 0x00 << 10210 << "10.2 V" << true;
        // Raw 0 gives 0 mV, shown as "----" and counted as low.
        QTest::newRow("00 00") << 0x00 << 0x00 << 0 << "----" << true;
        // The text rounds to one decimal, so 9173 mV is "9.2 V".
        QTest::newRow("01 CC") << 0x01 << 0xCC << 9173 << "9.2 V" << true;
        QTest::newRow("03 FF") << 0x03 << 0xFF << 20400 << "20.4 V" << false;
    }
    void battery()
    {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(int, millivolts);
        // Only bytes 21 and 22 are set, high then low, so raw = high × 256 + low.
        const auto status = DecodePanelStatus(statusReply({{21, high}, {22, low}}), Kestra32Model);
        QVERIFY(status);
        QCOMPARE(BatteryMillivolts(status->batteryRaw), millivolts);
        QCOMPARE(BatteryText(millivolts, QLocale::c()), FETCHED(QString, text));
        // The rows put the low mark above 10210 mV and at or below 13500 mV.
        QCOMPARE(BatteryLow(millivolts), FETCHED(bool, low_));
    }

    void batteryTextUsesTheDecimalSeparator()
    {
        // The locale supplies the decimal separator, a comma for Greek.
        QCOMPARE(BatteryText(13500, QLocale(QLocale::Greek, QLocale::Greece)), QStringLiteral("13,5 V"));
    }

    void clockTexts()
    {
        // The fields are hour, minute, day, weekday, month and two-digit year. Year 0 prints as
        // 2000 and 99 as 2099; weekday 1 is Monday and 4 is Thursday.
        QCOMPARE(PanelClockText({23, 59, 31, 1, 12, 0}), u("ΔΕΥ 31 ΔΕΚ 2000  23:59"));
        QCOMPARE(PanelClockText({7, 4, 15, 4, 6, 99}), u("ΠΕΜ 15 ΙΟΥΝ 2099  07:04"));
        QCOMPARE(NoClockText(), QStringLiteral("--/--/----  --:--:--"));
        // Seconds are dropped: 09:05:42 shows 09:05.
        QCOMPARE(ComputerClockText(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 42))), u("ΚΥΡ 01 ΜΑΡ 2026  09:05"));
        // A day of week or month the panel should not send leaves its name out instead of failing.
        QCOMPARE(PanelClockText({0, 0, 1, 0, 13, 26}), QStringLiteral(" 01  2026  00:00"));
    }

    void commandBlocks()
    {
        // The block is 0x61, then hour, minute, day, weekday, month and year: 09 05 01 07 03 1A
        // for Sunday 1 March 2026 (0x1A = 26). Seconds are dropped, not rounded, so 09:05:59 stays
        // 09:05.
        QCOMPARE(SetClockBlock(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 59))).toHex().toUpper(),
                 QByteArray("6109050107031A"));
        // 0x17 is 23 and 0x1E is 30, used here for both the day and the year 2030; 01 marks a
        // Monday.
        QCOMPARE(SetClockBlock(QDateTime(QDate(2030, 12, 30), QTime(23, 0))).toHex().toUpper(),
                 QByteArray("6117001E010C1E"));
        // 0x63, then the 1-based partition, then the mode: disarm 0, full 1, stay 2.
        QCOMPARE(ArmBlock(2, StayArmMode).toHex().toUpper(), QByteArray("630202"));
        QCOMPARE(ArmBlock(1, DisarmMode).toHex().toUpper(), QByteArray("630100"));
        QCOMPARE(ArmBlock(1, FullArmMode).toHex().toUpper(), QByteArray("630101"));
        // 0x62 followed by the zone bytes unchanged.
        QCOMPARE(BypassBlock(QByteArray::fromHex("4000")).toHex().toUpper(), QByteArray("624000"));
    }

    // The boxes of one zone -> its bypass byte.
    void bypassZoneByte_data()
    {
        QTest::addColumn<bool>("onTicked");
        QTest::addColumn<bool>("onEnabled");
        QTest::addColumn<bool>("offTicked");
        QTest::addColumn<int>("byte");
        // onEnabled false means the zone is already bypassed, and it stays 0x40 unless off is
        // ticked. With onEnabled true, only a ticked on gives 0x40.
        QTest::newRow("bypassed, untouched: stays bypassed") << false << false << false << 0x40;
        QTest::newRow("bypassed, off ticked") << false << false << true << 0x00;
        QTest::newRow("not bypassed, untouched") << false << true << false << 0x00;
        QTest::newRow("not bypassed, on ticked") << true << true << false << 0x40;
    }
    void bypassZoneByte()
    {
        QCOMPARE(int(BypassZoneByte(FETCHED(bool, onTicked), FETCHED(bool, onEnabled), FETCHED(bool, offTicked))),
                 FETCHED(int, byte));
    }

    void keypadModels_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("text");
        // In the model byte the low two bits pick 0 black, 1 black RFID, 2 white, 3 white RFID.
        // Family 0x56 takes both the 0x4x and 0x8x ranges, family 0x57 only 0x8x, and any other
        // pair gives an empty text.
        QTest::newRow("56 40") << 0x56 << 0x40 << u("Kestra32 KP Μαύρο");
        QTest::newRow("56 41") << 0x56 << 0x41 << u("Kestra32 KP Μαύρο RFID");
        QTest::newRow("56 42") << 0x56 << 0x42 << u("Kestra32 KP Λευκό");
        QTest::newRow("56 43") << 0x56 << 0x43 << u("Kestra32 KP Λευκό RFID");
        QTest::newRow("56 80") << 0x56 << 0x80 << u("Tamrin KP Μαύρο");
        QTest::newRow("56 83") << 0x56 << 0x83 << u("Tamrin KP Λευκό RFID");
        QTest::newRow("57 81") << 0x57 << 0x81 << u("Lumen KP Μαύρο RFID");
        QTest::newRow("57 82") << 0x57 << 0x82 << u("Lumen KP Λευκό");
        QTest::newRow("57 40 unknown") << 0x57 << 0x40 << QString();
        QTest::newRow("56 44 unknown") << 0x56 << 0x44 << QString();
        QTest::newRow("00 00") << 0x00 << 0x00 << QString();
    }
    void keypadModels()
    {
        QCOMPARE(KeypadModelText(quint8(FETCHED(int, family)), quint8(FETCHED(int, model))), FETCHED(QString, text));
    }

    void systemInformation()
    {
        // 34 bytes: 0x6A first, then two firmware bytes for each of eight keypads (bytes 1 to 16),
        // eight model bytes from 17, eight family bytes from 25, and the panel type at 33.
        QByteArray reply(34, '\0');
        reply[0] = char(0x6A);
        // Firmware bytes print in hex, the first without a leading zero: 01 05 gives "1.05" and 1A
        // 0F gives "1A.0F".
        reply.replace(1, 4, QByteArray::fromHex("01051A0F"));  // keypad 1: 1.05, keypad 2: 1A.0F
        reply[17] = char(0x41);
        reply[25] = char(0x56);
        // Keypad 2 has model 0x82 at byte 18 and family 0x57 at byte 26.
        reply[18] = char(0x82);
        reply[26] = char(0x57);
        reply[33] = 6;
        const auto info = DecodeSystemInformation(reply);
        QVERIFY(info);
        QCOMPARE(info->keypads.size(), 8);
        QCOMPARE(info->keypads.at(0).firmwareText, QStringLiteral("1.05"));
        QCOMPARE(info->keypads.at(0).modelText, u("Kestra32 KP Μαύρο RFID"));
        QCOMPARE(info->keypads.at(1).firmwareText, QStringLiteral("1A.0F"));
        QCOMPARE(info->keypads.at(1).modelText, u("Lumen KP Λευκό"));
        // Keypad 3 is all zero and shows AbsentKeypadFirmware, "0.00".
        QCOMPARE(info->keypads.at(2).firmwareText, AbsentKeypadFirmware());
        QCOMPARE(AbsentKeypadFirmware(), QStringLiteral("0.00"));
        QCOMPARE(info->panelType, QStringLiteral("LUMEN"));
        // Types 4, 5 and 6 have names; 0 and 7 give an empty string.
        for (const auto &[type, text] : {QPair<int, QString>{4, "TAMRIN"}, {5, "KESTRA32"}, {7, ""}, {0, ""}}) {
            reply[33] = char(type);
            QCOMPARE(DecodeSystemInformation(reply)->panelType, text);
        }
        // A reply one byte short is refused.
        QVERIFY(!DecodeSystemInformation(reply.left(33)));
    }

    void systemInformationCutOffs_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("supported");
        // The information read needs firmware 165 on the 32-zone model and 151 on LumenModel.
        // Kestra16Model never has it, not even at 255.
        QTest::newRow("Kestra32 164") << int(Kestra32Model) << 164 << false;
        QTest::newRow("Kestra32 165") << int(Kestra32Model) << 165 << true;
        QTest::newRow("Lumen 150") << int(LumenModel) << 150 << false;
        QTest::newRow("Lumen 151") << int(LumenModel) << 151 << true;
        QTest::newRow("Kestra16 255") << int(Kestra16Model) << 255 << false;
    }
    void systemInformationCutOffs()
    {
        QCOMPARE(SystemInformationSupported(FETCHED(int, model), quint8(FETCHED(int, firmware))), FETCHED(bool, supported));
    }

    void moduleData()
    {
        // 64 bytes: the IP at 0 to 3, the module type at 49, the firmware major and minor at 50
        // and 51, the mask at 52 to 55 and the gateway at 56 to 59.
        QByteArray bytes(64, '\0');
        bytes.replace(0, 4, QByteArray::fromHex("0A000164"));
        bytes[49] = 3;
        bytes[50] = 12;
        bytes[51] = 7;
        bytes.replace(52, 8, QByteArray::fromHex("FFFF00000A000001"));
        auto data = DecodeModuleData(bytes);
        QVERIFY(data);
        QCOMPARE(data->typeText, QStringLiteral("Nexor IP/G"));
        // 12 and 7 print as decimals, "12.7".
        QCOMPARE(data->firmwareText, QStringLiteral("12.7"));
        QCOMPARE(data->ip, QStringLiteral("10.0.1.100"));
        QCOMPARE(data->mask, QStringLiteral("255.255.0.0"));
        QCOMPARE(data->gateway, QStringLiteral("10.0.0.1"));
        // Types 1 to 3 each have a name.
        bytes[49] = 1;
        QCOMPARE(DecodeModuleData(bytes)->typeText, QStringLiteral("Nexor IP/C"));
        bytes[49] = 2;
        QCOMPARE(DecodeModuleData(bytes)->typeText, QStringLiteral("Nexor G"));
        // Type 4 is unknown. The type and firmware texts go empty, but the addresses still decode.
        bytes[49] = 4;
        data = DecodeModuleData(bytes);
        QCOMPARE(data->typeText, QString());
        QCOMPARE(data->firmwareText, QString());
        QCOMPARE(data->ip, QStringLiteral("10.0.1.100"));
    }

    void wirelessIndicators_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<WirelessImage>("image");
        // The low bits of the type byte pick the device, bit 6 (0x40) marks it bypassed and bit 7
        // is ignored. Level -1 stands for no level reading. Type 0 is not enrolled, whatever the
        // flag or level.
        QTest::newRow("none enrolled") << 0x00 << -1 << false << u("ΜΗ ΚΑΤΑΧΩΡΗΜΕΝΟ") << WirelessImage::None;
        QTest::newRow("bypass flag without a type") << 0x40 << 3 << false << u("ΜΗ ΚΑΤΑΧΩΡΗΜΕΝΟ") << WirelessImage::None;
        QTest::newRow("remote, old firmware") << 0x01 << -1 << true << u("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ") << WirelessImage::Enrolled;
        QTest::newRow("motion bypassed, old firmware") << 0x42 << -1 << true << u("ΑΝΙΧΝΕΥΤΗΣ ΚΙΝΗΣΗΣ") << WirelessImage::Bypassed;
        // Levels 0 to 5 each have their own image. A bypassed device shows Bypassed whatever its
        // level, level 6 shows Keep, and an enrolled device with no level shows Enrolled.
        QTest::newRow("gas, level 0") << 0x0B << 0 << true << u("ΑΝΙΧΝΕΥΤΗΣ ΑΕΡΙΟΥ") << WirelessImage::Level0;
        QTest::newRow("I/O contact, level 5") << 0x0A << 5 << true << u("ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ ΜΕ I/O") << WirelessImage::Level5;
        QTest::newRow("siren bypassed, level 4") << 0x47 << 4 << true << u("ΑΣΥΡΜΑΤΗ ΣΕΙΡΗΝΑ") << WirelessImage::Bypassed;
        QTest::newRow("panic, level 6 keeps") << 0x08 << 6 << true << u("BUTTON ΠΑΝΙΚΟΥ") << WirelessImage::Keep;
        // Types 12 and 15 have no name and give "Error", but they still count as enrolled.
        QTest::newRow("type 12") << 0x0C << 2 << true << "Error" << WirelessImage::Level2;
        QTest::newRow("type 15, bit 7 ignored") << 0x8F << -1 << true << "Error" << WirelessImage::Enrolled;
    }
    void wirelessIndicators()
    {
        const WirelessIndicator w = DecodeWirelessIndicator(quint8(FETCHED(int, type)), FETCHED(int, level));
        QCOMPARE(w.enrolled, FETCHED(bool, enrolled));
        QCOMPARE(w.hint, FETCHED(QString, hint));
        QCOMPARE(w.image, FETCHED(WirelessImage, image));
    }
};

QTEST_GUILESS_MAIN(TestStatusDecoders)
#include "tst_status_decoders.moc"
