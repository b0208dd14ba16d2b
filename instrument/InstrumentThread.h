#pragma once

// moc cannot read the standard coroutine header; it needs none of it.
#ifndef Q_MOC_RUN
#include "instrument/Task.h"
#endif
#include "instrument/TorvexCntl.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

namespace torvex {

// How the link to the instrument is doing, for the operator: counted since
// the last connection.
struct LinkHealth {
    bool bOpen = false;      // a port is open
    bool bAnswering = false; // the last exchange was answered
    int32_t nModelType = 0;  // as the instrument told it (0: not known)
    QString strPort;         // device path of the open port
    int64_t nExchanges = 0;  // commands and queries sent
    int64_t nRetries = 0;    // repeated attempts within them
    int64_t nFailures = 0;   // exchanges that failed after every attempt
    bool operator==(const LinkHealth&) const = default;
};

// What the status bar says of the link: whether the instrument answers, its
// model, and the repeats and failed exchanges since the connection, so that a
// link that degrades shows before it fails.
QString LinkHealthText(const LinkHealth& health, bool bNotConnected);

// Where the exchanges with the instrument run: one after the other, in the
// order asked, away from the thread that asks (the window's), which never
// waits on the serial line. Answers come back to the owner's thread (the one
// that made this object). The program runs them on a thread of its own
// (CInstrumentThread); the deterministic simulation of a run on virtual time.
class CInstrumentQueue : public QObject {
    Q_OBJECT
public:
    CInstrumentQueue() = default;
    CInstrumentQueue(const CInstrumentQueue&) = delete;
    CInstrumentQueue& operator=(const CInstrumentQueue&) = delete;

    // Runs job on the instrument's side; fnDone(result) runs afterwards on the
    // owner's thread, unless pContext (an object of that thread) is gone by then.
    template <class R>
    void Post(QObject* pContext, std::function<R(CTorvexCntl&)> job, std::function<void(R)> fnDone) {
        // Looked at only on the owner's thread, where the context lives and dies.
        QPointer<QObject> context(pContext);
        RunThere([this, context, job = std::move(job), fnDone = std::move(fnDone)]() mutable {
            R result = job(Cntl());
            Published();
            Answer([context, fnDone = std::move(fnDone), result = std::move(result)]() {
                if (context) fnDone(result);
            });
        });
    }

    // The awaitable form of Post, for tasks of pContext's thread.
    template <class R> Pending<R> Call(QObject* pContext, std::function<R(CTorvexCntl&)> job) {
        return Pending<R>([this, pContext, job = std::move(job)](std::function<void(R)> fnResume) mutable {
            Post<R>(pContext, std::move(job), std::move(fnResume));
        });
    }

    // Runs job and waits for it while the calling thread's events go on being
    // handled (start-up discovery, reconnection): the window stays painted
    // and answering. Callers keep their screens from starting other work.
    template <class R> R Run(std::function<R(CTorvexCntl&)> job) {
        R result{};
        RunAndWait([&](CTorvexCntl& c) { result = job(c); });
        return result;
    }

    // Starts a job without waiting for it and without an answer (the last
    // "CB" at exit).
    void Send(std::function<void(CTorvexCntl&)> job) {
        RunThere([this, job = std::move(job)] {
            job(Cntl());
            Published();
        });
    }

    // Waits, without handling any event, until every job asked for so far
    // has run: nothing asked of the instrument is left undone, and no answer
    // comes after its asker has gone.
    virtual void Drain() = 0;

    // A snapshot of the link's health; healthChanged() follows every change.
    LinkHealth Health() const;

signals:
    void healthChanged();

protected:
    // Queues fn to run on the instrument's side after what is queued already.
    virtual void RunThere(std::function<void()> fn) = 0;
    // Queues fn to run on the owner's thread.
    virtual void Answer(std::function<void()> fn) = 0;
    virtual void RunAndWait(const std::function<void(CTorvexCntl&)>& job) = 0;
    // The controller; only touched on the instrument's side.
    virtual CTorvexCntl& Cntl() = 0;
    // Takes the counters of the transport into the snapshot (instrument's side).
    void Published();

private:
    mutable std::mutex m_mutex;
    LinkHealth m_health;
};

// The instrument controller on a thread of its own.
class CInstrumentThread : public CInstrumentQueue {
    Q_OBJECT
public:
    CInstrumentThread();
    // Finishes the exchanges already asked for, then closes the port.
    ~CInstrumentThread() override;

    void Drain() override;

protected:
    void RunThere(std::function<void()> fn) override;
    void Answer(std::function<void()> fn) override;
    void RunAndWait(const std::function<void(CTorvexCntl&)>& job) override;
    CTorvexCntl& Cntl() override { return *m_pCntl; }

private:
    // Makes the controller on the thread, then runs its event loop.
    class CLoopThread : public QThread {
    public:
        explicit CLoopThread(CInstrumentThread& owner) : m_owner(owner) {}

    protected:
        void run() override;

    private:
        CInstrumentThread& m_owner;
    };

    CLoopThread m_thread{*this};
    QObject* m_pWorker = nullptr; // lives on m_thread
    std::unique_ptr<CTorvexCntl> m_pCntl;
};

} // namespace torvex
