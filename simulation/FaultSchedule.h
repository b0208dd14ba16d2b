#pragma once

#include "sim/SimInstrument.h"
#include "simulation/SimLink.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace torvex {

// A small, fast generator whose numbers depend on the seed alone (splitmix64),
// so a schedule is the same on every machine.
class CSeededRandom {
public:
    explicit CSeededRandom(uint64_t nSeed) : m_nState(nSeed) {}
    uint64_t Next();
    // A whole number from nLow to nHigh, both included.
    int64_t Range(int64_t nLow, int64_t nHigh);
    bool Chance(double dProbability);

private:
    uint64_t m_nState;
};

// What the operator (or the system) does at a moment of a run.
struct OPERATOR_ACTION {
    enum Kind {
        STOP,   // clicks STOP (when it is enabled)
        ESCAPE, // presses Esc on the run panel
        SIGNAL, // Ctrl+C, SIGTERM or SIGHUP to the command line
        PRESS,  // clicks START while the test runs (pause or resume)
    };
    int64_t nAtUs = 0;
    Kind eKind = STOP;
};

// Everything that happens to one run, made from a seed: the test, how the
// instrument behaves, what the line does to every byte, what the operator
// does and when the journal cannot be written.
struct FAULT_SCHEDULE {
    uint64_t nSeed = 0;

    // The test: a MANUAL condition of nSteps steps, or a SEQUENCE of two
    // entries; every step lasts nTestTime seconds and has a voltage of its own.
    bool bSequence = false;
    int nSteps = 3;
    int nSecondEntrySteps = 0;
    int nTestTime = 1;
    bool bStopEveryStep = false;
    bool bCancelStart = false; // the operator answers the start question with Cancel
    int64_t nStartAtUs = 0;    // when START is pressed (the idle poll runs before)
    int nReadMs = 0;           // how long the operator reads a message; the window goes on meanwhile

    // The instrument.
    int nDischargeMs = 0;
    int nStartDelayMs = 0;
    bool bKeepComplete = false;
    struct INSTRUMENT_EVENT {
        int64_t nAtUs;
        CSimInstrument::EventKind eKind;
        int nCode;
    };
    std::vector<INSTRUMENT_EVENT> instrumentEvents;
    // One frame the instrument takes as damaged or loses the answer of (its
    // own fault option), for cases made by hand.
    SimOptions::Fault eFrameFault = SimOptions::FAULT_NONE;
    QString strFrameFaultAt;
    int nFrameFaultNth = 0;
    // After a frame starting so, the next nDropAfter acknowledgements are lost.
    QString strDropAfter;
    int nDropAfter = 0;

    // The line, and the operator.
    LINE_FAULTS line;
    std::vector<OPERATOR_ACTION> actions;

    // The journal: every write in these stretches fails, each after nJournalBlockMs.
    std::vector<std::pair<int64_t, int64_t>> journalDown;
    int nJournalBlockMs = 0;

    // One line that says what the schedule holds.
    QString Describe() const;
};

FAULT_SCHEDULE MakeSchedule(uint64_t nSeed);

} // namespace torvex
