#pragma once
// What the program knows of the panel at the other end of the link beyond the link itself: the
// model and firmware the code exchange reported, and the panel's option byte. The transfers that
// depend on them (the auto daylight byte, the option byte a parameters Send writes back) find
// them here, with the link they run over.

#include <QtGlobal>

#include <atomic>

namespace delvo {

struct ConnectedPanel {
    // PanelModel (0 Kestra16, 1 Kestra32 / Tamrin, 2 Lumen) and FirmwareVersion (high nibble major,
    // low nibble minor) of the last code exchange; Kestra32 and 0 until there was one.
    int model = 1;
    quint8 firmwareVersion = 0;

    // StoredOptionByte: the panel's byte at memory 0x07CB as last read, by the parameters Get or by
    // the first status read of a connection (0 until then). The parameters Send writes it back with
    // bit 1 set, so it must have been read in the same connection (optionByteRead) or the other
    // option bits of this panel would be overwritten.
    quint8 StoredOptionByte = 0;
    bool optionByteRead = false;

    // The customer whose codes opened the connection (CUST_ID; -1: not known). A connection
    // belongs to that customer: no other customer's programming is read into or sent from it.
    int customerId = -1;

    void setStoredOptionByte(quint8 value)
    {
        StoredOptionByte = value;
        optionByteRead = true;
    }

    // A successful code exchange: a new connection, perhaps to another panel, whose option byte
    // has not been read yet.
    void identified(int panelModel, quint8 panelFirmware, int owner = -1)
    {
        model = panelModel;
        firmwareVersion = panelFirmware;
        optionByteRead = false;
        customerId = owner;
        connection = nextConnection();
    }

    // The number of what the program knows of this panel's programming: one never used before in
    // this process, drawn anew at every identified connection and whenever the panel's
    // programming changed in a way no transfer noted (a factory restore). What a transfer of an
    // older number showed of the panel is no longer what it holds (core/history/panel_knowledge.h).
    quint64 connection = nextConnection();

    void forgetProgramming() { connection = nextConnection(); }

    // Whether a transfer for the customer may run over a connection that is up: always when the
    // connection's customer is not known.
    bool belongsTo(int customer) const { return customerId < 0 || customerId == customer; }

private:
    static quint64 nextConnection()
    {
        static std::atomic<quint64> last{0};
        return ++last;
    }
};

}  // namespace delvo
