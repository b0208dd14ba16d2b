#pragma once

#include "sim/SimOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace torvex {

// The simulated TORVEX itself, without any line: bytes come in with the time
// they arrive, answer bytes go out with the time they leave, and the
// instrument's state follows the time it is told. Times are seconds on the
// instrument's own clock. The pseudo-terminal server runs it on real time; the
// deterministic simulation of a run on virtual time.
class CSimInstrument {
public:
    struct OutByte {
        uint8_t b;
        double dAt;
    };
    // One output the instrument ran: the step it had loaded, and how it ended.
    struct RUN {
        QStringList loaded; // the parameter commands that made the loaded step
        double dStart = 0;
        double dEnd = -1;        // -1 while it runs
        bool bCompleted = false; // ran to the end of its test time
    };
    // What the instrument does by itself at a time.
    enum EventKind {
        EVENT_ERROR_IDLE,    // an error, whatever it does
        EVENT_ERROR_RUNNING, // an error while output runs; the output goes on
        EVENT_ERROR_ENDING,  // an error while output runs; the output ends
        EVENT_OWN_STOP,      // its own STOP key while output runs
        EVENT_EUT_FAIL,      // its EUT FAIL input while output runs (error 6, the output ends)
    };

    explicit CSimInstrument(const SimOptions& opt = SimOptions());

    SimOptions& Options() { return m_opt; }
    const SimOptions& Options() const { return m_opt; }

    // A byte from the program, arrived at dAt.
    void Receive(uint8_t b, double dAt);
    // The answer bytes, in order, each with the time it leaves.
    std::deque<OutByte>& Output() { return m_out; }
    // Seconds one byte takes on the line; 0 unpaced.
    double ByteTime() const;
    // A hang-up fault has struck: the line is to drop once the last answer left.
    bool HangupPending() const { return m_bHangupPending; }

    // Brings the state up to dNow (the timed events due by then).
    void Advance(double dNow);
    void AddEvent(double dAt, EventKind eKind, int nCode = 0);
    bool OutputOn() const { return m_eRun != RUN_IDLE; }
    // The voltage of the output running (or last run), and when it began.
    int OutputVolts() const { return m_nOutputVolts; }
    double OutputStart() const { return m_dStepStart; }

    // Every command and query text received in a good frame, in order.
    const QStringList& Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    // Every output it ran, in order.
    const std::vector<RUN>& Runs() const { return m_runs; }

private:
    enum RunState { RUN_IDLE, RUN_RUNNING, RUN_PAUSED };
    enum RxState { RX_IDLE, RX_FRAME, RX_BCC };
    struct EVENT {
        double dAt;
        EventKind eKind;
        int nCode;
    };

    void OnFrame(const QByteArray& text, double dNow);
    // The fault of the options when this frame is the one it strikes (once).
    SimOptions::Fault FaultStrikes(const QByteArray& text);
    bool Execute(const QByteArray& text, double dNow, QByteArray& reply, bool& bIsQuery);
    void SendAck(double dNow);
    void SendReply(const QByteArray& text, double dNow);
    void SendStray(double dNow);
    void Queue(uint8_t b, double dAt);

    double ElapsedAt(double dT) const;
    void StartOutput(double dNow);
    void EndOutput(double dT, bool bComplete);
    uint8_t StatusByte() const;
    int RemainingSeconds(double dNow) const;

    SimOptions m_opt;
    QStringList m_log;
    std::vector<RUN> m_runs;
    std::vector<EVENT> m_events;

    RxState m_eRx = RX_IDLE;
    QByteArray m_rxText;
    std::deque<OutByte> m_out;
    double m_dLastQueued = 0;
    int m_nFrames = 0;
    int m_nFaultSeen = 0; // frames that counted towards the fault
    bool m_bHangupPending = false;

    // Parameters as the PC..PO commands left them, by register; PO makes them
    // the loaded step.
    std::map<QByteArray, QByteArray> m_registers;
    QStringList m_loaded;
    int m_nPendingSeconds = 0;
    int m_nLoadedSeconds = 0;
    int m_nLoadedVolts = 0;
    int m_nOutputVolts = 0;
    bool m_bLoaded = false;
    RunState m_eRun = RUN_IDLE;
    int m_nTestSeconds = 0;
    double m_dElapsed = 0;   // simulated seconds counted down so far
    double m_dAnchor = 0;    // time from which the count goes on
    double m_dCountFrom = 0; // time the countdown begins (start delay)
    double m_dStepStart = 0;
    bool m_bComplete = false;
    bool m_bLineOn = false;
    int m_nError = 0;
    bool m_bDischarging = false;
    double m_dDischargeEnd = 0;
};

} // namespace torvex
