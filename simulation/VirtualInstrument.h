#pragma once

#include "instrument/InstrumentThread.h"
#include "instrument/TorvexCntl.h"
#include "simulation/VirtualClock.h"

#include <memory>

namespace torvex {

// The instrument's side of a session on virtual time: its jobs run on the
// clock's instrument lane, its answers come back on the window's lane, and
// its controller talks through the link it is given, already identified.
class CVirtualInstrument : public CInstrumentQueue {
    Q_OBJECT
public:
    CVirtualInstrument(CVirtualClock& clock, std::unique_ptr<CByteLink> pLink, int32_t nModelType);

    void Drain() override { m_clock.DrainJobs(); }

protected:
    void RunThere(std::function<void()> fn) override { m_clock.QueueJob(std::move(fn)); }
    void Answer(std::function<void()> fn) override { m_clock.Post(this, std::move(fn)); }
    // Only for the set-up around a run: runs at once.
    void RunAndWait(const std::function<void(CTorvexCntl&)>& job) override { job(m_cntl); }
    CTorvexCntl& Cntl() override { return m_cntl; }

private:
    CVirtualClock& m_clock;
    CTorvexCntl m_cntl{false};
};

} // namespace torvex
