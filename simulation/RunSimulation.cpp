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

const QString kLost = QStringLiteral("TORVEXと通信できません。");
const QString kOutputMayBeOn = QStringLiteral("出力が続いている可能性があります。");
const QString kJournal = QStringLiteral("試験ジャーナル");
const QString kStartQuestion = QStringLiteral("試験を開始します。");

// The operator of a simulated run: reads every message at once and answers
// the questions as the schedule says.
class CSimulatedOperator : public COperatorDialog {
public:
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
    QString OpenFileName(const QString&, const QStringList&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QStringList&, const QString&) override { return {}; }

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

struct STEP_EVENT {
    int nEntry;
    int nStep;
    int nJudge;
    uint64_t nStamp;
    int64_t nUs;
};

bool Contains(const QStringList& loaded, const QStringList& wanted) {
    for (const QString& s : wanted)
        if (!loaded.contains(s)) return false;
    return true;
}

} // namespace

CRunSimulation::CRunSimulation(const QString& strFolder) : m_strFolder(strFolder) {}

SIMULATION_RESULT CRunSimulation::Run(const FAULT_SCHEDULE& sch) {
    SIMULATION_RESULT res;
    res.nSeed = sch.nSeed;
    auto Violation = [&](const char* pszInvariant, const QString& strWhat) {
        res.violations << QStringLiteral("%1: %2").arg(QLatin1String(pszInvariant), strWhat);
    };

    const QString logFolder = m_strFolder + QStringLiteral("/logs/");
    QDir(logFolder).removeRecursively();
    QDir().mkpath(logFolder);

    CVirtualClock clock;
    SimOptions opt;
    opt.nDischargeMs = sch.nDischargeMs;
    opt.nStartDelayMs = sch.nStartDelayMs;
    opt.bKeepComplete = sch.bKeepComplete;
    opt.eFault = sch.eFrameFault;
    opt.strFaultAt = sch.strFrameFaultAt;
    opt.nFaultNth = sch.nFrameFaultNth;
    opt.strDropAfter = sch.strDropAfter;
    opt.nDropAfter = sch.nDropAfter;
    CSimInstrument instrument(opt);
    for (const FAULT_SCHEDULE::INSTRUMENT_EVENT& e : sch.instrumentEvents)
        instrument.AddEvent(double(e.nAtUs) / kSecond, e.eKind, e.nCode);
    auto pLink = std::make_unique<CSimLink>(clock, instrument, sch.line);
    const CSimLink& link = *pLink;

    CSimulatedOperator dialog;
    dialog.m_bCancelStart = sch.bCancelStart;
    dialog.m_pClock = &clock;
    dialog.m_nReadMs = sch.nReadMs;
    // I6: a lost line is told together with the output the instrument may still give.
    m_messages.clear();
    dialog.m_fnOnMessage = [&](const QString& strText) {
        if (m_bTrace) m_messages.push_back({clock.NowUs(), strText});
        if (!strText.startsWith(kLost)) return;
        instrument.Advance(clock.NowSeconds());
        if (instrument.OutputOn() && !strText.contains(kOutputMayBeOn))
            Violation("I6", QStringLiteral("line lost at %1 ms with the output on, and not told so")
                                .arg(clock.NowUs() / 1000));
    };

    std::vector<STEP_EVENT> starts, ends;
    uint64_t nFirstStop = 0;
    {
        CSession session(dialog, std::make_unique<CVirtualInstrument>(clock, std::move(pLink), MODEL_K2), clock);
        session.SetNotConnected(false);
        session.SetMachineType(MODEL_K2);
        CTorvexDoc& doc = session.Doc();
        doc.OnNewDocument();
        const int nTab = sch.bSequence ? TAB_SEQUENCE : TAB_MANUAL;
        if (sch.bSequence) {
            std::vector<std::unique_ptr<CSettingData>> entries;
            for (int e = 0; e < 2; ++e) {
                auto pEntry = std::make_unique<CSettingData>();
                MakeCondition(*pEntry, e == 0 ? sch.nSteps : sch.nSecondEntrySteps, sch.nTestTime, 500 + 1000 * e,
                              QStringLiteral("entry%1").arg(e + 1));
                entries.push_back(std::move(pEntry));
            }
            doc.m_sequence.Replace(std::move(entries));
        } else {
            MakeCondition(doc.m_settingManual, sch.nSteps, sch.nTestTime, 500, QStringLiteral("manual"));
        }
        doc.SetTab(nTab);
        auto StepsOf = [&](int nEntry) -> std::vector<CExecData>& {
            return nEntry < 0 ? doc.m_settingManual.m_listExec : doc.m_sequence.Entry(nEntry)->m_listExec;
        };

        CRunEngine& engine = session.Engine();
        engine.SetLogFolderOverride(logFolder);
        engine.Start();
        engine.SetMode(sch.bSequence ? MODE_SEQUENCE : MODE_MANUAL);
        engine.SetStopEveryStep(sch.bStopEveryStep);
        doc.m_nCurStep = 0;
        doc.m_sequence.m_nCurEntry = 0;

        CJournal& journal = session.Journal();
        session.OpenJournal(m_strFolder);
        const std::vector<JOURNAL_RUN> before = journal.ListRuns();
        const qint64 nLastRunBefore = before.empty() ? 0 : before.front().m_nId;
        journal.SetWriteFault([&] {
            for (const auto& [from, to] : sch.journalDown) {
                if (clock.NowUs() >= from && clock.NowUs() < to) {
                    clock.Sleep(sch.nJournalBlockMs);
                    return true;
                }
            }
            return false;
        });

        CHeadlessRun run(engine, clock);
        QObject context;
        QObject::connect(&engine, &CRunEngine::stepStarted, &context, [&](int nEntry, int nStep) {
            starts.push_back({nEntry, nStep, 0, clock.Stamp(), clock.NowUs()});
        });
        QObject::connect(&engine, &CRunEngine::stepEnded, &context, [&](int nEntry, int nStep, int nJudge) {
            ends.push_back({nEntry, nStep, nJudge, clock.Stamp(), clock.NowUs()});
        });

        int nSignals = 0;
        for (const OPERATOR_ACTION& a : sch.actions) {
            clock.At(a.nAtUs, [&, a] {
                if (run.IsOver()) return;
                switch (a.eKind) {
                case OPERATOR_ACTION::STOP:
                    if (!engine.IsStopEnabled()) return;
                    if (!nFirstStop) nFirstStop = clock.Stamp();
                    engine.OnStop();
                    return;
                case OPERATOR_ACTION::ESCAPE:
                    engine.OnEscape();
                    return;
                case OPERATOR_ACTION::SIGNAL:
                    if (!nFirstStop) nFirstStop = clock.Stamp();
                    if (++nSignals == 1)
                        run.Stop();
                    else
                        run.EndNow();
                    return;
                case OPERATOR_ACTION::PRESS:
                    if (engine.State() == RunState::Running)
                        engine.OnStartMouseDown();
                    else if (engine.State() == RunState::Paused && engine.IsStartEnabled())
                        engine.OnStart();
                    return;
                }
            });
        }

        // An operator who paused comes back: a pause left alone for long is resumed.
        int64_t nPausedSince = -1;
        std::function<void()> watchPause = [&] {
            if (run.IsOver()) return;
            if (engine.IsBusy()) {
                // A poll in hand says "running" until its status is in: look again shortly.
                clock.At(clock.NowUs() + 50 * kMs, watchPause);
                return;
            }
            if (engine.State() != RunState::Paused) {
                nPausedSince = -1;
            } else if (nPausedSince < 0) {
                nPausedSince = clock.NowUs();
            } else if (clock.NowUs() - nPausedSince > 5 * kSecond && engine.IsStartEnabled()) {
                nPausedSince = -1;
                engine.OnStart();
            }
            clock.At(clock.NowUs() + kSecond, watchPause);
        };
        clock.At(kSecond, watchPause);

        // Long enough for every step, every silence and every journal stall, and then some.
        int64_t nLimitUs = sch.nStartAtUs + int64_t(sch.nSteps + sch.nSecondEntrySteps) * (sch.nTestTime + 5) * kSecond + 300 * kSecond;
        for (const auto& [from, to] : sch.line.silences)
            nLimitUs += to - from;
        clock.At(sch.nStartAtUs, [&] { run.Begin(); });
        if (!clock.RunUntil([&] { return run.IsOver(); }, nLimitUs))
            Violation("I5", QStringLiteral("the run had not ended after %1 s").arg(nLimitUs / kSecond));
        res.strWhy = run.Why();
        res.nStepsRun = run.StepsRun();
        res.nPassed = run.Passed();
        res.nEndUs = clock.NowUs();

        // The journal's stalls pass; what it could not take is tried again.
        CRunRecorder* pRecorder = session.Recorder();
        clock.RunUntil([&] { return !pRecorder || pRecorder->Behind() == 0; }, clock.NowUs() + 60 * kSecond);
        const bool bJournalBehind = pRecorder && pRecorder->Behind() > 0;
        clock.RunUntil([] { return false; }, clock.NowUs() + kSecond); // what is told meanwhile

        // I1: every pass has an output of its own that ran to its end, with that step loaded.
        {
            const std::vector<CSimInstrument::RUN>& runs = instrument.Runs();
            size_t r = 0;
            for (const STEP_EVENT& e : ends) {
                if (e.nJudge != JUDGE_PASS) continue;
                const QStringList wanted = CTorvexCntl::StepCommands(StepsOf(e.nEntry)[size_t(e.nStep)]);
                while (r < runs.size() &&
                       !(runs[r].bCompleted && runs[r].dEnd * kSecond <= double(e.nUs) + 1 && Contains(runs[r].loaded, wanted)))
                    ++r;
                if (r == runs.size()) {
                    Violation("I1", QStringLiteral("entry %1 step %2 judged pass at %3 ms, not run to its end")
                                        .arg(e.nEntry + 1).arg(e.nStep + 1).arg(e.nUs / 1000));
                    break;
                }
                ++r;
            }
        }

        // I2: no "CA" leaves after a stop request, and the run ends as a stop.
        if (nFirstStop) {
            for (const SENT_FRAME& f : link.Sent())
                if (f.strText == QLatin1String("CA") && f.nStamp > nFirstStop)
                    Violation("I2", QStringLiteral("CA sent at %1 ms after a stop request").arg(f.nAtUs / 1000));
            if (res.strWhy == QLatin1String("finished") || res.strWhy == QLatin1String("not started"))
                Violation("I2", QStringLiteral("a stop was requested but the run ended \"%1\"").arg(res.strWhy));
        }

        // I3: a status query between any two "CA"; no output on a load left unfinished.
        {
            bool bCaSince = false;
            for (const SENT_FRAME& f : link.Sent()) {
                if (f.strText == QLatin1String("CA")) {
                    if (bCaSince) Violation("I3", QStringLiteral("CA twice without QB at %1 ms").arg(f.nAtUs / 1000));
                    bCaSince = true;
                } else if (f.strText == QLatin1String("QB")) {
                    bCaSince = false;
                }
            }
            const std::vector<CSimInstrument::RUN>& runs = instrument.Runs();
            for (const CSimInstrument::RUN& run : runs) {
                // The program's last load before this output began.
                QStringList load;
                for (const SENT_FRAME& f : link.Sent()) {
                    if (double(f.nAtUs) > run.dStart * kSecond) break;
                    if (f.strText == QLatin1String("QA"))
                        load.clear();
                    else if (f.strText.startsWith(u'P') && f.strText != QLatin1String("PN") && !load.contains(f.strText))
                        load << f.strText;
                }
                const bool bComplete = !load.isEmpty() && load.last().startsWith(QLatin1String("PO"));
                if (!bComplete || !Contains(run.loaded, load))
                    Violation("I3", QStringLiteral("output started at %1 ms on an unfinished load (sent %2; loaded %3)")
                                        .arg(qint64(run.dStart * 1000))
                                        .arg(load.join(u' '), run.loaded.join(u' ')));
            }
        }

        // I4: console, document, report, test log and journal agree on every step.
        {
            std::map<std::pair<int, int>, int> console;
            for (const STEP_EVENT& e : ends)
                console[{e.nEntry < 0 ? 0 : e.nEntry, e.nStep}] = e.nJudge;
            const std::optional<CReportData> report = CollectReport(doc, nTab, session.Property(), MODEL_K2);
            const int nEntries = sch.bSequence ? doc.m_sequence.Count() : 1;
            std::map<std::pair<int, int>, int> journalled;
            std::set<std::pair<int, int>> journalTouched;
            for (const JOURNAL_RUN& j : journal.ListRuns()) {
                if (j.m_nId <= nLastRunBefore) continue;
                if (j.m_nPassed > j.m_nStepsRun)
                    Violation("I4", QStringLiteral("journal run %1: %2 passed of %3 run").arg(j.m_nId).arg(j.m_nPassed).arg(j.m_nStepsRun));
                for (const JOURNAL_STEP& s : journal.Steps(j.m_nId))
                    journalled[{s.m_nEntry, s.m_nStep}] = s.m_nJudge;
            }
            const bool bJournalTold = std::any_of(dialog.m_texts.begin(), dialog.m_texts.end(),
                                                  [](const QString& t) { return t.startsWith(kJournal); });
            for (int e = 0; e < nEntries; ++e) {
                const std::vector<CExecData>& steps = StepsOf(sch.bSequence ? e : -1);
                for (size_t i = 0; i < steps.size(); ++i) {
                    const int nJudge = steps[i].m_nJudge;
                    const auto key = std::make_pair(e, int(i));
                    const auto c = console.find(key);
                    const int nConsole = c == console.end() ? JUDGE_NONE : c->second;
                    if (nConsole != nJudge)
                        Violation("I4", QStringLiteral("entry %1 step %2: console %3, screen %4").arg(e + 1).arg(i + 1).arg(nConsole).arg(nJudge));
                    if (!report || size_t(e) >= report->m_listTest.size() ||
                        report->m_listTest[size_t(e)].m_listExec.size() != steps.size() ||
                        report->m_listTest[size_t(e)].m_listExec[i].m_nJudge != nJudge)
                        Violation("I4", QStringLiteral("entry %1 step %2: the report differs").arg(e + 1).arg(i + 1));
                    if (c == console.end()) continue;
                    const auto j = journalled.find(key);
                    const int nJournal = j == journalled.end() ? -1 : j->second;
                    if (nJournal != nJudge && !(bJournalBehind && bJournalTold))
                        Violation("I4", QStringLiteral("entry %1 step %2: journal %3, screen %4%5")
                                            .arg(e + 1).arg(i + 1).arg(nJournal).arg(nJudge)
                                            .arg(bJournalBehind ? QStringLiteral(" (journal behind, not told)") : QString()));
                }
            }
            // The test log holds the test that ran.
            const QStringList logs = QDir(logFolder).entryList(QDir::Files);
            if (!starts.empty()) {
                if (logs.size() != 1) {
                    Violation("I4", QStringLiteral("%1 test logs for one run").arg(logs.size()));
                } else {
                    CTorvexDoc logged;
                    logged.SetMachine(MODEL_K2, 0);
                    const QString path = logFolder + logs.first();
                    const bool bRead = sch.bSequence ? logged.ReadSequenceFile(path) : logged.OpenDocument(path);
                    QString differs = bRead ? QString() : QStringLiteral("unreadable");
                    for (int e = 0; differs.isEmpty() && e < nEntries; ++e) {
                        const std::vector<CExecData>& want = StepsOf(sch.bSequence ? e : -1);
                        const CSettingData* pGot = sch.bSequence ? logged.m_sequence.Entry(e) : &logged.m_settingManual;
                        if (!pGot || pGot->m_listExec.size() != want.size())
                            differs = QStringLiteral("entry %1 has %2 steps").arg(e + 1).arg(pGot ? pGot->m_listExec.size() : 0);
                        for (size_t i = 0; differs.isEmpty() && i < want.size(); ++i)
                            if (pGot->m_listExec[i].m_lVolt != want[i].m_lVolt)
                                differs = QStringLiteral("entry %1 step %2 at %3 V").arg(e + 1).arg(i + 1).arg(pGot->m_listExec[i].m_lVolt);
                    }
                    if (!differs.isEmpty()) Violation("I4", QStringLiteral("the test log differs: %1").arg(differs));
                }
            }
        }
        for (int e = 0; e < (sch.bSequence ? doc.m_sequence.Count() : 1); ++e)
            for (const CExecData& step : StepsOf(sch.bSequence ? e : -1))
                res.judgments.push_back(step.m_nJudge);
        res.messages = dialog.m_texts;
        res.outputs = instrument.Runs();
        if (m_bTrace) {
            std::vector<std::pair<int64_t, QString>> lines;
            for (const SENT_FRAME& f : link.Sent())
                lines.push_back({f.nAtUs, QStringLiteral("> %1").arg(f.strText)});
            for (const STEP_EVENT& e : starts)
                lines.push_back({e.nUs, QStringLiteral("step started %1/%2").arg(e.nEntry + 1).arg(e.nStep + 1)});
            for (const STEP_EVENT& e : ends)
                lines.push_back({e.nUs, QStringLiteral("step ended %1/%2 judged %3").arg(e.nEntry + 1).arg(e.nStep + 1).arg(e.nJudge)});
            for (const auto& [nAt, text] : m_messages)
                lines.push_back({nAt, QStringLiteral("message: %1").arg(QString(text).replace(u'\n', u' '))});
            for (const CSimInstrument::RUN& r : instrument.Runs())
                lines.push_back({int64_t(r.dStart * kSecond), QStringLiteral("instrument output on until %1 ms%2")
                                                                    .arg(qint64(r.dEnd * 1000))
                                                                    .arg(r.bCompleted ? " (completed)" : "")});
            std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [nAt, text] : lines)
                res.trace << QStringLiteral("%1 ms %2").arg(nAt / 1000, 7).arg(text);
        }
        engine.Close();
    }
    return res;
}

} // namespace torvex
