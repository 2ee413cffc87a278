// Every registered area, against the simulated panel over a pseudo-terminal, through the transfer
// runner: a Get into a new customer's rows and a Send of them leave the panel's memory as it was,
// and a dead link fails with the link's message and leaves the rows as they were. An area joins
// by registering.

#include <QSet>
#include <QTest>

#include "core/areas/registry.h"
#include "core/database/data_module.h"
#include "core/database/schema.h"
#include "core/link/exchange.h"
#include "core/transfer/transfer_runner.h"
#include "panelsim/sim_panel.h"
#include "support/area_contract.h"

using namespace delvo;
using namespace delvo::test;

namespace {

// Every part an area has for any model, each once, in order ({""} for an area of one piece).
QStringList everyPart(const AreaDescription &area)
{
    if (area.parts.isEmpty())
        return {QString()};
    return area.parts;
}

}  // namespace

class TestRegistryWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAreUniqueAndComplete();
    void getThenSendLeavesThePanelAsItWas_data();
    void getThenSendLeavesThePanelAsItWas();
    void deadLinkChangesNoRow_data();
    void deadLinkChangesNoRow();
};

void TestRegistryWalk::namesAreUniqueAndComplete()
{
    QSet<QString> names;
    for (const AreaDescription *area : Areas()) {
        QVERIFY2(!names.contains(area->name), qPrintable(area->name));
        names.insert(area->name);
        QVERIFY(FindArea(area->name) == area);
        QVERIFY2(!area->tables.isEmpty() && area->get && area->send, qPrintable(area->name));
        QVERIFY2(!area->images.isEmpty() || !area->memory.isEmpty(), qPrintable(area->name));
        for (const QString &table : area->tables)
            QVERIFY2(FindTable(table) && FindTable(table)->perCustomer, qPrintable(area->name + QLatin1Char(' ') + table));
    }
    // The areas built so far, by the names the command line takes.
    for (const char *name : {"parameters", "times", "zones", "zone-descriptions", "codes", "pgm", "phones", "encoder",
                             "wireless", "access", "power-supplies", "tcp-module", "sms"})
        QVERIFY2(names.contains(QLatin1String(name)), name);
}

void TestRegistryWalk::getThenSendLeavesThePanelAsItWas_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("part");
    for (const AreaDescription *area : Areas())
        for (const QString &part : everyPart(*area))
            QTest::newRow(qPrintable(part.isEmpty() ? area->name : area->name + QLatin1Char('/') + part))
                << area->name << part;
}

void TestRegistryWalk::getThenSendLeavesThePanelAsItWas()
{
    QFETCH(QString, area);
    QFETCH(QString, part);
    TransferRig t;
    QVERIFY(t.open());
    // The fresh panel's programming comes back unchanged.
    const QJsonObject before = t.panel().stateJson();
    QVERIFY2(t.runner.get(*FindArea(area), t.customer, part), qPrintable(t.panel().log().join(QLatin1Char('\n'))));
    QVERIFY(t.runner.send(*FindArea(area), t.customer, part));
    QVERIFY(t.panel().stateJson() == before);
    QVERIFY(t.front.messages.isEmpty());
    QVERIFY(!t.link().OperationInProgress);
}

void TestRegistryWalk::deadLinkChangesNoRow_data()
{
    getThenSendLeavesThePanelAsItWas_data();
}

void TestRegistryWalk::deadLinkChangesNoRow()
{
    QFETCH(QString, area);
    QFETCH(QString, part);
    TransferRig t;
    QVERIFY(t.open());
    const TableSet rowsBefore = t.data.readCustomerRows(t.customer);
    t.panel().addFault({sim::SimFault::Garble, 1, 0});  // nothing gets through
    QVERIFY(!t.runner.get(*FindArea(area), t.customer, part));
    QCOMPARE(t.front.messages.size(), 1);
    QCOMPARE(t.front.messages.first().caption, PanelLink::failureCaption());
    QCOMPARE(t.front.messages.first().text, PanelLink::failureText());
    QVERIFY(t.data.readCustomerRows(t.customer) == rowsBefore);
    QVERIFY(!t.link().OperationInProgress);
}

QTEST_GUILESS_MAIN(TestRegistryWalk)
#include "tst_registry_walk.moc"
