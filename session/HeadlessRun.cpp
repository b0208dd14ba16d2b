#include "session/HeadlessRun.h"

namespace torvex {

namespace {
// How often the end of a START's work is looked for.
const int kCheckMs = 10;
} // namespace

CHeadlessRun::CHeadlessRun(CRunEngine& engine, CClock& clock, QObject* pParent)
    : QObject(pParent), m_engine(engine), m_clock(clock) {
    m_pCheck = clock.MakeTimer(this, [this] { CheckStarted(); });
    m_pCheck->SetInterval(kCheckMs);
    connect(&engine, &CRunEngine::stepEnded, this, &CHeadlessRun::OnStepEnded);
    connect(&engine, &CRunEngine::runEnded, this, &CHeadlessRun::OnRunEnded);
}

void CHeadlessRun::Begin() {
    m_clock.Post(this, [this] { PressStart(); });
}

void CHeadlessRun::PressStart() {
    if (IsOver()) return;
    if (m_bStop) {
        Finish(QStringLiteral("stopped"));
        return;
    }
    m_engine.OnStart();
    m_pCheck->Start();
}

void CHeadlessRun::CheckStarted() {
    if (IsOver()) return;
    if (m_engine.IsBusy() || m_engine.IsInRun()) {
        // The run is on (or its START still talks to the instrument): its end comes as runEnded.
        if (m_engine.IsBusy()) m_pCheck->Start();
        return;
    }
    Finish(m_bStop ? QStringLiteral("stopped") : QStringLiteral("not started"));
}

void CHeadlessRun::Stop() {
    if (m_bStop || IsOver()) return;
    m_bStop = true;
    // A run in progress, or a START still deciding, ends through the engine:
    // no "CA" goes out after this.
    if (m_engine.IsInRun() || m_engine.IsStarting()) {
        m_engine.OnStop();
        return;
    }
    EndNow();
}

void CHeadlessRun::EndNow() {
    m_bStop = true;
    if (IsOver()) return;
    m_engine.Close(true); // a step in hand ends as stopped
    if (!IsOver()) Finish(QStringLiteral("stopped"));
}

void CHeadlessRun::OnStepEnded(int, int, int nJudge) {
    ++m_nStepsRun;
    if (nJudge == JUDGE_PASS) ++m_nPassed;
}

void CHeadlessRun::OnRunEnded(RunEnd eWhy) {
    if (IsOver()) return;
    if (eWhy != RunEnd::Between) {
        Finish(QString::fromLatin1(RunEndName(eWhy)));
        return;
    }
    // Between steps the run goes on by itself, unless it was asked to stop.
    m_clock.Post(this, [this] { PressStart(); });
}

void CHeadlessRun::Finish(const QString& strWhy) {
    m_pCheck->Stop();
    m_strWhy = strWhy;
    emit over();
}

} // namespace torvex
