// The "Modem Settings" keys of the settings file: every key written and read back, in the order
// of the communication page and the modem settings dialog, the last-true rule of radio groups,
// and keys the program does not know left in place.

#include <QTest>

#include "core/link/link_settings.h"
#include "core/base/ini_file.h"

using namespace delvo;

class TestLinkSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsEveryValueAndForeignKeys();
    void missingFileGivesTheDesignedChoices();
    void radioGroupsLastTrueWins_data();
    void radioGroupsLastTrueWins();
};

// Fills every field with a value other than its default, writes both structures into a file that
// already holds unknown keys, then reads back, compares and writes again.
void TestLinkSettings::roundTripKeepsEveryValueAndForeignKeys()
{
    LinkSettings s;
    s.autoUpdatePanelPhone = true;
    s.travox = true;
    s.comPort = 3;
    s.baudrate = 12;
    s.speakerVolume = 0;
    s.speakerMode = SpeakerAlwaysOn;
    s.connectionKind = DirectConnection;
    s.tcpKind = 1;
    s.smsTrigger = 2;
    s.panelPhone = QStringLiteral("2101234567,,9");
    s.addressKind = 1;
    s.panelAddress = QStringLiteral("panel.example.net");
    s.panelIP[0] = QStringLiteral("192");
    s.panelIP[1] = QStringLiteral("168");
    s.panelIP[2] = QStringLiteral("1");
    s.panelIP[3] = QStringLiteral("20");
    s.panelPort = QStringLiteral("4001");
    s.autoUpdatePanelIP = true;
    s.dynamicIPPhone = QStringLiteral("6970000000");
    s.dynamicIPPort = QStringLiteral("5001");
    s.remind = true;
    s.typedPort = QStringLiteral("/dev/ttyUSB0");
    ModemOptions o;
    o.firstCallWaitTime = 7;
    o.secondCallWaitTime = 8;
    o.callBackAnswerDials = 0;
    o.hangUpTimeout = 100;
    o.initialization = 1;
    o.dialMode = 1;
    o.currentRecord = 4;

    IniFile ini;
    // SomethingElse in the same section and the whole Form section stand for keys the program does
    // not know; both must survive the save.
    ini.fromBytes("[Modem Settings]\nSomethingElse=kept\n[Form]\nLeft=5\n");
    SaveLinkSettings(ini, s);
    SaveModemOptions(ini, o);
    const QByteArray bytes = ini.toBytes();

    // The section header as written by hand, never "[Modem%20Settings]"; keys in the table's order.
    QVERIFY(bytes.startsWith("[Modem Settings]\nSomethingElse=kept\nAutoUpdatePanelPhone=1\nTRAVOX=1\nComPort=3\n"));
    const QStringList order = {"AutoUpdatePanelPhone", "TRAVOX", "ComPort", "Baudrate", "SpeakerVolume",
                               "SpeakerMuted", "SpeakerUntilConnection", "SpeakerAlwaysOn", "ModemConnection",
                               "InterfaceConnection", "GPRSConnection", "StaticIPConnection", "DynamicIPConnection",
                               "SMSByModem", "SMSByPhone", "MissedCall", "PanelPhone", "rdbStaticAddress",
                               "rdbStaticIP", "edtPanelAddress", "PanelIP3", "PanelIP2", "PanelIP1", "PanelIP0",
                               "PanelPort", "AutoUpdatePanelIP", "DynamicIPPhone", "DynamicIPPort", "Remind",
                               "ComPortDevice", "FirstCallWaitTime", "SecondCallWaitTime", "CallBackAnswerDials", "HangUpTimeout",
                               "DefaultInitialization", "CustomInitialization", "ToneMode", "PulseMode",
                               "CurrentRecord"};
    // A key already in the section keeps its place and the written keys follow it; the panel IP
    // parts go out from index 3 down to 0, and each choice field is spread over several true/false
    // keys, one per button.
    QCOMPARE(ini.keys(QStringLiteral("Modem Settings")), QStringList{"SomethingElse"} + order);
    QCOMPARE(ini.value(QStringLiteral("Form"), QStringLiteral("Left")), QStringLiteral("5"));

    IniFile again;
    again.fromBytes(bytes);
    LinkSettings r;
    ModemOptions ro;
    LoadLinkSettings(again, r);
    LoadModemOptions(again, ro);
    QCOMPARE(r.autoUpdatePanelPhone, true);
    QCOMPARE(r.travox, true);
    QCOMPARE(r.comPort, 3);
    QCOMPARE(r.baudrate, 12);
    QCOMPARE(r.speakerVolume, 0);
    // Speaker mode and connection kind come back from their groups of true/false keys, not from a
    // single stored number.
    QCOMPARE(r.speakerMode, int(SpeakerAlwaysOn));
    QCOMPARE(r.connectionKind, int(DirectConnection));
    QCOMPARE(r.tcpKind, 1);
    QCOMPARE(r.smsTrigger, 2);
    QCOMPARE(r.panelPhone, s.panelPhone);
    QCOMPARE(r.addressKind, 1);
    QCOMPARE(r.panelAddress, s.panelAddress);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(r.panelIP[i], s.panelIP[i]);
    QCOMPARE(r.panelPort, s.panelPort);
    QCOMPARE(r.autoUpdatePanelIP, true);
    QCOMPARE(r.dynamicIPPhone, s.dynamicIPPhone);
    QCOMPARE(r.dynamicIPPort, s.dynamicIPPort);
    QCOMPARE(r.remind, true);
    QCOMPARE(r.typedPort, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(ro.firstCallWaitTime, 7);
    QCOMPARE(ro.secondCallWaitTime, 8);
    QCOMPARE(ro.callBackAnswerDials, 0);
    QCOMPARE(ro.hangUpTimeout, 100);
    QCOMPARE(ro.initialization, 1);
    QCOMPARE(ro.dialMode, 1);
    QCOMPARE(ro.currentRecord, 4);
    // Written again, the file does not change.
    SaveLinkSettings(again, r);
    SaveModemOptions(again, ro);
    // Equal bytes show that saving over a loaded file updates keys in place instead of adding
    // copies or reordering them.
    QCOMPARE(again.toBytes(), bytes);
}

void TestLinkSettings::missingFileGivesTheDesignedChoices()
{
    // A file with no section at all, so every value read below is the fallback of its key.
    IniFile empty;
    LinkSettings s;
    s.speakerMode = -1;  // whatever the page showed: missing keys bring the designed defaults
    s.connectionKind = DirectConnection;
    LoadLinkSettings(empty, s);
    QCOMPARE(s.speakerMode, int(SpeakerUntilConnection));
    QCOMPARE(s.connectionKind, int(ModemConnection));
    QCOMPARE(s.baudrate, kDefaultBaudIndex);
    QCOMPARE(s.speakerVolume, 1);
    QCOMPARE(s.tcpKind, 0);
    QCOMPARE(s.smsTrigger, 1);
    QCOMPARE(s.addressKind, 0);
    ModemOptions o;
    // The modem options fall back the same way: three dials, the first button of each group, and
    // record 1.
    LoadModemOptions(empty, o);
    QCOMPARE(o.callBackAnswerDials, 3);
    QCOMPARE(o.initialization, 0);
    QCOMPARE(o.dialMode, 0);
    QCOMPARE(o.currentRecord, 1);
}

// The expected values fix the button order: Muted 0, UntilConnection 1, AlwaysOn 2, and Modem 0,
// Interface 1, GPRS 2.
void TestLinkSettings::radioGroupsLastTrueWins_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("speakerMode");
    QTest::addColumn<int>("connectionKind");

    QTest::newRow("one each") << QByteArray("SpeakerMuted=1\nSpeakerUntilConnection=0\nSpeakerAlwaysOn=0\n"
                                            "ModemConnection=0\nInterfaceConnection=1\nGPRSConnection=0\n")
                              << 0 << 1;
    // AlwaysOn comes after Muted and GPRS after Modem, so both groups resolve to the later key, 2.
    QTest::newRow("two true: the last wins")
        << QByteArray("SpeakerMuted=1\nSpeakerUntilConnection=0\nSpeakerAlwaysOn=1\n"
                      "ModemConnection=1\nInterfaceConnection=0\nGPRSConnection=1\n")
        << 2 << 2;
    // With every key false no button is chosen, which reads back as -1.
    QTest::newRow("all false: none chosen")
        << QByteArray("SpeakerMuted=0\nSpeakerUntilConnection=0\nSpeakerAlwaysOn=0\n"
                      "ModemConnection=0\nInterfaceConnection=0\nGPRSConnection=0\n")
        << -1 << -1;
    // A missing key counts as its default: the designed button stays chosen.
    QTest::newRow("missing keys") << QByteArray("SpeakerMuted=0\nInterfaceConnection=0\n") << 1 << 0;
    // Any number other than 0 is true; text that is not a number is the default.
    QTest::newRow("numbers and text") << QByteArray("SpeakerMuted=-1\nSpeakerUntilConnection=yes\n"
                                                    "ModemConnection=no\nGPRSConnection=2\n")
                                      << 1 << 2;
}

void TestLinkSettings::radioGroupsLastTrueWins()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, speakerMode);
    QFETCH(int, connectionKind);

    IniFile ini;
    // The section header is added here so each row only lists its keys.
    ini.fromBytes("[Modem Settings]\n" + keys);
    LinkSettings s;
    // In the numbers and text row, SpeakerMuted=-1 is true but SpeakerUntilConnection=yes falls
    // back to its default true and comes later, giving 1; ModemConnection=no falls back to true,
    // yet GPRSConnection=2 comes later, giving 2.
    LoadLinkSettings(ini, s);
    QCOMPARE(s.speakerMode, speakerMode);
    QCOMPARE(s.connectionKind, connectionKind);
}

QTEST_MAIN(TestLinkSettings)
#include "tst_link_settings.moc"
