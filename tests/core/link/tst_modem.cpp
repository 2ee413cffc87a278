// The port list and the modem's initialisation commands.

#include <QTest>

#include "core/link/modem.h"

using namespace delvo;

class TestModem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portEntries_data();
    void portEntries();
    void portListFromDevices();
    void portNameOfEntry_data();
    void portNameOfEntry();
    void initCommands_data();
    void initCommands();
};

void TestModem::portEntries_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("entries");

    // A description "Name (PORT)" becomes "PORT  (Name)" with two spaces, a present port without a
    // description stays bare, and the entries come back sorted.
    QTest::newRow("described and bare") << QStringList {"COM5", "COM1"} << QStringList {"USB Serial Port (COM5)"}
                                        << QStringList {"COM1", "COM5  (USB Serial Port)"};
    QTest::newRow("description of an absent port is dropped")
        << QStringList {"COM1"} << QStringList {"Modem (COM7)"} << QStringList {"COM1"};
    // Two descriptions for COM5 against two present ports: COM1 still gets its bare entry.
    QTest::newRow("two descriptions, as many as ports")
        << QStringList {"COM1", "COM5"} << QStringList {"USB Serial Port (COM5)", "Prolific (COM5)"}
        << QStringList {"COM1", "COM5  (Prolific)", "COM5  (USB Serial Port)"};
    // Described entries outnumber the present ports: undescribed ports get no bare entry.
    QTest::newRow("descriptions outnumber ports")
        << QStringList {"COM1", "COM5"} << QStringList {"A (COM5)", "B (COM5)", "C (COM5)"}
        << QStringList {"COM5  (A)", "COM5  (B)", "COM5  (C)"};
    // The port inside the parentheses is matched by its whole name, so the COM10 description
    // leaves COM1 bare.
    QTest::newRow("COM1 does not match COM10")
        << QStringList {"COM1", "COM10"} << QStringList {"Bluetooth (COM10)"}
        << QStringList {"COM1", "COM10  (Bluetooth)"};
    QTest::newRow("nothing") << QStringList {} << QStringList {} << QStringList {};
}

void TestModem::portEntries()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, entries);
    QCOMPARE(ComPortEntries(present, descriptions), entries);
}

void TestModem::portListFromDevices()
{
    // A description that is empty or only spaces gives a bare name, and the repeated ttyUSB0 must
    // show up once.
    const QList<ComPortInfo> ports = {
        {"ttyUSB0", "FT232R USB UART"},
        {"ttyS0", ""},
        {"ttyACM0", "  "},
        {"ttyUSB0", "FT232R USB UART"},  // listed twice by the system
    };
    // The entries are sorted as text, so ttyACM0 comes before ttyS0 and ttyUSB0.
    QCOMPARE(BuildComPortList(ports), (QStringList {"ttyACM0", "ttyS0", "ttyUSB0  (FT232R USB UART)"}));
}

void TestModem::portNameOfEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    // The description part is removed and surrounding spaces are trimmed, while paths with slashes
    // and dashes come back whole.
    QTest::newRow("described") << "COM5  (USB Serial Port)" << "COM5";
    QTest::newRow("bare") << "ttyS0" << "ttyS0";
    QTest::newRow("typed path") << " /dev/serial/by-id/usb-FTDI_FT232R-if00-port0 " << "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
    QTest::newRow("pseudo-terminal") << "/dev/pts/5" << "/dev/pts/5";
}

void TestModem::portNameOfEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QCOMPARE(PortNameOfEntry(entry), name);
}

void TestModem::initCommands_data()
{
    QTest::addColumn<bool>("travox");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("speaker");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("initString");
    QTest::addColumn<QString>("sRegisters");
    QTest::addColumn<QStringList>("commands");

    // Without a template the built-in init string ATE0V1X0&K3 and S registers S7=250S10=255 are
    // sent; volume 1 gives ATL2 and UntilConnection gives ATM1, so L is the volume plus one and M
    // is the speaker mode's value.
    QTest::newRow("defaults") << false << 1 << int(SpeakerUntilConnection) << false << "" << ""
                              << QStringList {"ATE0", "AT", "ATE0V1X0&K3", "ATL2", "ATM1", "ATS7=250S10=255"};
    // TRAVOX adds AT+MS=V21 right after the init string; volume 2 gives ATL3 and AlwaysOn gives
    // ATM2.
    QTest::newRow("TRAVOX, loud, always on") << true << 2 << int(SpeakerAlwaysOn) << false << "" << ""
                                             << QStringList {"ATE0", "AT", "ATE0V1X0&K3", "AT+MS=V21", "ATL3", "ATM2",
                                                             "ATS7=250S10=255"};
    // The template's init string is trimmed and put after AT, and its S-register text is put after
    // AT as given; volume 0 gives ATL1 and Muted gives ATM0.
    QTest::newRow("custom template") << false << 0 << int(SpeakerMuted) << true << " E0K1M1 " << "S7=10S8=20"
                                     << QStringList {"ATE0", "AT", "ATE0K1M1", "ATL1", "ATM0", "ATS7=10S8=20"};
    // An empty INIT_STRING sends "AT" alone.
    QTest::newRow("custom, empty init string") << false << 1 << int(SpeakerUntilConnection) << true << "" << ""
                                               << QStringList {"ATE0", "AT", "AT", "ATL2", "ATM1", "AT"};
}

void TestModem::initCommands()
{
    QFETCH(bool, travox);
    QFETCH(int, volume);
    QFETCH(int, speaker);
    QFETCH(bool, custom);
    QFETCH(QString, initString);
    QFETCH(QString, sRegisters);
    QFETCH(QStringList, commands);

    LinkSettings settings;
    settings.travox = travox;
    settings.speakerVolume = volume;
    settings.speakerMode = speaker;
    // Only the template's init and S-register texts matter here; it is passed only for custom
    // rows, and a null pointer selects the built-in commands.
    const ModemTemplate tpl {QStringLiteral("t"), initString, sRegisters};
    const QList<ModemCommand> list = InitModemCommands(settings, custom ? &tpl : nullptr);
    QStringList texts;
    for (const ModemCommand &c : list)
        texts.append(c.text);
    QCOMPARE(texts, commands);
    // The two opening commands use the short timeout, the init string command does not.
    QVERIFY(list[0].shortTimeout && list[1].shortTimeout && !list[2].shortTimeout);
}

QTEST_MAIN(TestModem)
#include "tst_modem.moc"
