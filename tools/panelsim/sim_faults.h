#pragma once
// Named faults of the simulated panel and the rules that say which request they hit.

#include <QList>
#include <QString>

#include <optional>

namespace delvo::sim {

enum class SimFault {
    Drop,            // the reply is not sent (the panel still moves on, so a repeat request gets it)
    CorruptTrailer,  // the exclusive-or byte of the reply is inverted
    Echo,            // the request text comes back first, the reply echoGapMs after the program read it
    Delay,           // the reply waits delayMs
    Split,           // the reply is written in two pieces, the second splitGapMs after the first was read
    HangUp,          // the request is not answered and the line is dropped
    Garble,          // the request arrives garbled: the panel neither acts on it nor answers
    Repeat,          // a write stores the data of the write before it (a block repeated) and is acknowledged
};

QString FaultName(SimFault fault);
std::optional<SimFault> FaultFromName(const QString &name);
QList<SimFault> AllFaults();

// A fault applied to requests first..last (1-based, counting every valid request frame the panel
// receives on this panel since it started); last 0 = every request from first on.
struct SimFaultRule {
    SimFault fault = SimFault::Drop;
    int first = 1;
    int last = 0;

    bool covers(int request) const { return request >= first && (last == 0 || request <= last); }
};

// Parses "drop" (every request), "drop@3" (the 3rd), "drop@3-5", "drop@3-" (from the 3rd on).
std::optional<SimFaultRule> ParseFaultRule(const QString &text);

// Each request gets one fault, drawn from `faults`, with probability percent/100; the draws come
// from a generator seeded with `seed`, so a run repeats exactly.
struct SimRandomFaults {
    bool enabled = false;
    quint32 seed = 0;
    int percent = 20;
    QList<SimFault> faults = {SimFault::Drop, SimFault::CorruptTrailer, SimFault::Echo, SimFault::Delay,
                              SimFault::Split};
};

struct SimFaultTiming {
    int delayMs = 200;
    int splitGapMs = 50;
    int echoGapMs = 50;
};

}  // namespace delvo::sim
