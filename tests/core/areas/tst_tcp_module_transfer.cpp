// The TCP/IP module area against the simulated panel: the row a hand-written 246-byte image at
// 0x1580 gives (keys deciphered with the installation's transport key and vector), the exact bytes
// a Send leaves, and what happens while the transport settings are not filled in.

#include <QTest>

#include "core/areas/tcp_module.h"
#include "core/programming/area.h"
#include "support/area_contract.h"

using namespace delvo;

namespace {

// Station key 1 is the first plain block of the AES-128-CBC example whose key and vector the test
// installation holds; it travels as the example's first cipher block. Station key 2 is chosen so
// that, XORed with the vector, it is the example's second block's input: it travels as the
// example's second cipher block.
const char kKey1[] = "6BC1BEE22E409F96E93D7E117393172A";
const char kKey1Cipher[] = "7649ABAC8119B246CEE98E9B12E9197D";
const char kKey2[] = "D86523F89B1F18DD5857EB3C5B4B9923";
const char kKey2Cipher[] = "5086CB9B507219EE95DB113A917678B2";

void putText(QByteArray &image, int offset, const char *text)
{
    image.replace(offset, int(qstrlen(text)), text);
}

QByteArray ModuleImage()
{
    QByteArray image(246, '\0');
    putText(image, 0, "192.168.1.10");
    image.replace(32, 3, QByteArray::fromHex("01F60B"));  // port 502; TCP, encrypted, TCP/IP medium
    putText(image, 35, "alt.example.gr");
    image.replace(67, 3, QByteArray::fromHex("1F900C"));  // port 8080; UDP, both media, plain
    image.replace(102, 3, QByteArray::fromHex("000005"));  // no address, no port; TCP over GPRS
    putText(image, 105, "abcdefghijklmnopqrstuvwxyz012345");  // 32 characters, no zero after them
    image.replace(137, 3, QByteArray::fromHex("FFFF01"));
    putText(image, 140, "internet.gr");
    putText(image, 170, "nexor");
    putText(image, 190, "S1mPass");
    image.replace(210, 4, QByteArray::fromHex("000F0200"));
    image.replace(214, 16, QByteArray::fromHex(kKey1Cipher));
    image.replace(230, 16, QByteArray::fromHex(kKey2Cipher));
    return image;
}

Row ModuleRow()
{
    return {{"STATION1_IP1", "192.168.1.10"}, {"STATION1_IP1_PORT", "502"}, {"STATION1_IP1_PROTOCOL", 0},
            {"STATION1_IP1_ENCRYPTION", true}, {"STATION1_IP1_CHANNEL_GPRS", false}, {"STATION1_IP1_CHANNEL_TCPIP", true},
            {"STATION1_IP2", "alt.example.gr"}, {"STATION1_IP2_PORT", "8080"}, {"STATION1_IP2_PROTOCOL", 1},
            {"STATION1_IP2_ENCRYPTION", false}, {"STATION1_IP2_CHANNEL_GPRS", true}, {"STATION1_IP2_CHANNEL_TCPIP", true},
            {"STATION2_IP1", ""}, {"STATION2_IP1_PORT", ""}, {"STATION2_IP1_PROTOCOL", 0},
            {"STATION2_IP1_CHANNEL_GPRS", true}, {"STATION2_IP1_CHANNEL_TCPIP", false},
            {"STATION2_IP2", "abcdefghijklmnopqrstuvwxyz012345"}, {"STATION2_IP2_PORT", "65535"},
            {"SIM_APN", "internet.gr"}, {"SIM_USER_NAME", "nexor"}, {"SIM_PASSWORD", "S1mPass"},
            {"STATION1_TEST_HOURS", 0}, {"STATION1_TEST_MINUTES", 15}, {"STATION2_TEST_HOURS", 2},
            {"STATION2_TEST_MINUTES", 0}, {"STATION1_ENCRYPTION_KEY", kKey1}, {"STATION2_ENCRYPTION_KEY", kKey2}};
}

}  // namespace

class TestTcpModuleTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void blocksAsTheyTravel();
    void missingTransportSettingsRefuseTheSend_data();
    void missingTransportSettingsRefuseTheSend();
    void getWithoutTransportSettingsKeepsTheStoredKeys();
};

void TestTcpModuleTransfer::contract_data()
{
    QTest::addColumn<test::AreaContractCase>("c");
    test::AreaContractCase c;
    c.area = &TcpModuleArea();
    c.panel.memory.insert(0x1580, ModuleImage());
    c.expectedRows.insert(QStringLiteral("Tcp"), {ModuleRow()});
    c.edit = [](TableSet &rows) {
        Row &r = rows[QStringLiteral("Tcp")][0];
        r["STATION1_IP1_PORT"] = "9000";
        r["SIM_PASSWORD"] = "new";
        r["STATION2_ENCRYPTION_KEY"] = kKey1;
        r["STATION2_TEST_MINUTES"] = 30;
    };
    QByteArray edited = ModuleImage();
    edited.replace(32, 2, QByteArray::fromHex("2328"));
    edited.replace(190, 7, QByteArray("new\0\0\0\0", 7));
    edited[213] = char(30);
    edited.replace(230, 16, QByteArray::fromHex(kKey1Cipher));
    c.expectedAfterEdit.memory.insert(0x1580, edited);
    c.failingRequest = 3;
    QTest::newRow("two stations") << c;
}

void TestTcpModuleTransfer::contract()
{
    QFETCH(test::AreaContractCase, c);
    test::RunAreaContract(c);
}

void TestTcpModuleTransfer::blocksAsTheyTravel()
{
    test::TransferRig t;
    QVERIFY(t.open());
    QVERIFY(t.runner.get(TcpModuleArea(), t.customer));
    QVERIFY(t.runner.send(TcpModuleArea(), t.customer));
    const QStringList requests = test::PanelRequests(t.panel());
    QCOMPARE(requests.size(), 8);
    const char *heads[] = {"(66158040", "(6615C040", "(66160040", "(66164036",
                           "(67158040", "(6715C040", "(67160040", "(67164036"};
    for (int i = 0; i < 8; ++i)
        QVERIFY2(requests.at(i).startsWith(QLatin1String(heads[i])), qPrintable(requests.at(i)));
    // Address, count and data: a block of 64 is 4 + 64 + 2 bytes; the last of 54 is 60.
    QCOMPARE(requests.at(4).size(), 2 + 2 * 70);
    QCOMPARE(requests.at(7).size(), 2 + 2 * 60);
    for (int percent : {20, 40, 60, 90})
        QVERIFY(t.front.progress.contains(percent));
}

void TestTcpModuleTransfer::missingTransportSettingsRefuseTheSend_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");
    QTest::addColumn<QString>("named");
    QTest::newRow("no key") << "" << test::kTestTransportIv << "TransportKey";
    QTest::newRow("no vector") << test::kTestTransportKey << "" << "TransportIV";
    QTest::newRow("key not hexadecimal") << "2B7E1516-8AED2A6" << test::kTestTransportIv << "TransportKey";
}

void TestTcpModuleTransfer::missingTransportSettingsRefuseTheSend()
{
    QFETCH(QString, key);
    QFETCH(QString, iv);
    QFETCH(QString, named);
    test::TransferRig t;
    QVERIFY(t.open());
    InstallStationKeySettings({key, iv});
    QVERIFY(!t.runner.send(TcpModuleArea(), t.customer));
    QVERIFY(test::PanelRequests(t.panel()).isEmpty());  // nothing went to the panel
    QCOMPARE(t.front.messages.size(), 1);
    QCOMPARE(t.front.messages.first().caption, TransportSettingsMissingCaption());
    QVERIFY2(t.front.messages.first().text.contains(named), qPrintable(t.front.messages.first().text));
    // The message names the dialog that sets the key, not a file to edit.
    QVERIFY(t.front.messages.first().text.contains(QStringLiteral("«Κλειδί μεταφοράς TCP/IP»")));
    QVERIFY(!t.link().OperationInProgress);
}

void TestTcpModuleTransfer::getWithoutTransportSettingsKeepsTheStoredKeys()
{
    test::TransferRig t;
    QVERIFY(t.open());
    const QString key1 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const QString key2 = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
    TableSet stored = t.data.readCustomerRows(t.customer);
    Row &tcp = stored[QStringLiteral("Tcp")][0];
    tcp["STATION1_ENCRYPTION_KEY"] = key1;
    tcp["STATION2_ENCRYPTION_KEY"] = key2;
    t.data.writeCustomerRows(t.customer, {{QStringLiteral("Tcp"), stored.value(QStringLiteral("Tcp"))}});
    t.panel().setMemory(0x1580, ModuleImage());
    InstallStationKeySettings({});
    QVERIFY(t.runner.get(TcpModuleArea(), t.customer));
    // The keys the station uses stay; the user is told why they were not read.
    const Row row = t.data.readCustomerRows(t.customer).value(QStringLiteral("Tcp")).value(0);
    QCOMPARE(row.value("STATION1_ENCRYPTION_KEY").toString(), key1);
    QCOMPARE(row.value("STATION2_ENCRYPTION_KEY").toString(), key2);
    QCOMPARE(row.value("STATION1_IP2").toString(), QStringLiteral("alt.example.gr"));
    QCOMPARE(row.value("SIM_PASSWORD").toString(), QStringLiteral("S1mPass"));
    QVERIFY(t.front.messages.isEmpty());
    QCOMPARE(t.front.notifications.size(), 1);
    QVERIFY2(t.front.notifications.first().startsWith(TransportSettingsMissingCaption() + QLatin1Char('|')),
             qPrintable(t.front.notifications.first()));
    QVERIFY2(t.front.notifications.first().contains(QStringLiteral("Κρατήθηκαν τα αποθηκευμένα κλειδιά")),
             qPrintable(t.front.notifications.first()));
}

QTEST_GUILESS_MAIN(TestTcpModuleTransfer)
#include "tst_tcp_module_transfer.moc"
