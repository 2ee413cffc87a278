#pragma once
// The wireless peripherals on the status page: their type bytes (memory 0x3401, one per
// peripheral: bits 0..3 type code, 0 none enrolled; bit 6 bypassed) and, from firmware 250, their
// signal levels (request 0x6B: one leading byte, then one level byte per peripheral).

#include <QByteArray>
#include <QString>

namespace delvo {

constexpr int kWirelessTypeAddress = 0x3401;
constexpr quint8 kWirelessLevelsCommand = 0x6B;
constexpr quint8 kWirelessLevelsFirmware = 0xFA;

// The peripheral count the status page reads: 16 on a Lumen panel, 48 otherwise.
int WirelessStatusCount(int panelModel);

// "ΤΗΛΕΧΕΙΡΙΣΤΗΡΙΟ" .. "ΑΝΙΧΝΕΥΤΗΣ ΑΕΡΙΟΥ" for 1..11, "Error" for 12..15, "ΜΗ ΚΑΤΑΧΩΡΗΜΕΝΟ" for 0.
QString WirelessTypeText(int typeCode);

// Which image an indicator shows.
enum class WirelessImage { None, Keep, Enrolled, Bypassed, Level0, Level1, Level2, Level3, Level4, Level5 };

struct WirelessIndicator {
    bool enrolled = false;  // bold, with an image
    QString hint;
    WirelessImage image = WirelessImage::None;
};

// level: the peripheral's level byte, or -1 when levels were not read (firmware below 250).
WirelessIndicator DecodeWirelessIndicator(quint8 typeByte, int level);

struct WirelessStatus {
    QByteArray types;   // one per peripheral
    QByteArray levels;  // one per peripheral; empty below firmware 250
};

}  // namespace delvo
