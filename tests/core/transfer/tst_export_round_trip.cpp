// A customer's own export imports back: a Get all of a panel whose every programmed byte holds an
// extreme value, the customer's export (codes included) imported into another customer, and a
// Send all of each customer to the same panel image leave the same bytes in the panel.

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "core/database/customer_json.h"
#include "core/database/data_module.h"
#include "core/programming/area.h"
#include "core/transfer/get_all.h"
#include "panelsim/sim_areas.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

using Pattern = QList<quint8>;  // repeated over every area and memory range

QByteArray filled(int size, const Pattern &pattern)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(pattern.at(i % pattern.size()));
    return bytes;
}

// The panel's state with every area and every memory range the program moves filled with the
// pattern (the simulated panel's identity and codes stay).
QJsonObject filledState(const sim::SimPanel &panel, const Pattern &pattern)
{
    QJsonObject state = panel.stateJson();
    QJsonObject areas = state.value(QStringLiteral("areas")).toObject();
    for (auto it = areas.begin(); it != areas.end(); ++it)
        it.value() = QString::fromLatin1(filled(int(it.value().toString().size() / 2), pattern).toHex().toUpper());
    QJsonArray memory;
    for (const sim::SimMemoryRange &range : sim::SimMemoryRanges())
        memory.append(QJsonObject{
            {QStringLiteral("address"), QStringLiteral("%1").arg(range.address, 4, 16, QLatin1Char('0')).toUpper()},
            {QStringLiteral("data"), QString::fromLatin1(filled(range.size, pattern).toHex().toUpper())}});
    state.insert(QStringLiteral("areas"), areas);
    state.insert(QStringLiteral("memory"), memory);
    return state;
}

QByteArray exportOf(DataModule &data, int customer)
{
    const std::optional<Row> record = ReadCustomerRecord(data.connection(DatabaseId::Customer), data.cipher(), customer);
    return record ? CustomerJson(*record, data.readCustomerRows(customer), true) : QByteArray();
}

// Send all of the customer to a panel holding image; what the panel then holds.
QJsonObject sentFrom(TransferRig &t, int customer, const QJsonObject &image)
{
    QString error;
    if (!t.panel().applyStateJson(image, &error))
        qWarning("%s", qPrintable(error));
    AllSequence sequence(t.link());
    sequence.transfer = [&t, customer](const AreaDescription &area, const QString &part) {
        return t.runner.send(area, customer, part);
    };
    const AllOutcome outcome = sequence.run(AllRequest{AllDirection::Send, Kestra32Model, {}, {}});
    if (!outcome.ok())
        qWarning() << "Send all failed:" << outcome.failed;
    return t.panel().stateJson();
}

QStringList messageTexts(const RecordingFront &front)
{
    QStringList texts;
    for (const auto &message : front.messages)
        texts << message.text;
    return texts;
}

}  // namespace

class TestExportRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownExportImportsBack_data();
    void ownExportImportsBack();
};

void TestExportRoundTrip::ownExportImportsBack_data()
{
    QTest::addColumn<Pattern>("pattern");
    QTest::newRow("all FF") << Pattern{0xFF};
    QTest::newRow("all 00") << Pattern{0x00};
    // Highest and lowest of a byte, of its sign and of its nibbles, and BCD digits beyond 9.
    QTest::newRow("extremes") << Pattern{0xFF, 0x00, 0x80, 0x7F, 0xFE, 0x01, 0x9A, 0xA9, 0x0F, 0xF0, 0x64, 0x63, 0x1F};
    QTest::newRow("extremes, shifted") << Pattern{0x7F, 0x80, 0x01, 0xFE, 0x00, 0xFF, 0xF0, 0x0F, 0xA9, 0x9A, 0x63};
}

void TestExportRoundTrip::ownExportImportsBack()
{
    QFETCH(Pattern, pattern);
    TransferRig t;
    QVERIFY(t.open());
    QString error;
    const QJsonObject image = filledState(t.panel(), pattern);
    QVERIFY2(t.panel().applyStateJson(image, &error), qPrintable(error));

    AllSequence get(t.link());
    get.transfer = [&t](const AreaDescription &area, const QString &part) { return t.runner.get(area, t.customer, part); };
    const AllOutcome got = get.run(AllRequest{});
    QVERIFY2(got.ok(), qPrintable(got.failed.join(QLatin1Char(' '))));

    const QByteArray json = exportOf(t.data, t.customer);
    QVERIFY(!json.isEmpty());
    const int other = t.db.addCustomer(QStringLiteral("Άλλος"));
    const std::optional<Row> otherRecord =
        ReadCustomerRecord(t.data.connection(DatabaseId::Customer), t.data.cipher(), other);
    QVERIFY(otherRecord);
    RowProblem problem;
    const std::optional<CustomerImport> import =
        ParseCustomerJson(json, *otherRecord, t.data.readCustomerRows(other), &problem);
    QVERIFY2(import, qPrintable(problem.text()));
    WriteCustomerImport(t.data, other, *import);
    // Stored as it was exported, value for value.
    QCOMPARE(exportOf(t.data, other), json);

    // The same bytes, and the same messages where a Send refuses what the Get stored.
    const QJsonObject fromGet = sentFrom(t, t.customer, image);
    const QStringList getMessages = messageTexts(t.front);
    t.front.messages.clear();
    const QJsonObject fromImport = sentFrom(t, other, image);
    QVERIFY(fromImport == fromGet);
    QCOMPARE(messageTexts(t.front), getMessages);
}

QTEST_GUILESS_MAIN(TestExportRoundTrip)
#include "tst_export_round_trip.moc"
