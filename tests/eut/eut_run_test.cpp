/*
 * Runs a four-step MANUAL test end to end against the simulator and its simulated EUT, then checks
 * criteria, judgments, summaries and the journal's EUT events. Run starts the simulator and
 * connects a session to it. It builds the steps, configures the session's EUT monitor on the
 * simulated EUT's device, and opens a journal in a temporary folder. It then starts the engine and
 * waits for it to report the end. The tests read the results back from the document's steps, the
 * monitor's step results and the journal's SQLite database.
 */
#include "eut/EutMonitor.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "instrument/RsBasicProtocol.h"
#include "journal/Journal.h"
#include "journal/RunRecorder.h"
#include "model/StepExpansion.h"
#include "run/RunEngine.h"
#include "session/Session.h"
#include "sim/SimEut.h"
#include "sim/TorvexSimulator.h"
#include "support/ScriptedDialog.h"
#include "support/Wait.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace torvex {

namespace {

// A run of the MANUAL test against the simulator and its simulated EUT,
// watched by the session's monitor: the whole way from the EUT's lines to the
// judgments and the journal.
class EutRunTest : public ::testing::Test {
protected:
    // Steps of 1 s at 500, 1000, 2000 and 4000 V; the EUT fails from 2000 V on.
    void Run(double dRecoverAfter, int32_t nAccept) {
        SimOptions opt;
        opt.dTimeScale = 5.0; // a 1 s step passes in 0.2 s
        // The simulated EUT fails on the 2000 and 4000 V steps. The tests pass 0.3 to
        // dRecoverAfter for an EUT that recovers and -1 for one that never does.
        opt.nEutFailAboveVolts = 2000;
        opt.dEutRecoverAfter = dRecoverAfter;
        m_sim = std::make_unique<CTorvexSimulator>(opt);
        ASSERT_TRUE(m_sim->Start());
        ASSERT_FALSE(m_sim->EutDevicePath().isEmpty());
        qputenv("TORVEX_PORTS_ONLY", "1");
        // The simulator's device is made a port the protocol can find before the session connects.
        CRsBasicProtocol::SetExtraPorts({m_sim->DevicePath()});
        m_session = std::make_unique<CSession>(m_dialog);
        // A second Connect is tried if the first fails.
        ASSERT_TRUE(m_session->Connect() || m_session->Connect());
        m_session->SetNotConnected(false);
        m_session->SetMachineType(MODEL_K2);
        CTorvexDoc& doc = m_session->Doc();
        doc.OnNewDocument();
        doc.SetTab(TAB_MANUAL);
        CSettingData& c = doc.m_settingManual;
        c.m_lTestTime = 1;
        c.m_valVolt.m_nValueType = VALUE_VARIABLE;
        const int volts[] = {500, 1000, 2000, 4000};
        // There are five value slots: the first four hold the voltages and are in use, and the
        // fifth is off. So ExpandSteps makes exactly four 1 s steps.
        for (int i = 0; i < 5; ++i) {
            c.m_valVolt.m_abUse[i] = i < 4;
            c.m_valVolt.m_alValue[i] = i < 4 ? volts[i] : 0;
        }
        ExpandSteps(c);
        ASSERT_EQ(c.m_listExec.size(), 4u);

        EUT_SETTING eut = SimEutSetting(m_sim->EutDevicePath());
        eut.m_nAccept = nAccept;
        ASSERT_TRUE(m_session->Eut().Configure(eut));
        // The run starts only once the EUT source is up, so the EUT's lines from the first step on
        // reach the monitor.
        ASSERT_TRUE(WaitFor([&] { return m_session->Eut().IsSourceUp(); }, 5000));
        ASSERT_TRUE(m_journalDir.isValid());
        ASSERT_TRUE(m_session->OpenJournal(m_journalDir.path()));

        CRunEngine& engine = m_session->Engine();
        engine.SetLogFolderOverride(m_journalDir.path() + "/");
        engine.Start();
        engine.SetMode(MODE_MANUAL);
        QString why;
        // Connected before OnStart so the end is not missed; why stays empty until then, and the
        // wait allows 30 s.
        QObject::connect(&engine, &CRunEngine::runEnded, [&](RunEnd w) { why = RunEndName(w); });
        engine.OnStart();
        ASSERT_TRUE(WaitFor([&] { return !why.isEmpty(); }, 30000));
        EXPECT_EQ(why, "finished");
    }

    void TearDown() override {
        // The session goes before the simulator it is connected to.
        m_session.reset();
        m_sim.reset();
    }

    std::vector<CExecData>& Steps() { return m_session->Doc().m_settingManual.m_listExec; }

    // The EUT events the journal holds, "kind step", in order.
    QStringList JournalEvents() {
        QStringList events;
        {
            // A named connection keeps this read apart from the default one. The inner block
            // destroys db and q before removeDatabase, which Qt needs since no connection may be
            // in use when removed.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("eut-read"));
            db.setDatabaseName(m_session->Journal().Path());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("SELECT kind, step FROM events WHERE kind LIKE 'eut-%' AND kind <> 'eut-line'"
                               " ORDER BY id"));
            while (q.next())
                events << q.value(0).toString() + " " + q.value(1).toString();
            // Counting the "OK" lines shows that the EUT's lines reached the journal.
            q.exec("SELECT count(*) FROM events WHERE kind = 'eut-line' AND text = 'OK'");
            m_nLines = q.next() ? q.value(0).toInt() : 0;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("eut-read"));
        return events;
    }

    std::unique_ptr<CTorvexSimulator> m_sim;
    CScriptedDialog m_dialog;
    QTemporaryDir m_journalDir;
    std::unique_ptr<CSession> m_session;
    int m_nLines = 0;
};

} // namespace

TEST_F(EutRunTest, AnEutThatRecoversByItselfIsBAndPasses) {
    Run(0.3, EUT_B);
    // The failing steps are B because the EUT recovers, and pass because B is accepted.
    const int32_t expected[] = {EUT_A, EUT_A, EUT_B, EUT_B};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Steps()[i].m_nEutCriterion, expected[i]) << i;
        EXPECT_EQ(Steps()[i].m_nJudge, JUDGE_PASS) << i;
        EXPECT_TRUE(Steps()[i].m_strComment.startsWith(expected[i] == EUT_A ? "EUT: A" : "EUT: B"))
            << Steps()[i].m_strComment.toStdString();
    }
    const STEP_EUT* pStep = m_session->Eut().StepResult(MODE_MANUAL, -1, 3);
    ASSERT_TRUE(pStep);
    ASSERT_EQ(pStep->anomalies.size(), 1u);
    EXPECT_EQ(pStep->anomalies[0].strReason, "FAIL output at 4000 V");

    // The EUT fails as the output starts, which it may tell before the
    // instrument's acknowledgement has come back: its anomaly's start is
    // journalled at the step or just before it, its end at the step.
    QStringList events = JournalEvents();
    // The anomaly's start may carry step 2, 3 or no step, so each form becomes plain "eut-anomaly"
    // before comparing.
    events.replaceInStrings(QRegularExpression("^eut-anomaly [23]?$"), "eut-anomaly");
    EXPECT_EQ(events, QStringList({"eut-criterion 0", "eut-comment 0", "eut-criterion 1", "eut-comment 1",
                                   "eut-anomaly", "eut-recovered 2", "eut-criterion 2", "eut-comment 2",
                                   "eut-anomaly", "eut-recovered 3", "eut-criterion 3", "eut-comment 3"}));
    EXPECT_GT(m_nLines, 0);
}

TEST_F(EutRunTest, AnEutThatNeverRecoversIsCAndFailsFromThenOn) {
    Run(-1, EUT_B);
    // The EUT never recovers, so both failing steps end with an open fail and are C, which fails
    // when only up to B is accepted.
    const int32_t criteria[] = {EUT_A, EUT_A, EUT_C, EUT_C};
    const int32_t judgments[] = {JUDGE_PASS, JUDGE_PASS, JUDGE_FAIL, JUDGE_FAIL};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Steps()[i].m_nEutCriterion, criteria[i]) << i;
        EXPECT_EQ(Steps()[i].m_nJudge, judgments[i]) << i;
    }
}

TEST_F(EutRunTest, OnlyACountsAsPassWhenSoSet) {
    // The same recovering EUT as the first test, but with only A accepted its B steps fail.
    Run(0.3, EUT_A);
    const int32_t judgments[] = {JUDGE_PASS, JUDGE_PASS, JUDGE_FAIL, JUDGE_FAIL};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Steps()[i].m_nJudge, judgments[i]) << i;
}

} // namespace torvex
