/*
 * Turns the EUT's lines and the instrument's EUT FAIL input into anomalies, each with a start, an
 * end and a reason, and from the anomalies that overlap a step proposes that step's criterion and
 * judgment. CEutMonitor keeps at most one open anomaly, found by index in m_recent; that list
 * holds the anomalies of the step in hand, plus one still open from before it. The run engine must
 * call BeginStep, then JudgeStep (possibly many times), then EndStep; only then is the judged
 * result stored for StepResult and sent with stepJudged. The free functions turn a judged STEP_EUT
 * into comment text, dialog lines and listing fields.
 */
#include "eut/EutMonitor.h"

#include "eut/EutSource.h"
#include "model/ExecData.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace torvex {

namespace {

// Tests whether the anomaly overlaps the step. An anomaly that ended exactly at the step's start
// does not count (100–200 against a step 200–300), but one that started exactly at its end does.
bool Touches(const EUT_ANOMALY& a, qint64 msStart, qint64 msEnd) {
    return a.msStart <= msEnd && (a.IsOpen() || a.msEnd > msStart);
}

} // namespace

// Adds up each anomaly's part inside the step. For a step 1000–5000, an anomaly 500–1500 gives 500
// and an open one from 4000 gives 1000, so 1500 in all; the max with 0 drops an anomaly lying
// outside.
qint64 STEP_EUT::AnomalyMs() const {
    qint64 ms = 0;
    for (const EUT_ANOMALY& a : anomalies) {
        const qint64 from = std::max(a.msStart, msStart);
        const qint64 to = a.IsOpen() ? msEnd : std::min(a.msEnd, msEnd);
        ms += std::max<qint64>(0, to - from);
    }
    return ms;
}

// The first overlapping anomaly still open, or ending after msEnd, returns C at once. For a step
// 0–3000, an anomaly 1000–2000 leaves B, while one 2500–3500 gives C.
int32_t ProposeCriterion(const std::vector<EUT_ANOMALY>& anomalies, qint64 msStart, qint64 msEnd) {
    int32_t nCriterion = EUT_A;
    for (const EUT_ANOMALY& a : anomalies) {
        if (!Touches(a, msStart, msEnd)) continue;
        if (a.IsOpen() || a.msEnd > msEnd) return EUT_C;
        nCriterion = EUT_B;
    }
    return nCriterion;
}

QString EutSummary(const STEP_EUT& step) {
    // Rounded to one decimal: 1234 ms becomes "1.2".
    const QString seconds = QString::number(double(step.AnomalyMs()) / 1000.0, 'f', 1);
    const QString letter = EutCriterionLetter(step.nCriterion);
    // Exactly one anomaly takes the singular text; zero and several share the counted form.
    if (step.anomalies.size() == 1)
        return QCoreApplication::translate("EutMonitor", "EUT: %1、異常1件、%2秒").arg(letter, seconds);
    return QCoreApplication::translate("EutMonitor", "EUT: %1、異常%2件、%3秒")
        .arg(letter)
        .arg(step.anomalies.size())
        .arg(seconds);
}

QStringList EutStepLines(const STEP_EUT& step) {
    QStringList lines = {EutSummary(step)};
    // Times are relative to the step's start, so an anomaly carried in from before the step shows
    // a negative start, such as -0.5.
    const auto seconds = [&](qint64 ms) {
        return QString::number(double(ms - step.msStart) / 1000.0, 'f', 1);
    };
    for (const EUT_ANOMALY& a : step.anomalies)
        lines << (a.IsOpen() ? QCoreApplication::translate("EutMonitor", "%1秒〜（継続中）  %2")
                                   .arg(seconds(a.msStart), a.strReason)
                             : QCoreApplication::translate("EutMonitor", "%1秒〜%2秒  %3")
                                   .arg(seconds(a.msStart), seconds(a.msEnd), a.strReason));
    return lines;
}

// Recognises an earlier summary only by this prefix, so the summary's text, translated or not,
// must keep starting with it for JudgeStep to replace it.
bool IsEutSummary(const QString& strComment) {
    return strComment.startsWith(QLatin1String("EUT: "));
}

// The order matters: EutListingFields fills the fields at indexes 0, 1 and 2 by position.
std::vector<const char*> EutListingKeys(int nFormat) {
    std::vector<const char*> keys = {"eut_criterion", "eut_anomalies"};
    if (nFormat == STEP_FORMAT_JSON) keys.push_back("eut_anomaly_list");
    return keys;
}

// With no step, the key names and kinds are still set: the letter field stays empty, the count 0,
// and in JSON the list is "[]". The list loop dereferences pStep only inside its body, which runs
// only when pStep is set.
std::vector<LISTING_FIELD> EutListingFields(int nFormat, const STEP_EUT* pStep) {
    const std::vector<const char*> keys = EutListingKeys(nFormat);
    std::vector<LISTING_FIELD> fields(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        fields[i].pszKey = keys[i];
    fields[1].eKind = LISTING_FIELD::NUMBER;
    if (pStep) {
        fields[0].strValue = EutCriterionLetter(pStep->nCriterion).toStdString();
        fields[1].lValue = long(pStep->anomalies.size());
    }
    if (nFormat == STEP_FORMAT_JSON) {
        QJsonArray list;
        for (const EUT_ANOMALY& a : pStep ? pStep->anomalies : std::vector<EUT_ANOMALY>()) {
            QJsonObject o;
            o.insert(QStringLiteral("start_ms"), a.msStart - pStep->msStart);
            o.insert(QStringLiteral("end_ms"),
                     a.IsOpen() ? QJsonValue() : QJsonValue(a.msEnd - pStep->msStart));
            o.insert(QStringLiteral("reason"), a.strReason);
            list.append(o);
        }
        fields[2].eKind = LISTING_FIELD::JSON_VALUE;
        fields[2].strValue = QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString();
    }
    return fields;
}

// The silence timer comes from the clock, so gaps are measured in the same time as NowMs.
CEutMonitor::CEutMonitor(CClock& clock, QObject* pParent) : QObject(pParent), m_clock(clock) {
    m_pSilence = clock.MakeTimer(this, [this] { OnSilence(); });
}

CEutMonitor::~CEutMonitor() = default;

// Everything is reset before the new setting is checked, so a failed call leaves the monitor
// inactive with no source.
bool CEutMonitor::Configure(const EUT_SETTING& setting, bool bOpenSource) {
    // Dropping the old source first stops its lines and state signals from reaching this monitor.
    m_pSource.reset();
    m_pSilence->Stop();
    m_setting = setting;
    m_bActive = false;
    m_bSourceUp = false;
    m_strConfigError.clear();
    m_strSourceProblem.clear();
    // An anomaly left open is closed at the present time, so its anomalyEnded is still sent.
    if (m_nOpen >= 0) EndAnomaly();
    // A setting that is not set is no error: the monitor stays off and the call reports success.
    if (!setting.IsSet()) {
        emit stateChanged();
        return true;
    }
    // An empty pattern is accepted here; Feed then never matches against it, because it checks
    // isEmpty first.
    const auto pattern = [this](const QString& strPattern, QRegularExpression& re) {
        re = QRegularExpression(strPattern);
        if (strPattern.isEmpty() || re.isValid()) return true;
        m_strConfigError = QCoreApplication::translate("EutMonitor", "\"%1\" は正規表現として読めません：%2")
                               .arg(strPattern, re.errorString());
        return false;
    };
    // The || stops at the first bad pattern, so m_strConfigError names that one only.
    if (!pattern(setting.m_strFail, m_reFail) || !pattern(setting.m_strAlive, m_reAlive) ||
        !pattern(setting.m_strRecover, m_reRecover)) {
        emit stateChanged();
        return false;
    }
    if (bOpenSource) {
        m_pSource = CEutSource::Make(setting.m_strSource, m_strConfigError);
        if (!m_pSource) {
            emit stateChanged();
            return false;
        }
        connect(m_pSource.get(), &CEutSource::lineReceived, this, &CEutMonitor::Feed);
        connect(m_pSource.get(), &CEutSource::stateChanged, this, &CEutMonitor::OnSourceState);
    } else {
        // Lines come only through Feed, so there is no connection to wait for.
        m_bSourceUp = true;
    }
    m_bActive = true;
    // Silence is watched only with an alive pattern and a positive gap; otherwise no silence
    // anomaly can start.
    if (!setting.m_strAlive.isEmpty() && setting.m_nAliveWithinMs > 0) {
        m_pSilence->SetInterval(setting.m_nAliveWithinMs);
        m_pSilence->Start();
    }
    // Opened only after the connections and m_bActive are set, so a state change or line reported
    // during Open is not missed.
    if (m_pSource) m_pSource->Open();
    emit stateChanged();
    return true;
}

void CEutMonitor::OnSourceState(bool bUp, const QString& strProblem) {
    m_bSourceUp = bUp;
    m_strSourceProblem = strProblem;
    emit stateChanged();
}

EUT_ANOMALY* CEutMonitor::Open() {
    return m_nOpen >= 0 ? &m_recent[size_t(m_nOpen)] : nullptr;
}

// Every line is reported through lineSeen, before matching, tagged with the step current at that
// moment.
void CEutMonitor::Feed(const QString& strLine) {
    if (!m_bActive) return;
    emit lineSeen(m_clock.NowMs(), strLine, m_nEntry, m_nStep);
    // A fail match wins: the same line is then neither a recovery nor a sign of life, and it does
    // not restart the silence timer.
    const bool bFail = !m_setting.m_strFail.isEmpty() && m_reFail.match(strLine).hasMatch();
    const bool bRecover =
        !bFail && !m_setting.m_strRecover.isEmpty() && m_reRecover.match(strLine).hasMatch();
    const bool bAlive = !bFail && !m_setting.m_strAlive.isEmpty() && m_reAlive.match(strLine).hasMatch();
    if (bAlive || bRecover) {
        // A sign of life (or of recovery) starts the gap anew.
        if (m_setting.m_nAliveWithinMs > 0 && !m_setting.m_strAlive.isEmpty()) m_pSilence->Start();
    }
    if (bFail) {
        Fail(strLine);
        return;
    }
    const EUT_ANOMALY* pOpen = Open();
    if (!pOpen) return;
    // A recover line ends any anomaly. An alive line ends a silence anomaly, and ends a fail one
    // only when there is no recover pattern.
    if (bRecover || (bAlive && (!pOpen->bFail || m_setting.m_strRecover.isEmpty()))) EndAnomaly();
}

void CEutMonitor::NoteEutFailInput() {
    if (m_bActive) Fail(QCoreApplication::translate("EutMonitor", "試験器のEUT FAIL入力"));
}

// With neither pattern, the anomaly starts and ends at the same instant t. It counts toward a step
// only when t is after the step's start, adds 0 ms and proposes B.
void CEutMonitor::Fail(const QString& strReason) {
    StartAnomaly(strReason, true);
    // Nothing could ever tell that it is over: an anomaly of a moment.
    if (m_setting.m_strRecover.isEmpty() && m_setting.m_strAlive.isEmpty()) EndAnomaly();
}

// The reason gives the gap in seconds: 5000 ms reads "5", and 2500 ms reads "2.5".
void CEutMonitor::OnSilence() {
    if (!m_bActive) return;
    StartAnomaly(QCoreApplication::translate("EutMonitor", "%1秒以上応答なし")
                     .arg(m_setting.m_nAliveWithinMs / 1000.0),
                 false);
}

// A second start while one is open only joins it, so there is never more than one open anomaly.
void CEutMonitor::StartAnomaly(const QString& strReason, bool bFail) {
    if (EUT_ANOMALY* pOpen = Open()) {
        // Already in one: a fail makes a silence a fail (only a recovery ends it then).
        pOpen->bFail = pOpen->bFail || bFail;
        return;
    }
    EUT_ANOMALY a;
    // Ids keep counting across steps and settings, from 1.
    a.nId = ++m_nLastId;
    a.msStart = m_clock.NowMs();
    a.strReason = strReason;
    a.bFail = bFail;
    m_recent.push_back(a);
    m_nOpen = int(m_recent.size()) - 1;
    emit anomalyStarted(a, m_nEntry, m_nStep);
    emit stateChanged();
}

// Does nothing when no anomaly is open.
void CEutMonitor::EndAnomaly() {
    EUT_ANOMALY* pOpen = Open();
    if (!pOpen) return;
    pOpen->msEnd = m_clock.NowMs();
    // Copied before m_recent may be cleared, since the pointer into it would then dangle.
    const EUT_ANOMALY a = *pOpen;
    m_nOpen = -1;
    // Outside a step no one will judge the anomaly, so it is dropped once ended; inside a step it
    // stays for JudgeStep.
    if (m_nStep < 0) m_recent.clear();
    emit anomalyEnded(a, m_nEntry, m_nStep);
    emit stateChanged();
}

// Clears the stored result for this tab, entry and step, so StepResult returns null until the step
// is judged again.
void CEutMonitor::BeginStep(int nTab, int nEntry, int nStep) {
    m_nTab = nTab;
    m_nEntry = nEntry;
    m_nStep = nStep;
    m_msStepStart = m_clock.NowMs();
    m_bJudged = false;
    // Only an anomaly still going on belongs to the new step too.
    if (EUT_ANOMALY* pOpen = Open()) {
        // The open anomaly becomes the only entry at index 0, keeping m_nOpen valid; anomalies
        // that ended before the step are dropped.
        const EUT_ANOMALY a = *pOpen;
        m_recent = {a};
        m_nOpen = 0;
    } else {
        m_recent.clear();
    }
    m_results.erase({nTab, nEntry, nStep});
}

// Inactive, outside a step, or JUDGE_NONE: the engine's judgment passes through untouched and
// nothing is recorded.
int32_t CEutMonitor::JudgeStep(CExecData* pStep, int32_t nEngineJudge) {
    if (!m_bActive || m_nStep < 0 || nEngineJudge == JUDGE_NONE) return nEngineJudge;
    // The step's end while it discharges is asked again at every poll: the
    // last answer stands.
    m_judged = STEP_EUT();
    // The step's end is the moment of this call. A later call recomputes everything, and the last
    // one is what EndStep stores.
    m_judged.msStart = m_msStepStart;
    m_judged.msEnd = m_clock.NowMs();
    for (const EUT_ANOMALY& a : m_recent)
        if (Touches(a, m_judged.msStart, m_judged.msEnd)) m_judged.anomalies.push_back(a);
    m_judged.nCriterion = ProposeCriterion(m_judged.anomalies, m_judged.msStart, m_judged.msEnd);
    m_bJudged = true;
    // The operator's own comment is kept; an empty comment or an earlier summary is replaced.
    if (pStep) {
        pStep->m_nEutCriterion = m_judged.nCriterion;
        if (pStep->m_strComment.isEmpty() || IsEutSummary(pStep->m_strComment))
            pStep->m_strComment = EutSummary(m_judged);
    }
    // A larger criterion value counts as worse: with A accepted, a B turns a pass into a fail. A
    // fail stays a fail.
    if (nEngineJudge == JUDGE_PASS && m_judged.nCriterion > m_setting.m_nAccept) return JUDGE_FAIL;
    return nEngineJudge;
}

// A call for any step but the one begun is ignored.
void CEutMonitor::EndStep(int nEntry, int nStep) {
    if (nStep != m_nStep || nEntry != m_nEntry) return;
    m_nStep = -1;
    m_nEntry = -1;
    // As in BeginStep, only an anomaly still open survives past the step.
    if (Open()) {
        const EUT_ANOMALY a = *Open();
        m_recent = {a};
        m_nOpen = 0;
    } else {
        m_recent.clear();
    }
    // A step that ended without a JudgeStep call stores and emits nothing.
    if (!m_bJudged) return;
    m_bJudged = false;
    // Stored under the tab given to BeginStep; a rerun of the same step overwrites the earlier
    // result.
    m_results[{m_nTab, nEntry, nStep}] = m_judged;
    emit stepJudged(nEntry, nStep, m_judged);
}

// The pointer stays valid until BeginStep erases that key, because map entries do not move on
// insert.
const STEP_EUT* CEutMonitor::StepResult(int nTab, int nEntry, int nStep) const {
    const auto it = m_results.find({nTab, nEntry, nStep});
    return it == m_results.end() ? nullptr : &it->second;
}

} // namespace torvex
