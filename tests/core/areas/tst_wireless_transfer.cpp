// The wireless area end to end against the simulated panel over a pseudo-terminal: the rows a
// hand-written memory map gives for a Kestra32 and a Lumen, the exact bytes a Send leaves across
// the whole map, the 17 blocks in their order, the delete mask in sending order and the factory
// reset, and what a block that fails half way does.

#include <QTest>

#include "core/areas/registry.h"
#include "core/areas/wireless.h"
#include "core/base/text.h"
#include "core/database/data_module.h"
#include "core/link/frame.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// The wireless map from 0x3400 to 0x5C5F, and what a peripheral holds at each of its addresses.
constexpr int kMapBase = 0x3400;
constexpr int kMapBytes = 0x5C60 - 0x3400;

struct Peripheral {
    int n;            // 1..48
    quint8 type;      // 0x3401 + (n-1)
    quint8 zone;      // 0x3600 + (n-1)
    quint8 pgm1;      // 0x3D00 + 2(n-1)
    quint8 pgm2;
    quint8 loss;      // 0x4D00 + (n-1)
    quint8 siren;     // 0x4E00 + (n-1)
    const char *sound;  // 0x4F00 + 6(n-1): six bytes
    quint8 remotePgm; // 0x5400 + (n-1)
    quint8 fire;      // 0x5B00 + (n-1)
    quint8 terminal1; // 0x5C00 + 2(n-1)
    quint8 terminal2;
};

// What every position not listed holds (the state a fresh panel leaves).
Peripheral plain(int n)
{
    return {n, 0x00, 0, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0};
}

QByteArray Map(quint8 receiverTamper, const char *receiver, const QList<Peripheral> &listed)
{
    QByteArray map(kMapBytes, '\0');
    auto put = [&map](int address, const QByteArray &bytes) { map.replace(address - kMapBase, bytes.size(), bytes); };
    map[0] = char(receiverTamper);
    put(0x3800, QByteArray::fromHex(receiver));
    for (int n = 1; n <= 48; ++n) {
        Peripheral p = plain(n);
        for (const Peripheral &l : listed)
            if (l.n == n)
                p = l;
        const int i = n - 1;
        put(0x3401 + i, QByteArray(1, char(p.type)));
        put(0x3600 + i, QByteArray(1, char(p.zone)));
        put(0x3D00 + 2 * i, QByteArray(1, char(p.pgm1)) + char(p.pgm2));
        put(0x4D00 + i, QByteArray(1, char(p.loss)));
        put(0x4E00 + i, QByteArray(1, char(p.siren)));
        put(0x4F00 + 6 * i, QByteArray::fromHex(p.sound));
        put(0x5400 + i, QByteArray(1, char(p.remotePgm)));
        put(0x5B00 + i, QByteArray(1, char(p.fire)));
        put(0x5C00 + 2 * i, QByteArray(1, char(p.terminal1)) + char(p.terminal2));
    }
    return map;
}

PanelBytes Panel(const QByteArray &map)
{
    PanelBytes bytes;
    bytes.memory.insert(kMapBase, map);
    return bytes;
}

void setByte(QByteArray &map, int address, quint8 value)
{
    map[address - kMapBase] = char(value);
}

// Expected rows by position: only the columns given are compared.
Rows PeripheralRows(const QMap<int, Row> &byNumber)
{
    Rows rows;
    for (int n = 1; n <= 48; ++n)
        rows.append(byNumber.value(n));
    return rows;
}

// ---- Kestra32 ----

const QList<Peripheral> kKestra32 = {
    // remote, tamper on, audible panic: 0x21; partition 1, keys PGM 7 and 12, panic PGM 3
    {1, 0x21, 1, 7, 12, 3, 0xFF, "010101010205", 3, 0x8F, 0, 0},
    // remote bypassed, tamper off, panic drives a PGM: 0xF1
    {2, 0xF1, 2, 1, 2, 3, 0xFF, "010101010205", 4, 0x8F, 0, 0},
    // motion detector, zone 5, loss 12 h
    {3, 0x02, 5, 0, 0, 12, 0xFF, "010101010205", 1, 0x8F, 0, 0},
    // siren: partitions 1 and 2, signalling from 1 (0x13), fire 1 and 2 with flash (0x83),
    // sounds 2 3 1 5, level 2, shock 7; tamper zone 20; loss 24 h
    {5, 0x07, 20, 0, 0, 24, 0x13, "020301050107", 1, 0x83, 0, 0},
    // panic button, silent: 0x18, partition 2
    {9, 0x18, 2, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0},
    // magnetic contact with I/O: terminal 1 zone input 5, terminal 2 PGM output 3
    {10, 0x0A, 9, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0x05, 0x83},
    // position 17 is empty, though its other bytes are programmed
    {17, 0x00, 7, 4, 5, 10, 0x21, "030303030002", 6, 0x01, 0x06, 0x00},
    // gas detector bypassed: 0x4B, zone 32
    {33, 0x4B, 32, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0},
    // smoke detector, tamper off: 0x83
    {40, 0x83, 11, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0},
    // WPS terminal, PGM 18, loss 99 h
    {48, 0x09, 18, 0, 0, 99, 0xFF, "010101010205", 1, 0x8F, 0, 0},
};

AreaContractCase Kestra32Case()
{
    AreaContractCase c;
    c.area = &WirelessArea();
    c.panelModel = Kestra32Model;
    // Receiver tamper not supervised; jamming: central station, 15 min; loss: alarm + central
    // station, 18 h.
    const QByteArray map = Map(0x80, "020F0312", kKestra32);
    c.panel = Panel(map);
    const QVariant yes(true), no(false);
    c.expectedRows[QLatin1String(kWirelessPeripheralsTable)] = PeripheralRows({
        {1, {{"TYPE", u("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ")}, {"TAMPER", yes}, {"ON_OFF", no}, {"PANIC_BUTTON_TYPE", u("ΗΧΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ")},
             {"ZONE_PART", 1}, {"PGM1", 7}, {"PGM2", 12}, {"REMOTE_PANIC_BUTTON_PGM", 3}}},
        {2, {{"TYPE", u("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ")}, {"TAMPER", no}, {"ON_OFF", yes}, {"PANIC_BUTTON_TYPE", u("ΕΝΕΡΓΟΠΟΙΗΣΗ PGM")},
             {"REMOTE_PANIC_BUTTON_PGM", 4}}},
        {3, {{"TYPE", u("ΑΝΙΧΝΕΥΤΗΣ ΚΙΝΗΣΗΣ")}, {"ZONE_PART", 5}, {"LOSS_INTERVAL", 12},
             {"MAGNETIC_IO_1_TYPE", u("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")}}},
        {5, {{"TYPE", u("ΑΣΥΡΜΑΤΗ ΣΕΙΡΗΝΑ")}, {"ZONE_PART", 20}, {"LOSS_INTERVAL", 24},
             {"SIREN_PART1", yes}, {"SIREN_PART2", yes}, {"SIREN_PART3", no}, {"SIREN_SIGNAL1", yes}, {"SIREN_SIGNAL2", no},
             {"SIREN_FIRE1", yes}, {"SIREN_FIRE2", yes}, {"SIREN_FIRE3", no}, {"SIREN_FLASH", u("ΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")},
             {"SOUND_TYPE_PART_1", u("ΗΧΟΣ 2")}, {"SOUND_TYPE_PART_2", u("ΗΧΟΣ 3")}, {"SOUND_TYPE_PART_4", u("ΗΧΟΣ 5")},
             {"SOUND_LEVEL", 2}, {"SHOCK_SENSOR_SENSITIVITY", 7}}},
        {9, {{"TYPE", u("BUTTON ΠΑΝΙΚΟΥ")}, {"PANIC_BUTTON_TYPE", u("ΣΙΩΠΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ")}, {"ZONE_PART", 2}}},
        {10, {{"TYPE", u("ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ ΜΕ I/O")}, {"ZONE_PART", 9},
              {"MAGNETIC_IO_1_TYPE", u("ΕΙΣΟΔΟΣ ΖΩΝΗΣ")}, {"MAGNETIC_IO_1_ZONE_PGM", 5}, {"MAGNETIC_IO_1_CORRESPONDENCE_TYPE", u("ΖΩΝΗ")},
              {"MAGNETIC_IO_2_TYPE", u("ΕΞΟΔΟΣ PGM")}, {"MAGNETIC_IO_2_ZONE_PGM", 3}, {"MAGNETIC_IO_2_CORRESPONDENCE_TYPE", "PGM"}}},
        // Empty: the type stays what the defaults gave, the other bytes are taken.
        {17, {{"TYPE", u("ΑΝΙΧΝΕΥΤΗΣ ΚΙΝΗΣΗΣ")}, {"ZONE_PART", 7}, {"PGM1", 4}, {"PGM2", 5}, {"LOSS_INTERVAL", 10},
              {"MAGNETIC_IO_1_TYPE", u("ΕΙΣΟΔΟΣ ΖΩΝΗΣ")}, {"MAGNETIC_IO_1_ZONE_PGM", 6}}},
        {33, {{"TYPE", u("ΑΝΙΧΝΕΥΤΗΣ ΑΕΡΙΟΥ")}, {"ON_OFF", yes}, {"TAMPER", yes}, {"ZONE_PART", 32}}},
        {40, {{"TYPE", u("ΑΝΙΧΝΕΥΤΗΣ ΚΑΠΝΟΥ")}, {"TAMPER", no}, {"ZONE_PART", 11}}},
        {48, {{"TYPE", u("ΤΕΡΜΑΤΙΚΟ WPS")}, {"ZONE_PART", 18}, {"LOSS_INTERVAL", 99}}},
    });
    // Registered: 1, 2, 3, 5, 9, 10 (bits 0 1 2 4 8 9) and 33, 40, 48 (bits 0 7 15).
    c.expectedRows[QLatin1String(kWirelessReceiverTable)] = {
        {{"TAMPER", no}, {"JAMMING_OPTIONS", u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ")}, {"JAMMING_INTERVAL", 15},
         {"PERIPHERAL_LOSS_OPTIONS", u("ΣΥΝΑΓΕΡΜΟΣ + Κ.Λ.Σ.")}, {"PERIPHERAL_LOSS_INTERVAL", 18},
         {"REGISTERED_0_31", 791}, {"REGISTERED_32_47", 32897}}};

    c.edit = [](TableSet &rows) {
        Rows &peripherals = rows[QLatin1String(kWirelessPeripheralsTable)];
        peripherals[0]["ON_OFF"] = true;                     // remote 1 bypassed
        peripherals[2]["ZONE_PART"] = 6;                     // detector 3 to zone 6
        peripherals[16]["TYPE"] = u("ΑΣΥΡΜΑΤΗ ΣΕΙΡΗΝΑ");      // not enrolled: its type byte stays 0
        rows[QLatin1String(kWirelessReceiverTable)][0]["JAMMING_OPTIONS"] = u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ");
    };
    QByteArray edited = map;
    setByte(edited, 0x3401, 0x61);
    setByte(edited, 0x3602, 6);
    edited.replace(0x3800 - kMapBase, 4, QByteArray::fromHex("00000312"));  // no action: no time
    c.expectedAfterEdit = Panel(edited);
    c.failingRequest = 10;  // the fifth sound block
    return c;
}

// ---- Lumen ----

const QList<Peripheral> kLumen = {
    // remote, silent, keys PGM 2 and 1
    {1, 0x11, 0, 2, 1, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0},
    // magnetic contact, zone 9
    {4, 0x04, 9, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0},
    // flood detector bypassed: 0x46, zone 16
    {7, 0x46, 16, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0},
    // siren without tamper supervision: 0x87; tamper zone 10; partitions 1 and 2 signal both
    {12, 0x87, 10, 0, 0, 5, 0x33, "040404040003", 1, 0x81, 0, 0},
    // panic button, audible: 0x28, partition 1
    {16, 0x28, 1, 0, 0, 3, 0xFF, "010101010205", 1, 0x8F, 0, 0},
};

AreaContractCase LumenCase()
{
    AreaContractCase c;
    c.area = &WirelessArea();
    c.panelModel = LumenModel;
    // Receiver tamper supervised; jamming: no action; loss: buzzer and display (no times).
    const QByteArray map = Map(0x00, "00000100", kLumen);
    c.panel = Panel(map);
    const QVariant yes(true), no(false);
    c.expectedRows[QLatin1String(kWirelessPeripheralsTable)] = PeripheralRows({
        {1, {{"TYPE", u("ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ")}, {"PANIC_BUTTON_TYPE", u("ΣΙΩΠΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ")}, {"PGM1", 2}, {"PGM2", 1}}},
        {4, {{"TYPE", u("ΜΑΓΝΗΤΙΚΗ ΕΠΑΦΗ")}, {"ZONE_PART", 9}, {"ON_OFF", no}}},
        {7, {{"TYPE", u("ΑΝΙΧΝΕΥΤΗΣ ΥΓΡΑΣΙΑΣ")}, {"ON_OFF", yes}, {"ZONE_PART", 16}}},
        {12, {{"TYPE", u("ΑΣΥΡΜΑΤΗ ΣΕΙΡΗΝΑ")}, {"TAMPER", no}, {"ZONE_PART", 10}, {"LOSS_INTERVAL", 5},
              {"SIREN_PART1", yes}, {"SIREN_PART3", no}, {"SIREN_SIGNAL2", yes}, {"SIREN_FIRE1", yes}, {"SIREN_FIRE2", no},
              {"SIREN_FLASH", u("ΕΝΕΡΓΟΠΟΙΗΜΕΝΟ")}, {"SOUND_TYPE_PART_1", u("ΗΧΟΣ 4")}, {"SOUND_LEVEL", 1},
              {"SHOCK_SENSOR_SENSITIVITY", 3}}},
        {16, {{"TYPE", u("BUTTON ΠΑΝΙΚΟΥ")}, {"PANIC_BUTTON_TYPE", u("ΗΧΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ")}, {"ZONE_PART", 1}}},
    });
    // Registered: 1, 4, 7, 12, 16.
    c.expectedRows[QLatin1String(kWirelessReceiverTable)] = {
        {{"TAMPER", yes}, {"JAMMING_OPTIONS", u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ")}, {"PERIPHERAL_LOSS_OPTIONS", u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY")},
         {"REGISTERED_0_31", 34889}, {"REGISTERED_32_47", 0}}};

    c.edit = [](TableSet &rows) {
        Rows &peripherals = rows[QLatin1String(kWirelessPeripheralsTable)];
        peripherals[11]["SIREN_FLASH"] = u("ΑΠΕΝΕΡΓΟΠΟΙΗΜΕΝΟ");
        peripherals[15]["PANIC_BUTTON_TYPE"] = u("ΣΙΩΠΗΡΟΣ ΣΥΝΑΓΕΡΜΟΣ");
        Row &receiver = rows[QLatin1String(kWirelessReceiverTable)][0];
        receiver["PERIPHERAL_LOSS_OPTIONS"] = u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ");
        receiver["PERIPHERAL_LOSS_INTERVAL"] = 6;
    };
    QByteArray edited = map;
    setByte(edited, 0x5B0B, 0x01);
    setByte(edited, 0x3410, 0x18);
    edited.replace(0x3800 - kMapBase, 4, QByteArray::fromHex("00000206"));
    c.expectedAfterEdit = Panel(edited);
    c.failingRequest = 14;  // the fire/flash block
    return c;
}

// A rig with the Kestra32 map in the panel, read into the customer.
struct ReadRig {
    TransferRig t;
    bool open()
    {
        if (!t.open())
            return false;
        Panel(Map(0x80, "020F0312", kKestra32)).writeTo(t.panel());
        return t.runner.get(WirelessArea(), t.customer);
    }
    Rows peripherals() { return t.data.readCustomerRows(t.customer).value(QLatin1String(kWirelessPeripheralsTable)); }
    Row receiver() { return t.data.readCustomerRows(t.customer).value(QLatin1String(kWirelessReceiverTable)).value(0); }
    void markForDeletion(const QList<int> &numbers)
    {
        TableSet rows = t.data.readCustomerRows(t.customer);
        for (int n : numbers)
            rows[QLatin1String(kWirelessPeripheralsTable)][n - 1]["DELETE"] = true;
        t.data.writeCustomerRows(t.customer, rows);
    }
    // The area's own command through the runner, as the page runs it.
    bool command(bool remove, bool readAgain = true)
    {
        return t.runner.change(WirelessArea(), t.customer, [&](PanelLink &link, TableSet &tables) {
            Rows &peripherals = tables[QLatin1String(kWirelessPeripheralsTable)];
            Row &receiver = tables[QLatin1String(kWirelessReceiverTable)][0];
            const auto again = [readAgain] { return readAgain; };
            return remove ? DeleteWirelessPeripherals(link, Kestra32Model, peripherals, receiver, again)
                          : RestoreWirelessSettings(link, Kestra32Model, peripherals, receiver, again);
        });
    }
};

}  // namespace

class TestWirelessTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contract_data();
    void contract();
    void blocksTravelInTheirOrder_data();
    void blocksTravelInTheirOrder();
    void lumenDropsPeripheralsBeyondSixteen();
    void deletingTwoSendsTheMaskInOrder();
    void deleteWithNothingMarkedSendsNothing();
    void failedDeleteKeepsTheMarks();
    void factoryResetReadsTheAreaAgain();
    void receiverTimeOutsideTheBoxRangeIsSentAsStored_data();
    void receiverTimeOutsideTheBoxRangeIsSentAsStored();
};

void TestWirelessTransfer::contract_data()
{
    QTest::addColumn<AreaContractCase>("c");
    QTest::newRow("Kestra32") << Kestra32Case();
    QTest::newRow("Lumen") << LumenCase();
}

void TestWirelessTransfer::contract()
{
    QFETCH(AreaContractCase, c);
    RunAreaContract(c);
}

// Both ways: 0x66 / 0x67, address high and low, the count, in the specified order, each block at
// its progress and with the area's status text.
void TestWirelessTransfer::blocksTravelInTheirOrder_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("Get") << false;
    QTest::newRow("Send") << true;
}

void TestWirelessTransfer::blocksTravelInTheirOrder()
{
    QFETCH(bool, send);
    TransferRig t;
    QVERIFY(t.open());
    const bool ok = send ? t.runner.send(WirelessArea(), t.customer) : t.runner.get(WirelessArea(), t.customer);
    QVERIFY(ok);
    const QStringList heads = {"34 00 31", "36 00 30", "5C 00 30", "5C 30 30", "4D 00 30", "4F 00 30",
                               "4F 30 30", "4F 60 30", "4F 90 30", "4F C0 30", "4F F0 30", "38 00 04",
                               "4E 00 30", "5B 00 30", "54 00 30", "3D 00 30", "3D 30 30"};
    const QStringList requests = PanelRequests(t.panel());
    QCOMPARE(requests.size(), heads.size());
    for (int k = 0; k < heads.size(); ++k) {
        const QString head = QLatin1Char('(') + QLatin1String(send ? "67" : "66") + QString(heads[k]).remove(QLatin1Char(' '));
        QVERIFY2(requests[k].startsWith(head), qPrintable(requests[k]));
        const int count = heads[k].right(2).toInt(nullptr, 16);
        // A read is six bytes; a write carries its count of data bytes more.
        QCOMPARE(requests[k].size(), 2 + 2 * ((send ? count : 0) + 6));
    }
    for (int percent : {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 70, 75, 80, 85, 90, 95})
        QVERIFY2(t.front.progress.contains(percent), qPrintable(QString::number(percent)));
    QVERIFY(t.front.statusTexts.contains(send ? u("Αποστολή ασύρματων περιφερειακών...") : u("Λήψη ασύρματων περιφερειακών...")));
    QVERIFY(t.front.messages.isEmpty());
}

// A Lumen has positions 1 to 16: a type the panel reports beyond them is not enrolled, so the next
// Send writes it as empty.
void TestWirelessTransfer::lumenDropsPeripheralsBeyondSixteen()
{
    TransferRig t;
    QVERIFY(t.open());
    QByteArray map = Map(0x00, "00000100", kLumen);
    setByte(map, 0x3401 + 19, 0x02);  // peripheral 20
    Panel(map).writeTo(t.panel());
    t.runner.panelModel = LumenModel;
    QVERIFY(t.runner.get(WirelessArea(), t.customer));
    const Row receiver = t.data.readCustomerRows(t.customer).value(QLatin1String(kWirelessReceiverTable)).value(0);
    QCOMPARE(receiver.value("REGISTERED_0_31").toLongLong(), 34889LL);
    QVERIFY(t.runner.send(WirelessArea(), t.customer));
    QCOMPARE(t.panel().memory(0x3401 + 19, 1), QByteArray(1, '\0'));
    QCOMPARE(t.panel().memory(0x3401, 16), map.mid(1, 16));
}

void TestWirelessTransfer::deletingTwoSendsTheMaskInOrder()
{
    ReadRig r;
    QVERIFY(r.open());
    r.markForDeletion({3, 40});
    const int before = r.t.panel().counters().requests;
    QVERIFY(r.command(true));
    // 68 00, then peripherals 41-48, 33-40 (40 is bit 7), 25-32, 17-24, 9-16, 1-8 (3 is bit 2).
    const QByteArray payload = QByteArray::fromHex("6800008000000004");
    const QStringList requests = PanelRequests(r.t.panel()).mid(before);
    QCOMPARE(requests.value(0), RequestText(MakeRequest(payload)));
    QVERIFY(r.t.front.statusTexts.contains(u("Διαγραφή ασύρματων περιφερειακών...")));
    QVERIFY(r.t.front.progress.contains(90));
    // Then the whole area was read again inside the same operation.
    QCOMPARE(requests.size(), 1 + 17);
    QVERIFY(requests.at(1).startsWith(QLatin1String("(66340031")));
    QCOMPARE(r.t.front.commandStates.count(qMakePair(false, false)), 2);  // the Get, then the delete
    // The panel forgot both; every mark of the customer is cleared.
    QCOMPARE(r.t.panel().memory(0x3403, 1), QByteArray(1, '\0'));
    QCOMPARE(r.t.panel().memory(0x3428, 1), QByteArray(1, '\0'));
    for (const Row &row : r.peripherals())
        QCOMPARE(row.value("DELETE").toBool(), false);
    QCOMPARE(r.receiver().value("REGISTERED_0_31").toLongLong(), 791LL & ~4LL);
    QCOMPARE(r.receiver().value("REGISTERED_32_47").toLongLong(), 32897LL & ~128LL);
    QVERIFY(r.t.front.messages.isEmpty());
}

void TestWirelessTransfer::deleteWithNothingMarkedSendsNothing()
{
    ReadRig r;
    QVERIFY(r.open());
    const int before = r.t.panel().counters().requests;
    QVERIFY(!r.command(true));
    QCOMPARE(r.t.panel().counters().requests, before);
    QCOMPARE(r.t.front.messages.size(), 1);
    QCOMPARE(r.t.front.messages[0].caption, u("Σφάλμα διαγραφής"));
    QCOMPARE(r.t.front.messages[0].text, u("Δεν έχετε επιλέξει περιφερειακά προς διαγραφή."));
}

// The panel does not acknowledge the delete: the marks and the rows stay, nothing is read again.
void TestWirelessTransfer::failedDeleteKeepsTheMarks()
{
    ReadRig r;
    QVERIFY(r.open());
    r.markForDeletion({1, 48});
    const TableSet before = r.t.data.readCustomerRows(r.t.customer);
    r.t.panel().addFault({sim::SimFault::Garble, r.t.panel().counters().requests + 1, 0});
    QVERIFY(!r.command(true));
    QVERIFY(r.t.data.readCustomerRows(r.t.customer) == before);
    QCOMPARE(r.t.panel().memory(0x3401, 1), QByteArray(1, char(0x21)));
    QCOMPARE(r.t.front.messages.last().caption, PanelLink::failureCaption());
    QVERIFY(!r.t.link().OperationInProgress);
}

void TestWirelessTransfer::factoryResetReadsTheAreaAgain()
{
    ReadRig r;
    QVERIFY(r.open());
    // Declined: the panel is reset, the rows keep what they held.
    const TableSet before = r.t.data.readCustomerRows(r.t.customer);
    QVERIFY(!r.command(false, false));
    QVERIFY(r.t.data.readCustomerRows(r.t.customer) == before);
    QVERIFY(PanelRequests(r.t.panel()).contains(QStringLiteral("(696969)")));

    Panel(Map(0x80, "020F0312", kKestra32)).writeTo(r.t.panel());
    QVERIFY(r.command(false));
    QVERIFY(r.t.front.statusTexts.contains(u("Επαναφορά εργοστασιακών ρυθμίσεων ασύρματων περιφερειακών...")));
    QCOMPARE(r.receiver().value("REGISTERED_0_31").toLongLong(), 0LL);
    QCOMPARE(r.receiver().value("REGISTERED_32_47").toLongLong(), 0LL);
    QCOMPARE(r.receiver().value("TAMPER").toBool(), true);
    QCOMPARE(r.peripherals().at(2).value("ZONE_PART").toInt(), 0);
}

// A stored receiver time outside the box's range (a new customer's 5 h, an older file's 3 h, a
// panel's 25 h) neither stops the Send nor is corrected: the four receiver bytes at 0x3800 carry it
// as stored (a time is 0 when its list says it does not travel), and the row stays as it was.
void TestWirelessTransfer::receiverTimeOutsideTheBoxRangeIsSentAsStored_data()
{
    QTest::addColumn<QString>("jamming");
    QTest::addColumn<int>("jammingTime");
    QTest::addColumn<QString>("loss");
    QTest::addColumn<int>("lossTime");
    QTest::addColumn<QByteArray>("receiverBytes");  // at 0x3800 after the Send
    QTest::newRow("new customer: 5 h, buzzer") << u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ") << 3 << u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY") << 5
                                               << QByteArray::fromHex("00000100");
    QTest::newRow("5 h to the central station") << u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ") << 3 << u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ") << 5
                                                << QByteArray::fromHex("00000205");
    QTest::newRow("older file: 3 h") << u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ") << 3 << u("ΣΥΝΑΓΕΡΜΟΣ + Κ.Λ.Σ.") << 3
                                     << QByteArray::fromHex("00000303");
    QTest::newRow("25 h") << u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ") << 3 << u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ") << 25
                          << QByteArray::fromHex("00000219");
    QTest::newRow("24 h") << u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ") << 3 << u("ΚΕΝΤΡΟ ΛΗΨΗΣ ΣΗΜΑΤΩΝ") << 24
                          << QByteArray::fromHex("00000218");
    QTest::newRow("jamming 2 min") << u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY") << 2 << u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY") << 5
                                   << QByteArray::fromHex("01020100");
    QTest::newRow("jamming 31 min, no action") << u("ΚΑΜΜΙΑ ΕΝΕΡΓΕΙΑ") << 31 << u("ΒΟΜΒΗΤΗΣ ΚΑΙ DISPLAY") << 5
                                               << QByteArray::fromHex("00000100");
}

void TestWirelessTransfer::receiverTimeOutsideTheBoxRangeIsSentAsStored()
{
    QFETCH(QString, jamming);
    QFETCH(int, jammingTime);
    QFETCH(QString, loss);
    QFETCH(int, lossTime);
    QFETCH(QByteArray, receiverBytes);
    TransferRig t;
    QVERIFY(t.open());
    TableSet rows = t.data.readCustomerRows(t.customer);
    Row &receiver = rows[QLatin1String(kWirelessReceiverTable)][0];
    receiver["JAMMING_OPTIONS"] = jamming;
    receiver["JAMMING_INTERVAL"] = jammingTime;
    receiver["PERIPHERAL_LOSS_OPTIONS"] = loss;
    receiver["PERIPHERAL_LOSS_INTERVAL"] = lossTime;
    t.data.writeCustomerRows(t.customer, rows);
    const TableSet stored = t.data.readCustomerRows(t.customer);

    QVERIFY(t.runner.send(WirelessArea(), t.customer));
    QCOMPARE(t.panel().counters().requests, 17);
    QCOMPARE(t.panel().memory(0x3800, 4).toHex(), receiverBytes.toHex());
    QVERIFY(t.front.messages.isEmpty());
    QVERIFY(t.data.readCustomerRows(t.customer) == stored);
    QVERIFY(!t.link().OperationInProgress);
}

QTEST_GUILESS_MAIN(TestWirelessTransfer)
#include "tst_wireless_transfer.moc"
