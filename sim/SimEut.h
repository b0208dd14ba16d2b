#pragma once

#include "config/EutSetting.h"

#include <QByteArray>
#include <QString>

namespace torvex {

// A simulated equipment under test, for demonstrations and tests of the EUT
// monitor: it writes "OK" every 100 ms while it works, "FAIL ..." when an
// output at or above its threshold voltage starts (once per output), and then
// nothing until it recovers by itself, when it writes "RECOVERED" and goes on.
// Times are the simulator's real seconds; the recovery time is on the
// instrument's clock, which the time scale speeds up like the test time.
class CSimEut {
public:
    // dRecoverAfter < 0: it never recovers by itself.
    CSimEut(int nFailAboveVolts, double dRecoverAfter, double dTimeScale);

    // Brings the EUT up to dNow, given the instrument's output (on, its
    // voltage, when it began); appends the lines it wrote meanwhile to out.
    void Advance(double dNow, bool bOutputOn, int nVolts, double dOutputStart, QByteArray& out);
    // When it writes next (seconds), or −1 when only an output can change it.
    double NextDue() const;
    bool Failed() const { return m_bFailed; }

    static constexpr double kAliveEvery = 0.1;

private:
    int m_nFailAbove;
    double m_dRecoverAfter; // real seconds, < 0 never
    bool m_bFailed = false;
    double m_dFailedAt = 0;
    double m_dNextAlive = 0;
    double m_dLastFailedOutput = -1; // the start of the output that failed it last
};

// How the EUT monitor reads the simulated EUT on its device.
EUT_SETTING SimEutSetting(const QString& strDevice);

} // namespace torvex
