#include "simulation/SimLink.h"

#include "instrument/Frame.h"
#include "sim/SimInstrument.h"
#include "simulation/VirtualClock.h"

#include <algorithm>
#include <cmath>

namespace torvex {

CSimLink::CSimLink(CVirtualClock& clock, CSimInstrument& instrument, LINE_FAULTS faults, int nBaud)
    : m_clock(clock), m_instrument(instrument), m_faults(std::move(faults)),
      m_nByteUs(nBaud > 0 ? (10'000'000 + nBaud / 2) / nBaud : 0) {}

bool CSimLink::HungUp() const {
    return m_faults.nHangupAtUs >= 0 && m_clock.NowUs() >= m_faults.nHangupAtUs;
}

bool CSimLink::Lost(int64_t nAtUs) const {
    if (m_faults.nHangupAtUs >= 0 && nAtUs >= m_faults.nHangupAtUs) return true;
    for (const auto& [from, to] : m_faults.silences)
        if (nAtUs >= from && nAtUs < to) return true;
    return false;
}

void CSimLink::NoteWritten(uint8_t b) {
    switch (m_nFrameState) {
    case 0:
        if (b == frame::STX) {
            m_frame.clear();
            m_nFrameState = 1;
        }
        break;
    case 1:
        if (b == frame::ETX)
            m_nFrameState = 2;
        else
            m_frame.append(char(b));
        break;
    default:
        m_sent.push_back({QString::fromLatin1(m_frame), m_clock.Stamp(), m_clock.NowUs()});
        m_nFrameState = 0;
        break;
    }
}

// The line's own check (the exclusive-or check byte) sees one lost or damaged
// byte in a frame, but not two that cancel out (two equal bytes lost, or two
// flips of the same bits), nor a byte damaged into a frame mark followed by
// a byte that happens to check. Such a frame would carry other parameters
// unseen by any program; the line here keeps to faults the check can see:
// one per frame, and never a byte turned into a control byte.
bool CSimLink::Detectable(const BYTE_FAULT& f, uint8_t b, bool& bFaultInFrame) {
    if (f.eKind == BYTE_FAULT::DELAYED) return true;
    if (bFaultInFrame) return false;
    if (f.eKind == BYTE_FAULT::DAMAGED) {
        const uint8_t d = b ^ f.ucMask;
        if (d == frame::STX || d == frame::ETX || d == frame::ENQ || d == frame::ACK) return false;
    }
    bFaultInFrame = true;
    return true;
}

// A byte made late: those after it wait behind it, but no byte is ever later
// than kMaxLateUs, whatever came before it.
int64_t CSimLink::Later(int64_t nArrive, int64_t nOnTime, int64_t nDelayUs) {
    return std::max(nArrive, std::min(nArrive + nDelayUs, nOnTime + kMaxLateUs));
}

bool CSimLink::Write(const uint8_t* pData, int nLength, int) {
    if (m_bClosed || HungUp()) return false;
    const int64_t nNow = m_clock.NowUs();
    bool bFaultInFrame = false; // the program writes a frame in one piece
    for (int i = 0; i < nLength; ++i) {
        uint8_t b = pData[i];
        NoteWritten(b);
        // When it would arrive on a line without delays, and when it does.
        const int64_t nOnTime = std::max(nNow, m_nTxOnTimeUs) + m_nByteUs;
        m_nTxOnTimeUs = nOnTime;
        int64_t nArrive = std::max(nOnTime, m_nTxFreeUs + m_nByteUs);
        const auto it = m_faults.toInstrument.find(m_nTxCount++);
        if (it != m_faults.toInstrument.end() && Detectable(it->second, b, bFaultInFrame)) {
            const BYTE_FAULT& f = it->second;
            if (f.eKind == BYTE_FAULT::LOST) continue;
            if (f.eKind == BYTE_FAULT::DAMAGED) b ^= f.ucMask;
            if (f.eKind == BYTE_FAULT::DELAYED) nArrive = Later(nArrive, nOnTime, f.nDelayUs);
        }
        m_nTxFreeUs = nArrive;
        if (Lost(nArrive)) continue;
        m_tx.push_back({nArrive, b});
    }
    return true;
}

void CSimLink::Pump(int64_t nUs) {
    while (!m_tx.empty() && m_tx.front().nAtUs <= nUs) {
        const TIMED_BYTE t = m_tx.front();
        m_tx.pop_front();
        m_instrument.Receive(t.b, double(t.nAtUs) / 1e6);
        std::deque<CSimInstrument::OutByte>& out = m_instrument.Output();
        while (!out.empty()) {
            const CSimInstrument::OutByte o = out.front();
            out.pop_front();
            uint8_t b = o.b;
            if (b == frame::STX || b == frame::ACK) m_bRxFaultInFrame = false; // a new frame or answer
            const int64_t nOnTime = int64_t(std::llround(o.dAt * 1e6)) + m_nByteUs;
            int64_t nArrive = std::max(nOnTime, m_nRxLastUs + m_nByteUs);
            const auto it = m_faults.toProgram.find(m_nRxCount++);
            if (it != m_faults.toProgram.end() && Detectable(it->second, b, m_bRxFaultInFrame)) {
                const BYTE_FAULT& f = it->second;
                if (f.eKind == BYTE_FAULT::LOST) continue;
                if (f.eKind == BYTE_FAULT::DAMAGED) b ^= f.ucMask;
                if (f.eKind == BYTE_FAULT::DELAYED) nArrive = Later(nArrive, nOnTime, f.nDelayUs);
            }
            if (Lost(nArrive)) continue;
            m_nRxLastUs = nArrive;
            m_rx.push_back({nArrive, b});
        }
        // The instrument drops the line once its last answer is out.
        if (m_instrument.HangupPending() && m_faults.nHangupAtUs < 0)
            m_faults.nHangupAtUs = std::max(m_nRxLastUs, t.nAtUs) + kHangupGraceUs;
    }
}

bool CSimLink::ReadByte(uint8_t& b, int nTimeoutMs) {
    const int64_t nDeadline = m_clock.NowUs() + int64_t(nTimeoutMs) * 1000;
    for (;;) {
        if (m_bClosed) return false;
        if (HungUp()) {
            // A dropped line fails at once; a moment passes all the same.
            m_clock.PassTo(m_clock.NowUs() + 1000);
            return false;
        }
        const int64_t nNow = m_clock.NowUs();
        Pump(nNow);
        if (!m_rx.empty() && m_rx.front().nAtUs <= nNow) {
            b = m_rx.front().b;
            m_rx.pop_front();
            return true;
        }
        if (nNow >= nDeadline) return false;
        int64_t nNext = nDeadline;
        if (!m_rx.empty()) nNext = std::min(nNext, m_rx.front().nAtUs);
        if (!m_tx.empty()) nNext = std::min(nNext, m_tx.front().nAtUs);
        if (m_faults.nHangupAtUs >= 0) nNext = std::min(nNext, std::max(nNow, m_faults.nHangupAtUs));
        m_clock.PassTo(std::max(nNext, nNow + 1));
    }
}

bool CSimLink::FlushInput(int) {
    if (m_bClosed || HungUp()) return false;
    const int64_t nNow = m_clock.NowUs();
    Pump(nNow);
    while (!m_rx.empty() && m_rx.front().nAtUs <= nNow)
        m_rx.pop_front();
    return true;
}

} // namespace torvex
