#pragma once
// The contract every programming area keeps, run end to end: the area's transfer through the
// transfer runner, over a pseudo-terminal, against the simulated panel, into a customer's rows in
// a real database. A page's test fills one AreaContractCase per panel image and calls
// RunAreaContract; everything below is checked for it:
//   1. a Get of the hand-written panel image gives the expected rows;
//   2. a Send of those rows, unedited, leaves the panel's bytes exactly as they were;
//   3. a Send after the edit leaves exactly the expected bytes;
//   4. a Get whose request k never gets through fails, with the link's message, and leaves every
//      row as it was;
//   5. a Send whose request k never gets through fails and leaves the database as it was.
//
//   void TestZones::contract_data() { QTest::addColumn<AreaContractCase>("c"); QTest::newRow(…) << c; }
//   void TestZones::contract() { QFETCH(AreaContractCase, c); RunAreaContract(c); }

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <functional>

#include "core/base/rows.h"
#include "core/link/connection.h"
#include "core/transfer/transfer_runner.h"
#include "support/database_fixture.h"
#include "support/panel_rig.h"
#include "support/recording_front.h"

namespace delvo {
struct AreaDescription;
namespace sim {
class SimPanel;
}
}  // namespace delvo

namespace delvo::test {

// A customer in a fresh database, the simulated panel on a pseudo-terminal, and a transfer runner
// between them that commits what a Get brings.
struct TransferRig {
    RecordingFront front;
    DatabaseFixture db;
    DataModule &data;
    int customer;
    PanelRig panelRig;
    TransferRunner runner;

    TransferRig();
    bool open() { return panelRig.open(); }
    sim::SimPanel &panel() { return panelRig.panel(); }
    PanelLink &link() { return panelRig.link; }
};

// Bytes in the panel: images of areas by area byte, and memory by start address.
struct PanelBytes {
    QMap<quint8, QByteArray> areas;
    QMap<int, QByteArray> memory;

    void writeTo(sim::SimPanel &panel) const;
    // The same areas and ranges as they now stand in the panel.
    PanelBytes readFrom(const sim::SimPanel &panel) const;
    bool operator==(const PanelBytes &other) const = default;
    QString describe() const;  // hex, for failure messages
};

struct AreaContractCase {
    const AreaDescription *area = nullptr;
    QString part;                  // one part of an area sent in parts; empty: every part of the model
    int panelModel = Kestra32Model;
    quint8 firmwareVersion = 0;    // of the connected panel, with panelModel (link.panel)
    PanelBytes panel;              // what the panel holds before the Get, written from the byte layout
    TableSet expectedRows;         // per table, rows by position; only the columns given are compared
    std::function<void(TableSet &rows)> edit;  // an edit of the customer's rows before the second Send
    PanelBytes expectedAfterEdit;  // the panel's bytes after that Send (the same areas and ranges)
    int failingRequest = 2;        // the request that never gets through in steps 4 and 5
};

// Runs steps 1 to 5; a failure is reported through QTest (check QTest::currentTestFailed() after).
void RunAreaContract(const AreaContractCase &c);

}  // namespace delvo::test

Q_DECLARE_METATYPE(delvo::test::AreaContractCase)
