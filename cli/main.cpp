/*
 * Entry point of the command-line tool. Main rejects arguments that do not round-trip through the
 * local encoding, strips the global --lang and --quiet options, and Dispatch hands the rest to the
 * matching command, which parses them itself. Standard output goes through WriteOut, which flushes
 * each write and keeps the first errno. CheckOutput reads that state after the command returns and
 * turns a write failure into exit 1. Memory exhaustion reaches OutOfMemory both through main's
 * catch and through the terminate handler.
 */
#include "cli/Commands.h"
#include "config/Language.h"
#include "config/Profile.h"

#include "cmdline/CommandLine.h"
#include "model/ExecData.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

using namespace torvex;

namespace {

// The first error of standard output (errno), 0 while every write went out.
int g_nOutError = 0;
// Main sets this once from --quiet, and it is read through IsQuiet.
bool g_bQuiet = false;

const char* kUsage = "Usage: torvex COMMAND [ARGS...]\n"
                     "\n"
                     "Headless companion of TORVEX_Pilot: works on the same data and sequence\n"
                     "files, runs tests on a TORVEX (or the built-in simulator) and writes reports.\n"
                     "\n"
                     "Commands:\n";

// Each command name is left-aligned in a ten-character column, because a negative field width pads
// on the right; "steps" is followed by five spaces before its summary.
int PrintHelp() {
    QString text = QString::fromUtf8(kUsage);
    for (int i = 0; i < CliCommandCount(); ++i)
        text += QString("  %1%2\n")
                    .arg(QString::fromUtf8(CliCommands()[i].name), -10)
                    .arg(QString::fromUtf8(CliCommands()[i].summary));
    text += "\nOptions:\n  --help     this text (or `torvex COMMAND --help`)\n"
            "  --version, -V  the program's version\n"
            "  --quiet    no progress and no lines about a run's course (each step's start\n"
            "             and end, the summary); records, questions, messages and errors\n"
            "             still appear\n"
            "  --lang ja|en  the language of texts meant for people (default: the SETTINGS\n"
            "             tab's choice, else the system's language)\n"
            "\n"
            "Files: the settings are read from ~/.config/Kelvora/TORVEX_Pilot/TORVEX_Pilot.ini,\n"
            "the journal of runs is ~/.local/share/Kelvora/TORVEX_Pilot/journal.sqlite\n"
            "(the XDG_CONFIG_HOME and XDG_DATA_HOME folders when they are set).\n"
            "Output that cannot be written (a full disk, a closed pipe) ends with exit 1.\n";
    Out(text);
    return EXIT_OK;
}

} // namespace

namespace torvex {

bool WriteOut(const char* pData, size_t nSize) {
    // After the first failure every later write is refused without touching stdout, so g_nOutError
    // keeps the first errno. Flushing on each call makes a full disk or closed pipe show at the
    // write that met it, and errno 0 is stored as EIO because 0 would mean no error.
    if (g_nOutError != 0) return false;
    if (std::fwrite(pData, 1, nSize, stdout) == nSize && std::fflush(stdout) == 0) return true;
    g_nOutError = errno ? errno : EIO;
    return false;
}

void Out(const QString& text) {
    const QByteArray b = text.toUtf8();
    // The result is dropped here; a failure stays in g_nOutError for CheckOutput.
    WriteOut(b.constData(), size_t(b.size()));
}

int OutputError() {
    return g_nOutError;
}

void SetQuiet(bool bQuiet) {
    g_bQuiet = bQuiet;
}

bool IsQuiet() {
    return g_bQuiet;
}

void Err(const QString& text) {
    QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
    fflush(stderr);
}

int UsageError(const QString& command, const QString& message) {
    Err(QString("torvex %1: %2 (see `torvex %1 --help`)\n").arg(command, message));
    return EXIT_USAGE;
}

// kGoOn means the command should continue; any other result is an exit code to return at once.
int ParseCommand(const QString& command, QCommandLineParser& parser, const QStringList& args,
                 const char* pszUsage) {
    QString error;
    switch (ParseCommandLine(parser, args, error)) {
    case ParseOutcome::Help:
        Out(QString::fromUtf8(pszUsage));
        return EXIT_OK;
    case ParseOutcome::Version:
        Out(VersionLine("torvex"));
        return EXIT_OK;
    case ParseOutcome::Usage:
        return UsageError(command, error);
    case ParseOutcome::Go:
        break;
    }
    return kGoOn;
}

// Names match without regard to case, and on an unknown name ulModel is left untouched.
bool ModelFromName(const QString& strName, uint32_t& ulModel) {
    if (strName.compare("K2", Qt::CaseInsensitive) == 0)
        ulModel = MODEL_K2;
    else if (strName.compare("K1", Qt::CaseInsensitive) == 0)
        ulModel = MODEL_K1;
    else
        return false;
    return true;
}

} // namespace torvex

namespace {

// Memory running out ends the program with a word and exit 1, never an abort,
// wherever the allocation failed (an exception through a noexcept frame or out
// of the event loop comes here).
[[noreturn]] void OutOfMemory() {
    // Only write and _Exit are used, so nothing here allocates and atexit handlers are skipped.
    // Subtracting one from sizeof leaves out the terminating zero.
    static const char kText[] = "torvex: out of memory\n";
    (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
    std::_Exit(EXIT_FAILED);
}

// The pending exception is rethrown only to learn its type. bad_alloc ends with exit 1, while
// anything else, or no exception at all, still aborts.
void Terminate() {
    if (std::exception_ptr p = std::current_exception()) {
        try {
            std::rethrow_exception(p);
        } catch (const std::bad_alloc&) {
            OutOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

// Whatever a command printed must have reached standard output: a full disk or
// a closed pipe turns a success into a failure.
int CheckOutput(int nExit) {
    // If the final flush fails with nothing recorded yet, the empty WriteOut records it: fwrite of
    // zero bytes returns 0, which equals the size, so it flushes again and stores that errno.
    if (std::fflush(stdout) != 0 && OutputError() == 0) WriteOut("", 0);
    // ferror also catches failed writes to stdout that did not go through WriteOut.
    const int nError = OutputError() ? OutputError() : (std::ferror(stdout) ? EIO : 0);
    if (nError == 0) return nExit;
    // A command that failed has told why already.
    if (nExit != EXIT_OK) return nExit;
    Err(QString("torvex: cannot write the output: %1\n").arg(QString::fromLocal8Bit(std::strerror(nError))));
    return EXIT_FAILED;
}

int Dispatch(QStringList args) {
    // Main calls this only with a non-empty list, so takeFirst always has an element.
    const QString first = args.takeFirst();
    if (first == "--help" || first == "-h") return PrintHelp();
    if (first == "help") {
        // `torvex help COMMAND` is `torvex COMMAND --help`.
        if (args.isEmpty()) return PrintHelp();
        const QString command = args.first();
        for (int i = 0; i < CliCommandCount(); ++i)
            if (command == QString::fromUtf8(CliCommands()[i].name)) return CliCommands()[i].run({"--help"});
        Err(QString("torvex: unknown command '%1' (see `torvex --help`)\n").arg(command));
        return EXIT_USAGE;
    }
    if (first == "--version" || first == "-V") {
        Out(VersionLine("torvex"));
        return EXIT_OK;
    }
    // Each command reads the rest with its own parser (--help and --version included).
    for (int i = 0; i < CliCommandCount(); ++i) {
        if (first != QString::fromUtf8(CliCommands()[i].name)) continue;
        // A profile problem is only a warning, and the command still runs.
        if (const QString problem = ProfileProblem(); !problem.isEmpty()) Err("torvex: " + problem + '\n');
        return CliCommands()[i].run(args);
    }
    Err(QString("torvex: unknown command '%1' (see `torvex --help`)\n").arg(first));
    return EXIT_USAGE;
}

int Main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("torvex");
    QCoreApplication::setApplicationVersion(TORVEX_VERSION);

    // A name that is not UTF-8 cannot be carried through the program's texts to
    // the file system: say so instead of "no such file".
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QString::fromLocal8Bit(raw).toLocal8Bit() != raw) {
            Err(QString("torvex: the argument '%1' is not valid UTF-8 text; a file of that name cannot be "
                        "opened: rename it\n")
                    .arg(QString::fromLocal8Bit(raw)));
            return EXIT_FAILED;
        }
    }
    QStringList args = app.arguments().mid(1);
    QString lang, error;
    if (!TakeLanguageOption(args, lang, error)) {
        Err(QString("torvex: %1 (see `torvex --help`)\n").arg(error));
        return EXIT_USAGE;
    }
    // Every --quiet is removed wherever it stands, so it works before or after the command name.
    SetQuiet(args.removeAll(QStringLiteral("--quiet")) > 0);
    InstallLanguage(lang);
    // Without a command, the help text is printed but the exit code is 2.
    if (args.isEmpty()) {
        PrintHelp();
        return CheckOutput(EXIT_USAGE);
    }
    return CheckOutput(Dispatch(args));
}

} // namespace

int main(int argc, char** argv) {
    std::set_terminate(Terminate);
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        // OutOfMemory never returns, so no return value is needed after it.
        OutOfMemory();
    }
}
