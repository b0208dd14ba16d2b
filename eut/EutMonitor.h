#pragma once

#include "config/EutSetting.h"
#include "instrument/Clock.h"
#include "results/StepListing.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace torvex {

class CEutSource;
class CExecData;

// A time the equipment under test did not work as it should.
struct EUT_ANOMALY {
    qint64 nId = 0;     // from 1, in the order they started
    qint64 msStart = 0; // milliseconds since 1970
    qint64 msEnd = -1;  // -1 while it lasts
    QString strReason;  // the line that began it, or what happened
    bool bFail = false; // a fail line or the EUT FAIL input began it (else silence)

    bool IsOpen() const { return msEnd < 0; }
};

// What the monitor saw of one step: the anomalies that touched it and the
// criterion they make.
struct STEP_EUT {
    int32_t nCriterion = EUT_NONE;
    qint64 msStart = 0; // the step's start and end
    qint64 msEnd = 0;
    std::vector<EUT_ANOMALY> anomalies;

    // Time the EUT spent in anomalies within the step.
    qint64 AnomalyMs() const;
};

// The criterion the anomalies make for a step that ran from msStart to msEnd:
// A none touched it, C one was still going at its end, B otherwise.
int32_t ProposeCriterion(const std::vector<EUT_ANOMALY>& anomalies, qint64 msStart, qint64 msEnd);
// The step's one-line summary for its comment: "EUT: B, 1 anomaly, 1.2 s".
QString EutSummary(const STEP_EUT& step);
// The summary, then each anomaly with its times from the step's start and its
// reason: what the judgment dialog shows of a step.
QStringList EutStepLines(const STEP_EUT& step);
// An earlier summary, which a new one may replace (the operator's own words stay).
bool IsEutSummary(const QString& strComment);

// The fields a run's records add with a monitor (the anomalies' list, their
// start and end in milliseconds from the step's start, in JSON only); the
// values for a step, null and 0 when it was not judged.
std::vector<const char*> EutListingKeys(int nFormat);
std::vector<LISTING_FIELD> EutListingFields(int nFormat, const STEP_EUT* pStep);

// Watches the equipment under test through the lines it writes: a fail line
// starts an anomaly; silence longer than the alive gap is one, ending when an
// alive line comes again; a recover line ends one (with no recover pattern an
// alive line ends a fail too; with neither, a fail line is an anomaly of a
// moment). The EUT is either normal or in one anomaly: what happens during
// one joins it.
//
// It follows the run's steps (BeginStep, EndStep) and at a step's end proposes
// its criterion and the judgment that follows from it. Lines come from the
// source its setting names, read without blocking on the thread that owns the
// monitor; time comes from the session's clock.
class CEutMonitor : public QObject {
    Q_OBJECT
public:
    explicit CEutMonitor(CClock& clock = CClock::Real(), QObject* pParent = nullptr);
    ~CEutMonitor() override;

    // Takes a setting: opens its source (bOpenSource false: lines come through
    // Feed only). False, with ConfigError(), for a setting that cannot work
    // (an unknown source, a pattern that is no regular expression); the monitor
    // is then off. A setting without a source switches it off.
    bool Configure(const EUT_SETTING& setting, bool bOpenSource = true);
    bool IsActive() const { return m_bActive; }
    const EUT_SETTING& Setting() const { return m_setting; }
    QString ConfigError() const { return m_strConfigError; }
    // The source is connected (or lines come through Feed).
    bool IsSourceUp() const { return m_bSourceUp; }
    QString SourceProblem() const { return m_strSourceProblem; }
    bool InAnomaly() const { return m_nOpen >= 0; }

    // A line of the EUT, seen now.
    void Feed(const QString& strLine);
    // The instrument's EUT FAIL input fired (error 6).
    void NoteEutFailInput();

    // Step boundaries as the run engine tells them: the tab that runs (0
    // STANDARD, 1 MANUAL, 2 SEQUENCE), entry −1 outside a sequence.
    void BeginStep(int nTab, int nEntry, int nStep);
    // At a step's end: its criterion, set into the step with a summary as its
    // comment (unless the operator wrote one), and the judgment that follows:
    // a pass becomes a fail when the criterion is worse than accepted. A step
    // that did not run to its end (nEngineJudge not judged) is left as it is.
    int32_t JudgeStep(CExecData* pStep, int32_t nEngineJudge);
    void EndStep(int nEntry, int nStep);
    // What the last run of a step showed; null when it has not been judged.
    const STEP_EUT* StepResult(int nTab, int nEntry, int nStep) const;

signals:
    // Everything the EUT wrote, with the step it fell in (−1 outside a step).
    void lineSeen(qint64 msAt, const QString& strLine, int nEntry, int nStep);
    void anomalyStarted(const torvex::EUT_ANOMALY& anomaly, int nEntry, int nStep);
    void anomalyEnded(const torvex::EUT_ANOMALY& anomaly, int nEntry, int nStep);
    // A step's criterion, once the step has ended.
    void stepJudged(int nEntry, int nStep, const torvex::STEP_EUT& result);
    // Normal, in an anomaly, source up or down: the live indicator follows.
    void stateChanged();

private:
    // A fail line or the EUT FAIL input.
    void Fail(const QString& strReason);
    void StartAnomaly(const QString& strReason, bool bFail);
    void EndAnomaly();
    void OnSilence();
    void OnSourceState(bool bUp, const QString& strProblem);
    EUT_ANOMALY* Open();

    CClock& m_clock;
    EUT_SETTING m_setting;
    bool m_bActive = false;
    QString m_strConfigError;
    QRegularExpression m_reFail, m_reAlive, m_reRecover;
    std::unique_ptr<CEutSource> m_pSource;
    std::unique_ptr<CClockTimer> m_pSilence;
    bool m_bSourceUp = false;
    QString m_strSourceProblem;

    qint64 m_nLastId = 0;
    int m_nOpen = -1; // index in m_recent of the anomaly going on, −1 none
    // The anomalies of the step in hand (and the one going on before it).
    std::vector<EUT_ANOMALY> m_recent;
    int m_nTab = 0;
    int m_nEntry = -1;
    int m_nStep = -1;
    qint64 m_msStepStart = 0;
    bool m_bJudged = false;
    STEP_EUT m_judged;
    std::map<std::tuple<int, int, int>, STEP_EUT> m_results;
};

} // namespace torvex
