/*
 * Builds a whole fault schedule from one seed and describes it in a line. MakeSchedule draws every
 * field from a single CSeededRandom in a fixed order, so one seed always yields the same schedule.
 * Each Chance or Range call advances the shared state, so adding, removing or reordering a draw
 * changes every field drawn after it for every seed. StrikeBytes fills the per-byte fault maps of
 * both directions, and Describe reads the finished structure back.
 */
#include "simulation/FaultSchedule.h"

#include <QStringList>

namespace torvex {

// Each call adds the fixed increment to the state and scrambles the sum. The next number depends
// only on how many calls came before.
uint64_t CSeededRandom::Next() {
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int64_t CSeededRandom::Range(int64_t nLow, int64_t nHigh) {
    // An empty or reversed range gives nLow and still consumes no draw. Callers that rely on a
    // fixed number of draws should pass nHigh > nLow.
    if (nHigh <= nLow) return nLow;
    // For example, Range(1, 300) takes Next() % 300 and adds 1, so every result lies in 1 to 300.
    return nLow + int64_t(Next() % uint64_t(nHigh - nLow + 1));
}

bool CSeededRandom::Chance(double dProbability) {
    // The top 53 bits of a draw are scaled into [0, 1). A probability of 0 is therefore never met
    // and 1 is always met.
    return double(Next() >> 11) * (1.0 / 9007199254740992.0) < dProbability;
}

namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;

// Faults on the bytes of one direction: each byte is struck with dRate.
void StrikeBytes(CSeededRandom& r, double dRate, uint64_t nBytes, std::map<uint64_t, BYTE_FAULT>& faults) {
    // A zero rate makes no draw at all, so a clean line leaves the generator where it was for
    // everything drawn after.
    if (dRate <= 0) return;
    for (uint64_t i = 0; i < nBytes; ++i) {
        if (!r.Chance(dRate)) continue;
        BYTE_FAULT f;
        // Ten kinds with equal weight: 0 to 3 lose the byte (40%), 4 to 7 damage it (40%), and 8
        // or 9 delay it (20%).
        const int64_t nKind = r.Range(0, 9);
        if (nKind < 4) {
            f.eKind = BYTE_FAULT::LOST;
        } else if (nKind < 8) {
            f.eKind = BYTE_FAULT::DAMAGED;
            // The mask is drawn from 1 to 255, so it is never zero.
            f.ucMask = uint8_t(r.Range(1, 255));
        } else {
            // Late, but within the byte time-out (the line keeps a byte at most
            // 200 ms late each way): a byte later than that is a lost one, and
            // what then comes is a stray byte, which the line's protocol
            // cannot tell from an answer (its acknowledgements carry no number).
            f.eKind = BYTE_FAULT::DELAYED;
            // The delay is drawn in milliseconds and stored in microseconds: 1 to 300 ms.
            f.nDelayUs = r.Range(1, 300) * kMs;
        }
        // Keyed by the byte's index in its direction, so each byte carries at most one fault.
        faults[i] = f;
    }
}

} // namespace

FAULT_SCHEDULE MakeSchedule(uint64_t nSeed) {
    CSeededRandom r(nSeed);
    FAULT_SCHEDULE s;
    s.nSeed = nSeed;

    s.bSequence = r.Chance(0.3);
    // A sequence has 1 to 2 steps in each of its two entries, and a manual test has 1 to 4 steps.
    s.nSteps = int(r.Range(1, s.bSequence ? 2 : 4));
    s.nSecondEntrySteps = s.bSequence ? int(r.Range(1, 2)) : 0;
    s.nTestTime = int(r.Range(1, 3));
    s.bStopEveryStep = r.Chance(0.25);
    s.bCancelStart = r.Chance(0.04);

    s.nDischargeMs = r.Chance(0.3) ? int(r.Range(50, 800)) : 0;
    s.nStartDelayMs = r.Chance(0.15) ? int(r.Range(10, 400)) : 0;
    s.bKeepComplete = r.Chance(0.5);

    // About how long the run takes on a good line: its steps, the polls and
    // exchanges around them.
    const int nAllSteps = s.nSteps + s.nSecondEntrySteps;
    // For example, 2+1 steps of 3 s give 3 × (3,000,000 + 600,000) + 1,500,000 = 12,300,000 µs.
    // The event and action times below are drawn within this span.
    const int64_t nRunUs = nAllSteps * (s.nTestTime * kSecond + 600 * kMs) + 1500 * kMs;
    // The integer division truncates, so 12,300,000 µs gives (12 + 4) × 400 = 6400 bytes struck
    // per direction.
    const uint64_t nBytes = uint64_t(nRunUs / kSecond + 4) * 400;

    // The line: clean, now and then a fault, or often.
    const int64_t nLine = r.Range(0, 9);
    // Draws 0 to 2 give a clean line (30%), 3 to 6 give 0.003 (40%), 7 to 8 give 0.03 (20%), and 9
    // gives 0.1 (10%).
    const double dRate = nLine < 3 ? 0.0 : nLine < 7 ? 0.003 : nLine < 9 ? 0.03 : 0.1;
    StrikeBytes(r, dRate, nBytes, s.line.toInstrument);
    // Both directions share the rate. The instrument's bytes are struck first, so the program's
    // faults depend on how many draws that direction used.
    StrikeBytes(r, dRate, nBytes, s.line.toProgram);
    if (r.Chance(0.2)) {
        for (int64_t n = r.Range(1, 2); n > 0; --n) {
            const int64_t nFrom = r.Range(0, nRunUs);
            const int64_t nKind = r.Range(0, 2);
            // Short (20 to 300 ms), medium (0.5 to 3 s) or long (5 to 20 s). A silence may start
            // near the end of the run and last beyond it.
            const int64_t nLength = nKind == 0   ? r.Range(20, 300) * kMs
                                    : nKind == 1 ? r.Range(500, 3000) * kMs
                                                 : r.Range(5, 20) * kSecond;
            s.line.silences.push_back({nFrom, nFrom + nLength});
        }
    }
    if (r.Chance(0.08)) s.line.nHangupAtUs = r.Range(0, nRunUs);

    if (r.Chance(0.25)) {
        static const int kCodes[] = {1, 2, 4, 5, 6, 7, 8, 9};
        for (int64_t n = r.Range(1, 2); n > 0; --n) {
            FAULT_SCHEDULE::INSTRUMENT_EVENT e;
            e.nAtUs = r.Range(0, nRunUs);
            e.eKind = CSimInstrument::EventKind(
                r.Range(CSimInstrument::EVENT_ERROR_IDLE, CSimInstrument::EVENT_EUT_FAIL));
            // The index 0 to 7 covers all eight codes.
            e.nCode = kCodes[r.Range(0, 7)];
            s.instrumentEvents.push_back(e);
        }
    }

    if (r.Chance(0.35)) {
        for (int64_t n = r.Range(1, 3); n > 0; --n) {
            OPERATOR_ACTION a;
            a.nAtUs = r.Range(0, nRunUs);
            const int64_t nKind = r.Range(0, 19);
            // Draws 0 to 6 give STOP (35%), 7 to 9 give ESCAPE (15%), 10 to 15 give SIGNAL (30%),
            // and 16 to 19 give PRESS (20%).
            a.eKind = nKind < 7    ? OPERATOR_ACTION::STOP
                      : nKind < 10 ? OPERATOR_ACTION::ESCAPE
                      : nKind < 16 ? OPERATOR_ACTION::SIGNAL
                                   : OPERATOR_ACTION::PRESS;
            s.actions.push_back(a);
            if (a.eKind == OPERATOR_ACTION::PRESS) // and, mostly, a second press that resumes
                if (r.Chance(0.8))
                    s.actions.push_back({a.nAtUs + r.Range(100, 3000) * kMs, OPERATOR_ACTION::PRESS});
        }
    }

    if (r.Chance(0.15)) {
        for (int64_t n = r.Range(1, 2); n > 0; --n) {
            const int64_t nFrom = r.Range(0, nRunUs);
            s.journalDown.push_back({nFrom, nFrom + r.Range(100, 10000) * kMs});
        }
        // The block time is drawn only when outage stretches exist, so a schedule without them
        // keeps nJournalBlockMs at 0.
        s.nJournalBlockMs = r.Chance(0.3) ? int(r.Range(50, 1500)) : 0;
    }
    // nStartAtUs, nReadMs, the frame fault and the drop-after fields keep their defaults here.
    return s;
}

QString FAULT_SCHEDULE::Describe() const {
    QStringList parts;
    parts << (bSequence ? QStringLiteral("sequence %1+%2 steps").arg(nSteps).arg(nSecondEntrySteps)
                        : QStringLiteral("manual %1 steps").arg(nSteps))
          << QStringLiteral("%1 s each").arg(nTestTime);
    // Optional parts appear only when set, so a plain schedule reads as just its test, its step
    // time and its byte-fault counts.
    if (bStopEveryStep) parts << QStringLiteral("stop every step");
    if (bCancelStart) parts << QStringLiteral("start cancelled");
    if (nDischargeMs) parts << QStringLiteral("discharge %1 ms").arg(nDischargeMs);
    if (nStartDelayMs) parts << QStringLiteral("start delay %1 ms").arg(nStartDelayMs);
    if (bKeepComplete) parts << QStringLiteral("keeps completion");
    parts << QStringLiteral("%1+%2 byte faults").arg(line.toInstrument.size()).arg(line.toProgram.size());
    // All times are shown in whole milliseconds, truncated from microseconds.
    for (const auto& [from, to] : line.silences)
        parts << QStringLiteral("silent %1-%2 ms").arg(from / kMs).arg(to / kMs);
    if (line.nHangupAtUs >= 0) parts << QStringLiteral("hang-up at %1 ms").arg(line.nHangupAtUs / kMs);
    // Indexed by the event's kind value, so these names must follow the order of EventKind.
    static const char* const kEvents[] = {"error", "error running", "error ending", "own stop", "EUT fail"};
    for (const INSTRUMENT_EVENT& e : instrumentEvents)
        parts << QStringLiteral("%1 %2 at %3 ms")
                     .arg(QLatin1String(kEvents[e.eKind]))
                     .arg(e.nCode)
                     .arg(e.nAtUs / kMs);
    // Indexed by OPERATOR_ACTION::Kind, in its declared order.
    static const char* const kActions[] = {"STOP", "Esc", "signal", "START press"};
    for (const OPERATOR_ACTION& a : actions)
        parts << QStringLiteral("%1 at %2 ms").arg(QLatin1String(kActions[a.eKind])).arg(a.nAtUs / kMs);
    for (const auto& [from, to] : journalDown)
        parts << QStringLiteral("journal down %1-%2 ms").arg(from / kMs).arg(to / kMs);
    if (nJournalBlockMs) parts << QStringLiteral("journal blocks %1 ms").arg(nJournalBlockMs);
    return parts.join(QStringLiteral(", "));
}

} // namespace torvex
