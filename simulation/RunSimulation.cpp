/*
 * Runs one fault schedule against the real session on a virtual clock and checks invariants I1 to
 * I7 afterwards. CSimulatedRun builds a simulated instrument behind a CSimLink, puts it inside a
 * session, and drives it with a CHeadlessRun and a scripted CSimulatedOperator. While the run goes
 * on, it records step starts and ends, operator actions and messages. Run needs its steps in a
 * fixed order: set up, record, schedule actions, watch pauses, run to the end, then check. The
 * checks read the frames the link sent, the instrument's outputs, the document, the report, the
 * test log and the journal. CRunSimulation makes a fresh CSimulatedRun for each schedule.
 */
#include "simulation/RunSimulation.h"

#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "instrument/TorvexCntl.h"
#include "journal/RunRecorder.h"
#include "model/OperatorDialog.h"
#include "model/ScreenRules.h"
#include "model/StepExpansion.h"
#include "results/ReportWriter.h"
#include "session/HeadlessRun.h"
#include "session/Session.h"
#include "simulation/VirtualInstrument.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <set>

namespace torvex {

namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;

// These texts are compared with what the program shows: kLost and kJournal as prefixes,
// kOutputMayBeOn as a substring, and kStartQuestion exactly. If the program's wording changes, the
// checks that use them silently stop matching.
const QString kLost = QStringLiteral("TORVEXと通信できません。");
const QString kOutputMayBeOn = QStringLiteral("出力が続いている可能性があります。");
const QString kJournal = QStringLiteral("試験ジャーナル");
const QString kStartQuestion = QStringLiteral("試験を開始します。");

// The operator of a simulated run: reads every message at once and answers
// the questions as the schedule says.
class CSimulatedOperator : public COperatorDialog {
public:
    // Every text is kept in m_texts and passed to the hook first. Only then does time go on.
    void Message(const QString& strText) override {
        m_texts << strText;
        if (m_fnOnMessage) m_fnOnMessage(strText);
        // A message box is modal: the window's events and the instrument's
        // jobs go on while it is up.
        if (m_pClock && m_nReadMs > 0)
            m_pClock->RunUntil([] { return false; }, m_pClock->NowUs() + int64_t(m_nReadMs) * 1000);
    }
    bool AskOkCancel(const QString& strText) override {
        m_texts << strText;
        // Cancel is given only for the exact start question and only when the schedule asks for
        // it. Every other question is confirmed.
        return !(m_bCancelStart && strText == kStartQuestion);
    }
    bool AskYesNo(const QString& strText) override {
        m_texts << strText;
        return true;
    }
    Answer AskYesNoCancel(const QString& strText) override {
        m_texts << strText;
        return Yes;
    }
    QString AskReason(const QString& strText) override {
        m_texts << strText;
        return QStringLiteral("simulated run");
    }
    // An empty name stands for a dialog the operator closed without choosing a file.
    QString OpenFileName(const QString&, const QStringList&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QStringList&, const QString&) override {
        return {};
    }

    bool m_bCancelStart = false;
    CVirtualClock* m_pClock = nullptr;
    int m_nReadMs = 0;
    std::function<void(const QString&)> m_fnOnMessage;
    QStringList m_texts;
};

// A condition whose steps differ by voltage, so every step is told apart on the line.
void MakeCondition(CSettingData& c, int nSteps, int nTestTime, int32_t lFirstVolt, const QString& strName) {
    c.m_strTestName = strName;
    c.m_ulMachineType = MODEL_K2;
    ApplyModelRule(c, MODEL_K2);
    c.m_lTestTime = nTestTime;
    c.m_valVolt.m_nValueType = VALUE_VARIABLE;
    for (int i = 0; i < 5; ++i) {
        c.m_valVolt.m_abUse[i] = i < nSteps;
        c.m_valVolt.m_alValue[i] = lFirstVolt + 100 * i;
    }
    ExpandSteps(c);
}

// A step start or end. nJudge is 0 for starts, nStamp orders the event against sent frames and
// m_nFirstStop, and nUs is its virtual time.
struct STEP_EVENT {
    int nEntry;
    int nStep;
    int nJudge;
    uint64_t nStamp;
    int64_t nUs;
};

// True when every wanted text is among the loaded ones. An empty wanted list is always contained.
bool Contains(const QStringList& loaded, const QStringList& wanted) {
    for (const QString& s : wanted)
        if (!loaded.contains(s)) return false;
    return true;
}

// One run of a schedule: its instrument, line, operator and session, what it
// recorded on the way, and the checks of the invariants afterwards.
class CSimulatedRun {
public:
    // The schedule is held by reference, so it must outlive the run.
    CSimulatedRun(const FAULT_SCHEDULE& sch, const QString& strFolder, bool bTrace)
        : m_sch(sch), m_strFolder(strFolder), m_strLogFolder(strFolder + QStringLiteral("/logs/")),
          m_bTrace(bTrace), m_instrument(Options(sch)) {
        QDir(m_strLogFolder).removeRecursively();
        QDir().mkpath(m_strLogFolder);
        // Each schedule starts on an empty journal: it replays alone exactly as
        // it ran among others, and a journal of thousands of runs does not make
        // every later schedule slower.
        QDir folder(m_strFolder);
        // Removes every journal file whose name begins with the journal's file name, including any
        // files beside it that share that prefix.
        for (const QString& name : folder.entryList({CJournal::FileName() + QLatin1Char('*')}, QDir::Files))
            folder.remove(name);
        for (const FAULT_SCHEDULE::INSTRUMENT_EVENT& e : sch.instrumentEvents)
            m_instrument.AddEvent(double(e.nAtUs) / kSecond, e.eKind, e.nCode);
        m_res.nSeed = sch.nSeed;
        m_dialog.m_bCancelStart = sch.bCancelStart;
        m_dialog.m_pClock = &m_clock;
        m_dialog.m_nReadMs = sch.nReadMs;
        m_dialog.m_fnOnMessage = [this](const QString& strText) { OnMessage(strText); };
    }

    SIMULATION_RESULT Run() {
        // The raw pointer is kept before ownership moves into the virtual instrument. It stays
        // valid only while the session lives, which means only inside Run.
        auto pLink = std::make_unique<CSimLink>(m_clock, m_instrument, m_sch.line);
        m_pLink = pLink.get();
        CSession session(m_dialog, std::make_unique<CVirtualInstrument>(m_clock, std::move(pLink), MODEL_K2),
                         m_clock);
        m_pSession = &session;
        SetUp();
        CHeadlessRun run(session.Engine(), m_clock);
        m_pRun = &run;
        // Every connection made in Record ends with this object at the close of Run, so no
        // recorded lambda can reach this run afterwards.
        QObject context;
        Record(context);
        ScheduleActions();
        WatchPauses();
        RunToEnd();
        CheckPasses();
        CheckStops();
        CheckStarts();
        CheckRecords();
        CheckTestLog();
        CheckChain();
        Results();
        session.Engine().Close();
        return m_res;
    }

private:
    static SimOptions Options(const FAULT_SCHEDULE& sch) {
        SimOptions opt;
        opt.nDischargeMs = sch.nDischargeMs;
        opt.nStartDelayMs = sch.nStartDelayMs;
        opt.bKeepComplete = sch.bKeepComplete;
        opt.eFault = sch.eFrameFault;
        opt.strFaultAt = sch.strFrameFaultAt;
        opt.nFaultNth = sch.nFrameFaultNth;
        opt.strDropAfter = sch.strDropAfter;
        opt.nDropAfter = sch.nDropAfter;
        return opt;
    }

    void Violation(const char* pszInvariant, const QString& strWhat) {
        m_res.violations << QStringLiteral("%1: %2").arg(QLatin1String(pszInvariant), strWhat);
    }

    CTorvexDoc& Doc() { return m_pSession->Doc(); }
    CRunEngine& Engine() { return m_pSession->Engine(); }
    // A manual test counts as a single entry, entry 0.
    int Entries() { return m_sch.bSequence ? Doc().m_sequence.Count() : 1; }
    // The steps of an entry (-1: the MANUAL test).
    std::vector<CExecData>& StepsOf(int nEntry) {
        return nEntry < 0 ? Doc().m_settingManual.m_listExec : Doc().m_sequence.Entry(nEntry)->m_listExec;
    }
    // Maps entry 0 to the manual test (-1) when the schedule has no sequence.
    std::vector<CExecData>& StepsOfEntry(int e) { return StepsOf(m_sch.bSequence ? e : -1); }

    // I6: a lost line is told together with the output the instrument may still give.
    void OnMessage(const QString& strText) {
        if (m_bTrace) m_messages.push_back({m_clock.NowUs(), strText});
        // Only the lost-line message is checked. The instrument is advanced to now first, so
        // OutputOn reflects this virtual moment.
        if (!strText.startsWith(kLost)) return;
        m_instrument.Advance(m_clock.NowSeconds());
        if (m_instrument.OutputOn() && !strText.contains(kOutputMayBeOn))
            Violation("I6", QStringLiteral("line lost at %1 ms with the output on, and not told so")
                                .arg(m_clock.NowUs() / 1000));
    }

    // The session as the command line sets it up, with the schedule's test.
    void SetUp() {
        CSession& session = *m_pSession;
        session.SetNotConnected(false);
        session.SetMachineType(MODEL_K2);
        CTorvexDoc& doc = Doc();
        doc.OnNewDocument();
        if (m_sch.bSequence) {
            std::vector<std::unique_ptr<CSettingData>> entries;
            for (int e = 0; e < 2; ++e) {
                auto pEntry = std::make_unique<CSettingData>();
                MakeCondition(*pEntry, e == 0 ? m_sch.nSteps : m_sch.nSecondEntrySteps, m_sch.nTestTime,
                              500 + 1000 * e, QStringLiteral("entry%1").arg(e + 1));
                entries.push_back(std::move(pEntry));
            }
            doc.m_sequence.Replace(std::move(entries));
        } else {
            MakeCondition(doc.m_settingManual, m_sch.nSteps, m_sch.nTestTime, 500, QStringLiteral("manual"));
        }
        m_nTab = m_sch.bSequence ? TAB_SEQUENCE : TAB_MANUAL;
        doc.SetTab(m_nTab);
        CRunEngine& engine = Engine();
        engine.SetLogFolderOverride(m_strLogFolder);
        engine.Start();
        engine.SetMode(m_sch.bSequence ? MODE_SEQUENCE : MODE_MANUAL);
        engine.SetStopEveryStep(m_sch.bStopEveryStep);
        doc.m_nCurStep = 0;
        doc.m_sequence.m_nCurEntry = 0;

        CJournal& journal = session.Journal();
        session.OpenJournal(m_strFolder);
        const std::vector<JOURNAL_RUN> before = journal.ListRuns();
        // Runs with a greater id than the first one listed count as this schedule's runs in
        // Journalled and CheckChain. An empty journal gives 0.
        m_nLastRunBefore = before.empty() ? 0 : before.front().m_nId;
        // Inside a down stretch, each write costs nJournalBlockMs of virtual time and then fails.
        // Outside every stretch it succeeds. The first stretch that matches decides.
        journal.SetWriteFault([this] {
            for (const auto& [from, to] : m_sch.journalDown) {
                if (m_clock.NowUs() >= from && m_clock.NowUs() < to) {
                    m_clock.Sleep(m_sch.nJournalBlockMs);
                    return true;
                }
            }
            return false;
        });
    }

    void Record(QObject& context) {
        QObject::connect(&Engine(), &CRunEngine::stepStarted, &context, [this](int nEntry, int nStep) {
            // Starts carry judge 0, since only an end has a judgment.
            m_starts.push_back({nEntry, nStep, 0, m_clock.Stamp(), m_clock.NowUs()});
        });
        QObject::connect(&Engine(), &CRunEngine::stepEnded, &context,
                         [this](int nEntry, int nStep, int nJudge) {
                             m_ends.push_back({nEntry, nStep, nJudge, m_clock.Stamp(), m_clock.NowUs()});
                         });
        if (m_bTrace)
            QObject::connect(&Engine(), &CRunEngine::runEnded, &context, [this](RunEnd eWhy) {
                m_runEnds.push_back({m_clock.NowUs(), eWhy});
            });
    }

    // The operator's presses and the signals, as the desktop program and the
    // command line would take them.
    void ScheduleActions() {
        // Each action is copied into its job, so the schedule's list may not be read again later.
        for (const OPERATOR_ACTION& a : m_sch.actions)
            m_clock.At(a.nAtUs, [this, a] { Act(a); });
    }

    void Act(const OPERATOR_ACTION& a) {
        CRunEngine& engine = Engine();
        // An action due after the run is over does nothing.
        if (m_pRun->IsOver()) return;
        switch (a.eKind) {
        case OPERATOR_ACTION::STOP:
            // A STOP click on a disabled button is ignored and does not count as a stop request
            // for I2.
            if (!engine.IsStopEnabled()) return;
            if (!m_nFirstStop) m_nFirstStop = m_clock.Stamp();
            engine.OnStop();
            return;
        case OPERATOR_ACTION::ESCAPE:
            // Esc is never counted as a stop request.
            engine.OnEscape();
            return;
        case OPERATOR_ACTION::SIGNAL:
            if (!m_nFirstStop) m_nFirstStop = m_clock.Stamp();
            // The first signal asks the run to stop, and any later one ends it at once. Both count
            // as stop requests.
            if (++m_nSignals == 1)
                m_pRun->Stop();
            else
                m_pRun->EndNow();
            return;
        case OPERATOR_ACTION::PRESS:
            // A signal ends the program (the desktop closes its window, the
            // command line has no START): no press reaches it afterwards.
            if (m_nSignals > 0) return;
            // A press while running pauses the test. A press while paused resumes it only if START
            // is enabled. In any other state the press is ignored.
            if (engine.State() == RunState::Running)
                engine.OnStartMouseDown();
            else if (engine.State() == RunState::Paused && engine.IsStartEnabled())
                engine.OnStart();
            return;
        }
    }

    // An operator who paused comes back: a pause left alone for long is resumed.
    void WatchPauses() {
        // The first look comes 1 s into the run, and later looks come every second after that.
        m_clock.At(kSecond, [this] { WatchPause(); });
    }

    void WatchPause() {
        CRunEngine& engine = Engine();
        if (m_pRun->IsOver()) return;
        if (engine.IsBusy()) {
            // A poll in hand says "running" until its status is in: look again shortly.
            m_clock.At(m_clock.NowUs() + 50 * kMs, [this] { WatchPause(); });
            return;
        }
        // A pause is resumed only after it has been seen at two looks more than 5 s apart. For
        // example, if it is first seen at 3 s, it is still too young at 8 s (exactly 5 s) and is
        // resumed at 9 s.
        if (engine.State() != RunState::Paused) {
            m_nPausedSince = -1;
        } else if (m_nPausedSince < 0) {
            m_nPausedSince = m_clock.NowUs();
        } else if (m_clock.NowUs() - m_nPausedSince > 5 * kSecond && engine.IsStartEnabled()) {
            m_nPausedSince = -1;
            engine.OnStart();
        }
        m_clock.At(m_clock.NowUs() + kSecond, [this] { WatchPause(); });
    }

    // I5: the run ends in bounded virtual time. Then the journal's stalls pass
    // and what it could not take is tried again.
    void RunToEnd() {
        // Long enough for every step, every silence and every journal stall, and then some.
        int64_t nLimitUs = m_sch.nStartAtUs +
                           int64_t(m_sch.nSteps + m_sch.nSecondEntrySteps) * (m_sch.nTestTime + 5) * kSecond +
                           300 * kSecond;
        for (const auto& [from, to] : m_sch.line.silences)
            nLimitUs += to - from;
        // Begin is itself a scheduled job, so the idle time before the start runs through the
        // clock like the rest.
        m_clock.At(m_sch.nStartAtUs, [this] { m_pRun->Begin(); });
        if (!m_clock.RunUntil([this] { return m_pRun->IsOver(); }, nLimitUs))
            Violation("I5", QStringLiteral("the run had not ended after %1 s").arg(nLimitUs / kSecond));
        m_res.strWhy = m_pRun->Why();
        m_res.nStepsRun = m_pRun->StepsRun();
        m_res.nPassed = m_pRun->Passed();
        m_res.nEndUs = m_clock.NowUs();

        CRunRecorder* pRecorder = m_pSession->Recorder();
        // Gives the recorder up to 60 virtual seconds to catch up. A session without a recorder
        // counts as caught up.
        m_clock.RunUntil([&] { return !pRecorder || pRecorder->Behind() == 0; },
                         m_clock.NowUs() + 60 * kSecond);
        m_bJournalBehind = pRecorder && pRecorder->Behind() > 0;
        m_clock.RunUntil([] { return false; }, m_clock.NowUs() + kSecond); // what is told meanwhile
    }

    // I1: every pass has an output of its own that ran to its end, with that step loaded.
    void CheckPasses() {
        // Runs are matched in order, and each pass consumes one run. Two passes can therefore
        // never share one output.
        const std::vector<CSimInstrument::RUN>& runs = m_instrument.Runs();
        size_t r = 0;
        for (const STEP_EVENT& e : m_ends) {
            if (e.nJudge != JUDGE_PASS) continue;
            const QStringList wanted = CTorvexCntl::StepCommands(StepsOf(e.nEntry)[size_t(e.nStep)]);
            // Skips runs that did not complete by the judgment time (1 µs slack for rounding) or
            // that lack any of the step's commands.
            while (r < runs.size() && !(runs[r].bCompleted && runs[r].dEnd * kSecond <= double(e.nUs) + 1 &&
                                        Contains(runs[r].loaded, wanted)))
                ++r;
            if (r == runs.size()) {
                Violation("I1", QStringLiteral("entry %1 step %2 judged pass at %3 ms, not run to its end")
                                    .arg(e.nEntry + 1)
                                    .arg(e.nStep + 1)
                                    .arg(e.nUs / 1000));
                // Reports only the first pass without an output, since every later match would be
                // shifted.
                return;
            }
            ++r;
        }
    }

    // I2: no "CA" leaves after a stop request, and the run ends as a stop.
    void CheckStops() {
        if (!m_nFirstStop) return;
        // Compared by stamp, not by time, so a CA with the very stamp of the stop request is
        // allowed.
        for (const SENT_FRAME& f : m_pLink->Sent())
            if (f.strText == QLatin1String("CA") && f.nStamp > m_nFirstStop)
                Violation("I2", QStringLiteral("CA sent at %1 ms after a stop request").arg(f.nAtUs / 1000));
        // Any other way of ending is accepted after a stop request.
        if (m_res.strWhy == QLatin1String("finished") || m_res.strWhy == QLatin1String("not started"))
            Violation("I2",
                      QStringLiteral("a stop was requested but the run ended \"%1\"").arg(m_res.strWhy));
    }

    // I3: a status query between any two "CA"; no output on a load left unfinished.
    void CheckStarts() {
        bool bCaSince = false;
        for (const SENT_FRAME& f : m_pLink->Sent()) {
            if (f.strText == QLatin1String("CA")) {
                if (bCaSince)
                    Violation("I3", QStringLiteral("CA twice without QB at %1 ms").arg(f.nAtUs / 1000));
                bCaSince = true;
            } else if (f.strText == QLatin1String("QB")) {
                bCaSince = false;
            }
        }
        for (const CSimInstrument::RUN& run : m_instrument.Runs()) {
            // The program's last load before this output began.
            QStringList load;
            // Rebuilds the load from frames sent up to the output's start, frames sent at that
            // exact time included. QA starts a new load and PN is left out.
            for (const SENT_FRAME& f : m_pLink->Sent()) {
                if (double(f.nAtUs) > run.dStart * kSecond) break;
                if (f.strText == QLatin1String("QA"))
                    load.clear();
                else if (f.strText.startsWith(u'P') && f.strText != QLatin1String("PN") &&
                         !load.contains(f.strText))
                    load << f.strText;
            }
            const bool bComplete = !load.isEmpty() && load.last().startsWith(QLatin1String("PO"));
            if (!bComplete || !Contains(run.loaded, load))
                Violation("I3",
                          QStringLiteral("output started at %1 ms on an unfinished load (sent %2; loaded %3)")
                              .arg(qint64(run.dStart * 1000))
                              .arg(load.join(u' '), run.loaded.join(u' ')));
        }
    }

    // I4: console, document, report and journal agree on every step (the
    // journal may be behind when the operator was told it is).
    void CheckRecords() {
        std::map<std::pair<int, int>, int> console;
        for (const STEP_EVENT& e : m_ends)
            console[{e.nEntry < 0 ? 0 : e.nEntry, e.nStep}] = e.nJudge;
        const std::optional<CReportData> report =
            CollectReport(Doc(), m_nTab, m_pSession->Property(), MODEL_K2);
        const std::map<std::pair<int, int>, int> journalled = Journalled();
        const bool bJournalTold = std::any_of(m_dialog.m_texts.begin(), m_dialog.m_texts.end(),
                                              [](const QString& t) { return t.startsWith(kJournal); });
        for (int e = 0; e < Entries(); ++e) {
            const std::vector<CExecData>& steps = StepsOfEntry(e);
            for (size_t i = 0; i < steps.size(); ++i) {
                const int nJudge = steps[i].m_nJudge;
                const auto key = std::make_pair(e, int(i));
                const auto c = console.find(key);
                // A step with no recorded end counts as JUDGE_NONE on the console.
                const int nConsole = c == console.end() ? JUDGE_NONE : c->second;
                if (nConsole != nJudge)
                    Violation("I4", QStringLiteral("entry %1 step %2: console %3, screen %4")
                                        .arg(e + 1)
                                        .arg(i + 1)
                                        .arg(nConsole)
                                        .arg(nJudge));
                // A missing report, a missing entry or a different step count makes every step of
                // that entry a violation.
                if (!report || size_t(e) >= report->m_listTest.size() ||
                    report->m_listTest[size_t(e)].m_listExec.size() != steps.size() ||
                    report->m_listTest[size_t(e)].m_listExec[i].m_nJudge != nJudge)
                    Violation("I4",
                              QStringLiteral("entry %1 step %2: the report differs").arg(e + 1).arg(i + 1));
                // The journal is compared only for steps the console saw end.
                if (c == console.end()) continue;
                const auto j = journalled.find(key);
                const int nJournal = j == journalled.end() ? -1 : j->second;
                // A journal mismatch is excused only when the journal was still behind and the
                // operator saw a journal message. Either alone is not enough.
                if (nJournal != nJudge && !(m_bJournalBehind && bJournalTold))
                    Violation("I4", QStringLiteral("entry %1 step %2: journal %3, screen %4%5")
                                        .arg(e + 1)
                                        .arg(i + 1)
                                        .arg(nJournal)
                                        .arg(nJudge)
                                        .arg(m_bJournalBehind ? QStringLiteral(" (journal behind, not told)")
                                                              : QString()));
            }
        }
    }

    // The judgments of the runs this schedule made, by entry and step.
    std::map<std::pair<int, int>, int> Journalled() {
        CJournal& journal = m_pSession->Journal();
        std::map<std::pair<int, int>, int> journalled;
        for (const JOURNAL_RUN& j : journal.ListRuns()) {
            // Only this schedule's runs are read, and a later run's step overwrites an earlier one
            // with the same entry and step.
            if (j.m_nId <= m_nLastRunBefore) continue;
            if (j.m_nPassed > j.m_nStepsRun)
                Violation("I4", QStringLiteral("journal run %1: %2 passed of %3 run")
                                    .arg(j.m_nId)
                                    .arg(j.m_nPassed)
                                    .arg(j.m_nStepsRun));
            for (const JOURNAL_STEP& s : journal.Steps(j.m_nId))
                journalled[{s.m_nEntry, s.m_nStep}] = s.m_nJudge;
        }
        return journalled;
    }

    // I4 too: the test log holds the test that ran.
    void CheckTestLog() {
        // A run in which no step started needs no test log.
        if (m_starts.empty()) return;
        const QStringList logs = QDir(m_strLogFolder).entryList(QDir::Files);
        // Exactly one file is expected in the log folder, which the constructor emptied.
        if (logs.size() != 1) {
            Violation("I4", QStringLiteral("%1 test logs for one run").arg(logs.size()));
            return;
        }
        CTorvexDoc logged;
        logged.SetMachine(MODEL_K2, 0);
        const QString path = m_strLogFolder + logs.first();
        const bool bRead = m_sch.bSequence ? logged.ReadSequenceFile(path) : logged.OpenDocument(path);
        QString differs = bRead ? QString() : QStringLiteral("unreadable");
        // Stops at the first difference, and only step counts and voltages are compared.
        for (int e = 0; differs.isEmpty() && e < Entries(); ++e) {
            const std::vector<CExecData>& want = StepsOfEntry(e);
            const CSettingData* pGot = m_sch.bSequence ? logged.m_sequence.Entry(e) : &logged.m_settingManual;
            if (!pGot || pGot->m_listExec.size() != want.size())
                differs = QStringLiteral("entry %1 has %2 steps")
                              .arg(e + 1)
                              .arg(pGot ? pGot->m_listExec.size() : 0);
            for (size_t i = 0; differs.isEmpty() && i < want.size(); ++i)
                if (pGot->m_listExec[i].m_lVolt != want[i].m_lVolt)
                    differs = QStringLiteral("entry %1 step %2 at %3 V")
                                  .arg(e + 1)
                                  .arg(i + 1)
                                  .arg(pGot->m_listExec[i].m_lVolt);
        }
        if (!differs.isEmpty()) Violation("I4", QStringLiteral("the test log differs: %1").arg(differs));
    }

    // I7: the run's records chain to those before them, and its rows are what they say.
    void CheckChain() {
        CJournal& journal = m_pSession->Journal();
        for (const JOURNAL_RUN& j : journal.ListRuns()) {
            // Only this schedule's runs are verified, and each broken run is reported with the
            // journal's own problem text.
            if (j.m_nId <= m_nLastRunBefore) continue;
            const JOURNAL_VERIFICATION v = journal.Verify(j.m_nId);
            if (!v.m_bIntact)
                Violation("I7", QStringLiteral("journal run %1: %2").arg(j.m_nId).arg(v.m_strProblem));
        }
    }

    void Results() {
        // Judgments are flattened entry by entry in step order.
        for (int e = 0; e < Entries(); ++e)
            for (const CExecData& step : StepsOfEntry(e))
                m_res.judgments.push_back(step.m_nJudge);
        m_res.messages = m_dialog.m_texts;
        m_res.outputs = m_instrument.Runs();
        if (m_bTrace) Trace();
    }

    // The frames, the messages, the steps and the outputs in virtual time.
    void Trace() {
        std::vector<std::pair<int64_t, QString>> lines;
        for (const SENT_FRAME& f : m_pLink->Sent())
            lines.push_back({f.nAtUs, QStringLiteral("> %1").arg(f.strText)});
        for (const STEP_EVENT& e : m_starts)
            lines.push_back({e.nUs, QStringLiteral("step started %1/%2").arg(e.nEntry + 1).arg(e.nStep + 1)});
        for (const STEP_EVENT& e : m_ends)
            lines.push_back({e.nUs, QStringLiteral("step ended %1/%2 judged %3")
                                        .arg(e.nEntry + 1)
                                        .arg(e.nStep + 1)
                                        .arg(e.nJudge)});
        for (const auto& [nAt, text] : m_messages)
            lines.push_back({nAt, QStringLiteral("message: %1").arg(QString(text).replace(u'\n', u' '))});
        for (const auto& [nAt, eWhy] : m_runEnds)
            lines.push_back({nAt, QStringLiteral("run ended %1").arg(QLatin1String(RunEndName(eWhy)))});
        for (const CSimInstrument::RUN& r : m_instrument.Runs())
            lines.push_back({int64_t(r.dStart * kSecond), QStringLiteral("instrument output on until %1 ms%2")
                                                              .arg(qint64(r.dEnd * 1000))
                                                              .arg(r.bCompleted ? " (completed)" : "")});
        // The sort is stable, so lines at one time keep their order: frames, starts, ends,
        // messages, run ends, then outputs.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [nAt, text] : lines)
            m_res.trace << QStringLiteral("%1 ms %2").arg(nAt / 1000, 7).arg(text);
    }

    const FAULT_SCHEDULE& m_sch;
    QString m_strFolder;
    QString m_strLogFolder;
    bool m_bTrace;
    SIMULATION_RESULT m_res;
    CVirtualClock m_clock;
    CSimInstrument m_instrument;
    CSimulatedOperator m_dialog;
    CSimLink* m_pLink = nullptr;
    CSession* m_pSession = nullptr;
    CHeadlessRun* m_pRun = nullptr;
    int m_nTab = TAB_MANUAL;
    qint64 m_nLastRunBefore = 0;
    std::vector<STEP_EVENT> m_starts, m_ends;
    std::vector<std::pair<int64_t, QString>> m_messages;
    std::vector<std::pair<int64_t, RunEnd>> m_runEnds;
    // A value of 0 means no stop has been requested yet.
    uint64_t m_nFirstStop = 0;
    // Counts signals so that the second one ends the run at once and later presses are ignored.
    int m_nSignals = 0;
    // -1 while not paused, otherwise the virtual time at which the pause was first seen.
    int64_t m_nPausedSince = -1;
    // Set when the recorder still had records waiting after its catch-up time.
    bool m_bJournalBehind = false;
};

} // namespace

CRunSimulation::CRunSimulation(const QString& strFolder) : m_strFolder(strFolder) {}

SIMULATION_RESULT CRunSimulation::Run(const FAULT_SCHEDULE& schedule) {
    // Each schedule gets a fresh run object with its own clock, instrument and session.
    return CSimulatedRun(schedule, m_strFolder, m_bTrace).Run();
}

} // namespace torvex
