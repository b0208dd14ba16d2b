/*
 * Simulates the instrument's serial side in virtual seconds. Receive assembles bytes into frames
 * (ENQ, then STX text ETX BCC), and OnFrame first brings timed events up to now, applies any
 * injected fault, then lets Execute change the registers and run state. Replies and ACKs go to
 * m_out as bytes stamped with the time they leave, spaced by the baud rate. Most fault options in
 * m_opt are counters or flags that the code uses up or clears, so each injected fault acts a set
 * number of times.
 */
#include "sim/SimInstrument.h"

#include "instrument/Frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torvex {

namespace {

using frame::ACK;
using frame::ENQ;
using frame::ETX;
using frame::STX;
// Text longer than this drops the frame: the receiver returns to idle and ignores the rest until
// the next STX.
constexpr int kMaxFrameText = frame::kMaxTextBytes;
constexpr uint8_t kStrayByte = 0x5A;

// Empty is not digits, so a parameter such as "PD" with no value is rejected.
bool AllDigits(const QByteArray& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "h/m/s" with three decimal numbers.
bool ParseTime(const QByteArray& s, int& nSeconds) {
    const QList<QByteArray> parts = s.split('/');
    if (parts.size() != 3 || !AllDigits(parts[0]) || !AllDigits(parts[1]) || !AllDigits(parts[2]))
        return false;
    // Summed in long long and capped at the int range: "1/2/3" gives 3723 seconds.
    const long long l = parts[0].toLongLong() * 3600 + parts[1].toLongLong() * 60 + parts[2].toLongLong();
    if (l > 0x7FFFFFFF) return false;
    nSeconds = int(l);
    return true;
}

// The register a parameter command sets: its name, but the two forms of "PI"
// (route and lines, or the port) are two registers.
QByteArray RegisterOf(const QByteArray& text) {
    const QByteArray name = text.left(2);
    if (name != "PI") return name;
    // "PI012" is register PI0 and "PI5" is PIP; the size of at least 5 matches Execute's
    // three-character minimum for the '0' form.
    return text.size() >= 5 && text[2] == '0' ? QByteArray("PI0") : QByteArray("PIP");
}

} // namespace

CSimInstrument::CSimInstrument(const SimOptions& opt) : m_opt(opt) {}

double CSimInstrument::ByteTime() const {
    // Ten bit times per byte; a baud of 0 lets every byte leave at the time asked.
    return m_opt.nBaud > 0 ? 10.0 / m_opt.nBaud : 0.0;
}

void CSimInstrument::Queue(uint8_t b, double dAt) {
    // A byte leaves one byte time after the one before it.
    dAt = std::max(dAt, m_dLastQueued + ByteTime());
    m_dLastQueued = dAt;
    m_out.push_back({b, dAt});
}

void CSimInstrument::SendAck(double dNow) {
    // Each dropped ACK uses up one from the count.
    if (m_opt.nDropAcks > 0) {
        --m_opt.nDropAcks;
        return;
    }
    Queue(ACK, dNow + m_opt.nLateAckMs / 1000.0);
}

void CSimInstrument::SendReply(const QByteArray& text, double dNow) {
    // Each text byte, the ETX and the BCC leave one slow-byte step after the byte before; the BCC
    // is computed before any corruption.
    const double dStep = m_opt.nSlowByteMs / 1000.0;
    double dAt = dNow;
    uint8_t bcc = frame::Bcc(text);
    Queue(STX, dAt);
    for (char c : text) {
        dAt += dStep;
        Queue(uint8_t(c), dAt);
    }
    if (m_opt.nBadBccReplies > 0) {
        --m_opt.nBadBccReplies;
        bcc ^= 0xFF;
    }
    Queue(ETX, dAt += dStep);
    Queue(bcc, dAt += dStep);
}

void CSimInstrument::SendStray(double dNow) {
    // Sent after every frame that OnFrame answers or lets through to the end, to test that the
    // program skips unexpected bytes.
    for (int i = 0; i < m_opt.nStrayBytes; ++i)
        Queue(kStrayByte, dNow);
}

void CSimInstrument::Receive(uint8_t b, double dNow) {
    // Once a hangup is pending every byte is ignored, so the frame that set it is still answered.
    if (m_bHangupPending) return;
    switch (m_eRx) {
    case RX_IDLE:
        if (b == ENQ) {
            if (!m_opt.bSilent) SendAck(dNow);
        } else if (b == STX) {
            m_rxText.clear();
            m_eRx = RX_FRAME;
        }
        break; // the program's ACK of a reply and anything else need no answer
    case RX_FRAME:
        // An STX inside a frame starts the text over.
        if (b == ETX)
            m_eRx = RX_BCC;
        else if (b == STX)
            m_rxText.clear();
        else if (m_rxText.size() >= kMaxFrameText)
            m_eRx = RX_IDLE;
        else
            m_rxText.append(char(b));
        break;
    case RX_BCC: {
        m_eRx = RX_IDLE;
        // Only a matching BCC reaches OnFrame.
        if (frame::Bcc(m_rxText) == b) OnFrame(m_rxText, dNow);
        break; // a bad frame gets no answer: the program repeats it
    }
    }
}

SimOptions::Fault CSimInstrument::FaultStrikes(const QByteArray& text) {
    // Counts the frames that match the fault's trigger (a command prefix, or any frame while
    // discharging); the Nth match returns the fault and clears it, so it strikes once. With
    // nFaultNth 3, the third matching frame is hit.
    if (m_opt.eFault == SimOptions::FAULT_NONE || m_opt.nFaultNth <= 0) return SimOptions::FAULT_NONE;
    const bool bCounts = m_opt.strFaultAt == QLatin1String("discharging")
                             ? m_bDischarging
                             : text.startsWith(m_opt.strFaultAt.toLatin1());
    if (!bCounts || ++m_nFaultSeen < m_opt.nFaultNth) return SimOptions::FAULT_NONE;
    return std::exchange(m_opt.eFault, SimOptions::FAULT_NONE);
}

void CSimInstrument::OnFrame(const QByteArray& text, double dNow) {
    // Timed events are applied first so the state checked by the discharging trigger and by
    // Execute is the current one.
    Advance(dNow);
    const SimOptions::Fault eFault = FaultStrikes(text);
    const bool bQuery = text.startsWith('Q');
    if (eFault == SimOptions::FAULT_SILENCE) {
        // Not logged or counted, and every later ENQ and frame goes unanswered.
        m_opt.bSilent = true; // the line is dead from here on: this frame never arrived
        return;
    }
    // A damaged query is still taken; its reply is sent with a bad BCC instead.
    if (eFault == SimOptions::FAULT_BAD_BCC && !bQuery) return; // damaged on the way: ignored
    m_log << QString::fromLatin1(text);
    ++m_nFrames;
    // Counts only the frames that were taken; the frame reaching the count is still answered.
    if (m_opt.nHangupAfter > 0 && m_nFrames >= m_opt.nHangupAfter) m_bHangupPending = true;
    if (eFault == SimOptions::FAULT_HANGUP) m_bHangupPending = true;
    QByteArray reply;
    bool bIsQuery = false;
    const bool bAccepted = Execute(text, dNow, reply, bIsQuery);
    // A rejected frame gets neither an ACK nor a reply.
    if (m_opt.bSilent || !bAccepted) return;
    if (eFault == SimOptions::FAULT_LOSE_ANSWER) {
        // Taken, but the answer is lost on the line.
    } else if (bIsQuery) {
        if (eFault == SimOptions::FAULT_BAD_BCC) ++m_opt.nBadBccReplies;
        SendReply(reply, dNow);
    } else if (m_opt.nDropAckOf > 0 && text.startsWith(m_opt.strDropAckOf.toLatin1())) {
        --m_opt.nDropAckOf; // taken, but the acknowledgement is lost on the line
    } else {
        SendAck(dNow);
    }
    // The ACK of this frame is already queued, so the drops begin with the next ones.
    if (m_opt.nDropAfter > 0 && text.startsWith(m_opt.strDropAfter.toLatin1())) {
        m_opt.nDropAcks += m_opt.nDropAfter;
        m_opt.nDropAfter = 0;
    }
    SendStray(dNow);
}

bool CSimInstrument::Execute(const QByteArray& text, double dNow, QByteArray& reply, bool& bIsQuery) {
    // A frame needs at least a two-letter command name.
    if (text.size() < 2) return false;
    const QByteArray name = text.left(2);
    const QByteArray arg = text.mid(2);
    bIsQuery = name[0] == 'Q';
    if (bIsQuery) {
        // Queries take no argument; an unknown query is rejected before the reply table below is
        // looked at.
        if (!arg.isEmpty()) return false;
        if (name == "QA") {
            reply = m_opt.strIdentity.toLatin1();
        } else if (name == "QB") {
            const uint8_t s = StatusByte();
            reply = "QB";
            // Low four bits first, then the high four, each as an offset from '0'.
            reply.append(char('0' + (s & 0x0F))).append(char('0' + (s >> 4)));
        } else if (name == "QM") {
            reply = "QM" + QByteArray::number(m_nError);
        } else if (name == "QF") {
            const int t = RemainingSeconds(dNow);
            // 3725 seconds left reads "QF1/2/5".
            reply = QString::asprintf("QF%d/%d/%d", t / 3600, (t % 3600) / 60, t % 60).toLatin1();
        } else if (name == "QT") {
            reply = m_opt.eModel == SimOptions::MODEL_K1 ? "AT1" : "AT0";
        } else {
            return false;
        }
        const auto it = m_opt.mapReplies.constFind(QString::fromLatin1(name));
        // A reply set in the options replaces the built-in one for that query.
        if (it != m_opt.mapReplies.constEnd()) reply = it.value().toLatin1();
        return true;
    }

    if (name == "CA" || name == "CB" || name == "CC" || name == "CD" || name == "PN") {
        if (!arg.isEmpty()) return false;
        if (name == "CA") {
            // CA pauses a running output, resumes a paused one, or starts one only when a PO has
            // loaded the step, there is no error and no discharge; in any other case it is taken
            // and does nothing.
            if (m_eRun == RUN_RUNNING) {
                m_dElapsed = ElapsedAt(dNow);
                m_eRun = RUN_PAUSED;
            } else if (m_eRun == RUN_PAUSED) {
                m_dAnchor = dNow;
                m_eRun = RUN_RUNNING;
            } else if (m_bLoaded && m_nError == 0 && !m_bDischarging) {
                StartOutput(dNow);
            }
        } else if (name == "CB") {
            // Some instruments keep the last completion bit until the next start.
            if (m_eRun != RUN_IDLE) {
                // Stopping an output always clears the completion bit; when idle, the bit is kept
                // only if bKeepComplete is set.
                EndOutput(dNow, false);
                m_bComplete = false;
            } else if (!m_opt.bKeepComplete) {
                m_bComplete = false;
            }
        } else if (name == "CC" || name == "CD") {
            m_bLineOn = name == "CC";
        } else {
            // PN clears the error.
            m_nError = 0;
        }
        return true;
    }

    // Step parameters: checked for their form, kept in their registers.
    bool bOk = false;
    // Each parameter is only checked for its form; PF also records its seconds for the next PO.
    if (name == "PC")
        bOk = arg.size() == 1 && arg[0] >= '0' && arg[0] <= '2';
    else if (name == "PD" || name == "PE" || name == "PG" || name == "PH" || name == "PK")
        bOk = AllDigits(arg);
    else if (name == "PF")
        bOk = ParseTime(arg, m_nPendingSeconds);
    else if (name == "PI")
        bOk = AllDigits(arg) || (arg.size() >= 3 && arg[0] == '0' && AllDigits(arg.mid(2)));
    else if (name == "PJ")
        bOk = arg == "0" || arg == "1";
    else if (name == "PO")
        bOk = arg.size() == 1 && arg[0] >= '0' && arg[0] <= '?';
    if (!bOk) return false;
    // A register keeps the last frame that set it.
    m_registers[RegisterOf(text)] = text;
    if (name == "PO") {
        // PO loads the step: the time from the last PF and the voltage from the PD digits (0
        // without PD), and it snapshots every register, in the map's order, for the run record.
        m_nLoadedSeconds = m_nPendingSeconds;
        m_nLoadedVolts = m_registers.count("PD") ? m_registers["PD"].mid(2).toInt() : 0;
        m_bLoaded = true;
        m_loaded.clear();
        for (const auto& [key, value] : m_registers)
            m_loaded << QString::fromLatin1(value);
    }
    return true;
}

double CSimInstrument::ElapsedAt(double dT) const {
    if (m_eRun != RUN_RUNNING) return m_dElapsed;
    // Counting begins at the later of the resume time and the start delay's end: anchor 10 s,
    // delay 0.5 s, scale 2 gives 4 s elapsed at 12.5.
    const double dFrom = std::max(m_dAnchor, m_dCountFrom);
    return m_dElapsed + std::max(0.0, dT - dFrom) * m_opt.dTimeScale;
}

void CSimInstrument::StartOutput(double dNow) {
    m_eRun = RUN_RUNNING;
    m_bComplete = false;
    m_nTestSeconds = m_nLoadedSeconds;
    m_nOutputVolts = m_nLoadedVolts;
    m_dElapsed = 0;
    m_dAnchor = dNow;
    m_dCountFrom = dNow + m_opt.nStartDelayMs / 1000.0;
    m_dStepStart = dNow;
    // The record stays open (end −1) until EndOutput closes it.
    m_runs.push_back({m_loaded, dNow, -1, false});
}

void CSimInstrument::EndOutput(double dT, bool bComplete) {
    m_eRun = RUN_IDLE;
    m_bComplete = bComplete;
    if (!m_runs.empty() && m_runs.back().dEnd < 0) {
        m_runs.back().dEnd = dT;
        m_runs.back().bCompleted = bComplete;
    }
    // Every ended output discharges, whether it completed or was stopped.
    if (m_opt.nDischargeMs > 0) {
        m_bDischarging = true;
        m_dDischargeEnd = dT + m_opt.nDischargeMs / 1000.0;
    }
}

void CSimInstrument::AddEvent(double dAt, EventKind eKind, int nCode) {
    m_events.push_back({dAt, eKind, nCode});
}

void CSimInstrument::Advance(double dNow) {
    // Apply the timed events up to now in the order they fall due.
    for (;;) {
        // Each pass applies the earliest event due by now and starts over, until none is due.
        // Built-in events tie toward the one considered last; a listed event wins a tie with them,
        // and among listed ones the first in the list wins.
        enum { EV_NONE, EV_END, EV_DISCHARGED, EV_ERROR, EV_EUT_FAIL, EV_LISTED } eEvent = EV_NONE;
        double dAt = dNow;
        size_t nListed = 0;
        auto consider = [&](double dT, decltype(eEvent) e) {
            if (dT <= dAt) {
                dAt = dT;
                eEvent = e;
            }
        };
        const bool bOutput = m_eRun != RUN_IDLE;
        if (m_eRun == RUN_RUNNING)
            consider(std::max(m_dAnchor, m_dCountFrom) + (m_nTestSeconds - m_dElapsed) / m_opt.dTimeScale,
                     EV_END);
        if (m_bDischarging) consider(m_dDischargeEnd, EV_DISCHARGED);
        // An idle error falls at an absolute time, while the others fall relative to the step's
        // start and only while an output is on.
        if (m_opt.nErrorCode > 0 && m_opt.eErrorMode == SimOptions::ERROR_IDLE)
            consider(m_opt.nErrorAtMs / 1000.0, EV_ERROR);
        if (m_opt.nErrorCode > 0 && m_opt.eErrorMode != SimOptions::ERROR_IDLE && bOutput)
            consider(m_dStepStart + m_opt.nErrorAtMs / 1000.0, EV_ERROR);
        if (m_opt.nEutFailAtMs > 0 && bOutput)
            consider(m_dStepStart + m_opt.nEutFailAtMs / 1000.0, EV_EUT_FAIL);
        for (size_t i = 0; i < m_events.size(); ++i) {
            if (m_events[i].dAt <= dAt && (eEvent != EV_LISTED || m_events[i].dAt < m_events[nListed].dAt)) {
                dAt = m_events[i].dAt;
                eEvent = EV_LISTED;
                nListed = i;
            }
        }

        switch (eEvent) {
        case EV_NONE:
            return;
        case EV_END:
            m_dElapsed = m_nTestSeconds;
            EndOutput(dAt, true);
            break;
        case EV_DISCHARGED:
            m_bDischarging = false;
            break;
        case EV_ERROR:
            m_nError = m_opt.nErrorCode;
            // Clearing the code makes it fire once.
            m_opt.nErrorCode = 0;
            if (m_opt.eErrorMode == SimOptions::ERROR_RUNNING_ENDED) EndOutput(dAt, false);
            break;
        case EV_EUT_FAIL:
            m_nError = 6;
            m_opt.nEutFailAtMs = 0;
            EndOutput(dAt, false);
            break;
        case EV_LISTED: {
            // Copied before it is erased, and removed whether it acts or not.
            const EVENT e = m_events[nListed];
            m_events.erase(m_events.begin() + std::ptrdiff_t(nListed));
            // Those that act on an output pass unnoticed while none runs.
            if (e.eKind == EVENT_ERROR_IDLE) {
                m_nError = e.nCode;
            } else if (bOutput) {
                if (e.eKind == EVENT_EUT_FAIL || e.eKind == EVENT_ERROR_RUNNING ||
                    e.eKind == EVENT_ERROR_ENDING)
                    m_nError = e.eKind == EVENT_EUT_FAIL ? 6 : e.nCode;
                // A running error only sets the code; the other listed kinds end the output,
                // freezing its elapsed time first.
                if (e.eKind != EVENT_ERROR_RUNNING) {
                    if (m_eRun == RUN_RUNNING) m_dElapsed = ElapsedAt(dAt);
                    EndOutput(dAt, false);
                }
            }
            break;
        }
        }
    }
}

uint8_t CSimInstrument::StatusByte() const {
    uint8_t s = 0;
    // Each state sets its own bit, and a paused output sets both the output bit and the pause bit.
    if (m_eRun != RUN_IDLE) s |= 0x02;
    if (m_eRun == RUN_PAUSED) s |= 0x80;
    if (m_bComplete) s |= 0x04;
    if (m_bLineOn) s |= 0x10;
    if (m_nError != 0) s |= 0x20;
    if (m_bDischarging) s |= 0x40;
    return s;
}

int CSimInstrument::RemainingSeconds(double dNow) const {
    if (m_eRun == RUN_IDLE) return 0;
    // Rounds up, so 2.3 s left reads 3; the small offset keeps 2.0000000001 reading 2, and the
    // result is never below 0.
    return std::max(0, int(std::ceil(m_nTestSeconds - ElapsedAt(dNow) - 1e-9)));
}

} // namespace torvex
