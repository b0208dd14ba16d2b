#pragma once

#include "instrument/Clock.h"
#include "journal/Journal.h"
#include "journal/JournalRun.h"
#include "run/RunEngine.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace torvex {

class CRunEngine;
class CTorvexDoc;
class CTestProperty;
class CJudgmentStore;
class COperatorDialog;
class CEutMonitor;
struct EUT_ANOMALY;
struct STEP_EUT;
class CCalibrationGate;

// Keeps the journal of the runs made through one run engine: the start of a
// run, each step's start and end, pauses, instrument errors, how the run ended,
// and the operator's judgments and comments the moment they are set, also
// after the run (they belong to the last run of that test while it is still
// the test on screen). A run that waits between steps (stop after every step)
// goes on at the next START of the same test.
//
// A write the journal cannot take (a lock held too long, a full disk, a
// folder gone) is kept, in order, and tried again at the next event and every
// few seconds until the journal takes it: nothing of a run is lost while the
// program lives. The operator is told when the journal falls behind and when
// it has caught up.
class CRunRecorder : public QObject {
    Q_OBJECT
public:
    CRunRecorder(CJournal& journal, CRunEngine& engine, CTorvexDoc& doc, CTestProperty& property,
                 CJudgmentStore* pStore, COperatorDialog& dialog, CClock& clock = CClock::Real(),
                 QObject* pParent = nullptr);
    // Ends a run still open as "program ended".
    ~CRunRecorder() override;

    // Journals what the EUT monitor sees while a run is open: its lines (a few
    // at a time), its anomalies at once, each step's criterion.
    void SetEutMonitor(CEutMonitor* pMonitor);

    // The instrument the runs use (model type and how it was reached).
    void SetInstrument(const INSTRUMENT_INFO& instrument);
    // What the calibration was at each START, and the reasons given to start
    // past its date; none: not recorded.
    void SetCalibrationGate(CCalibrationGate* pGate) { m_pGate = pGate; }
    // A run brought back onto its tab: later judgments on that tab belong to
    // it, and a START of the same test goes on with it.
    void Adopt(int nTab, qint64 nRun);
    // The program ends: a run still open (or waiting between steps) ends so.
    void ProgramEnding();

    // The journal id of the run being made or waiting between steps; -1 when
    // none (or while the journal has not yet taken its start).
    qint64 OpenRun() const;
    // The journal id of the last run of a tab while the tab still shows its
    // test, and the journal holds all of it; -1 otherwise.
    qint64 RunOnScreen(int nTab) const;
    // Writes the journal has not taken yet.
    int Behind() const { return int(m_pending.size()); }
    // Tries the writes kept back once more; true when none is left.
    bool CatchUp();

    // How the run engine's end of a run maps to the journal: false for a pause
    // between steps (the run goes on at the next START).
    static bool OutcomeOfEngineEnd(RunEnd eWhy, int32_t& nOutcome);

private:
    void OnStepStarted(int nEntry, int nStep);
    void OnStepEnded(int nEntry, int nStep, int nJudge);
    void OnRunEnded(RunEnd eWhy);
    void OnPauseChanged(bool bPaused);
    void OnRunError(const QString& strText);
    void OnStepsChanged(int nTab, int nEntry, int nFirst, int nLast, const QString& strKind);
    void OnProblem(const QString& strMessage);
    void OnEutLine(qint64 msAt, const QString& strLine, int nEntry, int nStep);
    void OnEutAnomaly(const EUT_ANOMALY& anomaly, bool bEnded, int nEntry, int nStep);
    void OnEutStepJudged(int nEntry, int nStep, const STEP_EUT& result);
    // Writes the EUT's lines kept for the open run.
    void FlushEutLines();
    void BeginRun();
    void EndRun(int32_t nOutcome);
    // A write for a run (by its handle); true when the journal took it.
    void Write(std::function<bool()> fnWrite);
    // The journal id of a run handle; -1 while its start is not written.
    qint64 IdOf(int nHandle) const;

    CJournal& m_journal;
    CRunEngine& m_engine;
    CTorvexDoc& m_doc;
    CTestProperty& m_property;
    COperatorDialog& m_dialog;
    CClock& m_clock;
    std::unique_ptr<CClockTimer> m_pRetry;
    std::unique_ptr<CClockTimer> m_pEutFlush;
    std::vector<JOURNAL_EVENT> m_eutLines;
    INSTRUMENT_INFO m_instrument;
    QString m_strInstrument;
    CCalibrationGate* m_pGate = nullptr;

    // Runs are known by a handle (an index here) until the journal gives them an id.
    std::vector<qint64> m_aIds;
    std::deque<std::function<bool()>> m_pending;
    bool m_bBehindTold = false;

    int m_nRun = -1;         // handle of the open run
    int m_nRunTab = 0;       // its tab
    bool m_bRunning = false; // false while it waits between steps
    // The last run of each tab and the test it ran: later judgments join it
    // while the tab still shows that test.
    struct LAST_RUN {
        int nRun = -1;
        QByteArray source;
        bool bAdopted = false; // brought back, not yet started again
    } m_aLast[3];
};

} // namespace torvex
