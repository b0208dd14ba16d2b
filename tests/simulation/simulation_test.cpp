// Whole runs on virtual time: the session, the run engine, the command set, the
// transport and the simulated instrument in one thread, with faults placed on
// the line, in the instrument, with the operator and in the journal. Every run
// is checked against the invariants of CRunSimulation.
#include "model/ExecData.h"
#include "simulation/RunSimulation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace torvex {

namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;

const QString kStart = QStringLiteral("試験を開始します。");
const QString kFinished = QStringLiteral("試験が終了しました。");
const QString kLost = QStringLiteral("TORVEXと通信できません。");
const QString kOutputMayBeOn = QStringLiteral("出力が続いている可能性があります。");

class RunSimulationTest : public ::testing::Test {
protected:
    SIMULATION_RESULT Run(const FAULT_SCHEDULE& s) {
        SIMULATION_RESULT r = m_simulation.Run(s);
        EXPECT_TRUE(r.Ok()) << s.Describe().toStdString() << "\n" << r.violations.join('\n').toStdString();
        return r;
    }
    // A MANUAL test of nSteps steps of nTestTime seconds on a clean line.
    static FAULT_SCHEDULE Manual(int nSteps, int nTestTime = 1) {
        FAULT_SCHEDULE s;
        s.nSteps = nSteps;
        s.nTestTime = nTestTime;
        return s;
    }

    QTemporaryDir m_dir;
    CRunSimulation m_simulation{m_dir.path()};
};

} // namespace

// Random schedules of every kind of fault: not one breaks an invariant. A
// failing seed replays with `torvex-simulate 1 --seed S --trace`. Three
// thousand in three parts, which run side by side.
class RandomSchedules : public RunSimulationTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(RandomSchedules, KeepEveryInvariant) {
    int nBroken = 0;
    for (uint64_t nSeed = GetParam(); nSeed < GetParam() + 1000; ++nSeed) {
        const SIMULATION_RESULT r = m_simulation.Run(MakeSchedule(nSeed));
        if (r.Ok()) continue;
        ADD_FAILURE() << "seed " << nSeed << ": " << r.violations.join("; ").toStdString();
        if (++nBroken == 5) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSchedules, ::testing::Values(1, 1001, 2001));

TEST_F(RunSimulationTest, ASeedReplaysExactly) {
    m_simulation.SetTrace(true);
    for (uint64_t nSeed : {7u, 128u, 2029u}) {
        const SIMULATION_RESULT a = m_simulation.Run(MakeSchedule(nSeed));
        const SIMULATION_RESULT b = m_simulation.Run(MakeSchedule(nSeed));
        EXPECT_FALSE(a.trace.isEmpty());
        EXPECT_EQ(a.trace, b.trace) << nSeed;
        EXPECT_EQ(a.strWhy, b.strWhy) << nSeed;
    }
}

// The start of a later step arrives damaged and the instrument keeps the
// completion bit of the step before: the status after it must not pass for
// the new step's end. The start is tried again and every step runs.
TEST_F(RunSimulationTest, AStartTheInstrumentNeverTookIsNotAPass) {
    for (bool bStopEveryStep : {false, true}) {
        for (int nTestTime : {1, 10}) {
            FAULT_SCHEDULE s = Manual(3, nTestTime);
            s.bKeepComplete = true;
            s.bStopEveryStep = bStopEveryStep;
            s.eFrameFault = SimOptions::FAULT_BAD_BCC;
            s.strFrameFaultAt = QStringLiteral("CA");
            s.nFrameFaultNth = 2;
            const SIMULATION_RESULT r = Run(s);
            EXPECT_EQ(r.strWhy, "finished");
            EXPECT_EQ(r.judgments, (std::vector<int>{JUDGE_PASS, JUDGE_PASS, JUDGE_PASS}));
        }
    }
}

// A stop signal at any moment around the end of a step: the next step never
// starts, and the run ends as stopped.
TEST_F(RunSimulationTest, AStopAtAStepBoundaryIsNeverLost) {
    for (bool bStopEveryStep : {true, false}) {
        for (int64_t nAt = 900 * kMs; nAt <= 1900 * kMs; nAt += 20 * kMs) {
            FAULT_SCHEDULE s = Manual(3);
            s.bStopEveryStep = bStopEveryStep;
            s.nDischargeMs = 300;
            s.actions.push_back({nAt, OPERATOR_ACTION::SIGNAL});
            const SIMULATION_RESULT r = Run(s);
            EXPECT_EQ(r.strWhy, "stopped") << nAt / kMs << " ms";
            EXPECT_LE(r.nStepsRun, 2) << nAt / kMs << " ms";
        }
    }
}

// STOP while a step is being loaded, or a signal at the start question: "CA"
// never goes out after it.
TEST_F(RunSimulationTest, AStopDuringTheLoadKeepsTheStepFromStarting) {
    for (int64_t nAt = 0; nAt <= 400 * kMs; nAt += 10 * kMs) {
        FAULT_SCHEDULE s = Manual(2);
        s.actions.push_back({nAt, OPERATOR_ACTION::SIGNAL});
        const SIMULATION_RESULT r = Run(s);
        EXPECT_EQ(r.strWhy, "stopped") << nAt / kMs << " ms";
    }
}

// STOP while the line is silent: its "CB" goes unanswered, and the line is
// back before the program gives it up for lost. The stop still stands: the
// output is stopped once the line answers, and the run ends as stopped (or as
// lost, when the line stays silent too long). Seed 5994799 polled a paused
// output for ever.
TEST_F(RunSimulationTest, AStopTheLineSwallowedIsSentAgain) {
    for (int64_t nBackAt = 4 * kSecond; nBackAt <= 8 * kSecond; nBackAt += 250 * kMs) {
        FAULT_SCHEDULE s = Manual(2, 20);
        s.line.silences.push_back({2090 * kMs, nBackAt});
        s.actions.push_back({2100 * kMs, OPERATOR_ACTION::STOP});
        const SIMULATION_RESULT r = Run(s);
        EXPECT_NE(r.strWhy, "finished") << nBackAt / kMs << " ms";
        ASSERT_EQ(r.outputs.size(), 1u) << nBackAt / kMs << " ms";
        EXPECT_FALSE(r.outputs[0].bCompleted) << nBackAt / kMs << " ms";
        EXPECT_LT(r.outputs[0].dEnd, double(nBackAt) / kSecond + 3) << nBackAt / kMs << " ms";
    }
}

// The instrument's EUT FAIL input during a step fails the step, whether the
// output goes on to the step's end or stops there.
TEST_F(RunSimulationTest, EutFailFailsTheStep) {
    FAULT_SCHEDULE goesOn = Manual(2, 2);
    goesOn.instrumentEvents.push_back({700 * kMs, CSimInstrument::EVENT_ERROR_RUNNING, 6});
    SIMULATION_RESULT r = Run(goesOn);
    EXPECT_EQ(r.judgments, (std::vector<int>{JUDGE_FAIL, JUDGE_PASS}));
    EXPECT_EQ(r.nPassed, 1);

    FAULT_SCHEDULE ends = Manual(2, 2);
    ends.instrumentEvents.push_back({700 * kMs, CSimInstrument::EVENT_EUT_FAIL, 0});
    r = Run(ends);
    EXPECT_EQ(r.strWhy, "error");
    EXPECT_EQ(r.judgments, (std::vector<int>{JUDGE_FAIL, JUDGE_NONE}));
}

// The line drops while a step's output runs: the operator learns that the
// output may still be on.
TEST_F(RunSimulationTest, ALineLostDuringOutputSaysTheOutputMayBeOn) {
    FAULT_SCHEDULE s = Manual(2, 5);
    s.line.nHangupAtUs = 1500 * kMs;
    const SIMULATION_RESULT r = Run(s);
    EXPECT_EQ(r.strWhy, "lost");
    ASSERT_FALSE(r.messages.isEmpty());
    EXPECT_TRUE(r.messages.last().startsWith(kLost));
    EXPECT_TRUE(r.messages.last().contains(kOutputMayBeOn));
}

// The line falls silent while a step's output runs and comes back while the
// operator still reads why: the program keeps asking for the output to stop,
// and the instrument stops it long before the step's own end.
TEST_F(RunSimulationTest, WhileTheLostMessageIsUpTheOutputIsStoppedOnceTheLineAnswers) {
    FAULT_SCHEDULE s = Manual(1, 60);
    s.line.silences.push_back({2 * kSecond, 8 * kSecond});
    s.nReadMs = 20000;
    const SIMULATION_RESULT r = Run(s);
    EXPECT_EQ(r.strWhy, "lost");
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_FALSE(r.outputs[0].bCompleted);
    EXPECT_GT(r.outputs[0].dEnd, 8.0);  // stopped once the line answered again,
    EXPECT_LT(r.outputs[0].dEnd, 15.0); // not run to its 60 s
}

// The journal cannot be written for eight seconds in the middle of a run: the
// operator is told, every event is written once it can be, and the run's
// records agree (checked by the simulation).
TEST_F(RunSimulationTest, AJournalThatCannotBeWrittenCatchesUp) {
    for (int nBlockMs : {0, 1000}) {
        FAULT_SCHEDULE s = Manual(3);
        s.journalDown.push_back({500 * kMs, 8500 * kMs});
        s.nJournalBlockMs = nBlockMs;
        const SIMULATION_RESULT r = Run(s);
        EXPECT_EQ(r.strWhy, "finished");
        auto told = [&](const char* pszStart) {
            return std::any_of(r.messages.begin(), r.messages.end(),
                               [&](const QString& t) { return t.startsWith(QString::fromUtf8(pszStart)); });
        };
        EXPECT_TRUE(told("試験ジャーナルに書き込めません。"));
        EXPECT_TRUE(told("試験ジャーナルに再び書き込めるようになり"));
    }
}

// ---------------------------------------------------------------- faults at each moment of a run

namespace {

// What a run has to make of a fault on the line.
enum class Outcome {
    Recovers,  // a repeat of the exchange mends it: the test runs to its end
    LoadFails, // a step's load fails while the line still answers: never started
    LineDies,  // the instrument is gone: the run ends as lost
};

// A fault at one moment of a run of two steps of 3 s (500 V, then 600 V) with
// a discharge of 300 ms; faults of the idle poll strike before START.
struct MOMENT {
    const char* pszName;
    SimOptions::Fault eFault; // FAULT_NONE: every acknowledgement lost for a while after pszAt
    const char* pszAt;        // frames starting so, or "discharging"
    int nNth;
    Outcome eOutcome;
    bool bIdle = false;
};

using F = SimOptions::Fault;
constexpr F kLose = SimOptions::FAULT_LOSE_ANSWER;
constexpr F kBad = SimOptions::FAULT_BAD_BCC;
constexpr F kSilence = SimOptions::FAULT_SILENCE;
constexpr F kHangUp = SimOptions::FAULT_HANGUP;

} // namespace

TEST_F(RunSimulationTest, AFaultAtEachMomentOfARun) {
    std::vector<MOMENT> moments = {
        // A lost answer: the repeat mends it, and "CA" is not sent again when
        // its own acknowledgement was lost (that would pause the step).
        {"idle QB", kLose, "QB", 2, Outcome::Recovers, true},
        {"idle QM", kLose, "QM", 1, Outcome::Recovers, true},
        {"start QA", kLose, "QA", 2, Outcome::Recovers},
        {"run poll QB", kLose, "QB", 3, Outcome::Recovers},
        {"run poll QF", kLose, "QF", 2, Outcome::Recovers},
        {"discharge QB", kLose, "discharging", 1, Outcome::Recovers},
        {"next step CB", kLose, "CB", 2, Outcome::Recovers},
        {"next step QA", kLose, "QA", 3, Outcome::Recovers},
        {"next step PD", kLose, "PD", 2, Outcome::Recovers},
        {"next step PO", kLose, "PO", 2, Outcome::Recovers},
        {"next step CA", kLose, "CA", 2, Outcome::Recovers},
        // A wrong check byte: a reply asked for again, a command sent again.
        {"idle QB damaged", kBad, "QB", 2, Outcome::Recovers, true},
        {"start QA damaged", kBad, "QA", 2, Outcome::Recovers},
        {"start PF damaged", kBad, "PF", 1, Outcome::Recovers},
        {"start CA damaged", kBad, "CA", 1, Outcome::Recovers},
        {"run poll QF damaged", kBad, "QF", 2, Outcome::Recovers},
        {"discharge QB damaged", kBad, "discharging", 1, Outcome::Recovers},
        {"next step CA damaged", kBad, "CA", 2, Outcome::Recovers},
        // A load that fails for good while the line still answers.
        {"at start, after PD500", F::FAULT_NONE, "PD500", 1, Outcome::LoadFails},
        {"next step, after PD600", F::FAULT_NONE, "PD600", 1, Outcome::LoadFails},
        // The instrument falls silent or hangs up: lost, never hung.
        {"silent in the load", kSilence, "PD", 1, Outcome::LineDies},
        {"silent at the run poll", kSilence, "QF", 2, Outcome::LineDies},
        {"silent while discharging", kSilence, "discharging", 1, Outcome::LineDies},
        {"silent in the next load", kSilence, "PD", 2, Outcome::LineDies},
        {"hang-up in the load", kHangUp, "PD", 1, Outcome::LineDies},
        {"hang-up at CA", kHangUp, "CA", 1, Outcome::LineDies},
        {"hang-up at the run poll", kHangUp, "QF", 2, Outcome::LineDies},
        {"hang-up while discharging", kHangUp, "discharging", 1, Outcome::LineDies},
        {"hang-up at the next CA", kHangUp, "CA", 2, Outcome::LineDies},
    };
    for (const char* c : {"CB", "PC", "PD", "PE", "PF", "PG", "PH", "PI", "PJ", "PO", "CA"})
        moments.push_back({c, kLose, c, 1, Outcome::Recovers});

    for (const MOMENT& m : moments) {
        SCOPED_TRACE(m.pszName);
        FAULT_SCHEDULE s = Manual(2, 3);
        s.nDischargeMs = 300;
        if (m.eFault == SimOptions::FAULT_NONE) {
            s.strDropAfter = QString::fromLatin1(m.pszAt);
            s.nDropAfter = 6; // more than the repeats of one exchange
        } else {
            s.eFrameFault = m.eFault;
            s.strFrameFaultAt = QString::fromLatin1(m.pszAt);
            s.nFrameFaultNth = m.nNth;
        }
        if (m.bIdle) s.nStartAtUs = 2 * kSecond;
        const SIMULATION_RESULT r = Run(s);
        switch (m.eOutcome) {
        case Outcome::Recovers:
            EXPECT_EQ(r.strWhy, "finished");
            EXPECT_EQ(r.judgments, (std::vector<int>{JUDGE_PASS, JUDGE_PASS}));
            EXPECT_EQ(r.messages, (QStringList{kStart, kFinished}));
            break;
        case Outcome::LoadFails:
            // Only the steps before the one whose load failed were started.
            EXPECT_EQ(r.strWhy, "lost");
            ASSERT_FALSE(r.messages.isEmpty());
            EXPECT_TRUE(r.messages.last().startsWith(kLost));
            EXPECT_EQ(r.judgments.back(), JUDGE_NONE);
            break;
        case Outcome::LineDies:
            EXPECT_EQ(r.strWhy, "lost");
            break;
        }
    }
}

} // namespace torvex
