/*
 * Runs the five-step area contract and supplies its helpers: a rig of database, customer,
 * simulated panel and transfer runner, and a PanelBytes value that loads bytes into the panel,
 * reads the same ranges back and prints them in hex. The steps run in order and depend on one
 * another. Step 1's rows are the ones edited in step 3, the snapshot for steps 4 and 5 is taken
 * after that edit, and the fault added in step 4 stays in place through step 5. A failure inside a
 * helper is reported through QTest and only returns from that helper.
 */
#include "support/area_contract.h"

#include <QTest>

#include "core/database/data_module.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/transfer/transfer_runner.h"
#include "panelsim/sim_panel.h"
#include "support/database_fixture.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

namespace delvo::test {

// Members are initialised in their declaration order, so the database is started before
// addCustomer uses it and panelRig exists before the runner takes its link.
TransferRig::TransferRig()
    : data(db.start()),
      customer(db.addCustomer(QStringLiteral("Rig"))),
      runner(data, panelRig.link, WriteBack::Commit)
{
}

// Only the listed areas and ranges are set; everything else in the panel keeps its bytes.
void PanelBytes::writeTo(sim::SimPanel &panel) const
{
    for (auto it = areas.cbegin(); it != areas.cend(); ++it)
        panel.setArea(it.key(), it.value());
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        panel.setMemory(it.key(), it.value());
}

// This object's keys and lengths serve as the template, so the result has the same shape and ==
// compares like with like; a 6-byte range at 0x20F0 is read back as 6 bytes from 0x20F0.
PanelBytes PanelBytes::readFrom(const sim::SimPanel &panel) const
{
    PanelBytes now;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it)
        now.areas.insert(it.key(), panel.area(it.key()));
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        now.memory.insert(it.key(), panel.memory(it.key(), int(it.value().size())));
    return now;
}

// Area keys are printed as 2 hex digits and memory addresses as 4, one line per entry.
QString PanelBytes::describe() const
{
    QStringList parts;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it)
        parts.append(QStringLiteral("area %1: %2").arg(it.key(), 2, 16, QLatin1Char('0')).arg(QString::fromLatin1(it.value().toHex())));
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        parts.append(QStringLiteral("memory %1: %2").arg(it.key(), 4, 16, QLatin1Char('0')).arg(QString::fromLatin1(it.value().toHex())));
    return parts.join(QLatin1Char('\n'));
}

namespace {

// The area's own tables of the customer.
TableSet areaRows(DataModule &data, const AreaDescription &area, int customer)
{
    // Tables of the area that the customer lacks come back as empty row lists from value().
    const TableSet all = data.readCustomerRows(customer);
    TableSet rows;
    for (const QString &name : area.tables)
        rows.insert(name, all.value(name));
    return rows;
}

void compareRows(const TableSet &actual, const TableSet &expected)
{
    // Only the tables, rows and columns in expected are checked, so extra rows or columns in
    // actual pass.
    for (auto table = expected.cbegin(); table != expected.cend(); ++table) {
        const Rows rows = actual.value(table.key());
        for (int i = 0; i < table.value().size(); ++i) {
            QVERIFY2(i < rows.size(), qPrintable(QStringLiteral("%1 has no row %2").arg(table.key()).arg(i + 1)));
            const Row &want = table.value().at(i);
            for (auto column = want.cbegin(); column != want.cend(); ++column) {
                const QVariant got = rows.at(i).value(column.key());
                // A value matches when the QVariants are equal or their text forms are, so an int
                // 5 matches the string "5".
                QVERIFY2(got == column.value() || got.toString() == column.value().toString(),
                         qPrintable(QStringLiteral("%1 row %2 %3: got \"%4\", expected \"%5\"")
                                        .arg(table.key())
                                        .arg(i + 1)
                                        .arg(column.key(), got.toString(), column.value().toString())));
            }
        }
    }
}

}  // namespace

void RunAreaContract(const AreaContractCase &c)
{
    QVERIFY(c.area);
    TransferRig t;
    QVERIFY(t.open());
    RecordingFront &front = t.front;
    DataModule &data = t.data;
    const int customer = t.customer;
    PanelRig &rig = t.panelRig;
    TransferRunner &runner = t.runner;
    // The panel is loaded, and the model and firmware are announced on the link, before the first
    // Get.
    c.panel.writeTo(rig.panel());
    runner.panelModel = c.panelModel;
    rig.link.panel.identified(c.panelModel, c.firmwareVersion);

    // 1. The Get gives the rows.
    QVERIFY2(runner.get(*c.area, customer, c.part), qPrintable(rig.panel().log().join(QLatin1Char('\n'))));
    const TableSet got = areaRows(data, *c.area, customer);
    compareRows(got, c.expectedRows);
    // compareRows can only return from itself on failure, so the test status has to be checked
    // here.
    if (QTest::currentTestFailed())
        return;

    // 2. Sent back unedited, the panel holds what it held.
    for (auto it = c.panel.areas.cbegin(); it != c.panel.areas.cend(); ++it)
        rig.panel().setArea(it.key(), QByteArray(it.value().size(), '\0'));
    for (auto it = c.panel.memory.cbegin(); it != c.panel.memory.cend(); ++it)
        rig.panel().setMemory(it.key(), QByteArray(it.value().size(), '\0'));
    QVERIFY(runner.send(*c.area, customer, c.part));
    const PanelBytes roundTrip = c.panel.readFrom(rig.panel());
    QVERIFY2(roundTrip == c.panel, qPrintable(QStringLiteral("after the Send:\n%1\nexpected:\n%2")
                                                  .arg(roundTrip.describe(), c.panel.describe())));

    // 3. The edited rows leave the expected bytes.
    if (c.edit) {
        // The edit works on a copy of step 1's rows and is stored before the Send, which reads
        // from the database.
        TableSet rows = got;
        c.edit(rows);
        data.writeCustomerRows(customer, rows);
        QVERIFY(runner.send(*c.area, customer, c.part));
        // Only the ranges named in expectedAfterEdit are read and compared.
        const PanelBytes edited = c.expectedAfterEdit.readFrom(rig.panel());
        QVERIFY2(edited == c.expectedAfterEdit, qPrintable(QStringLiteral("after the edited Send:\n%1\nexpected:\n%2")
                                                               .arg(edited.describe(), c.expectedAfterEdit.describe())));
    }

    // 4. A Get that breaks off at request k changes no row.
    const TableSet before = data.readCustomerRows(customer);
    // The panel gets its original bytes again, so the only cause of failure is the fault.
    c.panel.writeTo(rig.panel());
    // The garbled request is counted on from the requests seen so far: with 10 already made and
    // failingRequest 2, the fault targets request 12.
    rig.panel().addFault({sim::SimFault::Garble, rig.panel().counters().requests + c.failingRequest, 0});
    front.messages.clear();
    QVERIFY(!runner.get(*c.area, customer, c.part));
    QVERIFY(!front.messages.isEmpty());
    // The last message reported to the user must carry the link's failure caption.
    QCOMPARE(front.messages.last().caption, PanelLink::failureCaption());
    QVERIFY2(data.readCustomerRows(customer) == before, "a failed Get changed the customer's rows");
    // A failed Get must not leave the link marked busy.
    QVERIFY(!rig.link.OperationInProgress);

    // 5. A Send that breaks off changes nothing in the database.
    QVERIFY(!runner.send(*c.area, customer, c.part));
    QVERIFY2(data.readCustomerRows(customer) == before, "a failed Send changed the customer's rows");
    rig.panel().clearFaults();
}

}  // namespace delvo::test
