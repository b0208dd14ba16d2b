#include "instrument/InstrumentThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <condition_variable>

namespace torvex {

CInstrumentThread::CInstrumentThread() {
    m_thread.setObjectName(QStringLiteral("instrument"));
    m_pWorker = new QObject;
    m_pWorker->moveToThread(&m_thread);
    m_thread.start();
}

CInstrumentThread::~CInstrumentThread() {
    // The exchanges already asked for run first (a last "CB" must still go
    // out), then the port closes on its own thread; only then does the thread
    // end, so nothing asked of it is left undone.
    RunThere([this] { m_thread.exit(); });
    m_thread.wait();
    delete m_pWorker;
}

void CInstrumentThread::CLoopThread::run() {
    // The serial port is a QObject of the thread that uses it: made here.
    m_owner.m_pCntl = std::make_unique<CTorvexCntl>(false);
    exec();
    m_owner.m_pCntl.reset();
}

void CInstrumentThread::RunThere(std::function<void()> fn) {
    // Queued before the thread's loop runs, it waits for it there.
    QMetaObject::invokeMethod(m_pWorker, std::move(fn), Qt::QueuedConnection);
}

void CInstrumentThread::Answer(std::function<void()> fn) {
    // This object lives on the owner's thread until the instrument thread has
    // ended: an answer never targets an object that may be gone.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void CInstrumentThread::Drain() {
    if (QThread::currentThread() == &m_thread) return;
    std::mutex mutex;
    std::condition_variable done;
    bool bDone = false;
    RunThere([&] {
        std::lock_guard<std::mutex> lock(mutex);
        bDone = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return bDone; });
}

void CInstrumentThread::RunAndWait(const std::function<void(CTorvexCntl&)>& job) {
    if (QThread::currentThread() == &m_thread) { // never from there, but never a deadlock either
        job(*m_pCntl);
        return;
    }
    QEventLoop loop;
    bool bDone = false;
    QObject context; // answers land on this thread even if the loop has gone
    Post<int>(
        &context,
        [&job](CTorvexCntl& c) {
            job(c);
            return 0;
        },
        [&](int) {
            bDone = true;
            loop.quit();
        });
    if (!bDone) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // An application that quits ends every loop: the job may still run, so wait for it.
    while (!bDone)
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void CInstrumentQueue::Published() {
    const CTorvexCntl& c = Cntl();
    const CRsBasicProtocol& p = c.m_protocol;
    LinkHealth h;
    h.bOpen = p.IsOpen();
    h.bAnswering = h.bOpen && p.m_bLastExchangeOk;
    h.nModelType = c.m_nModelType;
    h.strPort = h.bOpen ? p.m_strPortPath : QString();
    h.nExchanges = p.m_nExchanges;
    h.nRetries = p.m_nRetries;
    h.nFailures = p.m_nFailures;
    bool bChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bChanged = !(h == m_health);
        m_health = h;
    }
    if (bChanged) emit healthChanged();
}

QString LinkHealthText(const LinkHealth& h, bool bNotConnected) {
    if (bNotConnected || !h.bOpen) return QCoreApplication::translate("InstrumentThread", "TORVEX 未接続");
    QString model;
    CTorvexCntl::GetModelName(h.nModelType, model);
    if (h.nModelType == 0) model = QStringLiteral("TORVEX");
    return QCoreApplication::translate("InstrumentThread", "%1 %2　再送 %3　失敗 %4")
        .arg(model, h.bAnswering ? QCoreApplication::translate("InstrumentThread", "応答あり")
                                 : QCoreApplication::translate("InstrumentThread", "応答なし"))
        .arg(h.nRetries)
        .arg(h.nFailures);
}

LinkHealth CInstrumentQueue::Health() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_health;
}

} // namespace torvex
