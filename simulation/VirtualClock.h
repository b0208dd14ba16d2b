#pragma once

#include "instrument/Clock.h"

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace torvex {

// Virtual time for the deterministic simulation of a run: the window's thread
// and the instrument's side as two lanes of one event queue on one thread.
//
// The window's lane holds timer ticks, posted calls and answers; the
// instrument's lane holds its jobs, run one after the other. A job's
// exchanges wait by letting virtual time pass (PassTo), and while they wait
// the window's lane goes on, as the window's thread goes on while the
// instrument's thread waits on the line. Events of one instant run in the
// order they were made, so a seed replays exactly.
class CVirtualClock : public CClock {
public:
    // msEpoch: the wall time virtual time 0 stands for.
    explicit CVirtualClock(qint64 msEpoch = 1767225600000); // 2026-01-01
    ~CVirtualClock() override;

    qint64 NowMs() const override { return m_msEpoch + m_nNowUs / 1000; }
    void Post(QObject* pContext, std::function<void()> fn) override;
    std::unique_ptr<CClockTimer> MakeTimer(QObject* pContext, std::function<void()> fnTick) override;
    // The calling side is blocked: time passes, nothing else runs meanwhile.
    void Sleep(int nMs) override;

    int64_t NowUs() const { return m_nNowUs; }
    double NowSeconds() const { return double(m_nNowUs) / 1e6; }

    // Runs fn on the window's lane at virtual time nAtUs (now, if that has passed).
    void At(int64_t nAtUs, std::function<void()> fn);
    // Queues a job on the instrument's lane.
    void QueueJob(std::function<void()> fn);
    // Runs the jobs queued so far, the window's lane held still (tear-down).
    void DrainJobs();

    // Inside a job: virtual time passes to nUs, and the window's events due
    // meanwhile run. Anywhere else it only moves time on.
    void PassTo(int64_t nUs);

    // Runs events in time order until fnDone says so, no events are left, or
    // virtual time would pass nLimitUs. True when fnDone said so.
    bool RunUntil(const std::function<bool()>& fnDone, int64_t nLimitUs);

    // A counter that orders what happened, across both lanes.
    uint64_t Stamp() { return ++m_nStamp; }

private:
    struct EVENT {
        int64_t nAt;
        uint64_t nSeq;
        std::function<void()> fn;
    };
    struct LATER {
        bool operator()(const EVENT& a, const EVENT& b) const {
            return a.nAt != b.nAt ? a.nAt > b.nAt : a.nSeq > b.nSeq;
        }
    };
    // Runs the window's events due by nUs (never a job).
    void RunWindowEventsUntil(int64_t nUs);
    void RunOneJob();

    qint64 m_msEpoch;
    int64_t m_nNowUs = 0;
    uint64_t m_nSeq = 0;
    uint64_t m_nStamp = 0;
    std::priority_queue<EVENT, std::vector<EVENT>, LATER> m_events; // the window's lane
    std::deque<std::function<void()>> m_jobs;                       // the instrument's lane
    bool m_bInJob = false;
    bool m_bHoldWindow = false;
};

} // namespace torvex
