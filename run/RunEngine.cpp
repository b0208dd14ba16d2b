#include "run/RunEngine.h"

#include "config/CalibrationGate.h"
#include "config/SettingsLogic.h"
#include "config/TestProperty.h"
#include "files/TorvexDoc.h"
#include "instrument/TorvexCntl.h"
#include "model/OperatorDialog.h"
#include "run/TestLog.h"

#include <QCoreApplication>
#include <QDateTime>

int32_t g_bNotConnected = 0;

namespace torvex {

const char* RunEndName(RunEnd eWhy) {
    switch (eWhy) {
    case RunEnd::Finished:
        return "finished";
    case RunEnd::Stopped:
        return "stopped";
    case RunEnd::Error:
        return "error";
    case RunEnd::Lost:
        return "lost";
    case RunEnd::Between:
        break;
    }
    return "between";
}

bool IsIdleAlarm(int32_t nCode) {
    return nCode == ERROR_EMERGENCY_STOP || nCode == ERROR_SYSTEM || nCode == ERROR_FAN ||
           nCode == ERROR_EMERGENCY_STOP_2;
}

bool IsStepEndingError(int32_t nCode) {
    return nCode >= ERROR_SYNC_AT_START && nCode <= ERROR_PULSE_OUTPUT;
}

namespace {

const int kPollMs = 200;
const int kBlinkMs = 500;
// How often a "CB" is tried again while output may be on and the line is silent.
const int kStopRetryMs = 1000;
const char16_t kTitleSuffix[] = u" - TORVEX_Pilot";

// The status bits that say the instrument is busy with output, an error or a
// discharge: a "CA" then would pause, be refused, or start something unseen.
constexpr uint8_t kNotReady = STATUS_RUNNING | STATUS_PAUSED | STATUS_ERROR | STATUS_DISCHARGING;

int64_t FirstTestTime(const std::vector<CExecData>& steps) {
    return steps.empty() ? 0 : steps.front().m_lTestTime;
}

QString LostText() {
    return QCoreApplication::translate("RunEngine", "TORVEXと通信できません。") + "\n" +
           QCoreApplication::translate("RunEngine", "試験器本体の画面でエラー内容を確認してください。");
}

} // namespace

CRunEngine::CRunEngine(CInstrumentQueue& instrument, CTorvexDoc& doc, CTestProperty& property,
                       COperatorDialog& dialog, CClock& clock, QObject* parent)
    : QObject(parent), m_instrument(instrument), m_doc(doc), m_property(property), m_dialog(dialog),
      m_clock(clock) {
    m_cursor.m_pDoc = &doc;
    m_pTimerIdle = clock.MakeTimer(this, [this] { IdleTick(); });
    m_pTimerRun = clock.MakeTimer(this, [this] { RunTick(); });
    m_pTimerBlink = clock.MakeTimer(this, [this] { BlinkTick(); });
    m_pTimerStopRetry = clock.MakeTimer(this, [this] { RetryStop(); });
    m_pTimerIdle->SetInterval(kPollMs);
    m_pTimerRun->SetInterval(kPollMs);
    m_pTimerBlink->SetInterval(kBlinkMs);
    m_pTimerStopRetry->SetInterval(kStopRetryMs);
}

CRunEngine::~CRunEngine() {
    // Abandoned tasks never resume: their late answers are dropped.
    m_queue.clear();
    m_current.Reset();
}

void CRunEngine::SetView(CRunView* pView) {
    m_pView = pView ? pView : &m_silentView;
}

void CRunEngine::SetStartAllowed(bool bAllowed) {
    m_bStartAllowed = bAllowed;
    EnableStart(bAllowed && !g_bNotConnected);
}

void CRunEngine::SetPollInterval(int nMs) {
    m_pTimerIdle->SetInterval(nMs);
    m_pTimerRun->SetInterval(nMs);
}

void CRunEngine::Start() {
    m_cursor.m_nMode = MODE_MANUAL;
    m_cursor.m_nEntry = 0;
    m_cursor.m_nStep = 0;
    m_cursor.m_pSteps = nullptr;
    m_bStartAllowed = true;
    m_bStopEveryStep = m_bStartPending = m_bStopRequest = false;
    *m_pStopFlag = false;
    m_nHourLimit = LoadHourLimit();
    m_bClosed = false;
    EnableStop(false);
    m_pTimerIdle->Start();
}

void CRunEngine::SetMode(int32_t nMode) {
    // A run that waited between steps of another tab's test does not go on here.
    if (nMode != m_cursor.m_nMode) m_bHasRunStart = m_bBetween = false;
    m_cursor.m_nMode = nMode;
}

void CRunEngine::ConfirmConditionChange(int32_t nMode) {
    if (nMode == MODE_STANDARD) {
        m_bStandardUnchanged = true;
    } else {
        m_bManualUnchanged = true;
        m_bManualLogOwed = true; // a changed condition is a new version to log
    }
}

void CRunEngine::MarkConditionRun(int32_t nMode) {
    if (nMode == MODE_STANDARD)
        m_bStandardUnchanged = false;
    else if (nMode == MODE_MANUAL)
        m_bManualUnchanged = false;
}

// ---------------------------------------------------------------- tasks

void CRunEngine::Enqueue(std::function<Task()> fn) {
    if (m_bClosed) return;
    m_queue.push_back(std::move(fn));
    if (!m_current.Valid() && !m_bNextScheduled) RunNext();
}

void CRunEngine::RunNext() {
    m_bNextScheduled = false;
    if (m_current.Valid() || m_queue.empty()) return;
    std::function<Task()> fn = std::move(m_queue.front());
    m_queue.pop_front();
    m_current = fn();
    m_current.Start([this] {
        // The finished task's frame is suspended for good: drop it, and go on
        // with the next from the event loop rather than on top of this one.
        m_current.Reset();
        if (!m_queue.empty() && !m_bNextScheduled) {
            m_bNextScheduled = true;
            m_clock.Post(this, [this] { RunNext(); });
        }
    });
}

Pending<CRunEngine::Status> CRunEngine::GetStatus() {
    return m_instrument.Call<Status>(this, [](CTorvexCntl& c) {
        Status s;
        s.bOk = c.GetStatus(s.ucStatus);
        return s;
    });
}

Pending<bool> CRunEngine::StopOutput() {
    return m_instrument.Call<bool>(this, [](CTorvexCntl& c) { return c.StopOutput(); });
}

Pending<bool> CRunEngine::SendStep(const CExecData& step) {
    return m_instrument.Call<bool>(this, [step](CTorvexCntl& c) { return c.SendStep(step); });
}

Pending<START_RESULT> CRunEngine::StartOutput(uint8_t ucBefore) {
    // The flag is shared: the instrument's side reads it just before "CA" goes.
    return m_instrument.Call<START_RESULT>(this, [ucBefore, pStop = m_pStopFlag](CTorvexCntl& c) {
        return c.StartOutput(ucBefore, pStop.get());
    });
}

Pending<bool> CRunEngine::ClearError() {
    return m_instrument.Call<bool>(this, [](CTorvexCntl& c) { return c.ClearError(); });
}

Pending<bool> CRunEngine::SetLine(bool bOn) {
    return m_instrument.Call<bool>(this, [bOn](CTorvexCntl& c) { return c.SetLine(bOn); });
}

Pending<std::pair<bool, int32_t>> CRunEngine::GetTestTime() {
    return m_instrument.Call<std::pair<bool, int32_t>>(this, [](CTorvexCntl& c) {
        int32_t n = 0;
        const bool b = c.GetTestTime(n);
        return std::make_pair(b, n);
    });
}

Pending<CRunEngine::ErrorInfo> CRunEngine::GetError() {
    return m_instrument.Call<ErrorInfo>(this, [](CTorvexCntl& c) {
        ErrorInfo e;
        e.bOk = c.GetErrorCode(e.nCode);
        e.strText = CTorvexCntl::ErrorMessage(e.nCode);
        return e;
    });
}

// ---------------------------------------------------------------- indicators

void CRunEngine::EnableStart(bool b) {
    m_bStartEnabled = b;
    m_pView->SetStartEnabled(b);
}

void CRunEngine::EnableStop(bool b) {
    m_bStopEnabled = b;
    m_pView->SetStopEnabled(b);
}

void CRunEngine::SetLamp(bool bLit) {
    m_bLampLit = bLit;
    m_pView->SetLamp(bLit);
}

void CRunEngine::SetStartFace(bool bPlay) {
    if (m_bPlayFace == bPlay) return;
    m_bPlayFace = bPlay;
    m_pView->SetStartFace(bPlay);
}

void CRunEngine::SetLineIndicator(bool bOn) {
    if (m_bLineOn == bOn && !m_bLineDimmed) return;
    m_bLineOn = bOn;
    m_bLineDimmed = false;
    m_pView->SetLineIndicator(bOn, false);
}

void CRunEngine::DimLineIndicator() {
    if (m_bLineDimmed) return;
    m_bLineDimmed = true;
    m_pView->SetLineIndicator(m_bLineOn, true);
}

void CRunEngine::StopBlink() {
    if (!m_bBlinking) return;
    m_pTimerBlink->Stop();
    SetLamp(false);
    m_bBlinking = false;
}

void CRunEngine::BlinkTick() {
    SetLamp(!m_bLampLit);
    m_pTimerBlink->Start();
}

void CRunEngine::LockScreens(bool bEnable) {
    m_bScreensEnabled = bEnable;
    m_pView->LockScreens(bEnable);
    m_bStartPending = false;
}

int CRunEngine::EntryOut() const {
    return m_cursor.m_nMode == MODE_SEQUENCE ? m_cursor.m_nEntry : -1;
}

// ---------------------------------------------------------------- steps and runs

void CRunEngine::BeginStep() {
    m_bInRun = true;
    m_bStepStarted = true;
    m_bEutFail = false;
    emit stepStarted(EntryOut(), m_cursor.m_nStep);
}

void CRunEngine::EndStep(int32_t nJudge) {
    if (!m_bStepStarted) return;
    m_bStepStarted = false;
    CExecData* step = m_cursor.CurrentStep();
    if (step && step->m_nJudge != nJudge) {
        step->m_nJudge = nJudge;
        m_pView->RefreshRow(*step, m_cursor.m_nStep);
        if (m_cursor.m_nMode == MODE_SEQUENCE) emit entryJudgmentChanged(m_cursor.m_nEntry);
    }
    emit stepEnded(EntryOut(), m_cursor.m_nStep, nJudge);
}

void CRunEngine::EndRun(RunEnd eWhy, int32_t nJudge) {
    EndStep(nJudge);
    m_bInRun = false;
    m_bBetween = eWhy == RunEnd::Between;
    if (!m_bBetween) m_bHasRunStart = false;
    emit runEnded(eWhy);
}

// ---------------------------------------------------------------- idle poll

void CRunEngine::NotConnectedPath() {
    if (!g_bNotConnected) emit instrumentLost();
    StopBlink();
    EnableStart(false);
    EnableStop(false);
    DimLineIndicator();
    const QString title = m_pView->WindowTitle();
    if (title.endsWith(QString::fromUtf16(kTitleSuffix))) {
        m_pView->SetWindowTitle(title + QCoreApplication::translate("RunEngine", " 未接続"));
        m_pView->ShowNotConnected();
    }
}

void CRunEngine::IdleTick() {
    // Work in hand (a START, the EUT line) comes first; poll again later.
    if (IsBusy()) {
        m_pTimerIdle->Start();
        return;
    }
    Enqueue([this] { return IdleTask(); });
}

CRunEngine::Task CRunEngine::IdleTask() {
    m_pTimerIdle->Stop();
    if (g_bNotConnected) {
        NotConnectedPath();
        m_pTimerIdle->Start();
        co_return;
    }
    const Status st = co_await GetStatus();
    if (!st.bOk) {
        NotConnectedPath();
        m_pTimerIdle->Start();
        co_return;
    }
    const uint8_t s = st.ucStatus;
    if (s & STATUS_RUNNING) {
        // A test runs that this panel did not start (from the instrument's own
        // keys, or left over from an earlier session): stop it. The EUT line
        // is left as the operator set it.
        co_await StopOutput();
        m_dialog.Message(
            QCoreApplication::translate("RunEngine", "エラーが発生したため試験を停止しました。"));
        m_pTimerIdle->Start();
        co_return;
    }
    m_eRunState = RunState::Idle;
    StopBlink();
    EnableStop(false);
    if (m_bStartAllowed) EnableStart(true);
    SetLineIndicator(s & STATUS_LINE_ON);
    if (!(s & STATUS_LINE_ON) && m_bLampLit) SetLamp(false);
    SetStartFace(true);

    const ErrorInfo error = co_await GetError();
    if (s & STATUS_ERROR) {
        if (error.nCode != m_nLastError && IsIdleAlarm(error.nCode)) {
            m_nLastError = error.nCode;
            const ErrorInfo shown = co_await GetError();
            if (!shown.strText.isEmpty()) m_dialog.Message(shown.strText);
        }
    } else {
        m_nLastError = 0;
    }
    m_pTimerIdle->Start();
}

// ---------------------------------------------------------------- START / STOP

void CRunEngine::OnStart() {
    // A START pressed while nothing runs begins anew: an earlier stop request
    // is spent. While a run goes on, START pauses or resumes and a stop
    // request stands.
    if (!m_bInRun && !m_bStarting && !m_current.Valid() && m_queue.empty()) {
        m_bStopRequest = false;
        *m_pStopFlag = false;
    }
    Enqueue([this, bInRun = m_bInRun] { return StartTask(bInRun); });
}

CRunEngine::Task CRunEngine::StartTask(bool bPressedInRun) {
    m_pTimerIdle->Stop();
    m_pTimerRun->Stop();
    if (bPressedInRun && !m_bInRun) {
        // A press meant to pause a run that has ended meanwhile starts nothing.
        m_pTimerIdle->Start();
        co_return;
    }
    if (g_bNotConnected) {
        // Demo mode or a lost instrument: nothing to talk to.
        m_pTimerIdle->Start();
        co_return;
    }
    if (!m_cursor.LoadStep(m_doc.m_nCurStep)) {
        m_dialog.Message(QCoreApplication::translate("RunEngine", "実行する試験データがありません。"));
        m_pTimerIdle->Start();
        co_return;
    }
    // The screens must not change the test between the status and the question.
    m_pView->SetBusy(true);
    const Status st = co_await GetStatus();
    m_pView->SetBusy(false);
    if (!st.bOk) {
        // Within a run the press found the line gone: the run ends so.
        if (m_bInRun)
            co_await EndLost();
        else
            m_pTimerIdle->Start();
        co_return;
    }
    const uint8_t s = st.ucStatus;
    switch (s & (STATUS_RUNNING | STATUS_DISCHARGING)) {
    case 0x00:
        // Within a run the output has just ended: the run poll takes that up.
        if (m_bInRun)
            m_pTimerRun->Start();
        else
            co_await NewStart();
        co_return;
    case STATUS_DISCHARGING:
        if (m_bStartPending) {
            m_pTimerRun->Start();
        } else {
            m_dialog.Message(QCoreApplication::translate("RunEngine", "除電中です。"));
            m_pTimerIdle->Start();
        }
        co_return;
    case STATUS_RUNNING | STATUS_DISCHARGING:
        m_pTimerRun->Start();
        co_return;
    default: // running: this press pauses or resumes
        co_await PauseOrResume(s);
        co_return;
    }
}

CRunEngine::Task CRunEngine::NewStart() {
    m_bStarting = true;
    const int64_t t = m_cursor.m_step.m_lTestTime;
    CReadout r;
    r.strHour = QString::asprintf("%ld", long(t / 3600));
    r.strMin = QString::asprintf("%ld", long((t % 3600) / 60));
    r.strSec = QString::asprintf("%ld", long(t % 60));
    m_lShownTestTime = t;
    m_pView->SetReadout(READOUT_TEST_TIME, r);
    m_pView->SelectRow(m_doc.m_nCurStep);
    m_pView->FocusStart();

    m_pView->SetBusy(true);
    co_await StopOutput();
    const CExecData step = m_cursor.m_step;
    const bool bLoaded = co_await SendStep(step);
    m_pView->SetBusy(false);
    if (!bLoaded) {
        // Part of the step never reached the instrument: starting now would
        // run the previous step's parameters.
        m_bStarting = false;
        co_await EndLost();
        co_return;
    }

    // An instrument past its calibration date starts only with the operator's reason.
    if (m_bStopRequest ||
        (m_pCalibrationGate &&
         !m_pCalibrationGate->Admit(m_dialog, QDateTime::fromMSecsSinceEpoch(m_clock.NowMs()).date())) ||
        !m_dialog.AskOkCancel(QCoreApplication::translate("RunEngine", "試験を開始します。"))) {
        m_bStarting = false;
        const Status st2 = co_await GetStatus();
        if (st2.bOk) SetLineIndicator(st2.ucStatus & STATUS_LINE_ON);
        m_pTimerIdle->Start();
        co_return;
    }
    const bool bLogged = WriteTestLog();
    if (m_cursor.m_nMode == MODE_STANDARD)
        m_bStandardUnchanged = false;
    else if (m_cursor.m_nMode == MODE_MANUAL)
        m_bManualUnchanged = false;
    qint64* pStart = m_cursor.m_nMode == MODE_STANDARD ? &m_property.m_timeStartStandard
                     : m_cursor.m_nMode == MODE_MANUAL ? &m_property.m_timeStartManual
                                                       : &m_property.m_timeStartSequence;
    if (*pStart == 0) *pStart = m_clock.NowMs() / 1000;
    if (!bLogged || m_bStopRequest) {
        m_bStarting = false;
        m_pTimerIdle->Start();
        co_return;
    }
    LockScreens(false);
    if (CExecData* pStep = m_cursor.CurrentStep()) {
        pStep->m_nJudge = JUDGE_NONE;
        m_pView->RefreshRow(*pStep, m_cursor.m_nStep);
    }
    // A run goes on from where the last one waited between steps; any other
    // begins here.
    if (!m_bBetween || !m_bHasRunStart) {
        m_runStart = CurrentPos();
        m_bHasRunStart = true;
    }
    m_bBetween = false;
    m_bStartPending = true;
    const bool bStarted = co_await StartLoadedStep();
    m_bStarting = false;
    if (bStarted) m_pTimerRun->Start();
}

CRunEngine::Task CRunEngine::PauseOrResume(uint8_t s) {
    // A stop is on its way: pausing now would only get in its way.
    if (!m_bStopRequest) co_await StartOutput(s);
    m_pTimerRun->Start();
    if (m_eRunState == RunState::Running) {
        m_pTimerBlink->Stop();
        SetLamp(true);
    } else {
        m_pTimerBlink->Start();
    }
}

CRunEngine::TaskOf<bool> CRunEngine::StartLoadedStep() {
    // The status right before "CA" says what a lost acknowledgement left
    // behind, and whether a completion bit seen later can be this step's.
    const Status st = co_await GetStatus();
    if (!st.bOk) {
        co_await EndLost();
        co_return false;
    }
    if (m_bStopRequest) {
        co_await EndStopped();
        co_return false;
    }
    if (st.ucStatus & kNotReady) {
        // Something else holds the instrument (its own keys, an error, a
        // discharge): starting now would pause it or start unseen.
        StopBlink();
        SetStartFace(true);
        EnableStop(false);
        EnableStart(false);
        co_await StopOutput();
        if (st.ucStatus & STATUS_ERROR) {
            const ErrorInfo error = co_await GetError();
            if (!error.strText.isEmpty()) {
                m_dialog.Message(error.strText);
                emit runError(error.strText);
            }
            if (IsStepEndingError(error.nCode)) co_await ClearError();
            m_nLastError = error.nCode;
        } else {
            m_dialog.Message(
                QCoreApplication::translate("RunEngine", "エラーが発生したため試験を停止しました。"));
        }
        LockScreens(true);
        EndRun(RunEnd::Error);
        m_pTimerIdle->Start();
        co_return false;
    }
    m_ucBeforeStart = st.ucStatus;
    m_bSeenRunning = false;
    m_bOutputMayBeOn = true; // from the moment "CA" may be on the line
    const START_RESULT eStart = co_await StartOutput(st.ucStatus);
    if (eStart == START_FAILED) {
        co_await EndLost();
        co_return false;
    }
    if (eStart == START_WITHHELD) {
        // The stop came while "CA" was on its way out: it never left (an
        // earlier attempt was seen to change nothing).
        m_bOutputMayBeOn = false;
        co_await EndStopped();
        co_return false;
    }
    BeginStep();
    co_return true;
}

bool CRunEngine::OnStartMouseDown() {
    if (m_eRunState != RunState::Running) return false;
    OnStart();
    return true;
}

void CRunEngine::OnStop() {
    // At once, not after the work in hand: the "CA" of a step not yet started
    // must not go out after this.
    m_bStopRequest = true;
    *m_pStopFlag = true;
    Enqueue([this] { return StopTask(); });
}

CRunEngine::Task CRunEngine::StopTask() {
    m_pTimerIdle->Stop();
    m_pTimerRun->Stop();
    co_await StopOutput();
    // The run poll sees the output ended and ends the run as stopped; with no
    // run in progress there is nothing more to end.
    if (m_bInRun)
        m_pTimerRun->Start();
    else
        m_pTimerIdle->Start();
}

void CRunEngine::OnEscape() {
    if (m_bStopEnabled) Enqueue([this] { return EscapeTask(); });
}

CRunEngine::Task CRunEngine::EscapeTask() {
    co_await StopOutput();
}

void CRunEngine::Close(bool bAsStop) {
    if (m_bClosed) return;
    m_bClosed = true;
    m_bStopRequest = true;
    *m_pStopFlag = true;
    m_pTimerIdle->Stop();
    m_pTimerRun->Stop();
    m_pTimerBlink->Stop();
    m_pTimerStopRetry->Stop();
    m_queue.clear();
    m_current.Reset();
    m_bStarting = false;
    if (!g_bNotConnected) m_instrument.Send([](CTorvexCntl& c) { c.StopOutput(); });
    if (bAsStop && m_bInRun) EndRun(RunEnd::Stopped);
}

// ---------------------------------------------------------------- run poll

void CRunEngine::RunTick() {
    if (IsBusy()) {
        m_pTimerRun->Start();
        return;
    }
    Enqueue([this] { return RunTask(); });
}

CRunEngine::Task CRunEngine::RunTask() {
    m_pTimerRun->Stop();
    const RunState ePrevious = m_eRunState;
    m_eRunState = RunState::Running;
    m_cursor.LoadStep(m_doc.m_nCurStep);

    const Status st = co_await GetStatus();
    if (!st.bOk) {
        co_await EndLost();
        co_return;
    }
    const uint8_t s = st.ucStatus;
    m_bOutputMayBeOn = s & STATUS_RUNNING;
    if (s & STATUS_RUNNING) {
        m_bSeenRunning = true;
        if (m_bStopRequest) {
            // The stop's "CB" went unanswered (the line was silent) and the
            // output still runs: ask again until the instrument has stopped it.
            co_await StopOutput();
            m_pTimerRun->Start();
            co_return;
        }
        co_await WhileRunning(s, ePrevious);
        co_return;
    }
    if (s & STATUS_ERROR) {
        co_await EndWithError();
        co_return;
    }
    m_nLastError = 0;
    // A completion bit is this step's only when the step was seen running or
    // the bit was clear just before its "CA"; else the instrument kept the
    // last step's and never ran this one.
    const bool bRan = m_bSeenRunning || !(m_ucBeforeStart & STATUS_COMPLETE);
    if ((s & STATUS_COMPLETE) && !m_bStopRequest && bRan && m_bStepStarted) {
        co_await StepComplete(s);
        co_return;
    }
    co_await EndStopped();
}

CRunEngine::Task CRunEngine::WhileRunning(uint8_t s, RunState ePrevious) {
    if (s & STATUS_ERROR) {
        co_await ErrorWhileRunning();
        co_return;
    }
    m_nLastError = 0;
    if (!m_bBlinking) {
        m_pTimerBlink->Start();
        m_bBlinking = true;
    }
    EnableStart(true);
    EnableStop(true);
    m_eRunState = (s & STATUS_PAUSED) ? RunState::Paused : RunState::Running;
    if ((m_eRunState == RunState::Paused) != (ePrevious == RunState::Paused))
        emit pauseChanged(m_eRunState == RunState::Paused);
    SetStartFace(m_eRunState == RunState::Paused);
    SetLineIndicator(s & STATUS_LINE_ON);
    co_await ShowRunTimes(true);
    if (m_eRunState == RunState::Running) m_pView->MoveFocusToStop();
    m_pTimerRun->Start();
}

void CRunEngine::NoteStepError(const ErrorInfo& error) {
    if (error.nCode == ERROR_EUT_FAIL && m_bStepStarted) {
        m_bEutFail = true;
        emit eutFailInput();
    }
    m_dialog.Message(error.strText);
    emit runError(error.strText);
}

int32_t CRunEngine::JudgeStep(int32_t nJudge) {
    return m_fnJudge && m_bStepStarted ? m_fnJudge(m_cursor.CurrentStep(), nJudge) : nJudge;
}

CRunEngine::Task CRunEngine::ErrorWhileRunning() {
    ErrorInfo error = co_await GetError();
    while (!error.strText.isEmpty()) {
        NoteStepError(error);
        co_await ClearError();
        const Status st2 = co_await GetStatus();
        if (st2.bOk && !(st2.ucStatus & STATUS_ERROR)) {
            m_nLastError = 0;
            break;
        }
        error = co_await GetError();
        if (!st2.bOk) break;
    }
    m_pTimerRun->Start();
}

CRunEngine::Task CRunEngine::EndWithError() {
    StopBlink();
    SetStartFace(true);
    EnableStop(false);
    EnableStart(false);
    const ErrorInfo error = co_await GetError();
    if (!error.strText.isEmpty()) {
        NoteStepError(error);
        if (IsStepEndingError(error.nCode)) co_await ClearError();
        m_nLastError = error.nCode;
    }
    LockScreens(true);
    co_await ShowRunTimes(true);
    EndRun(RunEnd::Error, JudgeStep(m_bEutFail ? JUDGE_FAIL : JUDGE_NONE));
    m_pTimerIdle->Start();
}

CRunEngine::Task CRunEngine::StepComplete(uint8_t s) {
    // The instrument's EUT FAIL input fired during the step: the equipment
    // under test failed, whatever the output did.
    const int32_t nJudge = JudgeStep(m_bEutFail ? JUDGE_FAIL : JUDGE_PASS);
    if (CExecData* step = m_cursor.CurrentStep()) {
        step->m_nJudge = nJudge;
        m_pView->RefreshRow(*step, m_cursor.m_nStep);
    }
    if (m_cursor.m_nMode == MODE_SEQUENCE) emit entryJudgmentChanged(m_cursor.m_nEntry);
    ClearTimes(false, false);
    if (s & STATUS_DISCHARGING) {
        EnableStart(false);
        m_pTimerRun->Start();
        co_return;
    }
    const int32_t nFinishedStep = m_doc.m_nCurStep;
    const int32_t nFinishedEntry = m_cursor.m_nEntry;
    EndStep(nJudge);

    bool bEntryChanged = false;
    if (!m_cursor.NextStep(bEntryChanged)) {
        co_await TestFinished();
        co_return;
    }
    if (bEntryChanged) emit entryShown(m_cursor.m_nEntry);
    if (m_bStopEveryStep)
        co_await WaitBetweenSteps(nFinishedEntry, nFinishedStep);
    else
        co_await NextStepAtOnce();
}

CRunEngine::Task CRunEngine::TestFinished() {
    StopBlink();
    SetStartFace(true);
    ClearTimes(false, true);
    // Every step done: the bars stand full behind the message, also when no
    // time tick came during the run (steps shorter than a poll).
    ShowProgress(0, 0);
    m_progress.lStepDone = m_progress.lStepTime;
    m_progress.nStepsDone = m_progress.nStepsTotal;
    m_progress.lTimeDone = m_progress.lTimeTotal;
    m_pView->SetProgress(m_progress);
    m_doc.m_nCurStep = 0;
    EnableStop(false);
    LockScreens(true);
    m_dialog.Message(QCoreApplication::translate("RunEngine", "試験が終了しました。"));
    m_bHasRunStart = false;
    if (m_cursor.m_nMode == MODE_SEQUENCE) {
        m_cursor.m_nEntry = 0;
        m_doc.m_sequence.m_nCurEntry = 0;
        emit entrySelected(0);
        emit entryShown(0);
        ShowSequenceTimes(0);
    } else if (m_cursor.m_pSteps) {
        m_pView->FillList(*m_cursor.m_pSteps);
        m_pView->SelectRow(0);
        ShowConditionTimes(*m_cursor.m_pSteps);
    }
    EndRun(RunEnd::Finished);
    m_pTimerIdle->Start();
    co_return;
}

CRunEngine::Task CRunEngine::NextStepAtOnce() {
    co_await StopOutput();
    const CExecData next = m_cursor.m_step;
    // A step whose load failed is never started.
    if (!co_await SendStep(next)) {
        co_await EndLost();
        co_return;
    }
    if (m_doc.m_nCurStep >= 0) {
        if (CExecData* step = m_cursor.CurrentStep()) {
            step->m_nJudge = JUDGE_NONE;
            m_pView->RefreshRow(*step, m_cursor.m_nStep);
        }
    }
    if (!co_await StartLoadedStep()) co_return;
    if (m_cursor.m_nMode == MODE_SEQUENCE) emit entrySelected(m_cursor.m_nEntry);
    m_pView->FillList(*m_cursor.m_pSteps);
    m_pView->SelectRow(m_cursor.m_nStep);
    m_pTimerRun->Start();
}

CRunEngine::Task CRunEngine::WaitBetweenSteps(int32_t nFinishedEntry, int32_t nFinishedStep) {
    StopBlink();
    SetStartFace(true);
    EnableStop(false);
    LockScreens(true);
    if (m_cursor.m_nMode == MODE_SEQUENCE)
        ShowSequenceTimes(m_cursor.m_nEntry);
    else
        ShowConditionTimes(*m_cursor.m_pSteps);
    if (m_cursor.m_nMode == MODE_SEQUENCE) emit entrySelected(m_cursor.m_nEntry);
    m_pView->FillList(*m_cursor.m_pSteps);
    m_pView->SelectRow(m_cursor.m_nStep);
    const QString tail = QCoreApplication::translate(
        "RunEngine", "次のステップを実行する場合は試験開始ボタンをクリックしてください。"
                     "また、リストをクリックすることで実行するステップを変更できます。");
    if (m_cursor.m_nMode == MODE_SEQUENCE)
        m_dialog.Message(QCoreApplication::translate("RunEngine", "No.%1のステップ%2が終了しました。\n%3")
                             .arg(nFinishedEntry + 1)
                             .arg(nFinishedStep + 1)
                             .arg(tail));
    else
        m_dialog.Message(QCoreApplication::translate("RunEngine", "ステップ%1が終了しました。\n%2")
                             .arg(nFinishedStep + 1)
                             .arg(tail));
    EndRun(RunEnd::Between);
    m_pTimerIdle->Start();
    co_return;
}

// Output ended without completing: STOP, Esc, or the instrument's own stop.
CRunEngine::Task CRunEngine::EndStopped() {
    StopBlink();
    SetStartFace(true);
    EnableStop(false);
    EnableStart(false);
    LockScreens(true);
    co_await ShowRunTimes(true);
    m_dialog.Message(QCoreApplication::translate("RunEngine", "試験を停止しました。"));
    EndRun(RunEnd::Stopped);
    m_pTimerIdle->Start();
}

// The run ends because the instrument cannot be reached. A step that was never
// started (its load or its start failed) keeps its judgment and is not ended;
// a later START tries it again. Where the line still answers after such a
// failure, the output is stopped first, so nothing goes on running.
CRunEngine::Task CRunEngine::EndLost() {
    StopBlink();
    SetStartFace(true); // every way a run ends shows play again before its message
    EnableStop(false);
    EnableStart(false);
    if (!m_bStepStarted) {
        // The step never showed itself started: a "CB" that is answered settles it.
        const bool bStopped = co_await StopOutput();
        if (bStopped) m_bOutputMayBeOn = false;
    }
    if (m_bOutputMayBeOn) {
        // The step was running when the line went silent: the instrument goes
        // on to its own end unless it hears "CB". Keep asking while the
        // operator reads why.
        emit outputMayBeOn();
        m_bRetryingStop = true;
        RetryStop();
        m_dialog.Message(LostText() + "\n" +
                         QCoreApplication::translate("RunEngine",
                                                     "出力が続いている可能性があります。"
                                                     "試験器本体のSTOPキーで出力を止めてください。"));
        m_bRetryingStop = false;
        m_pTimerStopRetry->Stop();
    } else {
        m_dialog.Message(LostText());
    }
    m_bOutputMayBeOn = false;
    LockScreens(true);
    co_await ShowRunTimes(false); // the instrument is gone: no point asking it for the time
    EndRun(RunEnd::Lost);
    m_pTimerIdle->Start();
}

void CRunEngine::RetryStop() {
    if (!m_bRetryingStop || m_bClosed) return;
    m_instrument.Post<bool>(
        this, [](CTorvexCntl& c) { return c.StopOutput(); },
        [this](bool bOk) {
            if (bOk)
                m_bRetryingStop = false;
            else if (m_bRetryingStop)
                m_pTimerStopRetry->Start();
        });
}

// ---------------------------------------------------------------- EUT LINE

void CRunEngine::OnLineClick() {
    Enqueue([this] { return LineTask(); });
}

CRunEngine::Task CRunEngine::LineTask() {
    if (g_bNotConnected) co_return;
    if (m_bLineOn) {
        co_await StopOutput();
        co_await SetLine(false);
        SetLineIndicator(false);
        co_return;
    }
    const Status st = co_await GetStatus();
    if (!st.bOk) co_return;
    const uint8_t s = st.ucStatus;
    if (s & STATUS_ERROR) {
        const ErrorInfo error = co_await GetError();
        if (!error.strText.isEmpty()) m_dialog.Message(error.strText);
        co_return;
    }
    if ((s & STATUS_RUNNING) || (s & STATUS_LINE_ON) || m_bStartPending) co_return;
    m_pTimerIdle->Stop();
    if (m_dialog.AskOkCancel(
            QCoreApplication::translate("RunEngine", "EUT LINE を ON にします。\nよろしいですか？"))) {
        co_await StopOutput();
        if (co_await SetLine(true)) {
            const Status st2 = co_await GetStatus();
            if (st2.bOk) SetLineIndicator(st2.ucStatus & STATUS_LINE_ON);
        }
    }
    m_pTimerIdle->Start();
}

// ---------------------------------------------------------------- read-outs

QString CRunEngine::OverLimitText() const {
    return QString::number(m_nHourLimit) + QCoreApplication::translate("RunEngine", "時間以上");
}

void CRunEngine::ShowTime(Readout which, int64_t t, bool bAgainstLimit) {
    if (t < 0) t = 0;
    CReadout r;
    r.bOverLimit = bAgainstLimit && t >= int64_t(m_nHourLimit) * 3600;
    r.strHour = QString::asprintf("%1ld", long(t / 3600));
    r.strMin = QString::asprintf("%2ld", long((t % 3600) / 60));
    r.strSec = QString::asprintf("%2ld", long(t % 60));
    (which == READOUT_TEST_TIME ? m_lShownTestTime
     : which == READOUT_TOTAL   ? m_lShownTotal
                                : m_lShownRemaining) = t;
    m_pView->SetReadout(which, r);
}

void CRunEngine::ShowConditionTimes(const std::vector<CExecData>& steps) {
    const std::vector<TIME_LIST> lists{{int64_t(steps.size()), FirstTestTime(steps)}};
    const TIME_POS pos{0, m_doc.m_nCurStep};
    ShowTime(READOUT_TEST_TIME, lists[0].lTestTime, false);
    ShowTime(READOUT_TOTAL, TimeFrom(lists, pos, 0), true);
    ShowTime(READOUT_REMAINING, TimeFrom(lists, pos, kStepGap), true);
    m_progress =
        ProgressFrom(lists, m_bHasRunStart ? m_runStart : pos, pos, 0, TimeFrom(lists, pos, kStepGap));
    m_pView->SetProgress(m_progress);
}

void CRunEngine::ShowSequenceTimes(int32_t e) {
    CSequenceList& seq = m_doc.m_sequence;
    if (e < 0 || e >= seq.Count()) {
        ClearTimes(true, true);
        m_progress = CRunProgress();
        m_pView->SetProgress(m_progress);
        return;
    }
    std::vector<TIME_LIST> lists;
    for (int k = 0; k < seq.Count(); ++k)
        lists.push_back({int64_t(seq.Entry(k)->m_listExec.size()), FirstTestTime(seq.Entry(k)->m_listExec)});
    const TIME_POS pos{e, m_doc.m_nCurStep};
    ShowTime(READOUT_TEST_TIME, lists[size_t(e)].lTestTime, false);
    ShowTime(READOUT_TOTAL, TimeFrom(lists, pos, 0), true);
    ShowTime(READOUT_REMAINING, TimeFrom(lists, pos, kStepGap), true);
    m_progress =
        ProgressFrom(lists, m_bHasRunStart ? m_runStart : pos, pos, 0, TimeFrom(lists, pos, kStepGap));
    m_pView->SetProgress(m_progress);
}

std::vector<TIME_LIST> CRunEngine::TimeLists() const {
    std::vector<TIME_LIST> lists;
    switch (m_cursor.m_nMode) {
    case MODE_STANDARD:
    case MODE_MANUAL: {
        const std::vector<CExecData>& steps = m_cursor.m_nMode == MODE_STANDARD
                                                  ? m_doc.m_settingStandard.m_listExec
                                                  : m_doc.m_settingManual.m_listExec;
        lists.push_back({int64_t(steps.size()), FirstTestTime(steps)});
        break;
    }
    default:
        for (int k = 0; k < m_doc.m_sequence.Count(); ++k) {
            const std::vector<CExecData>& steps = m_doc.m_sequence.Entry(k)->m_listExec;
            lists.push_back({int64_t(steps.size()), FirstTestTime(steps)});
        }
    }
    return lists;
}

TIME_POS CRunEngine::CurrentPos() const {
    return {m_cursor.m_nMode == MODE_SEQUENCE ? m_doc.m_sequence.m_nCurEntry : 0, m_doc.m_nCurStep};
}

void CRunEngine::ShowProgress(int64_t lStepDone, int64_t lRemaining) {
    const std::vector<TIME_LIST> lists = TimeLists();
    const TIME_POS pos = CurrentPos();
    m_progress = ProgressFrom(lists, m_bHasRunStart ? m_runStart : pos, pos, lStepDone, lRemaining);
    m_pView->SetProgress(m_progress);
}

std::vector<CExecData>* CRunEngine::StepsOfMode() {
    switch (m_cursor.m_nMode) {
    case MODE_STANDARD:
        return &m_doc.m_settingStandard.m_listExec;
    case MODE_MANUAL:
        return &m_doc.m_settingManual.m_listExec;
    default: {
        CSequenceList& seq = m_doc.m_sequence;
        const int e = seq.m_nCurEntry;
        if (e < 0 || e >= seq.Count()) return nullptr;
        return &seq.Entry(e)->m_listExec;
    }
    }
}

CRunEngine::Task CRunEngine::ShowRunTimes(bool bQueryInstrument) {
    int32_t q = 0;
    if (bQueryInstrument && !g_bNotConnected) {
        const auto [bOk, seconds] = co_await GetTestTime();
        q = bOk ? seconds : 0;
    }
    ShowTime(READOUT_TEST_TIME, q, false);
    const std::vector<TIME_LIST> lists = TimeLists();
    const TIME_POS pos = CurrentPos();
    const bool bHaveList = StepsOfMode() != nullptr;
    ShowTime(READOUT_REMAINING, bHaveList ? LiveRemaining(lists, pos, q) : 0, true);
    if (!bHaveList) co_return;
    // The bars follow the step only while it runs; a step that ended without
    // completing starts again from its beginning.
    const int64_t T = lists[size_t(pos.nList)].lTestTime;
    if (m_bStepStarted && m_eRunState != RunState::Idle && q > 0 && q <= T)
        ShowProgress(T - q, LiveRemaining(lists, pos, q));
    else
        ShowProgress(0, TimeFrom(lists, pos, kStepGap));
}

void CRunEngine::ClearTimes(bool bTotal, bool bRemaining) {
    CReadout zero;
    zero.strHour = "0";
    zero.strMin = " 0";
    zero.strSec = " 0";
    m_lShownTestTime = 0;
    m_pView->SetReadout(READOUT_TEST_TIME, zero);
    if (bTotal) {
        m_lShownTotal = 0;
        m_pView->SetReadout(READOUT_TOTAL, zero);
    }
    if (bRemaining) {
        m_lShownRemaining = 0;
        m_pView->SetReadout(READOUT_REMAINING, zero);
    }
}

// ---------------------------------------------------------------- test log

bool CRunEngine::WriteTestLog() {
    CTestLog log(m_doc, m_dialog, m_strLogFolderOverride);
    const bool bManualOwed = m_bManualLogOwed;
    const CTestLog::Result r =
        log.Write(m_cursor.m_nMode, bManualOwed, QDateTime::fromMSecsSinceEpoch(m_clock.NowMs()));
    if (r == CTestLog::Written && m_cursor.m_nMode == MODE_MANUAL) {
        m_bManualLogOwed = false;
        m_pView->RefreshManualScreen();
    }
    return r != CTestLog::Refused;
}

} // namespace torvex
