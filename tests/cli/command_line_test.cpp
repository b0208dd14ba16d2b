// The three programs read their command lines alike: --help and --version
// everywhere and without a display, usage errors as one line on standard
// error with exit 2, options as "--name value" or "--name=value" anywhere.
#include "sim/SimOptions.h"
#include "support/TorvexProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace torvex {

namespace {

const QString kExamples = QStringLiteral(TORVEX_TEST_DATA_DIR "/../examples/");

// Runs a program of the build with no display at all.
TORVEX_RUN RunWithoutDisplay(const QString& strProgram, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return RunProgram(QStringLiteral(TORVEX_BINARY_DIR "/") + strProgram, args, env, 20000);
}

} // namespace

TEST(CommandLine, EveryProgramAnswersHelpAndVersionAndRefusesWrongUsageAlike) {
    struct Case {
        const char* program;
        QStringList args;
        int exitCode;
        const char* out; // what standard output starts with (exit 0) or the error holds (exit 2)
    } cases[] = {
        {"torvex_pilot", {"--help"}, 0, "Usage: torvex_pilot"},
        {"torvex_pilot", {"-h"}, 0, "Usage: torvex_pilot"},
        {"torvex_pilot", {"--version"}, 0, "torvex_pilot " TORVEX_VERSION "\n"},
        {"torvex_pilot", {"--bogus"}, 2, "torvex_pilot: "},
        {"torvex_pilot", {"a.tvx", "b.tvx"}, 2, "only one file"},
        {"torvex_pilot", {"--port"}, 2, "torvex_pilot: "},
        {"torvex_pilot", {"--time-scale", "5"}, 2, "needs --simulate"},
        {"torvex_pilot", {"--simulate", "--baud", "fast"}, 2, "--baud"},
        {"torvex_pilot", {"-V"}, 0, "torvex_pilot " TORVEX_VERSION "\n"},
        {"torvex", {"--version"}, 0, "torvex " TORVEX_VERSION "\n"},
        {"torvex", {"-V"}, 0, "torvex " TORVEX_VERSION "\n"},
        {"torvex", {"steps", "-V"}, 0, "torvex " TORVEX_VERSION "\n"},
        {"torvex", {"help", "steps"}, 0, "Usage: torvex steps"},
        {"torvex", {"help", "bogus"}, 2, "unknown command 'bogus'"},
        {"torvex", {"run", "--version"}, 0, "torvex " TORVEX_VERSION "\n"},
        {"torvex", {"history", "--help"}, 0, "Usage: torvex history"},
        {"torvex", {"steps", "x.tvx", "--format"}, 2, "torvex steps: "},
        {"torvex", {"ports", "--bogus"}, 2, "torvex ports: "},
        {"torvex",
         {"report", "--run", "1", "--out", "o.xlsx", "--tab", "manual"},
         2,
         "--run takes only --out"},
        {"torvex", {"run", "x.tvx", "--port", "/dev/null", "--baud", "0"}, 2, "needs --simulate"},
        {"torvex", {"bogus"}, 2, "unknown command"},
        {"torvex-sim", {"--version"}, 0, "torvex-sim " TORVEX_VERSION "\n"},
        {"torvex-sim", {"--help"}, 0, "Usage: torvex-sim"},
        {"torvex-sim", {"-V"}, 0, "torvex-sim " TORVEX_VERSION "\n"},
        {"torvex-sim", {"extra"}, 2, "unexpected argument 'extra'"},
        {"torvex-sim", {"--time-scale=0"}, 2, "--time-scale"},
    };
    for (const Case& c : cases) {
        const QString program = QString::fromLatin1(c.program);
        SCOPED_TRACE((program + ' ' + c.args.join(' ')).toStdString());
        if (!QFileInfo::exists(QStringLiteral(TORVEX_BINARY_DIR "/") + program))
            continue; // a build without the desktop program
        const TORVEX_RUN r = RunWithoutDisplay(program, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(r.out.startsWith(QString::fromUtf8(c.out))) << r.out.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.out))) << r.err.toStdString();
        }
    }
}

TEST(CommandLine, OptionsTakeTheirValueEitherWayAndStandAnywhere) {
    const TORVEX_RUN spaced = RunWithoutDisplay(
        "torvex", {"steps", "--format", "json", kExamples + "three_steps.tvx", "--model", "K2"});
    const TORVEX_RUN joined =
        RunWithoutDisplay("torvex", {"steps", kExamples + "three_steps.tvx", "--model=K2", "--format=json"});
    ASSERT_EQ(spaced.exitCode, 0) << spaced.err.toStdString();
    EXPECT_EQ(joined.exitCode, 0) << joined.err.toStdString();
    EXPECT_EQ(spaced.out, joined.out);
    EXPECT_TRUE(spaced.out.startsWith("{\"entry\":1,"));
}

// Every option the simulator's help lists is one the programs that start a
// simulator accept (an option added to the help but not to the parser would
// be refused as unknown).
TEST(CommandLine, EverySimulatorOptionOfTheHelpIsAccepted) {
    const TORVEX_RUN help = RunWithoutDisplay("torvex-sim", {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    static const QRegularExpression option(QStringLiteral("^  (--[a-z-]+)"),
                                           QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = option.globalMatch(help.out); it.hasNext();)
        names << it.next().captured(1);
    ASSERT_GT(names.size(), 20);
    const QStringList known = [] {
        QStringList out;
        for (const QCommandLineOption& o : SimCommandLineOptions())
            out << "--" + o.names().constLast();
        return out << "--help"
                   << "--version"
                   << "--lang"; // the last taken by each program first
    }();
    for (const QString& name : names)
        EXPECT_TRUE(known.contains(name)) << name.toStdString();
}

// Without a display the desktop program says so and ends with 1, whether no
// display is named or the one named cannot be reached; it never aborts.
TEST(CommandLine, TheDesktopProgramWithoutADisplaySaysSo) {
    const QString program = QStringLiteral(TORVEX_BINARY_DIR "/torvex_pilot");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "a build without the desktop program";
    QProcessEnvironment unreachable = QProcessEnvironment::systemEnvironment();
    unreachable.remove("WAYLAND_DISPLAY");
    unreachable.remove("QT_QPA_PLATFORM");
    unreachable.insert("DISPLAY", ":97");
    for (const TORVEX_RUN& r :
         {RunWithoutDisplay("torvex_pilot", {}), RunProgram(program, {}, unreachable, 20000)}) {
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("there is no display")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Reinstalling")) << r.err.toStdString();
    }
}

// Output that cannot be written (a full disk) fails every command, with a word
// on standard error, instead of passing for done.
TEST(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
    const int nPty = ::posix_openpt(O_RDWR | O_NOCTTY); // a port that may be opened
    ASSERT_TRUE(nPty >= 0 && ::grantpt(nPty) == 0 && ::unlockpt(nPty) == 0);
    const QString pty = QString::fromLocal8Bit(::ptsname(nPty));
    const QStringList cases[] = {
        {"--help"},
        {"steps", kExamples + "three_steps.tvx"},
        {"steps", kExamples + "two_tests.tvxs", "--format", "json"},
        {"history"},
        {"ports", "--port", pty, "--format", "csv"},
        {"run", kExamples + "three_steps.tvx", "--simulate", "--time-scale", "1000", "--baud", "0", "--yes"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(TORVEX_BINARY_DIR "/torvex"), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("cannot write the output"));
    }
    ::close(nPty);
}

} // namespace torvex
