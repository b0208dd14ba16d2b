#pragma once

#include "simulation/FaultSchedule.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace torvex {

// What one simulated run came to.
struct SIMULATION_RESULT {
    uint64_t nSeed = 0;
    QString strWhy; // how the run ended, as the command line says it
    int nStepsRun = 0;
    int nPassed = 0;
    int64_t nEndUs = 0;                       // virtual time when it was over
    QStringList messages;                     // every text the operator was shown or asked
    std::vector<int> judgments;               // every step's judgment at the end, entry after entry
    std::vector<CSimInstrument::RUN> outputs; // every output the instrument ran
    QStringList violations;                   // the invariants it broke, each with what showed it
    QStringList trace;                        // with tracing on: the frames, messages and steps, in order
    bool Ok() const { return violations.isEmpty(); }
};

// Runs a whole test — session, run engine, command set, transport, journal and
// test log — against the simulated instrument on a faulty line in one thread
// on virtual time, as the schedule says, and checks what must hold whatever
// happens:
//   I1 a step is judged pass only if the instrument ran it to its end;
//   I2 after a stop request no "CA" leaves the program, no step starts, and
//      the run ends as stopped (or lost, or with an error);
//   I3 "CA" is never sent twice without a status query between; the
//      instrument never starts output on a load the program did not finish;
//   I4 the run's records agree on every step: console, document, report,
//      test log and journal (or the operator was told the journal is behind);
//   I5 the run ends in bounded virtual time;
//   I6 when the line is lost while output is on, the operator is told so;
//   I7 the run's journal records chain to those before them, and its rows
//      (run, data, steps) are what its records say.
class CRunSimulation {
public:
    // strFolder: where the journal and the test logs go (kept between runs).
    explicit CRunSimulation(const QString& strFolder);

    SIMULATION_RESULT Run(const FAULT_SCHEDULE& schedule);
    // Keeps a trace of every run (to read why one broke an invariant).
    void SetTrace(bool bTrace) { m_bTrace = bTrace; }

private:
    QString m_strFolder;
    bool m_bTrace = false;
};

} // namespace torvex
