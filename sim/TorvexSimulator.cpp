#include "sim/TorvexSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace torvex {

namespace {

constexpr double kHangupGrace = 0.05;

// A new pseudo-terminal in raw mode: its master, its slave held open (so that
// the master sees no hang-up each time the program closes its side) and the
// slave's name. False when none could be made.
bool OpenPty(int& nMaster, int& nSlave, QString& strName) {
    nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (nMaster < 0) return false;
    char szName[128] = {};
    termios tio{};
    if (grantpt(nMaster) != 0 || unlockpt(nMaster) != 0 || ptsname_r(nMaster, szName, sizeof szName) != 0 ||
        tcgetattr(nMaster, &tio) != 0) {
        close(nMaster);
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no character translation.
    cfmakeraw(&tio);
    tcsetattr(nMaster, TCSANOW, &tio);
    nSlave = open(szName, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (nSlave < 0) {
        close(nMaster);
        return false;
    }
    strName = QString::fromLocal8Bit(szName);
    return true;
}

} // namespace

CTorvexSimulator::CTorvexSimulator(const SimOptions& opt) : m_instrument(opt) {}

CTorvexSimulator::~CTorvexSimulator() {
    Stop();
}

bool CTorvexSimulator::Start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) return true;
    int nMaster = -1;
    int nSlave = -1;
    QString strDevice;
    if (!OpenPty(nMaster, nSlave, strDevice)) return false;
    if (pipe2(m_anWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(nSlave);
        close(nMaster);
        return false;
    }
    const SimOptions& opt = m_instrument.Options();
    if (opt.nEutFailAboveVolts >= 0) {
        if (!OpenPty(m_nEutMaster, m_nEutSlaveKeep, m_strEutDevice)) {
            close(nSlave);
            close(nMaster);
            return false;
        }
        m_pEut = std::make_unique<CSimEut>(opt.nEutFailAboveVolts, opt.dEutRecoverAfter, opt.dTimeScale);
    }
    m_nMaster = nMaster;
    m_nSlaveKeep = nSlave;
    m_strDevice = strDevice;
    m_tOrigin = Clock::now();
    m_bHungUp = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CTorvexSimulator::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) return;
        const char c = 'x';
        (void)!write(m_anWake[1], &c, 1);
    }
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    HangUp();
    for (int* pFd : {&m_nEutMaster, &m_nEutSlaveKeep}) {
        if (*pFd >= 0) close(*pFd);
        *pFd = -1;
    }
    for (int& fd : m_anWake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

QString CTorvexSimulator::DevicePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strDevice;
}

QString CTorvexSimulator::EutDevicePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strEutDevice;
}

bool CTorvexSimulator::IsHungUp() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bHungUp;
}

SimOptions CTorvexSimulator::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_instrument.Options();
}

void CTorvexSimulator::SetOptions(const SimOptions& opt) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_instrument.Options() = opt;
}

void CTorvexSimulator::UpdateOptions(const std::function<void(SimOptions&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_instrument.Options());
    // A new hang-up time needs the serving thread to recompute its wait.
    if (m_anWake[1] >= 0) {
        const char c = 'o';
        (void)!write(m_anWake[1], &c, 1);
    }
}

QStringList CTorvexSimulator::CommandLog(qsizetype nFirst) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied text by text: a shared list or string would let the serving thread
    // append into or free a buffer the caller still reads, as the share count
    // is checked without synchronisation.
    const QStringList& all = m_instrument.Log();
    QStringList log;
    for (qsizetype i = std::max<qsizetype>(nFirst, 0); i < all.size(); ++i)
        log << QString(all[i].constData(), all[i].size());
    return log;
}

void CTorvexSimulator::ClearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_instrument.ClearLog();
}

double CTorvexSimulator::Now() const {
    return std::chrono::duration<double>(Clock::now() - m_tOrigin).count();
}

void CTorvexSimulator::HangUp() {
    if (m_nMaster >= 0) close(m_nMaster);
    if (m_nSlaveKeep >= 0) close(m_nSlaveKeep);
    m_nMaster = m_nSlaveKeep = -1;
    m_bHungUp = true;
    m_instrument.Output().clear();
}

void CTorvexSimulator::Serve() {
    for (;;) {
        int nTimeoutMs = -1;
        int nMaster = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_nMaster < 0) return;
            nMaster = m_nMaster;
            const double dNow = Now();
            const SimOptions& opt = m_instrument.Options();
            double dNext = -1;
            if (!m_instrument.Output().empty()) dNext = m_instrument.Output().front().dAt;
            for (double dHang : {opt.nHangupAtMs > 0 ? opt.nHangupAtMs / 1000.0 : -1.0, m_dHangupAt})
                if (dHang >= 0) dNext = dNext < 0 ? dHang : std::min(dNext, dHang);
            if (m_pEut) {
                // An output's start and end change the EUT too: look again soon.
                const double dEut =
                    m_instrument.OutputOn() ? dNow + CSimEut::kAliveEvery / 4 : m_pEut->NextDue();
                if (dEut >= 0) dNext = dNext < 0 ? dEut : std::min(dNext, dEut);
            }
            if (dNext >= 0) nTimeoutMs = int(std::ceil(std::max(0.0, dNext - dNow) * 1000.0));
            if (m_bOutBlocked) nTimeoutMs = std::max(nTimeoutMs, 5);
        }
        pollfd fds[2] = {{nMaster, POLLIN, 0}, {m_anWake[0], POLLIN, 0}};
        const int nReady = poll(fds, 2, nTimeoutMs);
        if (nReady < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) {
            char buf[16];
            bool bStop = false;
            ssize_t n;
            while ((n = read(m_anWake[0], buf, sizeof buf)) > 0)
                bStop = bStop || std::find(buf, buf + n, 'x') != buf + n;
            if (bStop) return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        const double dNow = Now();
        if (fds[0].revents & POLLIN) {
            uint8_t buf[512];
            const ssize_t n = read(m_nMaster, buf, sizeof buf);
            // On a paced line each byte arrives one byte time after the last.
            const double dByte = m_instrument.ByteTime();
            for (ssize_t i = 0; i < n; ++i) {
                m_dLastReceived = std::max(dNow, m_dLastReceived + dByte);
                m_instrument.Receive(buf[i], dByte > 0 ? m_dLastReceived : dNow);
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            usleep(10000); // should not happen while the slave is held; never spin on it
        }
        FlushOutput(Now());
        ServeEut(Now());
        // Dropping the line discards what the other side has not read yet: let the
        // last answer settle first.
        if (m_instrument.HangupPending() && m_instrument.Output().empty() && m_dHangupAt < 0)
            m_dHangupAt = Now() + kHangupGrace;
        const int nHangupAtMs = m_instrument.Options().nHangupAtMs;
        if ((m_dHangupAt >= 0 && Now() >= m_dHangupAt) ||
            (nHangupAtMs > 0 && Now() * 1000.0 >= nHangupAtMs)) {
            HangUp();
            return;
        }
    }
}

void CTorvexSimulator::ServeEut(double dNow) {
    if (!m_pEut) return;
    m_instrument.Advance(dNow);
    QByteArray lines;
    m_pEut->Advance(dNow, m_instrument.OutputOn(), m_instrument.OutputVolts(), m_instrument.OutputStart(),
                    lines);
    if (lines.isEmpty()) return;
    // Nobody reading: the lines are lost, as on a real line.
    if (write(m_nEutMaster, lines.constData(), size_t(lines.size())) < 0) tcflush(m_nEutMaster, TCOFLUSH);
}

void CTorvexSimulator::FlushOutput(double dNow) {
    std::deque<CSimInstrument::OutByte>& out = m_instrument.Output();
    while (!out.empty() && out.front().dAt <= dNow) {
        uint8_t buf[512];
        size_t n = 0;
        for (auto it = out.begin(); it != out.end() && it->dAt <= dNow && n < sizeof buf; ++it)
            buf[n++] = it->b;
        const ssize_t nWritten = write(m_nMaster, buf, n);
        m_bOutBlocked = nWritten <= 0;
        if (m_bOutBlocked) return; // the pty is full; try again shortly
        out.erase(out.begin(), out.begin() + nWritten);
    }
}

} // namespace torvex
