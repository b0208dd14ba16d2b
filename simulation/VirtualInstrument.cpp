#include "simulation/VirtualInstrument.h"

namespace torvex {

namespace {
// Repeats once the instrument is identified, as discovery leaves them.
constexpr int kConnectedRetry = 5;
} // namespace

CVirtualInstrument::CVirtualInstrument(CVirtualClock& clock, std::unique_ptr<CByteLink> pLink,
                                       int32_t nModelType)
    : m_clock(clock) {
    m_cntl.m_protocol.AttachLink(std::move(pLink), QStringLiteral("sim:"));
    m_cntl.m_protocol.m_nRetry = kConnectedRetry;
    m_cntl.m_bConnect = 1;
    m_cntl.m_nModelType = nModelType;
}

} // namespace torvex
