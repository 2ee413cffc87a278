#pragma once
// The simulated panel on a pseudo-terminal, opened as the serial port of a panel link with short
// timings: what an end-to-end test of an area transfer or a page's Get and Send needs.
//   PanelRig rig; QVERIFY(rig.open()); rig.panel().setArea(...); GetCodesArea(rig.link, ...);

#include "core/link/exchange.h"
#include "core/link/transports.h"
#include "panelsim/sim_endpoint.h"
#include "support/link_timing.h"

namespace delvo::test {

struct PanelRig {
    sim::PtyPanel sim;
    SerialTransport port;
    PanelLink link;

    PanelRig() { link.setTiming(SilencedPanelTiming()); }
    // Opens the pseudo-terminal and the port and marks the link connected.
    bool open(QString *error = nullptr);
    sim::SimPanel &panel() { return sim.panel; }
};

// The requests the panel received, in order, as their frame texts ("(56045A52)", "(555555)" …).
QStringList PanelRequests(const sim::SimPanel &panel);

}  // namespace delvo::test
