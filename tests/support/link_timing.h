#pragma once
// The link's timing shortened for tests that connect to the simulated panel (tiny pauses, short
// modem waits, a few attempts per block), and a simulated modem that answers as quickly.

#include "core/link/exchange.h"
#include "panelsim/sim_modem.h"

namespace delvo::test {

inline LinkTiming ShortConnectTiming()
{
    LinkTiming t;
    t.blockPauseMs = 2;
    t.finishPauseMs = 2;
    t.lampMs = 5;
    t.serialRetryLimit = 3;
    t.codeExchangeTimeoutMs = 400;
    t.programmingTimeoutMs = 400;
    t.atPauseMs = 2;
    t.atShortTimeoutMs = 300;
    t.atTimeoutMs = 300;
    t.dialTimeoutMs = 1500;
    t.callBackWaitMs = 5000;
    t.connectedPauseMs = 2;
    t.callBackAnsweredPauseMs = 2;
    t.disconnectGapMs = 5;
    t.modemHangUpWaitMs = 20;
    t.armSettleMs = 2;
    t.armSettleTailMs = 2;
    return t;
}

inline sim::SimModemOptions QuickSimModemOptions()
{
    sim::SimModemOptions o;
    o.answerDelayMs = 2;
    o.dialDelayMs = 20;
    o.callBackDelayMs = 50;
    o.ringIntervalMs = 40;
    return o;
}

}  // namespace delvo::test
