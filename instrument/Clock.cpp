/*
 * Supplies the real clock: wall time from QDateTime, posting through Qt's queued invocation,
 * single-shot QTimers for timers, and a blocking sleep. Real hands out one function-local instance
 * shared by all callers.
 */
#include "instrument/Clock.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace torvex {

namespace {

class CQtTimer : public CClockTimer {
public:
    CQtTimer(QObject* pContext, std::function<void()> fnTick) {
        m_timer.setSingleShot(true);
        // With pContext as the connection's context, ticks run on its thread and stop once it or
        // the timer is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, pContext, std::move(fnTick));
    }
    void SetInterval(int nMs) override { m_timer.setInterval(nMs); }
    void Start() override { m_timer.start(); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class CQtClock : public CClock {
public:
    qint64 NowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    void Post(QObject* pContext, std::function<void()> fn) override {
        QMetaObject::invokeMethod(pContext, std::move(fn), Qt::QueuedConnection);
    }
    std::unique_ptr<CClockTimer> MakeTimer(QObject* pContext, std::function<void()> fnTick) override {
        return std::make_unique<CQtTimer>(pContext, std::move(fnTick));
    }
    // A negative time sleeps for 0 ms.
    void Sleep(int nMs) override { QThread::msleep(ulong(std::max(nMs, 0))); }
};

} // namespace

CClock& CClock::Real() {
    static CQtClock clock;
    return clock;
}

} // namespace torvex
