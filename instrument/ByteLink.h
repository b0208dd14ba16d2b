#pragma once

#include <cstdint>

namespace torvex {

// The bytes between the program and the instrument: a serial port on a real
// line, or an in-process line to the simulated instrument on virtual time.
// Every call blocks its caller (the instrument thread) for at most its time-out.
class CByteLink {
public:
    virtual ~CByteLink() = default;

    virtual bool IsOpen() const = 0;
    // Hands nLength bytes to the line within nTimeoutMs. False when not all of
    // them went; what did not go is dropped, so it cannot reach the instrument later.
    virtual bool Write(const uint8_t* pData, int nLength, int nTimeoutMs) = 0;
    // The next byte, waiting at most nTimeoutMs. False on a time-out or a
    // line that failed (waiting longer would not help).
    virtual bool ReadByte(uint8_t& b, int nTimeoutMs) = 0;
    // Drops every byte that has arrived and not been read. False when the
    // line would not stop delivering within nTimeoutMs.
    virtual bool FlushInput(int nTimeoutMs) = 0;
    // Lets the last bytes leave, then closes; nothing to do on a closed link.
    virtual void Close() = 0;
};

} // namespace torvex
