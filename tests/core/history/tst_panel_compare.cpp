// The customer's record compared with the panel through the transfer runner and the simulated
// panel over a pseudo-terminal: hand-set bytes in the panel named field by field with the pages'
// captions and counted; an area, or zones, the model lacks counted as such; a byte changed at the panel
// between two connections reported by area against the last snapshot; and the panel's value of
// one field taken into the record, leaving every other field as it was.

#include <QTest>

#include "core/areas/codes.h"
#include "core/areas/tcp_module.h"
#include "core/areas/times.h"
#include "core/areas/zone_descriptions.h"
#include "core/areas/zones.h"
#include "core/database/data_module.h"
#include "core/history/history_compare.h"
#include "core/history/panel_compare.h"
#include "core/history/snapshot_store.h"
#include "core/programming/area.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"
#include "support/codes_images.h"

using namespace delvo;
using namespace delvo::test;

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList described(const QList<FieldChange> &changes)
{
    QStringList lines;
    for (const FieldChange &c : changes)
        lines << c.describe();
    return lines;
}


// The same with code 2 = 5678, code 3 at level 3 of partition 1, and technician code 9876.
QByteArray codesImageEdited()
{
    QByteArray image = PlainCodesImage();
    image.replace(3, 3, QByteArray::fromHex("5678FF"));
    image[293] = char(0x31);
    image.replace(486, 2, QByteArray::fromHex("9876"));
    return image;
}

const QStringList kEditedFields{
    u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 2, Κωδικός: άλλαξε (••••)"),
    u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Τμήμα που ανήκει: 0 → 1"),
    u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Αλλαγή κωδικών: Ναι → Όχι"),
    u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Αλλαγή τμήματος: Ναι → Όχι"),
    u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Επίπεδο κωδικού: ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ → 2ος ΒΟΗΘΗΤΙΚΟΣ"),
    u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Αλλαγή ώρας-ημερομηνίας Αυτόματη όπλιση-αφόπλιση: Ναι → Όχι"),
    u8("Προγραμματισμός κωδικών, Κωδικός τεχνικού: άλλαξε (••••)")};

}  // namespace

class TestPanelCompare : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handSetBytesAreNamedAndCounted();
    void whatTheModelLacksIsCounted();
    void changeBetweenConnectionsIsReportedByArea();
    void takingOneFieldChangesOnlyThatField();
};

void TestPanelCompare::handSetBytesAreNamedAndCounted()
{
    TransferRig t;
    QVERIFY(t.open());
    t.panel().setArea(0x04, PlainCodesImage());
    QVERIFY(t.runner.get(CodesArea(), t.customer));
    QVERIFY(t.runner.get(TimesArea(), t.customer));
    const int snapshots = int(PanelHistory::of(t.data).snapshots(t.customer).size());

    // Unchanged: nothing differs, and the counts say how much was compared.
    PanelComparison same = ComparePanel(t.runner, t.link(), t.data, t.customer, {&CodesArea()});
    QCOMPARE(same.differing(), 0);
    QCOMPARE(same.equal(), 97 * 9 + 3);  // 97 codes × 9 fields + the technician's 3
    QCOMPARE(same.notOnModel(), 0);
    QCOMPARE(same.countsText(), u8("Διαφορές: 0 πεδία σε 0 περιοχές · ίδια: 876 · δεν υπάρχουν στο μοντέλο: 0"));

    t.panel().setArea(0x04, codesImageEdited());
    const TableSet before = t.data.readCustomerRows(t.customer);
    PanelComparison c = ComparePanel(t.runner, t.link(), t.data, t.customer, {&CodesArea(), &TimesArea()});
    QCOMPARE(c.comparedAreas(), (QStringList{"codes", "times"}));
    QCOMPARE(c.differingAreas(), QStringList{"codes"});
    QCOMPARE(described(c.find("codes")->difference.changes), kEditedFields);
    QCOMPARE(c.find("codes")->difference.equal, 97 * 9 + 3 - 7);
    QVERIFY(c.find("times")->difference.changes.isEmpty());
    QVERIFY(c.find("times")->difference.equal > 0);
    QCOMPARE(c.differing(), 7);
    QCOMPARE(c.equal(), 97 * 9 + 3 - 7 + c.find("times")->difference.equal);
    QVERIFY(!c.stopped);
    // The record's value stands first, the panel's second; secrets are never shown.
    const FieldChange &part = c.find("codes")->difference.changes.at(1);
    QCOMPARE(part.before, QStringLiteral("0"));
    QCOMPARE(part.after, QStringLiteral("1"));
    // The compare changed nothing of the customer, and recorded each read like any read.
    QCOMPARE(t.data.readCustomerRows(t.customer), before);
    QCOMPARE(PanelHistory::of(t.data).snapshots(t.customer).size(), snapshots + 3);
    QVERIFY(t.front.messages.isEmpty());
}

void TestPanelCompare::whatTheModelLacksIsCounted()
{
    TransferRig t;
    QVERIFY(t.open());
    t.runner.panelModel = LumenModel;
    const PanelComparison c = ComparePanel(t.runner, t.link(), t.data, t.customer, {&TcpModuleArea()});
    QCOMPARE(c.areas.size(), 1);
    QVERIFY(!c.areas.first().onModel);
    // Two stations × (two addresses × 6 + two test times) + two keys + the SIM's 3.
    QCOMPARE(c.notOnModel(), 33);
    QCOMPARE(c.countsText(), u8("Διαφορές: 0 πεδία σε 0 περιοχές · ίδια: 0 · δεν υπάρχουν στο μοντέλο: 33"));
    QVERIFY(c.comparedAreas().isEmpty());
    QVERIFY(PanelRequests(t.panel()).isEmpty());

    // A Kestra32 reads the panel's 16 zones and the expansion's 16, not the Lumen's 16: the zones
    // image gives 13 columns of each zone (all but the description, which the descriptions give),
    // so the Lumen's rows are 16 × 13 fields not on the model; the description column the zones
    // never read is not counted at all.
    t.runner.panelModel = Kestra32Model;
    QVERIFY(t.runner.get(ZonesArea(), t.customer));
    QVERIFY(t.runner.get(ZoneDescriptionsArea(), t.customer));
    const PanelComparison zones = ComparePanel(t.runner, t.link(), t.data, t.customer, {&ZonesArea(), &ZoneDescriptionsArea()});
    QCOMPARE(zones.differing(), 0);
    QCOMPARE(zones.areas.at(0).notOnModel, 16 * 13);
    QCOMPARE(zones.areas.at(0).difference.equal, 32 * 13);
    QCOMPARE(zones.areas.at(1).notOnModel, 16);
    QCOMPARE(zones.areas.at(1).difference.equal, 32);
}

void TestPanelCompare::changeBetweenConnectionsIsReportedByArea()
{
    TransferRig t;
    QVERIFY(t.open());
    SetSnapshotOrigin([] { return SnapshotOrigin{QStringLiteral("anna"), QStringLiteral("ws-2"), QString(), QString()}; });
    t.panel().setArea(0x04, PlainCodesImage());
    QVERIFY(t.runner.get(CodesArea(), t.customer));
    QVERIFY(t.runner.send(TimesArea(), t.customer));
    SetSnapshotOrigin({});
    const Snapshot lastCodes = PanelHistory::of(t.data).snapshots(t.customer, "codes").constLast();

    // The connection ends; at the keypad someone changes code 2; the next connection compares.
    t.link().LinkConnected = false;
    t.panelRig.port.close();
    t.panel().resetSession();
    QByteArray keypad = PlainCodesImage();
    keypad.replace(3, 3, QByteArray::fromHex("4321FF"));
    t.panel().setArea(0x04, keypad);
    QVERIFY(t.panelRig.port.open(t.panelRig.sim.devicePath(), 9600));
    t.link().LinkConnected = true;

    const PanelComparison c = ComparePanel(t.runner, t.link(), t.data, t.customer, {&CodesArea(), &TimesArea()});
    QVERIFY(c.changedSince());
    const AreaComparison *codes = c.areas.at(0).area == &CodesArea() ? &c.areas.at(0) : nullptr;
    QVERIFY(codes);
    QVERIFY(codes->changedSince());
    QCOMPARE(codes->parts.size(), 1);
    QCOMPARE(codes->parts.first().last->id, lastCodes.id);
    QCOMPARE(described(codes->parts.first().changesSince),
             QStringList{u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 2, Κωδικός: άλλαξε (••••)")});
    const QString when = lastCodes.takenAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    QCOMPARE(codes->changedSinceTexts(),
             QStringList{u8("Άλλαξε στον πίνακα μετά την τελευταία λήψη της %1 (anna, ws-2): 1 πεδία").arg(when)});
    // The times were last written; the panel still holds what was written.
    QVERIFY(!c.areas.at(1).changedSince());
    QVERIFY(c.areas.at(1).changedSinceTexts().isEmpty());
    QCOMPARE(c.differingAreas(), QStringList{"codes"});

    // Compared again at once: the read of this compare is now the last snapshot.
    const PanelComparison again = ComparePanel(t.runner, t.link(), t.data, t.customer, {&CodesArea()});
    QVERIFY(!again.changedSince());
    QCOMPARE(again.differing(), 1);
}

void TestPanelCompare::takingOneFieldChangesOnlyThatField()
{
    TransferRig t;
    QVERIFY(t.open());
    t.panel().setArea(0x04, PlainCodesImage());
    QVERIFY(t.runner.get(CodesArea(), t.customer));
    t.panel().setArea(0x04, codesImageEdited());
    const TableSet before = t.data.readCustomerRows(t.customer);
    PanelComparison c = ComparePanel(t.runner, t.link(), t.data, t.customer, {&CodesArea()});
    QCOMPARE(c.differing(), 7);

    // Code 3's partition only.
    const FieldChange part = c.find("codes")->difference.changes.at(1);
    QCOMPARE(part.column, QStringLiteral("BELONG_PART"));
    QVERIFY(!t.data.inTransaction(DatabaseId::Customer));
    TakeFromPanel(t.data, c, "codes", {part});
    QVERIFY(t.data.inTransaction(DatabaseId::Customer));
    const TableSet after = t.data.readCustomerRows(t.customer);
    QCOMPARE(after.value("Codes").at(2).value("BELONG_PART").toInt(), 1);
    QCOMPARE(after.value("Codes").at(2).value("CODE_LEVEL"), before.value("Codes").at(2).value("CODE_LEVEL"));
    QCOMPARE(after.value("Codes").at(1).value("CODE"), before.value("Codes").at(1).value("CODE"));
    QCOMPARE(after.value("Technician"), before.value("Technician"));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != QLatin1String("Codes"))
            QCOMPARE(after.value(it.key()), it.value());
    for (int r = 0; r < before.value("Codes").size(); ++r)
        if (r != 2)
            QCOMPARE(after.value("Codes").at(r), before.value("Codes").at(r));
    // The compare now names the six others.
    QStringList rest = kEditedFields;
    rest.removeAt(1);
    QCOMPARE(described(c.find("codes")->difference.changes), rest);
    QCOMPARE(c.differing(), 6);
    QCOMPARE(c.equal(), 97 * 9 + 3 - 6);

    // The whole area: the record is then the panel's.
    TakeFromPanel(t.data, c, "codes");
    QCOMPARE(c.differing(), 0);
    QCOMPARE(t.data.readCustomerRows(t.customer).value("Codes").at(1).value("CODE").toString(), QStringLiteral("5678"));
    t.data.rollback(DatabaseId::Customer);
    QCOMPARE(t.data.readCustomerRows(t.customer), before);
}

QTEST_GUILESS_MAIN(TestPanelCompare)
#include "tst_panel_compare.moc"
