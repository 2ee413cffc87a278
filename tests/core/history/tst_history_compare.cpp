// Snapshots compared field by field: two hand-written images of the codes area decoded through the
// area's own Get and named by the page's captions, secrets masked; an image that lacks what the
// Get reads is refused; and a snapshot restored into the record and sent leaves the panel as it
// was when the snapshot was taken.

#include <QTest>

#include "core/areas/codes.h"
#include "core/areas/phones.h"
#include "core/history/field_difference.h"
#include "core/history/history_compare.h"
#include "core/history/image_decode.h"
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

// 97 codes rows numbered as a customer's, and an empty technician row.
TableSet codesBase()
{
    Rows codes;
    for (int n = 1; n <= 97; ++n)
        codes << Row{{QStringLiteral("CODE_NUMBER"), n}};
    return {{QStringLiteral("Codes"), codes}, {QStringLiteral("Technician"), {Row()}}};
}

PanelImage areaImage(quint8 area, const QByteArray &bytes)
{
    return PanelImage::fromRuns({{{area, 0}, bytes}});
}

QStringList described(const AreaDifference &difference)
{
    QStringList lines;
    for (const FieldChange &c : difference.changes)
        lines << c.describe();
    return lines;
}

}  // namespace

class TestHistoryCompare : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void imageTextRoundTrip();
    void handWrittenImagesDifferByCaption();
    void imageMissingWhatTheGetReadsIsRefused();
    void restoreThenSendLeavesThePanelAsTheSnapshot();
};

void TestHistoryCompare::imageTextRoundTrip()
{
    const PanelImage image = PanelImage::fromRuns({{{0x04, 0}, QByteArray::fromHex("0102")},
                                                   {{0x04, 2}, QByteArray::fromHex("03")},
                                                   {{PanelPlace::kMemoryPlace, 0x07CB}, QByteArray::fromHex("A5")}});
    // Touching runs are one; memory comes first.
    QCOMPARE(image.toText(), QStringLiteral("memory 07cb a5\narea 04 0 010203"));
    QCOMPARE(PanelImage::fromText(image.toText()), std::optional<PanelImage>(image));
    for (const char *bad : {"area 04 0 0", "area zz 0 01", "memory 07cb", "block 04 0 01", "area 04 -1 01"})
        QVERIFY2(!PanelImage::fromText(QString::fromLatin1(bad)), bad);
}

void TestHistoryCompare::handWrittenImagesDifferByCaption()
{
    const QByteArray before = PlainCodesImage();
    QByteArray after = before;
    after.replace(3, 3, QByteArray::fromHex("5678FF"));  // code 2: 1234 -> 5678
    after[293] = char(0x31);                             // code 3: level 3, partition 1
    after.replace(486, 2, QByteArray::fromHex("9876"));  // the technician code
    const TableSet base = codesBase();
    const std::optional<TableSet> a = DecodeImage(CodesArea(), QString(), 1, 0x70, areaImage(0x04, before), base);
    const std::optional<TableSet> b = DecodeImage(CodesArea(), QString(), 1, 0x70, areaImage(0x04, after), base);
    QVERIFY(a && b);
    QCOMPARE(a->value("Codes").at(1).value("CODE").toString(), QStringLiteral("1234"));
    QCOMPARE(b->value("Codes").at(1).value("CODE").toString(), QStringLiteral("5678"));

    const AreaDifference difference = CompareAreaRows(CodesArea(), *a, *b);
    QCOMPARE(described(difference),
             (QStringList{u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 2, Κωδικός: άλλαξε (••••)"),
                          u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Τμήμα που ανήκει: 0 → 1"),
                          u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Αλλαγή κωδικών: Ναι → Όχι"),
                          u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Αλλαγή τμήματος: Ναι → Όχι"),
                          u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Επίπεδο κωδικού: ΚΥΡΙΟΣ ΚΩΔΙΚΟΣ → "
                             "2ος ΒΟΗΘΗΤΙΚΟΣ"),
                          u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 3, Αλλαγή ώρας-ημερομηνίας Αυτόματη "
                             "όπλιση-αφόπλιση: Ναι → Όχι"),
                          u8("Προγραμματισμός κωδικών, Κωδικός τεχνικού: άλλαξε (••••)")}));
    // Nothing of a secret is in a change: not its value, masked or not.
    for (const FieldChange &c : difference.changes) {
        if (c.column == QLatin1String("CODE") || c.column == QLatin1String("TECHNICIAN_CODE")) {
            QVERIFY(c.secret);
            QCOMPARE(c.before, SecretMask());
            QCOMPARE(c.after, SecretMask());
        }
    }
    // 97 codes × 9 fields + 3 technician fields, 7 of them changed.
    QCOMPARE(difference.equal, 97 * 9 + 3 - 7);
    QVERIFY(CompareAreaRows(CodesArea(), *a, *a).changes.isEmpty());
}

void TestHistoryCompare::imageMissingWhatTheGetReadsIsRefused()
{
    const TableSet base = codesBase();
    // Short of its last block, and of another area.
    QVERIFY(!DecodeImage(CodesArea(), QString(), 1, 0x70, areaImage(0x04, PlainCodesImage().left(420)), base));
    QVERIFY(!DecodeImage(CodesArea(), QString(), 1, 0x70, areaImage(0x06, PlainCodesImage()), base));
    QVERIFY(!DecodeImage(CodesArea(), QString(), 1, 0x70, PanelImage(), base));
}

void TestHistoryCompare::restoreThenSendLeavesThePanelAsTheSnapshot()
{
    TransferRig t;
    QVERIFY(t.open());
    PanelHistory &history = PanelHistory::of(t.data);
    QByteArray first = t.panel().area(0x04);
    first.replace(0, 3, QByteArray::fromHex("2580FF"));
    t.panel().setArea(0x04, first);
    QVERIFY(t.runner.get(CodesArea(), t.customer));
    const Snapshot taken = history.snapshots(t.customer).constLast();

    // Someone changes code 5 at the keypad; the next visit reads it into the record.
    QByteArray second = first;
    second.replace(12, 3, QByteArray::fromHex("9999FF"));
    t.panel().setArea(0x04, second);
    QVERIFY(t.runner.get(CodesArea(), t.customer));
    const Snapshot later = history.snapshots(t.customer).constLast();
    QString problem;
    const std::optional<AreaDifference> between =
        CompareSnapshots(history, taken, later, t.data.readCustomerRows(t.customer), &problem);
    QVERIFY2(between, qPrintable(problem));
    QCOMPARE(described(*between), QStringList{u8("Προγραμματισμός κωδικών, Αριθμός κωδικού 5, Κωδικός: άλλαξε (••••)")});

    // The earlier state back into the record, previewed first, then sent.
    const std::optional<RestorePlan> plan = PlanRestore(history, taken, t.data.readCustomerRows(t.customer), &problem);
    QVERIFY2(plan, qPrintable(problem));
    QCOMPARE(described(plan->changes), described(*between));
    QCOMPARE(plan->rows.keys(), (QStringList{"Codes", "Technician"}));
    t.data.writeCustomerRows(t.customer, plan->rows);
    QVERIFY(CompareWithRecord(history, taken, t.data.readCustomerRows(t.customer))->changes.isEmpty());
    QVERIFY(t.runner.send(CodesArea(), t.customer));
    QCOMPARE(t.panel().area(0x04), first);
    QVERIFY(t.front.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestHistoryCompare)
#include "tst_history_compare.moc"
