#pragma once
// Bus power supplies: four supplies with five outputs each, as one 49-byte image that the
// panel keeps at 0x0D70..0x0DA0, moved in one memory block.
//
// Image layout (p = supply 1..4, o = output 1..5):
//   0..3                    mains-failure delay of supply p in minutes at p-1; 0 = check off
//   4 + 10(p-1) + 2(o-1)    maximum current of output o of supply p in mA, high byte first
//   44..47                  outputs of supply p at 43+p: bit o-1 = output o in use
//   48                      tamper: bit p-1 = tamper of supply p in use

#include <QByteArray>
#include <QString>

#include "core/base/rows.h"

namespace delvo {

class PanelLink;
struct AreaDescription;

inline constexpr char kPowerSuppliesTable[] = "PowerSupplies";
// The columns of PowerSupplies for supply p (1..4) and output o (1..5), as the conversion and
// the page name them.
namespace PowerSuppliesColumn {
QString Output(int p, int o);      // PS_p_OUTPUT_o
QString MaxCurrent(int p, int o);  // PS_p_MAX_CURRENT_o
QString PowerLoss(int p);          // PS_p_POWER_LOSS
QString PowerLossInterval(int p);  // PS_p_POWER_LOSS_INTERVAL
QString Tamper(int p);             // PS_p_TAMPER
}  // namespace PowerSuppliesColumn

constexpr int kPowerSuppliesBytes = 49;
constexpr quint16 kPowerSuppliesAddress = 0x0D70;
constexpr int kPowerSupplies = 4;
constexpr int kPowerSupplyOutputs = 5;

// The image from the PowerSupplies row.
QByteArray EncodePowerSupplies(const Row &supplies);

// Sets the row from the image (a delay of 0 keeps the stored delay; 100 or more gives 30; an
// outputs byte of 32 or more turns every output on; a current above 3000 gives 700). Refuses
// (false, row untouched) fewer than 49 bytes.
bool DecodePowerSupplies(const QByteArray &image, Row &supplies);

// Get and Send of the area through the operation frame; the Get changes the row only once the
// whole block has arrived. False when nothing (or not everything) was done; the user has been told.
bool GetPowerSuppliesArea(PanelLink &link, Row &supplies);
bool SendPowerSuppliesArea(PanelLink &link, const Row &supplies);

// The area as the registry lists it ("power-supplies": table PowerSupplies).
const AreaDescription &PowerSuppliesArea();

}  // namespace delvo
