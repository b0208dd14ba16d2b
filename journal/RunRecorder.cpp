/*
 * Turns what the run engine, the EUT monitor and the judgment store report into journal records.
 * Each report becomes a closure passed to Write, and CatchUp runs the queue in order: a write the
 * journal refuses holds back every later one and is retried on a timer. Runs are named by handles,
 * indexes into m_aIds, so closures queued before the journal has given a run its id still find it
 * once BeginRun's write succeeds. m_aLast keeps, per tab, the last run and the test source it ran.
 * It decides whether a START continues that run, whether later judgment edits belong to it, and
 * which run is on screen. EUT lines are gathered for kEutFlushMs and written ahead of any other
 * write.
 */
#include "journal/RunRecorder.h"

#include "config/CalibrationGate.h"
#include "config/TestProperty.h"
#include "eut/EutMonitor.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "journal/JournalRun.h"
#include "model/OperatorDialog.h"
#include "results/JudgmentStore.h"
#include "run/RunEngine.h"

#include <QCoreApplication>

namespace torvex {

namespace {
// How long a write kept back waits before it is tried again without a new event.
const int kRetryMs = 2000;
// The EUT's lines are written this many milliseconds at a time: one commit a
// line would sync the disk ten times a second.
const int kEutFlushMs = 500;
} // namespace

// With no pStore, judgment edits are not journaled. Both timers are made through the clock and
// only restarted, never recreated.
CRunRecorder::CRunRecorder(CJournal& journal, CRunEngine& engine, CTorvexDoc& doc, CTestProperty& property,
                           CJudgmentStore* pStore, COperatorDialog& dialog, CClock& clock, QObject* pParent)
    : QObject(pParent), m_journal(journal), m_engine(engine), m_doc(doc), m_property(property),
      m_dialog(dialog), m_clock(clock) {
    m_pRetry = clock.MakeTimer(this, [this] { CatchUp(); });
    m_pRetry->SetInterval(kRetryMs);
    m_pEutFlush = clock.MakeTimer(this, [this] { FlushEutLines(); });
    m_pEutFlush->SetInterval(kEutFlushMs);
    connect(&engine, &CRunEngine::stepStarted, this, &CRunRecorder::OnStepStarted);
    connect(&engine, &CRunEngine::stepEnded, this, &CRunRecorder::OnStepEnded);
    connect(&engine, &CRunEngine::runEnded, this, &CRunRecorder::OnRunEnded);
    connect(&engine, &CRunEngine::pauseChanged, this, &CRunRecorder::OnPauseChanged);
    connect(&engine, &CRunEngine::runError, this, &CRunRecorder::OnRunError);
    if (pStore) connect(pStore, &CJudgmentStore::stepsChanged, this, &CRunRecorder::OnStepsChanged);
    connect(&journal, &CJournal::problem, this, &CRunRecorder::OnProblem);
}

// Ends an open run as OUTCOME_ENDED and stops both timers.
CRunRecorder::~CRunRecorder() {
    ProgramEnding();
}

// Anomaly start and end share one handler, told apart by bEnded.
void CRunRecorder::SetEutMonitor(CEutMonitor* pMonitor) {
    connect(pMonitor, &CEutMonitor::lineSeen, this, &CRunRecorder::OnEutLine);
    connect(pMonitor, &CEutMonitor::anomalyStarted, this,
            [this](const EUT_ANOMALY& a, int nEntry, int nStep) { OnEutAnomaly(a, false, nEntry, nStep); });
    connect(pMonitor, &CEutMonitor::anomalyEnded, this,
            [this](const EUT_ANOMALY& a, int nEntry, int nStep) { OnEutAnomaly(a, true, nEntry, nStep); });
    connect(pMonitor, &CEutMonitor::stepJudged, this, &CRunRecorder::OnEutStepJudged);
}

namespace {
// An EUT event at a step (entry 0 outside a sequence, as the steps are kept).
JOURNAL_EVENT EutEvent(qint64 msAt, const char* pszKind, int nEntry, int nStep, const QString& strText) {
    JOURNAL_EVENT e;
    e.msAt = msAt;
    e.strKind = QString::fromLatin1(pszKind);
    e.nStep = nStep;
    // With no step the entry is -1, otherwise at least 0. For example, nEntry -1 with nStep 3
    // gives entry 0, and nEntry -1 with nStep -1 gives entry -1.
    e.nEntry = nStep < 0 ? -1 : std::max(nEntry, 0);
    e.strText = strText;
    return e;
}
} // namespace

void CRunRecorder::OnEutLine(qint64 msAt, const QString& strLine, int nEntry, int nStep) {
    // Lines seen while no run is open are dropped.
    if (m_nRun < 0) return;
    m_eutLines.push_back(EutEvent(msAt, "eut-line", nEntry, nStep, strLine));
    // Only the first line of a batch starts the timer, so a batch is written at most kEutFlushMs
    // after its first line and later lines do not put it off.
    if (!m_pEutFlush->IsActive()) m_pEutFlush->Start();
}

void CRunRecorder::FlushEutLines() {
    // Stopped here as well when Write flushes early, so the next line starts a new period.
    m_pEutFlush->Stop();
    if (m_eutLines.empty()) return;
    // The handle is captured now, so the lines stay with the run they were seen in even if m_nRun
    // changes before a retry. After the swap m_eutLines is empty, so the Write below does not
    // flush again.
    const int nHandle = m_nRun;
    std::vector<JOURNAL_EVENT> lines;
    lines.swap(m_eutLines);
    Write([this, nHandle, lines] { return m_journal.AddEvents(IdOf(nHandle), lines); });
}

void CRunRecorder::OnEutAnomaly(const EUT_ANOMALY& a, bool bEnded, int nEntry, int nStep) {
    if (m_nRun < 0) return;
    const int nHandle = m_nRun;
    // The end carries how long it lasted, in milliseconds.
    const JOURNAL_EVENT e =
        bEnded ? EutEvent(a.msEnd, "eut-recovered", nEntry, nStep, QString::number(a.msEnd - a.msStart))
               : EutEvent(a.msStart, "eut-anomaly", nEntry, nStep, a.strReason);
    Write([this, nHandle, e] { return m_journal.AddEvents(IdOf(nHandle), {e}); });
}

void CRunRecorder::OnEutStepJudged(int nEntry, int nStep, const STEP_EUT& result) {
    if (m_nRun < 0) return;
    const int nHandle = m_nRun;
    const QString summary = EutSummary(result);
    const JOURNAL_EVENT e = EutEvent(m_clock.NowMs(), "eut-criterion", nEntry, nStep, summary);
    Write([this, nHandle, e] { return m_journal.AddEvents(IdOf(nHandle), {e}); });
    // The summary the step took as its comment is kept with the step.
    const std::vector<const CSettingData*> tests = TestsOf(m_doc, m_nRunTab);
    const int nTest = std::max(nEntry, 0);
    if (nTest >= int(tests.size()) || nStep >= int(tests[size_t(nTest)]->m_listExec.size())) return;
    const CExecData& step = tests[size_t(nTest)]->m_listExec[size_t(nStep)];
    if (step.m_strComment != summary) return;
    JOURNAL_STEP s;
    s.m_nEntry = nTest;
    s.m_nStep = nStep;
    s.m_nJudge = step.m_nJudge;
    s.m_strComment = summary;
    // The step record is dated at the same moment as its criterion event.
    const qint64 msAt = e.msAt;
    // Written by the monitor, not by the operator.
    Write([this, nHandle, s, msAt] {
        return m_journal.SetSteps(IdOf(nHandle), {s}, QStringLiteral("eut-comment"),
                                  QStringLiteral("EUT monitor"), msAt);
    });
}

void CRunRecorder::SetInstrument(const INSTRUMENT_INFO& instrument) {
    m_instrument = instrument;
    // Built once here and reused by each BeginRun.
    m_strInstrument = InstrumentIdentity(instrument.m_ulModel, instrument.m_nHWVersion, instrument.m_strPort,
                                         instrument.m_bConnected);
}

// Between means the engine stopped between steps without ending the run: it returns false and
// gives no outcome. Stopped, like any value the switch does not list, gives OUTCOME_STOPPED.
bool CRunRecorder::OutcomeOfEngineEnd(RunEnd eWhy, int32_t& nOutcome) {
    switch (eWhy) {
    case RunEnd::Between:
        return false;
    case RunEnd::Finished:
        nOutcome = OUTCOME_COMPLETED;
        return true;
    case RunEnd::Error:
        nOutcome = OUTCOME_ERROR;
        return true;
    case RunEnd::Lost:
        nOutcome = OUTCOME_LOST;
        return true;
    case RunEnd::Stopped:
        break;
    }
    nOutcome = OUTCOME_STOPPED;
    return true;
}

void CRunRecorder::OnProblem(const QString& strMessage) {
    // Told from the event loop, not from inside the engine's poll: the run goes
    // on while the message is up.
    m_clock.Post(this, [this, strMessage] { m_dialog.Message(strMessage); });
}

qint64 CRunRecorder::IdOf(int nHandle) const {
    // -1 for a handle out of range, and for a run whose begin has not yet been written (its slot
    // still holds -1).
    return nHandle >= 0 && size_t(nHandle) < m_aIds.size() ? m_aIds[size_t(nHandle)] : -1;
}

qint64 CRunRecorder::OpenRun() const {
    return IdOf(m_nRun);
}

qint64 CRunRecorder::RunOnScreen(int nTab) const {
    // -1 while writes wait, and when the tab's test differs from the source its last run recorded.
    if (nTab < 0 || nTab >= 3 || !m_pending.empty()) return -1;
    const LAST_RUN& last = m_aLast[nTab];
    return last.nRun >= 0 && SourceOf(m_doc, nTab) == last.source ? IdOf(last.nRun) : -1;
}

void CRunRecorder::Write(std::function<bool()> fnWrite) {
    // The EUT's lines kept so far go first: the events stay in their order.
    if (!m_eutLines.empty()) FlushEutLines();
    // A write runs at once when nothing waits ahead of it; otherwise it joins the queue in order.
    m_pending.push_back(std::move(fnWrite));
    CatchUp();
}

bool CRunRecorder::CatchUp() {
    m_pRetry->Stop();
    while (!m_pending.empty()) {
        // The failed write stays at the front. The timer, or the next Write, tries it again, and
        // later writes never pass it.
        if (!m_pending.front()()) {
            // The journal told the operator once; the writes wait here meanwhile.
            m_bBehindTold = true;
            m_pRetry->Start();
            return false;
        }
        m_pending.pop_front();
    }
    // Once a held-back queue drains, the journal's warning is reset and the operator is told once,
    // through the event loop.
    if (m_bBehindTold) {
        m_bBehindTold = false;
        m_journal.ResetWarning();
        const QString text = QCoreApplication::translate(
            "RunRecorder", "試験ジャーナルに再び書き込めるようになり、保留していた記録を書き込みました。");
        m_clock.Post(this, [this, text] { m_dialog.Message(text); });
    }
    return true;
}

void CRunRecorder::BeginRun() {
    const int nTab = m_engine.Mode();
    m_nRunTab = nTab;
    JOURNAL_RUN_START start = DescribeRun(m_doc, nTab, m_property, m_instrument.m_ulModel, m_strInstrument);
    start.m_strWho = OperatorName(m_property);
    // Without a gate, a default CALIBRATION_CHECK is recorded.
    const CALIBRATION_CHECK calibration = m_pGate ? m_pGate->LastCheck() : CALIBRATION_CHECK();
    start.m_equipment = EquipmentToJson(start.m_strWho, m_instrument, calibration, start.m_source);
    const std::vector<JOURNAL_STEP> marked = MarkedSteps(m_doc, nTab);
    // The handle is reserved with id -1 before the write. The closure fills in the id when the
    // journal begins the run, and closures queued later run after it, so they see the id.
    const int nHandle = int(m_aIds.size());
    m_aIds.push_back(-1);
    m_nRun = nHandle;
    if (nTab >= 0 && nTab < 3) m_aLast[nTab] = {nHandle, start.m_source};
    const qint64 msAt = m_clock.NowMs();
    Write([this, nHandle, start, marked, msAt] {
        const qint64 nId = m_journal.BeginRun(start, marked, msAt);
        // A negative id keeps the begin queued, to be retried.
        if (nId < 0) return false;
        m_aIds[size_t(nHandle)] = nId;
        return true;
    });
}

// The test information is serialized now, so the end record holds it as it stood at the end.
// m_nRun and m_bRunning are reset even when no run was open.
void CRunRecorder::EndRun(int32_t nOutcome) {
    if (m_nRun >= 0) {
        const int nHandle = m_nRun;
        const QByteArray property = PropertyToJson(m_property);
        const qint64 msAt = m_clock.NowMs();
        Write([this, nHandle, nOutcome, property, msAt] {
            return m_journal.EndRun(IdOf(nHandle), nOutcome, property, msAt);
        });
    }
    m_nRun = -1;
    m_bRunning = false;
}

void CRunRecorder::OnStepStarted(int nEntry, int nStep) {
    // The first step after a START decides between continuing the open run and beginning a new
    // one.
    if (!m_bRunning) {
        const int nTab = m_engine.Mode();
        // A run that waited between steps goes on when the same test starts
        // again; so does a run brought back after a crash.
        const bool bAdopted = m_nRun < 0 && nTab >= 0 && nTab < 3 && m_aLast[nTab].bAdopted &&
                              SourceOf(m_doc, nTab) == m_aLast[nTab].source;
        if (bAdopted) {
            m_nRun = m_aLast[nTab].nRun;
            m_nRunTab = nTab;
            // Cleared, so an adopted run is reopened only once.
            m_aLast[nTab].bAdopted = false;
            const int nHandle = m_nRun;
            const qint64 msAt = m_clock.NowMs();
            Write([this, nHandle, msAt] { return m_journal.ReopenRun(IdOf(nHandle), msAt); });
        }
        // Continuing needs the same tab and an unchanged test. After a "between" stop, an edited
        // test ends the old run as stopped and begins a new one. An adopted run meets this test
        // too, so it also gets a "continue" note.
        if (m_nRun >= 0 && nTab == m_nRunTab && SourceOf(m_doc, nTab) == m_aLast[nTab].source) {
            const int nHandle = m_nRun;
            const qint64 msAt = m_clock.NowMs();
            Write([this, nHandle, msAt] {
                return m_journal.Note(IdOf(nHandle), QStringLiteral("continue"), QString(), msAt);
            });
        } else {
            if (m_nRun >= 0) EndRun(OUTCOME_STOPPED);
            BeginRun();
        }
        m_bRunning = true;
        // A START past the calibration date, with the operator's reason.
        const QString reason = m_pGate ? m_pGate->TakeReason() : QString();
        if (!reason.isEmpty()) {
            const int nHandle = m_nRun;
            const qint64 msAt = m_clock.NowMs();
            const QString who = OperatorName(m_property);
            Write([this, nHandle, reason, msAt, who] {
                return m_journal.Note(IdOf(nHandle), QStringLiteral("calibration-override"), reason, msAt,
                                      who);
            });
        }
    }
    const int nHandle = m_nRun;
    const qint64 msAt = m_clock.NowMs();
    Write([this, nHandle, nEntry, nStep, msAt] {
        // Outside a sequence the entry is -1 and is stored as 0, as the steps are kept.
        return m_journal.StepStarted(IdOf(nHandle), nEntry < 0 ? 0 : nEntry, nStep, msAt);
    });
}

void CRunRecorder::OnStepEnded(int nEntry, int nStep, int nJudge) {
    const int nHandle = m_nRun;
    const qint64 msAt = m_clock.NowMs();
    Write([this, nHandle, nEntry, nStep, nJudge, msAt] {
        return m_journal.StepEnded(IdOf(nHandle), nEntry < 0 ? 0 : nEntry, nStep, nJudge, msAt);
    });
}

void CRunRecorder::OnRunEnded(RunEnd eWhy) {
    if (m_nRun < 0 && !m_bRunning) return;
    int32_t nOutcome = OUTCOME_STOPPED;
    // Between steps the run stays open with a note. Only m_bRunning is cleared, so the next step
    // start decides whether the run continues.
    if (!OutcomeOfEngineEnd(eWhy, nOutcome)) {
        const int nHandle = m_nRun;
        const qint64 msAt = m_clock.NowMs();
        Write([this, nHandle, msAt] {
            return m_journal.Note(IdOf(nHandle), QStringLiteral("between"), QString(), msAt);
        });
        m_bRunning = false;
        return;
    }
    EndRun(nOutcome);
}

void CRunRecorder::OnPauseChanged(bool bPaused) {
    // With no run open the handle is -1, and IdOf gives -1.
    const int nHandle = m_nRun;
    const qint64 msAt = m_clock.NowMs();
    Write([this, nHandle, bPaused, msAt] {
        return m_journal.Note(IdOf(nHandle), bPaused ? QStringLiteral("pause") : QStringLiteral("resume"),
                              QString(), msAt);
    });
}

void CRunRecorder::OnRunError(const QString& strText) {
    const int nHandle = m_nRun;
    const qint64 msAt = m_clock.NowMs();
    Write([this, nHandle, strText, msAt] {
        return m_journal.Note(IdOf(nHandle), QStringLiteral("error"), strText, msAt);
    });
}

void CRunRecorder::OnStepsChanged(int nTab, int nEntry, int nFirst, int nLast, const QString& strKind) {
    if (nTab < 0 || nTab >= 3) return;
    LAST_RUN& last = m_aLast[nTab];
    // Edits go to the tab's last run even after it has ended.
    if (last.nRun < 0) return;
    // A changed test is a new one: its judgments belong to no run yet.
    if (SourceOf(m_doc, nTab) != last.source) {
        // Forgetting the run sends later edits nowhere and makes RunOnScreen give -1 for the tab.
        last = LAST_RUN();
        return;
    }
    std::vector<const CSettingData*> tests = TestsOf(m_doc, nTab);
    if (nEntry < 0 || nEntry >= int(tests.size())) return;
    const std::vector<CExecData>& list = tests[size_t(nEntry)]->m_listExec;
    std::vector<JOURNAL_STEP> steps;
    // Clamped to the list: nFirst -1 and nLast 9 on five steps write steps 0 to 4, each with its
    // current judgment and comment.
    for (int i = std::max(0, nFirst); i <= nLast && i < int(list.size()); ++i) {
        JOURNAL_STEP s;
        s.m_nEntry = nEntry;
        s.m_nStep = i;
        s.m_nJudge = list[size_t(i)].m_nJudge;
        s.m_strComment = list[size_t(i)].m_strComment;
        steps.push_back(std::move(s));
    }
    const int nHandle = last.nRun;
    const qint64 msAt = m_clock.NowMs();
    const QString who = OperatorName(m_property);
    Write([this, nHandle, steps, strKind, who, msAt] {
        return m_journal.SetSteps(IdOf(nHandle), steps, strKind, who, msAt);
    });
}

void CRunRecorder::Adopt(int nTab, qint64 nRun) {
    if (nTab < 0 || nTab >= 3) return;
    // A run already in the journal gets a new handle whose id is known at once. It is marked
    // adopted with the tab's current source, so a START on the unchanged test reopens it.
    const int nHandle = int(m_aIds.size());
    m_aIds.push_back(nRun);
    m_aLast[nTab] = {nHandle, SourceOf(m_doc, nTab), true};
}

void CRunRecorder::ProgramEnding() {
    // EndRun's Write flushes buffered EUT lines before the end record. A second call finds m_nRun
    // at -1 and only stops the timers.
    if (m_nRun >= 0) EndRun(OUTCOME_ENDED);
    m_pEutFlush->Stop();
    m_pRetry->Stop();
}

} // namespace torvex
