/*
 * Tests the `run` command end to end by starting the torvex program against its simulator
 * (`--simulate`) or a serial device, and checking its exit code, standard output and error, log
 * folder and command log. The exit codes the tests expect are 0 for a run that finished with every
 * step passed, 1 for a run that was refused, stopped, failed or found no instrument, and 2 for
 * wrong usage, which prints exactly one line on standard error. Most runs pass `--yes` so that no
 * start question waits for an answer. They also pass `--time-scale` so the simulator's steps
 * finish quickly.
 */
#include "files/TorvexDoc.h"
#include "model/StepExpansion.h"
#include "sim/TorvexSimulator.h"
#include "support/TorvexProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace torvex {

namespace {

// Folder of the sample data files, built by joining literals at compile time onto the test data
// folder the build defines.
const QString kExamples = QStringLiteral(TORVEX_TEST_DATA_DIR "/../examples/");

} // namespace

TEST(CliRun, RunsADataFileOnTheSimulator) {
    QTemporaryDir logs;
    // `--time-scale 50` speeds the simulator up so the three steps end quickly, and `--log-folder`
    // keeps the saved copy out of the real log folder.
    const TORVEX_RUN r = RunTorvex({"run", kExamples + "three_steps.tvx", "--simulate", "--time-scale", "50",
                                    "--yes", "--log-folder", logs.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // One pass line per step: three steps give three lines that end in a tab, the pass word and a
    // newline.
    EXPECT_EQ(r.out.count(QStringLiteral("\t合格\n")), 3);
    EXPECT_TRUE(r.out.contains(QStringLiteral("message: 試験が終了しました。")));
    EXPECT_TRUE(r.out.endsWith("summary: 3 steps run, 3 passed; finished\n"));
    // A finished run leaves exactly one copy of its data file in the log folder.
    EXPECT_EQ(QDir(logs.path()).entryList({"*.tvx"}).size(), 1);

    // --quiet leaves out the run's course; its messages and the result stay.
    const TORVEX_RUN quiet =
        RunTorvex({"--quiet", "run", kExamples + "three_steps.tvx", "--simulate", "--time-scale", "50",
                   "--yes", "--log-folder", logs.path(), "--progress"});
    // `--quiet` goes before the command name and still applies to `run`; `--progress` is added to
    // show that quiet mode drops progress lines from standard error too.
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.out.contains("start\t") || quiet.out.contains("end\t") ||
                 quiet.out.contains("summary:"))
        << quiet.out.toStdString();
    EXPECT_TRUE(quiet.out.contains(QStringLiteral("message: 試験が終了しました。")));
    EXPECT_FALSE(quiet.err.contains("progress:")) << quiet.err.toStdString();
}

// An empty data file holds no condition: the run is refused before anything
// reaches the instrument.
TEST(CliRun, AnEmptyFileIsNotRun) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.tvx");
    // Opening for writing creates a zero-byte file, and the temporary QFile closes it at once.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString log = dir.filePath("commands.log");
    const TORVEX_RUN r =
        RunTorvex({"run", empty, "--simulate", "--log", log, "--yes", "--log-folder", dir.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("is empty: it holds no test condition")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("summary: 0 steps run, 0 passed; file not loaded")) << r.out.toStdString();
    QFile commands(log);
    // The command log either was never created or holds nothing, so no command reached the
    // simulator.
    EXPECT_TRUE(!commands.open(QIODevice::ReadOnly) || commands.readAll().isEmpty());
}

TEST(CliRun, SequenceWithStopEveryStepGoesOnByItself) {
    QTemporaryDir logs;
    // With `--yes`, the pause after every step does not wait for an answer, so the sequence runs
    // to its end.
    const TORVEX_RUN r = RunTorvex({"run", kExamples + "two_tests.tvxs", "--simulate", "--time-scale", "50",
                                    "--yes", "--stop-every-step", "--log-folder", logs.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("message: No.1のステップ3が終了しました。")));
    // The second field is the entry of the sequence and the third the step, so this line shows
    // that the second entry's second step was reached after the pauses.
    EXPECT_TRUE(r.out.contains("start\t2\t2\t"));
    // A sequence run keeps its copy with the sequence extension.
    EXPECT_EQ(QDir(logs.path()).entryList({"*.tvxs"}).size(), 1);
}

TEST(CliRun, InterruptStopsTheRun) {
    QTemporaryDir logs;
    QProcess p;
    // No `--time-scale` here, so each step runs long enough for the signal to land inside the
    // first one.
    p.start(kTorvexProgram,
            {"run", kExamples + "three_steps.tvx", "--simulate", "--yes", "--log-folder", logs.path()});
    ASSERT_TRUE(p.waitForStarted());
    // Wait until the first step runs (10 s each at the simulator's own pace).
    QString out;
    // Polls for at most 200 × 50 ms, about 10 s, for the first start line.
    for (int i = 0; i < 200 && !out.contains("start\t"); ++i) {
        p.waitForReadyRead(50);
        out += QString::fromUtf8(p.readAllStandardOutput());
    }
    // A single data file has no entry number, so the entry field is "-".
    ASSERT_TRUE(out.contains("start\t-\t1\t"));
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(15000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("message: 試験を停止しました。"))) << out.toStdString();
    // The stopped step still gets an end line, with dashes in place of a judgment.
    EXPECT_TRUE(out.contains("end\t-\t1\t------"));
}

// Ctrl+C while the start question waits for an answer stops there: nothing
// is started. Two signals during a step end the program at once, and the
// step counts as run and stopped on the console and in the journal alike.
TEST(CliRun, InterruptAtTheQuestionAndTwiceDuringAStep) {
    QTemporaryDir dir;
    QProcess asked;
    // No `--yes`, so the program asks the start question on standard error and waits there.
    asked.start(kTorvexProgram, {"run", kExamples + "three_steps.tvx", "--simulate", "--log",
                                 dir.filePath("asked.log"), "--log-folder", dir.path()});
    ASSERT_TRUE(asked.waitForStarted());
    QString err;
    for (int i = 0; i < 200 && !err.contains("question:"); ++i) {
        asked.waitForReadyRead(50);
        err += QString::fromUtf8(asked.readAllStandardError());
    }
    ASSERT_TRUE(err.contains("question:")) << err.toStdString();
    ::kill(pid_t(asked.processId()), SIGINT);
    ASSERT_TRUE(asked.waitForFinished(10000));
    const QString out = QString::fromUtf8(asked.readAllStandardOutput());
    EXPECT_EQ(asked.exitCode(), 1);
    EXPECT_TRUE(out.contains("summary: 0 steps run, 0 passed; stopped")) << out.toStdString();
    QFile log(dir.filePath("asked.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The simulator command log must hold no "CA" line; the pipe test below counts one "CA" per
    // step that was started.
    EXPECT_FALSE(log.readAll().split('\n').contains("CA"));

    QProcess twice;
    twice.start(kTorvexProgram,
                {"run", kExamples + "three_steps.tvx", "--simulate", "--yes", "--log-folder", dir.path()});
    ASSERT_TRUE(twice.waitForStarted());
    QString twiceOut;
    for (int i = 0; i < 200 && !twiceOut.contains("start\t"); ++i) {
        twice.waitForReadyRead(50);
        twiceOut += QString::fromUtf8(twice.readAllStandardOutput());
    }
    ASSERT_TRUE(twiceOut.contains("start\t-\t1\t"));
    ::kill(pid_t(twice.processId()), SIGTERM);
    ::kill(pid_t(twice.processId()), SIGTERM);
    ASSERT_TRUE(twice.waitForFinished(15000));
    twiceOut += QString::fromUtf8(twice.readAllStandardOutput());
    // The interrupted step counts as run but not passed.
    EXPECT_TRUE(twiceOut.contains("summary: 1 steps run, 0 passed; stopped")) << twiceOut.toStdString();
    const TORVEX_RUN history = RunTorvex({"history"});
    // The test expects the second line of the history output to be this run's record, marked
    // stopped.
    EXPECT_TRUE(history.out.section('\n', 1, 1).contains("\tstopped\t")) << history.out.toStdString();
}

TEST(CliRun, NoInstrumentAndWrongUsage) {
    QTemporaryDir dir;
    const TORVEX_RUN none =
        RunTorvex({"run", kExamples + "three_steps.tvx", "--port", dir.path() + "/no-such-device"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.contains("no instrument"));
    // A file that is not there is a file not loaded, as the help says.
    const TORVEX_RUN missing = RunTorvex({"run", dir.path() + "/missing.tvx", "--simulate"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.contains("file not loaded"));

    // Each case must be a usage error. In order: no file; neither a port nor the simulator; both a
    // port and the simulator; an unknown model; an unknown option; an unknown format; `--format`
    // with no value.
    const QStringList bad[] = {
        {"run"},
        {"run", kExamples + "three_steps.tvx"},
        {"run", kExamples + "three_steps.tvx", "--port", "/dev/null", "--simulate"},
        {"run", kExamples + "three_steps.tvx", "--simulate", "--model", "K9"},
        {"run", kExamples + "three_steps.tvx", "--bogus"},
        {"run", kExamples + "three_steps.tvx", "--simulate", "--format", "xml"},
        {"run", kExamples + "three_steps.tvx", "--simulate", "--format"},
    };
    for (const QStringList& args : bad) {
        const TORVEX_RUN r = RunTorvex(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        // A usage error is reported in exactly one line on standard error.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

// Records for scripts: one per step as it ends, the fields of `torvex steps`
// plus the judgment, on standard output alone; every other line on standard error.
TEST(CliRun, FormatsWriteOneRecordPerStepOnStandardOutput) {
    QTemporaryDir logs;
    const QString file = kExamples + "two_tests.tvxs";
    // `torvex steps` gives the planned records, one per line, and these are the base the run's
    // records are compared against.
    const TORVEX_RUN steps = RunTorvex({"steps", file, "--format", "json"});
    ASSERT_EQ(steps.exitCode, 0);
    const QStringList planned = steps.out.split('\n', Qt::SkipEmptyParts);

    const TORVEX_RUN json = RunTorvex({"run", file, "--simulate", "--time-scale", "50", "--yes", "--format",
                                       "json", "--log-folder", logs.path()});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QStringList records = json.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(records.size(), planned.size()) << json.out.toStdString();
    for (int i = 0; i < records.size(); ++i) {
        QJsonObject record = QJsonDocument::fromJson(records[i].toUtf8()).object();
        // `take` removes the judgment, so what is left must equal the planned record field for
        // field.
        EXPECT_EQ(record.take("judgment").toString(), "pass") << i;
        EXPECT_EQ(record, QJsonDocument::fromJson(planned[i].toUtf8()).object()) << i;
    }
    // In a record format the summary and messages go to standard error, which keeps standard
    // output to records alone.
    EXPECT_TRUE(json.err.contains("summary: " + QString::number(planned.size()) + " steps run"))
        << json.err.toStdString();
    EXPECT_TRUE(json.err.contains(QStringLiteral("message: 試験が終了しました。")));

    const TORVEX_RUN csv = RunTorvex({"run", kExamples + "three_steps.tvx", "--simulate", "--time-scale",
                                      "50", "--yes", "--format=csv", "--log-folder", logs.path()});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    // The CSV output is one header line plus one row for each of the three steps.
    ASSERT_EQ(lines.size(), 4) << csv.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("entry,test_name,step,") && lines[0].endsWith(",judgment"));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(lines[i].startsWith("1,") && lines[i].endsWith(",pass")) << lines[i].toStdString();
}

// A reader that goes away (`| head -n 1`) stops the test with "CB" instead of
// leaving it running unwatched or killing the program before the stop.
TEST(CliRun, AClosedOutputStopsTheTest) {
    QTemporaryDir dir;
    const QString log = dir.filePath("cmd.log");
    QProcess shell;
    // Paths are passed as `$0` to `$3` so bash needs no quoting of them. `PIPESTATUS[0]` takes
    // torvex's own exit status, not that of `head`. The slower `--time-scale 5` makes `head` close
    // the pipe while steps are still left to run.
    shell.start("bash", {"-c",
                         "\"$0\" run \"$1\" --yes --format json --log-folder \"$2\" --simulate "
                         "--time-scale 5 --log \"$3\" | head -n 1; echo \"exit=${PIPESTATUS[0]}\" >&2",
                         kTorvexProgram, kExamples + "three_steps.tvx", dir.path(), log});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    // `head -n 1` lets only the first record through.
    EXPECT_EQ(out.count('\n'), 1);
    EXPECT_TRUE(out.contains("\"judgment\":\"pass\"")) << out.toStdString();
    EXPECT_TRUE(err.contains("exit=1")) << err.toStdString();
    EXPECT_TRUE(err.contains("cannot write the output")) << err.toStdString();
    EXPECT_TRUE(err.contains("; stopped")) << err.toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList commands;
    // Lines that start with 'Q' are dropped, so that the last remaining command can be checked.
    for (const QString& c : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        if (!c.startsWith('Q')) commands << c;
    ASSERT_FALSE(commands.isEmpty());
    // The last command sent before exit is "CB", so the run was stopped and not just killed.
    EXPECT_EQ(commands.last(), "CB");
    // Step 2 at most was started; the third never.
    EXPECT_LE(commands.count("CA"), 2);
}

// A port another program holds is not "not found": torvex run names it and
// says that it is held (here by this test's serial port, for itself alone).
TEST(CliRun, APortInUseIsNamed) {
    CTorvexSimulator sim;
    ASSERT_TRUE(sim.Start());
    // Opening the simulator's device first keeps it held while torvex tries it.
    QSerialPort holder(sim.DevicePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    const TORVEX_RUN r =
        RunTorvex({"run", kExamples + "three_steps.tvx", "--port", sim.DevicePath(), "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("no instrument")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QString("message: cannot open %1: ").arg(sim.DevicePath())))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("holds the device for itself alone")) << r.out.toStdString();
    // Torvex sent nothing to the held device.
    EXPECT_TRUE(sim.CommandLog().isEmpty());
}

} // namespace torvex

namespace torvex {

// With the EUT watched, each record adds the step's criterion, its anomalies
// and (JSON) their times; the exit code follows the judgments it made.
TEST(CliRun, TheSimulatedEutGivesEachStepItsCriterion) {
    QTemporaryDir dir;
    const QString file = dir.filePath("volts.tvx");
    {
        // The document is built and saved inside a block, so it is gone before the program reads
        // the file.
        CTorvexDoc doc;
        doc.OnNewDocument();
        CSettingData& c = doc.m_settingManual;
        // A one-unit test time keeps each step short.
        c.m_lTestTime = 1;
        c.m_valVolt.m_nValueType = VALUE_VARIABLE;
        // Three of the five voltage slots are used, at 500, 2000 and 1000 V; the unused slots are
        // cleared to 0. `ExpandSteps` then makes one step per used value, so the run has three
        // records.
        const int volts[] = {500, 2000, 1000};
        for (int i = 0; i < 5; ++i) {
            c.m_valVolt.m_abUse[i] = i < 3;
            c.m_valVolt.m_alValue[i] = i < 3 ? volts[i] : 0;
        }
        ExpandSteps(c);
        ASSERT_TRUE(doc.SaveDataFile(file, false));
    }
    // `--eut-fail-above 2000` makes the simulated EUT report a failure at the 2000 V step only,
    // which is the second record.
    const QStringList common = {"run",  file,    "--simulate",   "--time-scale", "5", "--eut-fail-above",
                                "2000", "--yes", "--log-folder", dir.path()};
    // With `--eut-recover-after 0.3` the 2000 V step gets criterion B, and without `--eut-accept`
    // it still passes, so the run exits 0.
    const TORVEX_RUN json = RunTorvex(common + QStringList{"--eut-recover-after", "0.3", "--format", "json"});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QStringList records = json.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(records.size(), 3) << json.out.toStdString();
    const char* criteria[] = {"A", "B", "A"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject r = QJsonDocument::fromJson(records[i].toUtf8()).object();
        EXPECT_EQ(r.value("judgment").toString(), "pass") << i;
        EXPECT_EQ(r.value("eut_criterion").toString(), criteria[i]) << i;
        const QJsonArray list = r.value("eut_anomaly_list").toArray();
        EXPECT_EQ(r.value("eut_anomalies").toInt(), list.size()) << i;
        // Only the middle (2000 V) step has an anomaly, and the list length matches the anomaly
        // count.
        EXPECT_EQ(list.size(), i == 1 ? 1 : 0) << records[i].toStdString();
    }
    const QJsonObject failed = QJsonDocument::fromJson(records[1].toUtf8())
                                   .object()
                                   .value("eut_anomaly_list")
                                   .toArray()
                                   .at(0)
                                   .toObject();
    EXPECT_EQ(failed.value("reason").toString(), "FAIL output at 2000 V");
    // An anomaly's start time comes before its end time.
    EXPECT_LT(failed.value("start_ms").toInt(), failed.value("end_ms").toInt());
    EXPECT_TRUE(json.err.contains("eut\tanomaly\tFAIL output at 2000 V")) << json.err.toStdString();

    // Only A passes: the B step fails, and so does the run.
    const TORVEX_RUN csv = RunTorvex(common + QStringList{"--eut-accept", "A", "--format", "csv"});
    EXPECT_EQ(csv.exitCode, 1);
    const QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << csv.out.toStdString();
    // With the EUT watched, the CSV header gains two columns after the judgment.
    EXPECT_TRUE(lines[0].endsWith(",judgment,eut_criterion,eut_anomalies"));
    EXPECT_TRUE(lines[2].endsWith(",fail,B,1")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(",pass,A,0")) << lines[3].toStdString();

    // Choices that cannot work are refused before anything runs.
    for (const QStringList& bad :
         {QStringList{"--eut", "com1", "--eut-fail", "X"},
          QStringList{"--eut", "exec:true", "--eut-fail", "("}, QStringList{"--eut-fail", "X"},
          QStringList{"--eut", "exec:true", "--eut-alive", "OK"},
          QStringList{"--eut", "exec:true", "--eut-fail", "X", "--eut-accept", "D"}})
        EXPECT_EQ(RunTorvex(QStringList{"run", file, "--simulate", "--yes"} + bad).exitCode, 2)
            << bad.join(' ').toStdString();
}

} // namespace torvex
