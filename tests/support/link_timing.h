#pragma once
// The one place where tests shorten the link's timing: tiny pauses and quick polls, and the
// specified reply time-outs kept (a panel that answers is never cut off) unless a test says
// otherwise; a simulated modem that answers as quickly.

#include "core/link/exchange.h"
#include "panelsim/sim_modem.h"

namespace delvo::test {

// Tiny pauses, quick TCP polls and line reads; the reply time-out and the attempts as specified.
inline LinkTiming ShortLinkTiming()
{
    LinkTiming t;
    t.blockPauseMs = 2;
    t.finishPauseMs = 2;
    t.tcpPollPasses = 40;
    t.tcpPollPassMs = 5;
    t.serverLineReadMs = 300;
    t.lampMs = 5;
    t.progressResetMs = 5;
    t.armSettleMs = 2;
    t.armSettleTailMs = 2;
    return t;
}

// For a panel on a pseudo-terminal that a test silences on purpose (a fault from request k on):
// the reply time-out is 300 ms, which a panel on a pseudo-terminal always meets, and a block is
// given up after two attempts.
inline LinkTiming SilencedPanelTiming()
{
    LinkTiming t = ShortLinkTiming();
    t.programmingTimeoutMs = 300;
    t.serialRetryLimit = 2;
    return t;
}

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
