/*
 * Keeps virtual time in microseconds on one thread and runs two kinds of work: queued jobs, and
 * timed window events such as posts and timer ticks. RunUntil drives both until a condition holds
 * or a time limit passes. A job that waits through PassTo lets window events that fall due
 * meanwhile run at their own times, unless DrainJobs is running. Sleep only moves time on.
 */
#include "simulation/VirtualClock.h"

#include <QPointer>
#include <algorithm>

namespace torvex {

namespace {

// A timer's state outlives the timer: a tick already queued finds it dead.
struct TIMER_STATE {
    CVirtualClock* pClock = nullptr;
    QPointer<QObject> context;
    std::function<void()> fnTick;
    int nIntervalMs = 0;
    // Each Start and Stop raises this, so an older scheduled tick is dropped. For example, Start
    // makes it 1 and Stop makes it 2, so the queued tick sees 1 ≠ 2 and returns.
    uint64_t nGeneration = 0;
    bool bActive = false;
    bool bAlive = true;
};

class CVirtualTimer : public CClockTimer {
public:
    explicit CVirtualTimer(std::shared_ptr<TIMER_STATE> pState) : m_pState(std::move(pState)) {}
    // The queued tick holds its own shared_ptr to this state, so marking it dead is enough to keep
    // a tick that runs later from calling into the destroyed timer.
    ~CVirtualTimer() override { m_pState->bAlive = false; }
    void SetInterval(int nMs) override { m_pState->nIntervalMs = nMs; }
    void Start() override {
        const uint64_t nGeneration = ++m_pState->nGeneration;
        m_pState->bActive = true;
        std::shared_ptr<TIMER_STATE> pState = m_pState;
        CVirtualClock& clock = *pState->pClock;
        clock.At(clock.NowUs() + int64_t(pState->nIntervalMs) * 1000, [pState, nGeneration] {
            if (!pState->bAlive || pState->nGeneration != nGeneration) return;
            // One-shot: it is cleared before fnTick runs, so fnTick can start the timer again and
            // see it as inactive.
            pState->bActive = false;
            if (pState->context) pState->fnTick();
        });
    }
    void Stop() override {
        ++m_pState->nGeneration;
        m_pState->bActive = false;
    }
    bool IsActive() const override { return m_pState->bActive; }

private:
    std::shared_ptr<TIMER_STATE> m_pState;
};

} // namespace

CVirtualClock::CVirtualClock(qint64 msEpoch) : m_msEpoch(msEpoch) {}

CVirtualClock::~CVirtualClock() = default;

void CVirtualClock::Post(QObject* pContext, std::function<void()> fn) {
    At(m_nNowUs, [context = QPointer<QObject>(pContext), fn = std::move(fn)] {
        if (context) fn();
    });
}

std::unique_ptr<CClockTimer> CVirtualClock::MakeTimer(QObject* pContext, std::function<void()> fnTick) {
    auto pState = std::make_shared<TIMER_STATE>();
    pState->pClock = this;
    pState->context = pContext;
    pState->fnTick = std::move(fnTick);
    return std::make_unique<CVirtualTimer>(std::move(pState));
}

void CVirtualClock::Sleep(int nMs) {
    // Negative waits count as zero, and no event or job runs in between.
    m_nNowUs += int64_t(std::max(nMs, 0)) * 1000;
}

void CVirtualClock::At(int64_t nAtUs, std::function<void()> fn) {
    // A time in the past is clamped to now, and each event gets its own rising sequence number.
    m_events.push({std::max(nAtUs, m_nNowUs), ++m_nSeq, std::move(fn)});
}

void CVirtualClock::QueueJob(std::function<void()> fn) {
    m_jobs.push_back(std::move(fn));
}

void CVirtualClock::RunOneJob() {
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_bInJob = true;
    job();
    m_bInJob = false;
}

void CVirtualClock::DrainJobs() {
    // While this is set, waits inside these jobs only move time on.
    m_bHoldWindow = true;
    while (!m_jobs.empty())
        RunOneJob();
    m_bHoldWindow = false;
}

void CVirtualClock::RunWindowEventsUntil(int64_t nUs) {
    while (!m_events.empty() && m_events.top().nAt <= nUs) {
        EVENT e = m_events.top();
        m_events.pop();
        m_nNowUs = std::max(m_nNowUs, e.nAt);
        e.fn();
    }
}

void CVirtualClock::PassTo(int64_t nUs) {
    // Only inside a job that is not being drained do due window events run before time reaches
    // nUs.
    if (m_bInJob && !m_bHoldWindow) RunWindowEventsUntil(nUs);
    m_nNowUs = std::max(m_nNowUs, nUs);
}

bool CVirtualClock::RunUntil(const std::function<bool()>& fnDone, int64_t nLimitUs) {
    for (;;) {
        if (fnDone()) return true;
        // The instrument takes its next job at once; the window's events of
        // this instant go first.
        const bool bWindowNow = !m_events.empty() && m_events.top().nAt <= m_nNowUs;
        // A job runs before a later event, but an event due at this instant runs before any job.
        if (!m_jobs.empty() && !bWindowNow) {
            RunOneJob();
            continue;
        }
        if (m_events.empty()) return false;
        if (m_events.top().nAt > nLimitUs) {
            // The next event lies past the limit, so time still moves to the limit and false means
            // fnDone never held.
            m_nNowUs = std::max(m_nNowUs, nLimitUs);
            return false;
        }
        EVENT e = m_events.top();
        m_events.pop();
        m_nNowUs = std::max(m_nNowUs, e.nAt);
        e.fn();
    }
}

} // namespace torvex
