/*
 * Runs a standalone simulator program. It reads the simulator options, starts a CTorvexSimulator
 * on a pseudo-terminal and prints its device path, plus the EUT's when there is one. It then
 * serves until SIGINT, SIGTERM or SIGHUP arrives. The main thread waits for those signals in 200
 * ms ticks; on each tick it appends new command-log entries to the --log file and reports a
 * dropped line once.
 */
#include "sim/SimProgram.h"

#include "sim/TorvexSimulator.h"

#include "cmdline/CommandLine.h"

#include <QFile>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace torvex {

namespace {

// Writes UTF-8 and flushes at once, so a program reading the device path from a pipe sees it
// without waiting for a buffer to fill.
void Print(FILE* pFile, const QString& strText) {
    const QByteArray b = strText.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), pFile);
    fflush(pFile);
}

} // namespace

// nWritten counts the log entries already in the file and is passed back to CommandLog on the next
// call. It grows by one per entry written. With no --log the file stays closed and nothing is
// written; a failed write or flush gives false.
bool AppendCommandLog(QFile& file, const CTorvexSimulator& sim, qsizetype& nWritten) {
    if (!file.isOpen()) return true;
    for (const QString& strCommand : sim.CommandLog(nWritten)) {
        if (file.write(strCommand.toLatin1() + '\n') < 0) return false;
        ++nWritten;
    }
    return file.flush();
}

int RunSimProgram(const QStringList& args, const QString& strProgram) {
    QCommandLineParser parser;
    const QList<QCommandLineOption> options = SimCommandLineOptions();
    parser.addOptions(options);
    SimOptions opt;
    QString strError;
    // Help and version end at once with 0. Usage and Go leave the outcome to strError below, where
    // any error text ends the program with exit 2.
    switch (ParseCommandLine(parser, args, strError)) {
    case ParseOutcome::Help:
        Print(stdout,
              QStringLiteral("Usage: %1 [OPTIONS]\n\n"
                             "Simulates a TORVEX on a new pseudo-terminal. The first line printed is\n"
                             "the device to open (the second, with --eut-fail-above, the simulated\n"
                             "EUT's); it serves until it is interrupted (Ctrl+C, SIGTERM).\n\n"
                             "Options:\n")
                      .arg(strProgram) +
                  SimOptionsHelp() +
                  QStringLiteral("  --version                the program's version\n"
                                 "  --lang ja|en             the language of its messages\n\n"
                                 "Exit: 0 interrupted; 1 no pseudo-terminal or the log file cannot be\n"
                                 "written; 2 wrong usage.\n"));
        return 0;
    case ParseOutcome::Version:
        Print(stdout, VersionLine(strProgram.section(u' ', 0, 0)));
        return 0;
    case ParseOutcome::Usage:
        break;
    case ParseOutcome::Go:
        if (!parser.positionalArguments().isEmpty())
            strError = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        else
            ReadSimOptions(parser, options, opt, strError);
        break;
    }
    if (!strError.isEmpty()) {
        Print(stderr, QStringLiteral("%1: %2 (see `%1 --help`)\n").arg(strProgram, strError));
        return 2;
    }
    // Truncate empties a log left by an earlier run. The file is opened before the
    // pseudo-terminal, so a bad path fails before any device is printed.
    QFile logFile(opt.strLogFile);
    if (!opt.strLogFile.isEmpty() && !logFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Print(stderr, QStringLiteral("%1: cannot write the log file %2\n").arg(strProgram, opt.strLogFile));
        return 1;
    }

    // Signals are taken synchronously below; block them before the serving thread
    // starts so that it inherits the mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    CTorvexSimulator sim(opt);
    if (!sim.Start()) {
        Print(stderr, QStringLiteral("%1: cannot create a pseudo-terminal\n").arg(strProgram));
        return 1;
    }
    Print(stdout, sim.DevicePath() + '\n');
    if (!sim.EutDevicePath().isEmpty()) Print(stdout, sim.EutDevicePath() + '\n');

    qsizetype nWritten = 0;
    bool bHangupTold = false;
    int nExit = 0;
    const timespec tick{0, 200 * 1000 * 1000};
    for (;;) {
        // Returns the signal's number when one is pending, or -1 after the 200 ms tick. Either way
        // the log and hang-up check run before the loop may end, so entries up to the signal are
        // written.
        const int nSignal = sigtimedwait(&set, nullptr, &tick);
        if (!AppendCommandLog(logFile, sim, nWritten)) {
            Print(stderr,
                  QStringLiteral("%1: cannot write the log file %2\n").arg(strProgram, opt.strLogFile));
            nExit = 1;
            break;
        }
        if (!bHangupTold && sim.IsHungUp()) {
            Print(
                stderr,
                QStringLiteral("%1: the line was dropped as asked; serving nothing more\n").arg(strProgram));
            bHangupTold = true;
        }
        // Only a signal ends serving; after a dropped line the program keeps waiting, so later log
        // entries still reach the file.
        if (nSignal > 0) break;
    }
    sim.Stop();
    // Writes the entries logged between the last tick and Stop. A failure here no longer changes
    // the exit code.
    AppendCommandLog(logFile, sim, nWritten);
    return nExit;
}

} // namespace torvex
