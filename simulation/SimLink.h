#pragma once

#include "instrument/ByteLink.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace torvex {

class CVirtualClock;
class CSimInstrument;

// What happens to one byte on the line.
struct BYTE_FAULT {
    enum Kind { LOST, DAMAGED, DELAYED };
    Kind eKind = LOST;
    uint8_t ucMask = 0x01; // DAMAGED: the bits that flip
    int64_t nDelayUs = 0;  // DELAYED: how much later it arrives (those after it wait behind it)
};

// The faults of a line, fixed before the run: bytes counted from 0 in each
// direction, stretches of silence (every byte on the line then is lost), and
// the moment the line hangs up for good.
struct LINE_FAULTS {
    std::map<uint64_t, BYTE_FAULT> toInstrument;
    std::map<uint64_t, BYTE_FAULT> toProgram;
    std::vector<std::pair<int64_t, int64_t>> silences; // [from, to) in microseconds
    int64_t nHangupAtUs = -1;                          // -1: never
};

// A frame the program put on the line, as it wrote it.
struct SENT_FRAME {
    QString strText;
    uint64_t nStamp = 0; // the clock's order stamp when it was written
    int64_t nAtUs = 0;
};

// The line between the program and the simulated instrument on virtual time,
// with its faults: bytes take their time on the wire at the line rate, the
// instrument hears each when it arrives, and a reader waits by letting
// virtual time pass.
class CSimLink : public CByteLink {
public:
    CSimLink(CVirtualClock& clock, CSimInstrument& instrument, LINE_FAULTS faults, int nBaud = 9600);

    bool IsOpen() const override { return !m_bClosed; }
    bool Write(const uint8_t* pData, int nLength, int nTimeoutMs) override;
    bool ReadByte(uint8_t& b, int nTimeoutMs) override;
    bool FlushInput(int nTimeoutMs) override;
    void Close() override { m_bClosed = true; }

    // Every frame the program wrote, in order.
    const std::vector<SENT_FRAME>& Sent() const { return m_sent; }
    bool HungUp() const;

private:
    struct TIMED_BYTE {
        int64_t nAtUs;
        uint8_t b;
    };
    // The instrument hears what has arrived by nUs; its answers go on the line.
    void Pump(int64_t nUs);
    bool Lost(int64_t nAtUs) const;
    static bool Detectable(const BYTE_FAULT& f, uint8_t b, bool& bFaultInFrame);
    static int64_t Later(int64_t nArrive, int64_t nOnTime, int64_t nDelayUs);
    // The latest a byte arrives, each way: a question late one way and its
    // answer late the other still come within the byte time-out, so a late
    // byte is never taken for the answer to a later question.
    static constexpr int64_t kMaxLateUs = 200'000;
    // How long after its last answer an instrument that hangs up drops the line.
    static constexpr int64_t kHangupGraceUs = 50'000;
    void NoteWritten(uint8_t b);

    CVirtualClock& m_clock;
    CSimInstrument& m_instrument;
    LINE_FAULTS m_faults;
    int64_t m_nByteUs;
    bool m_bClosed = false;
    uint64_t m_nTxCount = 0, m_nRxCount = 0;
    int64_t m_nTxOnTimeUs = 0; // when the last byte to the instrument would arrive without delays
    int64_t m_nTxFreeUs = 0;   // and when it does
    int64_t m_nRxLastUs = 0;   // when the last answer byte arrives
    bool m_bRxFaultInFrame = false;
    std::deque<TIMED_BYTE> m_tx; // on their way to the instrument
    std::deque<TIMED_BYTE> m_rx; // on their way to the program (or waiting to be read)
    // The program's frames as written.
    std::vector<SENT_FRAME> m_sent;
    QByteArray m_frame;
    int m_nFrameState = 0; // 0 outside, 1 in the text, 2 at the check byte
};

} // namespace torvex
