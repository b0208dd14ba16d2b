#include "gui/widgets/DesktopOpen.h"

#include "model/OperatorDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace torvex {

void OpenWith(const QString& strOpener, const QString& strPath, std::function<void()> fnFailed) {
    // Owned by the application: the opener may wait for the program it started
    // (xdg-open does without a desktop environment) for as long as it runs.
    auto* pProcess = new QProcess(qApp);
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    pProcess->setStandardErrorFile(QProcess::nullDevice());
    // Not while the application closes: an opener still running is ended then,
    // and whom it would tell is gone.
    const std::function<void()> failed = [fn = std::move(fnFailed)] {
        if (fn && !QCoreApplication::closingDown()) fn();
    };
    QObject::connect(pProcess, &QProcess::finished, pProcess,
                     [pProcess, failed](int nCode, QProcess::ExitStatus e) {
                         if (e != QProcess::NormalExit || nCode != 0) failed();
                         pProcess->deleteLater();
                     });
    QObject::connect(pProcess, &QProcess::errorOccurred, pProcess,
                     [pProcess, failed](QProcess::ProcessError e) {
                         if (e != QProcess::FailedToStart) return; // the end is reported as finished
                         failed();
                         pProcess->deleteLater();
                     });
    pProcess->start(strOpener, {strPath});
}

void OpenOnDesktop(const QString& strPath, std::function<void()> fnFailed) {
    // Without a desktop (offscreen, or a test that stands in for the default
    // program with a URL handler) Qt's own answer is the true one.
    const QString platform = QGuiApplication::platformName();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") || opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(strPath)) && fnFailed) fnFailed();
        return;
    }
    OpenWith(opener, strPath, std::move(fnFailed));
}

void OpenOrShowWhere(const QString& strPath, const QString& strNotOpened, COperatorDialog& dialog) {
    OpenOnDesktop(strPath, [strPath, strNotOpened, &dialog] {
        const QString folder = QDir::toNativeSeparators(QFileInfo(strPath).absolutePath());
        if (!dialog.AskYesNo(strNotOpened + QStringLiteral("\n\n") +
                             QCoreApplication::translate("DesktopOpen", "フォルダーを開きますか？")))
            return;
        OpenOnDesktop(folder, [folder, &dialog] {
            dialog.Message(
                QCoreApplication::translate("DesktopOpen", "フォルダーを開けませんでした。\n%1").arg(folder));
        });
    });
}

} // namespace torvex
