#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

class QObject;

namespace torvex {

// A one-shot timer of a clock: Start arms it for its interval (again, when it
// was armed already), Stop disarms it.
class CClockTimer {
public:
    virtual ~CClockTimer() = default;
    virtual void SetInterval(int nMs) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// Time and deferred work for the logic on the window's thread. The program
// uses the real one (Qt's timers and event loop); the deterministic
// simulation of a run drives the same logic on virtual time.
class CClock {
public:
    virtual ~CClock() = default;

    // Milliseconds since 1970.
    virtual qint64 NowMs() const = 0;
    // Runs fn on the thread of pContext after the caller has returned; never
    // when pContext is gone by then.
    virtual void Post(QObject* pContext, std::function<void()> fn) = 0;
    // A timer whose ticks call fnTick on the thread of pContext, never after
    // the timer or pContext is gone.
    virtual std::unique_ptr<CClockTimer> MakeTimer(QObject* pContext, std::function<void()> fnTick) = 0;
    // Blocks the calling thread for nMs (a write that waits for a lock).
    virtual void Sleep(int nMs) = 0;

    // The real clock, shared by everything in the process.
    static CClock& Real();
};

} // namespace torvex
