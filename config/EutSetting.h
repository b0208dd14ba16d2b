#pragma once

#include <QString>
#include <cstdint>

namespace torvex {

// The performance criteria of the generic immunity standards, as the EUT
// monitor proposes them for a step: A normal performance throughout, B a
// temporary loss of function that recovered by itself, C a loss that had not
// recovered by the step's end. EUT_NONE: not judged (no monitor, or the step
// did not run to its end).
enum EutCriterion : int32_t { EUT_NONE = 0, EUT_A = 1, EUT_B = 2, EUT_C = 3 };

// "A", "B", "C"; empty for EUT_NONE.
QString EutCriterionLetter(int32_t nCriterion);
// The criterion of a letter (any case); EUT_NONE for anything else.
int32_t EutCriterionFromLetter(const QString& strLetter);

// How the equipment under test is watched during a run: where its lines come
// from, the patterns (regular expressions) that tell its state, and which
// performance criteria count as pass. No source: nothing is watched.
struct EUT_SETTING {
    QString m_strSource;          // "serial:PATH[:BAUD]", "tcp:HOST:PORT", "exec:COMMAND"; empty: none
    QString m_strFail;            // a line that matches starts an anomaly
    QString m_strAlive;           // a line that shows the EUT at work ...
    int32_t m_nAliveWithinMs = 0; //   ... at least this often (0: silence is no anomaly)
    QString m_strRecover;         // a line that ends an anomaly
    int32_t m_nAccept = EUT_B;    // the worst criterion that still passes

    bool IsSet() const { return !m_strSource.isEmpty(); }
    bool operator==(const EUT_SETTING&) const = default;
};

// The settings file's EUT monitor section (no source when it has none).
EUT_SETTING LoadEutSetting();
void SaveEutSetting(const EUT_SETTING& setting);

} // namespace torvex
