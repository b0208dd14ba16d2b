/*
 * Simulates an EUT as a writer of text lines on the simulator's clock: each Advance first lets a
 * failed EUT recover once its time is up, then fails it on a new output at or above the threshold,
 * and otherwise writes any alive line that is due.
 */
#include "sim/SimEut.h"

#include <algorithm>
#include <cstdlib>

namespace torvex {

CSimEut::CSimEut(int nFailAboveVolts, double dRecoverAfter, double dTimeScale)
    : m_nFailAbove(nFailAboveVolts), m_dRecoverAfter(dRecoverAfter < 0 ? -1 : dRecoverAfter / dTimeScale) {}

void CSimEut::Advance(double dNow, bool bOutputOn, int nVolts, double dOutputStart, QByteArray& out) {
    if (m_bFailed && m_dRecoverAfter >= 0 && dNow >= m_dFailedAt + m_dRecoverAfter) {
        m_bFailed = false;
        out += "RECOVERED\n";
        m_dNextAlive = dNow + kAliveEvery;
    }
    // Comparing the output's start time keeps a single output from failing the EUT again after it
    // recovers.
    if (!m_bFailed && bOutputOn && std::abs(nVolts) >= m_nFailAbove && dOutputStart != m_dLastFailedOutput) {
        m_bFailed = true;
        m_dFailedAt = dNow;
        m_dLastFailedOutput = dOutputStart;
        out += "FAIL output at " + QByteArray::number(nVolts) + " V\n";
        return;
    }
    if (m_bFailed) return;
    // Lines missed while the server was busy are not made up: one, then on.
    if (dNow >= m_dNextAlive) {
        out += "OK\n";
        // Due at 1.0 but reached at 1.35, the next line is due at max(1.1, 1.40) = 1.40; reached
        // on time, it stays at 1.1.
        m_dNextAlive = std::max(m_dNextAlive + kAliveEvery, dNow + kAliveEvery / 2);
    }
}

double CSimEut::NextDue() const {
    if (!m_bFailed) return m_dNextAlive;
    return m_dRecoverAfter >= 0 ? m_dFailedAt + m_dRecoverAfter : -1;
}

EUT_SETTING SimEutSetting(const QString& strDevice) {
    EUT_SETTING s;
    s.m_strSource = QStringLiteral("serial:") + strDevice;
    s.m_strFail = QStringLiteral("^FAIL");
    s.m_strAlive = QStringLiteral("^OK$");
    s.m_nAliveWithinMs = 500;
    s.m_strRecover = QStringLiteral("^RECOVERED$");
    return s;
}

} // namespace torvex
