// torvex-simulate: runs fault schedules of the deterministic simulation of a
// run and prints every one that breaks an invariant, with its seed.
#include "simulation/RunSimulation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace torvex;

namespace {

// Printed to standard output for --help and to standard error, with exit 2, for wrong usage.
const char kUsage[] = "Usage: torvex-simulate [N] [--seed S] [--verbose] [--trace]\n"
                      "\n"
                      "Runs N fault schedules (default 1000) of a whole test run against the\n"
                      "simulated instrument on virtual time, seeds S, S+1, ... (default 1), and\n"
                      "checks the run's invariants after each. A schedule that breaks one is\n"
                      "printed with its seed; `--seed S 1` replays it exactly (--trace shows\n"
                      "its frames, messages and steps in virtual time).\n"
                      "Exit: 0 every schedule held; 1 some broke an invariant; 2 wrong usage.\n";

} // namespace

int main(int argc, char** argv) {
    // The simulated runs keep their settings, journal and logs in a folder of
    // their own (in memory where there is one), never in the user's.
    const QByteArray base =
        QDir("/dev/shm").exists() ? QByteArray("/dev/shm") : QDir::tempPath().toLocal8Bit();
    // Qt replaces the XXXXXX with random characters; the folder is removed when work goes out of
    // scope at the end of main.
    QTemporaryDir work(QString::fromLocal8Bit(base) + QStringLiteral("/torvex-simulate-XXXXXX"));
    if (!work.isValid()) {
        std::fputs("torvex-simulate: no folder to work in\n", stderr);
        return 1;
    }
    // Every home and XDG folder points at the work folder, and is set before the application
    // object is built.
    for (const char* pszName :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(pszName, work.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    qputenv("TORVEX_PORTS_ONLY", "1");
    QStringList args = app.arguments().mid(1);
    uint64_t nSeed = 1;
    long long nCount = 1000;
    bool bVerbose = false;
    bool bTrace = false;
    // Any argument that is not a known flag is read as the count, so a later count overrides an
    // earlier one; a trailing "--seed" with no value also lands here and fails as a count.
    for (int i = 0; i < args.size(); ++i) {
        bool bOk = true;
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (args[i] == "--verbose") {
            bVerbose = true;
        } else if (args[i] == "--trace") {
            bTrace = true;
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            // A seed that is not an unsigned number leaves bOk false and ends with exit 2.
            nSeed = args[++i].toULongLong(&bOk);
        } else {
            nCount = args[i].toLongLong(&bOk);
            // "0" and "-3" parse as numbers but are refused, so at least one schedule always runs.
            bOk = bOk && nCount > 0;
        }
        if (!bOk) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    CRunSimulation simulation(work.path());
    simulation.SetTrace(bTrace);
    QElapsedTimer timer;
    timer.start();
    long long nBroken = 0;
    for (long long k = 0; k < nCount; ++k) {
        // Schedule k gets seed nSeed+k, wrapping modulo 2^64; for example, "--seed 41 3" runs 41,
        // 42 and 43, and "--seed 42 1" replays the second alone.
        const FAULT_SCHEDULE schedule = MakeSchedule(nSeed + uint64_t(k));
        const SIMULATION_RESULT r = simulation.Run(schedule);
        // The summary line is printed for every schedule under --verbose and otherwise only for a
        // broken one.
        if (bVerbose || !r.Ok())
            std::printf("seed %llu: %s; %s, %d run, %d passed\n", (unsigned long long)r.nSeed,
                        schedule.Describe().toUtf8().constData(), r.strWhy.toUtf8().constData(), r.nStepsRun,
                        r.nPassed);
        for (const QString& v : r.violations)
            std::printf("  %s\n", v.toUtf8().constData());
        for (const QString& t : r.trace)
            std::printf("    %s\n", t.toUtf8().constData());
        if (!r.Ok()) ++nBroken;
        // Flushed per schedule so progress shows at once when the output is piped.
        std::fflush(stdout);
    }
    const double dSeconds = double(timer.elapsed()) / 1000.0;
    std::printf("%lld schedules from seed %llu, %lld broke an invariant; %.1f s, %.0f schedules/s\n", nCount,
                (unsigned long long)nSeed, nBroken, dSeconds, dSeconds > 0 ? double(nCount) / dSeconds : 0.0);
    return nBroken ? 1 : 0;
}
