#pragma once

#include "instrument/Clock.h"
#include "run/RunEngine.h"

#include <QObject>
#include <QString>
#include <memory>

namespace torvex {

// A run of the test of the engine's mode from its current step to the end, as
// the command line makes it: START pressed once, the question answered by the
// operator dialogue, the run going on by itself between steps (stop after
// every step), and ended early by stop requests. Counts the steps and tells
// how the run ended.
class CHeadlessRun : public QObject {
    Q_OBJECT
public:
    CHeadlessRun(CRunEngine& engine, CClock& clock, QObject* pParent = nullptr);

    // Presses START; over() follows once the run has ended or did not start.
    void Begin();
    // A stop request (Ctrl+C, a kill, a closed terminal, the output's reader
    // gone): the output is stopped and the run ends as stopped, with no step
    // started after it. More of them change nothing.
    void Stop();
    // A second stop signal: the engine is closed at once (after its "CB"),
    // the step in hand ends as stopped.
    void EndNow();

    bool IsOver() const { return !m_strWhy.isEmpty(); }
    bool IsStopRequested() const { return m_bStop; }
    // "finished", "stopped", "error", "lost" or "not started".
    const QString& Why() const { return m_strWhy; }
    int StepsRun() const { return m_nStepsRun; }
    int Passed() const { return m_nPassed; }

signals:
    void over();

private:
    void OnStepEnded(int nEntry, int nStep, int nJudge);
    void OnRunEnded(RunEnd eWhy);
    void PressStart();
    // Once the engine has done the work in hand: a START that began no run
    // ends this one.
    void CheckStarted();
    void Finish(const QString& strWhy);

    CRunEngine& m_engine;
    CClock& m_clock;
    std::unique_ptr<CClockTimer> m_pCheck;
    bool m_bStop = false;
    int m_nStepsRun = 0;
    int m_nPassed = 0;
    QString m_strWhy;
};

} // namespace torvex
