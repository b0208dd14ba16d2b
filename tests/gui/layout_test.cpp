#include "config/Language.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TorvexView.h"
#include "gui/app/screenshots/Reach.h"
#include "gui/journal/HistoryDlg.h"
#include "gui/screens/SequenceListDlg.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/ScreenFit.h"
#include "run/SequenceListLogic.h"
#include "session/Session.h"
#include "support/ScriptedDialog.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace torvex {

// The main window on the screens it is made for, in both languages: the run
// panel (START, STOP, EUT LINE, the lamp, the read-outs, the progress bars) and
// every tab header lie wholly inside the window on every tab, the window and
// the history window inside the screen; where the screen leaves the window its
// own size, nothing needs to scroll. A display scale is fixed when the
// application starts, so each screen and language runs in a process of its own.
namespace {

struct SCREEN {
    int nWidth, nHeight; // device pixels
    const char* pszScale;
    bool bWhole; // the window at the program's own size: nothing scrolls
};

const SCREEN kScreens[] = {
    {1024, 600, "1", false},    {1366, 768, "1", false},    {1920, 1080, "1", true},
    {1920, 1080, "1.25", true}, {1920, 1080, "1.5", false}, {1920, 1080, "2", false},
};

void ProcessEvents() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

// Run by the test below, in a process on the screen it set up.
TEST(Layout, DISABLED_OnThisScreen) {
    const QString lang = InstallLanguage(QString());
    InstallFontSubstitutions();
    KeepDialogsOnScreen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    CScriptedDialog dialog;
    CSession session(dialog);
    session.Calibration().Load();
    session.SetMachineType(1);
    CTorvexDoc& doc = session.Doc();
    doc.NewDocument();
    CMainFrame frame(session);
    frame.show();
    EXPECT_TRUE(area.contains(frame.geometry())) << "window " << frame.width() << "x" << frame.height();

    // A sequence of two tests, its second entry shown: the lists have rows.
    ASSERT_TRUE(doc.ReadSequenceFile(QStringLiteral(TORVEX_TEST_DATA_DIR "/../examples/two_tests.tvxs")));
    frame.View()->SelectTab(TAB_SEQUENCE);
    frame.View()->SequenceList()->Logic().Activate();
    frame.View()->SequenceList()->Logic().OnSelect(1);
    for (int nTab : {TAB_STANDARD, TAB_MANUAL, TAB_SEQUENCE, TAB_SETTINGS}) {
        frame.View()->SelectTab(nTab);
        ProcessEvents();
        for (const REACH_ITEM& item : RunControlsReach(*frame.View())) {
            if (item.bNever) {
                EXPECT_TRUE(item.bInReach)
                    << lang.toStdString() << " tab " << nTab << ": " << item.strName.toStdString();
            }
        }
        if (!qEnvironmentVariableIsSet("TORVEX_LAYOUT_WHOLE")) continue;
        for (const QScrollArea* pArea : frame.View()->findChildren<QScrollArea*>()) {
            if (!pArea->isVisible()) continue;
            EXPECT_FALSE(pArea->verticalScrollBar()->isVisible()) << lang.toStdString() << " tab " << nTab;
            EXPECT_FALSE(pArea->horizontalScrollBar()->isVisible()) << lang.toStdString() << " tab " << nTab;
        }
    }

    CHistoryDlg history(session.Journal(), dialog, &frame);
    history.show();
    ProcessEvents();
    EXPECT_TRUE(area.contains(history.geometry()))
        << "history " << history.width() << "x" << history.height();
}

class LayoutOnScreen : public ::testing::TestWithParam<SCREEN> {};

TEST_P(LayoutOnScreen, RunPanelAndTabsInReachInBothLanguages) {
    const SCREEN& s = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The offscreen platform's screen, of the size given in device pixels.
    QFile config(dir.filePath("screen.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(
        QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2}]})")
            .arg(s.nWidth)
            .arg(s.nHeight)
            .toUtf8());
    config.close();
    QProcess children[2];
    const char* langs[2] = {"ja", "en"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
        env.insert("QT_SCALE_FACTOR", s.pszScale);
        env.insert("TORVEX_LANG", langs[i]);
        if (s.bWhole) env.insert("TORVEX_LAYOUT_WHOLE", "1");
        children[i].setProcessEnvironment(env);
        children[i].setProcessChannelMode(QProcess::MergedChannels);
        children[i].start(QCoreApplication::applicationFilePath(),
                          {"--gtest_also_run_disabled_tests", "--gtest_filter=Layout.DISABLED_OnThisScreen"});
    }
    for (int i = 0; i < 2; ++i) {
        const bool bEnded = children[i].waitForFinished(100000);
        const QString output = QString::fromUtf8(children[i].readAll());
        EXPECT_TRUE(bEnded && children[i].exitStatus() == QProcess::NormalExit && children[i].exitCode() == 0)
            << langs[i] << " on " << s.nWidth << "x" << s.nHeight << " at " << s.pszScale << ":\n"
            << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutOnScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<SCREEN>& info) {
                             return QStringLiteral("%1x%2_at_%3")
                                 .arg(info.param.nWidth)
                                 .arg(info.param.nHeight)
                                 .arg(QString::fromLatin1(info.param.pszScale).replace('.', '_'))
                                 .toStdString();
                         });

} // namespace torvex
