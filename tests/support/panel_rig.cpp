/*
 * Opens the pseudo-terminal panel and a 9600-baud serial port on its device, then puts the link on
 * that port.
 */
#include "support/panel_rig.h"

namespace delvo::test {

bool PanelRig::open(QString *error)
{
    if (!sim.open(error) || !port.open(sim.devicePath(), 9600, error))
        return false;
    link.setTransport(&port, LinkPath::Serial);
    link.LinkConnected = true;
    return true;
}

QStringList PanelRequests(const sim::SimPanel &panel)
{
    QStringList requests;
    // Only lines holding " <- " are requests; the text after that marker is kept.
    for (const QString &line : panel.log())
        if (line.contains(QLatin1String(" <- ")))
            requests.append(line.section(QLatin1String(" <- "), 1));
    return requests;
}

}  // namespace delvo::test
