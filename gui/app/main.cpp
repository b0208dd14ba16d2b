// The desktop program.
#include "config/Language.h"
#include "config/Profile.h"
#include "gui/app/TorvexApp.h"
#include "gui/widgets/Pictures.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace torvex;

namespace {

const char kNoDisplay[] = "torvex_pilot: there is no display to show the window on (DISPLAY and\n"
                          "WAYLAND_DISPLAY are not set, or the display cannot be reached). Start it in\n"
                          "a desktop session; on a console, `torvex` runs tests and writes reports.\n";

// Whether a window system is named: the platform Qt would pick needs a
// display unless it is one that draws offscreen.
bool DisplayNamed() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A display that is named but cannot be reached makes Qt's platform plugin
// fail fatally; that is the same "no display" for the operator, not a crash.
void NoDisplayOnFatal(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
        return;
    }
    std::fputs(kNoDisplay, stderr);
    std::fflush(stderr);
    ::_exit(1);
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before anything needs a display: --help,
    // --version and usage errors work on a console without one.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString lang, error;
    if (!TakeLanguageOption(args, lang, error)) {
        std::fprintf(stderr, "torvex_pilot: %s (see --help)\n", error.toUtf8().constData());
        return 2;
    }
    APP_OPTIONS options;
    switch (ParseAppOptions(args, options, error)) {
    case ParseOutcome::Help:
        std::fputs(AppUsage().toUtf8().constData(), stdout);
        return 0;
    case ParseOutcome::Version:
        std::fputs(VersionLine(QStringLiteral("torvex_pilot")).toUtf8().constData(), stdout);
        return 0;
    case ParseOutcome::Usage:
        std::fprintf(stderr, "torvex_pilot: %s (see --help)\n", error.toUtf8().constData());
        return 2;
    case ParseOutcome::Go:
        break;
    }

    if (!DisplayNamed()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }

    QCoreApplication::setApplicationName(QStringLiteral("TORVEX_Pilot"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TORVEX_VERSION));

    const QtMessageHandler previous = qInstallMessageHandler(NoDisplayOnFatal);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setWindowIcon(ProgramIcon());
    InstallLanguage(lang);
    // Settings that cannot be read leave the program on its defaults: the
    // operator must know before relying on them.
    if (const QString problem = ProfileProblem(); !problem.isEmpty())
        QMessageBox::warning(nullptr, QStringLiteral("TORVEX_Pilot"), problem);
    auto pTorvex = std::make_unique<CTorvexApp>(options);
    const int nCode = [&pTorvex] {
        if (!pTorvex->InitInstance()) return pTorvex->ExitCode();
        if (pTorvex->IsEnding()) return 0; // a stop signal came during start-up
        return QApplication::exec();
    }();
    pTorvex.reset(); // its windows go before the application object
    return nCode;
}
