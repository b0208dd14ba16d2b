// torvex run: runs a data or sequence file on a TORVEX (or the simulator)
// through the same engine as the desktop program, headless.
#include "cli/Commands.h"
#include "cli/ConsoleDialog.h"

#include "cmdline/CommandLine.h"
#include "config/EutSetting.h"
#include "config/Profile.h"
#include "config/TestProperty.h"
#include "eut/EutMonitor.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "instrument/PortAccess.h"
#include "instrument/RsBasicProtocol.h"
#include "instrument/TorvexCntl.h"
#include "journal/Journal.h"
#include "journal/JournalRun.h"
#include "journal/RunRecorder.h"
#include "results/ReportWriter.h"
#include "results/StepListing.h"
#include "run/RunEngine.h"
#include "run/StopSignals.h"
#include "session/HeadlessRun.h"
#include "session/Session.h"
#include "sim/SimEut.h"
#include "sim/SimOptions.h"
#include "sim/SimProgram.h"
#include "sim/TorvexSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvex {

namespace {

const char* kUsage = "Usage: torvex run FILE (--port PATH | --simulate [SIMULATOR OPTIONS]) [--yes]\n"
                     "                 [--stop-every-step] [--log-folder DIR] [--model K2|K1]\n"
                     "                 [--report OUT.xlsx] [--format tsv|csv|json] [--progress]\n"
                     "                 [--eut SOURCE [--eut-fail REGEX] [--eut-alive REGEX\n"
                     "                  --eut-alive-within SECONDS] [--eut-recover REGEX]\n"
                     "                  [--eut-accept A|B|C]]\n"
                     "                 [--calibration-reason TEXT]\n"
                     "\n"
                     "Runs a data file (.tvx, as the MANUAL tab would) or a sequence file (.tvxs,\n"
                     "as the SEQUENCE tab would) from its first step.\n"
                     "\n"
                     "  --port PATH         search the instrument on this device only (repeatable);\n"
                     "                      without it every serial port of the machine is searched\n"
                     "  --simulate          start the built-in simulator and run on it; the\n"
                     "                      simulator's options (see `torvex sim --help`) may\n"
                     "                      follow, --model apart, which is run's own\n"
                     "  --yes               answer the start confirmation with OK\n"
                     "  --stop-every-step   stop after each step, then go on by itself\n"
                     "  --log-folder DIR    write the test log there instead of the settings' folder\n"
                     "  --model K2|K1       model to assume when the instrument does not tell its own\n"
                     "  --report OUT.xlsx   after the run, write its report workbook (judgments and\n"
                     "                      start time of the run, test information of the settings);\n"
                     "                      when OUT cannot be written it goes to the report folder\n"
                     "  --format FORM       one record per step on standard output as the step ends:\n"
                     "                      tsv, csv (a header line first) or json (JSON Lines), with\n"
                     "                      the fields of `torvex steps --format` and then judgment\n"
                     "                      (pass, fail, or empty/null when not judged); every other\n"
                     "                      line goes to standard error\n"
                     "  --progress          show the step, the elapsed and the remaining time on\n"
                     "                      standard error (the default when it is a terminal)\n"
                     "  --calibration-reason TEXT\n"
                     "                      when the settings refuse START past the calibration due\n"
                     "                      date, start all the same for this reason (the journal\n"
                     "                      keeps it); without it such a start is refused\n"
                     "  --quiet             no progress, no start, end and summary lines; messages,\n"
                     "                      questions and errors still appear\n"
                     "  --eut SOURCE        watch the equipment under test through its lines:\n"
                     "                      serial:PATH[:BAUD], tcp:HOST:PORT or exec:COMMAND (its\n"
                     "                      standard output); each step ends with a criterion, A\n"
                     "                      (normal throughout), B (a loss that recovered by\n"
                     "                      itself) or C (a loss still going at the step's end),\n"
                     "                      on its end line and, with --format, as eut_criterion and\n"
                     "                      eut_anomalies (JSON adds eut_anomaly_list: start_ms and\n"
                     "                      end_ms from the step's start, and the reason)\n"
                     "  --eut-fail REGEX    a line that matches starts an anomaly\n"
                     "  --eut-alive REGEX   with --eut-alive-within SECONDS: silence longer than\n"
                     "                      that between such lines is an anomaly\n"
                     "  --eut-recover REGEX a line that matches ends an anomaly\n"
                     "  --eut-accept A|B|C  the worst criterion that still passes (default B)\n"
                     "                      With --simulate and --eut-fail-above, the simulated EUT\n"
                     "                      is watched unless --eut names another source.\n"
                     "\n"
                     "Prints a line as each step starts and ends, every message, and a summary.\n"
                     "Ctrl+C, SIGTERM or SIGHUP stop the output and end the run as a stop, and so\n"
                     "does standard output closing under a --format run.\n"
                     "Exit: 0 every step passed; 1 stopped, instrument error, instrument lost or\n"
                     "not found, file not loaded, report not written, output not written; 2 wrong\n"
                     "usage.\n";

// "1:02:03" for a number of seconds.
QString Clock(int64_t lSeconds) {
    lSeconds = std::max<int64_t>(0, lSeconds);
    return QString("%1:%2:%3")
        .arg(lSeconds / 3600)
        .arg(lSeconds / 60 % 60, 2, 10, QChar('0'))
        .arg(lSeconds % 60, 2, 10, QChar('0'));
}

// Where the run stands, on standard error: one line redrawn in place on a
// terminal; elsewhere a line when a step starts and at most every ten seconds.
class CProgressView : public CSilentRunView {
public:
    explicit CProgressView(bool bShow) : m_bShow(bShow), m_bTerminal(isatty(STDERR_FILENO) != 0) {}

    void SetProgress(const CRunProgress& p) override {
        // Time in one run only goes forward: the panel's reset at the end is not shown.
        if (!m_bShow || p.nStepsTotal == 0 || p.lTimeDone < m_lTimeDone) return;
        m_lTimeDone = p.lTimeDone;
        const QString line = QString("progress: step %1/%2, %3 elapsed, %4 remaining")
                                 .arg(std::min(p.nStepsDone + 1, p.nStepsTotal))
                                 .arg(p.nStepsTotal)
                                 .arg(Clock(p.lTimeDone), Clock(p.lTimeTotal - p.lTimeDone));
        if (m_bTerminal) {
            m_strShown = line;
            Err("\r\033[K" + line);
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (p.nStepsDone == m_nLastSteps && now - m_lastLine < std::chrono::seconds(10)) return;
        m_nLastSteps = p.nStepsDone;
        m_lastLine = now;
        Err(line + "\n");
    }
    // A line of other output is about to go to the terminal: the progress line
    // makes room, and comes back below it.
    void Before() {
        if (!m_strShown.isEmpty()) Err("\r\033[K");
    }
    void After() {
        if (!m_strShown.isEmpty()) Err(m_strShown);
    }
    // The run is over: the line goes, and the panel's reset is not shown.
    void Done() {
        Before();
        m_strShown.clear();
        m_bShow = false;
    }

private:
    bool m_bShow;
    bool m_bTerminal;
    QString m_strShown;
    int32_t m_nLastSteps = -1;
    int64_t m_lTimeDone = 0;
    std::chrono::steady_clock::time_point m_lastLine;
};

QString StepLine(CExecData step) {
    QStringList texts;
    for (int col = 1; col <= COL_TRIGGER; ++col)
        if (col != COL_JUDGE && col != COL_COMMENT && col != COL_INJ_SWEEP) texts << step.GetText(col);
    return texts.join('\t');
}

// What the command line asks of a run.
struct RUN_OPTIONS {
    QString strFile;
    QStringList ports;
    bool bSimulate = false;
    bool bYes = false;
    bool bStopEveryStep = false;
    QString strLogFolder;
    QString strReportPath;
    bool bProgress = false;
    int nFormat = STEP_FORMAT_TABLE;
    uint32_t ulModel = MODEL_K2;
    QStringList simArgs;
    EUT_SETTING eut;
    bool bSimEut = false; // eut watches the simulator's EUT, whose device is known once it runs
    QString strCalibrationReason;
    bool Records() const { return nFormat != STEP_FORMAT_TABLE; }
    bool Sequence() const { return strFile.endsWith(".tvxs", Qt::CaseInsensitive); }
};

// The EUT monitor's options of `torvex run`.
class CEutOptions {
public:
    explicit CEutOptions(QCommandLineParser& parser) {
        parser.addOptions({m_source, m_fail, m_alive, m_within, m_recover, m_accept});
    }
    // Into o.eut; kGoOn, or the exit code of a usage error.
    int Read(const QCommandLineParser& parser, RUN_OPTIONS& o) const {
        // The EUT monitor's choices; those of the simulated EUT's when it is watched.
        o.bSimEut = o.simArgs.contains(QStringLiteral("--eut-fail-above")) && !parser.isSet(m_source);
        if (o.bSimEut) o.eut = SimEutSetting(QString());
        o.eut.m_strSource = parser.isSet(m_source) ? parser.value(m_source) : o.eut.m_strSource;
        for (const auto& [option, pText] :
             {std::pair{&m_fail, &o.eut.m_strFail}, std::pair{&m_alive, &o.eut.m_strAlive},
              std::pair{&m_recover, &o.eut.m_strRecover}})
            if (parser.isSet(*option)) *pText = parser.value(*option);
        if (parser.isSet(m_within)) {
            bool bOk = false;
            const double dSeconds = parser.value(m_within).toDouble(&bOk);
            if (!bOk || dSeconds <= 0 || dSeconds > 86400)
                return UsageError("run", "--eut-alive-within takes seconds above 0");
            o.eut.m_nAliveWithinMs = int(dSeconds * 1000 + 0.5);
        }
        if (parser.isSet(m_accept) &&
            (o.eut.m_nAccept = EutCriterionFromLetter(parser.value(m_accept))) == EUT_NONE)
            return UsageError("run", "--eut-accept takes A, B or C");
        if (!o.eut.IsSet() && (parser.isSet(m_fail) || parser.isSet(m_alive) || parser.isSet(m_within) ||
                               parser.isSet(m_recover) || parser.isSet(m_accept)))
            return UsageError("run", "the --eut-... options need --eut SOURCE");
        if (o.eut.m_strAlive.isEmpty() != (o.eut.m_nAliveWithinMs == 0))
            return UsageError("run", "--eut-alive and --eut-alive-within go together");
        if (o.eut.IsSet() && o.eut.m_strFail.isEmpty() && o.eut.m_strAlive.isEmpty())
            return UsageError("run", "--eut needs --eut-fail or --eut-alive");
        return kGoOn;
    }

private:
    const QCommandLineOption m_source{QStringLiteral("eut"), QString(), QStringLiteral("SOURCE")};
    const QCommandLineOption m_fail{QStringLiteral("eut-fail"), QString(), QStringLiteral("REGEX")};
    const QCommandLineOption m_alive{QStringLiteral("eut-alive"), QString(), QStringLiteral("REGEX")};
    const QCommandLineOption m_within{QStringLiteral("eut-alive-within"), QString(),
                                      QStringLiteral("SECONDS")};
    const QCommandLineOption m_recover{QStringLiteral("eut-recover"), QString(), QStringLiteral("REGEX")};
    const QCommandLineOption m_accept{QStringLiteral("eut-accept"), QString(), QStringLiteral("A|B|C")};
};

// Reads the arguments; kGoOn, or the exit code (usage, --help).
int ReadRunOptions(const QStringList& args, RUN_OPTIONS& o) {
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption simulate(QStringLiteral("simulate"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption stopEvery(QStringLiteral("stop-every-step"));
    const QCommandLineOption logFolderOption(QStringLiteral("log-folder"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption report(QStringLiteral("report"), QString(), QStringLiteral("OUT.xlsx"));
    const QCommandLineOption progressOption(QStringLiteral("progress"));
    const CEutOptions eut(parser);
    const QCommandLineOption reasonOption(QStringLiteral("calibration-reason"), QString(),
                                          QStringLiteral("TEXT"));
    parser.addOptions({portOption, simulate, yes, stopEvery, logFolderOption, report, kFormatOption,
                       progressOption, kModelOption, reasonOption});
    // The simulator's options, for --simulate; --model is run's own.
    const QList<QCommandLineOption> simOptions = SimCommandLineOptions({QStringLiteral("model")});
    parser.addOptions(simOptions);
    if (const int nExit = ParseCommand("run", parser, args, kUsage); nExit != kGoOn) return nExit;

    o.ports = parser.values(portOption);
    o.bSimulate = parser.isSet(simulate);
    o.bYes = parser.isSet(yes);
    o.bStopEveryStep = parser.isSet(stopEvery);
    o.strLogFolder = parser.value(logFolderOption);
    o.strReportPath = parser.value(report);
    o.strCalibrationReason = parser.value(reasonOption).trimmed();
    if (parser.isSet(reasonOption) && o.strCalibrationReason.isEmpty())
        return UsageError("run", "--calibration-reason takes a reason");
    o.bProgress = !IsQuiet() && (parser.isSet(progressOption) || isatty(STDERR_FILENO) != 0);
    if (!ReadStepFormat("run", parser, o.nFormat)) return EXIT_USAGE;
    if (parser.isSet(kModelOption) && !ModelFromName(parser.value(kModelOption), o.ulModel))
        return UsageError("run", "--model takes K2 or K1");
    QString simError;
    if (!SimulatorArgs(parser, simOptions, o.bSimulate, o.simArgs, simError))
        return UsageError("run", simError);
    if (const int nExit = eut.Read(parser, o); nExit != kGoOn) return nExit;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return UsageError("run", "only one FILE");
    o.strFile = positional.value(0);
    if (o.strFile.isEmpty()) return UsageError("run", "FILE is missing");
    if (o.bSimulate == !o.ports.isEmpty()) return UsageError("run", "give either --port PATH or --simulate");
    return kGoOn;
}

// The session finds the instrument on the ports given; false, told, when it does not.
bool ConnectInstrument(CSession& session, const RUN_OPTIONS& o,
                       const std::function<void(const QString&)>& Line,
                       const std::function<void(const QString&)>& Course) {
    // The search and the model query, as the desktop program makes them.
    session.BeginConnect();
    int32_t nModel = 0;
    if (session.EndConnect(nModel)) {
        session.TakeInstrument(nModel != 0 ? nModel : int32_t(o.ulModel));
        return true;
    }
    Line("message: TORVEX not found\n");
    // A port we may not open or another program holds is not "not found".
    for (const CTorvexCntl::PortProblem& problem : session.PortProblems()) {
        PORT_ACCESS_RESULT access = JudgePortAccess(GatherPortFacts(problem.strPath));
        if (access.m_eAccess == PORT_ACCESS_OK) {
            access.m_strReason = QStringLiteral("it is in use by another program");
            access.m_strAction = QStringLiteral("end that program and try again");
        }
        Line(QString("message: cannot open %1: %2; %3\n")
                 .arg(problem.strPath, access.m_strReason, access.m_strAction));
    }
    Course("summary: 0 steps run, 0 passed; no instrument\n");
    return false;
}

// Loads the file onto the tab that runs it: MANUAL for a data file, SEQUENCE
// for a sequence file.
bool LoadTestFile(CTorvexDoc& doc, const RUN_OPTIONS& o) {
    doc.OnNewDocument();
    if (o.Sequence()) {
        doc.SetTab(TAB_SEQUENCE);
        return doc.ReadSequenceFile(o.strFile);
    }
    doc.SetTab(TAB_MANUAL);
    return doc.OpenDocument(o.strFile);
}

// The report of the run just made; the exit code, which a report that cannot
// be written turns into a failure (kept in the report folder, as the
// judgments of the run exist nowhere else).
int WriteRunReport(CSession& session, const RUN_OPTIONS& o, int nCode) {
    const int nTab = o.Sequence() ? TAB_SEQUENCE : TAB_MANUAL;
    std::optional<CReportData> data =
        CollectReport(session.Doc(), nTab, session.Property(), uint32_t(session.MachineType()));
    if (!data) {
        Err("torvex run: nothing to report\n");
        return EXIT_FAILED;
    }
    session.TieReport(*data, nTab);
    QString error;
    if (WriteReport(*data, o.strReportPath, &error)) return nCode;
    Err(QString("torvex run: cannot write the report %1: %2\n").arg(o.strReportPath, error));
    const REPORT_RESULT saved = SaveReport(*data);
    if (saved.m_bWritten)
        Err(QString("torvex run: the report was saved as %1\n").arg(saved.m_strPath));
    else
        Err(QString("torvex run: cannot write the report %1: %2\n").arg(saved.m_strPath, saved.m_strError));
    return EXIT_FAILED;
}

// What a run shows on the console: its lines (messages, each step's start
// and end, the summary) and, with --format, a record per step on standard
// output, which a reader that goes away (`| head`) stops as Ctrl+C would.
class CRunConsole {
public:
    explicit CRunConsole(const RUN_OPTIONS& o)
        : m_o(o), m_progress(o.bProgress), m_records(o.nFormat, o.Sequence(), WriteOut, true) {
        m_records.SetUnbuffered(true);
    }

    CProgressView& Progress() { return m_progress; }
    void Line(const QString& text) {
        m_progress.Before();
        if (m_o.Records())
            Err(text);
        else
            Out(text);
        m_progress.After();
    }
    // The run's course (each step's start and end, the summary): not under --quiet.
    void Course(const QString& text) {
        if (!IsQuiet()) Line(text);
    }
    bool OutputLost() const { return m_bOutputLost; }

    // With a monitor on, what the EUT does is part of the run's course, and
    // the records gain each step's criterion. Before Begin (the header).
    void WatchEut(const CEutMonitor& monitor) {
        if (!monitor.IsActive()) return;
        m_pEut = &monitor;
        m_records.SetExtraKeys(EutListingKeys(m_o.nFormat));
        QObject::connect(&monitor, &CEutMonitor::anomalyStarted, &m_context, [this](const EUT_ANOMALY& a) {
            Course(QString("eut\tanomaly\t%1\n").arg(a.strReason));
        });
        QObject::connect(&monitor, &CEutMonitor::anomalyEnded, &m_context, [this](const EUT_ANOMALY& a) {
            Course(QString("eut\trecovered\t%1 s\n").arg(double(a.msEnd - a.msStart) / 1000.0, 0, 'f', 1));
        });
        QObject::connect(&monitor, &CEutMonitor::stateChanged, &m_context, [this] {
            if (m_pEut->IsSourceUp() == m_bEutSourceUp) return;
            m_bEutSourceUp = m_pEut->IsSourceUp();
            if (!m_bEutSourceUp && !m_pEut->SourceProblem().isEmpty())
                Line(QString("message: EUT source %1: %2\n")
                         .arg(m_o.eut.m_strSource, m_pEut->SourceProblem()));
        });
    }

    // The records' header; false (told) when standard output cannot be written.
    bool Begin() {
        if (!m_o.Records()) return true;
        m_records.WriteHeader();
        if (m_records.Finish()) return true;
        Err(QString("torvex run: cannot write the output: %1\n")
                .arg(QString::fromLocal8Bit(std::strerror(OutputError()))));
        return false;
    }

    // Follows the engine's steps and watches the reader of the records.
    void Follow(CRunEngine& engine, CTorvexDoc& doc, CHeadlessRun& run) {
        m_pRun = &run;
        QObject::connect(&engine, &CRunEngine::stepStarted, &m_context, [this, &engine](int entry, int step) {
            const std::vector<CExecData>* steps = engine.Cursor().m_pSteps;
            const QString texts =
                steps && step < int(steps->size()) ? StepLine((*steps)[size_t(step)]) : QString();
            Course(QString("start\t%1\t%2\t%3\n").arg(EntryText(entry)).arg(step + 1).arg(texts));
        });
        QObject::connect(
            &engine, &CRunEngine::stepEnded, &m_context,
            [this, &engine, &doc](int entry, int step, int judge) {
                CExecData j;
                j.m_nJudge = judge;
                const STEP_EUT* pEut = m_pEut ? m_pEut->StepResult(engine.Mode(), entry, step) : nullptr;
                Course(QString("end\t%1\t%2\t%3%4\n")
                           .arg(EntryText(entry))
                           .arg(step + 1)
                           .arg(j.GetText(COL_JUDGE), pEut ? "\t" + EutSummary(*pEut) : QString()));
                const std::vector<CExecData>* steps = engine.Cursor().m_pSteps;
                if (!m_o.Records() || m_bOutputLost || !steps || step >= int(steps->size())) return;
                CExecData record = (*steps)[size_t(step)];
                record.m_nJudge = judge;
                const CSettingData* test = entry < 0 ? &doc.m_settingManual : doc.m_sequence.Entry(entry);
                m_records.WriteStep(
                    entry < 0 ? 1 : entry + 1, test ? test->m_strTestName : QString(), step + 1, record,
                    m_pEut ? EutListingFields(m_o.nFormat, pEut) : std::vector<LISTING_FIELD>());
                if (!m_records.Finish()) LoseOutput();
            });
        // A pipe whose reader has gone is seen at once, not at the next step's end.
        struct stat st {};
        if (m_o.Records() && fstat(STDOUT_FILENO, &st) == 0 &&
            (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
            QObject::connect(&m_readerWatch, &QTimer::timeout, &m_context, [this] {
                pollfd p{STDOUT_FILENO, 0, 0};
                if (poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP))) LoseOutput();
            });
            m_readerWatch.start(250);
        }
    }

private:
    static QString EntryText(int entry) { return entry < 0 ? QString("-") : QString::number(entry + 1); }

    // The output must not go on unwatched: the test is stopped.
    void LoseOutput() {
        if (m_bOutputLost) return;
        m_bOutputLost = true;
        Err(QString("torvex run: cannot write the output: %1; the test is stopped\n")
                .arg(QString::fromLocal8Bit(std::strerror(OutputError() ? OutputError() : EPIPE))));
        if (m_pRun) m_pRun->Stop();
    }

    const RUN_OPTIONS& m_o;
    CProgressView m_progress;
    CStepListing m_records;
    QTimer m_readerWatch;
    QObject m_context;
    CHeadlessRun* m_pRun = nullptr;
    const CEutMonitor* m_pEut = nullptr;
    bool m_bEutSourceUp = true;
    bool m_bOutputLost = false;
};

// The simulated instrument of --simulate, on a pseudo-terminal of its own;
// its command log (--log) is written when the run is over and the line
// closed, on every way out.
class CRunSimulator {
public:
    ~CRunSimulator() {
        if (!m_pSim || m_strLog.isEmpty()) return;
        m_pSim->Stop();
        QFile f(m_strLog);
        qsizetype nWritten = 0;
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !AppendCommandLog(f, *m_pSim, nWritten))
            Err(QString("torvex run: cannot write the log file %1\n").arg(m_strLog));
    }
    // Starts it; kGoOn, or the exit code (told).
    int Start(const QStringList& simArgs) {
        SimOptions options;
        QString error;
        if (!ParseSimOptions(simArgs, options, error)) return UsageError("run", error);
        m_pSim = std::make_unique<CTorvexSimulator>(options);
        if (!m_pSim->Start()) {
            Err("torvex run: the simulator could not be started\n");
            return EXIT_FAILED;
        }
        m_strLog = options.strLogFile;
        return kGoOn;
    }
    QString DevicePath() const { return m_pSim->DevicePath(); }

    // The simulated EUT's device, for a monitor that is to watch it.
    QString EutDevicePath() const { return m_pSim->EutDevicePath(); }

private:
    std::unique_ptr<CTorvexSimulator> m_pSim;
    QString m_strLog;
};

// The log folder the command line gives, made and ending with '/'; empty: the settings'.
QString LogFolderOf(const RUN_OPTIONS& o) {
    if (o.strLogFolder.isEmpty()) return QString();
    QString folder = QDir(o.strLogFolder).absolutePath();
    CreateFolders(folder);
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

// The engine set up as the MANUAL or SEQUENCE tab would start the file's test.
void PrepareRun(CSession& session, const RUN_OPTIONS& o) {
    CTestProperty& property = session.Property();
    property.LoadFromProfile();
    property.LoadEquipmentFromProfile();
    CRunEngine& engine = session.Engine();
    engine.Start();
    engine.SetMode(o.Sequence() ? MODE_SEQUENCE : MODE_MANUAL);
    engine.SetStopEveryStep(o.bStopEveryStep);
    engine.SetLogFolderOverride(LogFolderOf(o));
    session.Doc().m_nCurStep = 0;
    session.Doc().m_sequence.m_nCurEntry = 0;
    // The run and its judgments are on disk as they happen.
    session.OpenJournal();
}

} // namespace

int RunTestRun(const QStringList& args) {
    RUN_OPTIONS o;
    if (const int nExit = ReadRunOptions(args, o); nExit != kGoOn) return nExit;
    CRunConsole console(o);
    const auto Line = [&](const QString& text) { console.Line(text); };
    const auto Course = [&](const QString& text) { console.Course(text); };
    if (!InputFileFound("run", o.strFile)) {
        Course("summary: 0 steps run, 0 passed; file not loaded\n");
        return EXIT_FAILED;
    }
    CRunSimulator sim;
    QStringList ports = o.ports;
    if (o.bSimulate) {
        if (const int nExit = sim.Start(o.simArgs); nExit != kGoOn) return nExit;
        ports = QStringList{sim.DevicePath()};
        if (o.bSimEut) o.eut.m_strSource = SimEutSetting(sim.EutDevicePath()).m_strSource;
    }
    qputenv("TORVEX_PORTS_ONLY", "1");
    CRsBasicProtocol::SetExtraPorts(ports);

    CConsoleDialog dialog(o.bYes, o.Records());
    dialog.SetReason(o.strCalibrationReason);
    dialog.SetAround([&] { console.Progress().Before(); }, [&] { console.Progress().After(); });
    CSession session(dialog);
    session.AttachRunView(&console.Progress());
    if (o.eut.IsSet() && !session.Eut().Configure(o.eut))
        return UsageError("run", session.Eut().ConfigError());
    if (!ConnectInstrument(session, o, Line, Course)) return EXIT_FAILED;
    if (!LoadTestFile(session.Doc(), o)) {
        Course("summary: 0 steps run, 0 passed; file not loaded\n");
        return EXIT_FAILED;
    }
    PrepareRun(session, o);
    CHeadlessRun run(session.Engine(), session.Clock());
    // The program must not die of SIGPIPE before "CB" has gone out.
    std::signal(SIGPIPE, SIG_IGN);
    console.WatchEut(session.Eut());
    if (!console.Begin()) return EXIT_FAILED;
    console.Follow(session.Engine(), session.Doc(), run);
    QObject::connect(&run, &CHeadlessRun::over, [&] {
        console.Progress().Done();
        QCoreApplication::exit(0);
    });

    // Ctrl+C, a kill or a closed terminal: the output is stopped first and the
    // run ends as a stop; a second one ends the program at once (after "CB").
    CStopSignals stopSignals;
    dialog.SetInterruption(stopSignals.PendingFd());
    QObject::connect(&stopSignals, &CStopSignals::received, [&](int, int nCount) {
        if (nCount == 1)
            run.Stop();
        else
            run.EndNow();
    });
    run.Begin();
    if (!run.IsOver()) QCoreApplication::exec();
    session.Engine().Close();

    console.Progress().Done();
    Course(QString("summary: %1 steps run, %2 passed; %3\n")
               .arg(run.StepsRun())
               .arg(run.Passed())
               .arg(run.Why()));
    const int code = run.Why() == "finished" && run.StepsRun() == run.Passed() && !console.OutputLost()
                         ? EXIT_OK
                         : EXIT_FAILED;
    return o.strReportPath.isEmpty() ? code : WriteRunReport(session, o, code);
}

} // namespace torvex
