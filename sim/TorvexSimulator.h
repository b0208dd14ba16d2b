#pragma once

#include "sim/SimEut.h"
#include "sim/SimInstrument.h"
#include "sim/SimOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace torvex {

// A stand-in for the instrument on the master side of a pseudo-terminal. The
// program opens the slave side (DevicePath) like any serial device. It serves on
// a thread of its own, because the program blocks its thread while it waits for
// bytes. Options may change while it runs; every call is thread-safe.
class CTorvexSimulator {
public:
    explicit CTorvexSimulator(const SimOptions& opt = SimOptions());
    ~CTorvexSimulator();
    CTorvexSimulator(const CTorvexSimulator&) = delete;
    CTorvexSimulator& operator=(const CTorvexSimulator&) = delete;

    // Opens a new pty and starts serving; false when no pty could be made.
    bool Start();
    void Stop();
    // The slave device, "/dev/pts/N"; empty before Start.
    QString DevicePath() const;
    // The simulated EUT's device (with --eut-fail-above), "/dev/pts/N"; empty
    // when there is none.
    QString EutDevicePath() const;
    // True once a hang-up fault has dropped the line.
    bool IsHungUp() const;

    SimOptions Options() const;
    void SetOptions(const SimOptions& opt);
    // Changes some options in place, e.g. UpdateOptions([](SimOptions& o) { o.bSilent = true; }).
    void UpdateOptions(const std::function<void(SimOptions&)>& change);

    // Every command and query text received in a good frame, in order (from the
    // nFirst-th on): a copy that shares nothing with the serving thread.
    QStringList CommandLog(qsizetype nFirst = 0) const;
    void ClearLog();

private:
    using Clock = std::chrono::steady_clock;

    void Serve();
    double Now() const;
    void FlushOutput(double dNow);
    void HangUp();
    // The EUT's lines due by now, onto its pseudo-terminal (dropped while nobody reads).
    void ServeEut(double dNow);

    mutable std::mutex m_mutex;
    CSimInstrument m_instrument;
    QString m_strDevice;
    std::thread m_thread;
    int m_nMaster = -1;
    int m_nSlaveKeep = -1;
    int m_anWake[2] = {-1, -1};
    bool m_bHungUp = false;
    Clock::time_point m_tOrigin;
    double m_dLastReceived = 0;
    bool m_bOutBlocked = false;
    double m_dHangupAt = -1;
    std::unique_ptr<CSimEut> m_pEut;
    QString m_strEutDevice;
    int m_nEutMaster = -1;
    int m_nEutSlaveKeep = -1;
};

} // namespace torvex
