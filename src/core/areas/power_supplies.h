#pragma once
// Bus power supplies: four supplies with five outputs each, as one 49-byte image that the
// panel keeps at 0x0D70..0x0DA0.

#include <QByteArray>

#include "core/base/rows.h"

namespace delvo {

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

}  // namespace delvo
