// The EUT monitor.
//
//   bench_eut [ANOMALIES] [STEPS]      (defaults 1000 and 1000)
//
// 1. Latency: a child process writes ANOMALIES fail lines (each with the time
//    it was written) and recovery lines to the monitor's exec: source while a
//    run is open; measured is the time from a line's writing to its anomaly's
//    journal record (committed), against the time to the monitor's hands
//    alone (the same line, without the journal) as the reference.
// 2. Criteria: a MANUAL test of STEPS steps of 1 s at voltages from 250 to
//    4000 V against the simulated EUT that fails from 2000 V on and recovers
//    after 0.3 s; every step's proposed criterion against the one its voltage
//    calls for (B at 2000 V or more, A below).
#include "Median.h"
#include "YesDialog.h"
#include "eut/EutMonitor.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "instrument/RsBasicProtocol.h"
#include "journal/RunRecorder.h"
#include "model/StepExpansion.h"
#include "run/RunEngine.h"
#include "session/Session.h"
#include "sim/SimEut.h"
#include "sim/TorvexSimulator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

using namespace torvex;

namespace {

qint64 NowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The child: fail and recovery lines, 20 ms apart, each fail with its time.
int Emit(int nCount) {
    for (int i = 0; i < nCount; ++i) {
        std::printf("FAIL %lld\n", static_cast<long long>(NowNs()));
        std::fflush(stdout);
        usleep(20000);
        std::printf("RECOVERED\n");
        std::fflush(stdout);
        usleep(20000);
    }
    return 0;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

// A session on the simulator with the journal in a folder of its own.
struct BENCH_SESSION {
    explicit BENCH_SESSION(const SimOptions& opt) : sim(opt), session(dialog) {}
    bool Open(const QString& strFolder) {
        if (!sim.Start()) return false;
        qputenv("TORVEX_PORTS_ONLY", "1");
        CRsBasicProtocol::SetExtraPorts({sim.DevicePath()});
        if (!session.Connect()) return false;
        session.SetNotConnected(false);
        session.SetMachineType(MODEL_K2);
        session.Doc().OnNewDocument();
        session.Doc().SetTab(TAB_MANUAL);
        CRunEngine& engine = session.Engine();
        engine.SetLogFolderOverride(strFolder + "/");
        engine.Start();
        engine.SetMode(MODE_MANUAL);
        return session.OpenJournal(strFolder);
    }
    CTorvexSimulator sim;
    CYesDialog dialog;
    CSession session;
};

int Latency(int nCount) {
    QTemporaryDir dir;
    SimOptions opt;
    BENCH_SESSION b(opt);
    if (!b.Open(dir.path())) return 1;
    // A step long enough for every line: the run stays open meanwhile.
    CSettingData& c = b.session.Doc().m_settingManual;
    c.m_lTestTime = 3600;
    ExpandSteps(c);
    CRunEngine& engine = b.session.Engine();
    engine.OnStart();
    if (!WaitUntil([&] { return b.session.Recorder()->OpenRun() >= 0; }, 10000)) return 1;

    CEutMonitor& monitor = b.session.Eut();
    std::vector<double> toMonitor, toJournal;
    QObject::connect(&monitor, &CEutMonitor::lineSeen, [&](qint64, const QString& line) {
        if (line.startsWith("FAIL ")) toMonitor.push_back(double(NowNs() - line.mid(5).toLongLong()) / 1e6);
    });
    // After the recorder's own: the record is committed when this runs.
    QObject::connect(&monitor, &CEutMonitor::anomalyStarted, [&](const EUT_ANOMALY& a) {
        if (b.session.Recorder()->Behind() == 0)
            toJournal.push_back(double(NowNs() - a.strReason.mid(5).toLongLong()) / 1e6);
    });
    EUT_SETTING s;
    s.m_strSource =
        QStringLiteral("exec:'%1' --emit %2").arg(QCoreApplication::applicationFilePath()).arg(nCount);
    s.m_strFail = QStringLiteral("^FAIL ");
    s.m_strRecover = QStringLiteral("^RECOVERED$");
    if (!monitor.Configure(s)) return 1;
    WaitUntil([&] { return int(toMonitor.size()) >= nCount; }, nCount * 60 + 10000);
    engine.OnStop();
    WaitUntil([&] { return !engine.IsInRun(); }, 10000);
    if (toJournal.empty() || toMonitor.empty()) return 1;
    std::printf("line written -> anomaly journalled: median %.2f ms, worst %.2f ms over %zu anomalies\n",
                Median(toJournal), *std::max_element(toJournal.begin(), toJournal.end()), toJournal.size());
    std::printf("line written -> monitor (reference): median %.2f ms, worst %.2f ms over %zu lines\n",
                Median(toMonitor), *std::max_element(toMonitor.begin(), toMonitor.end()), toMonitor.size());
    std::printf("ratio of the medians: %.1fx\n", Median(toJournal) / Median(toMonitor));
    return 0;
}

int Criteria(int nSteps) {
    QTemporaryDir dir;
    SimOptions opt;
    opt.dTimeScale = 10.0; // a 1 s step passes in 0.1 s
    opt.nEutFailAboveVolts = 2000;
    opt.dEutRecoverAfter = 0.3;
    BENCH_SESSION b(opt);
    if (!b.Open(dir.path())) return 1;
    CEutMonitor& monitor = b.session.Eut();
    if (!monitor.Configure(SimEutSetting(b.sim.EutDevicePath()))) return 1;
    if (!WaitUntil([&] { return monitor.IsSourceUp(); }, 5000)) return 1;

    // Voltages from 250 to 4000 V in a fixed shuffled order.
    CSettingData& c = b.session.Doc().m_settingManual;
    c.m_lTestTime = 1;
    ExpandSteps(c);
    const CExecData base = c.m_listExec.front();
    c.m_listExec.clear();
    unsigned seed = 12345;
    for (int i = 0; i < nSteps; ++i) {
        CExecData step = base;
        seed = seed * 1103515245u + 12345u;
        step.m_lVolt = 250 + int((seed >> 8) % 16) * 250;
        c.m_listExec.push_back(step);
    }
    CRunEngine& engine = b.session.Engine();
    engine.SetPollInterval(50);
    bool bFinished = false;
    QObject::connect(&engine, &CRunEngine::runEnded, [&](RunEnd) { bFinished = true; });
    engine.OnStart();
    WaitUntil([&] { return bFinished; }, nSteps * 2000);
    int nRight = 0, nFailing = 0;
    for (const CExecData& step : c.m_listExec) {
        const int32_t nExpected = step.m_lVolt >= 2000 ? EUT_B : EUT_A;
        nFailing += nExpected == EUT_B;
        nRight += step.m_nEutCriterion == nExpected;
    }
    std::printf("criteria right: %d of %d steps (%d at or above 2000 V, expected B; the rest A)\n", nRight,
                nSteps, nFailing);
    return nRight == nSteps ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--emit") return Emit(std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    const int nAnomalies = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int nSteps = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (const int n = Latency(nAnomalies)) return n;
    return Criteria(nSteps);
}
