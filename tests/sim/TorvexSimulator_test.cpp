/*
 * Tests the simulated instrument through CTorvexCntl's commands, the simulator's option parser,
 * and the two programs that host it. Each fixture test builds fresh CSimulatedPorts from one
 * SimOptions through Begin and connects the command set. It then reads status, remaining test time
 * and error code while the simulator's clock runs faster by dTimeScale. Table-driven tests close
 * the protocol port after each case, before the next Begin replaces the ports. The process tests
 * start the built binaries under TORVEX_BINARY_DIR and check their device line, exit codes, output
 * and command log.
 */
#include "instrument/TorvexCntl.h"
#include "sim/SimOptions.h"
#include "support/SimulatedPort.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace torvex {

namespace {

// The simulated instrument as the run engine sees it: through the command set.
class SimulatorTest : public ::testing::Test {
protected:
    // The old ports are reset first so the previous simulator is destroyed before the new one is
    // built; the assignment alone would construct the new one while the old still existed. A
    // failed ASSERT here returns only from Begin, so the calling test carries on after it.
    void Begin(const SimOptions& opt) {
        m_pPorts.reset();
        m_pPorts = std::make_unique<CSimulatedPorts>(std::vector<SimOptions>{opt});
        ASSERT_TRUE(m_pPorts->Started());
        ASSERT_TRUE(m_cntl.Connect());
    }
    uint8_t Status() {
        // 0xFF is the starting value so that a failed read can never equal the idle status 0x00
        // the tests compare against.
        uint8_t s = 0xFF;
        EXPECT_TRUE(m_cntl.GetStatus(s));
        return s;
    }
    int32_t Remaining() {
        // -1 starts the value so a failed read is not taken for zero seconds remaining.
        int32_t n = -1;
        EXPECT_TRUE(m_cntl.GetTestTime(n));
        return n;
    }
    int32_t ErrorCode() {
        int32_t n = -1;
        EXPECT_TRUE(m_cntl.GetErrorCode(n));
        return n;
    }
    // Polls the status until it matches; the last status read.
    uint8_t WaitStatus(uint8_t ucMask, uint8_t ucValue) {
        // Reads every 20 ms for up to 5 s, about 250 reads. On timeout it returns the last status,
        // and the caller's EXPECT reports the mismatch instead of the test hanging.
        QDeadlineTimer deadline(5000);
        uint8_t s = Status();
        while ((s & ucMask) != ucValue && !deadline.hasExpired()) {
            QThread::msleep(20);
            s = Status();
        }
        return s;
    }
    bool LoadStep(int32_t lSeconds) {
        // Only the test time is set; every other step field keeps its default.
        CExecData step;
        step.m_lTestTime = lSeconds;
        return m_cntl.SendStep(step);
    }

    std::unique_ptr<CSimulatedPorts> m_pPorts;
    CTorvexCntl m_cntl{false};
};

// At a time scale of 20 the 20 s step lasts about one real second.
TEST_F(SimulatorTest, StepRunsCompletesAndDischarges) {
    SimOptions opt;
    opt.dTimeScale = 20; // 20 s pass in 1 s
    opt.nDischargeMs = 1000;
    Begin(opt);
    EXPECT_EQ(Status(), 0x00);
    EXPECT_EQ(Remaining(), 0);
    ASSERT_TRUE(m_cntl.SetLine(true));
    ASSERT_TRUE(LoadStep(20));
    // StartOutput returns START_DONE even when the instrument refuses, as other tests show, so the
    // status is what proves the output started.
    ASSERT_EQ(m_cntl.StartOutput(), START_DONE);
    // STATUS_COMPLETE is masked out, so this check holds whether or not that bit is set right
    // after the start.
    EXPECT_EQ(Status() & ~STATUS_COMPLETE, STATUS_RUNNING | STATUS_LINE_ON);
    const int32_t nLeft = Remaining();
    EXPECT_GT(nLeft, 0);
    EXPECT_LE(nLeft, 20);

    // Once the running bit clears, the instrument reports complete and discharging, with the line
    // still on.
    EXPECT_EQ(WaitStatus(STATUS_RUNNING, 0), STATUS_COMPLETE | STATUS_DISCHARGING | STATUS_LINE_ON);
    EXPECT_EQ(Remaining(), 0);
    ASSERT_EQ(m_cntl.StartOutput(), START_DONE); // refused while discharging
    EXPECT_EQ(WaitStatus(STATUS_DISCHARGING, 0), STATUS_COMPLETE | STATUS_LINE_ON);
    // Stopping and switching the line off together clear every status bit, complete included.
    ASSERT_TRUE(m_cntl.StopOutput());
    ASSERT_TRUE(m_cntl.SetLine(false));
    EXPECT_EQ(Status(), 0x00);
}

// At scale 100 the 3600 s step would take 36 s, so it cannot end during the test; 100 ms of real
// time is about 10 s on the instrument.
TEST_F(SimulatorTest, PauseFreezesTheRemainingTimeAndStopEndsWithoutCompletion) {
    SimOptions opt;
    opt.dTimeScale = 100;
    Begin(opt);
    ASSERT_TRUE(LoadStep(3600));
    ASSERT_EQ(m_cntl.StartOutput(), START_DONE);
    QThread::msleep(100);
    // A second start while running pauses the output.
    ASSERT_EQ(m_cntl.StartOutput(), START_DONE);
    EXPECT_EQ(Status(), STATUS_RUNNING | STATUS_PAUSED);
    const int32_t nPaused = Remaining();
    EXPECT_LT(nPaused, 3600);
    QThread::msleep(150);
    // After 150 ms in pause the remaining time has not moved.
    EXPECT_EQ(Remaining(), nPaused);
    // A third start resumes, and 150 ms at scale 100 takes about 15 s off the remaining time.
    ASSERT_EQ(m_cntl.StartOutput(), START_DONE);
    EXPECT_EQ(Status(), STATUS_RUNNING);
    QThread::msleep(150);
    EXPECT_LT(Remaining(), nPaused);
    ASSERT_TRUE(m_cntl.StopOutput());
    EXPECT_EQ(Status(), 0x00);
}

// Without the delay, 50 ms at scale 1000 would be 50 s, leaving about 10 of the 60; the full 60
// shows that the countdown waits while the running bit is already set.
TEST_F(SimulatorTest, StartDelayHoldsTheCountdownNotTheRunningBit) {
    SimOptions opt;
    opt.nStartDelayMs = 10000;
    opt.dTimeScale = 1000;
    Begin(opt);
    ASSERT_TRUE(LoadStep(60));
    ASSERT_EQ(m_cntl.StartOutput(), START_DONE);
    QThread::msleep(50);
    EXPECT_EQ(Status(), STATUS_RUNNING);
    EXPECT_EQ(Remaining(), 60);
}

TEST_F(SimulatorTest, StartNeedsALoadedStep) {
    Begin(SimOptions());
    // Without a loaded step the start is refused, and the status stays idle.
    ASSERT_EQ(m_cntl.StartOutput(), START_DONE);
    EXPECT_EQ(Status(), 0x00);
}

TEST_F(SimulatorTest, ErrorsSetTheBitUntilCleared) {
    struct Case {
        const char* pszName;
        SimOptions::ErrorMode eMode;
        int nCode;
        bool bEutFail;
        uint8_t ucWithError;  // status once the error is there
        uint8_t ucAfterClear; // status after PN
    } cases[] = {
        {"idle", SimOptions::ERROR_IDLE, 1, false, STATUS_ERROR, 0x00},
        {"running", SimOptions::ERROR_RUNNING, 5, false, STATUS_RUNNING | STATUS_ERROR, STATUS_RUNNING},
        {"running, output ends", SimOptions::ERROR_RUNNING_ENDED, 7, false, STATUS_ERROR, 0x00},
        {"EUT FAIL", SimOptions::ERROR_IDLE, 6, true, STATUS_ERROR, 0x00},
    };
    for (const Case& c : cases) {
        SimOptions opt;
        if (c.bEutFail) {
            // The EUT FAIL case sets neither an error code nor a mode, yet the table expects code
            // 6 from it.
            opt.nEutFailAtMs = 50;
        } else {
            opt.nErrorCode = c.nCode;
            opt.eErrorMode = c.eMode;
        }
        Begin(opt);
        ASSERT_TRUE(LoadStep(3600)) << c.pszName;
        // Idle errors appear without a start; the running modes and EUT FAIL need the output
        // started first.
        if (c.eMode != SimOptions::ERROR_IDLE || c.bEutFail) {
            ASSERT_EQ(m_cntl.StartOutput(), START_DONE) << c.pszName;
        }
        EXPECT_EQ(WaitStatus(STATUS_ERROR, STATUS_ERROR), c.ucWithError) << c.pszName;
        EXPECT_EQ(ErrorCode(), c.nCode) << c.pszName;
        // The EUT FAIL row also carries ERROR_IDLE, so it too checks that a start is refused while
        // the error is up.
        if (c.eMode == SimOptions::ERROR_IDLE) {
            ASSERT_EQ(m_cntl.StartOutput(), START_DONE); // no start while an error is pending
            EXPECT_EQ(Status(), c.ucWithError) << c.pszName;
        }
        ASSERT_TRUE(m_cntl.ClearError()) << c.pszName;
        EXPECT_EQ(Status(), c.ucAfterClear) << c.pszName;
        EXPECT_EQ(ErrorCode(), 0) << c.pszName;
        // The command set's port is closed before the next case's Begin destroys and rebuilds the
        // simulated ports.
        m_cntl.m_protocol.ClosePort();
    }
}

// A fault strikes once, at the chosen frame: here the second "CC", or the
// first frame while the instrument discharges. Single attempts, so each
// exchange shows what the line did.
TEST_F(SimulatorTest, AFaultStrikesOnceAtItsFrame) {
    // nTaken counts "CC" frames in the simulator's command log. A lost answer leaves 2, because
    // the instrument took the command. A damaged command or silence leaves 1. A hang-up leaves 2,
    // with its exchange reported as successful.
    struct Case {
        const char* pszName;
        SimOptions::Fault eFault;
        const char* pszAt;
        bool bStruckOk;    // the exchange the fault strikes succeeds
        int nTaken;        // "CC" frames the instrument took by then
        bool bAfterwardOk; // the next exchange succeeds
    } cases[] = {
        {"acknowledgement lost", SimOptions::FAULT_LOSE_ANSWER, "CC", false, 2, true},
        {"command damaged", SimOptions::FAULT_BAD_BCC, "CC", false, 1, true},
        {"silence", SimOptions::FAULT_SILENCE, "CC", false, 1, false},
        {"hang-up", SimOptions::FAULT_HANGUP, "CC", true, 2, false},
        {"reply damaged while discharging", SimOptions::FAULT_BAD_BCC, "discharging", false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SimOptions opt;
        opt.dTimeScale = 1000;
        opt.nDischargeMs = 5000;
        opt.eFault = c.eFault;
        opt.strFaultAt = QString::fromLatin1(c.pszAt);
        // For "CC" the fault waits for the second frame, so the SetLine below passes and the
        // repeat is struck; "discharging" strikes the first frame sent during the discharge.
        opt.nFaultNth = qstrcmp(c.pszAt, "CC") == 0 ? 2 : 1;
        Begin(opt);
        CTorvexSimulator& sim = (*m_pPorts)[0];
        // Retries are zeroed on the protocol itself, so a failed exchange reports failure at once
        // instead of being repeated.
        m_cntl.m_protocol.m_nRetry = 0;
        ASSERT_TRUE(m_cntl.SetLine(true));
        bool bStruckOk = false;
        if (opt.nFaultNth == 2) {
            bStruckOk = m_cntl.SetLine(true);
        } else {
            ASSERT_TRUE(LoadStep(1));
            ASSERT_EQ(m_cntl.StartOutput(), START_DONE);
            QThread::msleep(50); // the step is over: the instrument discharges
            uint8_t s = 0;
            bStruckOk = m_cntl.GetStatus(s);
        }
        EXPECT_EQ(bStruckOk, c.bStruckOk);
        if (c.eFault == SimOptions::FAULT_HANGUP) {
            // Waits until the simulator has dropped the line before its log is counted.
            EXPECT_TRUE(WaitHungUp(sim));
        }
        EXPECT_EQ(sim.CommandLog().count("CC"), c.nTaken);
        uint8_t s = 0;
        EXPECT_EQ(m_cntl.GetStatus(s), c.bAfterwardOk);
        if (c.bAfterwardOk) {
            EXPECT_EQ(s & STATUS_LINE_ON, STATUS_LINE_ON);
        }
        // After striking, the simulator resets its fault option to FAULT_NONE.
        EXPECT_EQ(sim.Options().eFault, SimOptions::FAULT_NONE); // once only
        m_cntl.m_protocol.ClosePort();
    }
}

TEST_F(SimulatorTest, HangupAtATimeDropsTheLine) {
    Begin(SimOptions());
    (*m_pPorts)[0].UpdateOptions([](SimOptions& o) { o.nHangupAtMs = 1; });
    EXPECT_TRUE(WaitHungUp((*m_pPorts)[0]));
    uint8_t s = 0;
    EXPECT_FALSE(m_cntl.GetStatus(s));
}

// The log handed out shares no buffer with the serving thread, which goes on
// appending to its own while the caller reads the copy.
TEST_F(SimulatorTest, CommandLogIsACopyOfItsOwn) {
    Begin(SimOptions());
    CTorvexSimulator& sim = (*m_pPorts)[0];
    ASSERT_TRUE(m_cntl.ClearError());
    const QStringList log = sim.CommandLog();
    // Two entries: QT from the connection, then PN from ClearError.
    ASSERT_EQ(log.size(), 2) << log.join(' ').toStdString(); // the connection's QT, then PN
    EXPECT_TRUE(log.isDetached());
    for (const QString& str : log)
        EXPECT_TRUE(str.isDetached()) << str.toStdString();
    // The argument skips that many leading entries: 1 leaves PN, and 2 leaves nothing.
    EXPECT_EQ(sim.CommandLog(1), QStringList{"PN"});
    EXPECT_TRUE(sim.CommandLog(2).isEmpty());

    ASSERT_TRUE(m_cntl.StopOutput());
    // The copy taken earlier keeps two entries after CB is appended to the simulator's own log.
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(sim.CommandLog().last(), "CB");
}

TEST(SimOptionsTest, ParsesEveryOptionAndListsIt) {
    const QStringList args = {"--model",
                              "K1",
                              "--identity",
                              "X",
                              "--reply",
                              "QB=QB20",
                              "--time-scale",
                              "60",
                              "--discharge-ms",
                              "500",
                              "--start-delay-ms",
                              "200",
                              "--silent",
                              "--drop-acks",
                              "2",
                              "--late-ack-ms",
                              "700",
                              "--bad-bcc",
                              "3",
                              "--stray-bytes",
                              "4",
                              "--slow-bytes-ms",
                              "20",
                              "--hangup-after",
                              "9",
                              "--hangup-at-ms",
                              "1000",
                              "--error-ending",
                              "5@300",
                              "--eut-fail-ms",
                              "250",
                              "--fault",
                              "hangup:discharging:2",
                              "--log",
                              "cmd.log"};
    SimOptions o;
    QString strError;
    ASSERT_TRUE(ParseSimOptions(args, o, strError)) << strError.toStdString();
    EXPECT_EQ(o.eModel, SimOptions::MODEL_K1);
    EXPECT_EQ(o.strIdentity, "X");
    EXPECT_EQ(o.mapReplies.value("QB"), "QB20");
    EXPECT_EQ(o.dTimeScale, 60);
    EXPECT_EQ(o.nDischargeMs, 500);
    EXPECT_EQ(o.nStartDelayMs, 200);
    EXPECT_TRUE(o.bSilent);
    EXPECT_EQ(o.nDropAcks, 2);
    EXPECT_EQ(o.nLateAckMs, 700);
    EXPECT_EQ(o.nBadBccReplies, 3);
    EXPECT_EQ(o.nStrayBytes, 4);
    EXPECT_EQ(o.nSlowByteMs, 20);
    EXPECT_EQ(o.nHangupAfter, 9);
    EXPECT_EQ(o.nHangupAtMs, 1000);
    // "5@300" splits into error code 5 and a time of 300 ms, and --error-ending selects
    // ERROR_RUNNING_ENDED.
    EXPECT_EQ(o.nErrorCode, 5);
    EXPECT_EQ(o.nErrorAtMs, 300);
    EXPECT_EQ(o.eErrorMode, SimOptions::ERROR_RUNNING_ENDED);
    EXPECT_EQ(o.nEutFailAtMs, 250);
    EXPECT_EQ(o.eFault, SimOptions::FAULT_HANGUP);
    EXPECT_EQ(o.strFaultAt, "discharging");
    // "hangup:discharging:2" splits into the fault, where it strikes, and which occurrence.
    EXPECT_EQ(o.nFaultNth, 2);
    EXPECT_EQ(o.strLogFile, "cmd.log");

    const QString strHelp = SimOptionsHelp();
    for (const QString& strArg : args)
        if (strArg.startsWith("--")) {
            EXPECT_TRUE(strHelp.contains(strArg)) << strArg.toStdString();
        }
    // The trailing spaces keep "--error" and "--error-running" from matching as prefixes of
    // "--error-ending".
    for (const char* psz : {"--error ", "--error-running ", "--help"})
        EXPECT_TRUE(strHelp.contains(psz)) << psz;
}

TEST(SimOptionsTest, RejectsBadInput) {
    const QStringList cases[] = {{"--model", "K3"},
                                 {"--time-scale", "0"},
                                 {"--drop-acks", "-1"},
                                 {"--error", "5"},
                                 {"--error", "0@10"},
                                 {"--reply", "QB"},
                                 {"--fault", "silence:QF"},
                                 {"--fault", "burn:QF:1"},
                                 {"--fault", "lose-ack:CA:0"},
                                 {"--drop-ack-of", "CA"},
                                 {"--drop-acks-after", "CA:0"},
                                 {"--eut-recover-after", "soon"},
                                 {"--log"},
                                 {"--bogus"}};
    for (const QStringList& args : cases) {
        SimOptions o;
        QString strError;
        EXPECT_FALSE(ParseSimOptions(args, o, strError)) << args.join(' ').toStdString();
        // Every rejected argument list must also leave an error text.
        EXPECT_FALSE(strError.isEmpty());
    }
}

TEST(SimProgram, ServesOnThePrintedDeviceAndWritesTheLog) {
    QTemporaryDir dir;
    const QString strLog = dir.filePath("commands.log");
    QProcess sim;
    // The simulator prints the device it serves as its first output line, read below.
    sim.start(TORVEX_BINARY_DIR "/torvex-sim", {"--model", "K1", "--log", strLog});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString strDevice = QString::fromUtf8(sim.readLine()).trimmed();
    ASSERT_TRUE(strDevice.startsWith("/dev/"));
    {
        // The printed device is added as an extra port, and a default-constructed CTorvexCntl is
        // connected once it is built.
        qputenv("TORVEX_PORTS_ONLY", "1");
        CRsBasicProtocol::SetExtraPorts({strDevice});
        CTorvexCntl cntl;
        int32_t nType = 0;
        EXPECT_TRUE(cntl.m_bConnect);
        EXPECT_TRUE(cntl.GetModelType(nType));
        EXPECT_EQ(nType, MODEL_K1);
        // The extra ports are cleared again so they do not carry over into later tests.
        CRsBasicProtocol::SetExtraPorts({});
    }
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    // The simulator treats terminate as a normal end and exits with 0.
    EXPECT_EQ(sim.exitCode(), 0);
    QFile log(strLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log file holds each command the program took, one per line.
    EXPECT_EQ(log.readAll(), "QA\nQT\n");
}

TEST(SimProgram, HelpAndBadOptions) {
    struct Case {
        QString strProgram;
        QStringList args;
        int nExit;
        const char* pszOut;
    } cases[] = {{TORVEX_BINARY_DIR "/torvex-sim", {"--help"}, 0, "--hangup-after"},
                 {TORVEX_BINARY_DIR "/torvex", {"sim", "--help"}, 0, "--eut-fail-ms"},
                 {TORVEX_BINARY_DIR "/torvex", {"sim", "--model", "K7"}, 2, ""}};
    // Each program runs to completion; only the failing case must also write to standard error.
    for (const Case& c : cases) {
        QProcess p;
        p.start(c.strProgram, c.args);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), c.nExit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().contains(c.pszOut));
        if (c.nExit != 0) {
            EXPECT_FALSE(p.readAllStandardError().isEmpty());
        }
    }
}

} // namespace

} // namespace torvex
