#pragma once
// The simulated panel on a pseudo-terminal, pacing its replies as a line of the given speed would
// (8N1) after its own reply delay, and the serial port of a link with the specified timings on it.

#include "core/link/exchange.h"
#include "core/link/transports.h"
#include "panelsim/sim_endpoint.h"
#include "panelsim/sim_panel.h"

namespace delvo::bench {

struct PacedPanel {
    sim::SimPanel panel;
    sim::PtyEndpoint pty;
    SerialTransport serial;
    PanelLink link;  // the specified timings

    // False with *error when the pseudo-terminal or the port cannot be opened.
    bool open(int baud, int panelDelayMs, QString *error)
    {
        // The panel's own think time, and the line time a pseudo-terminal does not take by itself.
        panel.setPacing({panelDelayMs, baud});
        if (!pty.open(error)) {
            *error = QStringLiteral("cannot open a pseudo-terminal: ") + *error;
            return false;
        }
        sim::Attach(&pty, &panel);
        if (!serial.open(pty.devicePath(), baud, error)) {
            *error = QStringLiteral("cannot open %1: %2").arg(pty.devicePath(), *error);
            return false;
        }
        link.setTransport(&serial, LinkPath::Serial);
        return true;
    }
};

}  // namespace delvo::bench
